#include "masters/ui/mastersUiLibrary.h"

#include "framework/windows/kxModulsFactory.h"
#include "masters/ui/qzGN001.h"
#include "masters/ui/qzGN002.h"
#include "masters/ui/qzGN002T.h"
#include "masters/ui/qzGN002S.h"
#include "masters/ui/qzGN003.h"
#include "masters/ui/qzGN016.h"
#include "masters/ui/qzGN034.h"
#include "masters/ui/qzGN037.h"
#include "masters/ui/qzGN051.h"
#include "masters/ui/qzGN042.h"
#include "masters/ui/qzGN043.h"
#include "masters/ui/qzGN048.h"
#include "masters/ui/qzGN049.h"
#include "masters/ui/qzGN050.h"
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
#include "masters/ui/qzGN039.h"
#include "masters/ui/qzGN039B.h"
#include "masters/ui/qzGN053.h"
#include "masters/ui/qzGN900.h"

namespace masters {

namespace {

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
    // Carriers, routes, zones, freight terms, units, pallets; foreign-trade codes.
    RegisterModuleClass<TqzGN002>(QStringLiteral("TqzGN002"));
    RegisterModuleClass<TqzGN002T>(QStringLiteral("TqzGN002T"));
    RegisterModuleClass<TqzGN002S>(QStringLiteral("TqzGN002S"));
    RegisterModuleClass<TqzGN003>(QStringLiteral("TqzGN003"));
    RegisterModuleClass<TqzGN016>(QStringLiteral("TqzGN016"));
    RegisterModuleClass<TqzGN034>(QStringLiteral("TqzGN034"));
    RegisterModuleClass<TqzGN037>(QStringLiteral("TqzGN037"));
    RegisterModuleClass<TqzGN051>(QStringLiteral("TqzGN051"));
    RegisterModuleClass<TqzGN042>(QStringLiteral("TqzGN042"));
    RegisterModuleClass<TqzGN043>(QStringLiteral("TqzGN043"));
    RegisterModuleClass<TqzGN048>(QStringLiteral("TqzGN048"));
    RegisterModuleClass<TqzGN049>(QStringLiteral("TqzGN049"));
    RegisterModuleClass<TqzGN050>(QStringLiteral("TqzGN050"));
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("masters_ui"), nullptr, &Register};
    return library;
}

} // namespace masters
