// The instalment calculator: how a total is split into instalments and
// where each due date falls (pay days, short months, the year's end, the
// no-pay period and its days of grace), and the refused inputs. Dates and
// amounts are counted by hand on the calendar.
#include "portfolio/kxCalculoVtos.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

#include <vector>

using namespace portfolio;

namespace {

Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

struct TCasoFechas {
    const char* nombre;
    QDate fecha;
    int recibos;
    int primer;
    int resto;
    std::array<int, 3> dias;
    const char* vacaciones;
    int prorroga;
    std::vector<QDate> esperadas;
};

TEST(CalculoVtos, DueDatesFollowThePayDaysAndTheNoPayPeriod)
{
    const TCasoFechas casos[] = {
        // 9 Feb -> 20; 20 Feb + 30 = 21 Mar, past 20 -> 5 Apr; 5 Apr + 30 = 5 May.
        {"two pay days", QDate(2024, 1, 10), 3, 30, 30, {5, 20, 0}, "", 0,
         {QDate(2024, 2, 20), QDate(2024, 4, 5), QDate(2024, 5, 5)}},
        // The same pay days given in another order sort the same way.
        {"pay days in any order", QDate(2024, 1, 10), 3, 30, 30, {0, 20, 5}, "", 0,
         {QDate(2024, 2, 20), QDate(2024, 4, 5), QDate(2024, 5, 5)}},
        // Without pay days: plain days (February 2024 has 29).
        {"no pay days", QDate(2024, 1, 10), 3, 30, 30, {0, 0, 0}, "", 0,
         {QDate(2024, 2, 9), QDate(2024, 3, 10), QDate(2024, 4, 9)}},
        // 30 Jan -> 31 Jan; 31 Jan + 30 = 1 Mar -> 31 Mar.
        {"pay day 31 counts from the previous due date", QDate(2024, 1, 15), 2, 15, 30, {31, 0, 0}, "", 0,
         {QDate(2024, 1, 31), QDate(2024, 3, 31)}},
        {"pay day 31 in a 30-day month", QDate(2024, 4, 10), 1, 0, 0, {31, 0, 0}, "", 0, {QDate(2024, 4, 30)}},
        {"pay day 30 in February", QDate(2025, 2, 3), 1, 0, 0, {30, 0, 0}, "", 0, {QDate(2025, 2, 28)}},
        {"pay day 31 in a leap February", QDate(2024, 2, 3), 1, 0, 0, {31, 0, 0}, "", 0, {QDate(2024, 2, 29)}},
        // Past the last pay day of the month: the first pay day of the next.
        {"past the pay day moves to the next month", QDate(2024, 3, 12), 1, 0, 0, {10, 0, 0}, "", 0,
         {QDate(2024, 4, 10)}},
        {"past the pay days in December moves to January", QDate(2024, 12, 1), 1, 20, 0, {5, 15, 0}, "", 0,
         {QDate(2025, 1, 5)}},
        // 31 Jan is past 30: next month's 30th is past February's end -> 28 Feb.
        {"next month's pay day past its end", QDate(2025, 1, 31), 1, 0, 0, {30, 0, 0}, "", 0, {QDate(2025, 2, 28)}},
        // 1 to 31 August.
        {"inside the period: the day after it", QDate(2024, 7, 16), 1, 30, 0, {0, 0, 0}, "01083108", 0,
         {QDate(2024, 9, 1)}},
        {"inside the period with grace", QDate(2024, 7, 16), 1, 30, 0, {0, 0, 0}, "01083108", 5,
         {QDate(2024, 9, 5)}},
        // 3 Aug -> pay day 10 Aug, inside the period -> 31 Aug to a pay day -> 10 Sep.
        {"inside the period after the pay day", QDate(2024, 7, 4), 1, 30, 0, {10, 0, 0}, "01083108", 0,
         {QDate(2024, 9, 10)}},
        {"before the period", QDate(2024, 7, 1), 1, 30, 0, {0, 0, 0}, "01083108", 0, {QDate(2024, 7, 31)}},
        {"on the period's last day", QDate(2024, 8, 1), 1, 30, 0, {0, 0, 0}, "01083108", 0, {QDate(2024, 9, 1)}},
        // The period pushes the first instalment; the second counts from there.
        {"the next instalment counts from the pushed date", QDate(2024, 7, 16), 2, 30, 30, {0, 0, 0}, "01083108", 0,
         {QDate(2024, 9, 1), QDate(2024, 10, 1)}},
        {"a period over New Year never applies", QDate(2024, 12, 10), 1, 10, 0, {0, 0, 0}, "15121501", 0,
         {QDate(2024, 12, 20)}},
        {"a period that is no date never applies", QDate(2024, 8, 10), 1, 5, 0, {0, 0, 0}, "01083208", 0,
         {QDate(2024, 8, 15)}},
    };
    for (const TCasoFechas& caso : casos) {
        SCOPED_TRACE(caso.nombre);
        TkxCalculoVtos calculo;
        calculo.Importe = M("300");
        calculo.Fecha = caso.fecha;
        calculo.NumeroRecibos = caso.recibos;
        calculo.PrimerPlazo = caso.primer;
        calculo.RestoPlazos = caso.resto;
        calculo.DiaPago1 = caso.dias[0];
        calculo.DiaPago2 = caso.dias[1];
        calculo.DiaPago3 = caso.dias[2];
        calculo.Vacaciones = QString::fromLatin1(caso.vacaciones);
        calculo.Prorroga = caso.prorroga;
        calculo.Calcular();
        ASSERT_EQ(calculo.NumeroVencimientos(), static_cast<int>(caso.esperadas.size()));
        for (int i = 0; i < calculo.NumeroVencimientos(); ++i)
            EXPECT_EQ(calculo.GetVencimiento(i).Fecha, caso.esperadas[static_cast<size_t>(i)]) << "instalment " << i;
    }
}

struct TCasoImportes {
    const char* importe;
    int recibos;
    std::vector<const char*> esperados;
};

TEST(CalculoVtos, TheFirstInstalmentCarriesWhatDoesNotDivideInWholeUnits)
{
    const TCasoImportes casos[] = {
        {"100.50", 1, {"100.50"}},
        {"100.50", 3, {"34.50", "33", "33"}},
        {"-100.50", 3, {"-34.50", "-33", "-33"}},
        {"100", 3, {"34", "33", "33"}},
        {"90", 3, {"30", "30", "30"}},
        {"10.01", 4, {"4.01", "2", "2", "2"}},
        // Less than a whole unit per instalment: one instalment of the total.
        {"2.00", 3, {"2.00"}},
        {"-0.99", 2, {"-0.99"}},
    };
    for (const TCasoImportes& caso : casos) {
        SCOPED_TRACE(QStringLiteral("%1 in %2").arg(QString::fromLatin1(caso.importe)).arg(caso.recibos).toStdString());
        TkxCalculoVtos calculo;
        calculo.Importe = M(caso.importe);
        calculo.Fecha = QDate(2024, 1, 10);
        calculo.NumeroRecibos = caso.recibos;
        calculo.Calcular();
        ASSERT_EQ(calculo.NumeroVencimientos(), static_cast<int>(caso.esperados.size()));
        for (int i = 0; i < calculo.NumeroVencimientos(); ++i)
            EXPECT_EQ(calculo.GetVencimiento(i).Importe, M(caso.esperados[static_cast<size_t>(i)])) << "instalment " << i;
    }
}

// 100.50 in 3 from 10 January 2024, 30 days to the first and between the
// others, pay days 5 and 20: each instalment with its date and amount.
TEST(CalculoVtos, ScheduleOfThreeInstalmentsWithPayDays)
{
    TkxCalculoVtos calculo;
    calculo.Importe = M("100.50");
    calculo.Fecha = QDate(2024, 1, 10);
    calculo.NumeroRecibos = 3;
    calculo.PrimerPlazo = 30;
    calculo.RestoPlazos = 30;
    calculo.DiaPago1 = 20;
    calculo.DiaPago3 = 5;
    calculo.Calcular();
    const std::pair<QDate, const char*> esperados[] = {
        {QDate(2024, 2, 20), "34.50"}, {QDate(2024, 4, 5), "33.00"}, {QDate(2024, 5, 5), "33.00"}};
    ASSERT_EQ(calculo.NumeroVencimientos(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(calculo.GetVencimiento(i).Fecha, esperados[i].first) << "instalment " << i;
        EXPECT_EQ(calculo.GetVencimiento(i).Importe, M(esperados[i].second)) << "instalment " << i;
    }
    // Calculated again after a change of the inputs: the new schedule.
    calculo.Importe = M("2.00");
    calculo.Calcular();
    ASSERT_EQ(calculo.NumeroVencimientos(), 1);
    EXPECT_EQ(calculo.GetVencimiento(0).Importe, M("2.00"));
    EXPECT_EQ(calculo.GetVencimiento(0).Fecha, QDate(2024, 2, 20));
}

TEST(CalculoVtos, RefusesNoInstalmentsMoreThan99AndAnIndexOutOfTheSchedule)
{
    const auto mensaje = [](int recibos) {
        TkxCalculoVtos calculo;
        calculo.Importe = M("100");
        calculo.Fecha = QDate(2024, 1, 10);
        calculo.NumeroRecibos = recibos;
        try {
            calculo.Calcular();
        } catch (const EkxException& e) {
            return e.Message();
        }
        return QString();
    };
    EXPECT_EQ(mensaje(0), QStringLiteral("TkxCalculoVtos: NumeroRecibos no puede ser 0"));
    EXPECT_EQ(mensaje(100),
              QStringLiteral("TkxCalculoVtos: El número máximo de recibos a calcular no puede ser súperior a 99"));
    EXPECT_EQ(mensaje(99), QString());

    TkxCalculoVtos calculo;
    EXPECT_NO_THROW(calculo.GetVencimiento(99));
    for (const int index : {-1, 100}) {
        try {
            calculo.GetVencimiento(index);
            ADD_FAILURE() << "index " << index;
        } catch (const EkxException& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("TkxCalculoVtos: Indice fuera de Limites"));
        }
    }
}

} // namespace
