/*
 * Describes the library masters_ui: its name, the function that registers its windows and the
 * libraries it refers to. UiLibrary hands out one shared description holding a pointer to
 * Register; whoever calls that pointer gets the window classes registered in groups, two of them
 * through helper functions. Windows registered here can then be opened from code that knows only a
 * class name as text, as the carriers window does with its tariffs.
 */
#include "masters/ui/mastersUiLibrary.h"

#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "masters/dmPersonal.h"
#include "masters/mastersLibrary.h"
#include "masters/ui/qzGN001.h"
#include "masters/ui/qzGN002.h"
#include "masters/ui/qzGN002S.h"
#include "masters/ui/qzGN002T.h"
#include "masters/ui/qzGN003.h"
#include "masters/ui/qzGN004.h"
#include "masters/ui/qzGN008.h"
#include "masters/ui/qzGN009.h"
#include "masters/ui/qzGN010.h"
#include "masters/ui/qzGN012.h"
#include "masters/ui/qzGN012A.h"
#include "masters/ui/qzGN013.h"
#include "masters/ui/qzGN013A.h"
#include "masters/ui/qzGN014.h"
#include "masters/ui/qzGN014A.h"
#include "masters/ui/qzGN014B.h"
#include "masters/ui/qzGN014I.h"
#include "masters/ui/qzGN015.h"
#include "masters/ui/qzGN016.h"
#include "masters/ui/qzGN017.h"
#include "masters/ui/qzGN018.h"
#include "masters/ui/qzGN019.h"
#include "masters/ui/qzGN020.h"
#include "masters/ui/qzGN021.h"
#include "masters/ui/qzGN022.h"
#include "masters/ui/qzGN026.h"
#include "masters/ui/qzGN027.h"
#include "masters/ui/qzGN028.h"
#include "masters/ui/qzGN029.h"
#include "masters/ui/qzGN030.h"
#include "masters/ui/qzGN031.h"
#include "masters/ui/qzGN032.h"
#include "masters/ui/qzGN033.h"
#include "masters/ui/qzGN034.h"
#include "masters/ui/qzGN035.h"
#include "masters/ui/qzGN036.h"
#include "masters/ui/qzGN037.h"
#include "masters/ui/qzGN038.h"
#include "masters/ui/qzGN039.h"
#include "masters/ui/qzGN039B.h"
#include "masters/ui/qzGN041.h"
#include "masters/ui/qzGN042.h"
#include "masters/ui/qzGN043.h"
#include "masters/ui/qzGN044.h"
#include "masters/ui/qzGN046.h"
#include "masters/ui/qzGN047.h"
#include "masters/ui/qzGN048.h"
#include "masters/ui/qzGN049.h"
#include "masters/ui/qzGN050.h"
#include "masters/ui/qzGN051.h"
#include "masters/ui/qzGN052.h"
#include "masters/ui/qzGN053.h"
#include "masters/ui/qzGN054.h"
#include "masters/ui/qzGN055.h"
#include "masters/ui/qzGN056.h"
#include "masters/ui/qzGN087.h"
#include "masters/ui/qzGN088.h"
#include "masters/ui/qzGN900.h"
#include "masters/ui/qzGN910.h"
#include "masters/ui/qzRHEstados.h"
#include "products/productsLibrary.h"

