#include "portfolio/kxCalculoVtos.h"

#include "framework/data/kxExceptions.h"

#include <algorithm>

namespace portfolio {

void TkxCalculoVtos::Calcular()
{
    if (NumeroRecibos == 0) throw EkxException(QStringLiteral("TkxCalculoVtos: NumeroRecibos no puede ser 0"));
    if (NumeroRecibos < 0 || NumeroRecibos > kMaxRecibos)
        throw EkxException(
            QStringLiteral("TkxCalculoVtos: El número máximo de recibos a calcular no puede ser súperior a ") +
            QString::number(kMaxRecibos));

    std::array<int, 3> dias = {DiaPago1, DiaPago2, DiaPago3};
    std::sort(dias.begin(), dias.end());

    m_numeroVencimientos = NumeroRecibos;
    if (NumeroRecibos == 1) {
        m_vencimientos[0].Importe = Importe;
    } else {
        const Money cuota = Money::FromInt((Importe.Units() / NumeroRecibos) / Money::Scale);
        if (cuota.IsZero()) {
            m_numeroVencimientos = 1;
            m_vencimientos[0].Importe = Importe;
        } else {
            m_vencimientos[0].Importe = Importe - cuota * (NumeroRecibos - 1);
            for (int i = 1; i < NumeroRecibos; ++i) m_vencimientos[i].Importe = cuota;
        }
    }

    QDate fecha = Fecha;
    for (int i = 0; i < m_numeroVencimientos; ++i) {
        fecha = MoverADiaPago(fecha.addDays(i == 0 ? PrimerPlazo : RestoPlazos), dias);
        if (!Vacaciones.trimmed().isEmpty()) fecha = SalirDeVacaciones(fecha, dias);
        m_vencimientos[i].Fecha = fecha;
    }
}

TkxVencimiento TkxCalculoVtos::GetVencimiento(int index) const
{
    if (index < 0 || index > kMaxRecibos) throw EkxException(QStringLiteral("TkxCalculoVtos: Indice fuera de Limites"));
    return m_vencimientos[index];
}

// The pay day on or after the date's day in its month, else the first pay
// day of the next month; a pay day past the month's end falls on its last
// day. Without pay days the date stays.
QDate TkxCalculoVtos::MoverADiaPago(QDate date, const std::array<int, 3>& dias) const
{
    int year = date.year();
    int month = date.month();
    int day = date.day();
    if (day <= dias[0]) {
        day = dias[0];
    } else if (day <= dias[1]) {
        day = dias[1];
    } else if (day <= dias[2]) {
        day = dias[2];
    } else if (dias[0] == 0 && dias[1] == 0 && dias[2] == 0) {
        return date;
    } else {
        if (++month > 12) {
            month = 1;
            ++year;
        }
        day = dias[0] > 0 ? dias[0] : (dias[1] > 0 ? dias[1] : dias[2]);
    }
    const int diasMes = QDate(year, month, 1).daysInMonth();
    if (day > 28 && day >= diasMes) day = diasMes;
    return QDate(year, month, day);
}

// Inside the period (both ends in the date's year): the end plus the days
// of grace; without grace, the end moved to a pay day, or the day after the
// end when there are none. A period that crosses the new year, or one not
// made of valid dates, never applies.
QDate TkxCalculoVtos::SalirDeVacaciones(QDate date, const std::array<int, 3>& dias) const
{
    const auto part = [this](int from) { return Vacaciones.mid(from, 2).toInt(); };
    const QDate inicio(date.year(), part(2), part(0));
    const QDate fin(date.year(), part(6), part(4));
    if (!inicio.isValid() || !fin.isValid()) return date;
    if (date < inicio || date > fin) return date;
    if (Prorroga != 0) return fin.addDays(Prorroga);
    if (dias[0] != 0 || dias[1] != 0 || dias[2] != 0) return MoverADiaPago(fin, dias);
    return fin.addDays(1);
}

} // namespace portfolio
