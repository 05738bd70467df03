// The month-range texts of the reconciliation window: the months each
// gives and the texts refused, with their messages.
#include "tax/qzZEVConciliacionSII.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(RangoMesesConciliacion, TextsOfThePeriod)
{
    // An empty error marks an accepted text. For refused ones the months are fillers that are not
    // compared. An open end is accepted on one side only: "03.." runs to December, while "..06" is
    // refused.
    struct Case {
        const char* texto;
        int desde, hasta;
        const char* error;
    } const cases[] = {
        {"", 1, 12, ""},
        {"  ", 1, 12, ""},
        {"05", 5, 5, ""},
        {"abc", 1, 1, ""},
        {"04..06", 4, 6, ""},
        {"01..12", 1, 12, ""},
        {"03..", 3, 12, ""},
        {"..06", 0, 0, "El Rango de Meses Incorrecto"},
        {"1.3", 0, 0, "Rango Incorrecto. Falta un punto entre los meses"},
        {"06..03", 0, 0, "El Rango de Meses Incorrecto"},
        {"13", 0, 0, "El Rango de Meses Incorrecto"},
        {"0", 0, 0, "El Rango de Meses Incorrecto"},
        {"02..13", 0, 0, "El Rango de Meses Incorrecto"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.texto);
        // Starting at -1, which no case expects, shows whether the call really set both months.
        int desde = -1, hasta = -1;
        QString error;
        try {
            tax::RangoMesesConciliacion(QString::fromLatin1(c.texto), desde, hasta);
        } catch (const EkxBase& e) {
            error = e.Message();
        }
        EXPECT_EQ(error, QString::fromLatin1(c.error));
        // Tests the first character: an empty expected error means the months count.
        if (!*c.error) {
            EXPECT_EQ(desde, c.desde);
            EXPECT_EQ(hasta, c.hasta);
        }
    }
    // A text of more than 252 characters with ".." is the whole year.
    int desde = 0, hasta = 0;
    // The text has 4 + 260 + 1 = 265 characters. Its leading "02" is ignored and the range starts
    // at 1.
    tax::RangoMesesConciliacion(QStringLiteral("02..") + QString(260, u'0') + QStringLiteral("3"), desde, hasta);
    EXPECT_EQ(desde, 1);
    EXPECT_EQ(hasta, 12);
}

} // namespace
