// The small conversions between the record sets' plain values and the texts
// of the tax agency's SII messages, both ways, with the two enumerations
// the clients and the library's entry points share. Pure functions; the
// fixed forms ("dd-mm-yyyy", "." as decimal point) hold whatever the locale.
#pragma once

#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

namespace taxlib {

// Result of a submission or cancellation: the answer's EstadoEnvio.
enum TSII_WebServiceEstadoEnvio { swscCorrecto = 0, swscParcialmenteCorrecto = 1, swscIncorrecto = 2 };

// Kind of a submission, sent as TipoComunicacion "A0", "A1", "A4".
enum TSII_FrasTipoComunicacion { ftcAlta = 0, ftcModificacion = 1, ftcModificacionRegimenViajeros = 2 };

// Reconciliation state of an invoice, stored as its ordinal in SII_EstadoCuadre.
enum TEstadoCuadre {
    ecVacio = 0,
    ecNoContrastable = 1,
    ecEnProcesoDeContraste = 2,
    ecNoContrastada = 3,
    ecParcialmenteContrastada = 4,
    ecContrastada = 5
};

// "A0", "A1" or "A4".
QString ToSIITipoComunicacion(TSII_FrasTipoComunicacion tipo);

// "dd-mm-yyyy", every part zero-padded.
QString ToSIIFecha(const QDate& date);
// The date of "dd-mm-yyyy"; an empty or blank text gives the null date.
// Anything else raises EConvertError naming the text.
QDate FromSIIFecha(const QString& text);
// The same followed by a blank and the time "hh:mm:ss".
QDateTime FromSIIFechaHora(const QString& text);

// "." as decimal point, two to four decimals, no thousands separator;
// zero gives "" when emptyZero is set and "0" otherwise.
QString ToSIIImporte(bool emptyZero, Money amount);
// The amount of a text with "." as decimal point; empty or blank gives 0;
// letters, separators or a second point raise EConvertError.
Money FromSIIImporte(const QString& text);

// 0: "0A"; 1 to 12: "01" to "12"; any other raises
// "Error Conversión ToSIIPeriodo: " + the number.
QString ToSIIPeriodo(int mes);
// The month of an answer's period: "01" to "12" give 1 to 12 and the whole
// year "0A" gives 13 (its place in the schema's list plus one); the
// quarters "1T" to "4T" give 14 to 17 the same way. Anything else raises.
int FromSIIPeriodo(const QString& periodo);
// "S", "I" (after upper-casing) or, for an empty text, the third value, a
// single blank; anything else raises "Clave Tipo Rectificativa desconocido : " + text.
QString ToSIITipoRectificativa(const QString& text);
// "02" to "07" exactly; anything else raises "Tipo de Identificacion Incorrecto".
QString ToSIITipoID(const QString& text);
// The upper-cased text when it is one of the schema's 245 country codes;
// otherwise raises "País Desconocido: " + the upper-cased text.
QString ToSIIPais(const QString& text);
// The schema's country codes, in the schema's order.
const QStringList& SIICountryCodes();
// EstadoCuadre "1" to "5" to its state; anything else ecVacio.
TEstadoCuadre FromSIIEstadoCuadre(const QString& code);

// Equal when both are empty, or both non-empty and equal ignoring case.
bool SameAnsiText(const QString& a, const QString& b);

} // namespace taxlib
