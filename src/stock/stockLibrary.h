// The library stock as the program registers it: the movements and the
// products' rows per warehouse, the view that sums the movements, and the
// kit cost procedures.
#pragma once

#include "framework/data/kxLibrary.h"

namespace stock {

const TkxLibrary& Library();

} // namespace stock
