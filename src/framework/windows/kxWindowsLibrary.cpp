#include "framework/windows/kxWindowsLibrary.h"

#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBZoom.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsSetup.h"

namespace {

void RegisterWindowsLibrary()
{
    InstallModuleHooks();
    RegisterDataControlClasses();
    RegisterGridClasses();
    RegisterControlDesignProperties();
    RegisterDesignClasses();
    RegisterModuleClass<TkxDBZoomForm>(QStringLiteral("TkxDBZoomForm"));
}

} // namespace

const TkxLibrary& FrameworkWindowsLibrary()
{
    static const TkxLibrary library{QStringLiteral("framework_windows"), nullptr, &RegisterWindowsLibrary};
    return library;
}
