// The tables of production: the production orders.
#pragma once

#include "framework/data/kxSchema.h"

namespace production {

const QList<TkxTableDecl>& ProductionTables();
// One of them by name: what this area's data components point at
// (production::Table(QStringLiteral("...")) in GetParams); raises
// EDatabaseError when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace production
