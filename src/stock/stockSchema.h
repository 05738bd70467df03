// The tables of stock: the movements of every product in every warehouse
// (Movimientos: entries and exits, the only record of stock) and one row per
// product and warehouse with its location, minimum and average cost
// (ProductosStocks); and the view that sums the movements
// (VistaProductosStocks), which the stock readers read.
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

// The stock sum over the rows of VistaProductosStocks: entries (Tipo 0)
// less exits (Tipo 1).
extern const QString kStockSum;

} // namespace stock
