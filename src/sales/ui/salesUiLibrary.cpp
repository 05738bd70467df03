#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "sales/salesLibrary.h"
#include "sales/ui/qzGN040.h"
#include "sales/ui/qzGN045.h"
#include "sales/ui/qzVE801.h"
#include "sales/ui/qzVE901.h"
#include "sales/ui/qzVE902.h"
#include "sales/ui/qzVE903.h"

namespace sales {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN040>();
    RegisterModuleClass<TqzGN045>();
    RegisterModuleClass<TqzVE801>();
    RegisterModuleClass<TqzVE901>();
    RegisterModuleClass<TqzVE902>();
    RegisterModuleClass<TqzVE903>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("sales_ui"), nullptr, &Register,
                                    {&Library(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace sales
