/*
 * Checks the text of generated SQL, with no database involved. The first tests fill a
 * TkxSQLQueryConstructor piece by piece and compare what GetSQL assembles, down to line breaks and
 * indentation. The others check the functions that write dates, date ranges and numbers as SQL;
 * the date functions take the dialect as an argument, so the same value is tried with SQLite and
 * PostgreSQL.
 */
#include "framework/data/kxDialect.h"
#include "framework/data/kxSQL.h"

#include <QDateTime>
#include <gtest/gtest.h>

namespace {

QDateTime At(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms));
}

} // namespace

TEST(kxSQL, EmptyBuilderSelectsStarFromEmptyFromLine)
{
    TkxSQLQueryConstructor q;
    // With no columns an unindented star is written, and FROM appears even when empty; the other
    // clauses are left out.
    EXPECT_EQ(q.GetSQL(), QStringLiteral("SELECT\r\n*\r\nFROM\r\n\r\n"));
}

TEST(kxSQL, AddFunctionsJoinPiecesAndIgnoreBlanks)
{
    TkxSQLQueryConstructor q;
    q.AddSelect("a");
    q.AddSelect("   ");
    q.AddSelect("b");
    q.AddFrom("T1");
    q.AddFrom("");
    q.AddFrom("T2");
    // The connector is used only when the clause already has content, so this AND disappears.
    q.AddWhere("a = 1", "AND");
    // A blank piece is dropped together with its connector; the OR in the result comes from the
    // next call.
    q.AddWhere(" \t", "OR");
    q.AddWhere("b = 2", "OR");
    q.AddGroupBy("a");
    q.AddGroupBy("b");
    q.AddHaving("COUNT(*) > 1");
    // AddHaving takes no connector, so the second piece brings its own AND.
    q.AddHaving("AND SUM(b) > 0");
    q.AddOrderBy("a");
    q.AddOrderBy("b DESC");
    EXPECT_EQ(q.WhereClause, QStringLiteral("    a = 1 OR b = 2"));
    EXPECT_EQ(q.GetSQL(), QStringLiteral("SELECT\r\n"
                                         "    a, b\r\n"
                                         "FROM\r\n"
                                         "    T1, T2\r\n"
                                         "WHERE\r\n"
                                         "    a = 1 OR b = 2\r\n"
                                         "GROUP BY\r\n"
                                         "    a, b\r\n"
                                         "HAVING\r\n"
                                         "    COUNT(*) > 1 AND SUM(b) > 0\r\n"
                                         "ORDER BY\r\n"
                                         "    a, b DESC\r\n"));
}

TEST(kxSQL, ABlankClauseIsRestartedByTheNextPiece)
{
    TkxSQLQueryConstructor q;
    // Blanks count as an empty clause: they are replaced by the usual indentation, and the AND is
    // not written.
    q.WhereClause = QStringLiteral("  ");
    q.AddWhere("x = 1", "AND");
    EXPECT_EQ(q.WhereClause, QStringLiteral("    x = 1"));
}

TEST(kxSQL, DistinctAndLimit)
{
    struct Case {
        bool distinct;
        quint32 top;
        const char* expected;
    };
    // A Top of 0 means no LIMIT. The last case is the largest quint32, which a signed conversion
    // would turn into -1.
    const Case cases[] = {
        {true, 0, "SELECT Distinct \r\n    a\r\nFROM\r\n    T\r\nORDER BY\r\n    a\r\n"},
        {false, 10, "SELECT\r\n    a\r\nFROM\r\n    T\r\nORDER BY\r\n    a\r\nLIMIT 10\r\n"},
        {true, 4294967295u, "SELECT Distinct \r\n    a\r\nFROM\r\n    T\r\nORDER BY\r\n    a\r\nLIMIT 4294967295\r\n"},
    };
    for (const Case& c : cases) {
        TkxSQLQueryConstructor q;
        q.Distinct = c.distinct;
        q.Top = c.top;
        q.AddSelect("a");
        q.AddFrom("T");
        q.AddOrderBy("a");
        EXPECT_EQ(q.GetSQL(), QString::fromLatin1(c.expected)) << c.top;
    }
}

TEST(kxSQL, ClearKeepsDistinct)
{
    QObject owner;
    // The owner deletes the constructor when it goes out of scope, so there is no delete here.
    auto* q = new TkxSQLQueryConstructor(&owner);
    q->Distinct = true;
    q->Top = 5;
    q->AddSelect("a");
    q->AddFrom("T");
    q->AddWhere("a = 1", "AND");
    q->AddGroupBy("a");
    q->AddHaving("x");
    q->AddOrderBy("a");
    q->Clear();
    // Clear empties the clauses and sets Top back to 0, but Distinct survives, so a reused
    // constructor has to reset it itself.
    EXPECT_EQ(q->Top, 0u);
    EXPECT_TRUE(q->Distinct);
    EXPECT_EQ(q->GetSQL(), QStringLiteral("SELECT Distinct \r\n*\r\nFROM\r\n\r\n"));
}

