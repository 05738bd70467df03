// The withholding of a document's totals, once per backend: the VAT items
// added with the VAT-type lookup take RetencionIRPF of the company's VAT
// type; withholding covers the bases of the items subject to it, or their
// bases and quotas. Worked out by hand: 1,000.00 at 21 % (withheld) and
// 100.00 at 10 % (not withheld) with 15 %.
#include "documents/kxTotalesFra.h"

#include "salesDbTest.h"

#include <gtest/gtest.h>

using namespace documents;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

std::string S(Money m) { return m.ToSqlText().toStdString(); }

std::string Norm(const char* text) { return S(M(text)); }

class TotalesFraDbTest : public SalesDbTest {
protected:
    void SetUp() override
    {
        SalesDbTest::SetUp();
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, RetencionIRPF) VALUES "
                            "(1, 'G21', 21, 5.2, 1), (1, 'R10', 10, 1.4, 0), (2, 'X4', 4, 0.5, 0)"));
    }
};

TEST_F(TotalesFraDbTest, WithholdingOverTheItemsOfVATTypesThatBearIt)
{
    const struct {
        const char* nombre;
        int calculoIRPF;
        const char *retencion, *total;
    } casos[] = {
        {"withholding on the base", 0, "150", "1170"},
        {"withholding on base and quotas (15 % of 1,210.00)", 1, "181.50", "1138.50"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.nombre);
        TTotalesFra t(conn.get());
        t.Clear();
        t.SetDecimales(2);
        t.Importe = M("1100");
        ASSERT_TRUE(t.Bases.AddBase(QStringLiteral("G21"), true, M("1000"), M("21"), M("0"), M("1210")));
        ASSERT_TRUE(t.Bases.AddBase(QStringLiteral("R10"), true, M("100"), M("10"), M("0"), M("110")));
        t.Calcular();
        t.SetPctIRPF(M("15"));
        t.CalculoIRPF = static_cast<uint8_t>(c.calculoIRPF);
        EXPECT_TRUE(t.Bases.Find(QStringLiteral("G21"))->Retencion);
        EXPECT_FALSE(t.Bases.Find(QStringLiteral("R10"))->Retencion);
        EXPECT_EQ(S(t.Bases.Find(QStringLiteral("G21"))->CuotaIVA), Norm("210"));
        EXPECT_EQ(S(t.Bases.Find(QStringLiteral("R10"))->CuotaIVA), Norm("10"));
        EXPECT_EQ(S(t.GetImporteRetencion()), Norm(c.retencion));
        EXPECT_EQ(S(t.GetTotal()), Norm(c.total));
    }
}

TEST_F(TotalesFraDbTest, OnlyTheLookupReadsTheVATType)
{
    TTotalesFra t(conn.get());
    t.Clear();
    t.SetDecimales(2);
    // Not looked up, a type without withholding is still subject to it; a type
    // the company does not have (another company's) leaves it subject.
    ASSERT_TRUE(t.Bases.AddBase(QStringLiteral("R10"), false, M("100"), M("10"), M("0"), M("110")));
    ASSERT_TRUE(t.Bases.AddBase(QStringLiteral("X4"), true, M("50"), M("4"), M("0"), M("52")));
    ASSERT_TRUE(t.Bases.AddBase(QStringLiteral("NOEXISTE"), true, M("20"), M("21"), M("0"), M("24.2")));
    for (int i = 0; i < t.Bases.Count(); ++i) EXPECT_TRUE(t.Bases.GetItem(i).Retencion) << i;
    EXPECT_EQ(S(t.Bases.GetBasesRetencion()), Norm("170"));
    // Without a connection of the owner's, the calculator reads through its own.
    KxPointSettingsAtTestDatabase(db);
    TTotalesFra propia(nullptr);
    propia.Clear();
    ASSERT_TRUE(propia.Bases.AddBase(QStringLiteral("R10"), true, M("100"), M("10"), M("0"), M("110")));
    EXPECT_FALSE(propia.Bases.GetItem(0).Retencion);
}

} // namespace
