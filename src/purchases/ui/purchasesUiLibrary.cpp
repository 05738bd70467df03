#include "purchases/ui/purchasesUiLibrary.h"

#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/ui/mastersUiLibrary.h"
#include "products/ui/productsUiLibrary.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/ui/qzPV002.h"
#include "purchases/ui/qzPV002M.h"
#include "purchases/ui/qzPV010.h"

namespace purchases {

namespace {

void Register()
{
    // The supplier card, the dialog of its model and the supplier search.
    RegisterModuleClass<TqzPV002>();
    RegisterModuleClass<TqzPV002M>();
    RegisterModuleClass<TqzPV010>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("purchases_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &masters::UiLibrary(), &products::UiLibrary(), &FrameworkReportsUiLibrary(),
                                     &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace purchases
