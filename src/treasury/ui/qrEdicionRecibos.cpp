/*
 * Prints one receipt per accepted bill and copy, from a text design tied by name to data sets
 * created once in the constructor. BeforeExecute settles the number of copies and the layout and
 * fills the single Variables row. StartPage then counts pages in that row, while AcceptRecord
 * moves the data sets to each bill, updates its state and supplies the addresses and the amount in
 * words. Both of these edit the Variables row, so BeforeExecute has to run before them. The window
 * classes create the report and, for a remittance, pass on the value that narrows the bills.
 */
#include "treasury/ui/qrEdicionRecibos.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/ui/kxDesignReportText.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/Letras.h"
#include "portfolio/dmEfectos.h"
#include "sales/dmClientes.h"

namespace treasury {

namespace {

const QString kTablaRecibos = QStringLiteral("Efectos");
// Each of these two texts is both arguments of its Options.Add and the name BeforeExecute searches
// for, so renaming one here keeps the two places in step.
const QString kFormatoRecibo = QStringLiteral("Formato");
const QString kCopiasRecibo = QStringLiteral("Copias");

} // namespace

// Builds the design as nested object text. The opening literal leaves the Detalle band open, so
// the labels and fields appended next fall inside it. A label and its value share the third
// argument, for instance 40 for the number and the due date, which keeps them on one line.
QString DisenoRecibo()
{
    QString text = QStringLiteral("object Recibo_Form: TkxDesignReport\r\n  object Report: TkxQuickReport\r\n"
                                  "    Page.PaperSize = A4\r\n    Page.LeftMargin = 15\r\n    Page.TopMargin = 15\r\n"
                                  "    Page.RightMargin = 15\r\n    Page.BottomMargin = 15\r\n"
                                  "    object Detalle: TkxQRBand\r\n      Height = 340\r\n      BandType = rbDetail\r\n");
    text += KxDesignDBText("qrEmpresa", 8, 4, 400, "Variables", "NombreEmpresa");
    text += KxDesignLabel("qrTitulo", 450, 4, 150, QStringLiteral("RECIBO"));
    text += KxDesignLabel("qrNumeroT", 8, 40, 110, QStringLiteral("Recibo Nº:"));
    text += KxDesignDBText("qrNumero", 120, 40, 120, "dcEfectos", "Documento");
    text += KxDesignLabel("qrVtoT", 260, 40, 110, QStringLiteral("Vencimiento:"));
    text += KxDesignDBText("qrVto", 370, 40, 120, "dcEfectos", "FechaVto");
    text += KxDesignLabel("qrImporteT", 8, 64, 110, QStringLiteral("Importe:"));
    text += KxDesignDBText("qrImporte", 120, 64, 120, "dcEfectos", "ImportePdte");
    text += KxDesignLabel("qrLetrasT", 8, 88, 110, QStringLiteral("La cantidad de:"));
    text += KxDesignDBText("qrLetras", 120, 88, 480, "Variables", "ImporteEnLetras", 36);
    text += KxDesignLabel("qrDeudorT", 8, 140, 110, QStringLiteral("Deudor:"));
    text += KxDesignDBText("qrNombre", 120, 140, 400, "dcEfectos", "Nombre");
    text += KxDesignDBText("qrDireccion", 120, 162, 400, "Direcciones", "DireccionFiscal", 72);
    text += KxDesignLabel("qrFechaT", 8, 260, 110, QStringLiteral("Fecha:"));
    text += KxDesignDBText("qrFecha", 120, 260, 120, "Variables", "Fecha");
    // The first "end" closes the band and the second the report. The data sets follow as siblings
    // of the report, and the last "end" closes the form, so a new field must be appended before
    // this literal.
    text += QStringLiteral("    end\r\n  end\r\n  object dcEfectos: TkxDesignDataSet\r\n  end\r\n"
                           "  object dcClientes: TkxDesignDataSet\r\n  end\r\n  object dcCuentas: TkxDesignDataSet\r\n  end\r\n  object Variables: TkxDesignDataSet\r\n  end\r\n"
                           "  object Direcciones: TkxDesignDataSet\r\n  end\r\nend\r\n");
    return text;
}

TqrEdicionRecibos::TqrEdicionRecibos(QObject* owner, TkxConnection* connection)
    : TkxQueryPageReport(owner), m_connection(connection)
{
    ReportName = QStringLiteral("Recibo");
    DesignAllowed = true;
    Layout = DisenoRecibo();
    // The component names given here and below are the ones DisenoRecibo writes into its text. A
    // rename has to be made in both places, and in the stored designs that use the name.
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection, QStringLiteral("dcEfectos"));
    dcEfectos->SetTipoCartera(portfolio::TCartera::Cobro);
    dcClientes = CreateDataComponent<sales::TdcClientes>(this, connection, QStringLiteral("dcClientes"));
    dcCuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, connection, QStringLiteral("dcCuentas"));
    Variables = new TkxMemoryDataComponent(this, QStringLiteral("Variables"));
    Variables->Initialize();
    Variables->AddIntegerField(QStringLiteral("Pagina"));
    Variables->AddDateTimeField(QStringLiteral("Fecha"));
    Variables->AddDateTimeField(QStringLiteral("FechaImpresion"));
    Variables->AddStringField(QStringLiteral("CodigoEmpresa"), 12);
    Variables->AddStringField(QStringLiteral("NombreEmpresa"), 50);
    Variables->AddStringField(QStringLiteral("ImporteEnLetras"), 120);
    Variables->DataSet()->Open();
    Direcciones = new TkxMemoryDataComponent(this, QStringLiteral("Direcciones"));
    Direcciones->Initialize();
    Direcciones->AddStringField(QStringLiteral("DireccionPostal"), 255);
    Direcciones->AddStringField(QStringLiteral("DireccionFiscal"), 255);
    Direcciones->DataSet()->Open();
    GetSources().Add(dcEfectos);
    GetResultFields().Add(kTablaRecibos, QStringLiteral("Numero"));
    GetOrder().Add(kTablaRecibos, QStringLiteral("Numero"));
    // Restricts the query to Cartera 0, the same value AcceptRecord tests again on the row it has
    // just read.
    Filters.Add(kTablaRecibos, QStringLiteral("Cartera"))->Expression = QStringLiteral("0");
    DataSets.Add(dcEfectos->DataSet());
    DataSets.Add(dcClientes->DataSet());
    DataSets.Add(dcCuentas->DataSet());
    DataSets.Add(Variables->DataSet());
    DataSets.Add(Direcciones->DataSet());
    Options.Add(kFormatoRecibo, kFormatoRecibo, ifText)->SetValue(Variant(QStringLiteral("Estandard")));
    Options.Add(kCopiasRecibo, kCopiasRecibo, ifInteger)->SetValue(Variant(1));
}

