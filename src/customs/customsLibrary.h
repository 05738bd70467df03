// The library customs as the program registers it: the customs deposit's
// tables and data components.
#pragma once

#include "framework/data/kxLibrary.h"

namespace customs {

const TkxLibrary& Library();

} // namespace customs
