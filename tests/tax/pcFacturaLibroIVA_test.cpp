// A VAT line's base worked back from the amount an entry line gave its
// invoice, and the marks of a partly deductible line: cases worked out by
// hand (the bases with python3's decimal, halves away from zero).
#include "tax/pcFacturaLibroIVA.h"

#include <gtest/gtest.h>

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(BasesLibroIVA, TheBaseIsWorkedBackFromTheAmountOnlyWhereItShould)
{
    struct Case {
        int lineas;
        const char *importe, *porcIVA, *porcRE;
        int tipo;
        const char* base; // nullptr: the line keeps its base
    };
    const Case cases[] = {
        {0, "1210", "10", "0", 0, "1100"},     // the rate changed from 21 to 10
        {1, "1210", "21", "0", 0, "1000"},
        {1, "1210", "21", "5.2", 0, "958.80"}, // with the equivalence surcharge
        {1, "-1210", "21", "0", 7, "-1000"},   // a credit note
        {1, "100", "21", "0", 0, "82.64"},
        {2, "1210", "21", "0", 0, nullptr},    // a second line keeps its base
        {1, "0", "21", "0", 0, nullptr},       // nothing to distribute
        {1, "1210", "0", "0", 0, nullptr},     // exempt
        {1, "1210", "21", "0", 2, nullptr},    // intra-community acquisition
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.lineas << " " << c.importe << " " << c.porcIVA << " " << c.tipo);
        const std::optional<Money> base = tax::BaseDesdeImporte(c.lineas, M(c.importe), M(c.porcIVA), M(c.porcRE), c.tipo, 2);
        if (!c.base) {
            EXPECT_FALSE(base.has_value());
            continue;
        }
        ASSERT_TRUE(base.has_value());
        EXPECT_EQ(*base, M(c.base));
    }
}

TEST(BasesLibroIVA, APartlyDeductibleLineIsMarked)
{
    EXPECT_FALSE(tax::CuotaDeducibleParcial(M("210"), M("210"), M("0")));
    EXPECT_FALSE(tax::CuotaDeducibleParcial(M("262"), M("210"), M("52")));
    EXPECT_TRUE(tax::CuotaDeducibleParcial(M("105"), M("210"), M("0")));
    EXPECT_TRUE(tax::CuotaDeducibleParcial(M("210"), M("210"), M("52")));
    EXPECT_FALSE(tax::PorcDeducibleParcial(M("100")));
    EXPECT_TRUE(tax::PorcDeducibleParcial(M("50")));
    EXPECT_TRUE(tax::PorcDeducibleParcial(M("0")));
}

} // namespace
