// The totals of a document worked out by hand: each row is a document filled
// the way its owners fill it (clear, decimals, VAT-inclusive flag, the lines'
// amounts and VAT items, compute, then the early-payment percentage) and the
// bases, quotas and total that result. The breakdown (bases and quotas, plus
// outlays) always adds up to the total. Then the items' keys and fixed
// percentages, the commissions and what Clear leaves.
#include "documents/kxTotalesFra.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace documents;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

std::string S(Money m) { return m.ToSqlText().toStdString(); }

std::string Norm(const char* text) { return S(M(text)); }

// One line's contribution to the totals. tipo is the key its amounts are grouped under, compared
// without regard to case.
struct Linea {
    const char* tipo;
    const char* importe; // before tax
    const char* iva;
    const char* re;
    const char* conIVA; // VAT-inclusive amount
};

// An expected entry of the breakdown. Entries are compared by position, so they stand in the order
// in which their keys were first added.
struct Item {
    const char* tipo;
    const char* base;
    const char* cuotaIVA;
    const char* cuotaRE;
};

struct Caso {
    const char* nombre;
    std::vector<Linea> lineas;
    bool conIVA;
    int decimales;
    // Positive is a discount taken off the bases, negative a financing surcharge; importeFinan
    // carries the same sign.
    const char* porcFinan;
    const char* suplidos;
    std::vector<Item> items;
    const char* importeFinan;
    const char* total;
};

// Fills the totals as a document's owner does.
void Llenar(TTotalesFra& t, const Caso& c)
{
    // Clear has to come first: it sets the decimals to 0 and the VAT-inclusive flag to false, so
    // values set before it would be lost.
    t.Clear();
    t.SetDecimales(c.decimales);
    t.PreciosConIVAIncluido = c.conIVA;
    for (const Linea& l : c.lineas) {
        // The sums of the lines are kept by the caller, apart from Bases; AddBase below receives
        // the same amounts again for the breakdown.
        t.Importe += M(l.importe);
        t.ImporteConIVA += M(l.conIVA);
        // A failed ASSERT leaves this helper only, not the test that called it, so the checks
        // there would still run on half-filled totals.
        ASSERT_TRUE(t.Bases.AddBase(QString::fromLatin1(l.tipo), false, M(l.importe), M(l.iva), M(l.re), M(l.conIVA)));
    }
    t.Suplidos = M(c.suplidos);
    t.Calcular();
    // Comes after the bases are filled because it works on them. A 2 % discount turns a base of
    // 100 into 98 and its quota of 21 into 20.58, with no further call to Calcular.
    t.SetPorcFinan(M(c.porcFinan));
}

