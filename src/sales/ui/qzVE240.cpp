/*
 * Lets the user pick approved sales orders, copies the ticked ones into new orders through one
 * process run, and lists what was made. mfOnCreate prepares the sources, options and an in-memory
 * result set; BeforeQuery must accept the new date before BuildQuery opens the list. During the
 * run the process calls back: SiguientePedido hands it the next number from m_pedidos, and
 * PedidoCopiado appends a row to the result set. TqzVE240A then receives a pointer to that same
 * set and opens documents from its rows.
 */
#include "sales/ui/qzVE240.h"

#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxFilters.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxHourglass.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/puCopiarPedido.h"
#include "sales/ui/salesAsistentes_p.h"

namespace sales {

namespace {

const QString kVe240Cab = QStringLiteral("DocumentosVentasCab");
const QString kVe240Fecha = QStringLiteral("FechaPedidos");
const QString kVe240Tarifas = QStringLiteral("ActualizarTarifas");
const QString kVe240Ordenar = QStringLiteral("OrdenarLineas");
const QString kVe240Abono = QStringLiteral("ComoAbono");

// The orders a copy made.
class TmdPedidosCopiados : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        TField* tipo = AddSmallintField(QStringLiteral("TipoDoc"));
        tipo->SetDisplayLabel(QStringLiteral("Tipo Documento"));
        tipo->SetDisplayWidth(14); // its caption's width
        AddStringField(QStringLiteral("NumPedido"), 15)->SetDisplayLabel(QStringLiteral("Documento"));
        AddStringField(QStringLiteral("NombreCliente"), 50)->SetDisplayLabel(QStringLiteral("Nombre"));
    }
};

// The date of a value typed or stored: a date as it is; a text read as a
// named period ("Hoy", "Mañana") and then as a date typed by a user ("H",
// "M", "A", "1503", "15-3-26"). No date for an empty value.
QDate FechaDeValor(const Variant& v)
{
    // Both tests come before any conversion, so an empty option gives an invalid QDate, which
    // BeforeQuery turns into a stop.
    if (v.IsEmpty() || v.IsNull()) return {};
    if (v.Type() == TVarType::DateTime) return v.ToDateTime().date();
    const QString texto = v.ToString().trimmed();
    // Text made of blanks alone trims to nothing and counts as no date, like an empty value.
    if (texto.isEmpty()) return {};
    return UserTextToDateOnly(PeriodNameToDateRangeText(texto));
}

} // namespace

// ------------------------------------------------------------ the wizard

TqzVE240::~TqzVE240() = default;

void TqzVE240::mfOnCreate()
{
    SetTitle(QStringLiteral("Copiar Pedidos"));
    // The wizard's own connection: the copy writes on another.
    m_connection = NewConnectionLike(*Connection(), this);
    m_cab = CreateDataComponent<TdcDocumentosVentasCab>(this, m_connection);
    m_cab->SetTipoDoc(kTipoDocPedido);
    // The wizard uses the lines component just for its field names, offered below as sort choices.
    m_lin = CreateDataComponent<TdcDocumentosVentasLin>(this, m_connection);
    DesignQueryMaker()->Sources.Add(m_cab);
    // Defaults go in only when the design has no filters, so a design that already has some keeps
    // its own columns and order.
    if (DesignQueryMaker()->Filters.Count() == 0) {
        for (const char* f : {"Numero", "Fecha", "VenCliente", "VenNombre", "SuReferencia"})
            DesignQueryMaker()->Columns.Add(kVe240Cab, QString::fromLatin1(f));
        for (const char* f : {"Fecha", "Serie", "VenCliente", "Estado"})
            DesignQueryMaker()->Filters.Add(kVe240Cab, QString::fromLatin1(f));
        DesignQueryMaker()->Order.Add(kVe240Cab, QStringLiteral("Numero"));
    }
    Options().Add(QStringLiteral("Nueva Fecha Pedidos"), kVe240Fecha, ifDate);
    Options().Add(QStringLiteral("Actualizar Tarifas"), kVe240Tarifas, ifBoolean)->SetValue(Variant(true));
    // An empty entry (the lines' own order), then every field of the lines.
    TkxInputField* ordenar = Options().Add(QStringLiteral("Ordenar Lineas"), kVe240Ordenar, ifList);
    // The empty entry takes index 0, so the first field of the lines sits at index 1.
    // OrdenarLineas relies on this offset.
    ordenar->GetItems() << QString();
    for (const TField* f : m_lin->DataSet()->Fields()) ordenar->GetItems() << f->FieldName();
    ordenar->SetValue(Variant(0));
    Options().Add(QStringLiteral("Como Abono"), kVe240Abono, ifBoolean)->SetValue(Variant(false));
    auto* resultado = CreateMemoryDataComponent<TmdPedidosCopiados>(this, QStringLiteral("Resultado"));
    m_resultado = resultado->DataSet();
    // Opened once here, so that PedidoCopiado can append to it and CopiarSeleccion can empty it at
    // the start of a run.
    m_resultado->Open();
}

