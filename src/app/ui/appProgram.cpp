#include "app/ui/appProgram.h"

#include "accounting/accountingLibrary.h"
#include "app/appLibrary.h"
#include "app/ui/appUiLibrary.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/reports/kxReportsLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/mastersLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/ui/portfolioUiLibrary.h"
#include "products/productsLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "sales/salesLibrary.h"
#include "sales/ui/salesUiLibrary.h"

namespace app {

const TkxLibraryList& ProgramLibraries()
{
    static const TkxLibraryList libraries{
        &FrameworkDataLibrary(), &FrameworkReportsLibrary(), &FrameworkWindowsLibrary(),
        &FrameworkReportsUiLibrary(),
        &masters::Library(),     &products::Library(),    &portfolio::Library(),
        &sales::Library(),       &purchases::Library(),   &accounting::Library(),
        &masters::UiLibrary(),   &portfolio::UiLibrary(), &sales::UiLibrary(),
        &Library(),              &UiLibrary(),
    };
    return libraries;
}

} // namespace app
