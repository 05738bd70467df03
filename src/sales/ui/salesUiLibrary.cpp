#include "sales/ui/salesUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "sales/ui/qzGN040.h"
#include "sales/ui/qzGN045.h"

namespace sales {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN040>(QStringLiteral("TqzGN040"));
    RegisterModuleClass<TqzGN045>(QStringLiteral("TqzGN045"));
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("sales_ui"), nullptr, &Register};
    return library;
}

} // namespace sales
