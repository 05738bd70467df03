// The library customs_ui as the program registers it: the windows of the
// customs deposit.
#pragma once

#include "framework/data/kxLibrary.h"

namespace customs {

const TkxLibrary& UiLibrary();

} // namespace customs
