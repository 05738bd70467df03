/*
 * Runs the wizard that turns ticked delivery notes into a purchase invoice. BuildQuery adds the
 * fixed conditions and the columns needed later to the user's design; ExecuteSelection checks the
 * options, copies what it needs from the ticked rows and calls RunInvoicing. The invoicing unit
 * then calls back: SupplyAlbaranes hands over the notes and AddFactura records the invoice in
 * m_lista. The copying must come first, because RunInvoicing closes the query the rows came from.
 */
#include "purchases/ui/qzPV391.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsFactory.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmProveedores.h"
#include "purchases/pcFacturarAlbaranCompras.h"
#include "purchases/puFacturarCompras.h"
#include "purchases/ui/purchasesAsistentes_p.h"

namespace purchases {

namespace {

const QString kCabPV391 = QStringLiteral("AlbaranesComprasCab");
const QString kLinPV391 = QStringLiteral("AlbaranesComprasLin");
const QString kNumeroFraPV391 = QStringLiteral("NumeroFra");
const QString kFechaFrasPV391 = QStringLiteral("FechaFras");

// The header columns the run and its checks read, besides the user's.
const char* const kColumnasPV391[] = {"Serie",  "Numero",     "FrarProveedor", "FormaPago", "CtaPago",
                                         "RegimenIVA", "NReferencia", "Moneda",        "GrupoContable"};

class TmdListaFacturasCompras : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddSmallintField(QStringLiteral("Serie"))->SetDisplayLabel(QStringLiteral("Serie"));
        AddStringField(QStringLiteral("NumFactura"), 15)->SetDisplayLabel(QStringLiteral("Núm. Factura"));
        AddStringField(QStringLiteral("NombreProveedor"), 50)->SetDisplayLabel(QStringLiteral("Nombre"));
    }
};

} // namespace

TqzPV391::~TqzPV391() = default;

void TqzPV391::mfOnCreate()
{
    SetTitle(QStringLiteral("Facturar Albaranes Compra"));
    m_cab = CreateDataComponent<TdcAlbaranesComprasCab>(this, Connection());
    m_lin = CreateDataComponent<TdcAlbaranesComprasLin>(this, Connection());
    m_proveedores = CreateDataComponent<TdcProveedores>(this, Connection());
    // Only the header table is offered in the design. The lines component is created here too, but
    // BuildQuery adds it to the running query, where it serves the sum.
    DesignQueryMaker()->Sources.Add(m_cab);
    // Columns, filters and order go in together, and only into a design that has no filter yet, so
    // one that already has them is not given them twice.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "ComProveedor", "ComNombre", "ProvAlbaran"})
            DesignQueryMaker()->Columns.Add(kCabPV391, QString::fromLatin1(f));
        for (const char* f : {"Fecha", "Serie", "ComProveedor", "FrarProveedor"})
            DesignQueryMaker()->Filters.Add(kCabPV391, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kCabPV391, QStringLiteral("Numero"));
    }
    ShowTotals = true;
    ThreePages = 1;
    FinishOptions().Add(QString::fromUtf8("Nº Factura Proveedor"), kNumeroFraPV391, ifText)->SetValue(Variant(QString()));
    FinishOptions().Add(QStringLiteral("Fecha Factura"), kFechaFrasPV391, ifDate)->SetValue(Variant(CurrentDate()));
    auto* lista = CreateMemoryDataComponent<TmdListaFacturasCompras>(this, QStringLiteral("ListaFacturas"));
    m_lista = lista->DataSet();
    m_lista->Open();
}

