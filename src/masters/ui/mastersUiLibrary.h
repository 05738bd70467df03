// The library masters_ui as the program registers it: the windows of the
// companies and their general data.
#pragma once

#include "framework/data/kxLibrary.h"

namespace masters {

const TkxLibrary& UiLibrary();

} // namespace masters