TEST(TotalesFra, DocumentTotals)
{
    // A discount lowers each base by its own share: 2 % of 100 and of 50 leaves 98 and 49, so 98 +
    // 20.58 + 49 + 4.90 = 172.48. A financing surcharge leaves the taxed base alone and adds its
    // amount as a new item with an empty key and no VAT: 100 + 21 + 5 = 126.
    const Caso casos[] = {
        {"quota on the summed base (three lines alone would give 0.63)",
         {{"G21", "1.02", "21", "0", "1.23"}, {"g21", "1.02", "21", "0", "1.23"}, {"G21", "1.02", "21", "0", "1.23"}},
         false, 2, "0", "0",
         {{"G21", "3.06", "0.64", "0"}},
         "0", "3.70"},
        {"equivalence surcharge",
         {{"G21", "100", "21", "5.2", "126.2"}, {"R10", "50", "10", "1.4", "55.7"}, {"S4", "20", "4", "0.5", "20.9"}},
         false, 2, "0", "0",
         {{"G21", "100", "21.00", "5.20"}, {"R10", "50", "5.00", "0.70"}, {"S4", "20", "0.80", "0.10"}},
         "0", "202.80"},
        {"early-payment discount",
         {{"G21", "100", "21", "0", "121"}, {"R10", "50", "10", "0", "55"}},
         false, 2, "2", "0",
         {{"G21", "98", "20.58", "0"}, {"R10", "49", "4.90", "0"}},
         "3", "172.48"},
        {"financing surcharge",
         {{"G21", "100", "21", "0", "121"}},
         false, 2, "-5", "0",
         {{"G21", "100", "21", "0"}, {"", "5", "0", "0"}},
         "-5", "126"},
        {"VAT-inclusive",
         {{"G21", "24.79", "21", "0", "30"}},
         true, 2, "0", "0",
         {{"G21", "24.79", "5.21", "0"}},
         "0", "30"},
        {"VAT-inclusive with discount",
         {{"G21", "100", "21", "0", "121"}},
         true, 2, "2", "0",
         {{"G21", "98", "20.58", "0"}},
         "2", "118.58"},
        {"VAT-inclusive with financing",
         {{"G21", "100", "21", "0", "121"}},
         true, 2, "-5", "0",
         {{"G21", "100", "21", "0"}, {"", "5", "0", "0"}},
         "-5", "126"},
        {"outlays",
         {{"G21", "100", "21", "0", "121"}},
         false, 2, "0", "30",
         {{"G21", "100", "21", "0"}},
         "0", "151"},
        {"currency without decimals",
         {{"G21", "1234", "21", "0", "1493"}},
         false, 0, "0", "0",
         {{"G21", "1234", "259", "0"}},
         "0", "1493"},
        {"a base of 10.05 at 21 % (2.1105)",
         {{"G21", "10", "21", "0", "12.1"}, {"G21", "0.05", "21", "0", "0.06"}},
         false, 2, "0", "0",
         {{"G21", "10.05", "2.11", "0"}},
         "0", "12.16"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nombre);
        TTotalesFra t(nullptr);
        Llenar(t, c);
        EXPECT_EQ(S(t.GetTotal()), Norm(c.total));
        EXPECT_EQ(S(t.ImporteFinan), Norm(c.importeFinan));
        // Stops the test on a different count, since the loop below indexes the expected items
        // with the positions of the actual ones.
        ASSERT_EQ(t.Bases.Count(), static_cast<int>(c.items.size()));
        // Outlays start the sum because they belong to no base: 30 + 100 + 21 = 151. ImporteFinan
        // is not added, as the bases already include its effect.
        Money desglose = t.Suplidos;
        for (int i = 0; i < t.Bases.Count(); ++i) {
            const TBaseIVA& b = t.Bases.GetItem(i);
            const Item& e = c.items[static_cast<size_t>(i)];
            SCOPED_TRACE(e.tipo);
            EXPECT_EQ(b.Tipo.toStdString(), e.tipo);
            EXPECT_EQ(S(b.Base), Norm(e.base));
            EXPECT_EQ(S(b.CuotaIVA), Norm(e.cuotaIVA));
            EXPECT_EQ(S(b.CuotaRE), Norm(e.cuotaRE));
            desglose += b.Base + b.CuotaIVA + b.CuotaRE;
        }
        EXPECT_EQ(S(desglose), Norm(c.total)) << "the breakdown adds up to the total";
    }
}

// With no bases to work on, the percentage applies to Importe: 2 % of 150 is 3, which leaves a
// total of 147 although Calcular is never called.
TEST(TotalesFra, EarlyPaymentWithoutBasesTakesTheAmount)
{
    TTotalesFra t(nullptr);
    t.Clear();
    t.SetDecimales(2);
    t.Importe = M("150");
    t.SetPorcFinan(M("2"));
    EXPECT_EQ(S(t.ImporteFinan), Norm("3"));
    EXPECT_EQ(S(t.PorcFinan), Norm("2"));
    EXPECT_EQ(S(t.GetTotal()), Norm("147"));
}

TEST(TotalesFra, FinancingUnderAnEmptyKeyTakenWithOtherPercentagesIsRefused)
{
    TTotalesFra t(nullptr);
    t.Clear();
    t.SetDecimales(2);
    ASSERT_TRUE(t.Bases.AddBase(QStringLiteral("G21"), false, M("100"), M("21"), M("0"), M("121")));
    // Occupies the empty key at 10 % VAT. The surcharge needs that same key at 0 %, and a key
    // cannot hold two sets of percentages.
    ASSERT_TRUE(t.Bases.AddBase(QString(), false, M("10"), M("10"), M("0"), M("11")));
    try {
        // The first share is 5 % of 100 = 5; adding it under the empty key fails, and the failure
        // surfaces as an exception.
        t.SetPorcFinan(M("-5"));
        FAIL() << "no exception";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Error al crear la base del IVA para la Financiación"));
    }
    // The first item's share is refused: nothing is taken, no base added.
    EXPECT_EQ(S(t.ImporteFinan), Norm("0"));
    EXPECT_EQ(t.Bases.Count(), 2);
    EXPECT_EQ(S(t.Bases.GetItem(1).Base), Norm("10"));
}

