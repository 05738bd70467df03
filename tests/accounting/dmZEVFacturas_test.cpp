// The SII presentation deadline of the VAT books and the date checks of
// posting a book invoice, against the program's clock set by each case. The
// weekdays and the limits were worked out by hand and with Python's
// datetime (4 working days back from Monday 16-02-2026 is Tuesday
// 10-02-2026; from Wednesday 15-04-2026 it is Thursday 09-04-2026).
#include "accounting/dmZEVFacturas.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

using namespace accounting;

namespace {

QDate D(int y, int m, int d) { return QDate(y, m, d); }

class PlazoSII : public ::testing::Test {
protected:
    void TearDown() override { SetCurrentDateTime(QDateTime()); }
    static void Hoy(const QDate& d) { SetCurrentDateTime(QDateTime(d, QTime(10, 30))); }
};

TEST_F(PlazoSII, TheLimitStepsBackOverWorkingDaysThenTheMonthsDecide)
{
    struct Case {
        QDate hoy;
        int dias;
        QDate registro, factura;
        bool enPlazo;
    };
    const Case cases[] = {
        // Monday 16-02: the limit is the previous Tuesday.
        {D(2026, 2, 16), 4, D(2026, 2, 10), QDate(), true},
        {D(2026, 2, 16), 4, D(2026, 2, 9), QDate(), false},
        // With the limit passed: the month after, only before day 16.
        {D(2026, 2, 16), 4, D(2026, 2, 14), D(2026, 1, 20), true},
        {D(2026, 2, 16), 4, D(2026, 2, 16), D(2026, 1, 20), false},
        {D(2026, 2, 16), 4, D(2026, 2, 15), D(2026, 1, 31), true},
        {D(2026, 2, 16), 4, D(2026, 2, 14), D(2025, 12, 31), false},
        {D(2026, 2, 16), 4, D(2026, 2, 14), D(2026, 2, 1), true},
        // The same date as the registration, or none: only the limit counts.
        {D(2026, 2, 16), 4, D(2026, 2, 16), D(2026, 2, 16), true},
        // Days 0: always in time.
        {D(2026, 2, 16), 0, D(2020, 1, 1), D(2019, 1, 1), true},
        // A weekend on the way: Monday 06-04 back 4 working days is Tuesday 31-03.
        {D(2026, 4, 6), 4, D(2026, 3, 31), QDate(), true},
        {D(2026, 4, 6), 4, D(2026, 3, 30), QDate(), false},
    };
    for (const Case& c : cases) {
        Hoy(c.hoy);
        EXPECT_EQ(EnPlazoPresentacionSII(c.dias, c.registro, c.factura), c.enPlazo)
            << c.hoy.toString(Qt::ISODate).toStdString() << " " << c.registro.toString(Qt::ISODate).toStdString()
            << " " << c.factura.toString(Qt::ISODate).toStdString();
    }
}

TEST_F(PlazoSII, MonthsBetweenIgnoreTheDaysInEitherOrder)
{
    EXPECT_EQ(MesesEntre(D(2026, 1, 10), D(2026, 2, 28)), 1);
    EXPECT_EQ(MesesEntre(D(2026, 2, 28), D(2026, 1, 10)), 1);
    EXPECT_EQ(MesesEntre(D(2025, 12, 31), D(2026, 1, 1)), 1);
    EXPECT_EQ(MesesEntre(D(2025, 11, 1), D(2026, 2, 1)), 3);
    EXPECT_EQ(MesesEntre(D(2026, 3, 1), D(2026, 3, 31)), 0);
}

// The rows of the posting checks: received invoices are registered today.
TEST_F(PlazoSII, PostingDatesOfReceivedAndIssuedInvoices)
{
    const QString fuera = QStringLiteral(
        "La Fecha del Registro Contable de la Factura esta fuera del Plazo de Presentación del SII");
    const QString futuro = QStringLiteral("La Fecha del Registro de unaa Factura de Recibida no puede ser del Futuro");
    struct Case {
        QDate hoy;
        bool sii;
        TLibroIVA libro;
        QDate factura;
        QString refused; // empty: accepted
    };
    const Case cases[] = {
        {D(2026, 4, 15), true, TLibroIVA::Recibidas, D(2026, 3, 31), QString()},
        {D(2026, 4, 16), true, TLibroIVA::Recibidas, D(2026, 3, 31), fuera},
        {D(2026, 4, 5), true, TLibroIVA::Recibidas, D(2026, 2, 10), fuera},
        {D(2026, 4, 15), true, TLibroIVA::Recibidas, D(2026, 4, 16), futuro},
        {D(2026, 4, 15), false, TLibroIVA::Recibidas, D(2026, 4, 16), futuro},
        {D(2026, 4, 16), false, TLibroIVA::Recibidas, D(2026, 3, 31), QString()},
        // Issued: registered on its own date, which must not be before the
        // fourth working day back (Thursday 09-04 from Wednesday 15-04).
        {D(2026, 4, 15), true, TLibroIVA::Emitidas, D(2026, 4, 9), QString()},
        {D(2026, 4, 15), true, TLibroIVA::Emitidas, D(2026, 4, 8), fuera},
        {D(2026, 4, 15), true, TLibroIVA::Emitidas, D(2026, 4, 20), QString()},
    };
    for (const Case& c : cases) {
        Hoy(c.hoy);
        QString message;
        try {
            ComprobarFechasRegistroSII(c.sii, 4, c.libro, c.factura);
        } catch (const EkxException& e) {
            message = e.Message();
        }
        EXPECT_EQ(message, c.refused) << c.hoy.toString(Qt::ISODate).toStdString() << " "
                                      << c.factura.toString(Qt::ISODate).toStdString();
    }
}

} // namespace
