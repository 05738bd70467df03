// The split of a mixed-VAT kit's amount over its VAT types: each type's
// share in proportion to its weight, its quota rounded to the company's
// decimals, the VAT types compared without letter case, a type without a
// percentage at 0 %, and nothing shared when the weights add up to 0.
// Expected values by hand and with Python's decimal module.
#include "products/pcCalculadoraIVALotes.h"

#include <QHash>
#include <gtest/gtest.h>

using namespace products;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The VAT % of the company's types; others are missing.
std::optional<Money> Pct(const QString& codigo)
{
    static const QHash<QString, Money> types{{QStringLiteral("General"), M("21")}, {QStringLiteral("Reducido"), M("10")}};
    auto it = types.constFind(codigo);
    if (it == types.constEnd()) return std::nullopt;
    return *it;
}

struct Share {
    const char* Codigo;
    double Parte;
    const char* PctIVA;
    const char* Cuota;
};

void ExpectShares(TBasesIVA& bases, std::initializer_list<Share> expected)
{
    ASSERT_EQ(bases.Count(), int(expected.size()));
    int i = 0;
    for (const Share& s : expected) {
        const TBaseIVA& item = bases.GetItem(i++);
        SCOPED_TRACE(s.Codigo);
        EXPECT_EQ(item.Codigo, QString::fromLatin1(s.Codigo));
        EXPECT_NEAR(double(item.Parte), s.Parte, 1e-9);
        EXPECT_EQ(item.PctIVA, M(s.PctIVA));
        EXPECT_EQ(item.GetCuota(), M(s.Cuota));
    }
}

// The example of the kit split: components worth 60 at 21 % and 40 at
// 10 %, sold for 100.00.
TEST(CalculadoraIVALotes, ExampleOfTheSplit)
{
    TBasesIVA bases(2);
    bases.Add(QStringLiteral("General"), M("60"));
    bases.Add(QStringLiteral("Reducido"), M("40"));
    bases.Repartir(Pct, M("100"));
    ExpectShares(bases, {{"General", 60, "21", "12.6"}, {"Reducido", 40, "10", "4"}});
    EXPECT_EQ(bases.GetTotalCuotas(), M("16.6"));
    EXPECT_EQ(bases.GetTotalConIVA(), M("116.6"));
}

// Shares of thirds: the quotas round to the company's decimals (0.7000 and
// 0.6667 to 0.70 and 0.67), the shares add up as currency to 10.
TEST(CalculadoraIVALotes, QuotasRoundToTheCompanyDecimals)
{
    TBasesIVA bases(2);
    bases.Add(QStringLiteral("General"), M("1"));
    bases.Add(QStringLiteral("Reducido"), M("2"));
    bases.Repartir(Pct, M("10"));
    ExpectShares(bases, {{"General", 10.0 / 3, "21", "0.7"}, {"Reducido", 20.0 / 3, "10", "0.67"}});
    EXPECT_EQ(bases.GetTotalConIVA(), M("11.37"));
    TBasesIVA fourDecimals(4);
    fourDecimals.Add(QStringLiteral("Reducido"), M("2"));
    fourDecimals.Add(QStringLiteral("General"), M("1"));
    fourDecimals.Repartir(Pct, M("10"));
    EXPECT_EQ(fourDecimals.GetTotalCuotas(), M("1.3667"));
}

// One item per VAT type whatever its letter case (the first spelling
// stays); a type the company does not have counts at 0 %.
TEST(CalculadoraIVALotes, TypesWithoutLetterCaseAndMissingTypes)
{
    TBasesIVA bases(2);
    bases.Add(QStringLiteral("General"), M("30"));
    bases.Add(QStringLiteral("Exento"), M("50"));
    bases.Add(QStringLiteral("GENERAL"), M("20"));
    EXPECT_EQ(bases.Find(QStringLiteral("general")), &bases.GetItem(0));
    EXPECT_EQ(bases.Find(QStringLiteral("Super")), nullptr);
    bases.Repartir(Pct, M("200"));
    ExpectShares(bases, {{"General", 100, "21", "21"}, {"Exento", 100, "0", "0"}});
    EXPECT_EQ(bases.GetTotalConIVA(), M("221"));
}

// Weights that add up to 0, or none at all: every share 0, totals 0.
TEST(CalculadoraIVALotes, NothingToWeigh)
{
    TBasesIVA bases(2);
    bases.Add(QStringLiteral("General"), M("0"));
    bases.Add(QStringLiteral("Reducido"), M("0"));
    bases.Repartir(Pct, M("100"));
    ExpectShares(bases, {{"General", 0, "0", "0"}, {"Reducido", 0, "0", "0"}});
    EXPECT_EQ(bases.GetTotalConIVA(), M("0"));
    bases.Clear();
    bases.Repartir(Pct, M("100"));
    EXPECT_EQ(bases.Count(), 0);
    EXPECT_EQ(bases.GetTotalConIVA(), M("0"));
}

} // namespace
