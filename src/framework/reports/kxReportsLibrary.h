// The library framework_reports as the program registers it.
#pragma once

#include "framework/data/kxLibrary.h"

const TkxLibrary& FrameworkReportsLibrary();
