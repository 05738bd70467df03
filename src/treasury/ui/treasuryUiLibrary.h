// The library treasury_ui as the program registers it: the windows of the
// portfolio of bills and of the banks.
#pragma once

#include "framework/data/kxLibrary.h"

namespace treasury {

const TkxLibrary& UiLibrary();

} // namespace treasury
