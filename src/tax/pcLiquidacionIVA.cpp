/*
 * Moves the company's declared-VAT closing date and declaration counter, builds and posts the
 * settlement entry, and writes the 303 text file. The date and counter are company parameters, and
 * their changes go through CambiarLiquidacionIVAHastaFecha, which compares the stored date with
 * the one the caller read before writing. For the 340, the mode follows from the stored date and
 * the period end, the number follows from the mode and the last counter, and the result is saved
 * only for a new declaration. The settlement functions share one cap on the amount to compensate.
 * The last part keeps an in-memory list of incidents and passes it to a hook for display.
 */
#include "tax/pcLiquidacionIVA.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"
#include "framework/data/qmAudit.h"
#include "masters/qzParametrosEmpresa.h"

#include <QSaveFile>

namespace tax {

namespace {

const QString kHastaFecha = QStringLiteral("LiquidacionIVAHastaFecha");
const QString kContador = QStringLiteral("LiquidacionIVAContador");

// Form in which the closing date is stored and audited, with dashes; an invalid date becomes an
// empty text, which is how a cleared date is written. FechaCorta, with slashes, serves the
// messages.
QString TextoFecha(const QDate& fecha) { return fecha.isValid() ? fecha.toString(QStringLiteral("dd-MM-yyyy")) : QString(); }
QString FechaCorta(const QDate& fecha) { return fecha.toString(QStringLiteral("dd/MM/yyyy")); }

} // namespace

const QString kPermisoCerrarPeriodoIVA = QStringLiteral("ZEV568C");
const QString kPermisoReabrirPeriodoIVA = QStringLiteral("ZEV568CR");

bool TienePermisoPeriodoIVA(const QString& permiso)
{
    // With no user logged in, or for an administrator, the module list is not consulted. For other
    // users a module that is not found counts as no permission.
    if (!Session().UserLoggedIn || IsAdministrator()) return true;
    const TkxModule* modulo = ModulesCollection().Find(permiso);
    return modulo && modulo->Access != 0;
}

// The proposal does not go back behind the stored date: with 31/03 stored, a period ending 30/06
// proposes 30/06, and one ending 28/02 keeps 31/03. Without a stored date the period end is
// returned as it is, even if invalid.
QDate PropuestaCierrePeriodoIVA(const QDate& guardada, const QDate& finPeriodo)
{
    if (!guardada.isValid()) return finPeriodo;
    return finPeriodo.isValid() && finPeriodo > guardada ? finPeriodo : guardada;
}

// Returns true only when something was written. `leida` is the date the caller saw earlier; if the
// stored one differs by now, the change is refused rather than overwriting another user's. An
// empty `contador` leaves the counter alone.
bool CambiarLiquidacionIVAHastaFecha(TkxConnection& connection, const QDate& leida, const QDate& nueva,
                                     std::optional<int> contador)
{
    const int empresa = CurrentCompany();
    bool escrito = false;
    RunInTransaction(connection, [&] {
        // The company's row stays locked until the commit: a desktop closing
        // at the same time waits here and then finds the date moved
        // (SQLite's write transaction holds the whole database).
        const QString bloqueo = connection.Dialect().ForUpdate();
        if (!bloqueo.isEmpty())
            KxPreparedRows(connection, QStringLiteral("SELECT ID FROM Empresa WHERE ID = :ID") + bloqueo,
                           {{QStringLiteral("ID"), Variant(empresa)}});
        // Read after the row lock, so that the comparison below sees what a concurrent closing has
        // committed.
        masters::TqzParametrosEmpresa parametros(&connection, empresa);
        masters::TListaParametros& lista = parametros.Lista();
        const QDate guardada = masters::ParametroToDate(lista.Value(kHastaFecha));
        if (guardada != leida)
            throw EStop(QStringLiteral("La fecha de cierre del periodo IVA ha cambiado mientras tanto (ahora: %1). "
                                       "Vuelva a abrir la ventana.")
                            .arg(guardada.isValid() ? FechaCorta(guardada) : QStringLiteral("sin fecha")));
        const int ultimo = lista.Integer<int>(kContador, 0);
        const bool cambiaFecha = guardada != nueva;
        const bool cambiaContador = contador && *contador != ultimo;
        // Leaves only the lambda: nothing is saved or audited, and `escrito` stays false.
        if (!cambiaFecha && !cambiaContador) return;
        if (cambiaFecha) {
            // Clearing the date counts as reopening, just like moving it back; a first date counts
            // as closing. Each direction has its own permission, checked before anything is saved.
            const bool adelante = nueva.isValid() && (!guardada.isValid() || nueva > guardada);
            if (adelante && !TienePermisoPeriodoIVA(kPermisoCerrarPeriodoIVA))
                throw EStop(QStringLiteral("No tiene permiso para cerrar el periodo de IVA"));
            if (!adelante && !TienePermisoPeriodoIVA(kPermisoReabrirPeriodoIVA))
                throw EStop(QStringLiteral("No tiene permiso para reabrir el periodo de IVA declarado"));
            lista.SetValue(kHastaFecha, TextoFecha(nueva));
        }
        // Built from the values read before the change, so the audit text holds old and new; the
        // date part appears even when only the counter moves.
        QString comentario = QStringLiteral("%1: %2 -> %3").arg(kHastaFecha, TextoFecha(guardada), TextoFecha(nueva));
        if (cambiaContador) {
            lista.SetValue(kContador, QString::number(*contador));
            comentario += QStringLiteral("; %1: %2 -> %3").arg(kContador).arg(ultimo).arg(*contador);
        }
        parametros.Save();
        // The audit row goes with the change, on its transaction.
        TAuditComponent auditoria;
        auditoria.Device = Session().WorkstationName;
        auditoria.SetConnection(&connection);
        auditoria.LogDataChange(empresa, CurrentUserNumber(), true, comentario, QString::number(empresa),
                                QStringLiteral("Empresa"), 1);
        escrito = true;
    });
    return escrito;
}

// With 31/03 stored, a period ending 31/03 is a repetition, 30/06 is new and 28/02 is earlier.
// Equality is tested first, because the `>=` that follows would also accept it. With no stored
// date the declaration is new.
TModoDeclaracion340 ModoDeclaracion340(const QDate& hasta, const QDate& finPeriodo)
{
    if (hasta.isValid() && finPeriodo == hasta) return TModoDeclaracion340::Repeticion;
    if (!hasta.isValid() || finPeriodo >= hasta) return TModoDeclaracion340::Nueva;
    return TModoDeclaracion340::Anterior;
}

// With 7 as the last number, a repetition keeps 7 and a new declaration takes 8. An earlier period
// gets 0, the value ComprobarNumeroDeclaracion340 refuses.
int NumeroDeclaracion340(TModoDeclaracion340 modo, int ultimo)
{
    switch (modo) {
    case TModoDeclaracion340::Repeticion: return ultimo;
    case TModoDeclaracion340::Nueva: return ultimo + 1;
    case TModoDeclaracion340::Anterior: break;
    }
    return 0;
}

QString PreguntaRepetirDeclaracion340(const QDate& hasta)
{
    return QStringLiteral("Anteriormente ya ha realizado una declaración de facturas hasta el: \"") + FechaCorta(hasta) +
           QStringLiteral("\" ¿Desea volver a repetir la declaración?");
}

void ComprobarNumeroDeclaracion340(int numero)
{
    if (numero == 0) throw EStop(QStringLiteral("El valor de Nº Declaración no puede ser 0"));
}

int UltimaDeclaracion340(TkxConnection& connection)
{
    const std::optional<int64_t> valor =
        masters::ParametroToInteger(masters::GetParametroEmpresa(&connection, CurrentCompany(), kContador));
    // A counter without a value reads as 0, so the first new declaration is number 1.
    return valor ? static_cast<int>(*valor) : 0;
}

void GuardarDeclaracion340(TkxConnection& connection, TModoDeclaracion340 modo, const QDate& leida, int numero,
                           const QDate& finPeriodo)
{
    // A repetition or an earlier period leaves date and counter as they are. For a new one both
    // move in a single transaction, so the number cannot advance without its date.
    if (modo != TModoDeclaracion340::Nueva) return;
    CambiarLiquidacionIVAHastaFecha(connection, leida, finPeriodo, numero);
}

// Amount of `compensar` that can be used, capped at the VAT due. With 1000 accrued and 600
// deductible, 400 is due: 500 to compensate applies 400, and 150 applies 150. Nothing applies when
// the difference is zero or negative.
Money CompensacionAplicada(Money devengado, Money deducible, Money compensar)
{
    const Money diferencia = devengado - deducible;
    if (diferencia <= Money()) return Money();
    return compensar > diferencia ? diferencia : compensar;
}

// Replaces whatever lines `asiento` held. With 1000, 600 and 150 to compensate: debit 1000 and
// credit 600 clear the two VAT accounts, credit 400 records the debt, then credit 150 and debit
// 150 move the compensation from the debtor to the creditor account. Both sides total 1150, and
// 250 remains payable.
void LineasAsientoLiquidacionIVA(accounting::TAsiento& asiento, const QDate& fecha,
                                 const TCuentasLiquidacionIVA& cuentas, Money devengado, Money deducible,
                                 Money compensar, const QString& concepto)
{
    asiento.Clear();
    asiento.SetFecha(fecha);
    auto linea = [&](const QString& cuenta, QChar signo, Money importe) {
        accounting::TLineaAsiento* l = asiento.AddLinea();
        l->Cuenta = cuenta;
        l->Signo = signo;
        l->Importe = importe;
        l->Concepto = concepto;
    };
    linea(cuentas.IVARepercutido, u'D', devengado);
    linea(cuentas.IVASoportado, u'H', deducible);
    const Money diferencia = devengado - deducible;
    if (diferencia > Money()) {
        linea(cuentas.AcreedorPorIVA, u'H', diferencia);
        const Money aplicada = CompensacionAplicada(devengado, deducible, compensar);
        if (!aplicada.IsZero()) {
            linea(cuentas.DeudorPorIVA, u'H', aplicada);
            linea(cuentas.AcreedorPorIVA, u'D', aplicada);
        }
    } else {
        // The sign is turned so the debit is positive: 600 accrued against 1000 deductible debits
        // 400 to the debtor account. An exact tie also comes here and adds a line of 0.
        linea(cuentas.DeudorPorIVA, u'D', -diferencia);
    }
}

accounting::TAsientoContabilizado ContabilizarLiquidacionIVA(TkxConnection& connection, const QDate& fecha,
                                                             const TCuentasLiquidacionIVA& cuentas, Money devengado,
                                                             Money deducible, Money compensar,
                                                             const QString& concepto)
{
    accounting::TAsiento asiento;
    LineasAsientoLiquidacionIVA(asiento, fecha, cuentas, devengado, deducible, compensar, concepto);
    accounting::TAsientoContabilizado resultado;
    RunInTransaction(connection, [&] {
        // The engine works on the connection of the open transaction, so the entry's writes belong
        // to it.
        accounting::TNURAsiento motor(nullptr, &connection);
        motor.ContabilizarEnEmpresa(0, asiento, 0, QString(), resultado);
    });
    return resultado;
}

} // namespace tax

