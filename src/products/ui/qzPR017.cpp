/*
 * Gives the shared master grid the data component, title and two columns it works with.
 */
#include "products/ui/qzPR017.h"

#include "products/dmProductosClasificacion.h"

namespace products {

void TqzPR017::mfOnCreate()
{
    SetUp(CreateDataComponent<TdcProductosAtributos4>(this, Connection()), QStringLiteral("Atributos Productos (4)"),
          QStringLiteral("Codigo;Descripcion"));
}

} // namespace products
