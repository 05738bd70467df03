/*
 * Lists products with their categories, pairing the product's Categoria with the category's
 * Codigo, and hands the report to its window.
 */
#include "products/ui/qzPR020.h"

#include "products/dmProductosClasificacion.h"

namespace products {

// The category component gets no owner, since the report itself is not yet constructed while the
// base's arguments are evaluated.
qzPR020::TqrProductos::TqrProductos(QObject* owner, TkxConnection* connection)
    : TqrListadoProductos(owner, connection, CreateDataComponent<TdcProductosCategorias>(nullptr, connection),
                          QStringLiteral("Categoria"), QStringLiteral("Codigo"))
{
    DesignColumns.Add(QStringLiteral("Categoria"), QStringLiteral("Productos"));
    DesignColumns.Add(QStringLiteral("Descripcion"), QStringLiteral("ProductosCategorias"));
}

void TqzPR020::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de Productos"));
    report = new qzPR020::TqrProductos(this, Connection());
    SetReport(report);
}

} // namespace products
