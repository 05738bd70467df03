// The library stock_ui as the program registers it: the windows of the
// stock journals.
#pragma once

#include "framework/data/kxLibrary.h"

namespace stock {

const TkxLibrary& UiLibrary();

} // namespace stock
