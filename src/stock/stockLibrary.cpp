#include "stock/stockLibrary.h"

#include "app/pcRecalculos.h"
#include "masters/mastersLibrary.h"
#include "products/productsLibrary.h"
#include "stock/dmDiarios.h"
#include "stock/dmLotesCostes.h"
#include "stock/dmMovimientos.h"
#include "stock/dmTraspasos.h"
#include "stock/qzRecalcularCostes.h"
#include "stock/spProductos.h"
#include "stock/spStock.h"
#include "stock/stockDiarios.h"
#include "stock/stockSchema.h"
#include "stock/stockTotales.h"
#include "stock/stockTraspasos.h"

namespace stock {

namespace {

// The rebuilds of the stock views in the recalculation window's row
// "Stocks" (the window and its registry belong to the administration),
// each with its own status text; the production orders' rebuild takes both
// views of the launched orders. The stock's rebuild makes the kept totals
// again from the movements.
void RegisterRebuilds()
{
    app::RegisterRecalculation(QStringLiteral("RebuildVistaProductosStocks"), [](TkxConnection& connection) {
        const auto status = [](const QString& text) {
            if (app::RecalculationStatusHook()) app::RecalculationStatusHook()(text);
        };
        status(QStringLiteral("Regenerar Vista Stocks"));
        try {
            RebuildVistaProductosStocks(connection);
        } catch (...) {
            status(QString());
            throw;
        }
        status(QString());
    });
    // "Recalcular Stocks" (PR901): the same rebuild of the kept totals.
    app::RegisterRecalculation(kRecalcularStocks, [](TkxConnection& connection) { RebuildVistaProductosStocks(connection); });
    const struct {
        const char* Operation;
        QStringList Views;
        const char* Status;
    } rebuilds[] = {
        {"RebuildVistaProductosPdtServir", {QStringLiteral("VistaProductosPdtServir")},
         "Regenerar Vista Stock Pendiente Servir"},
        {"RebuildVistaProductosPdtRecibir", {QStringLiteral("VistaProductosPdtRecibir")},
         "Regenerar Vista Stock Pendiente Recibir"},
        {"RebuildVistasOrdenesProduccion",
         {QStringLiteral("VistaProductosOPLanzadasConsumo"), QStringLiteral("VistaProductosOPLanzadasEntrada")},
         "Regenerar Vista Ordenes Producción"},
    };
    for (const auto& r : rebuilds)
        app::RegisterViewsRebuild(QString::fromLatin1(r.Operation), r.Views, QString::fromUtf8(r.Status));
}

void Register()
{
    RegisterRebuilds();
    RegisterMovimientos();
    RegisterTraspasos();
    RegisterMovimientosTraspasos();
    RegisterDiarios();
    RegisterMovimientosDiarios();
    RegisterLotesCostes();
    RegisterKitProcedures();
    RegisterStockProcedures();
}

} // namespace

const TkxLibrary& Library()
{
    static const TkxLibrary library{QStringLiteral("stock"), &StockTables, &Register,
                                    {&products::Library(), &masters::Library()}, &StockViews};
    return library;
}

} // namespace stock