// Prepares a run and can be repeated on the same report: the copies, the layout and the Variables
// row are all set afresh from the current options.
void TqrEdicionRecibos::BeforeExecute()
{
    TkxInputField* option = Options.FindByName(kCopiasRecibo);
    int copias = option->GetValue().IsNull() ? 1 : option->GetValue().ToInt();
    // Out-of-range values fall back to 1 instead of being cut to the nearest limit: 0 and 101 both
    // give 1, while 100 stays. The corrected number is written back to the option, so the user
    // sees what was used.
    if (copias < 1 || copias > 100) copias = 1;
    option->SetValue(Variant(copias));
    SetCopies(copias);
    // The format's receipt design, else the one the window's view gave
    // (the design shipped as the window's "Estandard", or the program's).
    if (Layout != m_disenoFormato) m_disenoVista = Layout;
    // Going back to the view's design first keeps one run's format from leaking into the next. If
    // format A replaced the layout and the next format has no design, Layout still equals
    // m_disenoFormato, m_disenoVista is left alone and the view's design returns.
    Layout = m_disenoVista;
    m_disenoFormato.clear();
    const QString formato = Options.FindByName(kFormatoRecibo)->GetAsString().trimmed();
    if (!formato.isEmpty()) {
        try {
            // Layout changes only after a successful read of a non-blank design. If the read
            // raises EStop, the view's design set above stays and the run goes on; other
            // exceptions leave the method.
            const QString diseno = ReadDocumentFormatDesign(m_connection, formato, static_cast<int>(TDocumentKind::ReciboCobros));
            if (!diseno.trimmed().isEmpty()) Layout = m_disenoFormato = diseno;
        } catch (const EStop&) {
        }
    }
    TkxMemoryDataSet* v = Variables->DataSet();
    // Variables holds one row for the life of the report: the first run appends it and later runs
    // overwrite it.
    if (v->IsEmpty()) v->Append();
    else v->Edit();
    // The clock is read once, so Fecha (midnight) and FechaImpresion (with the time) cannot fall
    // on different days.
    const QDateTime ahora = CurrentDateTime();
    // Starts at 0 because StartPage adds 1 as each page begins, which makes the first page 1.
    v->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(0);
    v->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(ahora.date(), QTime(0, 0)));
    v->FieldByName(QStringLiteral("FechaImpresion"))->SetAsDateTime(ahora);
    v->FieldByName(QStringLiteral("CodigoEmpresa"))->SetAsString(QString::number(CurrentCompany()));
    v->FieldByName(QStringLiteral("NombreEmpresa"))->SetAsString(masters::RegistroEmpresaActiva().Nombre);
    v->Post();
}

