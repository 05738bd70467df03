// The stage of the tax windows' tests: the main window over the masters',
// portfolio's and accounting's tables with the tax windows registered, and
// the active company's settings (two decimals) put back after each test.
#pragma once

#include "accounting/accountingSchema.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "support/ui/kxTestMainWindow.h"
#include "tax/ui/taxUiLibrary.h"

class TkxTaxWindowsTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override { return {&tax::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        savedRegistro = masters::RegistroEmpresaActiva();
        masters::RegistroEmpresaActiva().Decimales = 2;
    }
    void TearDown() override
    {
        TkxMainWindowTest::TearDown();
        masters::RegistroEmpresaActiva() = savedRegistro;
    }
    masters::TqzRegistroEmpresaActiva savedRegistro;
};
