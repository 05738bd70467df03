// The text builder from which SELECT statements are composed, and the
// literals with which hand-written SQL writes dates and decimal numbers. Pure
// text work: nothing here touches the database. Line breaks are CR LF.
#pragma once

#include <QObject>
#include <QString>

class QDateTime;
class TkxDialect;

class TkxSQLQueryConstructor : public QObject {
    Q_OBJECT
public:
    explicit TkxSQLQueryConstructor(QObject* owner = nullptr);

    // Clause bodies; each starts with the four blanks that the Add functions
    // put before the first piece.
    QString SelectList;
    QString FromClause;
    QString WhereClause;
    QString GroupByClause;
    QString HavingClause;
    QString OrderByClause;
    // Row limit; 0 = no limit.
    quint32 Top = 0;
    bool Distinct = false;

    // Top 0 and the six clauses empty; Distinct keeps its value.
    void Clear();
    // A blank text is ignored; the first piece of a clause is written after
    // four blanks, later ones after ", ".
    void AddSelect(const QString& text);
    void AddFrom(const QString& text);
    void AddGroupBy(const QString& text);
    void AddOrderBy(const QString& text);
    // As above, later pieces joined with one blank.
    void AddHaving(const QString& text);
    // As above, later pieces joined with " <op> ".
    void AddWhere(const QString& text, const QString& op);

    // "SELECT" [" Distinct "], the select list ("*" when empty), FROM and the
    // non-empty WHERE, GROUP BY, HAVING and ORDER BY clauses, each keyword and
    // body on a line of its own, and "LIMIT n" on the last line when Top is
    // above 0. Ends with a line break.
    QString GetSQL() const;
};

// Date literals in the dialect of the connection the statement runs on
// (TkxConnection::Dialect()). A null date stands for the day 0 of the date
// arithmetic, 30 December 1899.

// The date and time with milliseconds.
QString SQLDateTime(const TkxDialect& dialect, const QDateTime& value);
// The last instant of the value's day; its time is ignored.
QString SQLDateEndOfDay(const TkxDialect& dialect, const QDateTime& value);
// The date and time truncated to the second.
QString SQLDateTime120(const TkxDialect& dialect, const QDateTime& value);
// field BETWEEN SQLDateTime(from) AND SQLDateEndOfDay(to).
QString SQLDateBetween(const TkxDialect& dialect, const QString& field, const QDateTime& from, const QDateTime& to);
// field <= end of `to` when only `to` is given (from null); field >= from when
// only `from` is given (to null); otherwise SQLDateBetween.
QString SQLDateRange(const TkxDialect& dialect, const QString& field, const QDateTime& from, const QDateTime& to);
// The number in general format with up to 15 significant digits and "." as
// decimal separator, whatever the locale; no thousands separators. Both
// backends read it alike.
QString FloatToSQL(double value);
