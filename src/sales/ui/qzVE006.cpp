/*
 * Lists the customer categories in a grid: mfOnCreate makes one query serve both form and grid,
 * and OpenData fills it with every row ordered by Codigo.
 */
#include "sales/ui/qzVE006.h"

#include "framework/data/kxDBComponent.h"
#include "sales/dmClientes.h"

namespace sales {

void TqzVE006::mfOnCreate()
{
    dcCategorias = CreateDataComponent<TdcClientesCategorias>(this, Connection());
    DataSets().Add(dcCategorias->Query());
    SetDataSet(dcCategorias->Query());
    SetGridDataSet(dcCategorias->Query());
    SetTitle(QStringLiteral("Categorias Clientes"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
}

void TqzVE006::OpenData() { dcCategorias->SelectAll(QStringLiteral("Codigo")); }

} // namespace sales
