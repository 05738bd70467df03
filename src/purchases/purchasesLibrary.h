// The library purchases as the program registers it: the tables of
// suppliers and purchase documents.
#pragma once

#include "framework/data/kxLibrary.h"

namespace purchases {

const TkxLibrary& Library();

} // namespace purchases
