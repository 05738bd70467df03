// What the benchmarks of bills and their entries (bench_billentries,
// bench_bills) start from: the tables of the bills, the sales and purchases
// they come from and the accounting they post to, company 1, and the
// company's parameters the entries are posted with.
#pragma once

#include "accounting/accountingSchema.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesSchema.h"
#include "sales/salesSchema.h"

// The tables and the row of company 1 (two money decimals) in an empty
// database.
inline void KxBenchBillsTables(TkxConnection& c)
{
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, sales::SalesTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, purchases::PurchasesTables());
    CreateTables(c, accounting::AccountingTables());
    c.ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Decimales) VALUES (1, 'Empresa 1', 'B12345671', 2)"));
}

// Company 1 as the entries are posted: 8-digit sub-accounts in a chart of 5
// levels, two money decimals, analytics and the SII off.
inline void KxBenchBillsCompany()
{
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.ContableSubcuentasLong = 8;
    r.ContableNivelesPC = 5;
    r.Decimales = 2;
    r.ContableAnaliticaActivada = false;
    r.SII_Activo = false;
}
