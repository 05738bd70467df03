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

// The doubles below 2^53 are whole numbers exactly.
constexpr __int128 kExactDouble = (__int128)1 << 53;

// The exact value of v times scale (a power of ten up to 10^8), rounded half
// away from zero; false when v is not finite or beyond 2^73 (about 10^22).
bool ScaledRound(double v, int64_t scale, __int128& out)
{
    if (!std::isfinite(v)) return false;
    if (v == 0) {
        out = 0;
        return true;
    }
    int exp = 0;
    const double f = std::frexp(std::fabs(v), &exp); // |v| = f * 2^exp, 0.5 <= f < 1
    const auto mantissa = static_cast<int64_t>(std::ldexp(f, 53)); // whole: |v| = mantissa * 2^(exp - 53)
    const int shift = exp - 53;
    const __int128 p = (__int128)mantissa * scale; // below 2^80
    __int128 r = 0;
    if (shift >= 0) {
        if (shift > 20) return false;
        r = p << shift;
    } else if (shift >= -120) {
        const int s = -shift;
        r = p >> s;
        if (p - (r << s) >= ((__int128)1 << (s - 1))) ++r;
    } // else below 2^-40: nothing at eight decimals
    out = v < 0 ? -r : r;
    return true;
}

// The four-decimal amount whose nearest double v is, if v is one.
std::optional<int64_t> AmountOfDouble(double v)
{
    // Mostly the double times 10^4, rounded, is the amount: one product and
    // one quotient tell (below 2^39 one amount alone has v as its double).
    const double scaled = std::nearbyint(v * Money::Scale);
    if (std::fabs(scaled) < 5.4e15 && scaled / Money::Scale == v) return static_cast<int64_t>(scaled);
    __int128 u = 0;
    if (!ScaledRound(v, Money::Scale, u) || u <= -kExactDouble || u >= kExactDouble) return std::nullopt;
    const auto units = static_cast<int64_t>(u);
    if (static_cast<double>(units) / Money::Scale != v) return std::nullopt;
    return units;
}

} // namespace

Money Money::FromDouble(double value)
{
    if (!std::isfinite(value))
        throw EVariantError(QStringLiteral("Valor no válido para un importe"));
    if (const std::optional<int64_t> units = AmountOfDouble(value)) return FromUnits(*units);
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

void MoneyTotal::AddInt(int64_t value)
{
    m_e8 += (__int128)value * Money::Scale * Money::Scale;
    m_any = true;
}

bool MoneyTotal::AddDouble(double value)
{
    if (const std::optional<int64_t> units = AmountOfDouble(value)) {
        m_e8 += (__int128)*units * Money::Scale;
    } else {
        __int128 e8 = 0;
        if (!ScaledRound(value, Money::Scale * Money::Scale, e8)) return false;
        m_e8 += e8;
    }
    m_any = true;
    return true;
}

bool MoneyTotal::AddText(QStringView text)
{
    const std::optional<Money> m = Money::FromSqlText(text);
    if (!m) return false;
    m_e8 += (__int128)m->Units() * Money::Scale;
    m_any = true;
    return true;
}

std::optional<Money> MoneyTotal::Result() const
{
    const __int128 units = DivRound(m_e8, Money::Scale);
    if (units > INT64_MAX || units < INT64_MIN) return std::nullopt;
    return Money::FromUnits(static_cast<int64_t>(units));
}
