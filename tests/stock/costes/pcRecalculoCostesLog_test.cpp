// The rules of the cost recalculation's log window: the companies of a
// run, the start hour and the next start, the elapsed time, a log line and
// a log that cannot be written.
#include "stock/pcRecalculoCostesLog.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

namespace {

// Gives the message of the EkxBase thrown for the list, or an empty string when the list is
// accepted; an exception of another type escapes and fails the test.
QString Error(const QString& texto)
{
    try {
        stock::EmpresasRecalculo(texto);
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QString();
}

TEST(RecalculoCostesLog, EveryNonEmptyItemIsACompanyAndOthersAreRefused)
{
    EXPECT_EQ(stock::EmpresasRecalculo(QStringLiteral("1|2|3")), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(stock::EmpresasRecalculo(QStringLiteral("2||3")), (QStringList{"2", "3"}));
    // An item of blanks counts as empty and is skipped like the one in "2||3".
    EXPECT_EQ(stock::EmpresasRecalculo(QStringLiteral("2| |3")), (QStringList{"2", "3"}));
    EXPECT_EQ(stock::EmpresasRecalculo(QStringLiteral("|3")), QStringList{"3"});
    // Blanks around the number and its leading zeros are dropped, so " 007 " is company 7.
    EXPECT_EQ(stock::EmpresasRecalculo(QStringLiteral(" 007 ")), QStringList{"7"});
    EXPECT_EQ(Error(QStringLiteral("| |")), stock::kNingunaEmpresa);
    EXPECT_EQ(Error(QString()), stock::kNingunaEmpresa);
    // One bad item refuses the whole list, though 1 and 3 are valid, and the message quotes it.
    EXPECT_TRUE(Error(QStringLiteral("1|X2|3")).contains(QStringLiteral("\"X2\""))) << Error(QStringLiteral("1|X2|3")).toStdString();
}

TEST(RecalculoCostesLog, TheNextStartIsTodayWhileTheHourIsAheadElseTomorrow)
{
    const QDate hoy(2026, 3, 10);
    EXPECT_EQ(stock::HoraInicioRecalculo(QStringLiteral("01:00")), QTime(1, 0));
    EXPECT_EQ(stock::HoraInicioRecalculo(QStringLiteral("23:45")), QTime(23, 45));
    // An hour that is not a number counts as 0 while the minutes are kept.
    EXPECT_EQ(stock::HoraInicioRecalculo(QStringLiteral("xx:30")), QTime(0, 30));
    const QTime una(1, 0);
    EXPECT_EQ(stock::ProximoInicioRecalculo(QDateTime(hoy, QTime(0, 30)), una), QDateTime(hoy, una));
    // At exactly 01:00 the hour no longer counts as ahead, so the next start is tomorrow's.
    EXPECT_EQ(stock::ProximoInicioRecalculo(QDateTime(hoy, una), una), QDateTime(hoy.addDays(1), una));
    EXPECT_EQ(stock::ProximoInicioRecalculo(QDateTime(hoy, QTime(9, 0)), una), QDateTime(hoy.addDays(1), una));
}

TEST(RecalculoCostesLog, TheElapsedTimeCountsWholeHours)
{
    EXPECT_EQ(stock::TiempoRecalculo(0), "000:00:00");
    // 187,999 ms: the last 999 are cut, not rounded up to 000:03:08.
    EXPECT_EQ(stock::TiempoRecalculo((3 * 60 + 7) * 1000 + 999), "000:03:07");
    // 93,661 seconds: the hours run past 24 instead of turning into days.
    EXPECT_EQ(stock::TiempoRecalculo(qint64(26 * 3600 + 61) * 1000), "026:01:01");
}

TEST(RecalculoCostesLog, ALineAndALogThatCannotBeWritten)
{
    // The 30 seconds are left out of the line.
    EXPECT_EQ(stock::LineaLogRecalculo(QDateTime(QDate(2026, 3, 10), QTime(9, 5, 30)), QStringLiteral("ANA"), QStringLiteral("Hecho")),
              "10/03/26 09:05\tANA\tHecho");
    // The failure comes back as false; an exception here would fail the test.
    EXPECT_FALSE(stock::EscribirLogRecalculo(QStringLiteral("/nonexistent-folder/Recalculo Costes.Log"), QStringLiteral("x")));
}

} // namespace
