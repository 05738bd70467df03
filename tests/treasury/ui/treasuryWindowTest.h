// The stage of the treasury window tests on a real database, once per
// backend: the tables of masters, portfolio, sales, accounting and the
// print formats, the treasury windows registered, the print hooks put back
// after each test, and a page report's run whose printer is a PDF file
// read back with pdftotext.
#pragma once

#include "accounting/accountingSchema.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxModulPageBase.h"
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/reports/ui/kxReportPreview.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "sales/salesSchema.h"
#include "support/kxTestCertificate.h"
#include "support/ui/kxShippedReportDesign.h"
#include "support/ui/kxTestMainWindow.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

class TreasuryWindowTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override
    {
        return masters::MastersTables() + portfolio::PortfolioTables() + sales::SalesTables() + FrameworkReportsTables() +
               accounting::AccountingTables();
    }
    TkxLibraryList Libraries() const override { return {&FrameworkWindowsLibrary(), &treasury::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        saved = QueryPageReportHooks();
    }
    void TearDown() override
    {
        QueryPageReportHooks() = saved;
        TkxMainWindowTest::TearDown();
    }
    // The window's report run to the printer in `copias` copies, the
    // printer the PDF `archivo` of the test's folder: its text, empty when
    // nothing was printed.
    QString ImprimirPdf(TkxModulePageBase* w, TkxQueryPageReport* report, int copias, const QString& archivo)
    {
        return KxTextoImpresoEnCopias(w, report, copias, dir.filePath(archivo));
    }
    TkxQueryPageReportHooks saved;
    QTemporaryDir dir;
};
