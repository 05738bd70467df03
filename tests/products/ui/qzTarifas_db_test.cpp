// The tariff windows offscreen, once per backend: the bulk raise of the
// products' tariffs from its options page to the final message (the
// restricted products left out of the list of a user without that right),
// the rights that refuse the three windows, and the manual review: a cost
// change recomputing the tariff and the special tariffs, a typed
// VAT-inclusive price becoming the net tariff, inserts and deletes refused
// silently, the default columns without the one that is no field.
// Pictures of the raise's options page and of the review with a recomputed
// row are saved and checked.
#include "products/ui/productsUiLibrary.h"
#include "products/ui/qzPR040.h"
#include "products/ui/qzPR042.h"
#include "products/ui/qzPR044.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersSchema.h"
#include "products/dmProductos.h"
#include "products/kxPrecios.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "products/puAumentarTarifas.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"
#include "support/ui/kxTestMainWindow.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStackedWidget>
#include <gtest/gtest.h>

using namespace products;

// The program's application object comes from qzPR041_db_test.cpp.

namespace {

class TariffWindows : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return masters::MastersTables() + ProductsTables(); }
    TkxLibraryList Libraries() const override { return {&products::UiLibrary()}; }
    void SetUp() override
    {
        MainWindowSize = QSize(1280, 640);
        TkxMainWindowTest::SetUp();
        // The windows open connections of their own on the test database.
        KxPointSettingsAtTestDatabase(db);
        savedOptions = ProductsOptions();
        ProductsOptions().TipoCalculoMArgen = 1; // margin on cost
        Session().UserCanChangePrices = true;
        Session().UserProductsRight = 0;
        Session().UserRestrictedAreaAccess = false;
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
        Exec(QStringLiteral("INSERT INTO Tarifas (Empresa, Codigo) VALUES (1, 'Distribuidor')"));
        // P3 is restricted; P2 has no tariff base.
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, TCCosteEstandard, TVTarifaVenta, TVBaseCalculo, "
                            "TVMargen, TVRedondeo, AccesoRestringido, GrupoContable) VALUES "
                            "(1, 'P1', 'Mesa', 'General', 10, 15, 1, 50, 3, 0, 'M'), "
                            "(1, 'P2', 'Silla', 'General', 20, 30, 0, 0, 3, 0, 'M'), "
                            "(1, 'P3', 'Caja fuerte', 'General', 10, 15, 1, 50, 3, 1, 'M')"));
        Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Margen, Redondeo, PrecioVenta, BaseCalculo) VALUES "
                            "(1, 'P1', 'Distribuidor', 20, 3, 12, 1)"));
    }
    void TearDown() override
    {
        ProductsOptions() = savedOptions;
        TkxMainWindowTest::TearDown();
    }
    QImage Shot()
    {
        QApplication::processEvents();
        return KxCheckedShot(main.get());
    }

    TProductsOptions savedOptions;
};

TEST_F(TariffWindows, TheRaiseRunsFromItsOptionsPageAndTellsHowManyChanged)
{
    auto* w = Open<TqzPR040>(QStringLiteral("TqzPR040"));
    ASSERT_NE(w, nullptr);
    w->ExecuteQuery();
    ASSERT_NE(w->ResultDataSet(), nullptr);
    // The restricted product is not listed for this user.
    QStringList codes;
    TDataSet* ds = w->ResultDataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    EXPECT_EQ(codes, (QStringList{"P1", "P2"}));
    w->SelectAll();
    w->btnNext->click();
    ASSERT_EQ(w->Notebook->currentIndex(), 2);
    TkxInputField* tarifa = w->FinishOptions().FindByName(QStringLiteral("TarifaACambiar"));
    ASSERT_NE(tarifa, nullptr);
    EXPECT_EQ(tarifa->GetItems().value(3), QStringLiteral("Tarifa Venta \"Distribuidor\""));
    EXPECT_EQ(w->FinishOptions().FindByName(QStringLiteral("Redondear"))->GetItems(), OpcionesRedondeo());
    w->FinishOptions().FindByName(QStringLiteral("Porcentaje"))->SetValue(3.3);
    w->FinishOptions().FindByName(QStringLiteral("Redondear"))->SetValue(5);
    Screenshot(QStringLiteral("qzPR040_opciones"));
    const QImage shot = Shot();
    EXPECT_EQ(KxControlsShownProblems(shot, main.get(), {w->SheetOptions, w->btnFinish, w->btnPrior}), QString());

    w->btnFinish->click();
    QApplication::processEvents();
    // 10 + 3.3 % = 10.33 -> 10.35; 20.66 -> 20.65 (5 cents, halves to even);
    // P1's tariff follows its cost: 10.35 × 1.5 = 15.525 -> 15.53.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, TCCosteEstandard, TVTarifaVenta FROM Productos ORDER BY Codigo")),
              (QStringList{"P1|10.35|15.53", "P2|20.65|30", "P3|10|15"}));
    EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas")), QStringList{"12.42"});
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("Se han cambiado las tarifas de 2 Productos"));
    EXPECT_EQ(w->UltimoCambiados, 2);
    EXPECT_EQ(w->Notebook->currentIndex(), 0);
}

