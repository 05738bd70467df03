/*
 * Turns a purchase quote into an order and an order into a receipt note, and answers whether a
 * supplier still has a product pending on open orders. Each conversion is a process object: a
 * plain call sets its inputs and executes it, and ProcessStep opens the source document, writes
 * the new header and lines, then closes or reduces the source. The number of the new document is
 * stored last, so an empty one tells the caller that the run did not finish. The receiving columns
 * of a line carry data from step to step: a nonzero value selects the line, and after a receipt
 * they hold what is still pending.
 */
#include "purchases/puServirDocumentosCompras.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "products/dmProductos.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/qmStock.h"
#include "stock/qzStock.h"

namespace purchases {

using documents::CopiarRegistro;
using documents::VaciarComponente;

namespace {

// The component is const here but its field is not, so these helpers can also write through a
// const pointer. The setters need the record to be in edit or append state already.
TField* ScF(const TkxDataComponent* dc, const char* campo) { return dc->FieldByName(QString::fromLatin1(campo)); }
// Units, quantities and containers are read as Money too, not just amounts, so the sums and
// comparisons of the receipt are all made in that one type.
Money ScM(const TkxDataComponent* dc, const char* campo) { return ScF(dc, campo)->AsCurrency(); }
QString ScS(const TkxDataComponent* dc, const char* campo) { return ScF(dc, campo)->AsString(); }
void ScSetM(TkxDataComponent* dc, const char* campo, Money valor) { ScF(dc, campo)->SetAsCurrency(valor); }

// Same-named columns from one record to another, nulls included.
void ScCopiar(const TkxDataComponent* de, TkxDataComponent* a, std::initializer_list<const char*> campos)
{
    for (const char* campo : campos) ScF(a, campo)->SetValue(ScF(de, campo)->Value());
}

// A date set and not the zero date.
bool ScHayFecha(const TField* f) { return !f->IsNull() && f->AsDateTime().isValid() && f->AsFloat() != 0; }

// A run counts as good only if it ended well and left a number. ProcessStep can return early
// without raising, for example for an order with nothing received; the number is then still empty
// and Ok is false, whatever `ok` says.
TResultadoServir ScResultado(const TkxProcessUnit& proceso, bool ok, const QString& numero)
{
    TResultadoServir r;
    r.Ok = ok && !numero.isEmpty();
    r.Numero = r.Ok ? numero : QString();
    for (int i = 0; i < proceso.Incidences().Count(); ++i) {
        const TkxIncidenceItem& item = proceso.Incidences().GetItem(i);
        // Each incidence becomes "kind|text". The kind is put in first, so a percent sign inside
        // the text is never taken for a placeholder. The text may hold a bar itself: a reader
        // should split at the first one.
        if (!item.Text.isEmpty()) r.Incidencias << QStringLiteral("%1|%2").arg(item.Kind).arg(item.Text);
    }
    return r;
}

} // namespace

// ============================================================ quote to order

TpuServirPresupuesto::TpuServirPresupuesto(QObject* owner, TkxConnection* como) : documents::TpuServirDocumento(owner, como)
{
    // The components share ProcessConnection, so what the run writes through one can be read
    // through the others. Quote and order use the same class, and SetTipoDoc is what tells them
    // apart. Fecha starts as today and can be replaced before the run.
    ProcessName = QStringLiteral("Crear Pedido");
    Fecha = CurrentDate();
    m_pedido = CreateDataComponent<TdcDocumentosComprasCab>(this, ProcessConnection);
    m_pedido->SetTipoDoc(kTipoDocPedidoCompra);
    m_presupuesto = CreateDataComponent<TdcDocumentosComprasCab>(this, ProcessConnection);
    m_presupuesto->SetTipoDoc(kTipoDocPresupuestoCompra);
    m_pedidoLin = CreateDataComponent<TdcDocumentosComprasLin>(this, ProcessConnection);
    m_presupuestoLin = CreateDataComponent<TdcDocumentosComprasLin>(this, ProcessConnection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
}

TpuServirPresupuesto::~TpuServirPresupuesto() = default;

// Reads the quote, writes the order's header, then one order line for each quote line with
// accepted units, and closes the quote at the end. The result number is cleared first, so that a
// second run which returns early does not show the number of the one before.
void TpuServirPresupuesto::ProcessStep()
{
    NumPedido.clear();
    if (!AbrirDocumento(m_presupuesto, m_presupuestoLin, kTipoDocPresupuestoCompra, NumPresupuesto,
                        {QString::fromUtf8(": Número de Presupuesto Inexistente"), QStringLiteral(": Presupuesto no Conforme"),
                         QString::fromUtf8(" Presupuesto sin Líneas")},
                        true))
        return;

    // The order's header: the quote's, numbered and dated anew.
    const int serie = ScF(m_presupuesto, "Serie")->AsInteger();
    // Drawn only after the quote has been opened and accepted, so a refused quote never reaches
    // the counter. The series comes from the quote, the date from the run.
    const QString numero = m_contadores->GetNextNumber(kContadorPedidosCompras, serie, Fecha);
    TkxBusyStatus status(QStringLiteral("Creando Pedido: ") + numero);
    CabeceraDesdePresupuesto(m_presupuesto, m_pedido, kTipoDocPedidoCompra, numero, Fecha);
    // A new order has been received by no note yet. CerrarPedido fills this column when a receipt
    // leaves the order in place.
    ScF(m_pedido, "NumAlbaran")->Clear();
    // A reference already carried over from the quote wins; the quote's number is just the
    // fallback.
    if (ScS(m_pedido, "NReferencia").isEmpty()) ScF(m_pedido, "NReferencia")->SetAsString(QStringLiteral("De Presup.: ") + NumPresupuesto);
    m_pedido->Post();

    // The lines with units accepted, as order lines still to receive.
    VaciarComponente(m_pedidoLin);
    // Counts only the lines that are copied, so a skipped quote line leaves no gap: the first
    // copied line gets kPasoLinea, the second twice that.
    int contador = 0;
    for (m_presupuestoLin->First(); !m_presupuestoLin->Eof(); m_presupuestoLin->Next()) {
        const TdcDocumentosComprasLin* origen = m_presupuestoLin;
        // On a quote line the received units stand for the accepted ones. A line with none is not
        // ordered.
        if (ScM(origen, "UnidadesRecibidas").IsZero()) continue;
        TdcDocumentosComprasLin* linea = m_pedidoLin;
        linea->AppendRecord();
        // The copy has to come before the assignments below, which replace the quote's type,
        // number, line and quantities with those of the order.
        CopiarRegistro(origen, linea);
        contador += kPasoLinea;
        ScF(linea, "TipoDoc")->SetAsInteger(kTipoDocPedidoCompra);
        ScF(linea, "Numero")->SetAsString(numero);
        ScF(linea, "Linea")->SetAsInteger(contador);
        // What was accepted becomes what is ordered, and the receiving columns start at the full
        // amount. With 10 units quoted and 6 accepted, the order line has Unidades 6 and
        // UnidadesRecibidas 6, so receiving the order without touching it takes in all 6.
        ScSetM(linea, "Unidades", ScM(origen, "UnidadesRecibidas"));
        ScSetM(linea, "Cantidad", ScM(origen, "CantRecibida"));
        ScSetM(linea, "UnidadesRecibidas", ScM(linea, "Unidades"));
        ScSetM(linea, "CantRecibida", ScM(linea, "Cantidad"));
        ScSetM(linea, "CantAFacturar", ScM(linea, "Cantidad"));
        // Worked out again on the accepted quantities, since the amounts copied from the quote may
        // belong to other ones.
        linea->CalcularImportes(m_pedido);
        linea->Post();
    }

    // Comes after the loop, which still walks the quote's lines. The order's number is passed on
    // for the quote's NumAlbaran column.
    CerrarPresupuesto(m_presupuesto, m_presupuestoLin, ConservarPresupuesto, 2, QStringLiteral("NumAlbaran"), numero);
    // Published only when the whole order is written: an exception in any step above leaves it
    // empty.
    NumPedido = numero;
    DoProgress();
}

// ============================================================ order to note

TpuServirPedido::TpuServirPedido(QObject* owner, TkxConnection* como) : documents::TpuServirDocumento(owner, como)
{
    // The components and the stock object work on ProcessConnection, so the checks see the lines
    // this run has already written. The note has its own header and line classes, while the order
    // uses the same ones as the quote, set to the order type.
    ProcessName = QStringLiteral("Crear Albaranes");
    Fecha = CurrentDate();
    m_albaran = CreateDataComponent<TdcAlbaranesComprasCab>(this, ProcessConnection);
    m_albaranLin = CreateDataComponent<TdcAlbaranesComprasLin>(this, ProcessConnection);
    m_pedido = CreateDataComponent<TdcDocumentosComprasCab>(this, ProcessConnection);
    m_pedido->SetTipoDoc(kTipoDocPedidoCompra);
    m_pedidoLin = CreateDataComponent<TdcDocumentosComprasLin>(this, ProcessConnection);
    m_contadores = CreateDataComponent<masters::TdcContadores>(this, ProcessConnection);
    m_productos = CreateDataComponent<products::TdcProductos>(this, ProcessConnection);
    m_stock = new stock::TqzStock(this, ProcessConnection);
}

TpuServirPedido::~TpuServirPedido() = default;

// Runs in a fixed order: check that something was received, preload products and stock, create the
// note's header, receive line by line, close the order. Both results are cleared first, so an
// early return leaves them empty.
void TpuServirPedido::ProcessStep()
{
    NumAlbaran.clear();
    NombreProveedor.clear();
    // The order and its lines are held from this read to the end of the run.
    if (!AbrirDocumento(m_pedido, m_pedidoLin, kTipoDocPedidoCompra, NumPedido,
                        {QString::fromUtf8(": Número de Pedido Inexistente"), QStringLiteral(": Pedido no Conforme"),
                         QStringLiteral(" Pedido sin Lineas")},
                        true))
        return;
    // Looks for the first line with a received quantity before anything is written, so an order
    // with nothing to receive creates no header and draws no number. The test is for nonzero, so a
    // negative quantity counts as received.
    bool recibido = false;
    for (m_pedidoLin->First(); !m_pedidoLin->Eof() && !recibido; m_pedidoLin->Next())
        recibido = !ScM(m_pedidoLin, "CantRecibida").IsZero();
    if (!recibido) {
        Incidences().Add(NumPedido + QStringLiteral(" No hay lineas Pendientes con Cantidad Recibida"), kxIncidenceWarning);
        return;
    }

    // What the lines cannot change is read once for the whole run.
    m_stock->BeginPasada();
    // Ends the pass on every way out of ProcessStep, an exception from a refused line included, so
    // the values preloaded for this run are not left in use after it.
    struct TFinPasada {
        stock::TqzStock* s;
        ~TFinPasada() { s->EndPasada(); }
    } finPasada{m_stock};
    // Needs the pass already begun, because it preloads stock into it, and the order lines still
    // unchanged: RecibirLinea overwrites the CantRecibida that selects them.
    LeerProductos();

    CrearCabecera();
    VaciarComponente(m_albaranLin);
    int contador = 0;
    // Lines are edited during this walk but not deleted. Fully received ones are removed later by
    // CerrarPedido, so the cursor is not disturbed here.
    for (m_pedidoLin->First(); !m_pedidoLin->Eof(); m_pedidoLin->Next()) {
        if (ScM(m_pedidoLin, "CantRecibida").IsZero()) continue;
        contador += kPasoLinea;
        RecibirLinea(contador);
        // A long order reports each line received.
        DoProgress();
    }
    // Must follow the loop, since it may delete the order. The number and the name below are
    // therefore taken from the note, which stays.
    CerrarPedido();
    NumAlbaran = ScS(m_albaran, "Numero");
    NombreProveedor = ScS(m_albaran, "ComNombre");
    DoProgress();
}

// Collects the products of the lines to be received and reads them in bulk, in place of a lookup
// per line. Lines for A in warehouse 1, B without a warehouse in an order for warehouse 2, and A
// again in warehouse 1 give the groups 1: A and 2: B, and the single list A, B.
void TpuServirPedido::LeerProductos()
{
    m_leidos.clear();
    // The products of the lines to receive, by the warehouse they enter.
    QHash<QString, QStringList> porAlmacen;
    QStringList todos;
    for (m_pedidoLin->First(); !m_pedidoLin->Eof(); m_pedidoLin->Next()) {
        const QString producto = ScS(m_pedidoLin, "Producto");
        if (producto.isEmpty() || ScM(m_pedidoLin, "CantRecibida").IsZero()) continue;
        QString almacen = ScS(m_pedidoLin, "Almacen");
        // The same fallback as in CheckLineaStock, which uses the note's warehouse; CrearCabecera
        // copies that from the order, so the stock preloaded here is the stock checked there.
        if (almacen.isEmpty()) almacen = ScS(m_pedido, "Almacen");
        QStringList& deAlmacen = porAlmacen[almacen];
        if (!deAlmacen.contains(producto)) deAlmacen << producto;
        // A product that enters two warehouses is preloaded for each of them but its record is
        // read once.
        if (!todos.contains(producto)) todos << producto;
    }
    const int empresa = CurrentCompany();
    for (auto it = porAlmacen.cbegin(); it != porAlmacen.cend(); ++it) m_stock->PrecargarPasada(empresa, it.value(), it.key());
    TkxQuery q;
    q.SetConnection(ProcessConnection);
    q.SetSQLText(QStringLiteral("SELECT Codigo, ProveedorUltimo, TVBaseCalculo FROM Productos WHERE Empresa = :PARAM_EMPRESA AND Codigo IN (%1)")
                     .arg(stock::ListaCodigosConsulta()));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    stock::LeerPorCodigos(q, todos, [&](TkxQuery& f) {
        // Fields are taken by position, so the order of the columns in the SELECT must be kept. A
        // code that is not in the table gets no entry, and CheckLineaStock relies on that absence.
        // The supplier is kept as text for the comparison in ActualizarProducto.
        m_leidos.insert(f.Fields()[0]->AsString(), {f.Fields()[1]->Value().ToString(), f.Fields()[2]->AsInteger()});
    });
}

// Writes the note's header from the order's. It must run before any line is received, because the
// lines take their number, date and default warehouse from it.
void TpuServirPedido::CrearCabecera()
{
    const TkxDataComponent* p = m_pedido;
    TdcAlbaranesComprasCab* a = m_albaran;
    VaciarComponente(a);
    a->AppendRecord();
    const int serie = ScF(p, "Serie")->AsInteger();
    // Drawn inside the run's transaction: a run that does not end well
    // takes no number.
    const QString numero = m_contadores->GetNextNumber(kContadorAlbaranesCompras, serie, Fecha);
    TkxBusyStatus status(QStringLiteral("Creando Albaran: ") + numero);
    const QDateTime ahora = CurrentDateTime();
    ScF(a, "Serie")->SetAsInteger(serie);
    ScF(a, "Numero")->SetAsString(numero);
    // Midnight, so the note carries a date without a time; the expiry check compares against this
    // value.
    ScF(a, "Fecha")->SetAsDateTime(QDateTime(Fecha, QTime(0, 0)));
    ScF(a, "ProvAlbaran")->SetAsString(ProvAlbaran);
    ScF(a, "NumPedido")->SetAsString(ScS(p, "Numero"));
    ScF(a, "FechaCreado")->SetAsDateTime(ahora);
    ScF(a, "FechaActualizado")->SetAsDateTime(ahora);
    // Copied by name, so each column listed must exist in both tables. A new header column that
    // should pass from order to note has to be added here.
    ScCopiar(p, a,
             {"Centro", "ComProveedor", "ComNombre", "ComDirec1", "ComDirec2", "ComPoblacion", "ComCPostal", "ComEstado",
              "ComPais", "ComResponsable", "ComTelefono", "TipoNIF", "NIF", "NReferencia", "FrarProveedor", "EnvCodigo",
              "EnvNombre", "EnvDirec1", "EnvDirec2", "EnvPoblacion", "EnvCPostal", "EnvEstado", "EnvPais", "EnvResponsable",
              "FormaPago", "CtaPago", "RegimenIVA", "TipoIRPF", "DtoProveedor", "GrupoContable", "Comprador", "Almacen",
              "Transportista", "Portes", "IncotermsCodigo", "IncotermsPoblacion", "Moneda", "Cotizacion", "MonedaDecimales",
              "Comentario", "AplicarIPV", "IntrastatDeclarar", "IntrastatNaturaleza", "IntrastatModoTransporte",
              "IntrastatPuerto", "Operador", "LibreClave1", "LibreClave2", "LibreTexto1", "LibreTexto2", "LibreFecha1",
              "LibreEntero1", "LibreNumerico1"});
    // The rate copied from the order is replaced by the one for the note's date. When that lookup
    // gives 0, the order's rate stays. A header without a currency keeps what was copied.
    const QString moneda = ScS(a, "Moneda");
    if (!moneda.isEmpty()) {
        const double cotizacion = Cotizacion(moneda, Fecha);
        if (cotizacion != 0) ScF(a, "Cotizacion")->SetAsFloat(cotizacion);
    }
    a->Post();
}

// The sequence matters. The received quantities are taken first, because ActualizarLineaPedido
// then overwrites them with what remains. Of 10 pending with 4 received, the note line gets
// Cantidad 4 and CantPdte 6, and the order line is left with 6 pending. `contador` is the line
// number in the note, independent of the order's.
void TpuServirPedido::RecibirLinea(int contador)
{
    const TdcDocumentosComprasLin* o = m_pedidoLin;
    TdcAlbaranesComprasLin* l = m_albaranLin;
    l->AppendRecord();
    ScF(l, "Numero")->SetAsString(ScS(m_albaran, "Numero"));
    ScF(l, "Linea")->SetAsInteger(contador);
    // What the order line received, and what it still lacks after it (left
    // at the column's default where more was received than was pending).
    if (m_pedidoLin->GetTipoLinea() == 1) {
        // For this line type the note gets explicit zeros, whatever the order line holds in its
        // receiving columns.
        for (const char* campo : {"Unidades", "Cantidad", "CantAFacturar", "CantPdte", "Envases"}) ScSetM(l, campo, Money());
    } else {
        ScSetM(l, "Unidades", ScM(o, "UnidadesRecibidas"));
        ScSetM(l, "Cantidad", ScM(o, "CantRecibida"));
        ScSetM(l, "CantAFacturar", ScM(o, "CantAFacturar"));
        ScSetM(l, "Envases", ScM(o, "EnvasesRecibidos"));
        // Units, quantity and containers are compared one by one. With 10 ordered and 12 received
        // the test fails and the pending column is not written, so it never goes negative.
        if (ScM(o, "UnidadesRecibidas") <= ScM(o, "Unidades"))
            ScSetM(l, "UnidadesPdtes", ScM(o, "Unidades") - ScM(o, "UnidadesRecibidas"));
        if (ScM(o, "CantRecibida") <= ScM(o, "Cantidad")) ScSetM(l, "CantPdte", ScM(o, "Cantidad") - ScM(o, "CantRecibida"));
        if (ScM(o, "EnvasesRecibidos") <= ScM(o, "Envases"))
            ScSetM(l, "EnvasesPdtes", ScM(o, "Envases") - ScM(o, "EnvasesRecibidos"));
    }
    ActualizarLineaPedido();
    CopiarLineaAAlbaran();
    // Needs the quantities set above as well as the prices and discounts that CopiarLineaAAlbaran
    // has just brought in.
    l->CalcularImportes(m_albaran);
    // Findings are added as incidences and the line is still posted, so one run can report the
    // faults of several lines.
    CheckLineaStock();
    l->Post();
    ActualizarProducto();
}

// Moves the received amounts into the running totals, lowers what is pending and offers the rest
// for the next receipt. From Cantidad 10, CantRecibida 4 and a total of 0 come a total of 4,
// Cantidad 6 and CantRecibida 6. The totals go first because they need CantRecibida before it is
// overwritten at the end.
void TpuServirPedido::ActualizarLineaPedido()
{
    TdcDocumentosComprasLin* l = m_pedidoLin;
    l->Edit();
    ScSetM(l, "TotCantRecibida", ScM(l, "TotCantRecibida") + ScM(l, "CantRecibida"));
    ScSetM(l, "TotUnidadesRecibidas", ScM(l, "TotUnidadesRecibidas") + ScM(l, "UnidadesRecibidas"));
    ScSetM(l, "TotEnvasesRecibidos", ScM(l, "TotEnvasesRecibidos") + ScM(l, "EnvasesRecibidos"));
    if (ScM(l, "UnidadesRecibidas") <= ScM(l, "Unidades")) ScSetM(l, "Unidades", ScM(l, "Unidades") - ScM(l, "UnidadesRecibidas"));
    ScSetM(l, "Cantidad", ScM(l, "Cantidad") - ScM(l, "CantRecibida"));
    ScSetM(l, "Envases", ScM(l, "Envases") - ScM(l, "EnvasesRecibidos"));
    // More received than pending (Cantidad below 0) is fully received.
    if (!(ScM(l, "Unidades") > Money() && ScM(l, "Cantidad") > Money())) {
        // Either figure at zero or below is enough to close the line. With 12 received of 10,
        // Cantidad falls to -2 and all three columns become 0, while the total keeps the real 12.
        ScSetM(l, "Unidades", Money());
        ScSetM(l, "Cantidad", Money());
        ScSetM(l, "Envases", Money());
    }
    // From here on the receiving columns no longer say what came in but what is still to come; a
    // line closed above gets zeros.
    ScSetM(l, "UnidadesRecibidas", ScM(l, "Unidades"));
    ScSetM(l, "CantRecibida", ScM(l, "Cantidad"));
    ScSetM(l, "CantAFacturar", ScM(l, "CantRecibida"));
    ScSetM(l, "EnvasesRecibidos", ScM(l, "Envases"));
    l->Post();
}

// Quantities are left out of these lists on purpose of order: RecibirLinea has already set them on
// the note line, and the order line now holds the remainder. Copying them here would put the
// pending quantity into the note.
void TpuServirPedido::CopiarLineaAAlbaran()
{
    const TkxDataComponent* o = m_pedidoLin;
    TdcAlbaranesComprasLin* l = m_albaranLin;
    ScCopiar(o, l,
             {"Producto", "Referencia", "Descripcion", "Atributo1", "Atributo2", "Atributo3", "Atributo4", "Almacen",
              "UnidadMedida", "TipoIVA", "GrupoContable", "PrecioCompra", "DtoLinea1", "DtoLinea2", "DtoCantidad",
              "DtoProveedor", "IVA", "RE", "IPV", "CantPorUnidadMedida", "CantPorEnvase", "CodEAN", "NumeroSerie"});
    // An empty or zero date is not copied, so the note line keeps its own default and the expiry
    // check passes it by.
    if (ScHayFecha(ScF(o, "FechaCaducidad"))) ScCopiar(o, l, {"FechaCaducidad"});
    ScCopiar(o, l,
             {"Proyecto", "LibreClave1", "LibreClave2", "LibreTexto1", "LibreFecha1", "LibreEntero1", "LibreNumerico1",
              "ToleranciaHumedImpur", "ToleranciaAcidez", "PesoBruto", "PesoNeto", "Volumen", "PorcRendimientoFS", "NumeroOT",
              "LineaOT", "NumeroOP", "LineaOP", "PedidoVentaNumero", "PedidoVentaLinea", "IntrastatCodigoNC",
              "IntrastatPaisOrigen", "IntrastatRegimenEstadistico", "IntrastatMasaNeta", "IntrastatUnidadSuplementaria",
              "IntrastatImporteFacturado", "IntrastatValorEstadistico", "DimVariantes"});
    // The link back to the order line. It is needed because the note numbers its lines afresh and
    // skips those not received.
    ScF(l, "PedidoCompraNumero")->SetAsString(ScS(o, "Numero"));
    ScF(l, "PedidoCompraLinea")->SetAsInteger(ScF(o, "Linea")->AsInteger());
}

// Checks the note line before it is posted, in two independent parts: the stock movement, for
// lines with both units and a product, and the expiry date, for any line that has one.
void TpuServirPedido::CheckLineaStock()
{
    const TdcAlbaranesComprasLin* l = m_albaranLin;
    const QString producto = ScS(l, "Producto");
    if (!ScM(l, "Unidades").IsZero() && !producto.isEmpty()) {
        // A product the run did not find is refused as its record would be.
        if (!m_leidos.contains(producto)) m_productos->SelectByPKOrRaise(Variant(producto));
        stock::TMovimientoStock movimiento = stock::MovimientoDeLinea(*l);
        // A line without its own warehouse moves in the note's.
        if (movimiento.Almacen.isEmpty()) movimiento.Almacen = ScS(m_albaran, "Almacen");
        // The sign is turned because a positive movement here is an exit: receiving 4 units is
        // checked as -4.
        movimiento.Unidades = -movimiento.Unidades; // an entry
        movimiento.Fecha = ScF(m_albaran, "Fecha")->AsDateTime();
        movimiento.ComprobarStock = true;
        movimiento.Informar = false;
        // A refusal is an error. An accepted movement may still leave messages, and these are
        // added as a warning.
        if (!m_stock->CheckMovimiento(movimiento)) Incidences().Add(m_stock->Mensajes(), kxIncidenceError);
        else if (!m_stock->Mensajes().isEmpty()) Incidences().Add(m_stock->Mensajes(), kxIncidenceWarning);
    }
    const TField* caducidad = ScF(l, "FechaCaducidad");
    // A product that expires on the day of the note is refused too: with both dates at midnight, a
    // note of the 10th rejects an expiry of the 10th and accepts one of the 11th.
    if (ScHayFecha(caducidad) && ScF(m_albaran, "Fecha")->AsDateTime() >= caducidad->AsDateTime())
        Incidences().Add(QStringLiteral("Producto : ") + producto + QStringLiteral(" - ") + caducidad->DisplayLabel() +
                             QStringLiteral(", ") +
                             QStringLiteral("El valor de este campo no puede ser inferior o igual al campo %1")
                                 .arg(ScF(m_albaran, "Fecha")->DisplayLabel()),
                         kxIncidenceError);
}

// Keeps the product's last supplier up to date and recalculates its sale prices when they depend
// on a receipt. The values from LeerProductos decide first whether the record has to be read at
// all.
void TpuServirPedido::ActualizarProducto()
{
    const QString producto = ScS(m_pedidoLin, "Producto");
    const auto leido = m_leidos.find(producto);
    if (producto.isEmpty() || leido == m_leidos.end()) return;
    const Variant proveedor = ScF(m_pedido, "ComProveedor")->Value();
    // The product's record is read only to be written.
    if (leido->ProveedorUltimo == proveedor.ToString() && leido->BaseCalculo != 3) return;
    if (!m_productos->SelectByPK(Variant(producto)) || m_productos->IsEmpty()) return;
    // Tested again on the record itself, since base 3 also gets here with an unchanged supplier
    // and then needs no write.
    if (ScF(m_productos, "ProveedorUltimo")->Value().ToString() != proveedor.ToString()) {
        m_productos->Edit();
        ScF(m_productos, "ProveedorUltimo")->SetValue(proveedor);
        m_productos->Post();
    }
    // Remembered for later lines of the same product. If the last supplier was 5 and the order is
    // from 7, the first line writes 7 and the second finds it and returns, unless the base is 3.
    leido->ProveedorUltimo = proveedor.ToString();
    if (m_productos->GetBaseCalculo() == 3) {
        m_productos->RecalcTarifaVenta(true, true);
        m_productos->RecalcTarifasEspeciales(true);
    }
}

// Settles the order in one of two ways. Without history, received lines are deleted, and the order
// with them once no line is left. With history, the lines stay and the header's state changes when
// nothing is pending.
void TpuServirPedido::CerrarPedido()
{
    const bool historico = PurchasesOptions().PedidosComprasGuardarHistorico;
    TdcDocumentosComprasLin* l = m_pedidoLin;
    if (!historico) {
        l->First();
        // Not a counting loop: deleting a row already brings the next one under the cursor, so
        // Next is called only for the rows that stay.
        while (!l->Eof()) {
            if (ScM(l, "Cantidad") > Money()) {
                // Also reaches lines this run skipped: one with Cantidad 5 and CantRecibida 0 is
                // offered again with 5. The amounts are then worked out on the pending quantity,
                // and the Intrastat values follow the new Importe.
                l->Edit();
                ScSetM(l, "UnidadesRecibidas", ScM(l, "Unidades"));
                ScSetM(l, "CantRecibida", ScM(l, "Cantidad"));
                ScSetM(l, "CantAFacturar", ScM(l, "CantRecibida"));
                ScSetM(l, "EnvasesRecibidos", ScM(l, "Envases"));
                l->CalcularImportes(m_pedido);
                ScSetM(l, "IntrastatImporteFacturado", ScM(l, "Importe"));
                ScSetM(l, "IntrastatValorEstadistico", ScM(l, "Importe"));
                l->Post();
                l->Next();
            } else if (!ScM(l, "TotCantRecibida").IsZero()) {
                l->Delete(); // fully received
            } else {
                l->Next(); // a text line stays
            }
        }
    }
    // A remaining text line is enough to keep the order.
    if (l->IsEmpty()) {
        m_pedido->Delete();
        return;
    }
    m_pedido->Edit();
    if (historico) {
        bool pendiente = false;
        // Stops at the first line with a quantity left; text lines have none and do not hold the
        // order open.
        for (l->First(); !l->Eof() && !pendiente; l->Next()) pendiente = ScM(l, "Cantidad") > Money();
        // The pending queries below ask for Estado < 2, so an order set to 2 no longer appears in
        // them.
        if (!pendiente) ScF(m_pedido, "Estado")->SetAsInteger(2);
    }
    // Holds the latest note only: a further partial receipt overwrites the number.
    ScF(m_pedido, "NumAlbaran")->SetAsString(ScS(m_albaran, "Numero"));
    m_pedido->Post();
}

// ============================================================ plain calls

TResultadoServir CrearPedidoDePresupuesto(const QString& presupuesto, bool conservar, const QDate& fecha, TkxConnection* como,
                                          bool mostrar)
{
    TpuServirPresupuesto proceso(nullptr, como);
    proceso.ShowIncidencesAtEnd = mostrar;
    proceso.NumPresupuesto = presupuesto;
    proceso.ConservarPresupuesto = conservar;
    // An invalid date keeps the one set by the constructor, today.
    if (fecha.isValid()) proceso.Fecha = fecha;
    const bool ok = proceso.Execute(true);
    return ScResultado(proceso, ok, proceso.NumPedido);
}

// Receives an order in a single call. Inputs must be set before Execute, and the results are read
// after it. `provAlbaran` goes unchanged into the note's header, and an invalid `fecha` means
// today.
TResultadoServir RecibirPedido(const QString& pedido, const QString& provAlbaran, const QDate& fecha, TkxConnection* como,
                               bool mostrar)
{
    TpuServirPedido proceso(nullptr, como);
    proceso.ShowIncidencesAtEnd = mostrar;
    proceso.NumPedido = pedido;
    proceso.ProvAlbaran = provAlbaran;
    if (fecha.isValid()) proceso.Fecha = fecha;
    const bool ok = proceso.Execute(true);
    TResultadoServir r = ScResultado(proceso, ok, proceso.NumAlbaran);
    // The supplier's name is handed over only with a good result, so a failed run returns neither
    // number nor name.
    if (r.Ok) r.NombreProveedor = proceso.NombreProveedor;
    return r;
}

// ============================================================ pending receipt of a supplier

QStringList SqlPedidosConLineas(const QString& desde)
{
    // Given as a list of lines so that a caller can put its SELECT before and its WHERE after.
    // `desde` must bring in DocumentosComprasCab, which the join refers to. Being a LEFT JOIN, it
    // also yields orders without lines, until a condition on a line column drops them.
    return {desde, QStringLiteral("    LEFT JOIN DocumentosComprasLin ON (DocumentosComprasCab.Empresa = DocumentosComprasLin.Empresa) AND"),
            QStringLiteral("         (DocumentosComprasCab.TipoDoc = DocumentosComprasLin.TipoDoc) AND"),
            QStringLiteral("         (DocumentosComprasCab.Numero = DocumentosComprasLin.Numero)")};
}

QStringList SqlOtrasLineasPendientes()
{
    return {QStringLiteral("WHERE"), QStringLiteral("    (DocumentosComprasCab.Empresa = :PARAM_EMPRESA) AND"),
            QStringLiteral("    not (DocumentosComprasCab.Numero = :PARAM_PEDIDO AND DocumentosComprasLin.Linea = :PARAM_LINEA) AND"),
            QStringLiteral("    DocumentosComprasLin.Producto = :PARAM_PRODUCTO AND "),
            QStringLiteral("    DocumentosComprasCab.Estado < 2 AND  DocumentosComprasLin.TotCantRecibida < DocumentosComprasLin.Cantidad AND"),
            QStringLiteral("    DocumentosComprasCab.TipoDoc = 2")};
}

// Prepares the query text once; Execute then only changes the parameters. Without a connection it
// makes its own, modelled on the main one and owned by this object, and raises if there is no main
// connection either.
TqzHayStockPdtRecibirProveedor::TqzHayStockPdtRecibirProveedor(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    if (!connection) {
        TkxConnection* modelo = MainConnection();
        if (!modelo) throw EkxException(QStringLiteral("Connection is nil."));
        connection = m_propia = NewConnectionLike(*modelo, this);
    }
    m_query->SetConnection(connection);
    m_query->SetSQL(QStringList{QStringLiteral("SELECT DocumentosComprasCab.ComProveedor")}
                    << SqlPedidosConLineas(QStringLiteral("FROM DocumentosComprasCab"))
                    << QStringList{QStringLiteral("WHERE"), QStringLiteral("    (DocumentosComprasCab.Empresa = :PARAM_EMPRESA ) AND"),
                     QStringLiteral("    (DocumentosComprasCab.ComProveedor = :PARAM_PROVEEDOR) AND"),
                     QStringLiteral("    (DocumentosComprasCab.TipoDoc = 2) AND  (DocumentosComprasCab.Estado < 2) AND "),
                     QStringLiteral("    (DocumentosComprasLin.Cantidad <> 0) AND"),
                     QStringLiteral("    (DocumentosComprasLin.Almacen = :PARAM_ALMACEN) AND"),
                     QStringLiteral("    (DocumentosComprasLin.Producto = :PARAM_PRODUCTO)")});
    // One row answers the question, so no more are fetched.
    m_query->SetMaxRecords(1);
}

TqzHayStockPdtRecibirProveedor::~TqzHayStockPdtRecibirProveedor() = default;

// True if the supplier has at least one matching line in an open order. A blank product or
// warehouse gives false without touching the database. The query is closed before the new values
// are bound, so the object can be called again and again.
bool TqzHayStockPdtRecibirProveedor::Execute(int empresa, const QString& producto, int proveedor, const QString& almacen)
{
    if (producto.trimmed().isEmpty() || almacen.trimmed().isEmpty()) return false;
    m_query->Close();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    m_query->ParamByName(QStringLiteral("PARAM_PROVEEDOR")).SetAsInteger(proveedor);
    m_query->ParamByName(QStringLiteral("PARAM_ALMACEN")).SetAsString(almacen);
    m_query->ParamByName(QStringLiteral("PARAM_PRODUCTO")).SetAsString(producto);
    m_query->Open();
    return !m_query->IsEmpty();
}

} // namespace purchases
