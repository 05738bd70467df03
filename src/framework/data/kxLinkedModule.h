// Opening a module window from a data component: the edit action of a
// field that shows the detail rows of the current record (a warehouse's
// inspections, an inspection's analyses) in their window, modally, with the
// component as the window's link; and picking several records in a search
// window. The windows library installs the hooks (kxWindowsSetup.h);
// without them nothing opens.
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

// Creates the window of the class with link as its caller, shows it
// modally and frees it.
using TkxShowLinkedModuleHook = std::function<void(const QString& className, QObject* link)>;
TkxShowLinkedModuleHook& ShowLinkedModuleHook();

// Shows the window through the hook; false when no hook is installed.
bool ShowLinkedModule(const QString& className, QObject* link);

// Picking several records at once: the window of the class, shown modally
// in "MS" mode, returns their keys joined by "|". The keys (empty ones
// left out), none when the window was cancelled or no hook is installed.
// Tests answer it with a script.
using TkxPickKeysHook = std::function<QStringList(const QString& className)>;
TkxPickKeysHook& PickKeysHook();
QStringList PickKeys(const QString& className);
