/*
 * Sets up the shared product-detail grid for the quantity rows, ordered by CantMinima, and leaves
 * loading and following the product to the base class.
 */
#include "products/ui/qzPR009.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSession.h"
#include "products/dmProductosTarifas.h"

namespace products {

void TqzPR009::mfOnCreate()
{
    dcDtosVenta = CreateDataComponent<TdcProductosDtosVenta>(this, Connection());
    OrdenDetalle = QStringLiteral("CantMinima");
    PostarProductoAntes = true;
    PermisoProductos = true;
    SetUp(dcDtosVenta, QStringLiteral("Precios/Dtos. por Cantidad"), QStringLiteral("CantMinima;PrecioVenta;Dto"),
          QStringLiteral("Codigo"));
}

bool TqzPR009::SoloLectura() const
{
    // The price right can only add a lock: a window the base class holds read-only stays so.
    return TqzProductoDetalle::SoloLectura() || (Session().UserLoggedIn && !Session().UserCanChangePrices);
}

} // namespace products
