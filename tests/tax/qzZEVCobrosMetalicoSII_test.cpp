// The row a refusal of the tax-agency library names: the digits after
// " {Clave:" up to the closing brace, 0 when they are no number.
#include "tax/qzZEVCobrosMetalicoSII.h"

#include <gtest/gtest.h>

namespace {

TEST(CobrosMetalicoSIIClave, TheRowIdOfALibraryMessage)
{
    const struct {
        const char* Mensaje;
        int Id;
    } casos[] = {
        {"País Desconocido: ZZ en ZZ - ZZ123456 (Pais Raro SL) {Clave:5}", 5},
        {"Error {Clave:1234} al generar el paquete", 1234},
        {"Error {Clave:12a}", 0},
        {"Error {Clave:}", 0},
        {"Error sin clave", 0},
        {"Error{Clave:7}", 0},
    };
    for (const auto& c : casos)
        EXPECT_EQ(tax::TqzZEVCobrosMetalicoSII::ExtraerId(QString::fromUtf8(c.Mensaje)), c.Id) << c.Mensaje;
}

} // namespace
