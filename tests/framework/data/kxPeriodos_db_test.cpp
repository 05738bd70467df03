// The period keys of the reports by period, once per backend: the key the
// database writes for a date equals the key built from the date, for days,
// weeks, months, quarters and years, and both equal the table below, which
// Python wrote (weeks from Monday, week 1 holding 1 January: Python's
// strftime("%W"), plus one when 1 January is not a Monday), so that both
// backends number every week alike, the last days of December included
// (week 53, and 54 in 2012). Beside them, the caption and the dates of a
// key.
#include "framework/data/kxPeriodos.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

namespace {

class Periodos : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        // The column types come from the connection's dialect, so one statement serves both
        // backends. Ten characters are just enough for a date such as 2023-10-01.
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Fechas (Numero %1 NOT NULL PRIMARY KEY, Fecha %2)")
                                .arg(conn->Dialect().ColumnType(TFieldType::String, 10), conn->Dialect().ColumnType(TFieldType::DateTime)));
    }
    // The connection goes before the database it is open on; declaring conn after db gives the
    // same order on destruction.
    void TearDown() override { conn.reset(); }
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

// Date, then its key by day, week, month, quarter and year.
const struct {
    // The week is (day of the year + days from Monday to 1 January's weekday - 1) / 7 + 1, in
    // whole numbers. For 2012-12-31 the day is 366 and 1 January was a Sunday, six days after
    // Monday: 371 / 7 + 1 = 54.
    const char* fecha;
    // The position is the interval's number, cast to TkxPeriodInterval in the test, so this order
    // must match the enumeration. Months, weeks, days and quarters are padded with a space to two
    // characters, which makes keys of one kind sort by date as plain text; the year keeps its
    // slash.
    const char* claves[5];
} kClaves[] = {
    {"2000-12-31", {"2000/12/31", "2000/53", "2000/12", "2000/ 4", "2000/"}},
    {"2000-01-01", {"2000/ 1/ 1", "2000/ 1", "2000/ 1", "2000/ 1", "2000/"}},
    {"2012-12-31", {"2012/12/31", "2012/54", "2012/12", "2012/ 4", "2012/"}},
    {"2018-01-01", {"2018/ 1/ 1", "2018/ 1", "2018/ 1", "2018/ 1", "2018/"}},
    {"2018-01-07", {"2018/ 1/ 7", "2018/ 1", "2018/ 1", "2018/ 1", "2018/"}},
    {"2018-12-25", {"2018/12/25", "2018/52", "2018/12", "2018/ 4", "2018/"}},
    {"2018-12-31", {"2018/12/31", "2018/53", "2018/12", "2018/ 4", "2018/"}},
    {"2021-01-01", {"2021/ 1/ 1", "2021/ 1", "2021/ 1", "2021/ 1", "2021/"}},
    {"2021-01-07", {"2021/ 1/ 7", "2021/ 2", "2021/ 1", "2021/ 1", "2021/"}},
    {"2021-12-25", {"2021/12/25", "2021/52", "2021/12", "2021/ 4", "2021/"}},
    {"2021-12-31", {"2021/12/31", "2021/53", "2021/12", "2021/ 4", "2021/"}},
    {"2023-01-01", {"2023/ 1/ 1", "2023/ 1", "2023/ 1", "2023/ 1", "2023/"}},
    {"2023-01-07", {"2023/ 1/ 7", "2023/ 2", "2023/ 1", "2023/ 1", "2023/"}},
    {"2023-12-25", {"2023/12/25", "2023/53", "2023/12", "2023/ 4", "2023/"}},
    {"2023-12-31", {"2023/12/31", "2023/53", "2023/12", "2023/ 4", "2023/"}},
    {"2024-01-01", {"2024/ 1/ 1", "2024/ 1", "2024/ 1", "2024/ 1", "2024/"}},
    {"2024-01-07", {"2024/ 1/ 7", "2024/ 1", "2024/ 1", "2024/ 1", "2024/"}},
    {"2024-12-25", {"2024/12/25", "2024/52", "2024/12", "2024/ 4", "2024/"}},
    {"2024-12-31", {"2024/12/31", "2024/53", "2024/12", "2024/ 4", "2024/"}},
    {"2026-01-01", {"2026/ 1/ 1", "2026/ 1", "2026/ 1", "2026/ 1", "2026/"}},
    {"2026-01-07", {"2026/ 1/ 7", "2026/ 2", "2026/ 1", "2026/ 1", "2026/"}},
    {"2026-12-25", {"2026/12/25", "2026/52", "2026/12", "2026/ 4", "2026/"}},
    {"2026-12-31", {"2026/12/31", "2026/53", "2026/12", "2026/ 4", "2026/"}},
    {"2028-01-01", {"2028/ 1/ 1", "2028/ 1", "2028/ 1", "2028/ 1", "2028/"}},
    {"2028-01-07", {"2028/ 1/ 7", "2028/ 2", "2028/ 1", "2028/ 1", "2028/"}},
    {"2028-12-25", {"2028/12/25", "2028/53", "2028/12", "2028/ 4", "2028/"}},
    {"2028-12-31", {"2028/12/31", "2028/53", "2028/12", "2028/ 4", "2028/"}},
    {"2024-02-29", {"2024/ 2/29", "2024/ 9", "2024/ 2", "2024/ 1", "2024/"}},
    {"2023-04-01", {"2023/ 4/ 1", "2023/14", "2023/ 4", "2023/ 2", "2023/"}},
    {"2023-09-30", {"2023/ 9/30", "2023/40", "2023/ 9", "2023/ 3", "2023/"}},
    {"2023-10-01", {"2023/10/ 1", "2023/40", "2023/10", "2023/ 4", "2023/"}},
};

