// The tables of the accounting.
#pragma once

#include "framework/data/kxSchema.h"

namespace accounting {

const QList<TkxTableDecl>& AccountingTables();

} // namespace accounting