TEST(TotalesFra, AnItemKeepsItsPercentages)
{
    TTotalesFra t(nullptr);
    t.Clear();
    t.SetDecimales(2);
    EXPECT_TRUE(t.Bases.AddBase(QStringLiteral("Normal"), false, M("100"), M("21"), M("5.2"), M("126.2")));
    // The same key in other letters is the same item.
    EXPECT_TRUE(t.Bases.AddBase(QStringLiteral("NORMAL"), false, M("10"), M("21"), M("5.2"), M("12.62")));
    // Other percentages under that key: refused, nothing added.
    EXPECT_FALSE(t.Bases.AddBase(QStringLiteral("normal"), false, M("1000"), M("21"), M("0"), M("1210")));
    // The previous call differs in the surcharge alone and this one in the VAT alone, so either
    // difference is enough for a refusal.
    EXPECT_FALSE(t.Bases.AddBase(QStringLiteral("Normal"), false, M("1000"), M("10"), M("5.2"), M("1152")));
    ASSERT_EQ(t.Bases.Count(), 1);
    const TBaseIVA* b = t.Bases.Find(QStringLiteral("nOrMaL"));
    ASSERT_NE(b, nullptr);
    // The spelling of the first call is kept, though NORMAL was added later and the search used a
    // third form.
    EXPECT_EQ(b->Tipo, QStringLiteral("Normal"));
    // 100 + 10; either refused call would have added 1000.
    EXPECT_EQ(S(b->Base), Norm("110"));
    EXPECT_EQ(S(b->ImporteConIVA), Norm("138.82"));
    EXPECT_EQ(S(b->PorcIVA), Norm("21"));
    EXPECT_EQ(S(b->PorcRE), Norm("5.2"));
    // Set although the lines were added with false as the second argument.
    EXPECT_TRUE(b->Retencion);
    EXPECT_EQ(t.Bases.Find(QStringLiteral("Otro")), nullptr);
}

