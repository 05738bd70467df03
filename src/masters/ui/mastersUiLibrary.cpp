#include "masters/ui/mastersUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/qzGN001.h"
#include "masters/ui/qzGN005.h"
#include "masters/ui/qzGN007.h"
#include "masters/ui/qzGN008.h"
#include "masters/ui/qzGN009.h"
#include "masters/ui/qzGN010.h"
#include "masters/ui/qzGN012.h"
#include "masters/ui/qzGN012A.h"
#include "masters/ui/qzGN013.h"
#include "masters/ui/qzGN013A.h"
#include "masters/ui/qzGN028.h"
#include "masters/ui/qzGN029.h"
#include "masters/ui/qzGN030.h"
#include "masters/ui/qzGN031.h"
#include "masters/ui/qzGN039.h"
#include "masters/ui/qzGN039B.h"
#include "masters/ui/qzGN044.h"
#include "masters/ui/qzGN046.h"
#include "masters/ui/qzGN053.h"
#include "masters/ui/qzGN900.h"

namespace masters {

namespace {

// Banks by BIC, payment methods, bill types, counters and e-mail texts.
void RegisterBankAndCounterWindows()
{
    RegisterModuleClass<TqzGN005>(QStringLiteral("TqzGN005"));
    RegisterModuleClass<TqzGN007>(QStringLiteral("TqzGN007"));
    RegisterModuleClass<TqzGN031>(QStringLiteral("TqzGN031"));
    RegisterModuleClass<TqzGN044>(QStringLiteral("TqzGN044"));
    RegisterModuleClass<TqzGN046>(QStringLiteral("TqzGN046"));
}

void Register()
{
    RegisterModuleClass<TqzGN900>(QStringLiteral("TqzGN900"));
    RegisterModuleClass<TqzGN008>(QStringLiteral("TqzGN008"));
    RegisterModuleClass<TqzGN009>(QStringLiteral("TqzGN009"));
    RegisterModuleClass<TqzGN010>(QStringLiteral("TqzGN010"));
    RegisterModuleClass<TqzGN012>(QStringLiteral("TqzGN012"));
    RegisterModuleClass<TqzGN012A>(QStringLiteral("TqzGN012A"));
    RegisterModuleClass<TqzGN013>(QStringLiteral("TqzGN013"));
    RegisterModuleClass<TqzGN013A>(QStringLiteral("TqzGN013A"));
    RegisterModuleClass<TqzGN030>(QStringLiteral("TqzGN030"));
    RegisterModuleClass<TqzGN053>(QStringLiteral("TqzGN053"));
    // Countries, postcodes, languages and translated texts.
    RegisterModuleClass<TqzGN001>(QStringLiteral("TqzGN001"));
    RegisterModuleClass<TqzGN028>(QStringLiteral("TqzGN028"));
    RegisterModuleClass<TqzGN029>(QStringLiteral("TqzGN029"));
    RegisterModuleClass<TqzGN039>(QStringLiteral("TqzGN039"));
    RegisterModuleClass<TqzGN039B>(QStringLiteral("TqzGN039B"));
    RegisterBankAndCounterWindows();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("masters_ui"), nullptr, &Register};
    return library;
}

} // namespace masters
