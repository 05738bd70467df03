// The tables of stock: the movements of every product in every warehouse
// (Movimientos: entries and exits, the only record of stock) and one row per
// product and warehouse with its location, minimum and average cost
// (ProductosStocks); the sums of the movements kept beside them
// (VistaProductosStocks, stockTotales.h), which the stock readers read; the
// warehouse transfers with their packages, the stock journals and the
// manual costs of batches; the views of the units pending on open orders
// and of launched production orders, whose rows the areas that keep those
// documents give.
#pragma once

#include "framework/data/kxSchema.h"

namespace stock {

const QList<TkxTableDecl>& StockTables();
const QList<TkxViewDecl>& StockViews();
// One of the tables by name: what this area's data components point at;
// raises EDatabaseError when the area declares no such table.
const TkxTableDecl& Table(const QString& name);
// The view of the name (letter case ignored); raises EDatabaseError when
// the area declares no such view.
const TkxViewDecl& View(const QString& name);

// Gives the view of the name the SELECT that fills it, over the tables of
// the area that calls it (a higher one, from its library's registration);
// the columns stay as declared. Raises EDatabaseError for a view not
// declared here.
void ContributeViewSource(const QString& view, const QString& select);

// The stock sum over the rows of VistaProductosStocks: entries (Tipo 0)
// less exits (Tipo 1). Defined here, inline, so that a constant of another
// file built from it is never made before it (the statements of the stock
// readers are).
inline const QString kStockSum =
    QStringLiteral("(SUM(CASE Tipo WHEN 0 THEN Unidades ELSE 0 END) - SUM(CASE Tipo WHEN 1 THEN Unidades ELSE 0 END))");

} // namespace stock