void TqzVE240::BeforeQuery()
{
    const QDate fecha = FechaDeValor(Options().FindByName(kVe240Fecha)->GetValue());
    if (!fecha.isValid()) RaiseStop(QStringLiteral("Nueva Fecha Pedidos") + QStringLiteral(": No se puede quedar sin rellenar"));
    // The copy later takes m_fecha, not the option, so editing the option has no effect until
    // BeforeQuery runs again. A stop above leaves the earlier date in place.
    m_fecha = fecha;
}

void TqzVE240::BuildQuery()
{
    CopyDesign();
    // The forced filters and extra columns below go to this query maker and not to
    // DesignQueryMaker(), which keeps them out of the user's design.
    TkxQueryMaker* q = QueryMaker();
    q->SetConnection(m_connection);
    // Whatever the user chose: approved orders. Filters of the user's
    // syntax: their values are bound like the user's own.
    q->Filters.Add(kVe240Cab, QStringLiteral("TipoDoc"))->Expression = QString::number(kTipoDocPedido);
    q->Filters.Add(kVe240Cab, QStringLiteral("Conforme"))->Expression = QStringLiteral("1");
    // OpenRecord and CopiarSeleccion read Numero from the result by name, so it has to be there
    // even if the user removed the column. Find avoids adding it twice.
    for (const char* c : {"Serie", "Numero"})
        if (!q->Columns.Find(kVe240Cab, QString::fromLatin1(c))) q->Columns.Add(kVe240Cab, QString::fromLatin1(c));
    // The key arrives as one text, so "X;Y" gives two passes. A part is added as a column only if
    // missing, but is registered as a result field in either case.
    for (const QString& clave : m_cab->GetPrimaryKeyFields().split(u';', Qt::SkipEmptyParts)) {
        if (!q->Columns.Find(kVe240Cab, clave)) q->Columns.Add(kVe240Cab, clave);
        q->ResultFields.Add(kVe240Cab, clave);
    }
    q->Prepare();
    q->Open();
}

void TqzVE240::OpenRecord()
{
    TDataSet* ds = ResultDataSet();
    // With no open result or no rows there is no current record to read Numero from, so the
    // command does nothing.
    if (!ds || !ds->Active() || ds->IsEmpty()) return;
    AbrirDocumentoDeFila(*this, kTipoDocPedido, ds->FieldByName(QStringLiteral("Numero"))->AsString(),
                         Link().Mode() == QStringLiteral("LOOKUP"));
}

bool TqzVE240::ActualizarTarifas() const
{
    const Variant v = Options().FindByName(kVe240Tarifas)->GetValue();
    return !v.IsEmpty() && v.ToBool();
}

QString TqzVE240::OrdenarLineas() const
{
    TkxInputField* f = Options().FindByName(kVe240Ordenar);
    const Variant v = f->GetValue();
    const int indice = v.IsEmpty() ? 0 : v.ToInt();
    // The option holds an index, not a name. With the items "", "A", "B", the value 2 gives "B",
    // while 0 and 3 both give an empty text, meaning the lines' own order.
    return indice > 0 && indice < f->GetItems().size() ? f->GetItems().at(indice) : QString();
}

