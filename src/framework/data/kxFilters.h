// The filter language in which users type a filter for one field, and the
// parser that turns such a text into an SQL condition on that field:
//   values                     100, Garcia, 01-03-2024
//   ranges                     1..100, 430.. (from), ..1000 (up to)
//   alternatives, conjunctions 100|200, <>5&<>7
//   comparison prefixes        <, <=, >, >=, <>
//   patterns (text fields)     Garc*, *lopez ("*" stands for any text)
//   empty                      NULO, NULL or '' (two apostrophes)
//   periods (date fields)      "Mes actual", "Trimestre 2" ... (44 names)
// The condition never holds the user's text: every value travels as a bound
// parameter added to a TkxSQLParamList, whose placeholders the condition
// names. Text comparisons ignore letter case, accented letters included.
// Also here: the named periods, computed from today's date, and the
// conversions between period names, date ranges and their text form.
#pragma once

#include "framework/data/kxTypes.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <cstdint>

class TkxDialect;
class TkxSQLParamList;

// ---------------------------------------------------------------------------
// The parser

// Longest filter text the parser takes, and the most bytes (UTF-8) of a
// pattern it writes (the longest the embedded database compares): a longer
// one is refused with a message saying so.
inline constexpr int kxMaxFilterTextLength = 50000;

class TkxFieldFilterParser {
public:
    // Conditions are written in the dialect of the connection they run on.
    explicit TkxFieldFilterParser(const TkxDialect& dialect);
    ~TkxFieldFilterParser();
    TkxFieldFilterParser(const TkxFieldFilterParser&) = delete;
    TkxFieldFilterParser& operator=(const TkxFieldFilterParser&) = delete;

    const TkxDialect& Dialect() const { return *m_dialect; }
    void SetDialect(const TkxDialect& dialect) { m_dialect = &dialect; }

    // Settings, made by the caller before Parse.

    // The field text is already an SQL expression (written as it stands);
    // false: it is a plain column name, quoted as the dialect quotes names.
    bool QualifiedExpression = false;
    // The day from which named periods are computed; null: the current date.
    QDate Today;

    // Turns filterText into a condition on the field. options is the option
    // list of an option field ("|Pendiente|Servido"), empty for none: a value
    // equal to an option stands for its 0-based index. likeSearch: a plain
    // text on a string field is searched as word prefixes ("Juan Garcia"
    // finds "Juan Antonio Garcia Lopez"), as the field annex's LikeSearch asks.
    // A text over kxMaxFilterTextLength characters, or a pattern longer in
    // UTF-8 bytes, fails with code 4.
    // On success Result holds the condition (empty when the text gave none)
    // and its values have been added to params; Result may hold OR at its top
    // level, so a caller that combines it with other conditions puts it in
    // parentheses. On failure returns false with ErrorCode and ErrorMessage
    // set, and params is left as it was.
    bool Parse(const QString& fieldExpression, TFieldType dataType, const QString& filterText, TkxSQLParamList& params,
               const QString& options = QString(), bool likeSearch = false);

    // State of the last Parse.

    QString FieldExpression;
    TFieldType DataType = TFieldType::Unknown;
    // 0 none; 1 range or termination error; 4 invalid character, value,
    // date, period or wildcard; 6 operand expected; 7 type not supported.
    uint8_t ErrorCode = 0;
    QString ErrorMessage;
    // The condition built by the last successful Parse.
    QString Result;
    // No comparison operator stands before the current operand.
    bool Positive = true;
    // Option texts of an option field, index 0 first.
    QStringList Options;
    bool LikeSearch = false;

private:
    struct Run;
    const TkxDialect* m_dialect;
};

// ---------------------------------------------------------------------------
// Named periods

// Number of named periods (indexes 0 to 43).
constexpr int PeriodCount = 44;

// Clears the list and adds the 44 period names in index order.
void GetPeriodNames(QStringList& list);
// Clears the list and adds the 22 periods with whole calendar bounds (months,
// quarters and years: indexes 8, 10, 12, 13, 15, 18 and 28 to 43).
void GetCalendarPeriodNames(QStringList& list);
// Clears the list and adds "1T" to "4T", "01" to "12" and "0A (Anual)".
void GetTaxPeriodCodes(QStringList& list);
// The index of a period name (ignoring letter case); -1 for none.
int PeriodIndex(const QString& name);
// First and last day of the period of that index computed from today (null:
// the current date); a null date is an open end. Weeks run Monday to Sunday;
// a year earlier, 29 February becomes 28 February. An index out of range
// gives two null dates.
void PeriodDates(int index, QDate& from, QDate& to, QDate today = QDate());

// ---------------------------------------------------------------------------
// Date ranges as text ("01-03-2024..31-03-2024", "01-03-2024..", "..31-03-2024")

// A period name (ignoring letter case) written as a range: one date when it
// is one day, else from..to, from.. or ..to. Any other text unchanged.
QString PeriodNameToDateRangeText(const QString& text, QDate today = QDate());
// from = no date and to = 31-12-9999 to begin with; a blank text keeps them;
// a text without ".." sets both to its date; otherwise the text is cut at the
// first "..": a non-empty left part sets from, a non-empty right part sets
// to. Texts over 252 characters keep the initial values. An unreadable date
// throws EConvertError.
void TextToDateRange(const QString& text, QDate& from, QDate& to);
// Empty for two null dates; "..to", "from.." or "from..to".
QString DateRangeToText(QDate from, QDate to);

// ---------------------------------------------------------------------------
// One-call conversions (a new parser of the dialect, qualified expression
// table.field)

// The condition of a date filter on a date-time field; empty for a blank
// text or an incorrect filter. Values are added to params.
QString DateFilterToSQL(const TkxDialect& dialect, const QString& filterText, const QString& tableName,
                        const QString& fieldName, TkxSQLParamList& params);
// The same for a field of any type, without options or word search.
QString FieldFilterToSQL(const TkxDialect& dialect, const QString& filterText, const QString& tableName,
                         const QString& fieldName, TFieldType dataType, TkxSQLParamList& params);
