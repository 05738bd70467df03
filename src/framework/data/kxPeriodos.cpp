/*
 * Turns dates into text keys for their day, week, month, quarter or year, and turns such keys back
 * into captions and date ranges. Keys come from two sides, PeriodKeyOf for a QDate and
 * PeriodKeyExpression for SQL, which must number and pad alike or one period would get two keys.
 * The way back starts in Parts, which only splits the key and reads its numbers; PeriodKeyCaption
 * and PeriodKeyRange then check that they name a real period.
 */
#include "framework/data/kxPeriodos.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxUtils.h"

#include <QDateTime>
#include <QLocale>

namespace {

const QLocale& Spanish()
{
    // Built on the first call and then reused; day and month names stay Spanish whatever locale
    // the system runs in.
    static const QLocale locale(QLocale::Spanish, QLocale::Spain);
    return locale;
}

// The blank keeps text order equal to number order: " 3" sorts before "12", while a bare "3" would
// sort after it.
QString TwoPlaces(int n) { return QString::number(n).rightJustified(2, u' '); }

// A whole-number SQL expression as text right-aligned in two places.
QString TwoPlacesSql(const QString& number)
{
    // The expression is pasted in twice, so it must give the same value both times. A NULL number
    // makes the whole text NULL.
    return QStringLiteral("(CASE WHEN %1 < 10 THEN ' ' ELSE '' END || CAST(%1 AS TEXT))").arg(number);
}

// The parts of a key: the year, the number (month, week or quarter; days:
// the month) and the day.
struct TKeyParts {
    int Year = 0, Number = 0, Day = 0;
    // Says only that the needed pieces were whole numbers: month 13 still passes, so callers check
    // the ranges.
    bool Valid = false;
};

TKeyParts Parts(TkxPeriodInterval interval, const QString& key)
{
    TKeyParts p;
    const QStringList pieces = key.split(u'/');
    bool ok = false;
    // A missing piece reads as an empty string, on which toInt fails; "2024" is therefore refused
    // for months but accepted for years.
    p.Year = pieces.value(0).trimmed().toInt(&ok);
    if (!ok) return p;
    if (interval == TkxPeriodInterval::Years) {
        p.Valid = true;
        return p;
    }
    p.Number = pieces.value(1).trimmed().toInt(&ok);
    if (!ok) return p;
    if (interval == TkxPeriodInterval::Days) {
        p.Day = pieces.value(2).trimmed().toInt(&ok);
        if (!ok) return p;
    }
    p.Valid = true;
    return p;
}

QString Short(QDate d) { return d.toString(QStringLiteral("dd.MM.yy")); }

} // namespace

QStringList PeriodIntervalNames()
{
    return {QStringLiteral("Dias"), QStringLiteral("Semanas"), QStringLiteral("Meses"), QStringLiteral("Trimestres"),
            QString::fromUtf8("Años")};
}

int PeriodWeekOf(QDate date)
{
    const QDate january(date.year(), 1, 1);
    // Counts from the Monday on or before 1 January. In 2023 that day was a Sunday, so it gives (0
    // + 6) / 7 + 1 = 1 and 2 January gives (1 + 6) / 7 + 1 = 2.
    return (date.dayOfYear() - 1 + january.dayOfWeek() - 1) / 7 + 1;
}

QString PeriodKeyOf(TkxPeriodInterval interval, QDate date)
{
    if (!date.isValid()) return QString();
    const QString year = QString::number(date.year()).rightJustified(4, u' ') + u'/';
    switch (interval) {
    case TkxPeriodInterval::Days: return year + TwoPlaces(date.month()) + u'/' + TwoPlaces(date.day());
    case TkxPeriodInterval::Weeks: return year + TwoPlaces(PeriodWeekOf(date));
    case TkxPeriodInterval::Months: return year + TwoPlaces(date.month());
    case TkxPeriodInterval::Quarters: return year + TwoPlaces((date.month() - 1) / 3 + 1);
    case TkxPeriodInterval::Years: break;
    }
    return year;
}

