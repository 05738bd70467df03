// The library portfolio_ui as the program registers it: its windows (the payment methods and bill types).
#pragma once

#include "framework/data/kxLibrary.h"

namespace portfolio {

const TkxLibrary& UiLibrary();

} // namespace portfolio
