// The library sales as the program registers it: the tables of customers
// and sales data, their data components and lookup lists.
#pragma once

#include "framework/data/kxLibrary.h"

namespace sales {

const TkxLibrary& Library();

} // namespace sales
