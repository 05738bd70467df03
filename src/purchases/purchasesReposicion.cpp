#include "purchases/purchasesReposicion.h"

#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "purchases/qzPV295.h"
#include "stock/pcStockAReponer.h"

namespace purchases {

void ContributeReposicion()
{
    // The order lines still to receive (orders of state 0 and 1).
    stock::ContributeFuenteReposicion(
        QStringLiteral("PdteRecibir"),
        QStringLiteral("SELECT L.Empresa, L.Producto, L.Almacen, L.FechaEntrega AS Fecha, L.Unidades FROM DocumentosComprasLin L "
                       "LEFT JOIN DocumentosComprasCab C ON (L.Empresa = C.Empresa AND L.Numero = C.Numero AND L.TipoDoc = C.TipoDoc) "
                       "WHERE C.TipoDoc = 2 AND C.Estado < 2"));
    stock::ContributeFuenteReposicion(QStringLiteral("Proveedores"),
                                      QStringLiteral("SELECT Empresa, Codigo AS Proveedor, PlazoEntrega FROM Proveedores"));
    // One line on the order of the supplier (a new one first), for today,
    // in the warehouse and series of the user's centre.
    stock::RegisterPedidosCompraReposicion([](QObject* owner, TkxConnection* connection) -> stock::TAnadirLineaPedidoCompra {
        auto* pv = new TqzPV295(owner, connection);
        return [pv](const QString& pedido, int proveedor, const QString& producto, Money unidades) {
            const QDate hoy = CurrentDate();
            return pv->AddLineaPedido(pedido, proveedor, QString(), QString(), unidades, nullptr, producto, QString(),
                                      Session().CurrentCentre, QString(), QDateTime(hoy, QTime(0, 0)), hoy, -1);
        };
    });
}

} // namespace purchases
