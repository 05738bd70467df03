// The declaration period of a date-range text: one whole month, a calendar
// quarter, whole months of one year that are neither, and ranges that are
// no declaration period at all.
#include "tax/taxPeriodos.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodificarPeriodo, MonthsAndQuartersAreDeclarationPeriods)
{
    struct TCaso {
        const char* periodo;
        bool valido;
        int ejercicio;
        const char* codigo;
        QDate hasta;
    };
    const TCaso casos[] = {
        {"01-04-2024..30-06-2024", true, 2024, "2T", QDate(2024, 6, 30)},
        {"01-01-2024..31-03-2024", true, 2024, "1T", QDate(2024, 3, 31)},
        {"01-10-2023..31-12-2023", true, 2023, "4T", QDate(2023, 12, 31)},
        {"01-05-2024..31-05-2024", true, 2024, "05", QDate(2024, 5, 31)},
        {"01-02-2024..29-02-2024", true, 2024, "02", QDate(2024, 2, 29)},
        // whole months of one year that are neither a month nor a quarter
        {"01-01-2024..31-12-2024", false, 2024, "", QDate(2024, 12, 31)},
        {"01-02-2024..30-04-2024", false, 2024, "", QDate(2024, 4, 30)},
        // not whole months, or two years
        {"02-04-2024..30-04-2024", false, 0, "", QDate(2024, 4, 30)},
        {"01-04-2024..29-04-2024", false, 0, "", QDate(2024, 4, 29)},
        {"01-02-2023..28-02-2024", false, 0, "", QDate(2024, 2, 28)},
        {"01-12-2023..31-01-2024", false, 0, "", QDate(2024, 1, 31)},
        {"01-04-2024..", false, 0, "", QDate(9999, 12, 31)},
        {"", false, 0, "", QDate(9999, 12, 31)},
        {"31-02-2024..31-03-2024", false, 0, "", QDate()},
    };
    for (const TCaso& c : casos) {
        int ejercicio = -1;
        QString codigo = QStringLiteral("x");
        QDate hasta;
        EXPECT_EQ(tax::DecodificarPeriodo(QString::fromLatin1(c.periodo), ejercicio, codigo, hasta), c.valido) << c.periodo;
        EXPECT_EQ(ejercicio, c.ejercicio) << c.periodo;
        EXPECT_EQ(codigo, QString::fromLatin1(c.codigo)) << c.periodo;
        EXPECT_EQ(hasta, c.hasta) << c.periodo;
    }
}

} // namespace
