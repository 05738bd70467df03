/*
 * Connects the product's allergen rows to the allergens master through the "Alergeno" column,
 * leaving the grid's set-up to SetUpCodigos.
 */
#include "products/ui/qzPR028.h"

#include "masters/dmAuxiliaresProductos.h"
#include "products/dmProductosDescriptivos.h"

namespace products {

void TqzPR028::mfOnCreate()
{
    dcAlergenos = CreateDataComponent<TdcProductosAlergenos>(this, Connection());
    dcMaestro = CreateDataComponent<masters::TdcAlergenos>(this, Connection());
    SetUpCodigos(dcAlergenos, QStringLiteral("Alergeno"), dcMaestro, QStringLiteral("Alérgenos Producto"));
}

} // namespace products
