// Opening a module window from a data component: the edit action of a
// field that shows the detail rows of the current record (a warehouse's
// inspections, an inspection's analyses) in their window, modally, with the
// component as the window's link. The windows library installs the hook
// (kxWindowsSetup.h); without it nothing opens.
#pragma once

#include <QString>
#include <functional>

class QObject;

// Creates the window of the class with link as its caller, shows it
// modally and frees it.
using TkxShowLinkedModuleHook = std::function<void(const QString& className, QObject* link)>;
TkxShowLinkedModuleHook& ShowLinkedModuleHook();

// Shows the window through the hook; false when no hook is installed.
bool ShowLinkedModule(const QString& className, QObject* link);
