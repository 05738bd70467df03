/*
 * Binds one component as both the window's main dataset and its grid's dataset; SetUp must come
 * first, as OpenData reads through the component it stores.
 */
#include "products/ui/qzProductosMaestro.h"

#include "framework/data/kxDBComponent.h"
#include "products/ui/qzProductoDetalle.h"

namespace products {

void TqzProductosMaestroGrid::SetUp(TkxDataComponent* dc, const QString& title, const QString& columns)
{
    dcMaestro = dc;
    SetTitle(title);
    SetDefaultColumns(columns);
    DataSets().Add(dc->Query());
    SetDataSet(dc->Query());
    SetGridDataSet(dc->Query());
    if (!PuedeModificarProductos()) SetReadOnly(1);
}

void TqzProductosMaestroGrid::OpenData() { dcMaestro->SelectAll(QStringLiteral("Codigo")); }

} // namespace products
