/*
 * Shows a customer's discounts by product category in the inherited detail grid, ordered by
 * category and then by start date.
 */
#include "sales/ui/qzVE009.h"

#include "framework/data/kxDBComponent.h"
#include "sales/dmClientes.h"

namespace sales {

void TqzVE009::mfOnCreate()
{
    dcDtos = CreateDataComponent<TdcClientesDtos>(this, Connection());
    SetUp(dcDtos, QStringLiteral("Descuentos por Categoria"), QStringLiteral("CategoriaProducto;Dto1;Dto2;FechaInicio;FechaFin"),
          QStringLiteral("CategoriaProducto, FechaInicio"), QString(), true);
}

} // namespace sales
