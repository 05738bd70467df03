/*
 * Prints one cheque per bill from a query that returns only bill numbers. For each number
 * AcceptRecord reads the bill and, on its first copy, positions the related components and refills
 * two in-memory tables with what no table holds ready: the amount in words and the address blocks.
 * The design finds all of them by name, so the names in DisenoCheques and those given in the
 * TqrCheques constructor must agree. TqzCA340E only creates the report and attaches it to its
 * window.
 */
#include "treasury/ui/qrCheques.h"

#include "accounting/dmZEVCuentas.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/reports/ui/kxDesignReportText.h"
#include "portfolio/Letras.h"
#include "portfolio/dmBancos.h"
#include "portfolio/dmEfectos.h"
#include "purchases/dmProveedores.h"

namespace treasury {

namespace {

// Holds a single row, that of the bill being printed. The addresses are composed in code, and a
// memory table lets the design place them like any other field.
class TDireccionesCheque : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("DireccionPostal"), 255);
        AddStringField(QStringLiteral("DireccionFiscal"), 255);
    }
};

// Also a single row, edited in place from one bill to the next.
class TVariablesCheque : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override { AddStringField(QStringLiteral("ImporteEnLetras"), 120); }
};

} // namespace

QString DisenoCheques()
{
    // One cheque a band: the bank, the amount, the beneficiary, the amount
    // in words, his address, the due date and the document paid.
    QString text = QStringLiteral("object Cheques_Form: TkxDesignReport\r\n  object Report: TkxQuickReport\r\n"
                                  "    Page.PaperSize = A4\r\n    Page.LeftMargin = 15\r\n    Page.TopMargin = 15\r\n"
                                  "    Page.RightMargin = 15\r\n    Page.BottomMargin = 15\r\n"
                                  "    object Detalle: TkxQRBand\r\n      Height = 330\r\n      BandType = rbDetail\r\n");
    // The texts must come after the band's opening and before the "end" that closes it, for the
    // nesting of the objects follows the order in which the text is joined.
    text += KxDesignDBText("qrBanco", 8, 4, 400, "Bancos", "Nombre");
    text += KxDesignLabel("qrImporteT", 430, 4, 60, QStringLiteral("Importe:"));
    text += KxDesignDBText("qrImporte", 500, 4, 180, "Efectos", "ImportePdte");
    text += KxDesignLabel("qrPagueseT", 8, 44, 140, QStringLiteral("Páguese a:"));
    text += KxDesignDBText("qrNombre", 150, 44, 520, "Efectos", "Nombre");
    text += KxDesignLabel("qrLetrasT", 8, 70, 140, QStringLiteral("La cantidad de:"));
    text += KxDesignDBText("qrLetras", 150, 70, 520, "Variables", "ImporteEnLetras", 36);
    text += KxDesignLabel("qrDireccionT", 8, 112, 140, QStringLiteral("Dirección:"));
    text += KxDesignDBText("qrDireccion", 150, 112, 520, "Direcciones", "DireccionPostal", 72);
    text += KxDesignLabel("qrVencimientoT", 8, 194, 140, QStringLiteral("Vencimiento:"));
    text += KxDesignDBText("qrVencimiento", 150, 194, 160, "Efectos", "FechaVto");
    text += KxDesignLabel("qrDocumentoT", 330, 194, 110, QStringLiteral("Documento:"));
    text += KxDesignDBText("qrDocumento", 440, 194, 200, "Efectos", "Documento");
    text += KxDesignLabel("qrRemesaT", 8, 220, 140, QStringLiteral("Remesa:"));
    text += KxDesignDBText("qrRemesa", 150, 220, 160, "RemesasPagos", "Numero");
    // Closes the band and the report, then declares the same seven datasets that the constructor
    // adds to DataSets. ZEVCuentas and Proveedores are among them although this design places none
    // of their fields.
    text += QStringLiteral("    end\r\n  end\r\n  object Efectos: TkxDesignDataSet\r\n  end\r\n"
                           "  object ZEVCuentas: TkxDesignDataSet\r\n  end\r\n  object Proveedores: TkxDesignDataSet\r\n  end\r\n"
                           "  object Bancos: TkxDesignDataSet\r\n  end\r\n  object RemesasPagos: TkxDesignDataSet\r\n  end\r\n"
                           "  object Direcciones: TkxDesignDataSet\r\n  end\r\n  object Variables: TkxDesignDataSet\r\n  end\r\n"
                           "end\r\n");
    return text;
}

