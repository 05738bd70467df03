// The date of a new sales invoice, as the invoicing windows check it: a date
// other than today needs the restricted-area permission and then the
// user's confirmation of a past or future date in days.
#pragma once

#include <QDate>
#include <QString>

namespace sales {

// "No tiene permiso para poner una Fecha que no se la actual."
extern const QString kSinPermisoFechaFactura;

// Stops (EStop) when the date is not today (a null hoy: the program's
// date) and the user lacks the restricted-area permission.
void ComprobarPermisoFechaFactura(const QDate& fecha, const QDate& hoy = QDate());
// Today: true at once. Otherwise the warning "¿Confirma que la fecha de la
// factura sea pasada (n dias) ?" (or "futura"), Yes/No with No as default;
// true on Yes. n is the whole days between the date and today.
bool ConfirmarFechaFactura(const QDate& fecha, const QDate& hoy = QDate());

} // namespace sales
