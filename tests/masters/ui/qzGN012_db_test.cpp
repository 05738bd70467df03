// The currencies window and the fractions of a currency: currencies by
// code, the "Fracciones" action showing the euro's coins and notes (written
// the first time), the fractions window opened on its own by a currency's
// code, and pictures of both windows.
#include "masters/ui/qzGN012.h"
#include "masters/ui/qzGN012A.h"
#include "masters/dmAuxiliares.h"
#include "mastersWindowsFixture.h"

#include "framework/windows/kxGrids.h"

#include <QAction>
#include <QTimer>

using namespace masters;

namespace {

// Seeds currencies and their fractions straight into the database, drives the two windows and
// compares grids, titles and stored rows. The first test goes through the currencies window's
// action, so its look at the fractions window is queued on a timer before the action is triggered
// and leaves its findings in local variables checked afterwards. The second creates the fractions
// window itself and hands it a currency code before showing it.
TqzGN012A* FractionsWindow(QMdiArea* area)
{
    for (QMdiSubWindow* sub : area->subWindowList())
        if (auto* w = dynamic_cast<TqzGN012A*>(sub->widget())) return w;
    return nullptr;
}

QStringList Listed(TDataSet* ds, const char* field)
{
    // The walk starts at the first row whatever the current one is, and leaves the cursor at the
    // end, so callers that need a certain row must move back.
    QStringList l;
    for (ds->First(); !ds->Eof(); ds->Next()) l << ds->FieldByName(QString::fromLatin1(field))->AsString();
    return l;
}

TEST_F(MastersWindows, CurrenciesWindowShowsTheEuroFractionsFromItsMenu)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion, Simbolo, DecimalesImportes) VALUES "
                                       "('USD', 'Dólar', '$', 2), ('JPY', 'Yen', 'Y', 0), ('EUR', 'Euro', '\u20AC', 2)"));
    auto* w = Open<TqzGN012>(QStringLiteral("TqzGN012"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla de Monedas"));
    EXPECT_EQ(GridColumns(w->Grid()), (QStringList{"Codigo", "Descripcion", "Simbolo", "DecimalesImportes"}));
    EXPECT_EQ(Listed(w->dcMonedas->DataSet(), "Codigo"), (QStringList{"EUR", "JPY", "USD"}));
    // Listed ran to the end; the first row is EUR, and the action below works on the current
    // currency.
    w->dcMonedas->DataSet()->First();
    Screenshot(QStringLiteral("qzGN012"));

    QStringList seen;
    QString title;
    // Queued before the trigger because the action returns once the fractions window is answered.
    // If that window is not found, title and seen stay empty and the checks below fail.
    QTimer::singleShot(0, [&] {
        TqzGN012A* f = FractionsWindow(main->MdiArea());
        if (!f) return;
        title = f->windowTitle();
        seen = Listed(f->dcMonedasFracciones->DataSet(), "CodigoFraccion");
        f->dcMonedasFracciones->DataSet()->First();
        Screenshot(QStringLiteral("qzGN012A"));
        // The modal result ends the window, which lets trigger() return.
        f->SetModalResult(mrCancel);
    });
    ASSERT_EQ(w->actFracciones->text(), QStringLiteral("Fracciones"));
    w->actFracciones->trigger();
    EXPECT_TRUE(title.startsWith(QStringLiteral("Fracciones de la Moneda"))) << title.toStdString();
    EXPECT_TRUE(title.contains(QStringLiteral("EUR"))) << title.toStdString();
    // Eight coins and seven notes, none of them inserted by this test.
    ASSERT_EQ(seen.size(), 15);
    EXPECT_EQ(seen.first(), QStringLiteral("1 CENT"));
    EXPECT_EQ(seen.last(), QStringLiteral("500 EUROS"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM MonedasFracciones WHERE CodigoMoneda = 'EUR'")), QStringList{"15"});
    // The currencies window stays on the euro.
    EXPECT_EQ(w->dcMonedas->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("EUR"));
}

TEST_F(MastersWindows, FractionsWindowOpenedByCodeFollowsThatCurrency)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo, Descripcion) VALUES ('USD', 'Dólar'), ('EUR', 'Euro')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO MonedasFracciones (CodigoMoneda, CodigoFraccion, Valor) VALUES "
                                       "('USD', 'DOLLAR', 1), ('USD', 'QUARTER', 0.25), ('USD', 'DIME', 0.1), "
                                       "('EUR', '1 EURO', 1)"));
    auto* f = dynamic_cast<TqzGN012A*>(CreateModule(QStringLiteral("TqzGN012A")));
    ASSERT_NE(f, nullptr);
    f->Link().InputValue = QStringLiteral("USD");
    f->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(GridColumns(f->Grid()), (QStringList{"CodigoFraccion", "Valor"}));
    // Ordered by value: 0.1, 0.25, 1. By code, DOLLAR would come before QUARTER.
    EXPECT_EQ(Listed(f->dcMonedasFracciones->DataSet(), "CodigoFraccion"), (QStringList{"DIME", "QUARTER", "DOLLAR"}));
    // A new fraction takes the currency's code.
    f->dcMonedasFracciones->Append();
    EXPECT_EQ(f->dcMonedasFracciones->FieldByName(QStringLiteral("CodigoMoneda"))->AsString(), QStringLiteral("USD"));
    f->dcMonedasFracciones->Cancel();
    // Still the four seeded rows: the cancelled one was not written.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM MonedasFracciones")), QStringList{"4"});
}

} // namespace
