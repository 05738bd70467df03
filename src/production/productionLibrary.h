// The library production as the program registers it: the production
// orders' tables and data components.
#pragma once

#include "framework/data/kxLibrary.h"

namespace production {

const TkxLibrary& Library();

} // namespace production
