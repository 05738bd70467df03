// The stage of the purchases windows' tests, once per backend: the masters'
// windows fixture with the tables of the portfolio, accounting, stock and
// purchases, the purchases libraries registered, the program's settings on
// the test's database and every message answered OK.
#pragma once

#include "accounting/accountingSchema.h"
#include "masters/ui/mastersWindowsFixture.h"
#include "portfolio/portfolioSchema.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"
#include "purchases/ui/purchasesUiLibrary.h"
#include "stock/stockSchema.h"
#include "support/kxTestConnection.h"

class PurchasesWindows : public MastersWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        MastersWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
        CreateTables(c, accounting::AccountingTables());
        CreateTables(c, stock::StockTables());
        CreateTables(c, purchases::PurchasesTables());
    }
    QString MoreTablesName() const override { return MastersWindows::MoreTablesName() + QStringLiteral(" PurchasesWindows"); }
    void SetUp() override
    {
        MastersWindows::SetUp();
        RegisterLibraries({&purchases::Library(), &purchases::UiLibrary()});
        // The windows and reports that open a connection of their own open
        // it on this test's database, never on an earlier test's.
        KxPointSettingsAtTestDatabase(db);
        answer = mrOk;
    }
};