void TqzPV391::BuildQuery()
{
    CopyDesign();
    // Everything below is added to the running query and not to DesignQueryMaker(), so the user's
    // own design does not pick up the forced filters and columns.
    TkxQueryMaker* q = QueryMaker();
    if (!q->Sources.Find(kLinPV391)) q->Sources.Add(m_lin);
    // Whatever the user chose: notes not yet invoiced, approved. Filters of
    // the user's syntax: their values are bound like his own.
    q->Filters.Add(kCabPV391, QStringLiteral("Estado"))->Expression = QStringLiteral("<2");
    q->Filters.Add(kCabPV391, QStringLiteral("Conforme"))->Expression = QStringLiteral("1");
    // Columns the user already shows are not added again. ExecuteSelection reads Numero,
    // FrarProveedor and Serie by name, so they must be here whatever the user removed.
    for (const char* c : kColumnasPV391)
        if (!q->Columns.Find(kCabPV391, QString::fromLatin1(c))) q->Columns.Add(kCabPV391, QString::fromLatin1(c));
    // The sum of the lines (none: empty); the query groups by the rest.
    q->Columns.AddExpression(QStringLiteral("Importe"), q->Dialect().SumMoney(QStringLiteral("AlbaranesComprasLin.Importe")),
                             QStringLiteral("Importe"), TFieldType::BCD)
        ->Aggregate = true;
    // Company and number are matched together. On the number alone, a note could also pick up the
    // lines of another company's note with the same number and show too high a sum.
    q->Joins.Add(kCabPV391, QStringLiteral("Empresa;Numero"), kLinPV391, QStringLiteral("Empresa;Numero"), 0);
    q->ResultFields.Add(kCabPV391, QStringLiteral("Numero"));
    q->PrepareQuery(true);
    q->Open();
}

void TqzPV391::AfterLoadUserQuery()
{
    // A stored query never carries an invoice's number or date.
    if (TkxInputField* f = FinishOptions().FindByName(kNumeroFraPV391)) f->SetValue(Variant(QString()));
    // The date is emptied, not set back to today as in mfOnCreate, so after loading a stored query
    // the user has to enter one before ExecuteSelection goes on.
    if (TkxInputField* f = FinishOptions().FindByName(kFechaFrasPV391)) f->SetValue(Variant());
}

// The sum is null for a note without lines; it then counts as a default Money in the running
// total.
void TqzPV391::GetRowValue(Money& value)
{
    TField* importe = ResultDataSet()->FieldByName(QStringLiteral("Importe"));
    value = importe->IsNull() ? Money() : importe->AsCurrency();
}

void TqzPV391::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    AbrirFilaAsistente(*this, QStringLiteral("TqzPV302"), ds->FieldByName(QStringLiteral("Numero"))->Value(),
                       Link().Mode() == QStringLiteral("LOOKUP"));
}

QString TqzPV391::NumeroFra() const
{
    // The option is used without a null test, so mfOnCreate must have added it under this same
    // name.
    const Variant v = FinishOptions().FindByName(kNumeroFraPV391)->GetValue();
    return v.IsEmpty() ? QString() : v.ToString();
}

QDate TqzPV391::FechaFras() const
{
    // An empty option becomes an invalid QDate, which is what ExecuteSelection tests for.
    const Variant v = FinishOptions().FindByName(kFechaFrasPV391)->GetValue();
    return v.IsEmpty() ? QDate() : v.ToDateTime().date();
}

