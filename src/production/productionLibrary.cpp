#include "production/productionLibrary.h"

#include "masters/mastersLibrary.h"
#include "production/dmProduccion.h"
#include "production/productionSchema.h"
#include "products/productsLibrary.h"

namespace production {

namespace {

void Register()
{
    RegisterDataComponentClass<TdcOrdenesProduccionCab>();
    RegisterDataComponentClass<TdcOrdenesProduccionCabComponentes>();
}

} // namespace

const TkxLibrary& Library()
{
    // It stands on products (the kits made and the warehouses and units
    // its fields look up) and masters (centres, projects, counters).
    static const TkxLibrary library{QStringLiteral("production"), &ProductionTables, &Register,
                                    {&products::Library(), &masters::Library()}};
    return library;
}

} // namespace production
