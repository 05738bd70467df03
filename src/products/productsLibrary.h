// The library products as the program registers it: the warehouses with
// their inspections and the code tables of the technical sheets: their
// tables, data components and lookup lists.
#pragma once

#include "framework/data/kxLibrary.h"

namespace products {

const TkxLibrary& Library();

} // namespace products
