/*
 * Turns numbers, money amounts and date-times into text according to a format string. Numbers and
 * money are first reduced to a sign-free string of decimal digits with a point position, so both
 * share one path: the format is split into sections, one is chosen by sign or zero, the digits are
 * rounded to that section's decimals and then laid over its placeholders. Date-times are written
 * by a scanner that calls itself for formats standing inside other formats. Separators and the
 * default date and time formats are read from FormatSettings() during each call, while month and
 * day names are fixed Spanish tables.
 */
#include "framework/data/kxClassFormat_p.h"

#include "framework/data/kxUtils.h"

#include <cmath>
#include <functional>
#include <vector>

namespace kxClassFormat {

namespace {

// A non-negative number as decimal digits: value = 0.digits × 10^point.
struct TDecimalDigits {
    // Empty for zero, which FormatNumber relies on to choose the zero section. Otherwise the first
    // digit is not 0, though trailing zeros may remain.
    QString digits;
    // May be zero or negative (0.05 is digits 5 with point -1) and may exceed the number of
    // digits.
    int point = 0;
};

// The sign is dropped here; FormatFloat passes it on separately. 1234.5 becomes
// "1.23450000000000e+03", hence digits 123450000000000 and point 4.
TDecimalDigits DigitsOfDouble(double value)
{
    TDecimalDigits d;
    value = std::fabs(value);
    if (value == 0.0) return d;
    // 15 significant digits: the binary noise of a double stays out.
    const QString e = QString::number(value, 'e', 14); // "d.dddddddddddddde+XX"
    const qsizetype ePos = e.indexOf(u'e');
    d.digits = e.left(ePos).remove(u'.');
    // The exponent form has one digit before its point and this struct has none, so the exponent
    // grows by one.
    d.point = e.mid(ePos + 1).toInt() + 1;
    return d;
}

// Works on the integer units, so no amount passes through a double and no digit is lost.
TDecimalDigits DigitsOfMoney(Money value)
{
    TDecimalDigits d;
    int64_t units = value.Units();
    if (units < 0) units = -units;
    if (units == 0) return d;
    d.digits = QString::number(units);
    // The last Money::Decimals digits are the fraction. An amount with fewer digits than that gets
    // a negative point, which SplitRounded fills with zeros.
    d.point = static_cast<int>(d.digits.size()) - Money::Decimals;
    return d;
}

// The integer digits (without leading zeros) and exactly `decimals` fraction
// digits of the number rounded half away from zero.
void SplitRounded(const TDecimalDigits& d, int decimals, QString& intPart, QString& fracPart)
{
    // All digits stand in one string, with point telling where the fraction begins, so a carry can
    // run from the fraction into the integer part. 0.995 with two decimals: 995... is cut to 99,
    // the next digit 5 rounds up, both nines turn to 0 and a 1 goes in front, giving 100 with
    // point 1, that is 1 and 00.
    QString all;
    int point = 0;
    if (d.point <= 0) {
        // Below 0.1 the zeros between the point and the first digit must be written out, or the
        // digits would move to higher places.
        all = QString(-d.point, u'0') + d.digits;
    } else {
        all = d.digits;
        point = d.point;
        if (all.size() < point) all += QString(point - all.size(), u'0');
    }
    const int keep = point + decimals;
    if (all.size() > keep) {
        const bool up = all[keep].unicode() >= u'5';
        all.truncate(keep);
        if (up) {
            int i = keep - 1;
            while (i >= 0 && all[i] == u'9') all[i--] = u'0';
            // Each kept digit was 9, or none was kept (0.5 with no decimals), so the number gains
            // an integer digit and the point moves with it.
            if (i < 0) {
                all.prepend(u'1');
                ++point;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
            }
        }
    } else {
        all += QString(keep - all.size(), u'0');
    }
    intPart = all.left(point);
    // A number below 1 leaves an empty integer part; FormatSection relies on this to detect zero
    // and adds back the zeros the format asks for.
    qsizetype lead = 0;
    while (lead < intPart.size() && intPart[lead] == u'0') ++lead;
    intPart.remove(0, lead);
    fracPart = all.mid(point);
}

// Sections of a number format, split at ";" outside quotes.
QStringList NumberSections(const QString& format)
{
    // The quotes stay in the sections, because FormatSection needs them to recognise literal text.
    // The result has at least one section, even for an empty format, so index 0 is valid.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : format) {
        if (!quote.isNull()) {
            if (c == quote) quote = QChar();
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (c == u';') {
            sections << current;
            current.clear();
            continue;
        }
        current += c;
    }
    sections << current;
    return sections;
}

// text is filled for Literal only; the digits for Zero and Hash are found by counting placeholders
// while writing.
struct TNumberToken {
    enum Kind { Zero, Hash, Point, Literal } kind;
    QString text;
};

// One section written for the number; isZero tells whether it rounded to 0.
QString FormatSection(const QString& section, const TDecimalDigits& number, bool& isZero)
{
    // The section is read completely before anything is written, since rounding needs the number
    // of fraction placeholders and the first integer placeholder needs the number of those after
    // it.
    std::vector<TNumberToken> tokens;
    bool thousands = false, seenPoint = false;
    int intPlaceholders = 0, firstIntZero = -1, fracPlaceholders = 0, lastFracZero = -1;
    for (qsizetype i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (c == u'"' || c == u'\'') {
            const qsizetype end = section.indexOf(c, i + 1);
            // A quote that is never closed takes the rest of the section as literal text.
            const qsizetype stop = end < 0 ? section.size() : end;
            tokens.push_back({TNumberToken::Literal, section.mid(i + 1, stop - i - 1)});
            i = stop;
        } else if (c == u'0' || c == u'#') {
            if (!seenPoint) {
                // Counting from the left, the first 0 makes its own place and those to its right
                // mandatory: "0##" writes at least three digits, "#,##0" at least one.
                if (c == u'0' && firstIntZero < 0) firstIntZero = intPlaceholders;
                ++intPlaceholders;
            } else {
                if (c == u'0') lastFracZero = fracPlaceholders;
                ++fracPlaceholders;
            }
            tokens.push_back({c == u'0' ? TNumberToken::Zero : TNumberToken::Hash, {}});
        } else if (c == u'.') {
            if (!seenPoint) tokens.push_back({TNumberToken::Point, {}});
            seenPoint = true;
        } else if (c == u',') {
            // A comma anywhere before the point turns on grouping for the whole integer part; its
            // position does not matter.
            if (!seenPoint) thousands = true;
        } else {
            tokens.push_back({TNumberToken::Literal, QString(c)});
        }
    }

    QString intPart, fracPart;
    SplitRounded(number, fracPlaceholders, intPart, fracPart);
    // Must be tested before the fraction is trimmed and the integer part padded with zeros.
    isZero = intPart.isEmpty() && fracPart.count(u'0') == fracPart.size();
    if (intPlaceholders == 0 && fracPlaceholders == 0) {
        QString out;
        for (const TNumberToken& t : tokens)
            if (t.kind == TNumberToken::Literal) out += t.text;
        return out;
    }
    // Zeros are trimmed only down to the last 0 placeholder: with "0.0#", 2.50 becomes 2.5 and
    // 2.00 becomes 2.0.
    const int minDecimals = lastFracZero + 1;
    while (fracPart.size() > minDecimals && fracPart.endsWith(u'0')) fracPart.chop(1);
    const int minInt = firstIntZero < 0 ? 0 : intPlaceholders - firstIntZero;
    if (intPart.size() < minInt) intPart.prepend(QString(minInt - intPart.size(), u'0'));

    const TkxFormatSettings& settings = FormatSettings();
    const int len = static_cast<int>(intPart.size());
    QString out;
    const auto emitDigits = [&](int from, int to) {
        // from and to can be negative when there are fewer digits than placeholders; such places
        // write nothing.
        for (int i = std::max(from, 0); i < to; ++i) {
            out += intPart[i];
            // A separator follows a digit when a multiple of three digits remains after it, and
            // never the last digit. Literals between placeholders therefore do not disturb the
            // grouping.
            if (thousands && i < len - 1 && (len - 1 - i) % 3 == 0) out += settings.ThousandSeparator;
        }
    };
    int intIndex = 0, fracIndex = 0;
    for (const TNumberToken& t : tokens) {
        switch (t.kind) {
        case TNumberToken::Zero:
        case TNumberToken::Hash:
            if (intIndex < intPlaceholders) {
                // Placeholder k of P stands for the digit P - k from the right;
                // the first one also writes every digit beyond the placeholders.
                const int end = len - (intPlaceholders - intIndex) + 1;
                // For 1234567 in "#,##0" the first of four placeholders has end 4 and writes 1234;
                // the other three write 5, 6 and 7.
                emitDigits(intIndex == 0 ? 0 : end - 1, end);
                ++intIndex;
            } else {
                if (fracIndex < fracPart.size()) out += fracPart[fracIndex];
                ++fracIndex;
            }
            break;
        case TNumberToken::Point:
            // A format such as ".00" has no integer placeholder to carry the integer digits, so
            // they are written before the point.
            if (intPlaceholders == 0) emitDigits(0, len);
            // With "0.##" a whole number has no fraction left after trimming, so the separator is
            // left out too.
            if (!fracPart.isEmpty()) out += settings.DecimalSeparator;
            break;
        case TNumberToken::Literal: out += t.text; break;
        }
    }
    return out;
}

// The number in the format's section for it; a negative number or zero
// without a section of its own takes the positive one, and an empty
// positive section the general form (`general`).
QString FormatNumber(const QString& format, bool negative, const TDecimalDigits& number, const std::function<QString()>& general)
{
    const QStringList sections = NumberSections(format);
    const auto usable = [&sections](int i) { return sections.size() > i && !sections[i].isEmpty(); };
    int index = 0;
    // Only an exact zero is caught here; a number that merely rounds to zero is known after
    // formatting.
    if (number.digits.isEmpty() && usable(2)) index = 2;
    else if (negative && usable(1)) index = 1;
    if (sections[index].isEmpty()) return general();
    bool isZero = false;
    QString out = FormatSection(sections[index], number, isZero);
    // -0.001 in "0.00;(0.00);'nil'" is first formatted by the negative section, turns out to be
    // zero and is then written as nil.
    if (isZero && index != 2 && usable(2)) return FormatSection(sections[2], number, isZero);
    // A negative section supplies its own sign or brackets, so the minus is added only in the
    // positive section. It is left out when the result rounded to zero: -0.001 in "0.00" gives
    // 0.00.
    if (negative && index == 0 && !isZero) out.prepend(u'-');
    return out;
}

const char16_t* const kShortMonthNames[] = {u"ene", u"feb", u"mar", u"abr", u"may", u"jun",
                                            u"jul", u"ago", u"sep", u"oct", u"nov", u"dic"};
const char16_t* const kLongMonthNames[] = {u"enero", u"febrero", u"marzo",      u"abril",
                                           u"mayo",  u"junio",   u"julio",      u"agosto",
                                           u"septiembre", u"octubre", u"noviembre", u"diciembre"};
// Starts on Monday because QDate::dayOfWeek() counts from 1 for Monday.
const char16_t* const kShortDayNames[] = {u"lun", u"mar", u"mié", u"jue", u"vie", u"sáb", u"dom"};
const char16_t* const kLongDayNames[] = {u"lunes", u"martes", u"miércoles", u"jueves",
                                         u"viernes", u"sábado", u"domingo"};
// " de " is quoted because its d would otherwise be replaced by the day number.
const char16_t* const kLongDateFormat = u"dddd, d' de 'mmmm' de 'yyyy";
const char16_t* const kShortTimeFormat = u"hh:nn";

QString Two(int n)
{
    return QString::number(n).rightJustified(2, u'0');
}

// Appends to out, so that a nested format continues the same text. FormatDateTime starts with
// depth 0 and each nested format adds one.
void AppendDateTime(QString& out, const QString& format, const QDateTime& value, int depth)
{
    // A short date format that itself contains "c" would call itself without end; from the third
    // nested level on nothing is written.
    if (depth > 2) return; // "c" inside the settings' own formats
    const TkxFormatSettings& settings = FormatSettings();
    const QDate date = value.date();
    const QTime time = value.time();
    // Decided for each format string separately and before scanning, since the am/pm mark normally
    // follows the hour. A nested time format looks only at its own text.
    const bool twelveHours = format.contains(QStringLiteral("am/pm"), Qt::CaseInsensitive) ||
                             format.contains(QStringLiteral("a/p"), Qt::CaseInsensitive);
    // The last letter handled, used to tell minutes from months after an hour. Separators and
    // quoted text leave it unchanged.
    QChar lastToken;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        const QChar u = c.toUpper();
        // Length of the run of the same letter, ignoring case. The cases below lower it when they
        // use fewer characters, and the rest of the run is then read as a new token.
        qsizetype count = 1;
        while (i + count < format.size() && format[i + count].toUpper() == u) ++count;
        switch (u.unicode()) {
        case u'"':
        case u'\'': {
            const qsizetype end = format.indexOf(c, i + 1);
            const qsizetype stop = end < 0 ? format.size() : end;
            out += format.mid(i + 1, stop - i - 1);
            i = stop + 1;
            // Skips the common end of the loop, because i already stands behind the closing quote.
            continue;
        }
        case u'C':
            AppendDateTime(out, settings.ShortDateFormat, value, depth + 1);
            // At exactly midnight only the date is written.
            if (time != QTime(0, 0)) {
                out += u' ';
                AppendDateTime(out, settings.LongTimeFormat, value, depth + 1);
            }
            count = 1;
            break;
        case u'D':
            switch (count) {
            case 1: out += QString::number(date.day()); break;
            case 2: out += Two(date.day()); break;
            case 3: out += QString::fromUtf16(kShortDayNames[date.dayOfWeek() - 1]); break;
            case 4: out += QString::fromUtf16(kLongDayNames[date.dayOfWeek() - 1]); break;
            case 5: AppendDateTime(out, settings.ShortDateFormat, value, depth + 1); break;
            default:
                count = 6;
                AppendDateTime(out, QString::fromUtf16(kLongDateFormat), value, depth + 1);
                break;
            }
            break;
        case u'M':
            // "hh:mm" gives minutes and "dd/mm" the month. Three or more m are a month name even
            // after an hour.
            if (lastToken == u'H' && count <= 2) {
                out += count == 1 ? QString::number(time.minute()) : Two(time.minute());
                break;
            }
            switch (count) {
            case 1: out += QString::number(date.month()); break;
            case 2: out += Two(date.month()); break;
            case 3: out += QString::fromUtf16(kShortMonthNames[date.month() - 1]); break;
            default: count = 4; out += QString::fromUtf16(kLongMonthNames[date.month() - 1]); break;
            }
            break;
        case u'Y':
            // The whole run of y is used up whatever its length: one or two give two digits, more
            // give at least four.
            if (count <= 2) out += Two(date.year() % 100);
            else out += QString::number(date.year()).rightJustified(4, u'0');
            break;
        case u'H': {
            int hour = time.hour();
            if (twelveHours) {
                // Hour 0 and hour 12 both become 12, and 13 becomes 1.
                hour %= 12;
                if (hour == 0) hour = 12;
            }
            if (count > 2) count = 2;
            out += count == 1 ? QString::number(hour) : Two(hour);
            break;
        }
        case u'N':
            if (count > 2) count = 2;
            out += count == 1 ? QString::number(time.minute()) : Two(time.minute());
            break;
        case u'S':
            if (count > 2) count = 2;
            out += count == 1 ? QString::number(time.second()) : Two(time.second());
            break;
        case u'Z':
            if (count >= 3) {
                count = 3;
                out += QString::number(time.msec()).rightJustified(3, u'0');
            } else {
                count = 1;
                out += QString::number(time.msec());
            }
            break;
        case u'T':
            if (count > 2) count = 2;
            AppendDateTime(out, count == 1 ? QString::fromUtf16(kShortTimeFormat) : settings.LongTimeFormat, value,
                           depth + 1);
            break;
        case u'A': {
            const bool pm = time.hour() >= 12;
            // The mark is matched as a whole, so that its m is not taken for a month. The case of
            // its first letter decides the case of the output, and any other a is copied as it
            // stands.
            const QStringView rest = QStringView(format).mid(i);
            if (rest.startsWith(u"am/pm", Qt::CaseInsensitive)) {
                const QString text = pm ? QStringLiteral("pm") : QStringLiteral("am");
                out += c.isUpper() ? text.toUpper() : text;
                count = 5;
            } else if (rest.startsWith(u"a/p", Qt::CaseInsensitive)) {
                const QString text = pm ? QStringLiteral("p") : QStringLiteral("a");
                out += c.isUpper() ? text.toUpper() : text;
                count = 3;
            } else {
                out += c;
                count = 1;
            }
            break;
        }
        case u'/':
            out += settings.DateSeparator;
            count = 1;
            break;
        case u':':
            out += settings.TimeSeparator;
            count = 1;
            break;
        default:
            out += c;
            count = 1;
            break;
        }
        // Letters only, so the ":" in "hh:mm" does not hide the hour from the m that follows.
        if (u.isLetter()) lastToken = u;
        i += count;
    }
}

} // namespace

