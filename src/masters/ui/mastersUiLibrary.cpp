#include "masters/ui/mastersUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/qzGN001.h"
#include "masters/ui/qzGN028.h"
#include "masters/ui/qzGN029.h"
#include "masters/ui/qzGN039.h"
#include "masters/ui/qzGN039B.h"
#include "masters/ui/qzGN900.h"

namespace masters {

namespace {

void Register()
{
    RegisterModuleClass<TqzGN900>(QStringLiteral("TqzGN900"));
    // Countries, postcodes, languages and translated texts.
    RegisterModuleClass<TqzGN001>(QStringLiteral("TqzGN001"));
    RegisterModuleClass<TqzGN028>(QStringLiteral("TqzGN028"));
    RegisterModuleClass<TqzGN029>(QStringLiteral("TqzGN029"));
    RegisterModuleClass<TqzGN039>(QStringLiteral("TqzGN039"));
    RegisterModuleClass<TqzGN039B>(QStringLiteral("TqzGN039B"));
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("masters_ui"), nullptr, &Register};
    return library;
}

} // namespace masters
