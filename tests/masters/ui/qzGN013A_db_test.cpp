// One exchange rate: without a key a new rate for today with no currency;
// with a key, that rate.
#include "masters/ui/qzGN013A.h"
#include "masters/dmAuxiliares.h"
#include "mastersWindowsFixture.h"

using namespace masters;

namespace {

// Opens the rate window in its two ways and checks the state of its data component. Opened
// plainly, it must be inserting a rate dated today; given a currency and date through its link
// before it is shown, it must be browsing the stored rate.
TEST_F(MastersWindows, RateWindowWithoutKeyStartsANewRateForToday)
{
    auto* w = Open<TqzGN013A>(QStringLiteral("TqzGN013A"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla de Cotizaciones"));
    TkxDataComponent* dc = w->dcMonedasCotizaciones;
    ASSERT_EQ(dc->GetState(), TDataSetState::Insert);
    // The date carries midnight as its time, so a rate is keyed by day.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Fecha"))->AsDateTime(), QDateTime(QDate::currentDate(), QTime(0, 0)));
    EXPECT_TRUE(dc->FieldByName(QStringLiteral("Moneda"))->AsString().isEmpty());
    // Drops the pending insert, so the window is not left with an unsaved rate.
    dc->Cancel();
}

TEST_F(MastersWindows, RateWindowWithKeyShowsThatRate)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Monedas (Codigo) VALUES ('USD')"));
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQLText(QStringLiteral("INSERT INTO MonedasCotizaciones (Moneda, Fecha, Cotizacion) VALUES ('USD', :PARAM_F, :PARAM_C)"));
    // Two days of the same currency, so the currency alone cannot pick the rate. The first element
    // fixes the pair type that the second pair of braces takes.
    for (const auto& [day, rate] : {std::pair{10, 1.1}, {11, 1.2}}) {
        q.ParamByName(QStringLiteral("PARAM_F")).SetValue(QDateTime(QDate(2024, 1, day), QTime(0, 0)));
        q.ParamByName(QStringLiteral("PARAM_C")).SetValue(rate);
        q.ExecSQL();
    }
    auto* w = dynamic_cast<TqzGN013A*>(CreateModule(QStringLiteral("TqzGN013A")));
    ASSERT_NE(w, nullptr);
    // The key is currency first, then date, set before ShowModule so that the window has it when
    // it opens.
    w->Link().InputValue = Variant(VariantList{QStringLiteral("USD"), QDateTime(QDate(2024, 1, 11), QTime(0, 0))});
    w->ShowModule();
    QApplication::processEvents();
    TkxDataComponent* dc = w->dcMonedasCotizaciones;
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    // One of the two stored rates is loaded; 1.2 below shows that it is the one of day 11.
    EXPECT_EQ(dc->DataSet()->RecordCount(), 1);
    EXPECT_DOUBLE_EQ(dc->FieldByName(QStringLiteral("Cotizacion"))->AsFloat(), 1.2);
}

} // namespace
