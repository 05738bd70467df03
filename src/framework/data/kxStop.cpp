/*
 * Raises EStop with a message that is either ready-made or built by Format from a pattern and
 * Variant arguments. Format scans the pattern once, copies plain characters and turns each
 * specifier into text through the helpers above it. IntegerValue and FixedText return nullopt for
 * a value that does not fit, and Format answers that with EConvertError. The only state is local
 * to a call: the read position and the number of the next argument.
 */
#include "framework/data/kxStop.h"

#include "framework/data/kxExceptions.h"

#include <cmath>

namespace {

[[noreturn]] void InvalidFormat(const QString& format)
{
    throw EConvertError(QStringLiteral("Format '%1' invalid or incompatible with argument").arg(format));
}

// Inserts thousands points into a number text with a decimal comma.
QString WithThousands(const QString& number)
{
    // Works leftwards from the comma in steps of three, so an insertion never shifts the positions
    // still to come: "1234567,50" becomes "1234.567,50", then "1.234.567,50". Stopping at `start`
    // keeps "-123,00" from becoming "-.123,00".
    QString s = number;
    const qsizetype start = s.startsWith(u'-') ? 1 : 0;
    qsizetype end = s.indexOf(u',');
    if (end < 0) end = s.size();
    for (qsizetype p = end - 3; p > start; p -= 3) s.insert(p, u'.');
    return s;
}

// Fixed-decimals text with a decimal comma; money keeps its exact value.
std::optional<QString> FixedText(const Variant& value, int decimals)
{
    switch (value.Type()) {
    case TVarType::Money:
        if (decimals <= Money::Decimals) return value.AsMoneyPtr()->Format(decimals, false);
        return QString::number(value.AsMoneyPtr()->ToDouble(), 'f', decimals).replace(u'.', u',');
    case TVarType::Int:
    case TVarType::Double:
        return QString::number(value.ToDouble(), 'f', decimals).replace(u'.', u',');
    default:
        // Text is refused here even when it reads as a number, while IntegerValue accepts it.
        return std::nullopt;
    }
}

std::optional<int64_t> IntegerValue(const Variant& value)
{
    switch (value.Type()) {
    case TVarType::Int: return *value.AsIntPtr();
    case TVarType::Double: {
        const double d = *value.AsDoublePtr();
        // The bound lies just under 2^63, so the cast cannot overflow; the finite test drops NaN
        // and infinities.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9.2e18) return static_cast<int64_t>(d);
        return std::nullopt;
    }
    case TVarType::Money: {
        const Money m = *value.AsMoneyPtr();
        // Only whole amounts pass; 12,50 is refused, not cut to 12.
        if (m.Units() % Money::Scale == 0) return m.Trunc();
        return std::nullopt;
    }
    case TVarType::String: {
        bool ok = false;
        const qlonglong v = value.AsStringPtr()->trimmed().toLongLong(&ok);
        if (ok) return v;
        return std::nullopt;
    }
    default: return std::nullopt;
    }
}

// Text of a value for %s: numbers with a decimal comma.
QString PlainText(const Variant& value)
{
    if (value.Type() == TVarType::Double || value.Type() == TVarType::Money)
        return value.ToString().replace(u'.', u',');
    if (value.IsArray()) return QString();
    return value.ToString();
}

} // namespace

void RaiseStop(const QString& message)
{
    throw EStop(message);
}

void RaiseStopFmt(const QString& format, std::initializer_list<Variant> args)
{
    // Format runs first, so a bad pattern or argument leaves here as EConvertError and no EStop is
    // raised.
    throw EStop(Format(format, VariantList(args)));
}

void RaiseStopFmt(const QString& format, const VariantList& args)
{
    throw EStop(Format(format, args));
}

QString Format(const QString& format, const VariantList& args)
{
    QString out;
    out.reserve(format.size() + 16);
    qsizetype next = 0;
    const qsizetype n = format.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = format.at(i);
        if (c != u'%') {
            out += c;
            ++i;
            continue;
        }
        ++i;
        if (i < n && format.at(i) == u'%') {
            out += u'%';
            ++i;
            continue;
        }
        // Optional index "N:", then "-", width and ".precision".
        auto readNumber = [&](int& number) {
            // Nine digits at most keep the value inside an int. A tenth digit is left unread and
            // is then rejected as the type letter.
            const qsizetype start = i;
            number = 0;
            while (i < n && format.at(i).isDigit() && i - start < 9) number = number * 10 + format.at(i++).digitValue();
            return i > start;
        };
        int number = 0;
        bool haveNumber = readNumber(number);
        // A leading number is an index only when ":" follows; otherwise it is the width. "%1:-8s"
        // reads index 1, left alignment and width 8, while "%8s" reads just width 8.
        if (haveNumber && i < n && format.at(i) == u':') {
            next = number;
            ++i;
            haveNumber = false;
        }
        bool leftAlign = false;
        if (!haveNumber && i < n && format.at(i) == u'-') {
            leftAlign = true;
            ++i;
        }
        int width = 0;
        if (haveNumber) width = number;
        else readNumber(width);
        int precision = -1;
        if (i < n && format.at(i) == u'.') {
            ++i;
            if (!readNumber(precision)) precision = 0;
        }
        // A pattern that ends inside a specifier, such as "50%", is refused here before the type
        // letter is read.
        if (i >= n) InvalidFormat(format);
        const char16_t type = format.at(i++).toLower().unicode();
        if (next >= args.size()) InvalidFormat(format);
        // An index moves the running position too: after "%0:s" a plain "%s" takes argument 1.
        const Variant& arg = args.at(next++);

        QString text;
        switch (type) {
        case u's':
            text = PlainText(arg);
            if (precision >= 0 && text.size() > precision) text.truncate(precision);
            break;
        case u'd': {
            const auto value = IntegerValue(arg);
            if (!value) InvalidFormat(format);
            // Negating as unsigned also gives the magnitude of the lowest int64, which has no
            // positive counterpart. The sign is added after the padding, so -5 with "%.3d" gives
            // "-005".
            text = QString::number(*value < 0 ? -static_cast<uint64_t>(*value) : static_cast<uint64_t>(*value));
            if (precision > text.size()) text = text.rightJustified(precision, u'0');
            if (*value < 0) text.prepend(u'-');
            break;
        }
        case u'f':
        case u'n':
        case u'm': {
            const auto fixed = FixedText(arg, precision < 0 ? 2 : std::min(precision, 18));
            if (!fixed) InvalidFormat(format);
            text = type == u'f' ? *fixed : WithThousands(*fixed);
            if (type == u'm') text += QStringLiteral(" €");
            break;
        }
        default: InvalidFormat(format);
        }
        // Width counts the finished text, with sign, points and " €", and never shortens it.
        if (text.size() < width) text = leftAlign ? text.leftJustified(width) : text.rightJustified(width);
        out += text;
    }
    return out;
}
