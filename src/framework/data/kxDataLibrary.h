// The library framework_data as the program registers it: the framework's
// own tables and data components.
#pragma once

#include "framework/data/kxLibrary.h"

const TkxLibrary& FrameworkDataLibrary();
