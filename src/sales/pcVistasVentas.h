// The sales views: the totals of each quote, order and delivery note by VAT
// and surcharge rate, and each customer's totals by document state (kind),
// in the company's currency. The find windows read the first two, the
// pending amounts of the credit check the other two. They are portable
// views that the library declares (TkxLibrary::Views): a new database
// creates them, and the recalculations rebuild each by its name
// ("Rebuild" + the view's name), dropping and creating it in one
// transaction so that a failed rebuild keeps the old view.
#pragma once

#include "framework/data/kxSchema.h"

namespace sales {

const QList<TkxViewDecl>& SalesViews();

} // namespace sales