TqrCheques::TqrCheques(QObject* owner, TkxConnection* connection) : TkxQueryPageReport(owner)
{
    ReportName = QStringLiteral("Impresión Cheques/Pagares");
    DesignAllowed = true;
    Layout = DisenoCheques();
    dcEfectos = CreateDataComponent<portfolio::TdcEfectos>(this, connection, QStringLiteral("Efectos"));
    // Restricts the component to bills to pay.
    dcEfectos->SetTipoCartera(portfolio::TCartera::Pago);
    dcCuentas = CreateDataComponent<accounting::TdcZEVCuentas>(this, connection, QStringLiteral("ZEVCuentas"));
    dcProveedores = CreateDataComponent<purchases::TdcProveedores>(this, connection, QStringLiteral("Proveedores"));
    dcBancos = CreateDataComponent<portfolio::TdcBancos>(this, connection, QStringLiteral("Bancos"));
    dcRemesas = CreateDataComponent<portfolio::TdcRemesasPagos>(this, connection, QStringLiteral("RemesasPagos"));
    Direcciones = CreateMemoryDataComponent<TDireccionesCheque>(this, QStringLiteral("Direcciones"));
    // Opened once here, because AcceptRecord tests and edits both memory tables without opening
    // them.
    Direcciones->DataSet()->Open();
    Variables = CreateMemoryDataComponent<TVariablesCheque>(this, QStringLiteral("Variables"));
    Variables->DataSet()->Open();
    // The bills are the only source of the query; accounts, suppliers, banks and remittances are
    // read by key in AcceptRecord.
    GetSources().Add(dcEfectos);
    GetResultFields().Add(QStringLiteral("Efectos"), QStringLiteral("Numero"));
    GetOrder().Add(QStringLiteral("Efectos"), QStringLiteral("FechaVto"));
    // The number settles the order among bills that fall due on the same day.
    GetOrder().Add(QStringLiteral("Efectos"), QStringLiteral("Numero"));
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{dcEfectos, dcCuentas, dcProveedores, dcBancos, dcRemesas})
        DataSets.Add(dc->DataSet());
    DataSets.Add(Direcciones->DataSet());
    DataSets.Add(Variables->DataSet());
    Options.Add(QStringLiteral("Copias"), QStringLiteral("Copias"), ifInteger)->SetValue(Variant(1));
}

void TqrCheques::AplicarCopias() { ApplyCopiesOption(QStringLiteral("Copias")); }

// Applied at each run, so the number of copies is the one the user has set by then.
void TqrCheques::BeforeExecute() { AplicarCopias(); }

// Leaves every dataset standing on the bill to print. A null key, or a bill that can no longer be
// read, is skipped.
void TqrCheques::AcceptRecord(const Variant& keyValues, int currentCopy, int& copies, bool& skip)
{
    Q_UNUSED(copies);
    skip = keyValues.IsNull() || !dcEfectos->SelectByPK(keyValues);
    // Further copies reuse what the first one loaded: with three copies the bill is read three
    // times, but its addresses and words are prepared once. This needs copy 1 to come first and
    // the copies of a bill to follow each other.
    if (skip || currentCopy != 1) return;
    const auto campo = [this](const char* nombre) { return dcEfectos->FieldByName(QString::fromLatin1(nombre)); };
    TkxMemoryDataSet* v = Variables->DataSet();
    // The first bill appends the row and later ones overwrite it, so the table stays at one row.
    if (v->IsEmpty()) v->Append();
    else v->Edit();
    // The words come from the same field that the design prints in figures, so the two amounts
    // agree.
    v->FieldByName(QStringLiteral("ImporteEnLetras"))->SetAsString(portfolio::ImporteEnLetras(campo("ImportePdte")->AsCurrency()));
    v->Post();
    // Read before the supplier, because its addresses are the fallback below.
    dcCuentas->SelectByPK(campo("Cuenta")->Value());
    QString postal, fiscal;
    // A null supplier becomes 0, which skips the search.
    const int proveedor = campo("ClienteProveedor")->IsNull() ? 0 : campo("ClienteProveedor")->AsInteger();
    // A number above zero that finds no supplier also goes on to the ledger account. If that is
    // empty too, both addresses stay blank and the cheque is still printed.
    if (proveedor > 0 && dcProveedores->SelectByPK(Variant(proveedor))) {
        dcProveedores->GetTextoDireccionPostal(postal);
        dcProveedores->GetTextoDireccionFiscal(fiscal);
    } else if (!dcCuentas->IsEmpty()) {
        postal = dcCuentas->GetTextoDireccionPostal();
        fiscal = dcCuentas->GetTextoDireccionFiscal();
    }
    // Emptied before the new row goes in, so the previous bill's address cannot stay behind.
    TkxMemoryDataSet* ds = Direcciones->DataSet();
    while (!ds->IsEmpty()) ds->Delete();
    ds->Append();
    ds->FieldByName(QStringLiteral("DireccionPostal"))->SetAsString(postal);
    ds->FieldByName(QStringLiteral("DireccionFiscal"))->SetAsString(fiscal);
    ds->Post();
    // The results are not tested: a bill without a remittance or a bank is not skipped for it.
    dcRemesas->SelectByPK(campo("Remesa")->Value());
    dcBancos->SelectByPK(campo("Banco")->Value());
}

void TqzCA340E::mfOnCreate()
{
    SetTitle(QStringLiteral("Impresión Cheques/Pagares"));
    // The window is the report's owner, so the report is destroyed along with it.
    report = new TqrCheques(this, MainConnection());
    SetReport(report);
}

} // namespace treasury
