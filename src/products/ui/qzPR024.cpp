#include "products/ui/qzPR024.h"

#include "framework/windows/kxHourglass.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcProductosDetalle.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

void TqzPR024::mfOnCreate()
{
    dcFabricantes = CreateDataComponent<TdcProductosFabricantes>(this, Connection());
    SetUp(dcFabricantes, QStringLiteral("Tabla Fabricantes"), QStringLiteral("Codigo;Nombre"));
}

void TqzPR025::mfOnCreate()
{
    dcTipos = CreateDataComponent<TdcProductosTipos>(this, Connection());
    SetUp(dcTipos, QStringLiteral("Tabla Tipos Productos"), QStringLiteral("Codigo;Descripcion"));
}

void TqzPR025::OpenData()
{
    if (!PuedeModificarProductos()) {
        TqzProductosMaestroGrid::OpenData();
        return;
    }
    TkxHourglass hourglass;
    CrearTiposProductosIniciales(*dcTipos);
}

} // namespace products
