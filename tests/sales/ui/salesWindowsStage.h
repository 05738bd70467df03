// The tables and views the sales windows' tests stand on: portfolio,
// accounting, sales, purchases and stock, with their views.
#pragma once

#include "accounting/accountingSchema.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxSchema.h"
#include "portfolio/portfolioSchema.h"
#include "production/productionSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesSchema.h"
#include "stock/stockSchema.h"

inline void KxCrearTablasVentanasVentas(TkxConnection& c)
{
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, accounting::AccountingTables());
    CreateTables(c, sales::SalesTables());
    CreateViews(c, sales::SalesViews());
    // The purchase orders, which stock's view of the units to receive reads.
    CreateTables(c, purchases::PurchasesTables());
    CreateTables(c, stock::StockTables());
    // The production orders' lines, which stock's views of launched orders read.
    CreateTables(c, production::ProductionTables());
    CreateViews(c, stock::StockViews());
}
