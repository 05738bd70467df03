// The stage the sales documents' benchmarks share: the tables and views of
// sales and stock with the row triggers that keep the movements, and the
// company's VAT type G21 (21 %, 5.2 % surcharge), warehouse "ALM", centre
// "CEN" (series 1) and payment "CON". Each program adds its own customers,
// products and documents after.
#pragma once

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesSchema.h"
#include "stock/stockSchema.h"

#include "kxBenchDatabase.h"

#include <QString>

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
    CreateTables(c, stock::StockTables());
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
