// The tables of customers and sales data.
#pragma once

#include "framework/data/kxSchema.h"

namespace sales {

const QList<TkxTableDecl>& SalesTables();

} // namespace sales
