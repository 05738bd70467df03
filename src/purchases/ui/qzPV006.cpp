/*
 * Edits the supplier categories in a grid whose form and grid share one dataset, ordered by code.
 */
#include "purchases/ui/qzPV006.h"

#include "framework/data/kxDBComponent.h"
#include "purchases/dmProveedores.h"
#include "purchases/ui/pcFichaProveedores.h"

namespace purchases {

void TqzPV006::mfOnCreate()
{
    dcCategorias = CreateDataComponent<TdcProveedoresCategorias>(this, Connection());
    DataSets().Add(dcCategorias->Query());
    SetDataSet(dcCategorias->Query());
    SetGridDataSet(dcCategorias->Query());
    SetTitle(QStringLiteral("Categorias Proveedores"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    // When suppliers are read-only for this user or setup, both the grid and the form are locked.
    if (ProveedoresSoloLectura()) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzPV006::OpenData() { dcCategorias->SelectAll(QStringLiteral("Codigo")); }

} // namespace purchases
