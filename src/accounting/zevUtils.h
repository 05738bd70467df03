// Accounting utilities: the shape of account codes (sub-account length S
// and chart levels L of the open company), the SQL condition of chart
// levels, the period of an entry and its calendar month, typed month
// ranges, the company's account groups, an account's display name, the
// option texts of accounting columns and the temporary files of the SII
// submissions. Nothing here touches the database; the company values come
// from the parameters loaded when the company opened.
#pragma once

#include "framework/data/kxMoney.h"
#include "masters/dmAuxiliares.h"

#include <QDate>
#include <QString>
#include <QStringList>

namespace accounting {

// One implementation, masters': the length is S (IsSubcuenta) and a code
// typed with a dot is expanded to a sub-account (ExpandirSubcuenta).
using masters::ExpandirSubcuenta;
using masters::IsSubcuenta;

// The open company's sub-account length S and chart levels L.
int LongitudSubcuenta();
int NivelesPlanContable();

// Length S and digits only.
bool IsValidSubcuenta(const QString& cuenta);
// Not empty, digits only, of a length from 1 to L - 1 or exactly S.
bool IsCodigoCuentaValido(const QString& cuenta);
// The trimmed text converts to a number (digits, one decimal separator,
// thousands separators, a leading or trailing minus).
bool IsNumerico(const QString& text);
// Of a sub-account its first L - 1 characters; of a shorter code of two or
// more characters the code without its last; else empty.
QString GetCuentaPadre(const QString& cuenta);
// L for an empty code, one of S characters or more, one longer than L or
// longer than 6; otherwise the code's length.
int GetNivelCuenta(const QString& cuenta);
// "1;2;...;L-1".
QString GetNivelesGrupo();
// For each level n of the ";"-list (values outside 1..6 and non-numbers
// skipped): "LENGTH(<alias>.Cuenta) >= S" for n = L, else
// "LENGTH(<alias>.Cuenta) = n"; joined by " OR "; empty for no level.
QString BuildNivelesCuentaSQL(const QString& niveles, const QString& alias);
// The code length of the last valid level of the list (S for L); S when none.
int GetLongitudUltimoNivel(const QString& niveles);
// Titulo, or "NombreComercial - [Titulo]" when the trade name is given and
// differs from the title regardless of case.
QString NombreCuentaCompleto(const QString& titulo, const QString& nombreComercial);

// Account groups: ";"-lists whose items are compared with the first
// characters of the account (letter case counts).
bool EmpiezaPorGrupo(const QString& cuenta, const QString& grupos);
bool IsCuentaCliente(const QString& cuenta);
bool IsCuentaProveedor(const QString& cuenta);
bool IsCuentaIVASoportado(const QString& cuenta);
// The first character of the account equals an item of the analytic groups.
bool IsCuentaAnalitica(const QString& cuenta);
QString PrimerGrupo(const QString& grupos);
QString PrimerGrupoClientes();
QString PrimerGrupoProveedores();
// With analytic accounting off, a centre, a project or the indirect switch
// stop with EStop; with it on, nothing.
void ComprobarAnalitica(const QString& centro, const QString& proyecto, bool indirectos);

// The accounting period of an entry: 0 opening, 1..12 the month of the year
// counted from its opening month, 13 closing, 99 outside the year.
int GetPeriodoAsiento(int tipo, const QDate& fechaCierre, const QDate& fechaApertura, const QDate& fecha);
// The calendar month and year of a period of the year.
void GetMesNatural(int periodo, int& mes, int& anio, const QDate& fechaApertura, const QDate& fechaCierre);
// A typed range of periods ("3", "..6", "4..", "1..12"): 0..12 by default;
// EStop "Rango Incorrecto. Falta un punto entre los meses" or
// "El Rango de Meses Incorrecto".
void ParseRangoMeses(const QString& text, int& desde, int& hasta);
// The month-range proposals of report options.
void LlenarRangosMeses(QStringList& lista);
// 0 for "D", 1 for "H", 2 for anything else.
int GetIndiceSigno(const QString& signo);

// The eight invoice figures kept while an entry is typed.
struct TCifrasFactura {
    Money Bases, Cuotas, Suplidos, Retencion, GastosFinancieros, DtoProntoPago, Efectos, OtrosImpuestos;
};
void LimpiarCifrasFactura(TCifrasFactura& cifras);

// A new, empty file of a unique name with the prefix "SII_" in the user's
// temporary folder (created here, so no other process can take the name);
// raises EkxException "GetTempFileName API failed. " + the reason.
QString GetSIITempFileName();
// Line breaks become "; " (one trailing "; " removed); a result of max
// characters or more is cut to max - 3 followed by "...".
QString JoinLinesTruncated(const QString& text, int max);

// Option texts (index = stored value).
const QStringList& EstatusCuentaTexts();      // Estatus of ZEVCuentas
const QStringList& TipoAsientoTexts();        // Tipo of ZEVAsientosCab
const QStringList& RegimenIVAVentasTexts();   // customers and sales documents
const QStringList& RegimenIVAComprasTexts();  // suppliers and purchase documents
const QStringList& RegimenIVACuentasTexts();  // ledger accounts
const QStringList& AccionSIITexts();          // Accion of ZEVFacturasSIILog
const QStringList& TipoPersonaTexts();        // tax person kind
const QStringList& ResidenciaFiscalTexts();   // fiscal residence
inline const QString kGrupoCuentasBancos = QStringLiteral("572");

} // namespace accounting
