// Fixed-point currency amount with four decimals: a 64-bit count of
// ten-thousandths. Every amount of money in the program is a Money; doubles
// never carry money through business arithmetic.
#pragma once

#include <QString>
#include <QStringView>
#include <compare>
#include <cstdint>
#include <optional>

class Money {
public:
    static constexpr int64_t Scale = 10000;
    static constexpr int Decimals = 4;

    constexpr Money() = default;
    static constexpr Money FromUnits(int64_t units) { Money m; m.m_units = units; return m; }
    static constexpr Money FromInt(int64_t whole) { return FromUnits(whole * Scale); }
    // Nearest amount, halves away from zero. A double that is the nearest
    // one to a four-decimal amount (every amount a NUMERIC column of the
    // embedded database holds, below 2^39: 549,755 million) gives that
    // amount exactly; any other is first written with 15 significant digits,
    // so 2.345 stays 2.345 and not 2.34499...
    static Money FromDouble(double value);
    // Plain decimal text with "." as separator ("-1234.5", "12", "0.0001");
    // more than four decimals are rounded half away from zero. Blanks around
    // the number are allowed; anything else gives nullopt.
    static std::optional<Money> FromSqlText(QStringView text);
    // Text typed by a user in Spanish form: "1.234,56", "1234,56", "-12",
    // "12-", "1.234,56 €". Thousands points are dropped, the comma is the
    // decimal separator. A text without digits gives nullopt.
    static std::optional<Money> Parse(QStringView text);

    constexpr int64_t Units() const { return m_units; }
    double ToDouble() const { return static_cast<double>(m_units) / Scale; }
    // Whole part, truncated toward zero.
    constexpr int64_t Trunc() const { return m_units / Scale; }
    constexpr bool IsZero() const { return m_units == 0; }

    // "-1234.5" style: decimal point, no thousands, trailing zeros dropped.
    QString ToSqlText() const;
    // Spanish display: thousands points and a decimal comma, with exactly
    // `decimals` decimals (0 to 4), rounded half away from zero: "1.234,56".
    QString Format(int decimals = 2, bool thousands = true) const;

    // Rounded to `decimals` (0 to 4) decimals, halves away from zero.
    Money Rounded(int decimals) const;

    constexpr Money operator-() const { return FromUnits(-m_units); }
    constexpr Money operator+(Money o) const { return FromUnits(m_units + o.m_units); }
    constexpr Money operator-(Money o) const { return FromUnits(m_units - o.m_units); }
    Money& operator+=(Money o) { m_units += o.m_units; return *this; }
    Money& operator-=(Money o) { m_units -= o.m_units; return *this; }
    constexpr Money operator*(int64_t n) const { return FromUnits(m_units * n); }
    // Product of two four-decimal values (price × quantity), rounded half
    // away from zero to four decimals.
    Money operator*(Money o) const;
    // Quotient rounded half away from zero to four decimals; division by zero
    // throws EVariantError.
    Money operator/(Money o) const;
    Money operator/(int64_t n) const;

    constexpr auto operator<=>(const Money&) const = default;

private:
    int64_t m_units = 0;
};

// The exact total of many amounts as SQL hands them (whole numbers,
// doubles, decimal texts), for a backend whose decimal columns hold binary
// doubles: the sums of the embedded database's driver. A double that is the
// nearest one to a four-decimal amount counts as that amount; any other (a
// product of amounts, an amount times a percentage) as its exact value to
// eight decimals. The total is kept in 128 bits and rounded to four
// decimals, halves away from zero, only at the end: no number of terms
// moves it.
class MoneyTotal {
public:
    void AddInt(int64_t value);
    // False for a value that is not finite or beyond 10^21.
    bool AddDouble(double value);
    // False for a text that is not a plain decimal number (FromSqlText).
    bool AddText(QStringView text);
    // Whether a term was added.
    bool Any() const { return m_any; }
    // The total to four decimals; nullopt beyond Money's range.
    std::optional<Money> Result() const;

private:
    __int128 m_e8 = 0; // hundred-millionths
    bool m_any = false;
};

// Rounds to `decimals` decimals with halves away from zero (2.345 -> 2.35,
// -2.345 -> -2.35). Decimals of 4 or more leave the value unchanged.
Money RoundCurr(int decimals, Money value);
