/*
 * Describes the customs windows to the program as one library record, with a name, a callback that
 * registers the window classes and the libraries it builds on. The registration serves windows
 * that are opened by class name, as TqzPR601 does with TqzPR610 and TqzPR601C through
 * CreateModule.
 */
#include "customs/ui/customsUiLibrary.h"

#include "accounting/ui/accountingUiLibrary.h"
#include "customs/customsLibrary.h"
#include "customs/ui/qzPR601.h"
#include "customs/ui/qzPR601A.h"
#include "customs/ui/qzPR601C.h"
#include "customs/ui/qzPR601E.h"
#include "customs/ui/qzPR610.h"
#include "customs/ui/qzPR652.h"
#include "documents/ui/documentsUiLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "stock/ui/stockUiLibrary.h"

namespace customs {

namespace {

void Register()
{
    // The deposit window with its invoicing dialog, and its search.
    RegisterModuleClass<TqzPR601>();
    RegisterModuleClass<TqzPR601A>();
    RegisterModuleClass<TqzPR601E>();
    RegisterModuleClass<TqzPR601C>();
    RegisterModuleClass<TqzPR610>();
    // The deposits' movements and inventory.
    RegisterModuleClass<TqzPR631>();
    RegisterModuleClass<TqzPR652>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    // Built on the first call rather than at program start, because its initializer calls the
    // other libraries' functions and must not depend on the order of static initialization.
    static const TkxLibrary library{QStringLiteral("customs_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &sales::UiLibrary(), &stock::UiLibrary(), &documents::UiLibrary(),
                                     &accounting::UiLibrary(), &FrameworkReportsUiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace customs
