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
#include "products/ui/qzPR002.h"
#include "products/ui/qzPR002D.h"
#include "products/ui/qzPR002E.h"
#include "products/ui/qzPR002F.h"
#include "products/ui/qzPR002FU.h"
#include "products/ui/qzPR002M.h"
#include "products/ui/qzPR002VA.h"
#include "products/ui/qzPR002VD.h"
#include "products/ui/qzPR002VS.h"
#include "products/ui/qzPR002VT.h"
#include "products/ui/qzPR002VU.h"
#include "products/ui/qzPR035.h"
#include "products/ui/qzPR035A.h"
#include "products/ui/qzPR035B.h"
#include "products/ui/qzPR003.h"
#include "products/ui/qzPR004.h"
#include "products/ui/qzPR004B.h"
#include "products/ui/qzPR006.h"
#include "products/ui/qzPR007.h"
#include "products/ui/qzPR032.h"
#include "products/ui/qzDetalleStock.h"
#include "products/ui/qzPR034.h"
#include "products/ui/qzPR036.h"
#include "products/ui/qzPR102.h"
#include "products/ui/qrConjuntosAlergenos.h"
#include "products/ui/qrConjuntosEscandallo.h"
#include "products/ui/qzPR050.h"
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
#include "products/ui/qzPR101.h"
#include "products/ui/qzPR101D.h"
#include "products/ui/qzPR002X.h"
#include "products/ui/qzPR110.h"
#include "products/ui/qzPR010E.h"
#include "products/ui/qzPR051.h"
#include "products/ui/qzPR051I.h"
#include "products/ui/qzPR051Secciones.h"
#include "products/ui/qzPR052.h"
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
    // The product card with its copy, duplication and statistics windows.
    RegisterModuleClass<TqzPR002>();
    RegisterModuleClass<TqzPR002M>();
    RegisterModuleClass<TqzPR002D>();
    RegisterModuleClass<TqzPR002E>();
    // Variants: the definition with the values of each dimension, the
    // variant grids (prices, stocks, the selector), the templates with
    // their finder and the values of each dimension.
    RegisterModuleClass<TqzPR002VD>();
    RegisterModuleClass<TqzPR002VA1>();
    RegisterModuleClass<TqzPR002VA2>();
    RegisterModuleClass<TqzPR002VA3>();
    RegisterModuleClass<TqzPR002VT>();
    RegisterModuleClass<TqzPR002VS>();
    RegisterModuleClass<TqzPR002VU>();
    // The stock of a product per batch, the batch picker of the documents.
    RegisterModuleClass<TqzPR002F>();
    RegisterModuleClass<TqzPR002FU>();
    RegisterModuleClass<TqzPR035>();
    RegisterModuleClass<TqzPR035B>();
    RegisterModuleClass<TqzPR035D1>();
    RegisterModuleClass<TqzPR035D2>();
    RegisterModuleClass<TqzPR035D3>();
    // The product finder and explorer.
    RegisterModuleClass<TqzPR010>();
    RegisterModuleClass<TqzPR011>();
    // The product's quantity prices and supplier tariffs.
    RegisterModuleClass<TqzPR009>();
    RegisterModuleClass<TqzPR019>();
    // The detail grids of a product and the small masters around it: units,
    // categories and their finder, special tariffs, notes, stocks per
    // warehouse, seasons, kit components, and the purchase history.
    RegisterModuleClass<TqzPR003>();
    RegisterModuleClass<TqzPR004>();
    RegisterModuleClass<TqzPR004B>();
    RegisterModuleClass<TqzPR006>();
    RegisterModuleClass<TqzPR007>();
    RegisterModuleClass<TqzPR032E>();
    // "Stocks": its tabs per warehouse, per batch (and per variant, above).
    RegisterModuleClass<TqzPR032>();
    RegisterModuleClass<TqzPR032S>();
    RegisterModuleClass<TqzPR032L>();
    // The detail lists of a stock figure: what is to be received, the
    // movements.
    RegisterModuleClass<TqzPR002R>();
    RegisterModuleClass<TqzPR002S>();
    RegisterModuleClass<TqzPR034>();
    RegisterModuleClass<TqzPR002HC>();
    RegisterModuleClass<TqzPR036>();
    RegisterModuleClass<TqzPR102>();
    RegisterModuleClass<TqzPR050>();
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
    // The products and stocks query, the finders by reference and of kits.
    RegisterModuleClass<TqzPR010M>();
    RegisterModuleClass<TqzPR012>();
    RegisterModuleClass<TqzPR110>();
    // The measures dialog of the name searches by measures.
    RegisterModuleClass<TqzPR010E>();
    // The kit window, the kit duplication and the where-used window.
    RegisterModuleClass<TqzPR101>();
    RegisterModuleClass<TqzPR101D>();
    RegisterModuleClass<TqzPR002X>();
    // The kit cost breakdown and the kit allergen reports.
    RegisterModuleClass<TqzPR120>();
    RegisterModuleClass<TqzPR101I>();
    RegisterModuleClass<TqzPR121>();
    RegisterModuleClass<TqzPR122>();
    // The technical sheet's section grids and pictures, docked by the
    // sheet window's design.
    RegisterModuleClass<TqzPR051DE>();
    RegisterModuleClass<TqzPR051IN>();
    RegisterModuleClass<TqzPR051PP>();
    RegisterModuleClass<TqzPR051CL>();
    RegisterModuleClass<TqzPR051GS>();
    RegisterModuleClass<TqzPR051CO>();
    RegisterModuleClass<TqzPR051CF>();
    RegisterModuleClass<TqzPR051CM>();
    RegisterModuleClass<TqzPR051UC>();
    RegisterModuleClass<TqzPR051EN>();
    RegisterModuleClass<TqzPR051EM>();
    RegisterModuleClass<TqzPR051PA>();
    RegisterModuleClass<TqzPR051AL>();
    RegisterModuleClass<TqzPR051IE>();
    RegisterModuleClass<TqzPR051IC>();
    RegisterModuleClass<TqzPR051ON>();
    RegisterModuleClass<TqzPR051AN>();
    RegisterModuleClass<TqzPR051I>();
    RegisterModuleClass<TqzPR051IL>();
    RegisterModuleClass<TqzPR051IP>();
    RegisterModuleClass<TqzPR051IIN>();
    // The sheet window and its new-revision dialog.
    RegisterModuleClass<TqzPR051>();
    RegisterModuleClass<TqzPR051D>();
    // The technical-sheet listing.
    RegisterModuleClass<TqzPR052>();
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
