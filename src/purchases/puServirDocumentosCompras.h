// The processes that move a purchase document one step along the chain
// quote, order, delivery note: TpuServirPresupuesto ("Crear Pedido") turns
// one approved quote into a new order; TpuServirPedido ("Crear Albaranes")
// receives what each line of one approved order says it received into a new
// delivery note and brings the order's pending quantities up to date. Each
// runs on documents' serving frame, in one transaction on a connection of
// its own (like the one given, else like the program's shared one): any
// error rolls the whole run back, and the incidences are the process unit's.
// The run reads the order it changes inside its own transaction, holding
// its rows (the dialect's row lock; the embedded database's write
// transaction), so that two programs receiving the same order never
// receive a quantity twice.
//
// The callers (the quote and order rules, a batch without a window) use the
// plain calls below: CrearPedidoDePresupuesto and RecibirPedido.
#pragma once

#include "documents/puServirDocumentos.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QString>

class TkxConnection;
class TkxQuery;

namespace masters {
class TdcContadores;
}
namespace products {
class TdcProductos;
}
namespace stock {
class TqzStock;
}

namespace purchases {

class TdcAlbaranesComprasCab;
class TdcAlbaranesComprasLin;
class TdcDocumentosComprasCab;
class TdcDocumentosComprasLin;

// The counters of purchase orders and purchase delivery notes.
inline constexpr uint8_t kContadorPedidosCompras = 4;
inline constexpr uint8_t kContadorAlbaranesCompras = 5;

class TpuServirPresupuesto : public documents::TpuServirDocumento {
public:
    explicit TpuServirPresupuesto(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuServirPresupuesto() override;

    QString NumPresupuesto;            // in: the quote
    bool ConservarPresupuesto = false; // in: keep the quote in history instead of deleting it
    QDate Fecha;                       // date of the order and its counter; today at construction
    QString NumPedido;                 // out: the order made; empty until one is

protected:
    void ProcessStep() override;

private:
    TdcDocumentosComprasCab* m_pedido = nullptr;
    TdcDocumentosComprasLin* m_pedidoLin = nullptr;
    TdcDocumentosComprasCab* m_presupuesto = nullptr;
    TdcDocumentosComprasLin* m_presupuestoLin = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
};

class TpuServirPedido : public documents::TpuServirDocumento {
public:
    explicit TpuServirPedido(QObject* owner = nullptr, TkxConnection* como = nullptr);
    ~TpuServirPedido() override;

    QString NumPedido;       // in: the order to receive
    QDate Fecha;             // date of the note and its counter; today at construction
    QString ProvAlbaran;     // in: the supplier's own note number
    QString NumAlbaran;      // out: the note made; empty until one is
    QString NombreProveedor; // out: the note's ComNombre

protected:
    void ProcessStep() override;

private:
    void CrearCabecera();
    void RecibirLinea(int contador);
    void ActualizarLineaPedido();
    void CopiarLineaAAlbaran();
    void CheckLineaStock();
    void ActualizarProducto();
    void CerrarPedido();
    void LeerProductos();

    // What the run reads once of each product of the order's lines: its
    // last supplier (as text) and its price basis; a product not found has
    // no entry.
    struct TProductoLeido {
        QString ProveedorUltimo;
        int BaseCalculo = 0;
    };
    QHash<QString, TProductoLeido> m_leidos;

    TdcAlbaranesComprasCab* m_albaran = nullptr;
    TdcAlbaranesComprasLin* m_albaranLin = nullptr;
    TdcDocumentosComprasCab* m_pedido = nullptr;
    TdcDocumentosComprasLin* m_pedidoLin = nullptr;
    masters::TdcContadores* m_contadores = nullptr;
    products::TdcProductos* m_productos = nullptr;
    stock::TqzStock* m_stock = nullptr;
};

// The result of a plain call: the number made (empty when nothing was) and
// the incidences of the run, one "kind|text" a line.
struct TResultadoServir {
    bool Ok = false;
    QString Numero;
    QString NombreProveedor;
    QStringList Incidencias;
};

// "Crear Pedido": the quote into a new order dated `fecha`; kept in history
// (Estado 2, NumAlbaran = the order) when `conservar`, else deleted. Shows
// the incidences at the end when `mostrar`. Ok with the order's number when
// the run was committed and made an order.
TResultadoServir CrearPedidoDePresupuesto(const QString& presupuesto, bool conservar, const QDate& fecha,
                                          TkxConnection* como = nullptr, bool mostrar = true);
// "Recibir Pedido": what the order's lines say they received into a new
// delivery note of the supplier's number `provAlbaran` dated `fecha`. Ok
// with the note's number and the supplier's name when the run was committed
// and made a note.
TResultadoServir RecibirPedido(const QString& pedido, const QString& provAlbaran, const QDate& fecha,
                               TkxConnection* como = nullptr, bool mostrar = true);

// The pending-order queries' source: `desde` ("FROM DocumentosComprasCab")
// and the join of the order lines to their headers.
QStringList SqlPedidosConLineas(const QString& desde);
// Their condition of the other pending lines of a product: open orders
// (Estado below 2) whose line received less than is pending, the line
// [:PARAM_PEDIDO, :PARAM_LINEA] left out (parameters :PARAM_EMPRESA and
// :PARAM_PRODUCTO too).
QStringList SqlOtrasLineasPendientes();

// Whether a supplier has an order line still to receive of a product in a
// warehouse (orders in Estado below 2 with Cantidad not 0). Without a
// connection it reads on one of its own like the program's shared one.
class TqzHayStockPdtRecibirProveedor : public QObject {
public:
    explicit TqzHayStockPdtRecibirProveedor(QObject* owner = nullptr, TkxConnection* connection = nullptr);
    ~TqzHayStockPdtRecibirProveedor() override;
    // A blank product or warehouse: false without a query.
    bool Execute(int empresa, const QString& producto, int proveedor, const QString& almacen);

private:
    TkxQuery* m_query = nullptr;
    TkxConnection* m_propia = nullptr;
};

} // namespace purchases
