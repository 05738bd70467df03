/*
 * Runs a wizard that turns ticked delivery notes into invoices, one per group of notes. BuildQuery
 * extends a copy of the user's design with the columns that FacturarSeleccion, GetRowValue and
 * OpenRecord later read by name. ExecuteSelection checks the selection and the date, then
 * FacturarSeleccion copies the ticked rows to memory, groups them, closes the query and starts the
 * process. The process calls back into the window: SiguienteFactura feeds it one group at a time,
 * with m_siguiente as the position, and FacturaGenerada adds a row to m_lista for each invoice.
 * After a successful run m_lista goes to the results window.
 */
#include "sales/ui/qzVE391.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/pcAgruparAlbaranes.h"
#include "sales/pcFechaFactura.h"
#include "sales/puFacturar.h"
#include "sales/salesOptions.h"
#include "sales/ui/qzVE391A.h"
#include "sales/ui/salesAsistentes_p.h"

#include <QTimer>
#include <optional>

namespace sales {

namespace {

const QString kCab = QStringLiteral("AlbaranesVentasCab");
const QString kLin = QStringLiteral("AlbaranesVentasLin");
const QString kClientes = QStringLiteral("Clientes");
const QString kFechaFras = QStringLiteral("FechaFras");
const QString kObservaciones = QStringLiteral("Observaciones");
const QString kFormatoFacturas = QStringLiteral("FormatoFacturas");

// The header columns the grouping reads, besides the user's.
const char* const kColumnasClave[] = {"Serie",         "Numero",  "FraCliente",    "FormaPago", "CtaPago",
                                      "RegimenIVA",    "AgrupaAlbaranes", "EnvCodigo", "Moneda",
                                      "GrupoContable", "Proyecto", "PreciosConIVAIncluido", "TipoIRPF"};

// One row per invoice. FacturaGenerada and TqzVE391A reach the fields by these names, so renaming
// one means changing both. Estado starts empty, and the results window takes that as "nothing done
// yet with this invoice".
class TmdListaFacturas : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        const struct {
            const char* nombre;
            int size;
            const char* titulo;
        } campos[] = {{"NumFactura", 15, "Nº Factura"}, {"NombreCliente", 50, "Nombre"},
                      {"TipoEFactura", 15, "Tipo eFactura"}, {"eMail", 50, nullptr},
                      {"Estado", 50, nullptr}, {"Idioma", 12, "Idioma Cliente"},
                      {"Formato", 15, "Formato Impresión"}};
        for (const auto& c : campos) {
            TField* f = AddStringField(QString::fromLatin1(c.nombre), c.size);
            // eMail and Estado have no title here, so no caption is set for them. Titles are read
            // as UTF-8 because some hold accented letters; the field names are plain ASCII.
            if (c.titulo) f->SetDisplayLabel(QString::fromUtf8(c.titulo));
        }
    }
};

QString Texto(TDataSet* ds, const char* campo) { return ds->FieldByName(QString::fromLatin1(campo))->AsString(); }
int Entero(TDataSet* ds, const char* campo) { return int(ds->FieldByName(QString::fromLatin1(campo))->AsInteger()); }

} // namespace

TDataSet* CreateListaFacturasDataSet(QObject* owner)
{
    auto* dc = CreateMemoryDataComponent<TmdListaFacturas>(owner, QStringLiteral("ListaFacturas"));
    TDataSet* ds = dc->DataSet();
    ds->Open();
    return ds;
}

TqzVE391::~TqzVE391() = default;

