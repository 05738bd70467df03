/*
 * Composes SELECT text from clause bodies and writes dates and numbers as SQL literals. The Add
 * functions share one joining helper that fills the public clause strings, and GetSQL reads these
 * without changing them, so a builder can be extended and read again. The date functions replace a
 * null value with day zero and leave the spelling of the literal to the dialect; the range
 * functions are built from the single-literal ones.
 */
#include "framework/data/kxSQL.h"

#include "framework/data/kxDialect.h"

#include <QDateTime>

namespace {

const QString kSqlLineBreak = QStringLiteral("\r\n");
const QString kSqlIndent = QStringLiteral("    ");

bool IsBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The separator is used only from the second piece on, so the operator given with the first
// condition is dropped: "A = 1" with AND, then "B = 2" with OR, gives "A = 1 OR B = 2" after the
// indent. No parentheses are added; a piece that mixes operators must bring its own.
void AddPiece(QString& clause, const QString& text, const QString& separator)
{
    if (IsBlank(text)) return;
    if (IsBlank(clause))
        clause = kSqlIndent + text;
    else
        clause += separator + text;
}

void AddClause(QString& sql, const char* keyword, const QString& body)
{
    if (body.isEmpty()) return;
    sql += QLatin1String(keyword) + kSqlLineBreak + body + kSqlLineBreak;
}

// A null date-time is the day 0 of the date arithmetic.
QDateTime OrDayZero(const QDateTime& value)
{
    return value.isValid() ? value : QDateTime(QDate(1899, 12, 30), QTime(0, 0));
}

} // namespace

TkxSQLQueryConstructor::TkxSQLQueryConstructor(QObject* owner)
    : QObject(owner)
{
}

void TkxSQLQueryConstructor::Clear()
{
    Top = 0;
    SelectList.clear();
    FromClause.clear();
    WhereClause.clear();
    GroupByClause.clear();
    HavingClause.clear();
    OrderByClause.clear();
}

void TkxSQLQueryConstructor::AddSelect(const QString& text)
{
    AddPiece(SelectList, text, QStringLiteral(", "));
}

void TkxSQLQueryConstructor::AddFrom(const QString& text)
{
    AddPiece(FromClause, text, QStringLiteral(", "));
}

void TkxSQLQueryConstructor::AddGroupBy(const QString& text)
{
    AddPiece(GroupByClause, text, QStringLiteral(", "));
}

void TkxSQLQueryConstructor::AddOrderBy(const QString& text)
{
    AddPiece(OrderByClause, text, QStringLiteral(", "));
}

void TkxSQLQueryConstructor::AddHaving(const QString& text)
{
    AddPiece(HavingClause, text, QStringLiteral(" "));
}

void TkxSQLQueryConstructor::AddWhere(const QString& text, const QString& op)
{
    AddPiece(WhereClause, text, u' ' + op + u' ');
}

QString TkxSQLQueryConstructor::GetSQL() const
{
    QString sql = QStringLiteral("SELECT");
    if (Distinct) sql += QStringLiteral(" Distinct ");
    sql += kSqlLineBreak;
    sql += (SelectList.isEmpty() ? QStringLiteral("*") : SelectList) + kSqlLineBreak;
    // Unlike the clauses below, FROM is written even with an empty body, so a table must have been
    // added before.
    sql += QStringLiteral("FROM") + kSqlLineBreak + FromClause + kSqlLineBreak;
    AddClause(sql, "WHERE", WhereClause);
    AddClause(sql, "GROUP BY", GroupByClause);
    AddClause(sql, "HAVING", HavingClause);
    AddClause(sql, "ORDER BY", OrderByClause);
    // Both backends limit the rows at the end of the statement (no TOP).
    if (Top > 0) sql += QStringLiteral("LIMIT ") + QString::number(Top) + kSqlLineBreak;
    return sql;
}

QString SQLDateTime(const TkxDialect& dialect, const QDateTime& value)
{
    return dialect.DateTimeLiteral(OrDayZero(value));
}

QString SQLDateEndOfDay(const TkxDialect& dialect, const QDateTime& value)
{
    return dialect.EndOfDayLiteral(OrDayZero(value).date());
}

QString SQLDateTime120(const TkxDialect& dialect, const QDateTime& value)
{
    // Milliseconds are cut, not rounded: 10:15:30.999 becomes 10:15:30.000.
    QDateTime v = OrDayZero(value);
    const QTime t = v.time();
    v.setTime(QTime(t.hour(), t.minute(), t.second()));
    return dialect.DateTimeLiteral(v);
}

QString SQLDateBetween(const TkxDialect& dialect, const QString& field, const QDateTime& from, const QDateTime& to)
{
    // The lower bound keeps its time and the upper one does not: from the 3rd at 08:00 to the 5th
    // at 09:00 takes in the whole of the 5th.
    return field + QStringLiteral(" BETWEEN ") + SQLDateTime(dialect, from) + QStringLiteral(" AND ") +
           SQLDateEndOfDay(dialect, to);
}

QString SQLDateRange(const TkxDialect& dialect, const QString& field, const QDateTime& from, const QDateTime& to)
{
    if (!from.isValid() && to.isValid()) return field + QStringLiteral(" <= ") + SQLDateEndOfDay(dialect, to);
    if (from.isValid() && !to.isValid()) return field + QStringLiteral(" >= ") + SQLDateTime(dialect, from);
    // Also reached with both dates null, where the range is day zero alone and not everything; a
    // caller that wants no date filter must leave the condition out.
    return SQLDateBetween(dialect, field, from, to);
}

// Fifteen digits hide binary rounding noise: 0.1 + 0.2 is written 0.3. Large values turn to
// exponent form, 1e15 becoming 1e+15.
QString FloatToSQL(double value)
{
    // QString::number ignores the locale: always a point, never thousands separators.
    return QString::number(value, 'g', 15);
}
