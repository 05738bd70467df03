// The stage the sales documents' benchmarks share: the tables and views of
// sales and stock with the row triggers that keep the movements, and the
// company's VAT type G21 (21 %, 5.2 % surcharge), warehouse "ALM", centre
// "CEN" (series 1) and payment "CON". Each program adds its own customers,
// products and documents after.
#pragma once

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "production/productionSchema.h"
#include "products/productsSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesSchema.h"
#include "purchases/purchasesSchema.h"
#include "stock/stockSchema.h"

#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"

#include <QDateTime>
#include <QString>

#include <functional>
#include <string>

// The case's database (filled by `rellenar` on first use) with the bench
// session of a user who may delete (served and copied documents are
// removed) and the company's two decimals; null when the case is skipped.
inline TBenchDatabase* KxBaseVentas(benchmark::State& state, TkxBackend backend, const QString& nombre,
                                    void (*rellenar)(TBenchDatabase&))
{
    TBenchDatabase* db = BaseDeCaso(state, backend, nombre, rellenar);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    Session().UserCanDelete = true;
    masters::RegistroEmpresaActiva().Decimales = 2;
    return db;
}

// The tables, views and row triggers, then the company's base rows in one
// transaction (with `retencionIRPF`, G21 bears the withholding).
inline void KxCrearEscenarioVentas(TBenchDatabase& db, bool retencionIRPF)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, sales::SalesTables());
    // The purchase orders, which stock's view of the units to receive reads.
    CreateTables(c, purchases::PurchasesTables());
    CreateTables(c, stock::StockTables());
    // The production orders' lines, which stock's views of launched orders read.
    CreateTables(c, production::ProductionTables());
    CreateViews(c, sales::SalesViews());
    CreateViews(c, stock::StockViews());
    CreateRowTriggers(c);
    RunInTransaction(c, [&] {
        c.ExecuteDirect(retencionIRPF
                            ? QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, RetencionIRPF) VALUES (1, 'G21', 21, 5.2, 1)")
                            : QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
    });
}

// Product `i` of the serving benchmarks: "A0001", "A0002" ...
inline QString KxProductoBench(int i) { return QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')); }

// `cuantos` products of G21 (price 10, standard cost 6, group "GC"), each
// with a stock row in "ALM" (average cost 6) and an entry of 1,000,000
// units on 1 January 2026, written in bulk.
inline void KxProductosConStock(TkxConnection& c, int cuantos)
{
    const Variant uno(1);
    TkxBulkInserter productos(c, QStringLiteral("Productos"),
                              {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("TipoIVA"),
                               QStringLiteral("TVTarifaVenta"), QStringLiteral("TCCosteEstandard"), QStringLiteral("DimVariantes"),
                               QStringLiteral("GrupoContable")});
    for (int i = 1; i <= cuantos; ++i)
        productos.Add({uno, Variant(KxProductoBench(i)), Variant(QStringLiteral("Producto ") + KxProductoBench(i)),
                       Variant(QStringLiteral("G21")), Variant(Money::FromInt(10)), Variant(Money::FromInt(6)), Variant(0),
                       Variant(QStringLiteral("GC"))});
    productos.Flush();
    TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                           {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("CosteMedio")});
    TkxBulkInserter entradas(c, QStringLiteral("Movimientos"),
                             {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("Fecha"),
                              QStringLiteral("Tipo"), QStringLiteral("Origen"), QStringLiteral("Unidades"), QStringLiteral("Cantidad")});
    const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
    for (int i = 1; i <= cuantos; ++i) {
        stocks.Add({uno, Variant(KxProductoBench(i)), Variant(QStringLiteral("ALM")), Variant(6.0)});
        entradas.Add({uno, Variant(KxProductoBench(i)), Variant(QStringLiteral("ALM")), Variant(enero), Variant(0), Variant(1),
                      Variant(1000000.0), Variant(1000000.0)});
    }
    stocks.Flush();
    entradas.Flush();
}

// Runs `proceso` once over items 1 to `total` in its looping form, `siguiente`
// setting each item before its step; empty when the run was committed, else
// `que` followed by the incidences' texts.
inline std::string KxUnaPasada(TkxProcessUnit& proceso, int total, const std::function<void(int)>& siguiente, const char* que)
{
    int n = 1;
    proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
        done = n > total;
        if (!done) siguiente(n++);
    };
    if (proceso.Execute(false)) return {};
    std::string error = que;
    for (int i = 0; i < proceso.Incidences().Count(); ++i)
        if (!proceso.Incidences().GetItem(i).Text.isEmpty()) error += ": " + proceso.Incidences().GetItem(i).Text.toStdString();
    return error;
}
