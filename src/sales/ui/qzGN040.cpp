/*
 * Registers the discounts component with the window and its grid on creation; OpenData later fills
 * that same component, so mfOnCreate has to run first.
 */
#include "sales/ui/qzGN040.h"

#include "sales/dmClientes.h"

namespace sales {

void TqzGN040::mfOnCreate()
{
    dcCategoriasDtos = CreateDataComponent<TdcCategoriasDtos>(this, Connection());
    SetTitle(QStringLiteral("Descuentos por Categorias"));
    SetDefaultColumns(QStringLiteral("CategoriaCliente;CategoriaProducto;Dto1;Dto2"));
    DataSets().Add(dcCategoriasDtos->Query());
    SetGridDataSet(dcCategoriasDtos->Query());
}

void TqzGN040::OpenData()
{
    dcCategoriasDtos->SelectAll(QStringLiteral("CategoriaCliente, CategoriaProducto"));
}

} // namespace sales
