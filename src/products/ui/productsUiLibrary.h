// The library products_ui as the program registers it: the windows of the
// products.
#pragma once

#include "framework/data/kxLibrary.h"

namespace products {

const TkxLibrary& UiLibrary();

} // namespace products
