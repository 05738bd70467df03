// The texts of the errors an entry check reports and the limit of the
// list, as the users read them.
#include "accounting/qzDiagnosisAsiento.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

TEST(ErroresAsiento, TheTextIsTheKindNameTwoBlanksAndTheDetail)
{
    const struct {
        uint8_t tipo;
        const char* detalle;
        const char* texto;
    } cases[] = {
        {0, "", "Asiento Descuadrado"},
        {1, "", "Asiento Incompleto"},
        {3, "4300", "Cuenta Nivel superior no existe:  4300"},
        {6, "Mes Asiento Incorrecto 3", "Asiento con Fecha Incorrecta:  Mes Asiento Incorrecto 3"},
        {14, "X", "Signo Incorrecto (D/H):  X"},
        {15, "57200001", "Cuenta Bloqueada:  57200001"},
        {17, "100.125", "Número de decimales Incorrecto:  100.125"},
        {5, "algo", "Indefinido:  algo"},   // a kind below 20 without a name
        {20, "", "Indefinido"},             // from 20 the detail alone
        {20, "Otro error", "Otro error"},
        {200, "", "Indefinido"},
    };
    for (const auto& c : cases) {
        TAsientoErrorItem item{c.tipo, {2026, 1}, QString::fromUtf8(c.detalle)};
        EXPECT_EQ(item.Mensaje(), QString::fromUtf8(c.texto)) << int(c.tipo);
    }
}

TEST(ErroresAsiento, AtMost4999ErrorsAreKept)
{
    TAsientoErrorColeccion errores;
    for (int i = 0; i < 5001; ++i) errores.Add(4, {2026, 1, i}, QString::number(i));
    ASSERT_EQ(errores.Count(), 4999);
    EXPECT_EQ(errores.Item(4998).Texto, QStringLiteral("4998"));
    errores.Clear();
    EXPECT_EQ(errores.Count(), 0);
}

} // namespace