namespace tax {

QString ParteNombreFichero(const QString& texto)
{
    QString limpio;
    // Control characters and those that Windows forbids in file names each become one underscore,
    // so a slash in a company name cannot act as a folder separator: "A/B" gives "A_B".
    for (const QChar c : texto)
        limpio += c.unicode() < 0x20 || QStringLiteral("/\\:*?\"<>|").contains(c) ? QChar(u'_') : c;
    return limpio;
}

QString NombreFichero303(const QString& carpeta, const QString& ejercicio, const QString& periodo, const QString& empresa)
{
    // Trailing separators are dropped because one is added below: "C:/iva/" with 2024, 1T and
    // "A/B" gives "C:/iva/IVA 303_2024_1T_A_B.txt".
    QString base = carpeta.trimmed();
    while (base.size() > 1 && (base.endsWith(u'/') || base.endsWith(u'\\'))) base.chop(1);
    return base + QStringLiteral("/IVA 303_") + ParteNombreFichero(ejercicio) + u'_' + ParteNombreFichero(periodo) + u'_' +
           ParteNombreFichero(empresa) + QStringLiteral(".txt");
}

void EscribirFichero303(const QString& fichero, const QString& texto)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failure
    // leaves an earlier file intact. A failed write also makes commit return false, which is why
    // the error is checked there.
    QSaveFile f(fichero);
    if (!f.open(QIODevice::WriteOnly)) throw EStop(fichero + QStringLiteral(": ") + f.errorString());
    f.write(ToWindows1252(texto));
    if (!f.commit()) throw EStop(fichero + QStringLiteral(": ") + f.errorString());
}

} // namespace tax

