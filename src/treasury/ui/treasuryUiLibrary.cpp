#include "treasury/ui/treasuryUiLibrary.h"

#include "accounting/ui/accountingUiLibrary.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "treasury/treasuryLibrary.h"

namespace treasury {

namespace {

void Register()
{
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