TEST_F(TariffWindows, TheTariffWindowsRefuseAUserWithoutTheRights)
{
    const struct {
        int productsRight;
        bool changePrices;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        for (const char* window : {"TqzPR040", "TqzPR042", "TqzPR044"}) {
            SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(QLatin1String(window)).arg(c.productsRight).arg(c.changePrices).toStdString());
            Session().UserProductsRight = c.productsRight;
            Session().UserCanChangePrices = c.changePrices;
            bool refused = false;
            try {
                refused = OpenModule(QString::fromLatin1(window)) == nullptr;
            } catch (const EkxBase&) {
                refused = true;
            }
            EXPECT_TRUE(refused);
        }
    }
}

TEST_F(TariffWindows, TheReviewRecomputesAChangedCostAndTakesAVATInclusivePrice)
{
    auto* w = Open<TqzPR044>(QStringLiteral("TqzPR044"));
    ASSERT_NE(w, nullptr);
    w->ExecuteQuery();
    TDataSet* ds = w->ResultDataSet();
    ASSERT_EQ(ds, w->dcProductos->DataSet());
    EXPECT_EQ(ds->RecordCount(), 2); // P3 is restricted
    // The default columns, without PrecioMinimo.
    QStringList columns;
    for (int i = 0; i < w->gridQuery->Columns().Count(); ++i) columns << w->gridQuery->Columns().Item(i)->FieldName();
    EXPECT_EQ(columns, (QStringList{"Codigo", "Nombre", "TipoIVA", "TCCosteEstandard", "TCDto1", "TCDto2", "CALCosteNeto",
                                    "TVBaseCalculo", "TVMargen", "TVTarifaVenta", "CALPrecioConIVA", "TVRedondeo"}));

    const auto field = [ds](const char* name) { return ds->FieldByName(QString::fromLatin1(name)); };
    TkxScriptedQuestions questions;
    // P1: a new cost recomputes the tariff (asked, Si) and the special
    // tariffs (asked, Si): 12 × 1.5 = 18; 12 × 1.2 = 14.40.
    ASSERT_TRUE(ds->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("P1")), 0));
    questions.Answers = {0, mrYes};
    ds->Edit();
    field("TCCosteEstandard")->SetAsCurrency(Money::FromInt(12));
    if (ds->State() != TDataSetState::Browse) ds->Post();
    ASSERT_EQ(questions.Asked.size(), 2);
    EXPECT_TRUE(questions.Asked[0].Options);
    EXPECT_EQ(questions.Asked[1].Message, QStringLiteral("¿Recalcular Tarifas Especiales?"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT TCCosteEstandard, TVTarifaVenta FROM Productos WHERE Codigo = 'P1'")), QStringList{"12|18"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas")), QStringList{"14.4"});
    // The whole row in sight in the window maximized, each title and value
    // whole (the columns as wide as what they show).
    if (QMdiSubWindow* sub = w->SubWindow()) sub->showMaximized();
    Screenshot(QStringLiteral("qzPR044"), {"Mesa", "Silla", "Coste Estandard", "36,30"});
    const QImage shot = Shot();
    EXPECT_EQ(KxControlsShownProblems(shot, main.get(), {w->gridQuery}), QString());
    // The right half of the grid (costs, margin, tariff, price with VAT)
    // shows the rows' figures below the titles.
    const QRect grid = KxRectIn(w->gridQuery, main.get());
    const QRect figures(grid.center().x(), grid.top() + 40, grid.width() / 2 - 20, 2 * w->gridQuery->DefaultRowHeight());
    EXPECT_GT(KxDarkPixels(shot, figures, 0), 40);

    // P2 (21 % VAT): 121 typed with VAT gives a tariff of 100.
    ASSERT_TRUE(ds->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("P2")), 0));
    ds->Edit();
    field("CALPrecioConIVA")->SetText(QStringLiteral("121"));
    EXPECT_EQ(field("TVTarifaVenta")->AsCurrency(), Money::FromInt(100));
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT TVTarifaVenta FROM Productos WHERE Codigo = 'P2'")), QStringList{"100"});

    // No product is added or removed.
    EXPECT_THROW(ds->Append(), EAbort);
    EXPECT_EQ(ds->State(), TDataSetState::Browse);
    EXPECT_THROW(ds->Delete(), EAbort);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM Productos")), QStringList{"3"});
}

} // namespace
