// The module window unit, whole:
// - kxModulsForm.h: the module window TkxModuleForm, base of every screen,
//   its link record, the MDI area shown windows live in, the docked show;
// - kxModulsFactory.h: the class-name factory (RegisterModuleClass,
//   CreateModule, OpenModule, FreeModule) and the access check against the
//   module catalogue;
// - kxModulsStatusBar.h: the facade of the main status bar and the
//   progress window.
// Code that needs one part only may include that part.
#pragma once

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "framework/windows/kxModulsStatusBar.h"
