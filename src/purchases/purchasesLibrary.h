// The library purchases as the program registers it: the suppliers and
// their bank accounts, the delivery notes, quotes and orders, their tables
// and data components.
#pragma once

#include "framework/data/kxLibrary.h"

namespace purchases {

const TkxLibrary& Library();

} // namespace purchases
