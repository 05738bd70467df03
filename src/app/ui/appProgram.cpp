/*
 * Collects the top library of each area into one list for registration at start-up. The list holds
 * addresses of library objects owned by the areas' accessor functions, so it copies no library.
 * For app_ui, asking for the address only builds its description; its Register function runs
 * later, when the list is registered.
 */
#include "app/ui/appProgram.h"

#include "accounting/ui/accountingUiLibrary.h"
#include "app/ui/appUiLibrary.h"
#include "customs/ui/customsUiLibrary.h"
#include "exchange/exchangeLibrary.h"
#include "portfolio/ui/portfolioUiLibrary.h"
#include "production/productionLibrary.h"
#include "products/ui/productsUiLibrary.h"
#include "purchases/ui/purchasesUiLibrary.h"
#include "sales/ui/salesUiLibrary.h"
#include "services/ui/servicesUiLibrary.h"
#include "stock/ui/stockUiLibrary.h"
#include "tax/ui/taxUiLibrary.h"
#include "treasury/ui/treasuryUiLibrary.h"

namespace app {

// The static list is built on the first call and lives until the program ends, so callers may keep
// the reference. The unqualified UiLibrary() is app's own.
const TkxLibraryList& ProgramLibraries()
{
    // The libraries no other library of the program stands on; the rest
    // are registered before them, each after its own (RegisterLibraries).
    static const TkxLibraryList libraries{&UiLibrary(),          &portfolio::UiLibrary(), &products::UiLibrary(),
                                          &sales::UiLibrary(),   &purchases::UiLibrary(), &accounting::UiLibrary(),
                                          &stock::UiLibrary(),
                                          &exchange::Library(),
                                          &production::Library(),
                                          &services::UiLibrary(),
                                          &tax::UiLibrary(),
                                          &treasury::UiLibrary(),
                                          &customs::UiLibrary()};
    return libraries;
}

} // namespace app
