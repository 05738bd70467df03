// The treasury library's descriptor.
#pragma once

#include "framework/data/kxLibrary.h"

namespace treasury {

const TkxLibrary& Library();

} // namespace treasury