void TqrEdicionRecibos::StartPage()
{
    TkxMemoryDataSet* v = Variables->DataSet();
    v->Edit();
    v->FieldByName(QStringLiteral("Pagina"))->SetAsInteger(v->FieldByName(QStringLiteral("Pagina"))->AsInteger() + 1);
    v->Post();
}

// Decides whether a bill prints and loads what its receipt shows. The tests in skip rely on their
// order: the key must exist and the row be found before its fields are read. An empty Remesa turns
// the remittance test off.
void TqrEdicionRecibos::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    // Only bills to collect have receipts (the fixed filter of the report).
    skip = keyValues.IsNull() || !dcEfectos->SelectByPK(keyValues) ||
           dcEfectos->FieldByName(QStringLiteral("Cartera"))->AsInteger() != 0 ||
           (!Remesa.isEmpty() && dcEfectos->FieldByName(QStringLiteral("Remesa"))->AsString() != Remesa);
    if (skip) return;
    // Only state 0 is written, so a second copy of the same bill finds 1 and causes no further
    // update.
    if (dcEfectos->FieldByName(QStringLiteral("Estado"))->AsInteger() == 0) {
        dcEfectos->Edit();
        dcEfectos->FieldByName(QStringLiteral("Estado"))->SetAsInteger(1);
        dcEfectos->Post();
    }
    // The addresses are looked up for the first copy only; later copies reuse the row left in
    // Direcciones.
    if (currentCopy == 1) {
        // The debtor's addresses: of the customer of the bill's account,
        // else those kept on the account.
        QString postal, fiscal;
        const QString cuenta = dcEfectos->FieldByName(QStringLiteral("Cuenta"))->AsString();
        // The account is selected before the customer is searched, so dcCuentas stands on this
        // bill's account even when the customer's addresses are used.
        const bool conCuenta = dcCuentas->SelectByPK(Variant(cuenta));
        // Several customers may share an account; the order by Codigo makes the choice repeatable,
        // since the first row is taken.
        const QList<VariantList> clientes = KxPreparedRows(
            *m_connection, QStringLiteral("SELECT Codigo FROM Clientes WHERE Empresa = :EMPRESA AND CuentaContable = :CUENTA ORDER BY Codigo"),
            {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("CUENTA"), Variant(cuenta)}});
        if (!clientes.isEmpty() && dcClientes->SelectByPK(clientes.first().first())) {
            dcClientes->GetPostalAddressBlock(postal);
            dcClientes->GetFiscalAddressBlock(fiscal);
        } else if (conCuenta) {
            postal = dcCuentas->GetTextoDireccionPostal();
            fiscal = dcCuentas->GetTextoDireccionFiscal();
        }
        TkxMemoryDataSet* ds = Direcciones->DataSet();
        // The row is overwritten even when neither customer nor account was found. Both texts are
        // then empty, so the previous bill's address does not stay on this receipt.
        if (ds->IsEmpty()) ds->Append();
        else ds->Edit();
        ds->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal);
        ds->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal);
        ds->Post();
    }
    TkxMemoryDataSet* v = Variables->DataSet();
    v->Edit();
    v->FieldByName(QStringLiteral("ImporteEnLetras"))
        ->SetAsString(portfolio::ImporteEnLetras(dcEfectos->FieldByName(QStringLiteral("ImportePdte"))->AsCurrency()));
    v->Post();
}

void TqzCA621::mfOnCreate()
{
    SetTitle(QStringLiteral("Impimir Recibos"));
    report = new TqrEdicionRecibos(this, MainConnection());
    SetReport(report);
}

// The base call creates the report and sets its own title, so the title for remittances must come
// after it.
void TqzCA630C::mfOnCreate()
{
    TqzCA621::mfOnCreate();
    SetTitle(QStringLiteral("Remesas Impimir Recibos"));
}

// Copies the remittance into the report before the base step runs, so anything that step starts
// already applies it in AcceptRecord.
void TqzCA630C::AfterShowModule()
{
    report->Remesa = Remesa;
    TqzCA621::AfterShowModule();
}

} // namespace treasury
