#include "framework/windows/kxWindowsLibrary.h"

#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxWindowsSetup.h"

namespace {

void RegisterWindowsLibrary()
{
    InstallModuleHooks();
    RegisterDataControlClasses();
    RegisterControlDesignProperties();
    RegisterDesignClasses();
}

} // namespace

const TkxLibrary& FrameworkWindowsLibrary()
{
    static const TkxLibrary library{QStringLiteral("framework_windows"), nullptr, &RegisterWindowsLibrary};
    return library;
}
