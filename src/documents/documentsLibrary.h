// The library documents as the program registers it: what sales and
// purchases documents share. It declares no table of its own; each side
// declares its documents' tables.
#pragma once

#include "framework/data/kxLibrary.h"

namespace documents {

const TkxLibrary& Library();

} // namespace documents
