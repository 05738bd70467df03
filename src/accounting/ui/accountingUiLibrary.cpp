#include "accounting/ui/accountingUiLibrary.h"

#include "accounting/accountingLibrary.h"
#include "accounting/ui/qzZEVResultadoAsientos.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"

namespace accounting {

namespace {

void Register()
{
    // The entries a posting run generated.
    RegisterModuleClass<TqzZEVResultadoAsientos>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("accounting_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace accounting
