// The tables of suppliers and purchase documents.
#pragma once

#include "framework/data/kxSchema.h"

namespace purchases {

const QList<TkxTableDecl>& PurchasesTables();

} // namespace purchases
