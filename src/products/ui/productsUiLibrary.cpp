#include "products/ui/productsUiLibrary.h"

#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "products/productsLibrary.h"
#include "products/ui/qzPR010.h"
#include "products/ui/qzPR009.h"
#include "products/ui/qzPR010M.h"
#include "products/ui/qzPR011.h"
#include "products/ui/qzPR012.h"
#include "products/ui/qzPR019.h"
#include "products/ui/qzPR022.h"
#include "products/ui/qzPR023.h"
#include "products/ui/qzPR023E.h"
#include "products/ui/qzPR040.h"
#include "products/ui/qzPR041.h"
#include "products/ui/qzPR042.h"
#include "products/ui/qzPR044.h"
#include "products/ui/qzPR110.h"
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
    // The product finder and explorer.
    RegisterModuleClass<TqzPR010>();
    RegisterModuleClass<TqzPR011>();
    // The product's quantity prices and supplier tariffs.
    RegisterModuleClass<TqzPR009>();
    RegisterModuleClass<TqzPR019>();
    // The products and stocks query, the finders by reference and of kits.
    RegisterModuleClass<TqzPR010M>();
    RegisterModuleClass<TqzPR012>();
    RegisterModuleClass<TqzPR110>();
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
