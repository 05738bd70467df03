// Where a product is used, on both backends: levels and quantities through
// kits of kits, codes as long as the declared columns, codes holding LIKE's
// wildcards, and cycles written into the data by hand.
#include "productsDbTest.h"

#include "products/spExpandirElemento.h"

using namespace products;

namespace {

class Expansion : public TProductsDbTest {
protected:
    void Product(int company, const QString& code)
    {
        if (known.contains(QStringLiteral("%1|%2").arg(company).arg(code))) return;
        known << QStringLiteral("%1|%2").arg(company).arg(code);
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, '%2', '%2')").arg(company).arg(code));
    }
    void Line(int company, const QString& kit, int linea, const QString& element, double qty)
    {
        Product(company, kit);
        Product(company, element);
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (%1, '%2', %3, '%4', %5)")
                 .arg(company)
                 .arg(kit)
                 .arg(linea)
                 .arg(element)
                 .arg(qty));
    }
    QStringList Expanded(const QString& element, int company = 1)
    {
        QStringList rows;
        for (const TExpansionRow& r : ExpandirElemento(*conn, company, element))
            rows << QStringLiteral("%1|%2|%3").arg(r.Nivel).arg(r.Conjunto).arg(r.Cant);
        return rows;
    }
    QStringList known;
};

TEST_F(Expansion, EveryKitThatHoldsTheProductWithItsLevelAndQuantity)
{
    // P in K1 (2), K1 in K2 (3), P and K1 in K3 (a diamond), P in another
    // company's K9 only.
    Line(1, "K1", 10000, "P", 2);
    Line(1, "K2", 10000, "K1", 3);
    Line(1, "K3", 10000, "P", 0.5);
    Line(1, "K3", 20000, "K1", 4);
    Line(2, "K9", 10000, "P", 1);
    Line(1, "K2", 20000, "Q", 1);
    // By hand: K2 holds 3 x 2 = 6 of P; K3 holds P once directly (0.5) and
    // through K1 (4 x 2 = 8).
    EXPECT_EQ(Expanded("P"), (QStringList{"0|P|1", "1|K1|2", "1|K3|0.5", "2|K2|6", "2|K3|8"}));
    EXPECT_EQ(Expanded("Q"), (QStringList{"0|Q|1", "1|K2|1"}));
    EXPECT_EQ(Expanded("NADA"), (QStringList{"0|NADA|1"}));
    EXPECT_EQ(Expanded("P", 2), (QStringList{"0|P|1", "1|K9|1"}));
}

TEST_F(Expansion, EndsOnACycleWrittenIntoTheData)
{
    // A holds P and B, B holds A: the walk up from P meets A again.
    Line(1, "A", 10000, "P", 1);
    Line(1, "A", 20000, "B", 1);
    Line(1, "B", 10000, "A", 2);
    Line(1, "C", 10000, "C", 1); // a kit that holds itself
    Line(1, "C", 20000, "P", 1);
    EXPECT_EQ(Expanded("P"), (QStringList{"0|P|1", "1|A|1", "1|C|1", "2|B|2"}));
}

TEST_F(Expansion, CodesOfTheDeclaredLengthAndCodesWithWildcards)
{
    const QString longKit = QString(30, u'K');
    const QString longTop = QString(29, u'T') + u'Z';
    Line(1, longKit, 10000, "P", 2);
    Line(1, longTop, 10000, longKit, 5);
    // "A_B" must not be taken for "AXB" on the way up.
    Line(1, "AXB", 10000, "P", 1);
    Line(1, "A_B", 10000, "AXB", 3);
    Line(1, "A%", 10000, "A_B", 2);
    EXPECT_EQ(Expanded("P"), (QStringList{"0|P|1", "1|AXB|1", QStringLiteral("1|%1|2").arg(longKit), "2|A_B|3",
                                          QStringLiteral("2|%1|10").arg(longTop), "3|A%|6"}));
}

} // namespace
