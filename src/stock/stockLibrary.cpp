#include "stock/stockLibrary.h"

#include "masters/mastersLibrary.h"
#include "products/productsLibrary.h"
#include "stock/dmMovimientos.h"
#include "stock/dmTraspasos.h"
#include "stock/spProductos.h"
#include "stock/stockSchema.h"
#include "stock/stockTraspasos.h"

namespace stock {

namespace {

void Register()
{
    RegisterMovimientos();
    RegisterTraspasos();
    RegisterMovimientosTraspasos();
    RegisterKitProcedures();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("stock"), &StockTables, &Register,
                                    {&products::Library(), &masters::Library()}, &StockViews};
    return library;
}

} // namespace stock
