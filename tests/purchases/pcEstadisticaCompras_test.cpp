// What the purchase statistics work out beside their query: the same
// period a year back of a key and of a day, and the list of at most 159
// periods, which keeps the smallest keys whatever order they come in and
// counts those it leaves out.
#include "purchases/pcEstadisticaCompras.h"

#include <gtest/gtest.h>

using namespace purchases;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

TEST(EstadisticaCompras, TheSamePeriodAYearBack)
{
    const struct {
        const char *clave, *anterior;
    } casos[] = {{"2023/ 1", "2022/ 1"}, {"2023/53", "2022/53"}, {"2023/ 3/ 5", "2022/ 3/ 5"}, {"2023/", "2022/"},
                 {"2000/ 2", "1999/ 2"}, {"NULO", "NULO"}};
    for (const auto& c : casos) EXPECT_EQ(ClaveAnyoAnterior(QString::fromLatin1(c.clave)), QString::fromLatin1(c.anterior)) << c.clave;
    // By the calendar: 29 February gives 28 February.
    EXPECT_EQ(AnyoAntes(QDate(2024, 2, 29)), QDate(2023, 2, 28));
    EXPECT_EQ(AnyoAntes(QDate(2024, 3, 1)), QDate(2023, 3, 1));
    EXPECT_EQ(AnyoAntes(QDate()), QDate());
}

TEST(EstadisticaCompras, AtMost159PeriodsAndTheRestCounted)
{
    TPeriodosEstadistica lista;
    QStringList todas;
    for (int dia = 0; dia < 170; ++dia) todas << PeriodKeyOf(TkxPeriodInterval::Days, QDate(2023, 1, 1).addDays(dia));
    // Backwards, twice over.
    for (int vuelta = 0; vuelta < 2; ++vuelta)
        for (int i = todas.size() - 1; i >= 0; --i) lista.Add(todas[i]);
    lista.Add(QString());
    ASSERT_EQ(lista.Count(), 159);
    EXPECT_EQ(lista.Omitidos(), 11);
    for (int i = 0; i < lista.Count(); ++i) EXPECT_EQ(lista.Clave(i), todas[i]);
    lista.Sumar(todas[0], M("2.5"));
    lista.Sumar(todas[0], M("1"));
    lista.Sumar(todas[165], M("100")); // left out: no value
    EXPECT_EQ(lista.Valor(0), M("3.5"));
    EXPECT_EQ(lista.Valor(todas[165]), Money());
    EXPECT_EQ(lista.Total(), M("3.5"));
    lista.ResetValores();
    EXPECT_EQ(lista.Total(), Money());
    EXPECT_TRUE(AvisoPeriodosOmitidos(11).contains(QStringLiteral("Columnas omitidas")));
    EXPECT_TRUE(AvisoPeriodosOmitidos(0).isEmpty());
}

} // namespace
