// Period keys of dates, as the reports by period write them: the year as
// four digits, "/" and, by the interval, the month and the day ("2024/ 3/ 5"),
// the week, the month or the quarter ("2024/ 3"), each number right-aligned
// in two places; for years the year and "/" ("2024/"). The database writes a
// key through the dialect and the program from a date, by the same rules on
// both backends, so that keys compare as text: weeks begin on Monday and
// week 1 is the one holding 1 January (the last days of December may be
// week 53 or 54). From a key: its column caption and its first and last day.
#pragma once

#include <QDate>
#include <QPair>
#include <QString>
#include <QStringList>

class TkxDialect;

// In the order of the reports' option "Intervalo Periodos".
enum class TkxPeriodInterval : int { Days = 0, Weeks = 1, Months = 2, Quarters = 3, Years = 4 };

// "Dias", "Semanas", "Meses", "Trimestres", "Años".
QStringList PeriodIntervalNames();

// The week of the year of a date: from Monday, week 1 holding 1 January.
int PeriodWeekOf(QDate date);
// The key of the period holding the date; empty for no date.
QString PeriodKeyOf(TkxPeriodInterval interval, QDate date);
// The SQL text expression of the key of the date expression `date`.
QString PeriodKeyExpression(const TkxDialect& dialect, TkxPeriodInterval interval, const QString& date);

// The column caption of a key: days the long weekday name, a line break
// and "dd.MM.yy"; weeks the week's first day and six days later as
// "dd.MM.yy" apart by a blank; months the year, a line break and the short
// month name; quarters the year, a line break and the short names of its
// first and last month joined by "-"; years the year. The key itself when
// it names no such period.
QString PeriodKeyCaption(TkxPeriodInterval interval, const QString& key);
// The first and last day of the key's period; two null dates when it
// names none.
QPair<QDate, QDate> PeriodKeyRange(TkxPeriodInterval interval, const QString& key);

// Two dates as a filter text in the short date format, "from..to"; empty
// unless both are set.
QString DateRangeFilterText(QDate from, QDate to);
