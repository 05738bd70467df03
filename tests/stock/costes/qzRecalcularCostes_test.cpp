// The rules of the cost recalculation without a database: the comparison of
// costs, the running average and the price of a line for a cost.
#include "stock/qzRecalcularCostes.h"

#include <gtest/gtest.h>

namespace {

// The parse result is dereferenced unchecked, so each literal must be a valid decimal.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(RecalcularCostesReglas, CostsAreTheSameWithinOneCentSignsCompared)
{
    // The limit is inclusive: 2 and 2.01 match, while 0 and 0.0101 differ. 5 and -5 differ
    // although their magnitudes are equal.
    const struct {
        const char* A;
        const char* B;
        bool Same;
    } casos[] = {{"1.2345", "1.24", true}, {"1.2345", "1.25", false}, {"5", "-5", false},
                 {"-5", "-5.01", true},   {"0", "0.0101", false},    {"2", "2.01", true}};
    for (const auto& c : casos) {
        SCOPED_TRACE(std::string(c.A) + " / " + c.B);
        EXPECT_EQ(stock::TqzRecalcularCostes::SameCoste(M(c.A), M(c.B)), c.Same);
    }
}

// Each step: origin, kind, price, units; then the cost and stock after it.
TEST(RecalcularCostesReglas, TheRunningAverage)
{
    // Entries onto positive stock average: (10 × 5 + 10 × 8) / 20 = 6.5. Exits keep the cost, even
    // down to -3; the next entry, 5 at 7, then sets 7 outright. Units of -2 that leave stock 0
    // keep the cost, and -10 that leave it at -2 take the price.
    const struct {
        int Origen, Tipo;
        const char *Precio, *Unidades, *Coste, *Stock;
    } pasos[] = {
        {4, 0, "5", "10", "5", "10"},       {4, 0, "8", "10", "6.5", "20"},   {5, 1, "0", "20", "6.5", "0"},
        {4, 0, "9", "4", "9", "4"},         {5, 1, "0", "7", "9", "-3"},      {4, 0, "7", "5", "7", "2"},
        {1, 0, "4", "-2", "7", "0"},        {4, 0, "3", "3", "3", "3"},       {4, 0, "1", "4", "1.8571", "7"},
        {1, 0, "100", "1", "14.125", "8"},   {4, 0, "2", "-10", "2", "-2"},
    };
    // One accumulator runs through every row, so reordering or inserting a step changes all later
    // expectations.
    stock::costes::TAcumulados a;
    a.Reset(QStringLiteral("P1"), QStringLiteral("ALM"));
    for (const auto& p : pasos) {
        SCOPED_TRACE(std::string(p.Precio) + " x " + p.Unidades);
        a.Add(p.Origen, p.Tipo, M(p.Precio), M(p.Unidades));
        EXPECT_EQ(a.Coste, M(p.Coste));
        EXPECT_EQ(a.Stock, M(p.Stock));
    }
    EXPECT_EQ(a.Count, 11);
    // Keys ignore case and outer blanks.
    EXPECT_EQ(stock::costes::MakeAcumuladosKey(QStringLiteral(" p1 "), QStringLiteral("alm ")),
              stock::costes::MakeAcumuladosKey(QStringLiteral("P1"), QStringLiteral("ALM")));
}

TEST(RecalcularCostesReglas, ThePriceOfALineForACost)
{
    // A box of 12 at 1.5 per unit costs 18; zero units give 0, and without a factor or unit of
    // measure the cost is returned unchanged.
    EXPECT_EQ(stock::CalcPrecioLinea(QStringLiteral("CAJA"), M("12"), M("1.5"), M("24")), M("18"));
    EXPECT_EQ(stock::CalcPrecioLinea(QStringLiteral("CAJA"), M("12"), M("1.5"), M("0")), M("0"));
    EXPECT_EQ(stock::CalcPrecioLinea(QStringLiteral("CAJA"), M("0"), M("1.5"), M("24")), M("1.5"));
    EXPECT_EQ(stock::CalcPrecioLinea(QString(), M("12"), M("1.5"), M("24")), M("1.5"));
}

} // namespace
