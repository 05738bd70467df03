#include "masters/ui/mastersUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/qzGN900.h"

namespace masters {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN900>(QStringLiteral("TqzGN900"));
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("masters_ui"), nullptr, &Register};
    return library;
}

} // namespace masters
