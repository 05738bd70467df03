// The library exchange as the program registers it: the links with outside
// parties; so far the Vumo e-commerce service's settings.
#pragma once

#include "framework/data/kxLibrary.h"

namespace exchange {

const TkxLibrary& Library();

} // namespace exchange
