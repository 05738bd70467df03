/*
 * Finds the warehouse inspection that applies on a date and bounds a number of copies; the two
 * functions share no state.
 */
#include "sales/pcDetalleLineaAlbaran.h"

#include "framework/data/kxDataSet.h"
#include "products/dmAlmacenes.h"

namespace sales {

// Sorting newest first and taking one row gives the nearest date: with inspections on 1 and 20
// March, 10 March finds the first.
bool BuscarInspeccionAlmacen(products::TdcAlmacenesInspecciones& inspecciones, const QString& almacen, const QDateTime& fecha)
{
    // An empty warehouse matches no row.
    return inspecciones.SelectWhere({QStringLiteral("Almacen"), QStringLiteral("Fecha")}, 1, QStringLiteral("Fecha DESC"),
                                    VariantList{Variant(almacen), Variant(fecha)},
                                    VariantList{Variant(QStringLiteral("=")), Variant(QStringLiteral("<="))});
}

// 1 and 100 stay as they are; 0 and 101 both give 1.
int CopiasLineaAlbaran(int copias) { return copias < 1 || copias > 100 ? 1 : copias; }

} // namespace sales
