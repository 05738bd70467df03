// The stock kept in totals beside the movements: the table
// VistaProductosStocks holds, per company, warehouse, product, variant,
// unit of measure, batch, expiry date and kind (entry or exit), the units,
// the quantity and the number of movements of the group (Unidades,
// Cantidad, NumMovi), so that a stock is read by an index seek whatever
// the number of movements. Triggers on Movimientos keep it in the same
// transaction as the movement: each new movement adds its figures to its
// group (the row made when it is the first), each deleted one takes them
// away (the row goes with the group's last movement), a changed one does
// both; a null variant, unit, batch or expiry date is one group like any
// value. A changed movement is marked for the cost recalculation
// (Recalcular 1); the movements so marked are indexed apart (a partial
// index), for the cost recalculation's question of what waits.
#pragma once

#include <QString>
#include <QStringList>

class TkxConnection;
class TkxDialect;

namespace stock {

// On PostgreSQL the writers of one product's movements queue for it (a
// transaction lock per product, kept to the commit) until a transaction has
// taken about this many of those locks; past it, it takes no more. Whether
// it is met is looked at every so many writes of movements, so that a
// transaction ends with at most the bound and two locks per write of one
// step past it.
inline constexpr int kProductLocksBound = 2000;
inline constexpr int kProductLocksCheckStep = 256;

// The statements that come with the table wherever it is created (its
// unique index over the group, the triggers on Movimientos, the index of
// the pending movements and, while the
// table is empty, its rows from the movements already there: a database
// upgraded to it). Each leaves alone what exists.
QStringList VistaProductosStocksStatements(const TkxDialect& dialect);

// The rows of the table as the movements give them: a SELECT of its
// columns over the movements (those the condition leaves, when given),
// grouped.
QString SumasMovimientosSQL(const TkxDialect& dialect, const QString& donde = QString());

// Makes the kept rows again from the movements, in one transaction (or
// inside the caller's), with plain statements: nothing is dropped or
// created, the writers of movements wait meanwhile and a failure leaves the
// rows as they were.
void RebuildVistaProductosStocks(TkxConnection& connection);

} // namespace stock