void TqzVE391::mfOnCreate()
{
    SetTitle(QStringLiteral("Facturar Albaranes"));
    m_cab = CreateDataComponent<TdcAlbaranesVentasCab>(this, Connection());
    m_lin = CreateDataComponent<TdcAlbaranesVentasLin>(this, Connection());
    m_clientes = CreateDataComponent<TdcClientes>(this, Connection());
    // Only the header and the customers go into the design; the lines are added later, in
    // BuildQuery, for the sums.
    DesignQueryMaker()->Sources.Add(m_cab);
    DesignQueryMaker()->Sources.Add(m_clientes);
    // The defaults are for a design without filters. One that already has some keeps its own
    // columns, filters and order.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "VenCliente", "VenNombre"}) DesignQueryMaker()->Columns.Add(kCab, QString::fromLatin1(f));
        for (const char* f : {"Fecha", "Serie", "VenCliente", "FormaPago"}) DesignQueryMaker()->Filters.Add(kCab, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kCab, QStringLiteral("Numero"));
    }
    ShowTotals = true;
    ThreePages = 1;
    // The names given here are the keys by which FechaFacturas, Observaciones and FormatoFacturas
    // find their rows.
    FinishOptions().Add(QStringLiteral("Fecha Facturas"), kFechaFras, ifDate)->SetValue(Variant(CurrentDate()));
    FinishOptions().Add(QStringLiteral("Observaciones"), kObservaciones, ifText)->SetValue(Variant(QString()));
    TkxInputField* formato = FinishOptions().Add(
        QStringLiteral("Formato Impresión (Dejar en blanco para formato predeterminado)"), kFormatoFacturas, ifText);
    formato->SetValue(Variant(QString()));
    formato->LookupListClass = [](QObject* owner) -> TkxLookUpList* { return new TluFormatosDocumentosCab(owner); };
    // Created once and emptied at the start of each run, so the pointer that ListaFacturas() gives
    // out stays the same.
    m_lista = CreateListaFacturasDataSet(this);
    // Called at the first run that has notes to invoice. Replacing it after that has no effect,
    // because m_facturar is kept for later runs.
    CrearProceso = [](QObject* owner) { return new TpuFacturar(owner); };
}

void TqzVE391::BeforeFinishPage()
{
    // The captions' column at least as wide as the format's long caption,
    // once the page is shown (the sheet takes a width it can show).
    QTimer::singleShot(0, this, [this] {
        const int ancho = SheetOptions->fontMetrics().horizontalAdvance(
                              QStringLiteral("Formato Impresión (Dejar en blanco para formato predeterminado)")) +
                          40;
        // Only widens: a column that is already broader is left alone.
        if (SheetOptions->CaptionWidth() < ancho) SheetOptions->SetCaptionWidth(ancho);
    });
}

void TqzVE391::BuildQuery()
{
    // From here on everything is added to QueryMaker(), so the forced filters, key columns and
    // sums stay out of the user's design.
    CopyDesign();
    TkxQueryMaker* q = QueryMaker();
    // The copied design may already hold these sources, hence the search before adding.
    if (!q->Sources.Find(kLin)) q->Sources.Add(m_lin);
    if (!q->Sources.Find(kClientes)) q->Sources.Add(m_clientes);
    // Whatever the user chose: notes in edition or printed, approved.
    q->Filters.Add(kCab, QStringLiteral("Estado"))->Expression = QStringLiteral("<2");
    q->Filters.Add(kCab, QStringLiteral("Conforme"))->Expression = QStringLiteral("1");
    // A key column the user already chose is not added twice. FacturarSeleccion reads each of them
    // by name, so dropping one from the list breaks it whenever the user has not picked that
    // column.
    for (const char* c : kColumnasClave)
        if (!q->Columns.Find(kCab, QString::fromLatin1(c))) q->Columns.Add(kCab, QString::fromLatin1(c));
    // The sums of the lines; the query groups by every other column.
    const TkxDialect& d = q->Dialect();
    // A note with lines of 100.00 and 50.00 comes out as one row with Importe 150.00.
    q->Columns.AddExpression(QStringLiteral("Importe"), d.SumMoney(QStringLiteral("AlbaranesVentasLin.Importe")),
                             QStringLiteral("Suma Importes"), TFieldType::BCD)
        ->Aggregate = true;
    q->Columns.AddExpression(QStringLiteral("ImporteSuplidos"), d.SumMoney(QStringLiteral("AlbaranesVentasLin.ImporteSuplidos")),
                             QStringLiteral("Suma Suplidos"), TFieldType::BCD)
        ->Aggregate = true;
    // Both joins include Empresa, so a number or customer code repeated in another company does
    // not bring in foreign rows.
    q->Joins.Add(kCab, QStringLiteral("Empresa;VenCliente"), kClientes, QStringLiteral("Empresa;Codigo"), 0);
    q->Joins.Add(kCab, QStringLiteral("Empresa;Numero"), kLin, QStringLiteral("Empresa;Numero"), 0);
    q->ResultFields.Add(kCab, QStringLiteral("Numero"));
    q->PrepareQuery(true);
    q->Open();
}

