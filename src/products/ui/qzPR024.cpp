/*
 * Creates the manufacturers' data component on the window's connection and hands it to the shared
 * master grid with its title and columns.
 */
#include "products/ui/qzPR024.h"

#include "products/dmProductosDescriptivos.h"

namespace products {

void TqzPR024::mfOnCreate()
{
    dcFabricantes = CreateDataComponent<TdcProductosFabricantes>(this, Connection());
    SetUp(dcFabricantes, QStringLiteral("Tabla Fabricantes"), QStringLiteral("Codigo;Nombre"));
}

} // namespace products