namespace tax {

namespace {

class TListaIncidencias : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

protected:
    void DefineFields() override
    {
        // The size of 100 goes with the cut in AnadirIncidencia; change both together.
        TField* incidencia = AddStringField(QStringLiteral("Incidencia"), 100);
        incidencia->SetDisplayLabel(QStringLiteral("Inciencia"));
        incidencia->SetDisplayWidth(50);
        TField* fecha = AddDateTimeField(QStringLiteral("Fecha"));
        fecha->SetDisplayLabel(QStringLiteral("Fecha"));
        fecha->SetAlignment(Qt::AlignCenter);
        AddSmallintField(QStringLiteral("Libro"))->SetDisplayLabel(QStringLiteral("Libro"));
        AddSmallintField(QStringLiteral("Ejercicio"))->SetDisplayLabel(QStringLiteral("Ejercicio"));
        AddIntegerField(QStringLiteral("Numero"))->SetDisplayLabel(QStringLiteral("Nº Registro"));
    }
};

} // namespace

TkxMemoryDataSet* CrearListaIncidencias(QObject* owner)
{
    auto* lista = CreateMemoryDataComponent<TListaIncidencias>(owner, QStringLiteral("ListaIncidencias"));
    // Opened here so that AnadirIncidencia can append straight away.
    lista->DataSet()->Open();
    return lista->DataSet();
}

void AnadirIncidencia(TkxMemoryDataSet* lista, int ejercicio, int libro, const QString& texto, const QDateTime& fecha,
                      int numero)
{
    lista->Append();
    // Longer texts are cut to the field's 100 characters.
    lista->FieldByName(QStringLiteral("Incidencia"))->SetAsString(texto.left(100));
    lista->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(fecha);
    lista->FieldByName(QStringLiteral("Libro"))->SetAsInteger(libro);
    lista->FieldByName(QStringLiteral("Ejercicio"))->SetAsInteger(ejercicio);
    lista->FieldByName(QStringLiteral("Numero"))->SetAsInteger(numero);
    lista->Post();
}

// Returns a reference to the one stored function, so assigning to the result installs the display.
// Being a local static, it is built on first use and can be set during start-up from other units.
std::function<void(TkxMemoryDataSet* lista)>& MostrarIncidenciasHook()
{
    static std::function<void(TkxMemoryDataSet*)> hook;
    return hook;
}

void MostrarIncidencias(TkxMemoryDataSet* lista)
{
    // With no hook installed the call does nothing; invoking an empty std::function would throw.
    if (MostrarIncidenciasHook()) MostrarIncidenciasHook()(lista);
}

} // namespace tax
