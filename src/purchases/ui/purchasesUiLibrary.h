// The library purchases_ui as the program registers it: the windows of the
// suppliers.
#pragma once

#include "framework/data/kxLibrary.h"

namespace purchases {

const TkxLibrary& UiLibrary();

} // namespace purchases
