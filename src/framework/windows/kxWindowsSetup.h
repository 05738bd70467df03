// Connects the non-visual framework to its windows: the hooks through which
// data-side code opens module windows and shows the folder browser.
#pragma once

// Called once at start-up, by the registration of framework_windows
// (kxWindowsLibrary.h).
void InstallModuleHooks();
