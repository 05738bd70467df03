// The storage of a deposit's exit, as the invoicing charges it: the
// fortnights between the batch's first entry and the exit with their
// fraction, the line's price (a fortnight's price by them) rounded once to
// two decimals, and the text line with the amount in the money format.
#include "customs/pcEdicionDepositoAlmacen.h"

#include "masters/qzRegistroEmpresaActiva.h"

#include <gtest/gtest.h>

using namespace customs;

namespace {

Money D(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(Almacenaje, StorageIsChargedInFortnightsWithTheirFractionAndThePriceRoundedOnce)
{
    const masters::TqzRegistroEmpresaActiva saved = masters::RegistroEmpresaActiva();
    masters::RegistroEmpresaActiva().Decimales = 2;
    struct Caso {
        int dias;
        const char *quincenas, *precio, *texto;
    } casos[] = {
        {45, "3", "8.1", "2,7 * 3 (15 days) = 8,10"},
        {46, "3.0667", "8.28", "2,7 * 3,0667 (15 days) = 8,28"},
    };
    for (const Caso& c : casos) {
        const Money q = Quincenas(QDate(2026, 1, 1), QDate(2026, 1, 1).addDays(c.dias));
        EXPECT_EQ(q, D(c.quincenas)) << c.dias;
        const Money precio = PrecioAlmacenaje(D("2.7"), q);
        EXPECT_EQ(precio, D(c.precio)) << c.dias;
        EXPECT_EQ(TextoAlmacenaje(D("2.7"), q, precio).toStdString(), c.texto);
    }
    masters::RegistroEmpresaActiva() = saved;
}

} // namespace
