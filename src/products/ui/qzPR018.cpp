/*
 * Shows one product's translations: mfOnCreate makes the component the grid stands on, and
 * LoadRows selects in it the rows whose Codigo equals the product's.
 */
#include "products/ui/qzPR018.h"

#include "products/dmProductosDescriptivos.h"

namespace products {

void TqzPR018::mfOnCreate()
{
    dcTraducciones = CreateDataComponent<TdcProductosTraducciones>(this, Connection());
    SetUp(dcTraducciones, QStringLiteral("Traducciones Producto"), QStringLiteral("Idioma;Nombre"));
}

void TqzPR018::LoadRows(const QString& codigo)
{
    dcTraducciones->SelectWhere({QStringLiteral("Codigo")}, 0, QStringLiteral("Idioma"), Variant(codigo), QStringLiteral("="));
}

} // namespace products
