/*
 * Connects the product's phytosanitary classes to their master through the
 * "ClasificacionFitosanitario" column, both on the window's connection, leaving the grid's set-up
 * to SetUpCodigos.
 */
#include "products/ui/qzPR029.h"

#include "masters/dmAuxiliaresProductos.h"
#include "products/dmProductosDescriptivos.h"

namespace products {

void TqzPR029::mfOnCreate()
{
    dcClasificaciones = CreateDataComponent<TdcProductosClasificacionFitosanitarios>(this, Connection());
    dcMaestro = CreateDataComponent<masters::TdcClasificacionFitosanitarios>(this, Connection());
    SetUpCodigos(dcClasificaciones, QStringLiteral("ClasificacionFitosanitario"), dcMaestro, QStringLiteral("Clasificación Producto Fitosanitario"));
}

} // namespace products
