#include "products/ui/productsUiLibrary.h"

#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "products/productsLibrary.h"
#include "products/ui/qzPR022.h"
#include "products/ui/qzPR023.h"
#include "products/ui/qzPR023E.h"
#include "products/ui/qzPR040.h"
#include "products/ui/qzPR041.h"
#include "products/ui/qzPR042.h"
#include "products/ui/qzPR044.h"
#include "products/ui/qzPR003.h"
#include "products/ui/qzPR004.h"
#include "products/ui/qzPR004B.h"
#include "products/ui/qzPR006.h"
#include "products/ui/qzPR007.h"
#include "products/ui/qzPR032E.h"
#include "products/ui/qzPR034.h"
#include "products/ui/qzPR036.h"
#include "products/ui/qzPR102.h"
#include "purchases/purchasesLibrary.h"
#include "stock/stockLibrary.h"

namespace products {

namespace {

void Register()
{
    // Listings and labels.
    RegisterModuleClass<TqzPR022>();
    RegisterModuleClass<TqzPR023>();
    RegisterModuleClass<TqzPR023E>();
    // Utilities: the bulk tariff raises, the EAN generation and the manual
    // tariff review.
    RegisterModuleClass<TqzPR040>();
    RegisterModuleClass<TqzPR041>();
    RegisterModuleClass<TqzPR042>();
    RegisterModuleClass<TqzPR044>();
    // The detail grids of a product and the small masters around it: units,
    // categories and their finder, special tariffs, notes, stocks per
    // warehouse, seasons, kit components, and the purchase history.
    RegisterModuleClass<TqzPR003>();
    RegisterModuleClass<TqzPR004>();
    RegisterModuleClass<TqzPR004B>();
    RegisterModuleClass<TqzPR006>();
    RegisterModuleClass<TqzPR007>();
    RegisterModuleClass<TqzPR032E>();
    RegisterModuleClass<TqzPR034>();
    RegisterModuleClass<TqzPR002HC>();
    RegisterModuleClass<TqzPR036>();
    RegisterModuleClass<TqzPR102>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("products_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &stock::Library(), &purchases::Library(), &FrameworkReportsUiLibrary(),
                                     &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace products