bool TqzVE240::ComoAbono() const
{
    const Variant v = Options().FindByName(kVe240Abono)->GetValue();
    return !v.IsEmpty() && v.ToBool();
}

void TqzVE240::ExecuteSelection()
{
    {
        // The inner block ends the hourglass and the status text before the wizard closes.
        TkxHourglass wait;
        TkxStatusText estado(QStringLiteral("Generando Pedidos..."));
        CopiarSeleccion();
    }
    close();
}

void TqzVE240::CopiarSeleccion()
{
    // The ticked orders, read before the run takes the database.
    m_pedidos = ValoresMarcados(*this, QStringLiteral("Numero"));
    // The window lets go of the result set before the query behind it is closed.
    SetResultDataSet(nullptr);
    QueryMaker()->Close();

    // The process object is created on the first run and reused. Its handlers are bound once,
    // while the parameters below are set again for each run.
    if (!m_copiar) {
        m_copiar = new TpuCopiarPedido(this);
        m_copiar->OnNextItem = [this](TkxProcessUnit* sender, bool& done) { SiguientePedido(sender, done); };
        m_copiar->OnProgress = [this](TkxProcessUnit* sender) { PedidoCopiado(sender); };
    }
    m_copiar->TipoDoc = kTipoDocPedido;
    m_copiar->Fecha = m_fecha;
    m_copiar->ActualizarTarifas = ActualizarTarifas();
    m_copiar->ComoAbono = ComoAbono();
    m_copiar->OrdenarLineas = OrdenarLineas();
    // Rows of an earlier run are removed one at a time from the top, so the list shows this run's
    // orders alone.
    while (!m_resultado->IsEmpty()) {
        m_resultado->First();
        m_resultado->Delete();
    }
    // Without this reset a second run would start where the last one stopped in m_pedidos.
    m_siguiente = 0;
    if (!m_copiar->Execute(false)) return;

    MostrarListaModal<TqzVE240A>(this, QStringLiteral("TqzVE240A"), [this](TqzVE240A* lista) { lista->SetResultado(m_resultado); });
}

void TqzVE240::SiguientePedido(TkxProcessUnit*, bool& done)
{
    // With two ticked orders, the first two calls supply items 0 and 1 and the third sets done.
    // With none ticked, the first call already ends the run.
    done = m_siguiente >= m_pedidos.size();
    if (done) return;
    m_copiar->NumOrigen = m_pedidos.at(m_siguiente);
    ++m_siguiente;
}

void TqzVE240::PedidoCopiado(TkxProcessUnit*)
{
    // The values are taken from the process while it reports this order, because it is the same
    // object that goes on to the next one.
    m_resultado->Append();
    m_resultado->FieldByName(QStringLiteral("TipoDoc"))->SetAsInteger(m_copiar->TipoDoc);
    m_resultado->FieldByName(QStringLiteral("NumPedido"))->SetAsString(m_copiar->NumCreado);
    m_resultado->FieldByName(QStringLiteral("NombreCliente"))->SetAsString(m_copiar->NombreCliente);
    m_resultado->Post();
}

// ------------------------------------------------------------ the list

TqzVE240A::~TqzVE240A() = default;

void TqzVE240A::mfOnCreate()
{
    TkxModuleFormGrid::mfOnCreate();
    SetTitle(QStringLiteral("Documentos Generados"));
    SetReadOnly(1);
    SetGridMode(1);
    // These names must match the fields that TmdPedidosCopiados defines.
    SetDefaultColumns(QStringLiteral("TipoDoc;NumPedido;NombreCliente"));
}

void TqzVE240A::SetResultado(TDataSet* resultado)
{
    // Only the pointer is kept, so the caller's set must outlive this window.
    m_resultado = resultado;
    MostrarConjuntoDelLlamador(*this, resultado);
}

void TqzVE240A::OpenRecord()
{
    if (!m_resultado || !m_resultado->Active() || m_resultado->IsEmpty()) return;
    AbrirDocumentoDeFila(*this, int(m_resultado->FieldByName(QStringLiteral("TipoDoc"))->AsInteger()),
                         m_resultado->FieldByName(QStringLiteral("NumPedido"))->AsString(), false);
}

} // namespace sales
