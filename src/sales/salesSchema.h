// The tables of customers and sales data.
#pragma once

#include "framework/data/kxSchema.h"

namespace sales {

// The database version from which the customer record is complete and the
// customers' sub-tables and the sales data exist.
inline constexpr int kSalesDataVersion = 32;

const QList<TkxTableDecl>& SalesTables();
// One of them by name: what this area's data components point at
// (sales::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace sales
