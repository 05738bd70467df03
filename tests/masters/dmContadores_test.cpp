/*
 * Checks the text handling behind document counters, where a counter is a run of capital letters
 * followed by a zero-padded number. Such a text is split into prefix, number and width, stepped up
 * or down, and composed again, and typed text is brought into the same form. The later tests look
 * at the table of counter kinds by code and at the descriptions built from a kind and a series
 * letter. No test opens a database or shares state with another.
 */
#include "masters/dmContadores.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

using namespace masters;

namespace {

TEST(CounterNumber, SplitReadsPrefixDigitsAndWidth)
{
    struct Case {
        const char* text;
        const char* prefix;
        int64_t number;
        // Counts the digits as typed, leading zeros included: "000000001" is number 1 with width
        // 9, which is what lets the text be rebuilt at the same length.
        int width;
    };
    const Case cases[] = {
        {"A000123", "A", 123, 6},
        {"000000001", "", 1, 9},
        {"AB12X34", "AB", 12, 2},   // anything after the digits is ignored
        {"ABC", "ABC", 0, 0},       // no digits: number 0, width 0
        {"", "", 0, 0},
        {"a12", "", 0, 0},          // only capitals make a prefix
        {"-5", "", 0, 0},
        {"999999999999999999", "", 999999999999999999LL, 18},
    };
    for (const Case& c : cases) {
        const TCounterNumber n = SplitCounterNumber(QString::fromUtf8(c.text));
        EXPECT_EQ(n.Prefix, QString::fromUtf8(c.prefix)) << c.text;
        EXPECT_EQ(n.Number, c.number) << c.text;
        EXPECT_EQ(n.Width, c.width) << c.text;
    }
}

// The limit is on the count of digits, not on what int64_t can hold: 1234567890123456789 would
// fit, yet its 19 digits are refused, while the 18 nines of the test above pass.
TEST(CounterNumber, DigitRunTooLongForANumberIsRefused)
{
    EXPECT_THROW(SplitCounterNumber(QStringLiteral("A1234567890123456789")), EConvertError);
    EXPECT_THROW(IncrementCounterNumber(QStringLiteral("1234567890123456789"), 1), EConvertError);
}

// Both directions start from the same text, so "A000120" with step 10 must give A000130 and
// A000110, not a round trip.
TEST(CounterNumber, IncrementAndDecrementKeepPrefixAndWidth)
{
    struct Case {
        const char* text;
        int step;
        const char* up;
        const char* down;
    };
    const Case cases[] = {
        {"A000120", 10, "A000130", "A000110"},
        {"X99", 1, "X100", "X98"},               // more digits than the width: written whole
        {"A999999", 1, "A1000000", "A999998"},
        {"", 1, "1", "0"},                       // empty: the bare number
        {"000000000", 1, "000000001", "000000000"},
        {"B000003", 0, "B000003", "B000003"},
        {"A000001", 5, "A000006", "A000000"},   // a decrement stops at 0
        {"7", 1, "8", "6"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(IncrementCounterNumber(text, c.step), QString::fromUtf8(c.up)) << c.text << " + " << c.step;
        EXPECT_EQ(DecrementCounterNumber(text, c.step), QString::fromUtf8(c.down)) << c.text << " - " << c.step;
    }
}

// The width is a minimum: 1234 in width 2 keeps its four digits, and number 0 in width 0 still
// writes one digit.
TEST(CounterNumber, ComposeWritesZeroPaddedNumber)
{
    EXPECT_EQ(ComposeCounterNumber(QStringLiteral("A"), 5, 6), QStringLiteral("A000005"));
    EXPECT_EQ(ComposeCounterNumber(QString(), 1234, 2), QStringLiteral("1234"));
    EXPECT_EQ(ComposeCounterNumber(QStringLiteral("Z"), 0, 0), QStringLiteral("Z0"));
}

// Letters are raised before the prefix is read, so "a12" keeps its letter here although the split
// alone finds no prefix in it. Letters without digits gain a 0, but an empty text stays empty.
TEST(CounterNumber, NormalizeTypedText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"", ""},
        {"a12", "A12"},
        {"a0012x", "A0012"},
        {"b000010", "B000010"},
        {"123", "123"},
        {"abc", "ABC0"},
    };
    for (const auto& [typed, stored] : cases)
        EXPECT_EQ(NormalizeCounterNumber(QString::fromUtf8(typed)), QString::fromUtf8(stored)) << typed;
}

TEST(CounterKinds, NamesOfTheFiftyOneCodes)
{
    const QStringList& names = CounterKindNames();
    // Stops the test on a wrong size, because the lines below index the list up to 50.
    ASSERT_EQ(names.size(), 51);
    for (int unnamed : {0, 11, 12, 19}) EXPECT_TRUE(names[unnamed].isEmpty()) << unnamed;
    EXPECT_EQ(names[1], QStringLiteral("Clientes"));
    EXPECT_EQ(names[10], QStringLiteral("Factura Ventas"));
    EXPECT_EQ(names[20], QStringLiteral("Orden Producción"));
    EXPECT_EQ(names[21], QStringLiteral("EDI - Relacion Facturas"));
    EXPECT_EQ(names[42], QStringLiteral("OT Operación"));
    EXPECT_EQ(names[47], QStringLiteral("Promoción Venta"));
    EXPECT_EQ(names[50], QStringLiteral("Referencia SEPA"));
    // Covers the codes not compared by text above, so a name lost from the table shows up with its
    // code.
    for (int kind = 1; kind <= 50; ++kind) {
        if (kind != 11 && kind != 12 && kind != 19) {
            EXPECT_FALSE(names[kind].isEmpty()) << kind;
        }
    }
    // Codes outside 0 to 50 go through the lookup function, which answers with an empty text
    // instead of indexing the list.
    EXPECT_TRUE(CounterKindName(51).isEmpty());
    EXPECT_TRUE(CounterKindName(-1).isEmpty());
}

TEST(CounterKinds, SeriesLetters)
{
    EXPECT_EQ(CounterSeriesLetter(1), QStringLiteral("A"));
    EXPECT_EQ(CounterSeriesLetter(2), QStringLiteral("B"));
    EXPECT_EQ(CounterSeriesLetter(26), QStringLiteral("Z"));
    for (int none : {0, 27, -1, 64}) EXPECT_TRUE(CounterSeriesLetter(none).isEmpty()) << none;
}

// Series 0 leaves the series part out altogether, and a kind without a name, such as 11, leaves
// only the brackets.
TEST(CounterKinds, Description)
{
    EXPECT_EQ(CounterDescription(10, 0), QStringLiteral("[Factura Ventas]"));
    EXPECT_EQ(CounterDescription(10, 1), QStringLiteral("[Factura Ventas Serie \"A\"]"));
    EXPECT_EQ(CounterDescription(8, 2), QStringLiteral("[Pedido Ventas Serie \"B\"]"));
    EXPECT_EQ(CounterDescription(11, 0), QStringLiteral("[]"));
}

} // namespace
