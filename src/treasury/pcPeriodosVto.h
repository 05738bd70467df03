// The due periods of the portfolio's period reports ("Riesgo en Cobros",
// "Previsión de Pagos"): the period of a bill is a text of its due date
// written by the database ("2024/ 3" for March 2024: the year, "/" and the
// number padded to two places with a blank), chosen from a fixed list by
// "Intervalo Periodos" and built through the dialect, so that both
// backends give the same text. Weeks start on Monday and week 1 is the one
// holding 1 January. From a period text the report names and titles its
// column and gives the date range a double click filters the bills on.
#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

class TkxDialect;

namespace treasury {

// In the order of the option's list.
enum class TIntervaloPeriodos : int { Dias = 0, Semanas = 1, Meses = 2, Trimestres = 3, Anyos = 4 };

// "Dias", "Semanas", "Meses", "Trimestres", "Años".
QStringList IntervalosPeriodos();

// The SQL text expression of the period of the date expression `fecha`.
QString ExpresionPeriodo(const TkxDialect& dialect, TIntervaloPeriodos intervalo, const QString& fecha);

// The period texts found, sorted as text, without repeats, at most `maximo`.
QStringList PeriodosOrdenados(const QStringList& periodos, int maximo = 254);

// The column's name of a period text: the year, "/" and the number with
// "%2d" (days: year, month and day so joined); the text itself when it does
// not split.
QString NombrePeriodo(TIntervaloPeriodos intervalo, const QString& periodo);

// The column's title: days: the long day name, a line break and
// "dd.MM.yy" (the name when the date is invalid); weeks: the week's first
// day and six days later as "dd.MM.yy" joined by a blank; months: the year,
// a line break and the short month name; quarters: the year, a line break
// and the short names of its first and last month joined by "-"; years:
// the year.
QString TituloPeriodo(TIntervaloPeriodos intervalo, const QString& periodo);

// The first and the last day of a period; two null dates when the text
// does not name one.
QPair<QDate, QDate> RangoPeriodo(TIntervaloPeriodos intervalo, const QString& periodo);

// The range as a filter text: two short dates joined by "..".
QString FiltroRangoPeriodo(const QPair<QDate, QDate>& rango);

} // namespace treasury
