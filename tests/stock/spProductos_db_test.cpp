// The kit cost procedures on a real database, once per backend: the cost of
// a kit from its lines (kits of kits, lines left out of the cost, the net
// cost of a plain component with or without the special tax), the kits an
// element's cost reaches, innermost first, and their standard costs written
// through the product record; a cycle written into the data by SQL ends
// both walks.
#include "stock/spProductos.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "support/kxTestConnection.h"

#include <QSet>
#include <gtest/gtest.h>

using namespace stock;

namespace {

class KitCosts : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        products::ProductsOptions().TratarRAEEComoCoste = true;
        RegisterLibraries({&stock::Library()});
        // Net costs: P1 10 less 10 % less 5 % = 8.55, + 0.5 + 0.25, + special
        // tax 1 = 10.30 (9.30 without the tax); P2 4 (its last cost 3 is not
        // the net cost); P3 2.5; the kits' own costs are stale.
        Product("P1", "10", "10", "5", "0.5", "0.25", "1", "99");
        Product("P2", "4", "0", "0", "0", "0", "0", "3");
        Product("P3", "2.5");
        for (const char* kit : {"K0", "K1", "K2", "K3", "K4"}) Product(kit, "100");
        Product("C1", "7");
        Product("C2", "5");
        // K2 = 2 × P2 (+ P3 left out) = 8
        // K1 = 1.5 × P1 + 3 × K2 + 2 × P3 = 15.45 + 24 + 5 = 44.45
        // K3 = 2 × K1 = 88.90
        // K4 = K2 left out + P2 = 4
        // K0 has no lines.
        Line("K2", 1, "P2", "2");
        Line("K2", 2, "P3", "1", 1);
        Line("K1", 1, "P1", "1.5");
        Line("K1", 2, "K2", "3");
        Line("K1", 3, "P3", "2");
        Line("K3", 1, "K1", "2");
        Line("K4", 1, "K2", "1", 1);
        Line("K4", 2, "P2", "1");
        // A cycle the kit lines' own check would refuse: C1 holds C2, which
        // holds C1 again. A kit met inside itself counts with its net cost.
        // C1 = C2 (2 × C1 cut at 7 = 14, + P2 4) + P3 2.5 = 20.50
        // C2 = 2 × C1 (C2 cut at 5 = 5, + P3 2.5 = 7.5 → 15) + P2 4 = 19
        Line("C1", 1, "C2", "1");
        Line("C1", 2, "P3", "1");
        Line("C2", 1, "C1", "2");
        Line("C2", 2, "P2", "1");
        // Another company's K1 is another kit.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TCCosteEstandard) VALUES "
                                           "(2, 'K1', 'Otro', 0), (2, 'P1', 'Otro', 1)"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) "
                                           "VALUES (2, 'K1', 1, 'P1', 5)"));
    }
    void Product(const char* code, const char* coste, const char* dto1 = "0", const char* dto2 = "0",
                 const char* recargo1 = "0", const char* recargo2 = "0", const char* ipv = "0", const char* ultimo = "0")
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, GrupoContable, TipoIVA, TCCosteEstandard, "
                                           "TCDto1, TCDto2, TCRecargo1, TCRecargo2, IPV, UltimoCoste) VALUES "
                                           "(1, '%1', 'Producto', 'Mercaderias', 'General', %2, %3, %4, %5, %6, %7, %8)")
                                .arg(QString::fromLatin1(code), QString::fromLatin1(coste), QString::fromLatin1(dto1),
                                     QString::fromLatin1(dto2), QString::fromLatin1(recargo1),
                                     QString::fromLatin1(recargo2), QString::fromLatin1(ipv), QString::fromLatin1(ultimo)));
    }
    void Line(const char* kit, int linea, const char* elemento, const char* cantidad, int noIncluir = 0)
    {
        conn->ExecuteDirect(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad, "
                                           "NoIncluirEnCoste) VALUES (1, '%1', %2, '%3', %4, %5)")
                                .arg(QString::fromLatin1(kit))
                                .arg(linea)
                                .arg(QString::fromLatin1(elemento), QString::fromLatin1(cantidad))
                                .arg(noIncluir));
    }
    double Coste(int empresa, const char* kit)
    {
        TspGetCosteActualConjunto sp(nullptr, conn.get());
        sp.Empresa = empresa;
        sp.Conjunto = QString::fromLatin1(kit);
        EXPECT_TRUE(sp.Execute());
        return sp.Coste;
    }
};

