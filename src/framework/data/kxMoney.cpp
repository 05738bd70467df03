#include "framework/data/kxMoney.h"

#include "framework/data/kxExceptions.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// a / b rounded half away from zero (b > 0 or b < 0).
__int128 DivRound(__int128 a, __int128 b)
{
    if (b < 0) { a = -a; b = -b; }
    __int128 q = a / b;
    __int128 r = a % b;
    if (r < 0) r = -r;
    if (2 * r >= b) q += (a < 0 ? -1 : 1);
    return q;
}

constexpr int64_t Pow10(int n)
{
    int64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

} // namespace

Money Money::FromDouble(double value)
{
    if (!std::isfinite(value))
        throw EVariantError(QStringLiteral("Valor no válido para un importe"));
    // A value that is a whole number of ten-thousandths but for binary noise
    // (every amount read back from a NUMERIC column) converts directly.
    const double scaled = value * Scale;
    if (std::fabs(scaled) < 9.0e15) {
        const double nearest = std::round(scaled);
        if (std::fabs(scaled - nearest) < 1e-6) return FromUnits(static_cast<int64_t>(nearest));
    }
    // Otherwise through 15 significant digits, as the currency conversion of
    // the original program does, so that binary noise does not move a half.
    const QString text = QString::number(value, 'g', 15);
    if (auto m = FromSqlText(text)) return *m;
    // Exponent form (very large or very small numbers).
    const double rounded = std::round(scaled);
    if (std::fabs(rounded) > 9.2e18)
        throw EVariantError(QStringLiteral("Importe fuera de rango"));
    return FromUnits(static_cast<int64_t>(rounded));
}

std::optional<Money> Money::FromSqlText(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = false;
    qsizetype i = 0;
    if (text[0] == u'-' || text[0] == u'+') { negative = text[0] == u'-'; ++i; }
    __int128 whole = 0;
    int64_t frac = 0;
    int fracDigits = 0;
    bool roundUp = false;
    bool anyDigit = false, seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == u'.') {
            if (seenPoint) return std::nullopt;
            seenPoint = true;
            continue;
        }
        if (c < u'0' || c > u'9') return std::nullopt;
        anyDigit = true;
        const int d = c.unicode() - u'0';
        if (!seenPoint) {
            whole = whole * 10 + d;
            if (whole > (__int128)922337203685477LL) return std::nullopt;
        } else if (fracDigits < Decimals) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == Decimals) {
            roundUp = d >= 5; // the fifth decimal decides; halves away from zero
            ++fracDigits;
        }
    }
    if (!anyDigit) return std::nullopt;
    for (int k = std::min(fracDigits, Decimals); k < Decimals; ++k) frac *= 10;
    __int128 units = whole * Scale + frac + (roundUp ? 1 : 0);
    if (units > (__int128)INT64_MAX) return std::nullopt;
    return FromUnits(static_cast<int64_t>(negative ? -units : units));
}

std::optional<Money> Money::Parse(QStringView text)
{
    text = text.trimmed();
    if (text.isEmpty()) return std::nullopt;
    bool negative = text.front() == u'-' || text.back() == u'-';
    QString plain;
    plain.reserve(text.size());
    bool seenComma = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9') plain += c;
        else if (c == u',' && !seenComma) { plain += u'.'; seenComma = true; }
    }
    auto m = FromSqlText(plain);
    if (!m) return std::nullopt;
    return negative ? -*m : *m;
}

QString Money::ToSqlText() const
{
    const bool negative = m_units < 0;
    const uint64_t abs = negative ? 0 - static_cast<uint64_t>(m_units) : static_cast<uint64_t>(m_units);
    QString s = QString::number(abs / Scale);
    uint64_t frac = abs % Scale;
    if (frac) {
        QString f = QString::number(frac).rightJustified(Decimals, u'0');
        while (f.endsWith(u'0')) f.chop(1);
        s += u'.' + f;
    }
    return negative ? u'-' + s : s;
}

QString Money::Format(int decimals, bool thousands) const
{
    decimals = std::clamp(decimals, 0, Decimals);
    const Money r = Rounded(decimals);
    const bool negative = r.m_units < 0;
    const uint64_t abs = negative ? 0 - static_cast<uint64_t>(r.m_units) : static_cast<uint64_t>(r.m_units);
    QString whole = QString::number(abs / Scale);
    if (thousands) {
        for (qsizetype p = whole.size() - 3; p > 0; p -= 3) whole.insert(p, u'.');
    }
    QString s = whole;
    if (decimals > 0) {
        const uint64_t frac = (abs % Scale) / static_cast<uint64_t>(Pow10(Decimals - decimals));
        s += u',' + QString::number(frac).rightJustified(decimals, u'0');
    }
    return negative ? u'-' + s : s;
}

Money Money::Rounded(int decimals) const
{
    if (decimals >= Decimals) return *this;
    if (decimals < 0) decimals = 0;
    const int64_t step = Pow10(Decimals - decimals);
    return FromUnits(static_cast<int64_t>(DivRound(m_units, step) * step));
}

Money Money::operator*(Money o) const
{
    const __int128 p = DivRound((__int128)m_units * o.m_units, Scale);
    if (p > INT64_MAX || p < INT64_MIN)
        throw EVariantError(QStringLiteral("Importe fuera de rango"));
    return FromUnits(static_cast<int64_t>(p));
}

Money Money::operator/(Money o) const
{
    if (o.m_units == 0) throw EVariantError(QStringLiteral("División por cero"));
    const __int128 q = DivRound((__int128)m_units * Scale, o.m_units);
    if (q > INT64_MAX || q < INT64_MIN)
        throw EVariantError(QStringLiteral("Importe fuera de rango"));
    return FromUnits(static_cast<int64_t>(q));
}

Money Money::operator/(int64_t n) const
{
    if (n == 0) throw EVariantError(QStringLiteral("División por cero"));
    return FromUnits(static_cast<int64_t>(DivRound(m_units, n)));
}

Money RoundCurr(int decimals, Money value)
{
    return value.Rounded(decimals);
}
