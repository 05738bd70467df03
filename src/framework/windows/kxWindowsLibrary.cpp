#include "framework/windows/kxWindowsLibrary.h"

#include "framework/windows/kxWindowsSetup.h"

const TkxLibrary& FrameworkWindowsLibrary()
{
    static const TkxLibrary library{QStringLiteral("framework_windows"), nullptr, &InstallModuleHooks};
    return library;
}
