// The tables of the companies and their general data: the company record,
// the document counters, countries, postcodes, languages and the fixed
// texts with their translations, and the commercial masters (tariffs,
// centres, classification keys, periodicities, activities, employees, EDI
// parties).
#pragma once

#include "framework/data/kxSchema.h"

namespace masters {

const QList<TkxTableDecl>& MastersTables();

} // namespace masters
