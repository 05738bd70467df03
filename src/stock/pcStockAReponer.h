// What to replenish, without a window: the figures of one product line
// (stock, minimum, what comes in and goes out up to the forecast date,
// what launched production still consumes and produces) turned into the
// virtual stock, the urgent quantity against the minimum and, when sales
// are forecast from a history period, the expected sales until the
// forecast date (stretched to the supplier's lead time when that is
// longer) and the forecast quantity; the line filter of "Mostrar"; and the
// purchase orders made from the lines, grouped by supplier, all in one
// transaction (a failure leaves no order). Purchases gives the order line
// adder (RegisterPedidosCompraReposicion); the rows of the purchase and
// sales documents a higher area gives as the sources of the report's
// derived tables (ContributeFuenteReposicion).
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class TkxConnection;

namespace products {
class TdcProductos;
}

namespace stock {

// The figures of a product line as the report reads them (a null as 0).
struct TFigurasReposicion {
    Money StockActual, StockMinimo, PdteRecibir, PdteServir;
    Money CantNecesaria, CantConsumida, CantAProducir, CantProducida, CantPlanificada, PdteOrdenesAprovision;
    // Units delivered in the history period; none when nothing was.
    std::optional<Money> SalidasPeriodo;
    // The usual supplier's lead time in days.
    int PlazoEntrega = 0;
};

// The forecast horizon of a run: days (forecast date − today + 1) and
// weeks, 0 unless the forecast date lies after today; the history factor
// (days of the history period over the days to the forecast date, 4
// decimals), 0 unless sales are forecast.
struct THorizonteReposicion {
    bool CalcularPrevisiones = false;
    qint64 Dias = 0;
    Money Factor;
};
THorizonteReposicion HorizonteReposicion(bool calcularPrevisiones, const QDate& fechaPrevision, const QDate& hoy,
                                         const QDate& desde, const QDate& hasta);

// The computed values of one line.
struct TLineaReposicion {
    Money SalidasPrevistas, MediaSalidasSemanales, PdteConsumo, PdteDeProducir, StockDisponible, StockAReponerUrgente,
        StockAReponerPrevisto;
};
TLineaReposicion CalcularReposicion(const TFigurasReposicion& f, const THorizonteReposicion& h);

// "Mostrar": 0 only lines to replenish, 1 only with movement in the
// history period, 2 all. Whether the line is left out.
bool RechazarReposicion(int mostrar, const TFigurasReposicion& f, const TLineaReposicion& l);

// The last day of the quarter after the one holding `hoy`.
QDate FinProximoTrimestre(const QDate& hoy);

// Sources a higher area gives for the report's derived tables, by name:
// "PdteRecibir" and "PdteServir" (columns Empresa, Producto, Almacen,
// Fecha, Unidades: the lines of open purchase and sales orders with their
// delivery date), "Ventas" (Empresa, Producto, Almacen, Fecha, Serie,
// Unidades: the units delivered to customers), "Proveedores" (Empresa,
// Proveedor, PlazoEntrega); with the columns of the first two, the
// production figures: "CantNecesaria" and "CantConsumida" (the components
// of launched production orders, by the order's date), "CantAProducir" and
// "CantProducida" (the products launched orders make, and what they made
// or rejected), "CantPlanificada" (planned orders, by their planned end)
// and "PdteOrdenesAprovision" (pending supply orders, by their delivery
// date). A source nobody gave reads as empty.
void ContributeFuenteReposicion(const QString& nombre, const QString& select);
// The source given, or the empty SELECT of its columns.
QString FuenteReposicion(const QString& nombre);

// The purchase-order line adder that purchases gives: puts `unidades` of
// the product on the order `pedido` of the supplier (empty: a new one) and
// returns the order's number.
using TAnadirLineaPedidoCompra =
    std::function<QString(const QString& pedido, int proveedor, const QString& producto, Money unidades)>;
using TCrearAnadirLineaPedidoCompra = std::function<TAnadirLineaPedidoCompra(QObject* owner, TkxConnection* connection)>;
void RegisterPedidosCompraReposicion(TCrearAnadirLineaPedidoCompra crear);

// The units still to receive of each product of the current company, in
// every warehouse and at any date ("PdteRecibir" summed), as a run reads
// them beside its figures. A product with none is absent.
QHash<QString, Money> PendienteRecibirProductos(TkxConnection& connection);

// A line to order: its product and quantity; `Indice` is the caller's.
// `PdteRecibir`: the product's units still to receive when the run read its
// figures (PendienteRecibirProductos, 0 when absent); when set, a line whose
// product has more to receive by the time it is ordered (ordered meanwhile,
// from another desktop) is left out.
struct TLineaPedidoReposicion {
    int Indice = 0;
    QString Producto;
    Money Cantidad;
    std::optional<Money> PdteRecibir;
};

struct TPedidosReposicion {
    // (supplier, order number) in the order they were made.
    QList<QPair<int, QString>> Pedidos;
    // The callers' indices of the lines ordered.
    QList<int> Pedidas;
    // The products without usual or last supplier (their lines kept).
    QStringList SinProveedor;
    // The products ordered since the run read them (their lines kept).
    QStringList YaPedidos;
};

class TpcPedidosStockAReponer : public QObject {
public:
    TpcPedidosStockAReponer(QObject* owner, TkxConnection* connection);
    // Every line with a product and a quantity above 0 on the order of its
    // supplier (the usual one, else the last one) made in this run, one
    // order per supplier, in one transaction: anything that raises leaves
    // no order (the exception goes on). The products of the lines that
    // carry what the run read to receive are locked first, in code order,
    // so two desktops ordering from the same run order each line once.
    TPedidosReposicion Ejecutar(const QList<TLineaPedidoReposicion>& lineas);

private:
    TkxConnection* m_connection;
    products::TdcProductos* m_productos;
};

} // namespace stock
