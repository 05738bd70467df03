// The instalment calculator: an invoice total and date turned into a
// schedule of instalments (bills) with their due dates, from the payment
// method's number of instalments, first-due offset and interval, and the
// customer's fixed pay days, yearly no-pay period and days of grace.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QString>
#include <array>

namespace portfolio {

// One instalment of the schedule.
struct TkxVencimiento {
    QDate Fecha;
    Money Importe;
};

// The caller sets the inputs, calls Calcular, then reads entries 0 to
// NumeroVencimientos - 1 with GetVencimiento (instalment number = index + 1).
class TkxCalculoVtos {
public:
    static constexpr int kMaxRecibos = 99;

    // Inputs.
    Money Importe;        // the total to split
    QDate Fecha;          // the date the instalments run from
    int DiaPago1 = 0;     // fixed pay days of the month (0: none)
    int DiaPago2 = 0;
    int DiaPago3 = 0;
    int NumeroRecibos = 1; // instalments wanted, 1 to 99
    int PrimerPlazo = 0;   // days from Fecha to the first instalment
    int RestoPlazos = 0;   // days between instalments
    int Prorroga = 0;      // days of grace after the no-pay period
    QString Vacaciones;    // no-pay period "ddmmddmm" (first and last day); blank: none

    // Fills NumeroVencimientos and the schedule. Raises EkxException when
    // NumeroRecibos is 0 or above 99. Instalments after the first get the
    // total divided by their number, truncated to whole units; the first
    // carries the rest, cents included. A share of 0 gives one instalment
    // of the whole total. Each due date counts from the previous one (the
    // first from Fecha), moves to the next pay day and then out of the
    // no-pay period.
    void Calcular();

    // The number of instalments of the last Calcular.
    int NumeroVencimientos() const { return m_numeroVencimientos; }
    // Entry 0 to 99 of the schedule; raises EkxException for any other index.
    TkxVencimiento GetVencimiento(int index) const;

private:
    QDate MoverADiaPago(QDate date, const std::array<int, 3>& dias) const;
    QDate SalirDeVacaciones(QDate date, const std::array<int, 3>& dias) const;

    int m_numeroVencimientos = 0;
    std::array<TkxVencimiento, kMaxRecibos + 1> m_vencimientos{};
};

} // namespace portfolio
