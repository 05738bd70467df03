// The tables of the accounting.
#pragma once

#include "framework/data/kxSchema.h"

namespace accounting {

const QList<TkxTableDecl>& AccountingTables();
// One of them by name: what this area's data components point at
// (accounting::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace accounting
