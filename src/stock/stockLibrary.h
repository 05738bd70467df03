// The library stock as the program registers it: the movements and the
// products' rows per warehouse, the stock totals kept beside the
// movements, and the stock and kit cost procedures.
#pragma once

#include "framework/data/kxLibrary.h"

namespace stock {

const TkxLibrary& Library();

} // namespace stock
