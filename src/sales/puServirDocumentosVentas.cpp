/*
 * Turns a quote into an order, and an order into delivery notes or, when it names a destination
 * warehouse, into a warehouse transfer, one source document per step of a run. Both processes
 * follow the same path: open the source, draw a number from the counters, write the header, then
 * copy the lines while booking on the source what each has sent. Quantities to send must be read
 * before an order line is booked, because booking resets them for the next serving. Serving an
 * order ends with a clean-up that deletes finished lines, and the order itself once it has none
 * left.
 */
#include "sales/puServirDocumentosVentas.h"

#include "documents/puServirDocumentos.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "sales/dmAlbaranesVentas.h"
#include "sales/dmClientes.h"
#include "sales/dmDocumentosVentas.h"
#include "sales/salesOptions.h"
#include "stock/dmTraspasos.h"
#include "stock/qzStock.h"

#include <QHash>

namespace sales {

using documents::CopiarRegistro;
using documents::VaciarComponente;

namespace {

// Counters handed to GetNextNumber together with a series and a date: orders, delivery notes and
// transfers draw their numbers separately.
constexpr uint8_t kSvContadorPedido = 8;
constexpr uint8_t kSvContadorAlbaran = 9;
constexpr uint8_t kSvContadorTraspaso = 15;

TField* SvF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
Money SvM(const TkxDataComponent* dc, const char* campo) { return SvF(dc, campo)->AsCurrency(); }
QString SvS(const TkxDataComponent* dc, const char* campo) { return SvF(dc, campo)->AsString(); }
void SvSetM(TkxDataComponent* dc, const char* campo, Money valor) { SvF(dc, campo)->SetAsCurrency(valor); }

// Same-named columns from one record to another, nulls included.
void SvCopiar(const TkxDataComponent* de, TkxDataComponent* a, std::initializer_list<const char*> campos)
{
    // Every name in the list has to be a field of both records, so adding a column here means
    // having it on the two sides. Values go as variants, which is what keeps a null from turning
    // into zero or an empty text.
    for (const char* campo : campos) SvF(a, campo)->SetValue(SvF(de, campo)->Value());
}

// The components of a line of a quote or order, in order.
void SvSeleccionarComponentes(TkxDataComponent* componentes, int tipo, const QString& numero, int linea)
{
    // The values and the operators are two parallel lists matched by position with the key fields,
    // so a change to one of the three has to be made in all of them.
    componentes->SelectWhere(
        {QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea")}, 0, QStringLiteral("LineaComponente"),
        Variant(VariantList{Variant(tipo), Variant(numero), Variant(linea)}),
        Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

// The served totals of a quote or order line grow by what it sends now.
void SvSumarEnviado(TkxDataComponent* l)
{
    // Adds to the totals, so a second call for the same serving would count it twice. With
    // CantEnviada 4 and CantAEnviar 6 the total becomes 10. Importe is taken as it stands, so this
    // has to run before the line's amounts are recalculated for what is left.
    SvSetM(l, "CantEnviada", SvM(l, "CantEnviada") + SvM(l, "CantAEnviar"));
    SvSetM(l, "UnidadesEnviadas", SvM(l, "UnidadesEnviadas") + SvM(l, "UnidadesAEnviar"));
    SvSetM(l, "EnvasesEnviados", SvM(l, "EnvasesEnviados") + SvM(l, "EnvasesAEnviar"));
    SvSetM(l, "ImporteEnviado", SvM(l, "ImporteEnviado") + SvM(l, "Importe"));
}

} // namespace

// ============================================================ quote to order

TpuServirPresupuesto::TpuServirPresupuesto(QObject* owner, TkxConnection* como)
    : documents::TpuServirDocumento(owner, como)
{
    // All the components work on ProcessConnection, so what a step reads and writes goes through
    // the connection of the run. Two components of the same class hold the order and the quote,
    // told apart by SetTipoDoc, which is set before either is used.
    ProcessName = QStringLiteral("Crear Pedido");
    Fecha = CurrentDate();
    m_pedido = CreateDataComponent<TdcDocumentosVentasCab>(this, ProcessConnection);
    m_pedido->SetTipoDoc(kTipoDocPedido);
    m_pedidoLin = CreateDataComponent<TdcDocumentosVentasLin>(this, ProcessConnection);
    m_presupuesto = CreateDataComponent<TdcDocumentosVentasCab>(this, ProcessConnection);
    m_presupuesto->SetTipoDoc(kTipoDocPresupuesto);
    m_presupuestoLin = CreateDataComponent<TdcDocumentosVentasLin>(this, ProcessConnection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    m_componentesOrigen = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, ProcessConnection);
    m_componentesDestino = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, ProcessConnection);
}

TpuServirPresupuesto::~TpuServirPresupuesto() = default;

// Books the quote line under the cursor. Unlike the booking of an order line it lowers no pending
// quantity and leaves the quantities to send untouched, so ProcessStep can go on reading the line
// afterwards.
void TpuServirPresupuesto::MarcarLineaServida()
{
    m_presupuestoLin->Edit();
    SvSumarEnviado(m_presupuestoLin);
    m_presupuestoLin->Post();
}

// Makes one order from the quote in NumPresupuesto. NumPedido is emptied first and filled at the
// very end, so a quote that is refused or a step that raises leaves it empty, and a caller can
// tell by it whether there is an order.
void TpuServirPresupuesto::ProcessStep()
{
    NumPedido.clear();
    if (!AbrirDocumento(m_presupuesto, m_presupuestoLin, kTipoDocPresupuesto, NumPresupuesto,
                        {QStringLiteral(": Número de Presupuesto Inexistente"), QStringLiteral(": Presupuesto no Conforme"),
                         QStringLiteral(" Presupuesto sin Lineas")}))
        return;

    // The order's header: the quote's, numbered and dated anew.
    const int serie = SvF(m_presupuesto, "Serie")->AsInteger();
    // The number is drawn after the quote has been accepted, so a refused quote uses none up.
    const QString numero = m_contadores->GetNextNumber(kSvContadorPedido, serie, Fecha);
    TkxBusyStatus status(QStringLiteral("Creando Pedido: ") + numero);
    CabeceraDesdePresupuesto(m_presupuesto, m_pedido, kTipoDocPedido, numero, Fecha);
    SvF(m_pedido, "PresupuestoOrigen")->SetAsString(NumPresupuesto);
    m_pedido->Post();

    const QString almacen = SvS(m_presupuesto, "Almacen");
    // The components are reused from step to step; emptying them keeps the lines of the order
    // before out of this one.
    VaciarComponente(m_pedidoLin);
    VaciarComponente(m_componentesDestino);
    int contador = 0;
    for (m_presupuestoLin->First(); !m_presupuestoLin->Eof(); m_presupuestoLin->Next()) {
        TdcDocumentosVentasLin* origen = m_presupuestoLin;
        TdcDocumentosVentasLin* linea = m_pedidoLin;
        linea->AppendRecord();
        CopiarRegistro(origen, linea);
        // Lines are renumbered in steps of kPasoLinea instead of keeping the quote's numbers, so
        // the copied components must take this new number as well.
        contador += kPasoLinea;
        SvF(linea, "TipoDoc")->SetAsInteger(kTipoDocPedido);
        SvF(linea, "Numero")->SetAsString(numero);
        SvF(linea, "Linea")->SetAsInteger(contador);
        // CopiarRegistro brought the full quantities of the quote; these lines replace them with
        // what is to be sent now. A quote line of 10 with 4 to send gives an order line of 4.
        SvSetM(linea, "Unidades", SvM(origen, "UnidadesAEnviar"));
        SvSetM(linea, "Cantidad", SvM(origen, "CantAEnviar"));
        SvSetM(linea, "CantAFacturar", SvM(origen, "CantAFacturar"));
        SvSetM(linea, "Envases", SvM(origen, "EnvasesAEnviar"));
        MarcarLineaServida();
        const QString producto = SvS(origen, "Producto");
        // A line with a product takes its cost from stock, for the warehouse in the quote's
        // header, and its manual cost is zeroed. A line without one has no stock to ask, so the
        // manual cost serves as both.
        if (!producto.isEmpty()) {
            SvSetM(linea, "PrecioCosteManualDL", Money());
            SvSetM(linea, "PrecioCosteDL", stock::GetCosteVenta(ProcessConnection, CurrentCompany(), producto, almacen));
        } else {
            SvSetM(linea, "PrecioCosteManualDL", SvM(origen, "PrecioCosteManualDL"));
            SvSetM(linea, "PrecioCosteDL", SvM(origen, "PrecioCosteManualDL"));
        }
        // Comes after the quantities and the costs because it recalculates the line from them,
        // with the order's header passed along.
        linea->CalcularImportes(m_pedido);
        linea->Post();

        // Once reading the components has failed, lines are copied without them, and nothing in
        // this step turns them on again for the quotes that follow. The failure is swallowed so
        // that the order is still made.
        if (!m_conComponentes) continue;
        try {
            SvSeleccionarComponentes(m_componentesOrigen, kTipoDocPresupuesto, NumPresupuesto, SvF(origen, "Linea")->AsInteger());
        } catch (const std::exception&) {
            m_conComponentes = false;
            continue;
        }
        bool hay = false;
        for (m_componentesOrigen->First(); !m_componentesOrigen->Eof(); m_componentesOrigen->Next()) {
            m_componentesDestino->AppendRecord();
            CopiarRegistro(m_componentesOrigen, m_componentesDestino);
            SvF(m_componentesDestino, "TipoDoc")->SetAsInteger(kTipoDocPedido);
            SvF(m_componentesDestino, "Numero")->SetAsString(numero);
            SvF(m_componentesDestino, "Linea")->SetAsInteger(contador);
            m_componentesDestino->Post();
            hay = true;
        }
        // With components the line's cost is the one the quote line carried, not the stock cost
        // set above. The line is already posted by then, so it is edited again and its amounts
        // recalculated with the new cost.
        if (hay) {
            linea->Edit();
            SvSetM(linea, "PrecioCosteDL", SvM(origen, "PrecioCosteDL"));
            linea->CalcularImportes(m_pedido);
            linea->Post();
        }
    }

    // Runs after the loop, when the quote's lines already carry their sent totals.
    CerrarPresupuesto(m_presupuesto, m_presupuestoLin, MantenerPresupuesto, 1, QStringLiteral("PresupuestoOrigen"), numero);
    NumPedido = numero;
    DoProgress();
}

// ============================================================ order to notes

// What an order line sent, as it stood before the serving.
struct TpuServirPedido::TEnvio {
    // Also holds the share of a line that one pass of a distribution sends. A default one is all
    // zeros, which the code relies on for lines with nothing assigned.
    Money Unidades, Cantidad, CantAFacturar, Envases, ImporteRecargo;
};

namespace {

// In-memory list of the documents a run has made, one row each. Tipo is "A" for a delivery note
// and "T" for a transfer; NombreCliente holds the customer's name for a note but the destination
// warehouse for a transfer.
class TdmSvResultado : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        AddStringField(QStringLiteral("Tipo"), 10)->SetDisplayLabel(QStringLiteral("Tipo"));
        AddStringField(QStringLiteral("NumAlbaran"), 15)->SetDisplayLabel(QStringLiteral("Número"));
        AddStringField(QStringLiteral("NombreCliente"), 50)->SetDisplayLabel(QStringLiteral("Nombre"));
    }
};

// Matters in a distribution, where lines measured in kilos are kept out of the notes. The case of
// the unit is ignored, so "kg" and "KG" count alike.
bool SvEsKG(const TkxDataComponent* linea)
{
    return SvS(linea, "UnidadMedida").compare(QStringLiteral("KG"), Qt::CaseInsensitive) == 0;
}

} // namespace

// Sets up the result list and the components of both outcomes, note and transfer, since which one
// is needed depends on each order. The result list is open from here on, so it can be read before
// the first run. The components of the lines are not created here but by CargarComponentes on
// first use.
TpuServirPedido::TpuServirPedido(QObject* owner, TkxConnection* como) : documents::TpuServirDocumento(owner, como)
{
    ProcessName = QStringLiteral("Crear Albaranes");
    Fecha = CurrentDate();
    m_resultado = CreateMemoryDataComponent<TdmSvResultado>(this, QStringLiteral("Resultado"))->DataSet();
    m_resultado->Open();
    m_albaran = CreateDataComponent<TdcAlbaranesVentasCab>(this, ProcessConnection);
    m_albaranLin = CreateDataComponent<TdcAlbaranesVentasLin>(this, ProcessConnection);
    m_pedido = CreateDataComponent<TdcDocumentosVentasCab>(this, ProcessConnection);
    m_pedido->SetTipoDoc(kTipoDocPedido);
    m_pedidoLin = CreateDataComponent<TdcDocumentosVentasLin>(this, ProcessConnection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    m_clientes = CreateDataComponent<TdcClientes>(this, ProcessConnection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, ProcessConnection);
    m_traspaso = CreateDataComponent<stock::TdcTraspasosProductosCab>(this, ProcessConnection);
    m_traspasoLin = CreateDataComponent<stock::TdcTraspasosProductosLin>(this, ProcessConnection);
    m_stock = new stock::TqzStock(this, ProcessConnection);
}

TpuServirPedido::~TpuServirPedido() = default;

// Starts each run with an empty result list and no product taken as checked, so a product deleted
// between two runs is noticed by the second.
void TpuServirPedido::BeforeProcess()
{
    m_productosVistos.clear();
    if (!m_resultado->Active()) m_resultado->Open();
    while (!m_resultado->IsEmpty()) {
        m_resultado->First();
        m_resultado->Delete();
    }
}

void TpuServirPedido::AddResultado(const QString& tipo, const QString& numero, const QString& nombre)
{
    m_resultado->Append();
    m_resultado->FieldByName(QStringLiteral("Tipo"))->SetAsString(tipo);
    m_resultado->FieldByName(QStringLiteral("NumAlbaran"))->SetAsString(numero);
    m_resultado->FieldByName(QStringLiteral("NombreCliente"))->SetAsString(nombre);
    m_resultado->Post();
}

// A Periodicidad of blanks counts as none. Reads the order currently open in m_pedido, so it has a
// meaning only after AbrirDocumento.
bool TpuServirPedido::EsPeriodico() const { return !SvS(m_pedido, "Periodicidad").trimmed().isEmpty(); }

// Serves the order in NumPedido in three stages: check that something is to be sent, make the note
// or the transfer while booking the lines, then clean up the order. An order with nothing to send
// adds a warning and ends before a number is drawn or a line changed.
void TpuServirPedido::ProcessStep()
{
    if (!AbrirDocumento(m_pedido, m_pedidoLin, kTipoDocPedido, NumPedido,
                        {QStringLiteral(": Número de Pedido Inexistente"), QStringLiteral(": Pedido no Conforme"),
                         QStringLiteral(" Pedido sin Lineas")}))
        return;
    bool pendiente = false;
    // Stops at the first line with a quantity to send. Negative quantities count too, since the
    // test is for not zero.
    for (m_pedidoLin->First(); !m_pedidoLin->Eof() && !pendiente; m_pedidoLin->Next())
        pendiente = !SvM(m_pedidoLin, "CantAEnviar").IsZero();
    if (!pendiente) {
        Incidences().Add(NumPedido + QStringLiteral(" No hay lineas Pendientes de Servir"), kxIncidenceWarning);
        return;
    }

    // The lines the clean-up deletes are not written as served first.
    m_lineasABorrar.clear();
    // While this is on, MarcarLineaServida leaves the lines due for deletion unwritten and notes
    // their numbers. It is switched off on an exception as well, or a later booking outside the
    // serving would leave its line in edit.
    m_diferirBorradas = true;
    QString documento;
    try {
        // A destination warehouse on the order decides for a transfer; without one the goods go to
        // the customer with a delivery note.
        documento = SvS(m_pedido, "AlmacenDestinoTPV").isEmpty() ? ServirEnAlbaran() : ServirEnTraspaso();
    } catch (...) {
        m_diferirBorradas = false;
        throw;
    }
    m_diferirBorradas = false;

    // Clean-up of the served lines.
    const TSalesOptions& opciones = SalesOptions();
    // Takes both the lines noted during the serving, whose booking was dropped and so no longer
    // show it, and those that meet the condition as they stand stored. After Delete the loop does
    // not advance, as the following line is then the current one; a Next there would skip it.
    m_pedidoLin->First();
    while (!m_pedidoLin->Eof()) {
        if (m_lineasABorrar.contains(SvF(m_pedidoLin, "Linea")->AsInteger()) || SeBorraTrasServir()) m_pedidoLin->Delete();
        else m_pedidoLin->Next();
    }
    m_lineasABorrar.clear();
    // A credit order always ends here, since SeBorraTrasServir holds for all its lines.
    if (m_pedidoLin->IsEmpty()) {
        m_pedido->Delete();
    } else {
        m_pedido->Edit();
        // With history kept, the order gets Estado 1 once no line has a quantity left, so one line
        // with 3 pending is enough to leave it as it was. When the company has distribution on, it
        // is set even with lines pending.
        if (opciones.PedidosGuardarHistorico) {
            bool servido = true;
            for (m_pedidoLin->First(); !m_pedidoLin->Eof() && servido; m_pedidoLin->Next())
                servido = SvM(m_pedidoLin, "Cantidad") <= Money();
            if (servido || masters::RegistroEmpresaActiva().TPV_RepartoPedidosActivado)
                SvF(m_pedido, "Estado")->SetAsInteger(1);
        }
        // Keeps one number only: after a distribution in two notes it is the second note's, and
        // the result list is where both can be found.
        SvF(m_pedido, "NumAlbaran")->SetAsString(documento);
        m_pedido->Post();
    }
    DoProgress();
}

// Books the current order line as sent and prepares it for the next serving. With Cantidad 10 and
// CantAEnviar 4, the sent total grows by 4 and Cantidad falls to 6; CantAEnviar then becomes 6 if
// the option fills it in, otherwise 0. Callers must have read the quantities to send beforehand.
void TpuServirPedido::MarcarLineaServida()
{
    TdcDocumentosVentasLin* l = m_pedidoLin;
    l->Edit();
    // Must come first: it needs the quantities to send and the Importe of this serving, and both
    // are overwritten further down.
    SvSumarEnviado(l);
    // A periodic order keeps its quantities, so the same amounts can be served again the next
    // time; its sent totals still grow.
    if (!EsPeriodico()) {
        // Units and packs go down only when enough are left, whereas Cantidad always does. Sending
        // 12 of 10 leaves Cantidad at -2, and the check that follows turns all three to zero.
        if (SvM(l, "UnidadesAEnviar") <= SvM(l, "Unidades")) SvSetM(l, "Unidades", SvM(l, "Unidades") - SvM(l, "UnidadesAEnviar"));
        if (SvM(l, "EnvasesAEnviar") <= SvM(l, "Envases")) SvSetM(l, "Envases", SvM(l, "Envases") - SvM(l, "EnvasesAEnviar"));
        SvSetM(l, "Cantidad", SvM(l, "Cantidad") - SvM(l, "CantAEnviar"));
    }
    // Either one running out finishes the line, so no units are left pending without a quantity,
    // nor the reverse.
    if (SvM(l, "Unidades") <= Money() || SvM(l, "Cantidad") <= Money()) {
        SvSetM(l, "Unidades", Money());
        SvSetM(l, "Cantidad", Money());
        SvSetM(l, "Envases", Money());
    }
    if (SalesOptions().PedidosVentasAutoRellenarCantEnviar) {
        SvSetM(l, "UnidadesAEnviar", SvM(l, "Unidades"));
        SvSetM(l, "CantAEnviar", SvM(l, "Cantidad"));
        SvSetM(l, "EnvasesAEnviar", SvM(l, "Envases"));
    } else {
        SvSetM(l, "UnidadesAEnviar", Money());
        SvSetM(l, "CantAEnviar", Money());
        SvSetM(l, "EnvasesAEnviar", Money());
    }
    // From here on the line describes the next serving: the quantity to invoice, the surcharge and
    // the amounts are worked out on what has just been set to send, not on what was sent.
    SvSetM(l, "CantAFacturar", SvM(l, "CantAEnviar"));
    if (!SvM(l, "IPV").IsZero()) l->CalcImporteRecargo(m_pedido);
    l->CalcularImportes(m_pedido);
    SvSetM(l, "IntrastatImporteFacturado", SvM(l, "Importe"));
    SvSetM(l, "IntrastatValorEstadistico", SvM(l, "Importe"));
    // A line the clean-up deletes stays in edit for what its serving still
    // reads; SiguienteLinea drops the change.
    if (m_diferirBorradas && SeBorraTrasServir()) {
        m_lineasABorrar.insert(SvF(l, "Linea")->AsInteger());
        return;
    }
    l->Post();
}

// Tells whether the current line disappears after serving. On a credit order every line does.
// Otherwise history must be off, the order must belong to no Proyecto, nothing may be left pending
// and something must have been sent; this last condition spares lines that never had a quantity.
// It reads the booked values, so it has to be asked after the totals are updated.
bool TpuServirPedido::SeBorraTrasServir() const
{
    const TkxDataComponent* l = m_pedidoLin;
    return SvF(m_pedido, "EsAbono")->AsInteger() == 1 ||
           (!SalesOptions().PedidosGuardarHistorico && SvS(m_pedido, "Proyecto").isEmpty() && SvM(l, "Cantidad") <= Money() &&
            !SvM(l, "CantEnviada").IsZero());
}

// Replaces Next in the serving loops. A line that MarcarLineaServida left in edit is cancelled
// before moving on, so its unposted booking is not written; lines in any other state are simply
// passed.
void TpuServirPedido::SiguienteLinea()
{
    if (m_pedidoLin->GetState() == TDataSetState::Edit && m_lineasABorrar.contains(SvF(m_pedidoLin, "Linea")->AsInteger()))
        m_pedidoLin->Cancel();
    m_pedidoLin->Next();
}

// Creates the header of a note from the open order and leaves m_albaranLin empty for its lines.
// Pass 0 uses the order's series and pass 1 the series of second notes. It needs the customer
// loaded in m_clientes, which gives ValorarAlbaran, and has to be posted before the lines, which
// read its number, date and RegimenIVA.
void TpuServirPedido::CrearCabeceraAlbaran(int pase)
{
    const TkxDataComponent* p = m_pedido;
    TdcAlbaranesVentasCab* a = m_albaran;
    VaciarComponente(a);
    a->AppendRecord();
    const int serie = pase == 0 ? SvF(p, "Serie")->AsInteger() : kSerieSegundoAlbaran;
    const QString numero = m_contadores->GetNextNumber(kSvContadorAlbaran, serie, Fecha);
    TkxBusyStatus status(QStringLiteral("Creando Albaran: ") + numero);
    SvF(a, "Serie")->SetAsInteger(serie);
    SvF(a, "Numero")->SetAsString(numero);
    // A credit note is dated with the order's delivery date, although its number was drawn for the
    // date of the run.
    if (SvF(p, "EsAbono")->AsInteger() == 1) SvF(a, "Fecha")->SetValue(SvF(p, "FechaEntrega")->Value());
    else SvF(a, "Fecha")->SetAsDateTime(QDateTime(Fecha, QTime(0, 0)));
    SvF(a, "NumPedido")->SetAsString(SvS(p, "Numero"));
    SvF(a, "NumPresupuesto")->SetValue(SvF(p, "PresupuestoOrigen")->Value());
    SvF(a, "FechaPedido")->SetValue(SvF(p, "Fecha")->Value());
    const QDateTime ahora = CurrentDateTime();
    SvF(a, "FechaCreado")->SetAsDateTime(ahora);
    SvF(a, "FechaActualizado")->SetAsDateTime(ahora);
    SvF(a, "FechaEntregaSolicitada")->SetValue(SvF(p, "FechaEntrega")->Value());
    const int exento = SalesOptions().SerieIVAExento;
    // The series wins over the order: a note in the exempt series gets regime 2 whatever the order
    // says, and CopiarLineaAAlbaran then leaves its lines without TipoIVA.
    SvF(a, "RegimenIVA")->SetAsInteger(serie == exento ? 2 : SvF(p, "RegimenIVA")->AsInteger());
    // A carrier given to the process applies to all the orders of the run; left empty, each note
    // takes the one on its order.
    SvF(a, "Transportista")->SetValue(Transportista.isEmpty() ? SvF(p, "Transportista")->Value() : Variant(Transportista));
    SvF(a, "ValorarAlbaran")->SetValue(SvF(m_clientes, "ValorarAlbaran")->Value());
    SvCopiar(p, a,
           {"Centro",           "Proyecto",          "VenCliente",         "VenNombre",          "VenDirec1",
            "VenDirec2",        "VenPoblacion",      "VenCPostal",         "VenEstado",          "VenPais",
            "VenResponsable",   "VenTelefono",       "NIF",                "TipoNIF",            "SuReferencia",
            "Departamento",     "FraCliente",        "EnvCodigo",          "EnvNombre",          "EnvDirec1",
            "EnvDirec2",        "EnvPoblacion",      "EnvCPostal",         "EnvEstado",          "EnvPais",
            "EnvResponsable",   "FormaPago",         "CtaPago",            "PagoTarjetaTipo",    "PagoTarjetaNumero",
            "PagoTarjetaTitular", "PagoTarjetaCaduca", "TipoIRPF",         "Tarifa",             "DtoCliente",
            "GrupoContable",    "TipoFra",           "AgrupaAlbaranes",    "Zona",               "Vendedor",
            "GrupoComision",    "ModalidadComision", "Almacen",            "Portes",             "IncotermsCodigo",
            "IncotermsPoblacion", "Ruta",            "HorarioReparto",     "Bultos",             "Moneda",
            "Cotizacion",       "MonedaDecimales",   "NumOT",              "Comentario",         "Peso",
            "Volumen",          "Operador",          "PermiteDtoCant",     "CentralCompras",     "PuntoOperacional",
            "ReciboACuenta",    "PreciosConIVAIncluido", "IntrastatDeclarar", "IntrastatNaturaleza",
            "IntrastatModoTransporte", "IntrastatPuerto", "CodPalets",   "TipoCarnetManipulador",
            "NoCarnetManipulador", "RecargoEnergetico", "AplicarIPV",    "LibreClave1",        "LibreClave2",
            "LibreTexto1",      "LibreTexto2",       "LibreFecha1",        "LibreEntero1",       "LibreNumerico1"});
    if (!SvF(p, "eCommerceId")->IsNull()) SvCopiar(p, a, {"eCommerceId"});
    // The rate copied from the order is replaced by the one for the note's date. When no rate is
    // found, that is 0, the order's stays.
    const QString moneda = SvS(a, "Moneda");
    if (!moneda.isEmpty()) {
        const double cotizacion = Cotizacion(moneda, SvF(a, "Fecha")->AsDateTime().date());
        if (cotizacion != 0) SvF(a, "Cotizacion")->SetAsFloat(cotizacion);
    }
    a->Post();
    AddResultado(QStringLiteral("A"), numero, SvS(a, "VenNombre"));
    VaciarComponente(m_albaranLin);
}

// Copies what does not depend on how much is sent; the caller has already set the quantities. The
// order line may be in edit here, already booked, so fields that booking changes come with their
// new values.
void TpuServirPedido::CopiarLineaAAlbaran()
{
    const TkxDataComponent* o = m_pedidoLin;
    TdcAlbaranesVentasLin* l = m_albaranLin;
    SvCopiar(o, l, {"Producto", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4", "Almacen", "UnidadMedida"});
    const int regimen = SvF(m_albaran, "RegimenIVA")->AsInteger();
    // Under these regimes the line carries no VAT type; the header's regime is used, not the
    // order's, because the series may have changed it.
    if (regimen == 2 || regimen == 4 || regimen == 5) SvF(l, "TipoIVA")->Clear();
    else SvCopiar(o, l, {"TipoIVA"});
    SvCopiar(o, l,
           {"GrupoContable", "PrecioVenta", "PrecioVentaConIVA", "DtoLinea1", "DtoLinea2", "DtoLinea3", "DtoCantidad",
            "DtoCliente", "IVA", "RE", "IPV", "Comision", "CantPorUnidadMedida", "CantPorEnvase", "CodEAN",
            "NumeroSerie"});
    // A null, invalid or zero date means the line has no expiry, and the field is left alone so
    // that a zero is not taken for a real date.
    const TField* caducidad = SvF(o, "FechaCaducidad");
    if (!caducidad->IsNull() && caducidad->AsDateTime().isValid() && caducidad->AsFloat() != 0)
        SvF(l, "FechaCaducidad")->SetValue(caducidad->Value());
    SvCopiar(o, l,
           {"LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1", "Memo",
            "CodigoClienteProducto", "ToleranciaHumedImpur", "ToleranciaAcidez", "ImporteSuplidos"});
    SvF(l, "NumPedido")->SetAsString(SvS(m_pedido, "Numero"));
    SvF(l, "NumPresupuesto")->SetValue(SvF(m_pedido, "PresupuestoOrigen")->Value());
    SvCopiar(o, l,
           {"IntrastatCodigoNC", "IntrastatPaisOrigen", "IntrastatRegimenEstadistico", "IntrastatMasaNeta",
            "IntrastatUnidadSuplementaria", "IntrastatImporteFacturado", "IntrastatValorEstadistico", "CodPalets",
            "Fitosanitario", "NumeroOP", "PesoBruto", "PesoNeto", "Volumen", "FacturacionPor", "MedidaAncho", "MedidaAlto",
            "ManufacturaAncho", "ManufacturaAlto", "DimVariantes"});
}

// Checks the stock and sets the cost of the note line being filled. It reads product, warehouse,
// lot, expiry and quantity from that line, so it must run after CopiarLineaAAlbaran and before the
// amounts are calculated.
void TpuServirPedido::CheckStockYCoste()
{
    TdcAlbaranesVentasLin* l = m_albaranLin;
    const QString producto = SvS(l, "Producto");
    // Without a product there is no stock to check, and the manual cost of the order line is used
    // for both costs.
    if (producto.isEmpty()) {
        SvSetM(l, "PrecioCosteManualDL", SvM(m_pedidoLin, "PrecioCosteManualDL"));
        SvSetM(l, "PrecioCosteDL", SvM(m_pedidoLin, "PrecioCosteManualDL"));
        return;
    }
    // A product found once in the run is there for the rest of it.
    if (!m_productosVistos.contains(producto)) {
        // Raises when the product does not exist, which ends the serving. It is remembered only
        // after being found.
        m_productos->SelectByPKOrRaise(Variant(producto));
        m_productosVistos.insert(producto);
    }
    const QString almacen = SvS(l, "Almacen");
    const QDateTime caducidad = SvF(l, "FechaCaducidad")->IsNull() ? QDateTime() : SvF(l, "FechaCaducidad")->AsDateTime();
    const QString lote = SvS(l, "NumeroSerie");
    // The check answers without asking; its text becomes an incidence.
    stock::TMovimientoStock movimiento = stock::MovimientoDeLinea(*l);
    // The line has no say in the date: the movement is checked as of the date of the note's
    // header, which for a credit note is not the date of the run.
    movimiento.Fecha = SvF(m_albaran, "Fecha")->AsDateTime();
    movimiento.ComprobarStock = true;
    const bool admitido = m_stock->CheckMovimiento(movimiento);
    // A refused movement is recorded as an error but does not stop the method: the line goes on to
    // be costed and posted, and further lines can report theirs in the same run.
    if (!admitido) Incidences().Add(m_stock->Mensajes(), kxIncidenceError);
    else if (!m_stock->Mensajes().isEmpty()) Incidences().Add(m_stock->Mensajes(), kxIncidenceWarning);
    SvSetM(l, "PrecioCosteManualDL", Money());
    SvSetM(l, "PrecioCosteDL", m_stock->GetCosteMovimiento(producto, almacen, lote, caducidad));
}

// Reads the components of the whole order at once, so CopiarComponentes needs no query per line.
// Any failure sets m_sinComponentes, and from then on the orders are served without components.
void TpuServirPedido::CargarComponentes()
{
    if (m_sinComponentes) return;
    try {
        if (!m_componentesOrigen) {
            m_componentesOrigen = CreateDataComponent<TdcDocumentosVentasLinComponentes>(this, ProcessConnection);
            m_componentesDestino = CreateDataComponent<TdcAlbaranesVentasLinComponentes>(this, ProcessConnection);
            VaciarComponente(m_componentesDestino);
        }
        m_componentesOrigen->SelectWhere({QStringLiteral("TipoDoc"), QStringLiteral("Numero")}, 0,
                                         QStringLiteral("Linea, LineaComponente"),
                                         Variant(VariantList{Variant(kTipoDocPedido), Variant(SvS(m_pedido, "Numero"))}),
                                         Variant(VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
    } catch (const std::exception&) {
        m_sinComponentes = true;
    }
}

// Copies the components of the current order line to the note line just posted, giving them the
// note's number and line. The set holds the whole order, so it is walked in full and filtered by
// line.
void TpuServirPedido::CopiarComponentes()
{
    if (m_sinComponentes || !m_componentesOrigen || m_componentesOrigen->IsEmpty()) return;
    const int linea = SvF(m_pedidoLin, "Linea")->AsInteger();
    try {
        for (m_componentesOrigen->First(); !m_componentesOrigen->Eof(); m_componentesOrigen->Next()) {
            if (SvF(m_componentesOrigen, "Linea")->AsInteger() != linea) continue;
            m_componentesDestino->AppendRecord();
            CopiarRegistro(m_componentesOrigen, m_componentesDestino);
            SvF(m_componentesDestino, "Numero")->SetAsString(SvS(m_albaranLin, "Numero"));
            SvF(m_componentesDestino, "Linea")->SetAsInteger(SvF(m_albaranLin, "Linea")->AsInteger());
            m_componentesDestino->Post();
        }
    } catch (const std::exception&) {
        // On a failure the half-filled record is dropped and the copying is given up for the rest;
        // the note line, already posted, stays.
        m_sinComponentes = true;
        m_componentesDestino->Cancel();
    }
}

// Serves the order in one delivery note or, in a distribution, in two, and returns the number of
// the last one made, empty if no line got into a note. With one pass each line is booked as it is
// copied; with two, the booking waits until both notes are done, since both start from the same
// quantities to send.
QString TpuServirPedido::ServirEnAlbaran()
{
    // The customer of the order before stays loaded when it is the same.
    const Variant cliente = SvF(m_pedido, "VenCliente")->Value();
    if (m_clientes->IsEmpty() || SvF(m_clientes, "Codigo")->Value().ToString() != cliente.ToString())
        m_clientes->SelectByPKOrRaise(cliente);
    const bool reparto = masters::RegistroEmpresaActiva().TPV_RepartoPedidosActivado;
    const bool abono = SvF(m_pedido, "EsAbono")->AsInteger() == 1;
    int pases = 1, primerPase = 0;
    bool segundoAlbaran = false;
    Porcentaje = Money();
    if (reparto) {
        // The customer's percentage is the part that goes to the second note. Outside 0 to 100 it
        // counts as 0, which gives a single note with all of it. At 100 the first pass is skipped
        // and everything goes to the second note.
        Porcentaje = SvM(m_clientes, "LibreNumerico1");
        if (Porcentaje < Money() || Porcentaje > Money::FromInt(100)) Porcentaje = Money();
        if (!Porcentaje.IsZero()) pases = 2;
        if (Porcentaje == Money::FromInt(100)) {
            primerPase = 1;
            segundoAlbaran = true;
        }
    }

    // What each line had to send before the serving: the two passes of a
    // distribution share it and the bookkeeping at the end counts all of it.
    QHash<int, TEnvio> originales;
    // With a single pass the map stays empty and the lines are read directly.
    if (pases == 2)
        for (m_pedidoLin->First(); !m_pedidoLin->Eof(); m_pedidoLin->Next())
            originales.insert(SvF(m_pedidoLin, "Linea")->AsInteger(),
                              TEnvio{SvM(m_pedidoLin, "UnidadesAEnviar"), SvM(m_pedidoLin, "CantAEnviar"),
                                     SvM(m_pedidoLin, "CantAFacturar"), SvM(m_pedidoLin, "EnvasesAEnviar"),
                                     SvM(m_pedidoLin, "ImporteRecargo")});

    CargarComponentes();
    QString ultimo;
    for (int pase = primerPase; pase < pases; ++pase) {
        // The second note is made only if the first pass sent some line other than a type 1 line,
        // or if the percentage is 100.
        if (pase == 1 && !segundoAlbaran) break;
        bool conAlbaran = false;
        m_contadorLineas = 0;
        for (m_pedidoLin->First(); !m_pedidoLin->Eof(); SiguienteLinea()) {
            const TdcDocumentosVentasLin* o = m_pedidoLin;
            const bool pase0 = primerPase == 0;
            TEnvio original = originales.value(SvF(o, "Linea")->AsInteger());
            // What pass 0 sent of each quantity, and what is left for pass 1.
            TEnvio primero;
            const bool texto = m_pedidoLin->GetTipoLinea() == 1;
            if (pases == 2 && pase0 && !texto) {
                // The second note's part is rounded to whole units and the first gets the rest, so
                // the two always add up. At 30 percent, 10 units give 3 to the second note and 7
                // to the first.
                const auto parte = [&](Money valor) { return (valor * Porcentaje / 100).Rounded(0); };
                const Money s = parte(original.Cantidad);
                // When rounding would hand the whole line to the second note, the first takes all
                // of it instead: 1 unit at 60 percent rounds to 1, so the first sends 1 and the
                // second nothing. Credit quantities are negative, hence the reversed comparison.
                const bool entero = abono ? original.Cantidad >= s : original.Cantidad <= s;
                const auto p0 = [&](Money valor) { return entero ? valor : valor - parte(valor); };
                primero = TEnvio{p0(original.Unidades), p0(original.Cantidad), p0(original.CantAFacturar),
                                 p0(original.Envases), Money()};
                // The surcharge is shared by quantity: with 10 units, 7 of them in the first note,
                // a surcharge of 20 leaves 14 there and 6 for the second. A zero quantity is left
                // out because it would be the divisor.
                if (!original.Cantidad.IsZero())
                    primero.ImporteRecargo = original.ImporteRecargo * primero.Cantidad / original.Cantidad;
            }
            // In the second pass this is what the first left. At 100 percent there was no first
            // pass, so its share is zero and the whole quantity remains.
            const Money aEnviar = pases == 1 ? SvM(o, "CantAEnviar")
                                  : pase == 0 ? original.Cantidad
                                              : original.Cantidad - primero.Cantidad;
            if (aEnviar.IsZero()) {
                // A line with nothing to send is still booked: the totals do not move, but its
                // quantities to send are set again for the next serving. With two passes the final
                // loop takes care of it.
                if (pases == 1) MarcarLineaServida();
                continue;
            }
            // Kilo lines are not sent in a distribution and are not booked either, so they stay
            // pending on the order with their quantities.
            if (reparto && SvEsKG(o)) continue;
            // The header waits for the first line that really goes in, so a pass that sends
            // nothing uses up no number and leaves no empty note.
            if (!conAlbaran) {
                CrearCabeceraAlbaran(pase);
                ultimo = SvS(m_albaran, "Numero");
                conAlbaran = true;
            }
            m_albaranLin->AppendRecord();
            m_contadorLineas += kPasoLinea;
            SvF(m_albaranLin, "Numero")->SetAsString(ultimo);
            SvF(m_albaranLin, "Linea")->SetAsInteger(m_contadorLineas);
            TdcAlbaranesVentasLin* l = m_albaranLin;
            if (pases == 1) {
                const int tipo = m_pedidoLin->GetTipoLinea();
                // Lines of these types go into the note for their content, with all quantities at
                // zero.
                if (tipo == 1 || tipo == 3) {
                    for (const char* campo : {"Unidades", "Cantidad", "CantAFacturar", "CantPdte", "Envases"})
                        SvSetM(l, campo, Money());
                } else {
                    SvSetM(l, "Unidades", SvM(o, "UnidadesAEnviar"));
                    SvSetM(l, "Cantidad", SvM(o, "CantAEnviar"));
                    SvSetM(l, "CantAFacturar", SvM(o, "CantAFacturar"));
                    SvSetM(l, "Envases", SvM(o, "EnvasesAEnviar"));
                    // Records on the note what the order still owes after this serving: 10 pending
                    // and 4 sent leave 6. When more is sent than was pending, the field is not
                    // set. The order line must not be booked yet, as these are its quantities from
                    // before.
                    if (SvM(o, "UnidadesAEnviar") <= SvM(o, "Unidades"))
                        SvSetM(l, "UnidadesPdtes", SvM(o, "Unidades") - SvM(o, "UnidadesAEnviar"));
                    if (SvM(o, "EnvasesAEnviar") <= SvM(o, "Envases"))
                        SvSetM(l, "EnvasesPdtes", SvM(o, "Envases") - SvM(o, "EnvasesAEnviar"));
                    if (SvM(o, "CantAEnviar") <= SvM(o, "Cantidad")) SvSetM(l, "CantPdte", SvM(o, "Cantidad") - SvM(o, "CantAEnviar"));
                }
                SvSetM(l, "ImporteRecargo", SvM(o, "ImporteRecargo"));
                // Here and not earlier, because it overwrites the quantities just copied. The
                // order line remains current, so the calls below can still read it.
                MarcarLineaServida();
            } else if (texto) {
                for (const char* campo : {"Unidades", "Cantidad", "CantAFacturar", "CantPdte", "Envases"})
                    SvSetM(l, campo, Money());
            } else {
                // Pass 0 sends its share; pass 1 what pass 0 left.
                const TEnvio envio = pase == 0 ? primero
                                               : TEnvio{original.Unidades - primero.Unidades,
                                                        original.Cantidad - primero.Cantidad,
                                                        original.CantAFacturar - primero.CantAFacturar,
                                                        original.Envases - primero.Envases,
                                                        original.ImporteRecargo - primero.ImporteRecargo};
                SvSetM(l, "Unidades", envio.Unidades);
                SvSetM(l, "Cantidad", envio.Cantidad);
                SvSetM(l, "CantAFacturar", envio.CantAFacturar);
                SvSetM(l, "Envases", envio.Envases);
                SvSetM(l, "ImporteRecargo", envio.ImporteRecargo);
                if (pase == 0) segundoAlbaran = true;
            }
            // The order of these calls matters: the copy fills the fields the stock check reads,
            // the check sets the cost before the amounts are calculated, and the components take
            // their number and line from the finished note line.
            CopiarLineaAAlbaran();
            CheckStockYCoste();
            l->CalcularImportes(m_albaran);
            l->Post();
            CopiarComponentes();
        }
    }

    // A distributed serving books on each line, once, everything both notes
    // sent of it (its quantities to send are still those it started with).
    if (pases == 2)
        for (m_pedidoLin->First(); !m_pedidoLin->Eof(); SiguienteLinea()) {
            // A kilo line with something to send went into neither note, so booking it would count
            // goods that never left. One with nothing to send is booked like the rest, which moves
            // no totals.
            if (SvEsKG(m_pedidoLin) && !SvM(m_pedidoLin, "CantAEnviar").IsZero()) continue;
            MarcarLineaServida();
        }
    return ultimo;
}

// Serves the order as a transfer to the warehouse it names and returns the transfer's number.
// Neither the customer nor the stock check takes part. The header is written before looking at the
// lines; ProcessStep has already made sure that at least one has a quantity to send.
QString TpuServirPedido::ServirEnTraspaso()
{
    const TkxDataComponent* p = m_pedido;
    stock::TdcTraspasosProductosCab* t = m_traspaso;
    VaciarComponente(t);
    t->AppendRecord();
    const int serie = SvF(p, "Serie")->AsInteger();
    const QString numero = m_contadores->GetNextNumber(kSvContadorTraspaso, serie, Fecha);
    TkxBusyStatus status(QStringLiteral("Creando Albaran: ") + numero);
    SvF(t, "Serie")->SetAsInteger(serie);
    SvF(t, "Numero")->SetAsString(numero);
    SvF(t, "Fecha")->SetAsDateTime(QDateTime(Fecha, QTime(0, 0)));
    SvF(t, "DocumentoExterno")->SetAsString(SvS(p, "Numero"));
    const QDateTime ahora = CurrentDateTime();
    SvF(t, "FechaCreado")->SetAsDateTime(ahora);
    SvF(t, "FechaActualizado")->SetAsDateTime(ahora);
    SvCopiar(p, t,
           {"Centro", "Operador", "LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1", "LibreEntero1",
            "LibreNumerico1"});
    t->Post();
    const QString destino = SvS(p, "AlmacenDestinoTPV");
    AddResultado(QStringLiteral("T"), numero, destino);

    stock::TdcTraspasosProductosLin* l = m_traspasoLin;
    VaciarComponente(l);
    int contador = 0;
    for (m_pedidoLin->First(); !m_pedidoLin->Eof(); SiguienteLinea()) {
        const TdcDocumentosVentasLin* o = m_pedidoLin;
        // Unlike in a single note, a line with nothing to send is passed over without booking, so
        // its quantities stay exactly as they were.
        if (SvM(o, "CantAEnviar").IsZero()) continue;
        l->AppendRecord();
        contador += kPasoLinea;
        SvF(l, "Numero")->SetAsString(numero);
        SvF(l, "Linea")->SetAsInteger(contador);
        if (m_pedidoLin->GetTipoLinea() == 1) {
            SvSetM(l, "Unidades", Money());
            SvSetM(l, "Cantidad", Money());
        } else {
            SvSetM(l, "Unidades", SvM(o, "UnidadesAEnviar"));
            SvSetM(l, "Cantidad", SvM(o, "CantAEnviar"));
        }
        // The quantities had to be copied before this call. What is read from the order line
        // below, such as product, description and warehouse, is not changed by the booking.
        MarcarLineaServida();
        const QString producto = SvS(o, "Producto");
        if (!producto.isEmpty()) {
            // The transfer is valued at the product's reference cost, and a product that does not
            // exist raises. Lines without a product use their manual cost.
            m_productos->SelectByPKOrRaise(Variant(producto));
            SvSetM(l, "Precio", m_productos->GetCosteReferencia());
        } else {
            SvSetM(l, "Precio", SvM(o, "PrecioCosteManualDL"));
        }
        SvCopiar(o, l,
               {"Producto", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4", "UnidadMedida",
                "CantPorUnidadMedida", "LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1",
                "LibreNumerico1"});
        // The goods leave from the warehouse of each line, so one transfer may have several
        // origins, but they all arrive at the order's single destination.
        SvF(l, "AlmacenOrigen")->SetValue(SvF(o, "Almacen")->Value());
        SvF(l, "AlmacenDestino")->SetAsString(destino);
        l->CalcImporte();
        l->Post();
    }
    return numero;
}

} // namespace sales
