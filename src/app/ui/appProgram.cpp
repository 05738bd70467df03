#include "app/ui/appProgram.h"

#include "app/appLibrary.h"
#include "app/ui/appUiLibrary.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/reports/kxReportsLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/mastersLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "portfolio/portfolioLibrary.h"
#include "products/productsLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "sales/salesLibrary.h"

namespace app {

const TkxLibraryList& ProgramLibraries()
{
    static const TkxLibraryList libraries{
        &FrameworkDataLibrary(), &FrameworkReportsLibrary(), &FrameworkWindowsLibrary(),
        &FrameworkReportsUiLibrary(),
        &masters::Library(),     &products::Library(),    &sales::Library(),
        &portfolio::Library(),   &purchases::Library(),   &masters::UiLibrary(),
        &Library(),              &UiLibrary(),
    };
    return libraries;
}

} // namespace app
