/*
 * Checks the decimal arithmetic of Money, which counts whole units of a ten-thousandth, and of
 * MoneyTotal, which adds terms and rounds once at the end. Amounts enter as texts, integers or
 * doubles and are compared as units or as text, so an error in the fourth decimal shows. No
 * database is needed.
 */
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

TEST(Money, ParsesSqlAndSpanishTexts)
{
    // Units are ten-thousandths, so 1234.56 is 12345600. An empty optional marks a text that must
    // be refused.
    struct Case { const char* text; bool spanish; std::optional<int64_t> units; };
    // A fifth decimal rounds, halves away from zero: 2.34505 gives 23451 and 2.34504 gives 23450.
    // The Spanish form also takes a trailing minus and a euro sign, but not the sign alone.
    const Case cases[] = {
        {"1234.56", false, 12345600}, {"-0.0001", false, -1}, {"  12 ", false, 120000},
        {"2.34505", false, 23451},    {"2.34504", false, 23450}, {"-2.34505", false, -23451},
        {"1.2.3", false, std::nullopt}, {"abc", false, std::nullopt}, {"", false, std::nullopt},
        {"1.234,56", true, 12345600}, {"1.234,56 €", true, 12345600}, {"12-", true, -120000},
        {"-7,5", true, -75000},       {"€", true, std::nullopt},
    };
    for (const Case& c : cases) {
        const QString t = QString::fromUtf8(c.text);
        const std::optional<Money> m = c.spanish ? Money::Parse(t) : Money::FromSqlText(t);
        // Must stop the test on a mismatch, because the units are dereferenced below.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->Units(), *c.units) << c.text;
        }
    }
}

TEST(Money, FormatsAndRoundsHalvesAwayFromZero)
{
    struct Case { double value; int decimals; const char* text; };
    // 999.995 carries through every digit up to 1.000,00, which also brings in the thousands
    // separator.
    const Case cases[] = {
        {1234.56, 2, "1.234,56"}, {2.345, 2, "2,35"}, {-2.345, 2, "-2,35"}, {0.5, 0, "1"},
        {-0.5, 0, "-1"}, {1234567.891, 3, "1.234.567,891"}, {0, 2, "0,00"}, {999.995, 2, "1.000,00"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Money::FromDouble(c.value).Format(c.decimals).toStdString(), c.text) << c.value;
    EXPECT_EQ(RoundCurr(2, Money::FromDouble(2.345)), Money::FromDouble(2.35));
    EXPECT_EQ(RoundCurr(2, Money::FromDouble(-2.345)), Money::FromDouble(-2.35));
    EXPECT_EQ(Money::FromDouble(0.1 + 0.2).ToSqlText(), QStringLiteral("0.3"));
}

TEST(Money, ArithmeticIsExact)
{
    const Money price = *Money::FromSqlText(u"19.99");
    const Money qty = *Money::FromSqlText(u"3.3333");
    EXPECT_EQ((price * qty).ToSqlText(), QStringLiteral("66.6327")); // 66.632667 rounded
    EXPECT_EQ((Money::FromInt(10) / Money::FromInt(3)).ToSqlText(), QStringLiteral("3.3333"));
    EXPECT_EQ((Money::FromInt(-10) / 3).ToSqlText(), QStringLiteral("-3.3333"));
    Money sum;
    // Ten additions of 0.1 as doubles would end just below 1.
    for (int i = 0; i < 10; ++i) sum += *Money::FromSqlText(u"0.1");
    EXPECT_EQ(sum, Money::FromInt(1));
    EXPECT_THROW(Money::FromInt(1) / Money(), EVariantError);
}

// A double that is the nearest one to a four-decimal amount reads back as
// that amount below 2^39 (549,755 million; written with 15 significant
// digits the fourth decimal went from 100,000 million on).
TEST(Money, ReadsLargeAmountsBackFromTheirDoubles)
{
    // Below 2^39 neighbouring doubles are at most 2^-14 apart, about 0.00006, so each four-decimal
    // amount has a double of its own. 549755813887.9999 is the last amount under that limit.
    for (const char* text : {"429295577713.5513", "-159555788930.1606", "102393100546.0906", "549755813887.9999", "0.0001"}) {
        const Money m = Money::FromSqlText(QString::fromLatin1(text)).value();
        EXPECT_EQ(Money::FromDouble(m.ToDouble()).ToSqlText().toStdString(), text);
    }
}

// The exact total of terms as SQL hands them: each double of an amount
// counts as the amount, any other double to eight decimals, and the total
// is rounded to four decimals once.
TEST(Money, TotalsTermsExactly)
{
    struct Case {
        const char* name;
        std::vector<double> doubles;
        std::vector<int64_t> whole;
        std::vector<const char*> texts;
        std::optional<const char*> total; // nullopt: beyond Money's range
    };
    // Three times 0.00005 is 0.00015 and gives 0.0002; rounding each term first would give 0.0003.
    // In the last case each integer fits Money alone, but their sum does not.
    const Case cases[] = {
        {"ten thousand times 0.1", std::vector<double>(10000, 0.1), {}, {}, "1000"},
        {"a product's eight decimals", {0.00005, 0.00005, 0.00005}, {}, {}, "0.0002"},
        {"halves away from zero", {-0.00005}, {}, {}, "-0.0001"},
        {"whole and text", {0.25}, {3, -1}, {"1200000000000.0005", "-0.0005"}, "1200000000002.25"},
        {"beyond the range", {}, {922337203685477, 922337203685477}, {}, std::nullopt},
    };
    for (const Case& c : cases) {
        MoneyTotal t;
        for (double d : c.doubles) EXPECT_TRUE(t.AddDouble(d)) << c.name;
        for (int64_t w : c.whole) t.AddInt(w);
        for (const char* s : c.texts) EXPECT_TRUE(t.AddText(QString::fromLatin1(s))) << c.name;
        const std::optional<Money> r = t.Result();
        ASSERT_EQ(r.has_value(), c.total.has_value()) << c.name;
        if (r) EXPECT_EQ(r->ToSqlText().toStdString(), *c.total) << c.name;
    }
    // Infinity and a text that is not a number are refused through the return value, without an
    // exception.
    MoneyTotal empty;
    EXPECT_FALSE(empty.Any());
    EXPECT_FALSE(empty.AddDouble(std::numeric_limits<double>::infinity()));
    EXPECT_FALSE(empty.AddText(u"doce"));
}
