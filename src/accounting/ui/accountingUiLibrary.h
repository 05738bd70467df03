// The library accounting_ui as the program registers it: the accounting's
// windows.
#pragma once

#include "framework/data/kxLibrary.h"

namespace accounting {

const TkxLibrary& UiLibrary();

} // namespace accounting
