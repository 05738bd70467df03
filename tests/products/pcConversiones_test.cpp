// The conversions of a document line between quantity, units of measure
// and packages: the results the rules state, the defaults they return where
// a factor is missing, and no division by zero.
#include "products/pcConversiones.h"

#include <gtest/gtest.h>

using namespace products;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(Conversiones, UnidadesFromCantidad)
{
    struct Case {
        const char* Unidad;
        const char* Cantidad;
        const char* Actuales;
        const char* PorUnidad;
        const char* Expected;
    } cases[] = {
        {"CAJA", "10", "7", "4", "2.5"},       // 10 at 4 per unit
        {"", "10", "7", "4", "10"},            // no unit: the quantity
        {"  ", "10", "7", "4", "10"},          // a blank unit is none
        {"CAJA", "0", "7", "4", "7"},          // quantity 0: the current units
        {"CAJA", "10", "7", "0", "10"},        // no factor: no division
        {"CAJA", "1", "0", "3", "0.3333"},     // four decimals
        {"CAJA", "2", "0", "3", "0.6667"},
        {"CAJA", "-10", "0", "4", "-2.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Unidad) + " " + c.Cantidad + " " + c.PorUnidad);
        EXPECT_EQ(CalcUnidadesFromCantidad(QString::fromLatin1(c.Unidad), M(c.Cantidad), M(c.Actuales), M(c.PorUnidad)),
                  M(c.Expected));
    }
}

TEST(Conversiones, CantidadFromUnidades)
{
    struct Case {
        const char* Unidad;
        const char* Actual;
        const char* Unidades;
        const char* PorUnidad;
        double PorEnvase;
        const char* Expected;
    } cases[] = {
        {"CAJA", "9", "3", "0", 6, "3"},      // unit, only packages: the units
        {"CAJA", "9", "3", "0", 0, "9"},      // unit, no factor: the current quantity
        {"CAJA", "9", "3", "0", -1, "9"},
        {"CAJA", "9", "3", "2.5", 6, "7.5"},  // the unit's factor first
        {"", "9", "3", "2.5", 6, "3"},        // no unit: the units
        {"CAJA", "9", "0", "2.5", 6, "0"},    // 0 units: 0
        {"", "9", "0", "0", 0, "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.Unidad) + " " + c.Unidades + " " + c.PorUnidad + " " + std::to_string(c.PorEnvase));
        EXPECT_EQ(CalcCantidadFromUnidades(QString::fromLatin1(c.Unidad), M(c.Actual), M(c.Unidades), M(c.PorUnidad),
                                           c.PorEnvase),
                  M(c.Expected));
    }
}

TEST(Conversiones, Envases)
{
    // Not rounded: 10 at 3 per package is 3.333... packages.
    EXPECT_DOUBLE_EQ(CalcEnvasesFromCantidad(M("10"), 7, 4), 2.5);
    EXPECT_DOUBLE_EQ(CalcEnvasesFromCantidad(M("10"), 7, 3), 10.0 / 3.0);
    EXPECT_DOUBLE_EQ(CalcEnvasesFromCantidad(M("10"), 7, 0), 7);
    EXPECT_DOUBLE_EQ(CalcEnvasesFromCantidad(M("10"), 7, -2), 7);

    EXPECT_EQ(CalcCantidadFromEnvases(M("5"), 2.5, 4), M("10"));
    EXPECT_EQ(CalcCantidadFromEnvases(M("5"), 1, 0.33333), M("0.3333"));
    EXPECT_EQ(CalcCantidadFromEnvases(M("5"), 2.5, 0), M("5"));
    EXPECT_EQ(CalcCantidadFromEnvases(M("5"), 2.5, -1), M("5"));
}

} // namespace