TEST_F(Periodos, TheDatabaseAndTheProgramWriteTheSameKeys)
{
    QStringList valores;
    // Both places marked %1 take the same date, once as the row's key and once as the value under
    // test. A date repeated in the table above would therefore break the primary key.
    for (const auto& c : kClaves)
        valores << QStringLiteral("('%1', '%1 00:00:00')").arg(QString::fromLatin1(c.fecha));
    KxExecWithDates(*conn, QStringLiteral("INSERT INTO Fechas (Numero, Fecha) VALUES ") + valores.join(u','));
    for (int intervalo = 0; intervalo < 5; ++intervalo) {
        SCOPED_TRACE(intervalo);
        const auto i = static_cast<TkxPeriodInterval>(intervalo);
        QStringList esperadas, programa;
        for (const auto& c : kClaves) {
            // Date and key are joined with a bar, the form in which the query's rows come back:
            // 2024-02-29 by week gives "2024-02-29|2024/ 9".
            esperadas << QString::fromLatin1(c.fecha) + u'|' + QString::fromLatin1(c.claves[intervalo]);
            const QDate fecha = QDate::fromString(QString::fromLatin1(c.fecha), Qt::ISODate);
            programa << QString::fromLatin1(c.fecha) + u'|' + PeriodKeyOf(i, fecha);
        }
        // The table is not in date order (2000-12-31 comes before 2000-01-01) while the query is
        // ordered by Numero. Each text starts with its own ten-character date, so sorting the
        // whole texts gives the same order as the query.
        esperadas.sort();
        QStringList ordenadas = programa;
        ordenadas.sort();
        EXPECT_EQ(ordenadas, esperadas);
        // The database computes the key from the stored date and time, so the program's own
        // calculation has no part in this result.
        const QString sql = QStringLiteral("SELECT Numero, %1 FROM Fechas ORDER BY Numero")
                                .arg(PeriodKeyExpression(conn->Dialect(), i, QStringLiteral("Fechas.Fecha")));
        EXPECT_EQ(KxQueryRows(*conn, sql), esperadas);
    }
}

TEST_F(Periodos, TheCaptionAndTheDatesOfAKey)
{
    using I = TkxPeriodInterval;
    const struct {
        I intervalo;
        // An empty desde and hasta expect invalid dates, which QDate writes as an empty text. That
        // is the case of 30 February, whose caption falls back to the key itself.
        const char *clave, *titulo, *desde, *hasta;
    } casos[] = {
        {I::Months, "2023/ 1", "2023\nene", "2023-01-01", "2023-01-31"},
        {I::Months, "2024/ 2", "2024\nfeb", "2024-02-01", "2024-02-29"},
        {I::Quarters, "2023/ 1", "2023\nene-mar", "2023-01-01", "2023-03-31"},
        {I::Quarters, "2023/ 4", "2023\noct-dic", "2023-10-01", "2023-12-31"},
        // Week 1 of 2023 is Sunday 1 January alone in its week's range.
        {I::Weeks, "2023/ 1", "26.12.22 01.01.23", "2022-12-26", "2023-01-01"},
        {I::Weeks, "2023/53", "25.12.23 31.12.23", "2023-12-25", "2023-12-31"},
        {I::Days, "2023/ 3/ 5", "domingo\n05.03.23", "2023-03-05", "2023-03-05"},
        {I::Days, "2023/ 2/30", "2023/ 2/30", "", ""},
        {I::Years, "2023/", "2023", "2023-01-01", "2023-12-31"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.clave);
        const QString clave = QString::fromUtf8(c.clave);
        EXPECT_EQ(PeriodKeyCaption(c.intervalo, clave), QString::fromUtf8(c.titulo));
        // Both ends belong to the period. A week's range is the full Monday to Sunday even across
        // a new year: "2023/ 1" starts on 2022-12-26, although that day's own key, by the rule of
        // the table above, is "2022/53".
        const QPair<QDate, QDate> r = PeriodKeyRange(c.intervalo, clave);
        EXPECT_EQ(r.first.toString(Qt::ISODate), QString::fromLatin1(c.desde));
        EXPECT_EQ(r.second.toString(Qt::ISODate), QString::fromLatin1(c.hasta));
    }
}

} // namespace
