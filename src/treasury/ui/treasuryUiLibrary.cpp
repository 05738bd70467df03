#include "treasury/ui/treasuryUiLibrary.h"

#include "accounting/ui/accountingUiLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "treasury/treasuryLibrary.h"
#include "treasury/ui/qzCA001.h"
#include "treasury/ui/qzCA003.h"
#include "treasury/ui/qzCA003M.h"
#include "treasury/ui/qzCA005.h"
#include "treasury/ui/qzCA400Base.h"
#include "treasury/ui/qzCA401.h"
#include "treasury/ui/qzCA401D.h"
#include "treasury/ui/qzCA620.h"
#include "treasury/ui/qzCA643.h"
#include "treasury/ui/qzCA644.h"
#include "treasury/ui/qzCA701.h"
#include "treasury/ui/qzCA702.h"

namespace treasury {

namespace {

void Register()
{
    // The bill to pay and to collect, with the dialogs of their
    // collection or payment and of a return unpaid.
    RegisterModuleClass<TqzCA401>();
    RegisterModuleClass<TqzCA601>();
    RegisterModuleClass<TqzCA401D>();
    RegisterModuleClass<TqzCA401I>();
    // The bank card and listing, and the bill finders.
    RegisterModuleClass<TqzCA001>();
    RegisterModuleClass<TqzCA003>();
    RegisterModuleClass<TqzCA003M>();
    RegisterModuleClass<TqzCA005>();
    RegisterModuleClass<TqzCA402>();
    RegisterModuleClass<TqzCA602>();
    // The bill utilities: cancel chosen bills, delete cancelled ones.
    RegisterModuleClass<TqzCA702>();
    RegisterModuleClass<TqzCA701>();
    // The collected bills to register unpaid.
    RegisterModuleClass<TqzCA643>();
    // The cash desk's bill selections.
    RegisterModuleClass<TqzCA644>();
    RegisterModuleClass<TqzCA644C>();
    RegisterModuleClass<TqzCA644P>();
    // The receivables portfolio listed.
    RegisterModuleClass<TqzCA620>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("treasury_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &accounting::UiLibrary(), &FrameworkReportsUiLibrary(),
                                     &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace treasury
