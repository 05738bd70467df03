// What the kit reports work out, on both backends: the allergens of every
// kit through all its levels, sorted and each once, also on a structure
// that contains itself (a cycle written straight into the data), with the
// restricted lines and components left out for a user without the right;
// the net cost with or without the special tax; the breakdown's margins
// and differences (expected values by Python's decimal and by hand).
#include "productsDbTest.h"

#include "framework/data/kxDBQuery.h"
#include "products/pcInformesConjuntos.h"

using namespace products;

namespace {

Money M(const QString& text)
{
    return Money::FromSqlText(text).value();
}

class KitReports : public TProductsDbTest {
protected:
    void Producto(const QString& codigo, int restringido = 0)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, AccesoRestringido) VALUES (1, '%1', '%1', %2)")
                 .arg(codigo)
                 .arg(restringido));
    }
    void Linea(const QString& kit, int linea, const QString& elemento, int restringida = 0)
    {
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad, AccesoRestringido) "
                            "VALUES (1, '%1', %2, '%3', 1, %4)")
                 .arg(kit)
                 .arg(linea)
                 .arg(elemento)
                 .arg(restringida));
    }
    void Alergeno(const QString& producto, const QString& alergeno)
    {
        Exec(QStringLiteral("INSERT INTO ProductosAlergenos (Empresa, Producto, Alergeno) VALUES (1, '%1', '%2')").arg(producto, alergeno));
    }
};

// K has its own Gluten, its component A has Lacteos, its sub-kit S has B
// with Gluten again: "Gluten, Lacteos". A plain product is no kit.
TEST_F(KitReports, AKitGathersEveryAllergenOfItsLevelsSortedAndOnce)
{
    for (const char* p : {"K", "A", "S", "B", "C", "P", "R", "Z"}) Producto(QString::fromLatin1(p));
    Linea("K", 10000, "A");
    Linea("K", 20000, "S");
    Linea("S", 10000, "B");
    Linea("S", 20000, "C");
    Alergeno("K", "Gluten");
    Alergeno("A", "Lacteos");
    Alergeno("B", "Gluten");
    Alergeno("C", "Apio");
    Alergeno("P", "Soja"); // a plain product
    Linea("Z", 10000, "A");
    Linea("Z", 20000, "R"); // R without allergens
    TAlergenosConjuntos a(nullptr, conn.get());
    a.Cargar(false);
    EXPECT_EQ(a.Alergenos(QStringLiteral("K")), (QStringList{"Apio", "Gluten", "Lacteos"}));
    EXPECT_EQ(a.Alergenos(QStringLiteral("S")), (QStringList{"Apio", "Gluten"}));
    EXPECT_EQ(a.Alergenos(QStringLiteral("Z")), (QStringList{"Lacteos"}));
    EXPECT_TRUE(a.EsConjunto(QStringLiteral("K")));
    EXPECT_FALSE(a.EsConjunto(QStringLiteral("P")));
    EXPECT_FALSE(a.EsConjunto(QStringLiteral("A")));
    EXPECT_TRUE(a.Alergenos(QStringLiteral("P")).isEmpty());
}

// X contains Y, Y contains W, W contains X again (written by hand); the
// walk ends and each of the three has every allergen of the loop, and a
// kit above the loop has them too.
TEST_F(KitReports, AStructureThatContainsItselfStillEnds)
{
    for (const char* p : {"X", "Y", "W", "T", "E1", "E2"}) Producto(QString::fromLatin1(p));
    Linea("X", 10000, "Y");
    Linea("Y", 10000, "W");
    Linea("W", 10000, "X");
    Linea("W", 20000, "E1");
    Linea("Y", 20000, "Y"); // itself directly, too
    Linea("T", 10000, "X");
    Linea("T", 20000, "E2");
    Alergeno("E1", "Mostaza");
    Alergeno("Y", "Huevo");
    Alergeno("E2", "Sesamo");
    TAlergenosConjuntos a(nullptr, conn.get());
    a.Cargar(false);
    for (const char* k : {"X", "Y", "W"}) EXPECT_EQ(a.Alergenos(QString::fromLatin1(k)), (QStringList{"Huevo", "Mostaza"})) << k;
    EXPECT_EQ(a.Alergenos(QStringLiteral("T")), (QStringList{"Huevo", "Mostaza", "Sesamo"}));
}

