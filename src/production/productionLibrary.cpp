#include "production/productionLibrary.h"

#include "masters/mastersLibrary.h"
#include "production/dmProduccion.h"
#include "production/productionSchema.h"
#include "production/productionStock.h"
#include "products/productsLibrary.h"
#include "stock/stockLibrary.h"

namespace production {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcOrdenesProduccionCab>();
    RegisterDataComponentClass<TdcOrdenesProduccionCabComponentes>();
    ContributeToStock();
}

} // namespace

const TkxLibrary& Library()
{
    // It stands on products (the kits made and the warehouses and units
    // its fields look up), masters (centres, projects, counters) and stock
    // (whose views of launched orders, replenishment figures and batch
    // locations it gives the rows of).
    static const TkxLibrary library{QStringLiteral("production"), &ProductionTables, &Register,
                                    {&products::Library(), &masters::Library(), &stock::Library()}, &ProductionViews};
    return library;
}

} // namespace production
