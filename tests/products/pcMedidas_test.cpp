// The text of the measure search: ">=" and each measure above 0 from the
// first, written with two decimals and a point, padded on the left to 7
// characters (6 the fourth) and followed by a blank, with the trailing
// blanks removed. Expected texts written out by hand.
#include "products/pcMedidas.h"

#include <gtest/gtest.h>

using namespace products;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(TextoMedidas, PadsEachMeasureAndStopsAtTheFirstNotAboveZero)
{
    const struct {
        QList<Money> medidas;
        const char* texto;
    } cases[] = {
        // The example of the measure search: the 3 after the 0 is skipped.
        {{M("12.5"), M("0"), M("3")}, ">=  12.50"},
        {{M("1"), M("2"), M("3"), M("4")}, ">=   1.00    2.00    3.00   4.00"},
        // The fourth is padded to 6 only; a fifth is never read.
        {{M("1"), M("1"), M("1"), M("123.45"), M("9")}, ">=   1.00    1.00    1.00 123.45"},
        // A negative one stops as 0 does; halves go away from zero.
        {{M("1234.5"), M("10.005"), M("-1"), M("7")}, ">=1234.50   10.01"},
        // Wider than the padding: written whole.
        {{M("12345.678")}, ">=12345.68"},
        // Above 0 but below a cent still counts.
        {{M("0.004"), M("5")}, ">=   0.00    5.00"},
        {{M("0"), M("5")}, ">="},
        {{}, ">="},
    };
    for (const auto& c : cases) EXPECT_EQ(TextoMedidas(c.medidas), QString::fromLatin1(c.texto)) << c.texto;
}

} // namespace