TEST(kxSQL, DateLiteralsAreWrittenInTheGivenDialect)
{
    struct Case {
        const TkxDialect& dialect;
        QString dateTime;      // SQLDateTime of 2024-03-05 07:08:09.005
        // This form drops the milliseconds: 09.005 becomes 09.000.
        QString dateTime120;   // SQLDateTime120 of the same
        // The last instant differs by dialect: three decimals of nines for SQLite and six for
        // PostgreSQL, whose timestamps hold microseconds.
        QString endOfDay;      // SQLDateEndOfDay of the same
        QString dayZero;       // SQLDateTime of a null date-time
    };
    const Case cases[] = {
        {SQLiteDialect(), "'2024-03-05 07:08:09.005'", "'2024-03-05 07:08:09.000'", "'2024-03-05 23:59:59.999'",
         "'1899-12-30 00:00:00.000'"},
        {PostgreSQLDialect(), "TIMESTAMP '2024-03-05 07:08:09.005'", "TIMESTAMP '2024-03-05 07:08:09.000'",
         "TIMESTAMP '2024-03-05 23:59:59.999999'", "TIMESTAMP '1899-12-30 00:00:00.000'"},
    };
    const QDateTime value = At(2024, 3, 5, 7, 8, 9, 5);
    for (const Case& c : cases) {
        const TkxDialect& d = c.dialect;
        SCOPED_TRACE(d.Name().toStdString());
        EXPECT_EQ(SQLDateTime(d, value), c.dateTime);
        EXPECT_EQ(SQLDateTime120(d, value), c.dateTime120);
        EXPECT_EQ(SQLDateEndOfDay(d, value), c.endOfDay);
        // The time of day given makes no difference: midnight and 07:08:09 lead to the same end of
        // day.
        EXPECT_EQ(SQLDateEndOfDay(d, At(2024, 3, 5)), c.endOfDay);
        EXPECT_EQ(SQLDateTime(d, QDateTime()), c.dayZero);
    }
}

TEST(kxSQL, DateRangePicksTheFormByTheGivenEnds)
{
    for (const TkxDialect* d : {&SQLiteDialect(), &PostgreSQLDialect()}) {
        SCOPED_TRACE(d->Name().toStdString());
        const QDateTime from = At(2024, 1, 1, 10, 30);
        // Noon on purpose: the upper end must be stretched to the end of that day, whereas the
        // lower end keeps its 10:30.
        const QDateTime to = At(2024, 1, 31, 12);
        const QString between =
            QStringLiteral("F BETWEEN ") + SQLDateTime(*d, from) + QStringLiteral(" AND ") + SQLDateEndOfDay(*d, to);
        EXPECT_EQ(SQLDateBetween(*d, "F", from, to), between);
        EXPECT_EQ(SQLDateRange(*d, "F", from, to), between);
        EXPECT_EQ(SQLDateRange(*d, "F", QDateTime(), to), QStringLiteral("F <= ") + SQLDateEndOfDay(*d, to));
        EXPECT_EQ(SQLDateRange(*d, "F", from, QDateTime()), QStringLiteral("F >= ") + SQLDateTime(*d, from));
        // Neither end given: the BETWEEN form on day 0.
        EXPECT_EQ(SQLDateRange(*d, "F", QDateTime(), QDateTime()),
                  QStringLiteral("F BETWEEN ") + SQLDateTime(*d, QDateTime()) + QStringLiteral(" AND ") +
                      SQLDateEndOfDay(*d, QDateTime()));
    }
    // The loop builds its expected texts with the functions under test; these two comparisons fix
    // the literal result.
    EXPECT_EQ(SQLDateRange(SQLiteDialect(), "F", QDateTime(), At(2024, 1, 31)), QStringLiteral("F <= '2024-01-31 23:59:59.999'"));
    EXPECT_EQ(SQLDateRange(PostgreSQLDialect(), "F", At(2024, 1, 31), QDateTime()),
              QStringLiteral("F >= TIMESTAMP '2024-01-31 00:00:00.000'"));
}

TEST(kxSQL, FloatToSQLWritesAPointWhateverTheLocale)
{
    // The default locale is shared by the whole process, so it is kept here and restored at the
    // end. Spanish writes a decimal comma, which would break a number inside SQL.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
    struct Case {
        double value;
        const char* expected;
    };
    // The digits are rounded enough to hide binary noise, 0.1 + 0.2 giving 0.3, yet the 15 digits
    // of the last case are kept. Whole numbers get no point.
    const Case cases[] = {
        {1234.5, "1234.5"}, {-0.25, "-0.25"}, {3, "3"}, {0, "0"}, {0.1 + 0.2, "0.3"}, {123456789012.345, "123456789012.345"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToSQL(c.value), QString::fromLatin1(c.expected)) << c.value;
    QLocale::setDefault(saved);
}
