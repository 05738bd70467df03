/*
 * Lists products with their units of measure, pairing the product's Codigo with the unit row's
 * Producto, and hands the report to its window.
 */
#include "products/ui/qzPR021.h"

#include "products/dmProductosClasificacion.h"

namespace products {

qzPR021::TqrProductos::TqrProductos(QObject* owner, TkxConnection* connection)
    : TqrListadoProductos(owner, connection, CreateDataComponent<TdcProductosUnidadesMed>(nullptr, connection),
                          QStringLiteral("Codigo"), QStringLiteral("Producto"))
{
    // The product's own barcode stands beside the EAN of the unit, so the two columns come from
    // different tables.
    DesignColumns.Add(QStringLiteral("CodBarras"), QStringLiteral("Productos"));
    DesignColumns.Add(QStringLiteral("UnidadMedida"), QStringLiteral("ProductosUnidadesMed"));
    DesignColumns.Add(QStringLiteral("EAN"), QStringLiteral("ProductosUnidadesMed"));
}

void TqzPR021::mfOnCreate()
{
    SetTitle(QStringLiteral("Listado de EAN's"));
    report = new qzPR021::TqrProductos(this, Connection());
    SetReport(report);
}

} // namespace products
