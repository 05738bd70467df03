// The library tax_ui as the program registers it: the windows of the VAT
// books.
#pragma once

#include "framework/data/kxLibrary.h"

namespace tax {

const TkxLibrary& UiLibrary();

} // namespace tax
