// The formats designer ("Diseño Documentos", "&Formato" › "Diseñar") on the
// documents the sales area prints, once per backend: a design of each kind
// binds to the data sets of that kind's report (quotes and orders, delivery
// notes and tickets, invoices and simplified invoices, as their reports
// name them); the kinds other areas print offer none here.
#include "framework/reports/ui/qzGN097.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxFormatosDocumentos.h"
#include "framework/reports/kxReportsSchema.h"
#include "framework/reports/ui/kxDesignReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/ui/kxTestMainWindow.h"

#include <QAction>
#include <QApplication>

#include <gtest/gtest.h>

namespace {

// The window under test is the real module, created by class name over a format with one line per
// document kind. The test replaces two of its hooks, so triggering the design action runs a
// function that notes the data sets offered instead of opening a designer.
class SalesFormatSamples : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return FrameworkReportsTables(); }
    TkxLibraryList Libraries() const override { return {&sales::UiLibrary()}; }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        // The designer has to be reached without this right too: the test expects data sets for
        // six of the kinds and no question asked.
        Session().UserCanDesign = false;
        Exec(QStringLiteral("INSERT INTO FormatosDocumentosCab (Codigo, Descripcion) VALUES ('Propio', 'Formato propio')"));
        // The test looks its line up by TipoDoc, so there has to be one for each kind from 0 to 8.
        for (int kind = 0; kind <= 8; ++kind)
            Exec(QStringLiteral("INSERT INTO FormatosDocumentosLin (Formato, TipoDoc, Objeto) VALUES ('Propio', %1, '')").arg(kind));
    }
};

TEST_F(SalesFormatSamples, EachKindTheSalesAreaPrintsOffersItsReportsDataSets)
{
    auto* w = dynamic_cast<TqzGN097*>(CreateModule(QStringLiteral("TqzGN097")));
    ASSERT_NE(w, nullptr);
    w->Link().InputValue = QStringLiteral("Propio");
    w->ShowModule();
    QApplication::processEvents();
    w->LinesSelected = [] { return true; };
    QStringList offered;
    // The data sets are noted in the order the host holds them, and the comparison below is
    // ordered too, so a change of order fails the test. Components that are not a TDataSet are
    // skipped.
    w->RunDesigner = [&offered](TkxDesignReport* host) {
        for (int i = 0; i < host->DataSets().Count(); ++i)
            if (auto* ds = dynamic_cast<TDataSet*>(host->DataSets().GetItem(i)->Component())) offered << ds->Name();
    };
    const QStringList documento{"VarsDataSet", "dcDocumentosVentasCab", "dcDocumentosVentasLin", "DesgloseIVA"};
    const QStringList albaran{"VarsDataSet", "dcAlbaranesVentasCab", "LineasAlbaran", "DesgloseIVA", "TotalesAlbaran"};
    const QStringList factura{"VarsDataSet",   "dcFacturasVentas", "LineasFactura", "DesgloseIVA",
                              "TotalesFactura", "Vencimientos",     "EmisorFactura"};
    const struct {
        int Kind;
        QStringList Offered;
    } cases[] = {
        {0, documento}, {1, documento}, {2, albaran}, {3, factura}, {4, {}},
        {5, {}},        {6, albaran},   {7, {}},      {8, factura},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Kind);
        TDataSet* lines = w->dcLin->Query();
        // The break leaves the query standing on the line of this kind, which is the one the
        // action works on. If there were none the loop would run to the end, and the assertion
        // after it would stop the test.
        for (lines->First(); !lines->Eof(); lines->Next())
            if (lines->FieldByName(QStringLiteral("TipoDoc"))->AsInteger() == c.Kind) break;
        ASSERT_EQ(lines->FieldByName(QStringLiteral("TipoDoc"))->AsInteger(), c.Kind);
        // Kinds 4, 5 and 7 offer nothing, so names left from the kind before would make them fail.
        offered.clear();
        w->actDesignFormat->trigger();
        EXPECT_EQ(offered, c.Offered);
    }
    EXPECT_EQ(asked, QStringList());
}

} // namespace