// Without the right, a restricted line and a restricted component add
// nothing; with it, everything counts.
TEST_F(KitReports, RestrictedLinesAndComponentsAreLeftOutWithoutTheRight)
{
    Producto(QStringLiteral("K"));
    Producto(QStringLiteral("A"));
    Producto(QStringLiteral("R"), 1);
    Producto(QStringLiteral("L"));
    Linea("K", 10000, "A");
    Linea("K", 20000, "R");
    Linea("K", 30000, "L", 1);
    Alergeno("A", "Apio");
    Alergeno("R", "Soja");
    Alergeno("L", "Lupino");
    TAlergenosConjuntos a(nullptr, conn.get());
    a.Cargar(true);
    EXPECT_EQ(a.Alergenos(QStringLiteral("K")), (QStringList{"Apio"}));
    a.Cargar(false);
    EXPECT_EQ(a.Alergenos(QStringLiteral("K")), (QStringList{"Apio", "Lupino", "Soja"}));
}

// The net cost in SQL: standard cost 200, less 10 %, less 5 % of that,
// plus surcharges 3 and 2 and the special tax 1.5: by decimal
// (200*0.9)*0.95 + 5 = 176, + 1.5 = 177.5.
TEST_F(KitReports, TheNetCostCountsTheSpecialTaxOnlyWhenTheCompanySaysSo)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TCCosteEstandard, TCDto1, TCDto2, TCRecargo1, TCRecargo2, IPV) "
                        "VALUES (1, 'N', 'N', 200, 10, 5, 3, 2, 1.5)"));
    for (const auto& [ipv, esperado] : {std::pair{false, 176.0}, std::pair{true, 177.5}}) {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQL({QStringLiteral("SELECT %1 FROM Productos WHERE Codigo = 'N'").arg(ExpresionCosteNeto(QStringLiteral("Productos"), ipv))});
        q.SetColumnTypes({TFieldType::Float});
        q.Open();
        EXPECT_NEAR(q.Fields()[0]->AsFloat(), esperado, 1e-9) << ipv;
    }
}

// Margins by the company's kind: tariff 100 over cost 75 gives 25 on sale
// and 33.3333 on cost (decimal: 25/75*100 = 33.33333...); 0 with no kind.
TEST_F(KitReports, MarginsFollowTheCompanysMarginKind)
{
    const struct {
        uint8_t kind;
        const char* margin;
    } cases[] = {{2, "25"}, {1, "33.3333"}, {0, "0"}};
    for (const auto& c : cases) {
        ProductsOptions().TipoCalculoMArgen = c.kind;
        EXPECT_EQ(MargenEscandallo(75, 100), M(QString::fromLatin1(c.margin))) << int(c.kind);
    }
}

// Differences: components 12 against a kit of 10 give 2; within 0.0001
// they give 0; 0.0002 apart they show.
TEST_F(KitReports, TheKitDifferenceIsZeroWithinATenThousandth)
{
    EXPECT_EQ(DiferenciaEscandallo(12, 10), M(QStringLiteral("2")));
    EXPECT_EQ(DiferenciaEscandallo(0.1 + 0.2, 0.3), Money());
    EXPECT_EQ(DiferenciaEscandallo(10.00005, 10), Money());
    EXPECT_EQ(DiferenciaEscandallo(10.0002, 10), M(QStringLiteral("0.0002")));
    EXPECT_EQ(DiferenciaEscandallo(7.5, 10), M(QStringLiteral("-2.5")));
}

// The running sums: 3 × net 2.5 = 7.5; the reference cost is the last
// cost 4 (3 × 4 = 12), or the net cost when the last cost is 0 (2 × 1.25 =
// 2.5); tariffs 3 × 3.3333 = 9.9999 and 2 × 1.1 = 2.2 (decimal). A reset of
// level 2 leaves level 0 whole.
TEST_F(KitReports, TheRunningSumsUseTheNetCostWhenThereIsNoLastCost)
{
    TTotalesEscandallo t;
    t.Acumular(3, 2.5, 4, 3.3333);
    t.Acumular(2, 1.25, 0, 1.1);
    for (int nivel : {0, 2}) {
        EXPECT_NEAR(static_cast<double>(t.Nivel(nivel).CosteNeto), 10.0, 1e-12);
        EXPECT_NEAR(static_cast<double>(t.Nivel(nivel).CosteUltimo), 14.5, 1e-12);
        EXPECT_EQ(t.Nivel(nivel).Venta, M(QStringLiteral("12.1999")));
    }
    t.Reset(2);
    EXPECT_EQ(t.Nivel(2).Venta, Money());
    EXPECT_EQ(t.Nivel(0).Venta, M(QStringLiteral("12.1999")));
}

} // namespace
