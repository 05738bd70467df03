// The masters' window stage with the portfolio library besides: its
// tables, data components, lists and windows.
#pragma once

#include "masters/ui/bankWindowsFixture.h"

#include "portfolio/portfolioLibrary.h"
#include "portfolio/portfolioSchema.h"
#include "portfolio/ui/portfolioUiLibrary.h"

class PortfolioWindows : public BankWindows {
protected:
    void SetUp() override
    {
        BankWindows::SetUp();
        CreateTables(*conn, portfolio::PortfolioTables());
        RegisterLibraries({&portfolio::Library(), &portfolio::UiLibrary()});
    }
};