void TqzPV391::ExecuteSelection()
{
    if (NumeroFra().trimmed().isEmpty()) {
        ShowWarning(QStringLiteral("Debe rellenar el campo Numero de Factura."));
        return;
    }
    if (!FechaFras().isValid()) {
        ShowWarning(QStringLiteral("Debe rellenar el campo Fecha Factura."));
        return;
    }
    // The ticked notes, read before the run takes the database.
    m_albaranes.clear();
    QStringList proveedores;
    TDataSet* ds = ResultDataSet();
    for (int i = 0; ds && i < Selection().GetCount(); ++i) {
        // A ticked row that cannot be reached any more is left out, so the list may be shorter
        // than the selection.
        if (!Selection().GotoBookmark(Selection().GetItem(i))) continue;
        m_albaranes << ds->FieldByName(QStringLiteral("Numero"))->AsString();
        proveedores << ds->FieldByName(QStringLiteral("FrarProveedor"))->AsString();
        // The size is 1 only just after the first note was added, so the first note decides: with
        // notes of Serie 1 and 2, in that order, the list of invoices shows 1.
        if (m_albaranes.size() == 1) m_serie = int(ds->FieldByName(QStringLiteral("Serie"))->AsInteger());
    }
    // The comparison is on FrarProveedor, so notes with different ComProveedor may go together as
    // long as they share it.
    for (const QString& p : std::as_const(proveedores))
        if (p != proveedores.first()) {
            ShowWarning(QStringLiteral("Solo es posible seleccionar albaranes de un solo proveedor."));
            return;
        }
    // Cleared first, so that a supplier that is not found leaves an empty name and not that of the
    // previous run.
    m_nombre.clear();
    if (!proveedores.isEmpty() && m_proveedores->SelectByPK(Variant(proveedores.first().toInt())))
        m_nombre = m_proveedores->FieldByName(QStringLiteral("Nombre"))->AsString();
    {
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Iniciando Facturación"));
        RunInvoicing();
    }
    // Emptied whether or not the run succeeded, so a number is not carried into the next run; the
    // date stays. The wizard returns to the filters because the run has closed the query behind
    // the result rows.
    FinishOptions().FindByName(kNumeroFraPV391)->SetValue(Variant(QString()));
    ShowFilterPage();
}

void TqzPV391::RunInvoicing()
{
    // The unit is created once and kept with its handlers. What one run leaves in it, in
    // m_suministrado and in m_lista is therefore reset below before the next run.
    if (!m_facturar) {
        m_facturar = CrearFacturarCompras(kClaseFacturarCompras, this, Connection());
        m_facturar->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SupplyAlbaranes(sender, done); };
        m_facturar->OnProgress = [this](TkxProcessUnit* sender) { AddFactura(sender); };
    }
    m_facturar->SetAlbaranes({});
    m_suministrado = false;
    while (!m_lista->IsEmpty()) {
        m_lista->First();
        m_lista->Delete();
    }
    m_facturar->SetFechaFactura(FechaFras());
    m_facturar->SetNumeroFacturaProveedor(NumeroFra().trimmed());
    // The run writes the notes this query read: on the embedded database
    // an open read would hold them.
    SetResultDataSet(nullptr);
    // The result data set is detached before its query closes, so the wizard is not left holding
    // it; OpenRecord accounts for a null one.
    QueryMaker()->Close();
    // The invoice window only on a committed run: a run rolled back after
    // its step listed the invoice leaves none to show.
    if (!m_facturar->Execute(false) || m_lista->IsEmpty()) return;
    m_lista->First();
    AbrirVentanaAsistente(this, QStringLiteral("TqzPV402"), Variant(m_lista->FieldByName(QStringLiteral("NumFactura"))->AsString()),
                          QStringLiteral("Facturando"));
}

void TqzPV391::SupplyAlbaranes(TkxProcessUnit*, bool& done)
{
    // The first call finds the flag down, hands over the whole list and raises it; the second
    // reports done. Three ticked notes thus make one step with three notes, not three steps with
    // one.
    done = m_suministrado;
    if (done) return;
    m_facturar->SetAlbaranes(m_albaranes);
    m_suministrado = true;
}

void TqzPV391::AddFactura(TkxProcessUnit*)
{
    m_lista->Append();
    m_lista->FieldByName(QStringLiteral("Serie"))->SetAsInteger(m_serie);
    m_lista->FieldByName(QStringLiteral("NumFactura"))->SetAsString(m_facturar->NumeroFactura());
    // The invoice's name as the program's unit made it, else the supplier's.
    const auto* programa = dynamic_cast<const TpuFacturar*>(m_facturar);
    m_lista->FieldByName(QStringLiteral("NombreProveedor"))->SetAsString(programa ? programa->Nombre : m_nombre);
    m_lista->Post();
}

} // namespace purchases
