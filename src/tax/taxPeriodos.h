// The period of a tax declaration and the conditions the VAT totals put on
// their queries: the declaration year and code of a date-range text (a
// month "05", a quarter "2T"), the dates of a period text as a condition on
// a table's Fecha, and a list of account prefixes ("472;4751") as a
// condition on an account column. Values always travel as bound
// parameters: a period or a prefix never becomes SQL text.
#pragma once

#include <QDate>
#include <QString>

class TkxDialect;
class TkxSQLParamList;

namespace tax {

// The declaration period of a period text (a date range "01-04-2024..30-06-2024"
// or a named period "Trimestre 2"): true with the year and "01" to "12" for
// one whole month, "1T" to "4T" for a calendar quarter. Whole months of one
// year that are neither give false with the year and an empty code (a whole
// year: its year); any other text false with year 0 and an empty code.
// `hasta` receives the end date of the range (null when unreadable).
bool DecodificarPeriodo(const QString& periodo, int& ejercicio, QString& codigo, QDate& hasta);

// The condition of a period text on `tabla`.Fecha in parentheses, its values
// added to params; empty for a blank text (every date). "NULO" selects rows
// without a date. A text the date filter cannot read stops with the
// filter's message (EStop).
QString DateCondition(const TkxDialect& dialect, const QString& periodo, const QString& tabla, TkxSQLParamList& params);

// The condition that `columna` begins with one of the ";"-separated
// prefixes of `grupos` (blank items skipped), in parentheses; each prefix a
// bound LIKE pattern with "%", "_" and the escape character escaped, so that
// it matches as written. Empty when the list holds no prefix.
QString AccountGroupsCondition(const QString& columna, const QString& grupos, TkxSQLParamList& params);

} // namespace tax
