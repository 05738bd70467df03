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
#include "products/ui/qzPR008.h"
#include "products/ui/qzPR008I.h"
#include "products/ui/qzPR013.h"
#include "products/ui/qzPR014.h"
#include "products/ui/qzPR015.h"
#include "products/ui/qzPR016.h"
#include "products/ui/qzPR017.h"
#include "products/ui/qzPR018.h"
#include "products/ui/qzPR020.h"
#include "products/ui/qzPR021.h"
#include "products/ui/qzPR024.h"
#include "products/ui/qzPR025.h"
#include "products/ui/qzPR026.h"
#include "products/ui/qzPR027.h"
#include "products/ui/qzPR028.h"
#include "products/ui/qzPR029.h"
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
    // A product's picture, picture file, links, translations, phases,
    // allergens and phytosanitary classes; the attribute masters, the
    // manufacturers and product types; the product and EAN listings.
    RegisterModuleClass<TqzPR008>();
    RegisterModuleClass<TqzPR008I>();
    RegisterModuleClass<TqzPR013>();
    RegisterModuleClass<TqzPR018>();
    RegisterModuleClass<TqzPR027>();
    RegisterModuleClass<TqzPR028>();
    RegisterModuleClass<TqzPR029>();
    RegisterModuleClass<TqzPR014>();
    RegisterModuleClass<TqzPR015>();
    RegisterModuleClass<TqzPR016>();
    RegisterModuleClass<TqzPR017>();
    RegisterModuleClass<TqzPR024>();
    RegisterModuleClass<TqzPR025>();
    RegisterModuleClass<TqzPR026>();
    RegisterModuleClass<TqzPR020>();
    RegisterModuleClass<TqzPR021>();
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
