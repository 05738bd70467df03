// The tables of receivables, payables, banks and cash.
#pragma once

#include "framework/data/kxSchema.h"

namespace portfolio {

const QList<TkxTableDecl>& PortfolioTables();

} // namespace portfolio
