#include "framework/windows/kxWindowsLibrary.h"

#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxExecutGui.h"
#include "framework/windows/kxWindowsSetup.h"

namespace {

void RegisterWindowsLibrary()
{
    InstallModuleHooks();
    InstallExecuteHooks();
    RegisterDataControlClasses();
}

} // namespace

const TkxLibrary& FrameworkWindowsLibrary()
{
    static const TkxLibrary library{QStringLiteral("framework_windows"), nullptr, &RegisterWindowsLibrary};
    return library;
}
