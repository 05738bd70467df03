// The walk of a supplier's tariff breaks, rows ordered by their minimum:
// the first row always applies, each later one while the quantity reaches
// its minimum, the highest reached wins with its price, discounts,
// reference and unit; one row gives its minimum, several give VariosTramos.
#include "purchases/pcComunDocumentosCompras.h"

#include <gtest/gtest.h>

using namespace purchases;

namespace {

// The text must parse as a number, since the result is dereferenced without a check; pass
// well-formed literals only.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// One minimum fills both the row's key, as text, and its numeric threshold, so a winning row can
// be recognised by its key: 10 becomes "10". The empty defaults stand for a row that names no
// reference or unit.
TTramoTarifaCompra Tramo(double minimo, const char* precio, const char* dto1, const char* dto2, const char* referencia = "",
                         const char* unidad = "")
{
    return {Variant(QString::number(minimo)), minimo, M(precio), M(dto1), M(dto2), QString::fromLatin1(referencia),
            QString::fromLatin1(unidad)};
}

TEST(TramosTarifaCompra, TheHighestBreakTheQuantityReachesWins)
{
    // Price, discounts and reference differ in every row, so values taken from the wrong row, or
    // mixed from two, show up.
    const QList<TTramoTarifaCompra> tresTramos{Tramo(0, "3", "0", "0", "R0"), Tramo(10, "2.5", "5", "1", "R10"),
                                               Tramo(50, "2", "10", "2", "R50")};
    // Starts above zero so that a quantity of 5 reaches no minimum, and names no references, so
    // the card's own must survive.
    const QList<TTramoTarifaCompra> desdeDiez{Tramo(10, "4", "1", "0"), Tramo(20, "3.5", "2", "0")};
    struct Case {
        const char* name;
        QList<TTramoTarifaCompra> tramos;
        const char* cantidad;
        const char* precio;
        const char* dto1;
        const char* dto2;
        const char* clave;
        const char* cantMinima;
        bool variosTramos;
        const char* referencia;
    };
    // For 25, the row at 10 is reached and the one at 50 is not, giving 2.5 with 5 and 1; with
    // three rows the minimum is reported as 0. The 9.9999 and 50 cases pin the comparison just
    // below and exactly on a break.
    const Case cases[] = {
        {"25 between 10 and 50", tresTramos, "25", "2.5", "5", "1", "10", "0", true, "R10"},
        {"exactly 50", tresTramos, "50", "2", "10", "2", "50", "0", true, "R50"},
        {"below every later break", tresTramos, "9.9999", "3", "0", "0", "0", "0", true, "R0"},
        {"the first row even below its minimum", desdeDiez, "5", "4", "1", "0", "10", "0", true, "CARD"},
        {"one row gives its minimum", {Tramo(12, "1.75", "3", "0")}, "1", "1.75", "3", "0", "12", "12", false, "CARD"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TTarifaCompra t;
        // No case expects 99, so a price that was never replaced fails the test.
        t.Precio = M("99");
        t.Referencia = QStringLiteral("CARD");
        // None of these rows names a unit, so no unit lookup is supplied.
        AplicarTramosTarifaCompra(t, c.tramos, M(c.cantidad), false, nullptr);
        EXPECT_EQ(t.Precio, M(c.precio));
        EXPECT_EQ(t.Dto1, M(c.dto1));
        EXPECT_EQ(t.Dto2, M(c.dto2));
        EXPECT_EQ(t.Clave.ToString(), QString::fromLatin1(c.clave));
        EXPECT_EQ(t.CantMinima, M(c.cantMinima));
        EXPECT_EQ(t.VariosTramos, c.variosTramos);
        EXPECT_EQ(t.Referencia, QString::fromLatin1(c.referencia));
    }
}

TEST(TramosTarifaCompra, NoRowsLeaveTheCardPrice)
{
    TTarifaCompra t;
    t.Precio = M("18");
    AplicarTramosTarifaCompra(t, {}, M("5"), false, nullptr);
    EXPECT_EQ(t.Precio, M("18"));
    EXPECT_TRUE(t.Clave.IsEmpty());
    EXPECT_FALSE(t.VariosTramos);
}

TEST(TramosTarifaCompra, TheVariantsReferenceStaysAndARowsUnitBringsItsQuantity)
{
    TTarifaCompra t;
    t.Referencia = QStringLiteral("VAR-ROJO");
    QStringList preguntadas;
    // The quantity equals the second row's minimum, so its price 2 wins, while the true flag keeps
    // both PROV references from replacing VAR-ROJO.
    AplicarTramosTarifaCompra(t, {Tramo(0, "3", "0", "0", "PROV-1", "CAJA12"), Tramo(10, "2", "0", "0", "PROV-2", "")}, M("10"), true,
                              [&](const QString& unidad) {
                                  preguntadas << unidad;
                                  return M("12");
                              });
    EXPECT_EQ(t.Referencia, QStringLiteral("VAR-ROJO"));
    // The second row names no unit: the first row's stays.
    EXPECT_EQ(t.UnidadMedida, QStringLiteral("CAJA12"));
    EXPECT_EQ(t.CantPorUnidadMedida, M("12"));
    // A single entry shows that the second row's empty unit caused no lookup.
    EXPECT_EQ(preguntadas, QStringList{"CAJA12"});
    EXPECT_EQ(t.Precio, M("2"));
}

} // namespace
