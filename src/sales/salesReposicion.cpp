/*
 * Hands stock two named SELECT statements as text, one for the demand of open orders and one for
 * past deliveries; neither is run here.
 */
#include "sales/salesReposicion.h"

#include "stock/pcStockAReponer.h"

namespace sales {

void ContributeReposicion()
{
    // The lines of the orders still in edition (state 0).
    stock::ContributeFuenteReposicion(
        QStringLiteral("PdteServir"),
        QStringLiteral("SELECT L.Empresa, L.Producto, L.Almacen, L.FechaEntrega AS Fecha, L.Unidades FROM DocumentosVentasLin L "
                       "LEFT JOIN DocumentosVentasCab C ON (L.Empresa = C.Empresa AND L.Numero = C.Numero AND L.TipoDoc = C.TipoDoc) "
                       "WHERE C.TipoDoc = 2 AND C.Estado = 0"));
    // There is no filter on state or date, so each delivery note line counts, whatever the state
    // of its note.
    stock::ContributeFuenteReposicion(
        QStringLiteral("Ventas"),
        QStringLiteral("SELECT L.Empresa, L.Producto, L.Almacen, C.Fecha, C.Serie, L.Unidades FROM AlbaranesVentasLin L "
                       "LEFT JOIN AlbaranesVentasCab C ON (L.Empresa = C.Empresa AND L.Numero = C.Numero)"));
}

} // namespace sales
