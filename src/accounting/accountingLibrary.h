// The library accounting as the program registers it: the accounts of the
// chart, their table and data component.
#pragma once

#include "framework/data/kxLibrary.h"

namespace accounting {

const TkxLibrary& Library();

} // namespace accounting
