// The library services_ui as the program registers it: a customer's prices
// of the workshop operations (VE013).
#pragma once

#include "framework/data/kxLibrary.h"

namespace services {

const TkxLibrary& UiLibrary();

} // namespace services
