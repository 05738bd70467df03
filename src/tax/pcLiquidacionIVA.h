// What the VAT settlement posts and closes, without windows: the lines of
// the settlement entry and its posting, the date up to which the VAT
// periods are declared (the company parameter LiquidacionIVAHastaFecha,
// with the declaration counter LiquidacionIVAContador of the form 340)
// with the two rights that move it, and the numbering mode of a form 340
// declaration.
#pragma once

#include "accounting/qzAsiento.h"
#include "framework/data/kxMoney.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <functional>
#include <optional>

class TkxConnection;

namespace tax {

// ------------------------------------------------------------ rights

// The two rights of the declared period, module codes of the catalogue
// (hidden entries of "Impuestos › Declaración" that the rights editor
// gives to groups): moving the date forward ("Cerrar Periodo IVA") and
// moving it back or removing it ("Reabrir Periodo IVA").
extern const QString kPermisoCerrarPeriodoIVA;  // "ZEV568C"
extern const QString kPermisoReabrirPeriodoIVA; // "ZEV568CR"
// Whether the logged-in user holds the right: before a login (the program
// working on its own) and for administrators always; otherwise when the
// catalogue gives the module to his group.
bool TienePermisoPeriodoIVA(const QString& permiso);

// ------------------------------------------------------------ declared period

// The date the closing window proposes: the stored one, or the period's
// end when that is later; never a date before the stored one.
QDate PropuestaCierrePeriodoIVA(const QDate& guardada, const QDate& finPeriodo);

// Moves LiquidacionIVAHastaFecha of the current company from `leida` (the
// date the caller read and showed; null: none stored) to `nueva` ("dd-mm-
// yyyy"; null removes it), and, when given, LiquidacionIVAContador to
// `contador`, both in one transaction on the connection with the
// company's row locked, and writes one audit row of the change (table
// "Empresa", always written) in the same transaction. Returns false and
// writes nothing when the stored values already are those asked.
// Refusals (EStop), nothing written:
// - the stored date is no longer `leida` (another desktop moved it since
//   it was read): "La fecha de cierre del periodo IVA ha cambiado mientras
//   tanto (ahora: <date>). Vuelva a abrir la ventana.";
// - a later date without kPermisoCerrarPeriodoIVA, an earlier one (or its
//   removal) without kPermisoReabrirPeriodoIVA: "No tiene permiso para
//   cerrar el periodo de IVA" / "No tiene permiso para reabrir el periodo
//   de IVA declarado".
bool CambiarLiquidacionIVAHastaFecha(TkxConnection& connection, const QDate& leida, const QDate& nueva,
                                     std::optional<int> contador = std::nullopt);

// ------------------------------------------------------------ form 340 numbering

// Mode of a form 340 declaration: 0 a new one, 1 the last one repeated,
// 2 one of an earlier period.
enum class TModoDeclaracion340 : int { Nueva = 0, Repeticion = 1, Anterior = 2 };
// From the stored date H (null: none) and the period's last day E: H set
// and E = H a repetition; E on or after H (or no H) a new declaration;
// E before H an earlier period.
TModoDeclaracion340 ModoDeclaracion340(const QDate& hasta, const QDate& finPeriodo);
// The number proposed: the last number for a repetition, the next for a
// new declaration, 0 (to be typed) for an earlier period.
int NumeroDeclaracion340(TModoDeclaracion340 modo, int ultimo);
// The question a repetition or an earlier period asks first.
QString PreguntaRepetirDeclaracion340(const QDate& hasta);
// The number 0 refused: EStop "El valor de Nº Declaración no puede ser 0".
void ComprobarNumeroDeclaracion340(int numero);
// The last declaration number kept (0 when missing or not a number).
int UltimaDeclaracion340(TkxConnection& connection);
// A new declaration (mode 0 only) keeps its number and the period's last
// day together (CambiarLiquidacionIVAHastaFecha with the counter); the
// other modes write nothing.
void GuardarDeclaracion340(TkxConnection& connection, TModoDeclaracion340 modo, const QDate& leida, int numero,
                           const QDate& finPeriodo);

// ------------------------------------------------------------ settlement entry

// The four accounts of the settlement entry, with their defaults.
struct TCuentasLiquidacionIVA {
    QString DeudorPorIVA = QStringLiteral("47000001");
    QString AcreedorPorIVA = QStringLiteral("47500001");
    QString IVASoportado = QStringLiteral("47200001");
    QString IVARepercutido = QStringLiteral("47700001");
};

// The part of the compensation balance c that the entry offsets: nothing
// when the period leaves nothing to pay (A − D ≤ 0); otherwise c, but never
// more than A − D, so that the creditor account is not left in debit (the
// rest stays on the debtor account for the next periods).
Money CompensacionAplicada(Money devengado, Money deducible, Money compensar);

// Clears the entry, dates it and appends its lines in this order (D debit,
// H credit), each with the concept:
//   D IVARepercutido A; H IVASoportado D;
//   A − D > 0: H AcreedorPorIVA A − D, and with an offset o
//   (CompensacionAplicada) not 0: H DeudorPorIVA o, D AcreedorPorIVA o;
//   A − D ≤ 0: D DeudorPorIVA D − A.
void LineasAsientoLiquidacionIVA(accounting::TAsiento& asiento, const QDate& fecha,
                                 const TCuentasLiquidacionIVA& cuentas, Money devengado, Money deducible,
                                 Money compensar, const QString& concepto);

// Posts the entry built by LineasAsientoLiquidacionIVA into the current
// company through the posting engine, in one transaction on the
// connection (a failure leaves no entry and no step of the entry counter).
accounting::TAsientoContabilizado ContabilizarLiquidacionIVA(TkxConnection& connection, const QDate& fecha,
                                                             const TCuentasLiquidacionIVA& cuentas, Money devengado,
                                                             Money deducible, Money compensar,
                                                             const QString& concepto);

} // namespace tax

