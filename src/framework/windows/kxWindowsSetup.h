// Connects the non-visual framework to its windows: the hooks through which
// data-side code opens module windows and shows the folder browser.
#pragma once

// Called once by the main window at start-up.
void InstallModuleHooks();
