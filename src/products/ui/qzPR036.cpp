/*
 * Shows the product seasons in a grid whose mode depends on the user's rights. mfOnCreate builds
 * the data component and sets the mode; OpenData reads that mode to choose between a plain read
 * and AbrirTemporadas, so the mode has to be set first.
 */
#include "products/ui/qzPR036.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxHourglass.h"
#include "products/dmProductosDescriptivos.h"
#include "products/pcDetallesProducto.h"

namespace products {

void TqzPR036::mfOnCreate()
{
    auto* conexion = new TkxConnection(this);
    conexion->Open();
    dcTemporadas = CreateDataComponent<TdcProductosTemporadas>(this, conexion);
    DataSets().Add(dcTemporadas->Query());
    SetDataSet(dcTemporadas->Query());
    SetGridDataSet(dcTemporadas->Query());
    SetTitle(QStringLiteral("Tabla Temporadas Productos"));
    SetDefaultColumns(QStringLiteral("Codigo;Descripcion"));
    // A products right of 0 leaves the grid's mode untouched; any other value locks it for a
    // logged-in user.
    if (Session().UserLoggedIn && Session().UserProductsRight != 0) {
        SetGridMode(1);
        SetReadOnly(1);
    }
}

void TqzPR036::OpenData()
{
    // A user who may not change products reads the seasons as they are.
    if (ReadOnlyMode() != 0) {
        dcTemporadas->SelectAll(QStringLiteral("Codigo"));
        return;
    }
    TkxHourglass hourglass;
    AbrirTemporadas(*dcTemporadas);
}

} // namespace products
