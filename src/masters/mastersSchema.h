// The tables of the companies and their general data: the company record,
// the document counters, countries, postcodes, languages and the fixed
// texts with their translations, and the commercial masters (tariffs,
// centres, classification keys, periodicities, activities, employees, EDI
// parties).
#pragma once

#include "framework/data/kxSchema.h"

namespace masters {

const QList<TkxTableDecl>& MastersTables();
// One of them by name: what this area's data components point at
// (masters::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace masters
