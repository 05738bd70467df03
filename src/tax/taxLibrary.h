// The tax library's descriptor.
#pragma once

#include "framework/data/kxLibrary.h"

namespace tax {

const TkxLibrary& Library();

} // namespace tax
