/*
 * Closes with OK, ignoring the list; the caller settles the bills.
 */
#include "treasury/ui/qzCA644.h"

#include "framework/data/kxMessages.h"

namespace treasury {

void TqzCA644::Conforme(const QList<int>& /*efectos*/) { SetModalResult(mrOk); }

} // namespace treasury
