// What the tax benchmarks' databases share: the session of a bench database
// and the tables a company's VAT books stand on (the framework's, the
// masters', the portfolio's and accounting's).
#pragma once

#include "accounting/accountingSchema.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"

#include "kxBenchDatabase.h"

inline void PrepararBaseImpuestos(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, accounting::AccountingTables());
}
