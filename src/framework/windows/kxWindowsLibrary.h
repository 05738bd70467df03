// The library framework_windows as the program registers it: the hooks
// through which data-side code opens module windows and folder browsers,
// and the data controls that stored designs may hold.
#pragma once

#include "framework/data/kxLibrary.h"

const TkxLibrary& FrameworkWindowsLibrary();