// Entries are grouped by agent, ignoring case, together with the percentage. In the second case V1
// at 5 % and v1 at 15 % stay apart, each with its own spelling; in the third, 60 and 40 at 5 %
// join into a base of 100 under V1.
TEST(TotalesFra, Commissions)
{
    const struct {
        const char* nombre;
        int decimales;
        std::vector<std::pair<const char*, std::pair<const char*, const char*>>> lineas; // agent, (%, base)
        std::vector<std::pair<const char*, const char*>> importes;                     // agent, amount
        const char* total;
    } casos[] = {
        {"one agent at two percentages", 2, {{"V1", {"5", "100"}}, {"V1", {"3", "33.33"}}},
         {{"V1", "5.00"}, {"V1", "1.00"}}, "6.00"},
        {"each rounded before summing", 2, {{"V1", {"5", "0.10"}}, {"v1", {"15", "0.10"}}, {"V2", {"5", "0.30"}}},
         {{"V1", "0.01"}, {"v1", "0.02"}, {"V2", "0.02"}}, "0.05"},
        {"the same agent in other letters sums", 2, {{"V1", {"5", "60"}}, {"v1", {"5", "40"}}},
         {{"V1", "5.00"}}, "5.00"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TTotalesFra t(nullptr);
        t.Clear();
        t.SetDecimales(c.decimales);
        for (const auto& l : c.lineas)
            t.Comisiones.Add(QString::fromLatin1(l.first), M(l.second.first), M(l.second.second));
        ASSERT_EQ(t.Comisiones.Count(), static_cast<int>(c.importes.size()));
        for (int i = 0; i < t.Comisiones.Count(); ++i) {
            EXPECT_EQ(t.Comisiones.GetItem(i).Vendedor.toStdString(), c.importes[static_cast<size_t>(i)].first);
            EXPECT_EQ(S(t.Comisiones.GetItem(i).GetImporte()), Norm(c.importes[static_cast<size_t>(i)].second));
        }
        // Sums amounts already rounded: 0.005, 0.015 and 0.015 become 0.01, 0.02 and 0.02, which
        // make 0.05, whereas rounding their sum of 0.035 would give 0.04.
        EXPECT_EQ(S(t.GetTotalComisiones()), Norm(c.total));
    }
}

TEST(TotalesFra, ClearZeroesTheTotalsAndKeepsTheCommissionDecimals)
{
    TTotalesFra t(nullptr);
    // A new object has rate 0 until Clear sets it to 1, so construction alone does not leave the
    // state that Clear does.
    EXPECT_EQ(t.Cotizacion, 0);
    t.Clear();
    t.SetDecimales(2);
    // SetDecimales hands the decimals on to the commissions, which hold their own copy; Clear
    // resets the one in the totals and not this one.
    EXPECT_EQ(t.Comisiones.Decimales, 2);
    t.Bases.AddBase(QStringLiteral("G21"), false, M("100"), M("21"), M("0"), M("121"));
    t.Comisiones.Add(QStringLiteral("V1"), M("5"), M("100"));
    // From here on the fields get values other than those Clear leaves, so that a field it skipped
    // would show up below.
    t.Importe = M("100");
    t.ImporteConIVA = M("121");
    t.ImporteDtos = M("1");
    t.Coste = M("50");
    t.Suplidos = M("3");
    t.ImporteIPV = M("2");
    t.Cotizacion = 1.5;
    t.CalculoIRPF = 1;
    t.PreciosConIVAIncluido = true;
    t.SetPctIRPF(M("15"));
    // Also makes ImporteFinan non-zero, 2 % of the base of 100, which gives the check on that
    // field something to detect.
    t.SetPorcFinan(M("2"));
    t.Clear();
    EXPECT_EQ(t.Bases.Count(), 0);
    EXPECT_EQ(t.Comisiones.Count(), 0);
    for (Money m : {t.Importe, t.ImporteConIVA, t.ImporteDtos, t.Coste, t.Suplidos, t.ImporteIPV, t.PorcIRPF, t.PorcFinan,
                    t.ImporteFinan})
        EXPECT_EQ(S(m), "0");
    EXPECT_EQ(t.Decimales, 0);
    EXPECT_EQ(t.Comisiones.Decimales, 2);
    EXPECT_EQ(t.Cotizacion, 1);
    EXPECT_EQ(t.CalculoIRPF, 0);
    EXPECT_FALSE(t.PreciosConIVAIncluido);
    // Rounded to no decimals until SetDecimales: 21 % of 1.5 is 0.315.
    t.Bases.AddBase(QStringLiteral("G21"), false, M("1.5"), M("21"), M("0"), M("0"));
    t.Calcular();
    EXPECT_EQ(S(t.Bases.GetItem(0).CuotaIVA), "0");
}

// The row with 0.0495 tells the two steps apart: 10 % of it is 0.00495, a tie that goes to the
// even 0.0050 and then up to 0.01, while rounding straight to two decimals would give 0. Signs are
// symmetric, so −0.005 gives −0.01.
TEST(TotalesFra, PercentageAmountsAreKeptToFourDecimalsBeforeRounding)
{
    // a × p / 100 kept to four decimals with an exact half to the even digit,
    // then rounded halves away from zero.
    const struct {
        int decimales;
        const char *a, *p, *esperado;
    } casos[] = {
        {4, "0.0005", "10", "0"},        // 0.00005 kept as 0.0000
        {4, "0.0015", "10", "0.0002"},   // 0.00015 kept as 0.0002
        {3, "0.0125", "10", "0.001"},    // 0.00125 kept as 0.0012, 0.001
        {3, "0.0135", "10", "0.001"},    // 0.00135 kept as 0.0014, 0.001
        {2, "0.05", "10", "0.01"},       // 0.005 exactly: halves away from zero
        {2, "0.0495", "10", "0.01"},     // 0.00495 kept as 0.0050, then 0.01
        {2, "-0.05", "10", "-0.01"},
        {2, "10.05", "21", "2.11"},
        {0, "1234", "21", "259"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.p << " " << c.decimales);
        EXPECT_EQ(S(CalcPorcentaje(c.decimales, M(c.a), M(c.p))), Norm(c.esperado));
    }
}

} // namespace
