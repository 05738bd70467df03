// Glass and board measures: the surface to invoice with the sides rounded
// up to their cutting multiples and a minimum surface, the metres of
// finished edge, the pane's perimeter, surface and weight, and the setters
// that refuse negative values.
#include "products/kxCristales.h"

#include "framework/data/kxExceptions.h"

#include <functional>
#include <gtest/gtest.h>

using namespace products;

namespace {

TEST(Cristales, SurfaceToInvoice)
{
    struct Case {
        double a, b, multipleA, multipleB, minimum, m2;
    };
    const Case cases[] = {
        {101, 52, 6, 6, 0, 0.5508},   // 102 × 54
        {101, 52, 6, 6, 0.6, 0.6},    // the minimum surface
        {101, 52, 6, 6, 0.5, 0.5508}, // above the minimum
        {60, 50, 6, 0, 0, 0.3},       // an exact multiple stays; multiple 0 leaves the side
        {1, 1, 0, 0, 0, 0.0001},      // two sides of 1 cm are 0.0001 m², not 1
        {0.5, 0.5, 1, 1, 0, 0.0001},  // rounded up to 1 × 1
        {0, 52, 6, 6, 0.6, 0},        // a side of 0: nothing to invoice
        {101, 0, 6, 6, 0, 0},
    };
    for (const Case& c : cases) {
        TkxCalculoMultiplesCristal calc;
        calc.SetMedidaA(c.a);
        calc.SetMedidaB(c.b);
        calc.SetMultiploA(c.multipleA);
        calc.SetMultiploB(c.multipleB);
        calc.SetSuperficieMinima(c.minimum);
        EXPECT_NEAR(calc.CalcularSuperficie(), c.m2, 1e-12) << c.a << " x " << c.b;
    }
}

TEST(Cristales, RoundingUpToTheMultiple)
{
    struct Case {
        double measure, multiple, rounded;
    };
    const Case cases[] = {{101, 6, 102}, {52, 6, 54}, {60, 6, 60}, {60, 0, 60}, {0, 6, 1}, {12.5, 2.5, 12.5}};
    for (const Case& c : cases) EXPECT_DOUBLE_EQ(RedondearAMultiplo(c.measure, c.multiple), c.rounded) << c.measure;
}

TEST(Cristales, EdgeLengthUsesTheMeasuresAsGiven)
{
    struct Case {
        double a, b;
        int edgesA, edgesB;
        double metres;
    };
    const Case cases[] = {{100, 50, 2, 1, 2.5}, {101, 52, 1, 0, 1.01}, {100, 0, 2, 2, 0}};
    for (const Case& c : cases) {
        TkxCalculoMultiplesCristal calc;
        calc.SetMedidaA(c.a);
        calc.SetMedidaB(c.b);
        calc.SetMultiploA(6);
        calc.SetMultiploB(6);
        calc.SetCantosA(c.edgesA);
        calc.SetCantosB(c.edgesB);
        EXPECT_DOUBLE_EQ(calc.CalcularMedida(), c.metres) << c.a << " x " << c.b;
    }
}

TEST(Cristales, PaneFormulas)
{
    EXPECT_DOUBLE_EQ(CalcPerimetroCristal(100, 50), 3);
    EXPECT_DOUBLE_EQ(CalcSuperficieCristal(100, 50), 0.5);
    EXPECT_DOUBLE_EQ(CalcPesoCristal(1, 4), 10); // 1 m², 4 mm: 10 kg
}

TEST(Cristales, NegativeValuesAreRefusedAndTheOldOneKept)
{
    struct Case {
        const char* message;
        std::function<void(TkxCalculoMultiplesCristal&, double)> set;
        std::function<double(const TkxCalculoMultiplesCristal&)> get;
    };
    const Case cases[] = {
        {"Medida A Incorrecta", [](auto& c, double v) { c.SetMedidaA(v); }, [](const auto& c) { return c.MedidaA(); }},
        {"Medida B Incorrecta", [](auto& c, double v) { c.SetMedidaB(v); }, [](const auto& c) { return c.MedidaB(); }},
        {"Multiple A Incorrecto", [](auto& c, double v) { c.SetMultiploA(v); }, [](const auto& c) { return c.MultiploA(); }},
        {"Multiple B Incorrecto", [](auto& c, double v) { c.SetMultiploB(v); }, [](const auto& c) { return c.MultiploB(); }},
        {"Cantos Manufactura ", [](auto& c, double v) { c.SetCantosA(static_cast<int>(v)); },
         [](const auto& c) { return double(c.CantosA()); }},
        {"Cantos Manufactura ", [](auto& c, double v) { c.SetCantosB(static_cast<int>(v)); },
         [](const auto& c) { return double(c.CantosB()); }},
    };
    for (const Case& c : cases) {
        TkxCalculoMultiplesCristal calc;
        c.set(calc, 3);
        try {
            c.set(calc, -1);
            ADD_FAILURE() << c.message << ": no error";
        } catch (const EkxBase& e) {
            EXPECT_EQ(e.Message(), QString::fromLatin1(c.message));
        }
        EXPECT_EQ(c.get(calc), 3) << c.message;
    }
}

} // namespace
