// The tables of receivables, payables, banks and cash.
#pragma once

#include "framework/data/kxSchema.h"

namespace portfolio {

const QList<TkxTableDecl>& PortfolioTables();
// One of them by name: what this area's data components point at
// (portfolio::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace portfolio
