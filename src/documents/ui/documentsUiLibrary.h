// The library documents_ui as the program registers it: the windows sales
// and purchases documents share.
#pragma once

#include "framework/data/kxLibrary.h"

namespace documents {

const TkxLibrary& UiLibrary();

} // namespace documents
