/*
 * Joins the picture rows to a product through the producto helper, which opens, moves and applies
 * the permission, while this class only says how the rows of a code are selected.
 */
#include "products/ui/qzPR008.h"

#include "products/dmProductos.h"
#include "products/dmProductosDescriptivos.h"

namespace products {

void TqzPR008::mfOnCreate()
{
    dcImagenes = CreateDataComponent<TdcProductosImagenes>(this, Connection());
    producto.Enlazar(this, dcImagenes, [this](const QString& codigo) {
        // With the product closed nothing is selected, and the picture rows stay as they are.
        if (producto.dcProductos->GetActive())
            dcImagenes->SelectWhere({QStringLiteral("Producto")}, 0, QString(), Variant(codigo), QStringLiteral("="));
    });
    SetTitle(QStringLiteral("Producto Imagen"));
    SetImageDataSet(dcImagenes->Query());
    SetImageField(QStringLiteral("Imagen"));
    producto.AplicarPermiso();
}

void TqzPR008::OpenData() { producto.Abrir(); }

void TqzPR008::Navigate(int kind) { producto.Navegar(kind); }

} // namespace products
