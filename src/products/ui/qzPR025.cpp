/*
 * Shows the product types in the shared master grid and, for users who may modify products, goes
 * through the routine that creates the initial types.
 */
#include "products/ui/qzPR025.h"

#include "framework/windows/kxHourglass.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcProductosDetalle.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

void TqzPR025::mfOnCreate()
{
    dcTipos = CreateDataComponent<TdcProductosTipos>(this, Connection());
    SetUp(dcTipos, QStringLiteral("Tabla Tipos Productos"), QStringLiteral("Codigo;Descripcion"));
}

void TqzPR025::OpenData()
{
    // Users without the right to modify take the plain opening, which keeps the creating routine
    // out of their reach.
    if (!PuedeModificarProductos()) {
        TqzProductosMaestroGrid::OpenData();
        return;
    }
    TkxHourglass hourglass;
    CrearTiposProductosIniciales(*dcTipos);
}

} // namespace products