void TqzVE391::AfterLoadUserQuery()
{
    // Invoicing starts from today's date, whatever date the loaded query may bring with it.
    if (TkxInputField* f = FinishOptions().FindByName(kFechaFras)) f->SetValue(Variant(CurrentDate()));
}

// The amount of a row for the running total: lines of 100.00 with outlays of 12.00 count as
// 112.00. The field names are the aliases given to the two sums in BuildQuery.
void TqzVE391::GetRowValue(Money& value)
{
    TDataSet* ds = ResultDataSet();
    value = ds->FieldByName(QStringLiteral("Importe"))->AsCurrency() +
            ds->FieldByName(QStringLiteral("ImporteSuplidos"))->AsCurrency();
}

void TqzVE391::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    // Covers the time before the first query and after a run, when the window has no result set.
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    AbrirAlbaranDeFila(*this, ds->FieldByName(QStringLiteral("Numero"))->Value(), Link().Mode() == QStringLiteral("LOOKUP"));
}

QDate TqzVE391::FechaFacturas() const
{
    const Variant v = FinishOptions().FindByName(kFechaFras)->GetValue();
    // An empty option gives a null QDate, which goes on as it is to the date checks and to the
    // process.
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

QString TqzVE391::Observaciones() const
{
    const Variant v = FinishOptions().FindByName(kObservaciones)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

QString TqzVE391::FormatoFacturas() const
{
    const Variant v = FinishOptions().FindByName(kFormatoFacturas)->GetValue();
    // Trimmed so that a format of blanks counts as empty, and FacturaGenerada then uses each
    // invoice's own format.
    return v.IsEmpty() ? QString() : v.ToString().trimmed();
}

void TqzVE391::ExecuteSelection()
{
    CheckSelection();
    // The date is checked while the query is still open, so declining the confirmation leaves the
    // rows and ticks in place.
    const QDate fecha = FechaFacturas();
    ComprobarPermisoFechaFactura(fecha);
    if (!ConfirmarFechaFactura(fecha)) return;
    {
        // The inner block removes the wait cursor and the status text before the page changes.
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Iniciando Facturación"));
        FacturarSeleccion();
    }
    ShowFilterPage();
}

void TqzVE391::FacturarSeleccion()
{
    // The ticked notes with their keys, read before the run takes the database.
    QList<TAlbaranAFacturar> albaranes;
    TDataSet* ds = ResultDataSet();
    for (int i = 0; ds && i < Selection().GetCount(); ++i) {
        // Moves the result set to the ticked row, whose fields are read below; a row that can no
        // longer be found is left out.
        if (!Selection().GotoBookmark(Selection().GetItem(i))) continue;
        TAlbaranAFacturar a;
        a.Numero = Texto(ds, "Numero");
        TClaveFacturacion& k = a.Clave;
        k.Serie = Entero(ds, "Serie");
        k.FraCliente = Entero(ds, "FraCliente");
        k.FormaPago = Texto(ds, "FormaPago");
        k.CtaPago = Texto(ds, "CtaPago");
        k.RegimenIVA = Entero(ds, "RegimenIVA");
        k.Moneda = Texto(ds, "Moneda");
        k.AgrupaAlbaranes = Entero(ds, "AgrupaAlbaranes");
        k.GrupoContable = Texto(ds, "GrupoContable");
        k.Proyecto = Texto(ds, "Proyecto");
        k.PreciosConIVAIncluido = Entero(ds, "PreciosConIVAIncluido") != 0;
        k.TipoIRPF = Texto(ds, "TipoIRPF");
        k.EnvCodigo = Texto(ds, "EnvCodigo");
        albaranes << a;
    }
    m_grupos = AgruparAlbaranes(albaranes, SalesOptions().FacturacionAgrupaAlbaranesPorProyecto);
    if (m_grupos.isEmpty()) return;
    // The window lets go of the result set before its query closes. The rows cannot be read after
    // this, which is why the notes were copied above.
    SetResultDataSet(nullptr);
    QueryMaker()->Close();

    // The process and its two handlers are set up once and serve every later run.
    if (!m_facturar) {
        m_facturar = CrearProceso(this);
        m_facturar->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SiguienteFactura(sender, done); };
        m_facturar->OnProgress = [this](TkxProcessUnit* sender) { FacturaGenerada(sender); };
    }
    while (!m_lista->IsEmpty()) {
        m_lista->First();
        m_lista->Delete();
    }
    m_facturar->FechaFactura = FechaFacturas();
    m_facturar->Observaciones = Observaciones();
    // The run reads the selection's notes a batch at a time.
    m_facturar->AlbaranesDelProceso.clear();
    // Flattens the groups in the order they will be invoiced: {A1, A2} and {A3} give A1, A2, A3.
    for (const QStringList& grupo : std::as_const(m_grupos)) m_facturar->AlbaranesDelProceso << grupo;
    // Must be reset before Execute, since a completed run leaves it at -1 and the first call would
    // then report the end.
    m_siguiente = 0;
    // Without a successful run the results window is not shown; rows already added to m_lista are
    // cleared by the next run.
    if (!m_facturar->Execute(false)) return;

    MostrarListaModal<TqzVE391A>(this, QStringLiteral("TqzVE391A"), [this](TqzVE391A* lista) { lista->SetListaFacturas(m_lista); });
}

void TqzVE391::SiguienteFactura(TkxProcessUnit*, bool& done)
{
    // With two groups, the first two calls hand over groups 0 and 1 and the third sets done. The
    // -1 makes further calls report the end too.
    if (m_siguiente < 0 || m_siguiente >= m_grupos.size()) {
        m_siguiente = -1;
        done = true;
        return;
    }
    m_facturar->Albaranes = m_grupos.at(m_siguiente);
    ++m_siguiente;
    done = false;
}

void TqzVE391::FacturaGenerada(TkxProcessUnit*)
{
    // A format typed on the last page replaces that of every invoice in the run. The other values
    // are read from the process while it still holds the invoice just made.
    const QString formato = FormatoFacturas();
    m_lista->Append();
    m_lista->FieldByName(QStringLiteral("NumFactura"))->SetAsString(m_facturar->NumFactura);
    m_lista->FieldByName(QStringLiteral("NombreCliente"))->SetAsString(m_facturar->Nombre);
    m_lista->FieldByName(QStringLiteral("TipoEFactura"))->SetAsString(m_facturar->TipoEFactura);
    m_lista->FieldByName(QStringLiteral("eMail"))->SetAsString(m_facturar->EMail);
    m_lista->FieldByName(QStringLiteral("Idioma"))->SetAsString(m_facturar->Idioma);
    m_lista->FieldByName(QStringLiteral("Formato"))->SetAsString(formato.isEmpty() ? m_facturar->Formato : formato);
    m_lista->Post();
}

} // namespace sales
