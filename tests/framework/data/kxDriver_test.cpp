/*
 * Checks how named SQL parameters become each dialect's numbered placeholders, and how date-times
 * turn into storage text and back. The tests are driven by tables, so a new case is a new row.
 * Both date-time directions are tried as single conversions and as ordered sequences, where the
 * neighbouring rows matter as much as the values. The last test changes the time zone of the whole
 * process and puts it back before it ends.
 */
#include "framework/data/kxDriver.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <ctime>

TEST(ParseNamedParams, FindsNamesOutsideQuotesAndComments)
{
    // Names holds each parameter once, in order of first appearance and without its colon, though
    // a leading @ stays. In the second row :A and :a are one parameter, so both become ?1 and the
    // first spelling, A, is kept.
    struct Case { const char* sql; const char* sqlite; const char* postgres; QStringList names; };
    const Case cases[] = {
        {"SELECT * FROM T WHERE Empresa = :PARAM_EMPRESA AND A = :@Codigo",
         "SELECT * FROM T WHERE Empresa = ?1 AND A = ?2", "SELECT * FROM T WHERE Empresa = $1 AND A = $2",
         {"PARAM_EMPRESA", "@Codigo"}},
        {"SELECT ':no' , \"a:b\", x::text -- :neither\nFROM T WHERE a = :A OR b = :a",
         "SELECT ':no' , \"a:b\", x::text -- :neither\nFROM T WHERE a = ?1 OR b = ?1",
         "SELECT ':no' , \"a:b\", x::text -- :neither\nFROM T WHERE a = $1 OR b = $1", {"A"}},
        {"SELECT 'it''s :x' /* :y */ FROM [Mi Tabla] WHERE c=:c",
         "SELECT 'it''s :x' /* :y */ FROM \"Mi Tabla\" WHERE c=?1",
         "SELECT 'it''s :x' /* :y */ FROM \"Mi Tabla\" WHERE c=$1", {"c"}},
        {"SELECT 1", "SELECT 1", "SELECT 1", {}},
    };
    for (const Case& c : cases) {
        const TkxParsedSql a = ParseNamedParams(QString::fromUtf8(c.sql), SQLiteDialect());
        const TkxParsedSql b = ParseNamedParams(QString::fromUtf8(c.sql), PostgreSQLDialect());
        EXPECT_EQ(a.Native.toStdString(), c.sqlite);
        EXPECT_EQ(b.Native.toStdString(), c.postgres);
        EXPECT_EQ(a.Names, c.names);
    }
}

TEST(StorageText, DateTimesRoundTripWithMilliseconds)
{
    // The 5 ms of the last value checks the padding of the fraction: it has to come back as 5, not
    // as the 500 that ".5" would mean.
    const QDateTime cases[] = {
        QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)),
        QDateTime(QDate(1753, 1, 1), QTime(0, 0)),
        QDateTime(QDate(2030, 12, 31), QTime(12, 5, 7, 5)),
    };
    for (const QDateTime& d : cases) EXPECT_EQ(StorageTextToDateTime(DateTimeToStorageText(d)), d);
    // A fraction with more than three digits is accepted, and .123456 reads as 123 ms.
    EXPECT_EQ(StorageTextToDateTime(QStringLiteral("2024-01-05 10:20:30.123456")),
              QDateTime(QDate(2024, 1, 5), QTime(10, 20, 30, 123)));
    EXPECT_EQ(StorageTextToDateTime(QStringLiteral("2024-01-05")), QDateTime(QDate(2024, 1, 5), QTime(0, 0)));
    // 2024 is a leap year, but February still ends on the 29th, so the text is refused and does
    // not roll over into March.
    EXPECT_FALSE(StorageTextToDateTime(QStringLiteral("2024-02-30")).isValid());
    EXPECT_FALSE(StorageTextToDateTime(QStringLiteral("abc")).isValid());
}

