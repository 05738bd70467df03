// The exchange-rates query window: the rates by date with the key columns
// in the result; choosing a row opens that rate, "&Insertar" a new one for
// today; the refresh command builds the query again.
#include "masters/ui/qzGN013.h"
#include "masters/ui/qzGN013A.h"
#include "masters/dmAuxiliares.h"
#include "mastersWindowsFixture.h"

#include "framework/data/kxQuery.h"
#include "framework/windows/kxGrids.h"

#include <QAction>
#include <QTest>
#include <QTimer>

using namespace masters;

namespace {

// Seeds three rates for two currencies, runs the query window over them and checks which rate
// window each way of choosing opens. OpenedRate ties the two windows together: it queues a reader
// on a timer, runs the opening action, and returns what the reader saw as one string. The tests
// therefore compare state, currency, date and rate at once, and the opened window is closed
// without saving.
class RatesQuery : public MastersWindows {
protected:
    void SetUp() override
    {
        MastersWindows::SetUp();
        // The rates' currencies.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo) VALUES ('USD'), ('GBP')"));
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES (:PARAM_M, :PARAM_F, :PARAM_C)"));
        // Inserted out of order on purpose of the listing check: neither the dates nor the
        // currencies arrive sorted.
        const struct {
            const char* moneda;
            int day;
            double rate;
        } rows[] = {{"USD", 11, 1.2}, {"GBP", 10, 0.85}, {"USD", 10, 1.1}};
        for (const auto& r : rows) {
            q.ParamByName(QStringLiteral("PARAM_M")).SetValue(QString::fromLatin1(r.moneda));
            q.ParamByName(QStringLiteral("PARAM_F")).SetValue(QDateTime(QDate(2024, 1, r.day), QTime(0, 0)));
            q.ParamByName(QStringLiteral("PARAM_C")).SetValue(r.rate);
            q.ExecSQL();
        }
    }
    // What the rate window shows when it opens: its state, currency, date and rate.
    QString OpenedRate(const std::function<void()>& open)
    {
        QString seen;
        // The timer is set before open() runs, because open() comes back after the rate window has
        // been answered. Without a rate window the result stays an empty string, which matches no
        // expected value.
        QTimer::singleShot(0, [&] {
            for (QMdiSubWindow* sub : main->MdiArea()->subWindowList())
                if (auto* r = dynamic_cast<TqzGN013A*>(sub->widget())) {
                    TkxDataComponent* dc = r->dcMonedasCotizaciones;
                    // A stored rate reads like "leido|USD|2024-01-11|1.2"; a new one has empty
                    // currency and rate, as in "nuevo||date|".
                    seen = QStringLiteral("%1|%2|%3|%4")
                               .arg(dc->GetState() == TDataSetState::Insert ? "nuevo" : "leido",
                                    dc->FieldByName(QStringLiteral("Moneda"))->AsString(),
                                    dc->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(Qt::ISODate),
                                    dc->FieldByName(QStringLiteral("Cotizacion"))->AsString());
                    // Cancelling closes the rate window, so open() can return and a new rate is
                    // not written.
                    r->SetModalResult(mrCancel);
                }
        });
        open();
        return seen;
    }
};

// Each row becomes "currency|date", which lets one comparison check both the rows and their order.
QStringList Listed(TDataSet* ds)
{
    QStringList l;
    for (ds->First(); !ds->Eof(); ds->Next())
        l << ds->FieldByName(QStringLiteral("Moneda"))->AsString() + u'|' +
                 ds->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(Qt::ISODate);
    return l;
}

TEST_F(RatesQuery, ListsTheRatesAndOpensTheOneChosen)
{
    auto* w = Open<TqzGN013>(QStringLiteral("TqzGN013"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Cotizaciones Monedas"));
    w->ExecuteQuery();
    TDataSet* rows = w->QueryMaker()->GetQuery();
    ASSERT_TRUE(rows->Active());
    // By date first; GBP and USD share January 10 and come in currency order.
    EXPECT_EQ(Listed(rows), (QStringList{"GBP|2024-01-10", "USD|2024-01-10", "USD|2024-01-11"}));

    // Enter on the last row opens that rate.
    rows->Last();
    // The key press is meant for the grid, so it gets the focus first; the current row is USD of
    // January 11.
    w->gridQuery->setFocus();
    EXPECT_EQ(OpenedRate([&] { QTest::keyClick(w->gridQuery, Qt::Key_Return); }), QStringLiteral("leido|USD|2024-01-11|1.2"));
    // "&Insertar": a new rate for today without currency.
    EXPECT_EQ(OpenedRate([&] { w->actInsertar->trigger(); }),
              QStringLiteral("nuevo||%1|").arg(QDate::currentDate().toString(Qt::ISODate)));
    // The cancelled insert left the three seeded rates as they were.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM MonedasCotizaciones")), QStringList{"3"});

    // Refresh builds the query again: a rate added meanwhile appears.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM MonedasCotizaciones WHERE Moneda = 'GBP'"));
    // The GBP row is deleted behind the window's back, and after command 4 the list holds just the
    // two USD rates. The query is asked for again through QueryMaker() rather than through the
    // earlier pointer.
    w->ExecuteCommand(4);
    EXPECT_EQ(Listed(w->QueryMaker()->GetQuery()), (QStringList{"USD|2024-01-10", "USD|2024-01-11"}));
}

TEST_F(RatesQuery, KeyColumnsAreAddedToAViewWithoutThem)
{
    auto* w = dynamic_cast<TqzGN013*>(CreateModule(QStringLiteral("TqzGN013")));
    ASSERT_NE(w, nullptr);
    // The design is changed before ShowModule, so the window starts from a view with the rate as
    // its single column and no order.
    w->DesignQueryMaker()->Columns.Clear();
    w->DesignQueryMaker()->Order.Clear();
    w->DesignQueryMaker()->Columns.Add(QStringLiteral("MonedasCotizaciones"), QStringLiteral("Cotizacion"));
    w->ShowModule();
    QApplication::processEvents();
    w->ExecuteQuery();
    TDataSet* rows = w->QueryMaker()->GetQuery();
    ASSERT_NE(rows->FindField(QStringLiteral("Moneda")), nullptr);
    ASSERT_NE(rows->FindField(QStringLiteral("Fecha")), nullptr);
    // Locating by currency needs the key column that the view left out; GBP has one rate, so the
    // row is certain.
    ASSERT_TRUE(rows->Locate(QStringLiteral("Moneda"), QStringLiteral("GBP")));
    // OpenRecord takes the key from the current row, so both added columns must hold that row's
    // values.
    EXPECT_EQ(OpenedRate([&] { w->OpenRecord(); }), QStringLiteral("leido|GBP|2024-01-10|0.85"));
}

} // namespace
