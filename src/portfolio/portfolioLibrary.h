// The library portfolio as the program registers it: the payment methods
// and bill types, their tables, data components and drop-down lists.
#pragma once

#include "framework/data/kxLibrary.h"

namespace portfolio {

const TkxLibrary& Library();

} // namespace portfolio
