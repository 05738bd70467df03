// The Intrastat checks of a delivery note to declare: the header's three
// required fields in order, and a line's origin, regime, net mass,
// supplementary unit and invoiced amount against its quantity, units and
// amount.
#include "tax/qzIntrastat.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

using namespace tax;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Turns a check into a text to compare: the message of the EkxDCError it throws, or a null string
// when it passes, which compares equal to the tables' "". An exception of another type is not
// caught here and fails the test.
template <class F>
QString Error(F&& check)
{
    try {
        check();
    } catch (const EkxDCError& e) {
        return e.Message();
    }
    return QString();
}

TEST(Intrastat, TheHeaderNeedsDeliveryTermsNatureAndTransportMode)
{
    struct TCaso {
        const char* incoterms;
        const char* naturaleza;
        const char* modo;
        const char* puerto;
        const char* error;
    };
    // The order is pinned by rows with several blanks: the second lacks all three required fields
    // and gets the Incoterms message, the third lacks two and gets the one for the nature. Spaces
    // alone count as blank. The first row passes with no port, so the port is not required.
    const TCaso casos[] = {
        {"EXW", "11", "3", "", ""},
        {"  ", "", "", "", "Incoterms (Intrastat): No puede quedarse sin rellenar."},
        {"EXW", " ", "", "0801", "Intrastat - Naturaleza Transacción: No puede quedarse sin rellenar."},
        {"EXW", "11", "", "0801", "Intrastat - Modo Transporte: No puede quedarse sin rellenar."},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(Error([&] {
                      CheckIntrastatCabecera(QString::fromUtf8(c.incoterms), QString::fromUtf8(c.naturaleza),
                                             QString::fromUtf8(c.modo), QString::fromUtf8(c.puerto));
                  }),
                  QString::fromUtf8(c.error));
    }
}

TEST(Intrastat, ALineWithACommodityCodeAgreesWithItsQuantitiesAndAmount)
{
    struct TCaso {
        const char* nombre;
        const char* codigo;
        const char* pais;
        int regimen;
        const char* unidades;
        const char* cantidad;
        const char* importe;
        const char* suplementaria;
        const char* masa;
        const char* facturado;
        const char* error;
    };
    // Each amount is held against a figure of the line: net mass against the quantity, invoiced
    // amount against the line's amount. It must be non-zero with the same sign when that figure is
    // not zero, and zero when it is. The supplementary unit depends on whether units and quantity
    // differ: with 10 and 25 it must be present with their sign, with 10 and 10 it must be 0. A
    // blank commodity code skips the checks, which is why that row passes with -9 and a missing
    // origin.
    const TCaso casos[] = {
        {"kilos sold by the box", "84713000", "ES", 1, "10", "25", "300", "10", "25", "300", ""},
        {"units sold by the unit", "84713000", "ES", 1, "10", "10", "300", "0", "12.5", "300", ""},
        {"a return: all negative", "84713000", "ES", 1, "-10", "-25", "-300", "-10", "-25", "-300", ""},
        {"no commodity code: nothing checked", " ", "", 0, "1", "2", "3", "-9", "0", "0", ""},
        {"no origin", "84713000", " ", 1, "10", "25", "300", "10", "25", "300",
         "Intrastat - País Origen: No puede quedarse sin rellenar."},
        {"no regime", "84713000", "ES", 0, "10", "25", "300", "10", "25", "300",
         "Intrastat - Rég. Estadís.: No puede quedarse sin rellenar."},
        {"no net mass", "84713000", "ES", 1, "10", "25", "300", "10", "0", "300", "Intrastat - Masa Neta: No puede ser 0"},
        {"net mass of the other sign", "84713000", "ES", 1, "10", "25", "300", "10", "-25", "300",
         "Intrastat - Masa Neta: Valor Incorrecto"},
        {"net mass without quantity", "84713000", "ES", 1, "0", "0", "300", "0", "3", "300",
         "Intrastat - Masa Neta: El valor debe ser 0"},
        {"no supplementary unit", "84713000", "ES", 1, "10", "25", "300", "0", "25", "300",
         "Intrastat - Und. Suplementaria: No puede ser 0"},
        {"supplementary unit of the other sign", "84713000", "ES", 1, "10", "25", "300", "-10", "25", "300",
         "Intrastat - Und. Suplementaria: Valor Incorrecto"},
        {"supplementary unit when quantity is units", "84713000", "ES", 1, "10", "10", "300", "10", "10", "300",
         "Intrastat - Und. Suplementaria: El valor debe ser 0"},
        {"no invoiced amount", "84713000", "ES", 1, "10", "25", "300", "10", "25", "0",
         "Intrastat - Imp. Facturado: No puede ser 0"},
        {"invoiced amount of the other sign", "84713000", "ES", 1, "10", "25", "300", "10", "25", "-300",
         "Intrastat - Imp. Facturado: Valor Incorrecto"},
        {"invoiced amount without amount", "84713000", "ES", 1, "10", "25", "0", "10", "25", "300",
         "Intrastat - Imp. Facturado: El valor debe ser 0"},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        EXPECT_EQ(Error([&] {
                      // The last argument stays at 999 throughout, even for the all-negative
                      // return and the line with no amount, so none of the expected results
                      // depends on it. The arguments go in as units, quantity, amount,
                      // supplementary unit, net mass and invoiced amount; they share one type, so
                      // a swap would still compile.
                      CheckIntrastatLinea(QString::fromLatin1(c.codigo), QString::fromLatin1(c.pais), c.regimen,
                                          M(c.unidades), M(c.cantidad), M(c.importe), M(c.suplementaria), M(c.masa),
                                          M(c.facturado), M("999"));
                  }),
                  QString::fromUtf8(c.error));
    }
}

} // namespace
