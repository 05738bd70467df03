#include "stock/ui/stockUiLibrary.h"

#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "stock/stockLibrary.h"
#include "stock/ui/qzPR310.h"
#include "stock/ui/qzPR311.h"
#include "stock/ui/qzPR321.h"
#include "stock/ui/qzPR322.h"
#include "stock/ui/qzPR312.h"
#include "stock/ui/qzPR320.h"
#include "stock/ui/qzPR320R.h"
#include "stock/ui/qzPR335.h"
#include "stock/ui/qzPR335B.h"
#include "stock/ui/qzPR905.h"
#include "stock/ui/qzPR903.h"
#include "stock/ui/qzPR030.h"
#include "stock/ui/qzPR341.h"
#include "stock/ui/qzPR351.h"
#include "stock/ui/qzPR360.h"
#include "stock/ui/qzPR362.h"
#include "stock/ui/qzPR373.h"
#include "stock/ui/qzPR355.h"
#include "stock/ui/qzPR355T.h"
#include "stock/ui/qzPR354.h"
#include "stock/ui/qzPR358.h"
#include "stock/ui/qzPR374.h"
#include "stock/ui/qzPR586.h"
#include "stock/ui/qzPR335EM.h"
#include "stock/ui/qzPR335EMC.h"
#include "stock/ui/qzPR335EMPL.h"
#include "stock/ui/qzPR336.h"
#include "stock/ui/qzPR335I.h"
#include "stock/ui/qzPR363.h"
#include "stock/ui/qzPR030P.h"
#include "stock/ui/qzGN014P.h"
#include "stock/ui/qzPR359.h"
#include "stock/ui/qzPR365.h"
#include "stock/ui/qzPR338.h"

namespace stock {

namespace {

void Register()
{
    // Entries and exits: the journal, its find window and listing.
    RegisterModuleClass<TqzPR310>();
    RegisterModuleClass<TqzPR311>();
    RegisterModuleClass<TqzPR312>();
    // Regularisations: the journal, its find window, listing and the
    // wizard of the products to count.
    RegisterModuleClass<TqzPR320>();
    RegisterModuleClass<TqzPR321>();
    RegisterModuleClass<TqzPR322>();
    RegisterModuleClass<TqzPR320R>();
    // Warehouse transfers: the transfer window, its preparation for
    // shipping and its find window.
    RegisterModuleClass<TqzPR335>();
    RegisterModuleClass<TqzPR337>();
    RegisterModuleClass<TqzPR335B>();
    // The product list for the hand-held reader.
    RegisterModuleClass<TqzPR905>();
    // The cost recalculation with its log window, the database's two
    // recalculations and the rebuild of the kept stock totals.
    RegisterModuleClass<TqzPR903>();
    RegisterModuleClass<TqzPR903L>();
    RegisterModuleClass<TqzPR902>();
    RegisterModuleClass<TqzPR901>();
    // The product's stock ledger.
    RegisterModuleClass<TqzPR030>();
    // The stock reports: the movement journal, the valued inventory, the
    // batch inventories and the inventory by variant.
    RegisterModuleClass<TqzPR341>();
    RegisterModuleClass<TqzPR351>();
    RegisterModuleClass<TqzPR360>();
    RegisterModuleClass<TqzPR362>();
    RegisterModuleClass<TqzPR373>();
    // The batch inventories with the transfer they generate.
    RegisterModuleClass<TqzPR355>();
    RegisterModuleClass<TqzPR355A>();
    RegisterModuleClass<TqzPR355T>();
    // The products without movement with their options, and the stock-outs.
    RegisterModuleClass<TqzPR357>();
    RegisterModuleClass<TqzPR354>();
    RegisterModuleClass<TqzPR358>();
    // The physical inventory.
    RegisterModuleClass<TqzPR374>();
    // The movements per period, also under the name the planning lists open.
    RegisterModuleClass<TqzPR586>();
    RegisterModuleClass<TqzPR586DD>();
    // The packages of a transfer and what each one carries (opened by
    // class from the transfer windows and from each other).
    RegisterModuleClass<TqzPR335EM>();
    RegisterModuleClass<TqzPR335EMC>();
    RegisterModuleClass<TqzPR335EMPL>();
    // The transfers' listing.
    RegisterModuleClass<TqzPR336>();
    // The transfer document.
    RegisterModuleClass<TqzPR335I>();
    // What to replenish.
    RegisterModuleClass<TqzPR363>();
    // The print and export of the product's stock ledger.
    RegisterModuleClass<TqzPR030P>();
    // The warehouse picker.
    RegisterModuleClass<TqzGN014P>();
    // The manual costs of a product's batches.
    RegisterModuleClass<TqzPR359>();
    RegisterModuleClass<TqzPR359A>();
    // The batch blocks with their history and the search of blocked batches.
    RegisterModuleClass<TqzPR365>();
    RegisterModuleClass<TqzPR365A>();
    RegisterModuleClass<TqzPR365H>();
    RegisterModuleClass<TqzPR366>();
    // The reprint of a production pallet's label.
    RegisterModuleClass<TqzPR338>();
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("stock_ui"),
                                    nullptr,
                                    &Register,
                                    {&Library(), &FrameworkReportsUiLibrary(), &FrameworkWindowsLibrary()}};
    return library;
}

} // namespace stock
