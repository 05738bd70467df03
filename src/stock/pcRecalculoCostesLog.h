// The rules of the cost recalculation's log window, without a display: the
// companies of a run, the start hour and the next start, the elapsed time
// and the lines of "Recalculo Costes.Log" in the user's data folder.
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace stock {

// "No ha indicado ninguna empresa"
extern const QString kNingunaEmpresa;

// The companies of a text of numbers separated by "|", in order, each as
// its decimal number ("007" is "7"); empty items are passed over. An item
// that is not a company number raises EStop naming it; no company at all
// raises kNingunaEmpresa.
QStringList EmpresasRecalculo(const QString& texto);

// The time of day of "HH:MM": the first two characters the hours, the
// fourth and fifth the minutes, each 0 when not a number.
QTime HoraInicioRecalculo(const QString& texto);

// Today at the hour when it is still ahead of now, else tomorrow.
QDateTime ProximoInicioRecalculo(const QDateTime& ahora, const QTime& hora);

// An elapsed time as "hhh:nn:ss", the hours counted whole (26 hours are
// "026:00:00").
QString TiempoRecalculo(qint64 milisegundos);

// "Recalculo Costes.Log" in the user's data folder.
QString RecalculoCostesLogPath();
// A line of the log: "dd/mm/yy hh:mm", TAB, user, TAB, text.
QString LineaLogRecalculo(const QDateTime& momento, const QString& usuario, const QString& texto);
// Appends the line to the file (made when missing); false when it could not
// be written, which loses the line only.
bool EscribirLogRecalculo(const QString& fichero, const QString& linea);

} // namespace stock
