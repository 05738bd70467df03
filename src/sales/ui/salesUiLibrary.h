// The library sales_ui as the program registers it: its windows (the discounts by categories, the administrative centres,
// the promotions and their listings) and the input box of a promotion's units.
#pragma once

#include "framework/data/kxLibrary.h"

namespace sales {

const TkxLibrary& UiLibrary();

} // namespace sales
