// The text of the periodic VAT return, form 303, in the tax agency's record
// design: an identification record, page 1 (the settlement), page 3
// (additional information, payment or refund) and a closing record, 2927
// characters without line breaks. The amounts come from a settlement record
// ("LIQUIDACION_IVA", TNURLiquidacionIVA); the year, the period code, the
// refund register and the bank come from the window that asks for them.
// Nothing here writes a file.
#pragma once

#include "framework/data/kxMoney.h"

#include <QString>

#include <functional>

class TkxConnection;

namespace tax {

class TNURLiquidacionIVA;

struct TDatos303 {
    QString Ejercicio;              // the year row as text (4 positions)
    QString Periodo;                // the period code row as text (2 positions)
    QString NIF;                    // the company's tax identifier
    QString Declarante;             // 80 positions (Declarante303)
    bool DevolucionMensual = false; // registered for monthly refunds
    bool CriterioCaja = false;      // the company is under the cash criterion
    bool ConBanco = false;          // a bank was chosen for the direct debit
    QString Swift;                  // the chosen bank's BIC
    QString IBAN;                   // the chosen bank's account in IBAN form
};

// An amount as an unsigned field of `ancho` positions: the cents of the
// amount rounded to two decimals, zero-filled on the left. A negative amount
// stops with "No se permiten valores negativos en <campo>=<amount>" and one
// with more digits than the width with "El importe de <campo> no cabe en el
// fichero" (EStop).
QString ImporteSinSigno(Money importe, int ancho, const QString& campo);
// The signed field: "N" for a negative amount, "0" otherwise, and the
// absolute cents in ancho - 1 positions; too many digits stop as above.
QString ImporteConSigno(Money importe, int ancho, const QString& campo);

// The declarant of page 1: for a natural person (TipoFiscal 1) the cleaned
// surnames in 60 positions and the cleaned first name in 20; otherwise the
// cleaned fiscal name, or the company name when it is blank, in 60 and 20
// blanks.
QString Declarante303(int tipoFiscal, const QString& apellido1, const QString& apellido2, const QString& nombre,
                      const QString& nombreFiscal, const QString& nombreEmpresa);
// NIF, Declarante and CriterioCaja of the current company, from its
// parameters and its settings.
void DatosEmpresa303(TkxConnection* connection, TDatos303& datos);

// The file text; `importe` gives a field of the settlement record (0 for
// an empty or unknown one). An amount that does not fit or may not be
// negative stops before any text is returned.
QString GenerarArchivo303(const TDatos303& datos, const std::function<Money(const QString&)>& importe);
// The same from the current record of the settlement.
QString GenerarArchivo303(const TDatos303& datos, const TNURLiquidacionIVA& liquidacion);

} // namespace tax
