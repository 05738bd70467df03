// Number and date formatting with the format texts that record layouts store
// (the run time's float, currency and date-time formatters). Private to the
// text records.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDateTime>
#include <QString>

namespace kxClassFormat {

// A number written with a number format. Sections "positive;negative;zero";
// in a section "0" is a digit always written, "#" a digit written when
// significant, the first "." the decimal separator and "," anywhere among the
// integer digits asks for thousands separators (both written with the
// program's formatting settings); texts between quotes and any other
// character are copied. Rounding is half away from zero. An empty format
// gives the general form: up to 15 significant digits (FormatFloat) or up to
// four decimals (FormatCurr), without thousands separators. A negative
// number or zero whose section is empty takes the positive section, and an
// empty positive section the general form (";;#" writes 0 blank and any
// other number in the general form).
QString FormatFloat(const QString& format, double value);
QString FormatCurr(const QString& format, Money value);

// A date and time written with a date-time format: d dd ddd dddd ddddd
// dddddd, m mm mmm mmmm (minutes right after an hour), yy yyyy, h hh, n nn,
// s ss, z zzz, t tt, c, am/pm and a/p, in any case; "/" writes the date
// separator and ":" the time separator of the settings; texts between quotes
// are copied. An empty format is "c". A null value gives an empty text.
QString FormatDateTime(const QString& format, const QDateTime& value);

} // namespace kxClassFormat
