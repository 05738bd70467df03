// The masters' window stage with the portfolio library besides: its
// tables, data components, lists and windows.
#pragma once

#include "masters/ui/bankWindowsFixture.h"

#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"
#include "portfolio/ui/portfolioUiLibrary.h"

class PortfolioWindows : public BankWindows {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        BankWindows::MoreTables(c);
        CreateTables(c, portfolio::PortfolioTables());
    }
    QString MoreTablesName() const override { return BankWindows::MoreTablesName() + QStringLiteral(" PortfolioWindows"); }
    void SetUp() override
    {
        BankWindows::SetUp();
        RegisterLibraries({&portfolio::Library(), &portfolio::UiLibrary()});
    }
};
