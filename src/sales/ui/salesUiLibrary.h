// The library sales_ui as the program registers it: its windows (the discounts by categories and the administrative centres).
#pragma once

#include "framework/data/kxLibrary.h"

namespace sales {

const TkxLibrary& UiLibrary();

} // namespace sales
