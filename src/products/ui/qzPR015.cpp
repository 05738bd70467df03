/*
 * Sets the shared master grid up with its data component, its title and two visible columns.
 */
#include "products/ui/qzPR015.h"

#include "products/dmProductosClasificacion.h"

namespace products {

void TqzPR015::mfOnCreate()
{
    SetUp(CreateDataComponent<TdcProductosAtributos2>(this, Connection()), QStringLiteral("Atributos Productos (2)"),
          QStringLiteral("Codigo;Descripcion"));
}

} // namespace products
