// The library app_ui as the program registers it: the administration's
// windows, and the dialogs that the administration's checks show.
#pragma once

#include "framework/data/kxLibrary.h"

namespace app {

const TkxLibrary& UiLibrary();

} // namespace app