// The drivers' byte parse gives each text its own value, however the texts
// follow one another (the same text again, another of the same length, an
// invalid one in between).
TEST(StorageText, TheByteParseGivesEachTextItsOwnValueInAnyOrder)
{
    // An empty QDateTime stands for a text that must be refused. The order of the rows is part of
    // the test, so a new row belongs where its neighbours make it useful. The fraction ".1" is a
    // tenth of a second, 100 ms.
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-12-21 13:30:05.123", QDateTime(QDate(2026, 12, 21), QTime(13, 30, 5, 123))},
        {"2026-12-21 13:30:05.123", QDateTime(QDate(2026, 12, 21), QTime(13, 30, 5, 123))},
        {"2026-12-21 13:30:05.124", QDateTime(QDate(2026, 12, 21), QTime(13, 30, 5, 124))},
        {"2026-02-30 13:30:05.124", QDateTime()},
        {"2026-12-21 13:30:05.124", QDateTime(QDate(2026, 12, 21), QTime(13, 30, 5, 124))},
        {"2026-12-21 13:30:05.1", QDateTime(QDate(2026, 12, 21), QTime(13, 30, 5, 100))},
        {"2025-06-01", QDateTime(QDate(2025, 6, 1), QTime(0, 0))},
        {"2026-12-21 13:30:05.123", QDateTime(QDate(2026, 12, 21), QTime(13, 30, 5, 123))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QDateTime parsed = StorageCharsToDateTime(c.text, int(std::strlen(c.text)));
        EXPECT_EQ(parsed.isValid(), c.expected.isValid());
        if (c.expected.isValid()) EXPECT_EQ(parsed, c.expected);
    }
}

// Each moment is written as its own text, however the moments follow one
// another: the same one again, the next millisecond, the same instant in
// UTC or at an offset (another text), and back. The zone is five hours east
// of UTC, so that local and UTC texts differ.
TEST(StorageText, EachMomentIsWrittenAsItsOwnTextInAnyOrder)
{
    const QByteArray savedZone = qgetenv("TZ");
    // Kept apart from the value, so that a variable that was not set is removed again at the end
    // instead of being left empty.
    const bool hadZone = qEnvironmentVariableIsSet("TZ");
    // A POSIX zone gives what is added to local time to reach UTC, so -5 lies east: 13:30 local is
    // 08:30 UTC, and 09:30 at an offset of 3600 seconds.
    qputenv("TZ", "XYZ-5");
    tzset();
    const QDateTime local(QDate(2026, 12, 21), QTime(13, 30, 5, 123));
    const struct {
        QDateTime value;
        const char* text;
    } cases[] = {
        {local, "2026-12-21 13:30:05.123"},
        {local, "2026-12-21 13:30:05.123"},
        {local.toUTC(), "2026-12-21 08:30:05.123"},
        {local, "2026-12-21 13:30:05.123"},
        {local.addMSecs(1), "2026-12-21 13:30:05.124"},
        {local.toUTC(), "2026-12-21 08:30:05.123"},
        {local.toOffsetFromUtc(3600), "2026-12-21 09:30:05.123"},
        {local, "2026-12-21 13:30:05.123"},
        {QDateTime(QDate(2026, 12, 21), QTime(8, 30, 5, 123), Qt::UTC), "2026-12-21 08:30:05.123"},
        {QDateTime(QDate(1753, 1, 1), QTime(0, 0)), "1753-01-01 00:00:00.000"},
        {local.addMSecs(1), "2026-12-21 13:30:05.124"},
    };
    for (const auto& c : cases) {
        // The text takes 23 characters and its closing zero one more. The returned size leaves
        // that zero out, so it is found at buf[size].
        char buf[32];
        const int size = DateTimeToStorageChars(c.value, buf);
        EXPECT_EQ(std::string(buf, size_t(size)), c.text) << c.value.toString(Qt::ISODateWithMs).toStdString();
        EXPECT_EQ(buf[size], 0);
    }
    // The loop above uses EXPECT and not ASSERT, so a failed case still gets here. An early return
    // would leave the changed zone to the tests that follow.
    if (hadZone) qputenv("TZ", savedZone);
    else qunsetenv("TZ");
    tzset();
}