namespace masters {

namespace {

// Warehouses, analysis codes, allergens, hazard classes and the code
// tables of the technical sheets.
void RegisterProductSideWindows()
{
    // The class is given as a type, so a misspelt window stops the build here, whereas a misspelt
    // text passed to CreateModule compiles and shows up only at run time.
    RegisterModuleClass<TqzGN014>();
    RegisterModuleClass<TqzGN014B>();
    RegisterModuleClass<TqzGN014I>();
    RegisterModuleClass<TqzGN014A>();
    RegisterModuleClass<TqzGN015>();
    // The one registration that passes a name of its own. The text comes from kEstadosModule, so
    // code that opens this window by name should use that constant. fromLatin1 turns each byte
    // into one character, so UTF-8 accents in the constant would come out wrong.
    RegisterModuleClass<TqzRHEstados>(QString::fromLatin1(kEstadosModule));
    RegisterModuleClass<TqzGN087>();
    RegisterModuleClass<TqzGN088>();
    RegisterModuleClass<TqzGN910>();
    // No include above bears this class's name; its declaration arrives through one of the other
    // headers, so removing an include that looks unrelated can break this line.
    RegisterModuleClass<TqzGN911>();
    RegisterModuleClass<TqzGN038>();
    RegisterModuleClass<TqzGN047>();
    RegisterModuleClass<TqzGN052>();
    RegisterModuleClass<TqzGN054>();
    RegisterModuleClass<TqzGN055>();
    RegisterModuleClass<TqzGN056>();
}

// Banks by BIC, counters and e-mail texts.
void RegisterBankAndCounterWindows()
{
    // Runs as the last step of Register, after the carrier and foreign-trade windows.
    RegisterModuleClass<TqzGN031>();
    RegisterModuleClass<TqzGN044>();
    RegisterModuleClass<TqzGN046>();
}

// Private to this file and reached through the pointer that UiLibrary stores, so nothing here runs
// merely because the description was built. A new window needs two edits: its include above and a
// line here or in one of the two helpers.
void Register()
{
    RegisterModuleClass<TqzGN900>();
    RegisterModuleClass<TqzGN008>();
    RegisterModuleClass<TqzGN009>();
    RegisterModuleClass<TqzGN010>();
    RegisterModuleClass<TqzGN012>();
    RegisterModuleClass<TqzGN012A>();
    RegisterModuleClass<TqzGN013>();
    RegisterModuleClass<TqzGN013A>();
    RegisterModuleClass<TqzGN030>();
    RegisterModuleClass<TqzGN053>();
    // Countries, postcodes, languages and translated texts.
    RegisterModuleClass<TqzGN001>();
    RegisterModuleClass<TqzGN028>();
    RegisterModuleClass<TqzGN029>();
    RegisterModuleClass<TqzGN039>();
    RegisterModuleClass<TqzGN039B>();
    // The helper adds its group at this point, between the country windows and the commercial
    // masters.
    RegisterProductSideWindows();
    // Tariffs, centres, classification keys and the other commercial masters.
    RegisterModuleClass<TqzGN004>();
    RegisterModuleClass<TqzGN017>();
    RegisterModuleClass<TqzGN018>();
    RegisterModuleClass<TqzGN019>();
    RegisterModuleClass<TqzGN020>();
    RegisterModuleClass<TqzGN021>();
    RegisterModuleClass<TqzGN022>();
    RegisterModuleClass<TqzGN026>();
    RegisterModuleClass<TqzGN027>();
    RegisterModuleClass<TqzGN032>();
    RegisterModuleClass<TqzGN033>();
    RegisterModuleClass<TqzGN035>();
    RegisterModuleClass<TqzGN036>();
    RegisterModuleClass<TqzGN041>();
    // Carriers, routes, zones, freight terms, units, pallets; foreign-trade codes.
    RegisterModuleClass<TqzGN002>();
    // TqzGN002::ShowTariffs asks CreateModule for this class by the text "TqzGN002T" and does not
    // include its header. Renaming the class therefore means changing that text too, and the
    // compiler will not point it out.
    RegisterModuleClass<TqzGN002T>();
    RegisterModuleClass<TqzGN002S>();
    RegisterModuleClass<TqzGN003>();
    RegisterModuleClass<TqzGN016>();
    RegisterModuleClass<TqzGN034>();
    RegisterModuleClass<TqzGN037>();
    RegisterModuleClass<TqzGN051>();
    RegisterModuleClass<TqzGN042>();
    RegisterModuleClass<TqzGN043>();
    RegisterModuleClass<TqzGN048>();
    RegisterModuleClass<TqzGN049>();
    RegisterModuleClass<TqzGN050>();
    RegisterBankAndCounterWindows();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid and later calls get the same object; C++ also makes this first construction
    // thread-safe. The four other accessors run while the object is being built: none of them may
    // lead back to UiLibrary, because re-entering the initialisation of a local static is
    // undefined.
    static const TkxLibrary library{QStringLiteral("masters_ui"), nullptr, &Register,
                                    {&Library(), &products::Library(), &FrameworkReportsUiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace masters
