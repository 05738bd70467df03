// The tables of the companies and their general data: the company record
// and the document counters.
#pragma once

#include "framework/data/kxSchema.h"

namespace masters {

const QList<TkxTableDecl>& MastersTables();

} // namespace masters