QString FormatFloat(const QString& format, double value)
{
    // Handled first because NaN and infinity have no digits and exponent for DigitsOfDouble to
    // split.
    if (!std::isfinite(value)) return std::isnan(value) ? QStringLiteral("NAN") : QStringLiteral("INF");
    // Used for an empty format or an empty positive section; it writes its own minus sign, which
    // FormatNumber does not add in that case.
    const auto general = [value] {
        if (value == 0.0) return QStringLiteral("0");
        QString s = QString::number(value, 'g', 15);
        s.replace(u'.', FormatSettings().DecimalSeparator);
        s.replace(u'e', u'E');
        return s;
    };
    if (format.isEmpty()) return general();
    return FormatNumber(format, value < 0, DigitsOfDouble(value), general);
}

QString FormatCurr(const QString& format, Money value)
{
    const auto general = [value] {
        QString s = value.ToSqlText();
        s.replace(u'.', FormatSettings().DecimalSeparator);
        return s;
    };
    if (format.isEmpty()) return general();
    return FormatNumber(format, value.Units() < 0, DigitsOfMoney(value), general);
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    // Also protects the name tables: an invalid date has month and weekday 0, which would index
    // them at -1.
    if (!value.isValid()) return QString();
    QString out;
    AppendDateTime(out, format.isEmpty() ? QStringLiteral("c") : format, value, 0);
    return out;
}

} // namespace kxClassFormat