TEST_F(KitCosts, CostOfAKitFromItsLines)
{
    const struct {
        int Empresa;
        const char* Kit;
        double WithTax, WithoutTax;
    } cases[] = {
        {1, "K2", 8, 8},          // the line left out adds nothing
        {1, "K1", 44.45, 42.95},  // a sub-kit at its own kit cost, not its stored 100
        {1, "K3", 88.9, 85.9},    // two levels down
        {1, "K4", 4, 4},          // a sub-kit left out adds nothing of its lines
        {1, "K0", 0, 0},          // no lines
        {1, "P2", 0, 0},          // a plain product is no kit
        {1, "C1", 20.5, 20.5},    // a cycle in the data ends
        {1, "C2", 19, 19},
        {2, "K1", 5, 5},          // the other company's kit
    };
    for (bool tax : {true, false}) {
        products::ProductsOptions().TratarRAEEComoCoste = tax;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.Kit) + (tax ? " with the tax" : " without the tax"));
            EXPECT_DOUBLE_EQ(Coste(c.Empresa, c.Kit), tax ? c.WithTax : c.WithoutTax);
        }
    }
}

TEST_F(KitCosts, KitsOfAnElementInnermostFirst)
{
    const QStringList kits = ConjuntosDelElemento(*conn, 1, QStringLiteral("P2"));
    EXPECT_EQ(QSet<QString>(kits.begin(), kits.end()),
              (QSet<QString>{"K2", "K4", "K1", "K3", "C1", "C2"}));
    EXPECT_EQ(kits.size(), 6);
    EXPECT_LT(kits.indexOf("K2"), kits.indexOf("K1"));
    EXPECT_LT(kits.indexOf("K1"), kits.indexOf("K3"));
    EXPECT_LT(kits.indexOf("K2"), kits.indexOf("K4"));
    // P3 stands in K1 itself and in K2 (a line left out of the cost still
    // holds it), which K1 holds: K2 comes first although K1 is met first.
    const QStringList ofP3 = ConjuntosDelElemento(*conn, 1, QStringLiteral("P3"));
    EXPECT_EQ(QSet<QString>(ofP3.begin(), ofP3.end()), (QSet<QString>{"K1", "K2", "K3", "K4", "C1", "C2"}));
    EXPECT_LT(ofP3.indexOf("K2"), ofP3.indexOf("K1"));
    EXPECT_LT(ofP3.indexOf("K1"), ofP3.indexOf("K3"));
    // P1 reaches K1 and, through it, K3; P3 too, and C1 directly (with C2 in
    // its cycle); a kit of no other kit reaches none.
    EXPECT_EQ(ConjuntosDelElemento(*conn, 1, QStringLiteral("P1")), (QStringList{"K1", "K3"}));
    EXPECT_EQ(ConjuntosDelElemento(*conn, 1, QStringLiteral("K3")), QStringList());
    EXPECT_EQ(ConjuntosDelElemento(*conn, 2, QStringLiteral("P1")), QStringList{"K1"});
}

TEST_F(KitCosts, RecalculationWritesTheKitsThroughTheProductRecord)
{
    TspRecalcularCosteConjuntosDelElemento sp(nullptr, conn.get());
    sp.Empresa = 1;
    sp.Elemento = QStringLiteral("P2");
    EXPECT_TRUE(sp.Execute());
    // Every kit that holds P2 has its current cost; the rest are as they
    // were. The record stamped who and when.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, TCCosteEstandard, Operador, "
                                                "CASE WHEN Actualizado IS NULL THEN 0 ELSE 1 END, "
                                                "CASE WHEN TCActualizada IS NULL THEN 0 ELSE 1 END "
                                                "FROM Productos WHERE Empresa = 1 ORDER BY Codigo")),
              (QStringList{"C1|20.5|7|1|1", "C2|19|7|1|1", "K0|100||0|0", "K1|44.45|7|1|1", "K2|8|7|1|1",
                           "K3|88.9|7|1|1", "K4|4|7|1|1", "P1|10||0|0", "P2|4||0|0", "P3|2.5||0|0"}));
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, TCCosteEstandard FROM Productos WHERE Empresa = 2 "
                                                "ORDER BY Codigo")),
              (QStringList{"K1|0", "P1|1"}));
}

} // namespace
