/*
 * Supplies the shared master grid with its data component, a title and the columns to show.
 */
#include "products/ui/qzPR016.h"

#include "products/dmProductosClasificacion.h"

namespace products {

void TqzPR016::mfOnCreate()
{
    SetUp(CreateDataComponent<TdcProductosAtributos3>(this, Connection()), QStringLiteral("Atributos Productos (3)"),
          QStringLiteral("Codigo;Descripcion"));
}

} // namespace products
