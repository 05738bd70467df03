/*
 * Hands the shared master grid its data component, its title and the two columns to show.
 */
#include "products/ui/qzPR014.h"

#include "products/dmProductosClasificacion.h"

namespace products {

void TqzPR014::mfOnCreate()
{
    SetUp(CreateDataComponent<TdcProductosAtributos1>(this, Connection()), QStringLiteral("Atributos Productos (1)"),
          QStringLiteral("Codigo;Descripcion"));
}

} // namespace products