QString PeriodKeyExpression(const TkxDialect& dialect, TkxPeriodInterval interval, const QString& date)
{
    const QString year = QStringLiteral("CAST(%1 AS TEXT) || '/'").arg(dialect.YearOf(date));
    switch (interval) {
    case TkxPeriodInterval::Days: return dialect.YearMonthText(date, true);
    case TkxPeriodInterval::Weeks: return year + QStringLiteral(" || ") + TwoPlacesSql(dialect.WeekOf(date));
    case TkxPeriodInterval::Months: return dialect.YearMonthText(date, false);
    case TkxPeriodInterval::Quarters: return year + QStringLiteral(" || ") + TwoPlacesSql(dialect.QuarterOf(date));
    case TkxPeriodInterval::Years: break;
    }
    return year;
}

QString PeriodKeyCaption(TkxPeriodInterval interval, const QString& key)
{
    const TKeyParts p = Parts(interval, key);
    if (!p.Valid) return key;
    const QString year = QString::number(p.Year);
    switch (interval) {
    case TkxPeriodInterval::Days: {
        const QDate d(p.Year, p.Number, p.Day);
        if (!d.isValid()) return key;
        return Spanish().dayName(d.dayOfWeek(), QLocale::LongFormat) + u'\n' + Short(d);
    }
    case TkxPeriodInterval::Weeks: {
        const QPair<QDate, QDate> r = PeriodKeyRange(interval, key);
        return r.first.isValid() ? Short(r.first) + u' ' + Short(r.second) : key;
    }
    case TkxPeriodInterval::Months:
        if (p.Number < 1 || p.Number > 12) return key;
        return year + u'\n' + Spanish().monthName(p.Number, QLocale::ShortFormat);
    case TkxPeriodInterval::Quarters:
        if (p.Number < 1 || p.Number > 4) return key;
        return year + u'\n' + Spanish().monthName(p.Number * 3 - 2, QLocale::ShortFormat) + u'-' +
               Spanish().monthName(p.Number * 3, QLocale::ShortFormat);
    case TkxPeriodInterval::Years: break;
    }
    return year;
}

QPair<QDate, QDate> PeriodKeyRange(TkxPeriodInterval interval, const QString& key)
{
    const TKeyParts p = Parts(interval, key);
    if (!p.Valid) return {};
    switch (interval) {
    case TkxPeriodInterval::Days: {
        const QDate d(p.Year, p.Number, p.Day);
        return d.isValid() ? QPair<QDate, QDate>{d, d} : QPair<QDate, QDate>{};
    }
    case TkxPeriodInterval::Weeks: {
        // Week 1 starts on the Monday of the week holding 1 January.
        const QDate january(p.Year, 1, 1);
        if (!january.isValid() || p.Number < 1) return {};
        // Week 1 may begin in the old year: for 2023 it is 26 December 2022 to 1 January 2023, the
        // same seven days as week 53 of 2022.
        const QDate monday = january.addDays(1 - january.dayOfWeek()).addDays(7 * (p.Number - 1));
        return {monday, monday.addDays(6)};
    }
    case TkxPeriodInterval::Months: {
        const QDate d(p.Year, p.Number, 1);
        // Stepping back from the next month's first day finds the length, 29 February in 2024.
        return d.isValid() ? QPair<QDate, QDate>{d, d.addMonths(1).addDays(-1)} : QPair<QDate, QDate>{};
    }
    case TkxPeriodInterval::Quarters: {
        if (p.Number < 1 || p.Number > 4) return {};
        // Quarter 2 starts in month 2 * 3 - 2 = 4 and ends on 30 June.
        const QDate d(p.Year, p.Number * 3 - 2, 1);
        return {d, d.addMonths(3).addDays(-1)};
    }
    case TkxPeriodInterval::Years: return {QDate(p.Year, 1, 1), QDate(p.Year, 12, 31)};
    }
    return {};
}

QString DateRangeFilterText(QDate from, QDate to)
{
    if (!from.isValid() || !to.isValid()) return QString();
    const QString format = FormatSettings().ShortDateFormat;
    // With a null QTime, QDateTime takes midnight of the valid date.
    return FormatDateTime(format, QDateTime(from, QTime())) + QStringLiteral("..") + FormatDateTime(format, QDateTime(to, QTime()));
}
