// The purchase order a sales order's lines are bought on: the suppliers a
// product offers (its usual and its last one, the last as default), the
// open purchase order of a supplier younger than eight days that a new run
// proposes (else "NUEVO"), and the run itself: the current line or every
// line of the order without a purchase order and with a quantity above 0
// goes on one purchase order (the one chosen, or a new one the first line
// makes), and each line keeps its number (PedidoCompraNumero).
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class TkxConnection;

namespace products {
class TdcProductos;
}
namespace purchases {
class TdcDocumentosComprasCab;
class TdcProveedores;
class TqzPV295;
} // namespace purchases

namespace sales {

class TdcDocumentosVentasCab;
class TdcDocumentosVentasLin;

// The value of "Pedido Compra" that asks for a new purchase order.
extern const QString kPedidoCompraNuevo; // "NUEVO"
// What the options window says when a run wrote nothing.
extern const QString kNadaPendienteDeCrear; // "No hay nada pendiente de Crear"
// An open purchase order is proposed while younger than this many days.
inline constexpr int kDiasPropuestaPedidoCompra = 8;

// The supplier code of an entry of the supplier list: the text before the
// first blank (all of it without one), trimmed.
QString CodigoProveedorDe(const QString& entrada);
// What "Pedido Compra" takes from a text set on it: the number of a pick of
// the purchase-order search ("2;" + number, up to the first blank), with
// `vaciarProveedor` set; any other text as it is.
QString PedidoCompraDeTexto(const QString& texto, bool& vaciarProveedor);

class TpcPedidoCompraPedido : public QObject {
public:
    TpcPedidoCompraPedido(QObject* owner, TkxConnection* connection);
    ~TpcPedidoCompraPedido() override;

    QString NumeroPedido; // in: the sales order
    int Linea = 0;        // in: its current line

    // The product's usual supplier, then its last one, each as its code, a
    // blank, its name and " (Habitual)" or " (Último)"; `porDefecto` the
    // last of them (empty when none).
    QStringList ProveedoresProducto(const QString& producto, QString& porDefecto);
    // The newest open purchase order (Estado 0) of the supplier entry's
    // code when dated less than eight days before the program's date, else
    // "NUEVO" (also for an entry whose code is not a number).
    QString ProponerPedidoCompra(const QString& proveedor);
    // The lines on the purchase order `pedidoCompra` ("NUEVO" or empty: a
    // new one) of the supplier, inside the caller's transaction: the current
    // line, or all of them in line order; the number used, empty when no
    // line was pending.
    QString CrearPedidosCompra(int proveedor, const QString& pedidoCompra, bool todasLasLineas);
    // The same in one transaction of its own, rolled back when anything
    // raises (the exception goes on).
    QString Ejecutar(int proveedor, const QString& pedidoCompra, bool todasLasLineas);

private:
    TkxConnection* m_connection = nullptr;
    TdcDocumentosVentasCab* m_cab = nullptr;
    TdcDocumentosVentasLin* m_lin = nullptr;
    products::TdcProductos* m_productos = nullptr;
    purchases::TdcProveedores* m_proveedores = nullptr;
    purchases::TdcDocumentosComprasCab* m_compras = nullptr;
    purchases::TqzPV295* m_pv295 = nullptr;
};

} // namespace sales
