/*
 * Describes the windows library in one record that holds its name, its registration function and
 * the data and reports libraries it lists beside it. The registration function first installs the
 * hooks, then registers the control classes and their design properties, and last the module
 * windows.
 */
#include "framework/windows/kxWindowsLibrary.h"

#include "framework/data/kxDataLibrary.h"
#include "framework/reports/kxReportsLibrary.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDBZoom.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxDesignControls.h"
#include "framework/windows/kxDlgGoto.h"
#include "framework/windows/kxExecutGui.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModelList.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxStdCtrls.h"
#include "framework/windows/kxUMFInc.h"
#include "framework/windows/kxWindowsSetup.h"
#include "framework/windows/qzGN101.h"

namespace {

void RegisterWindowsLibrary()
{
    InstallModuleHooks();
    InstallExecuteHooks();
    InstallIncidenceHooks();
    RegisterDataControlClasses();
    RegisterGridClasses();
    RegisterControlDesignProperties();
    RegisterDesignClasses();
    RegisterStandardControlClasses();
    // Module windows are registered by type, so a new window of this kind needs its own line here.
    RegisterModuleClass<TqzGN101>();
    RegisterModuleClass<TkxDBZoomForm>();
    RegisterModuleClass<TkxModelList>();
    RegisterModuleClass<TkxFormGotoRecord>();
}

} // namespace

const TkxLibrary& FrameworkWindowsLibrary()
{
    // Built on the first call and shared by later ones, so the returned reference stays valid
    // until the program ends.
    static const TkxLibrary library{QStringLiteral("framework_windows"), nullptr, &RegisterWindowsLibrary,
                                    {&FrameworkDataLibrary(), &FrameworkReportsLibrary()}};
    return library;
}
