// The VAT breakdown of stored delivery notes, quotes and orders, once per
// backend: one item per pair of VAT and surcharge percentages keyed by its
// row number, every base subject to withholding, the amounts summed into the
// totals and the quotas computed on each group's summed base. The figures
// are worked out by hand from the lines written here.
#include "sales/qzDesglosarBases.h"

#include "documents/kxTotalesFra.h"
#include "sales/pcVistasVentas.h"

#include "salesDbTest.h"

#include <gtest/gtest.h>

using namespace documents;
using namespace sales;

namespace {

// The items of the totals as "key|VAT %|RE %|base|VAT quota|RE quota|withheld".
QStringList Items(const TTotalesFra& t)
{
    QStringList rows;
    for (int i = 0; i < t.Bases.Count(); ++i) {
        const TBaseIVA& b = t.Bases.GetItem(i);
        rows << QStringList{b.Tipo, b.PorcIVA.ToSqlText(), b.PorcRE.ToSqlText(), b.Base.ToSqlText(), b.CuotaIVA.ToSqlText(),
                            b.CuotaRE.ToSqlText(), b.Retencion ? QStringLiteral("1") : QStringLiteral("0")}
                    .join(u'|');
    }
    return rows;
}

// The sums of the totals as "Importe|ImporteConIVA|Suplidos|Coste|total".
std::string Sumas(TTotalesFra& t)
{
    return QStringList{t.Importe.ToSqlText(), t.ImporteConIVA.ToSqlText(), t.Suplidos.ToSqlText(), t.Coste.ToSqlText(),
                       t.GetTotal().ToSqlText()}
        .join(u'|')
        .toStdString();
}

void Preparar(TTotalesFra& t, bool conIVA = false)
{
    t.Clear();
    t.SetDecimales(2);
    t.Cotizacion = 1;
    t.PreciosConIVAIncluido = conIVA;
}

class DesglosarBasesTest : public SalesDbTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        SalesDbTest::MoreTables(c);
        CreateViews(c, SalesViews());
    }
    QString MoreTablesName() const override { return SalesDbTest::MoreTablesName() + QStringLiteral(" DesglosarBasesTest"); }
    void SetUp() override
    {
        SalesDbTest::SetUp();
        // A VAT type whose code is a row number and bears no withholding: the
        // breakdown does not read VAT types, so its items stay withheld.
        Exec(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE, RetencionIRPF) VALUES (1, '1', 10, 0, 0)"));
        // Note A1: 21 % twice, 10 %, 21 % with RE 5.2 %, and a line of no
        // quantity; another note and another company's note of the same number.
        Exec(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero) VALUES (1, 'A1'), (1, 'A2'), (2, 'A1')"));
        Exec(QStringLiteral(
            "INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, Cantidad, IVA, RE, Importe, ImporteConIVA, "
            "ImporteSuplidos, ImporteCoste) VALUES "
            "(1, 'A1', 10000, 1, 21, 0, 100, 121, 0, 60), "
            "(1, 'A1', 20000, 2, 10, 0, 50, 55, 5, 30), "
            "(1, 'A1', 30000, 1, 21, 5.2, 20, 25.24, 0, 10), "
            "(1, 'A1', 40000, 3, 21, 0, 1.02, 1.23, 0, 0.5), "
            "(1, 'A1', 50000, 0, 21, 0, 0, 0, 2, 0), "
            "(1, 'A2', 10000, 1, 4, 0, 999, 1038.96, 0, 0), "
            "(2, 'A1', 10000, 1, 21, 0, 777, 940.17, 0, 0)"));
    }
};

TEST_F(DesglosarBasesTest, ADeliveryNoteByVATAndSurcharge)
{
    TqzDesglosarBasesAlbaran desglose(&owner, conn.get());
    TTotalesFra t(conn.get());
    Preparar(t);
    desglose.Execute(QStringLiteral("A1"), t);
    // 21 %: 100 + 1.02 + 0 = 101.02, 21.2142 -> 21.21; 21 % + 5.2 %: 20, 4.20 and 1.04.
    EXPECT_EQ(Items(t), (QStringList{"1|10|0|50|5|0|1", "2|21|0|101.02|21.21|0|1", "3|21|5.2|20|4.2|1.04|1"}));
    // 171.02 + quotas 31.45 + outlays 7.
    EXPECT_EQ(Sumas(t), "171.02|202.47|7|100.5|209.47");

    // Each run reads the note asked for; a number that does not exist gives
    // an empty breakdown.
    Preparar(t);
    desglose.Execute(QStringLiteral("A2"), t);
    EXPECT_EQ(Items(t), QStringList{"1|4|0|999|39.96|0|1"});
    Preparar(t);
    desglose.Execute(QStringLiteral("NOEXISTE"), t);
    EXPECT_EQ(Items(t), QStringList{});
    EXPECT_EQ(Sumas(t), "0|0|0|0|0");

    // With VAT-inclusive prices the bases come from the VAT-inclusive sums:
    // 55 / 1.1 = 50, 122.23 / 1.21 = 101.0165..., 25.24 / 1.21 = 20.8595...
    Preparar(t, true);
    desglose.Execute(QStringLiteral("A1"), t);
    EXPECT_EQ(Items(t), (QStringList{"1|10|0|50|5|0|1", "2|21|0|101.02|21.21|0|1", "3|21|5.2|20.86|4.38|0|1"}));
    EXPECT_EQ(Sumas(t), "171.88|202.47|7|100.5|209.47");
}

TEST_F(DesglosarBasesTest, AQuoteOrAnOrderByItsKind)
{
    Exec(QStringLiteral(
        "INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, ImporteConIVA, "
        "ImporteSuplidos, ImporteCoste) VALUES "
        "(1, 1, 'D1', 10000, 21, 0, 10, 12.1, 0, 4), "
        "(1, 1, 'D1', 20000, 21, 0, 0.05, 0.06, 1, 0), "
        "(1, 2, 'D1', 10000, 10, 1.4, 200, 222.8, 0, 150), "
        "(2, 1, 'D1', 10000, 4, 0, 5, 5.2, 0, 0)"));
    TqzDesglosarBasesDocumentosVentas desglose(&owner, conn.get());
    TTotalesFra t(conn.get());
    Preparar(t);
    desglose.Execute(QStringLiteral("D1"), 1, t);
    // 10.05 at 21 %: 2.1105 -> 2.11.
    EXPECT_EQ(Items(t), QStringList{"1|21|0|10.05|2.11|0|1"});
    EXPECT_EQ(Sumas(t), "10.05|12.16|1|4|13.16");
    Preparar(t);
    desglose.Execute(QStringLiteral("D1"), 2, t);
    EXPECT_EQ(Items(t), QStringList{"1|10|1.4|200|20|2.8|1"});
    EXPECT_EQ(Sumas(t), "200|222.8|0|150|222.8");
    Preparar(t);
    desglose.Execute(QStringLiteral("A1"), 1, t);
    EXPECT_EQ(Items(t), QStringList{});
}

} // namespace
