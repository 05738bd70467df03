// The library app as the program registers it: the administration's
// tables, data components and lookup lists.
#pragma once

#include "framework/data/kxLibrary.h"

namespace app {

const TkxLibrary& Library();

} // namespace app