namespace tax {

// ------------------------------------------------------------ the 303 file

// A part of a file name kept to file-name characters: a path separator, a
// character that names no file on the desktops ( : * ? " < > | ) or a
// control character becomes "_", so that the name cannot leave its folder.
QString ParteNombreFichero(const QString& texto);

// The name of the 303 file: the folder (without its trailing separator),
// "/IVA 303_", the year, "_", the period code, "_", the company's name and
// ".txt". The year, the code and the name are kept to file-name
// characters: a path separator, a character that names no file on the
// desktops ( : * ? " < > | ) or a control character becomes "_", so that
// the name cannot leave the folder.
QString NombreFichero303(const QString& carpeta, const QString& ejercicio, const QString& periodo, const QString& empresa);
// Writes the text in Windows-1252, replacing an existing file; a failure
// stops with the system's message (EStop) and leaves no partial file.
void EscribirFichero303(const QString& fichero, const QString& texto);

} // namespace tax

class QObject;
class TkxMemoryDataSet;

namespace tax {

// ------------------------------------------------------------ form 340 incidents

// The incident list of a declaration, "ListaIncidencias": Incidencia (text
// 100, "Inciencia", width 50), Fecha ("Fecha", centred), Libro, Ejercicio,
// Numero ("Nº Registro"); one row per invoice the declaration cannot carry
// unchanged. Created, defined and opened, owned by `owner`.
TkxMemoryDataSet* CrearListaIncidencias(QObject* owner);
// Appends and posts one row.
void AnadirIncidencia(TkxMemoryDataSet* lista, int ejercicio, int libro, const QString& texto, const QDateTime& fecha,
                      int numero);
// Shows the list modally (the window library installs the window that
// does; without one nothing is shown).
void MostrarIncidencias(TkxMemoryDataSet* lista);
std::function<void(TkxMemoryDataSet* lista)>& MostrarIncidenciasHook();

} // namespace tax
