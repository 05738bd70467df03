#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qzGN040.h"
#include "sales/ui/qzGN045.h"

namespace sales {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN040>();
    RegisterModuleClass<TqzGN045>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("sales_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace sales
