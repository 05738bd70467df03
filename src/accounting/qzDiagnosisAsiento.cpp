/*
 * Checks accounting entries and runs the operations that depend on those checks: passing drafts to
 * the journal, deleting an entry and changing the fiscal data of its invoice. TqzDiagnosisAsiento
 * walks the header and lines it is bound to, collects errors, and keeps the years, accounts and
 * centres it has read in caches for one company. The bulk pass reads entries in batches and gives
 * the checker a range of line records for each. Deletion and fiscal changes share one set of
 * components, switch to the requested company while they run and make their refusals before they
 * write to the invoices.
 */
#include "accounting/qzDiagnosisAsiento.h"

#include "accounting/dmZEVAnalitica.h"
#include "accounting/dmZEVAsientos.h"
#include "accounting/dmZEVEjercicios.h"
#include "accounting/dmZEVFacturas.h"
#include "accounting/zevUtils.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QSet>
#include <QSet>
#include <algorithm>
#include <optional>

namespace accounting {

namespace {

const QString kDxEjercicio = QStringLiteral("Ejercicio");
const QString kDxNumero = QStringLiteral("Numero");
const QString kDxLinea = QStringLiteral("Linea");
const QString kDxEstado = QStringLiteral("Estado");

// The check kinds.
constexpr int kDxCompleta = 0;   // Diagnosticar
// The check for an entry that leaves the journal. Unlike the other two it also writes: when it
// finds no error, it removes the bank-reconciliation links of the lines.
constexpr int kDxBorrador = 1;   // DiagnosticarBorrador
// Covers the entry type, period, centres, decimals, sides and balance, but neither the year's
// state nor the existence or locks of the accounts.
constexpr int kDxEstructura = 2; // DiagnosticarEstructura

// Entries marked between two commits of a bulk run outside a transaction.
constexpr int kDxAsientosPorLote = 250;

// Year first, then number: the key is matched by position with the field list in DxAbrirLineas.
Variant DxClaveAsiento(int ejercicio, int numero) { return VarArrayOf({Variant(ejercicio), Variant(numero)}); }

QString DxFecha(const QDate& date) { return DateToShortText(date); }

QDate DxFechaDe(const TField* f) { return f->IsNull() ? QDate() : f->AsDateTime().date(); }

// The lines of an entry in line order.
void DxAbrirLineas(TdcZEVAsientosLin& lineas, int ejercicio, int numero)
{
    // Fields, values and operators are three parallel lists, so adding a condition means extending
    // all of them.
    lineas.SelectWhere({kDxEjercicio, kDxNumero}, 0, kDxLinea, DxClaveAsiento(ejercicio, numero),
                       VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
}

// The open company is `empresa` while the object lives; the user's group
// must be allowed to work in it (the framework's company check), else the
// switch is refused with the check's message. The former company comes
// back on every path.
class TDxEmpresaTemporal {
public:
    // If the check refuses, the constructor throws and the destructor does not run, which is right
    // because the company has not been changed yet. An `empresa` of 0 or less means the company
    // already open.
    explicit TDxEmpresaTemporal(int empresa) : m_anterior(CurrentCompany())
    {
        if (empresa <= 0 || empresa == m_anterior) return;
        const QString rechazo = DataActionRefusal(TkxDataAction::Edit, nullptr, empresa);
        if (!rechazo.isEmpty()) throw EStop(rechazo);
        Session().CurrentCompany = empresa;
    }
    // Runs also when no switch was made; it then sets the same value again.
    ~TDxEmpresaTemporal() { Session().CurrentCompany = m_anterior; }
    TDxEmpresaTemporal(const TDxEmpresaTemporal&) = delete;
    TDxEmpresaTemporal& operator=(const TDxEmpresaTemporal&) = delete;

private:
    int m_anterior;
};

// The data set's controls disabled while the object lives.
class TDxSinControles {
public:
    // Comprobar holds this in an optional, so that it can give the controls back before the end of
    // its own scope.
    explicit TDxSinControles(TkxDataComponent* dc) : m_dc(dc) { m_dc->DisableControls(); }
    ~TDxSinControles() { m_dc->EnableControls(); }
    TDxSinControles(const TDxSinControles&) = delete;
    TDxSinControles& operator=(const TDxSinControles&) = delete;

private:
    TkxDataComponent* m_dc;
};

QString DxMensajeSII(const TdcZEVFacturasCab& factura)
{
    return QStringLiteral("No es posible continuar porque la factura ") +
           factura.FieldByName(QStringLiteral("Documento"))->AsString() +
           QStringLiteral(" ya esta presentada al Sistema SII");
}

// The invoice was submitted to the SII: a state other than 0 or a secure
// verification code.
bool DxPresentadaSII(const TdcZEVFacturasCab& factura)
{
    return factura.FieldByName(QStringLiteral("SII_Estado"))->AsInteger() != 0 ||
           !factura.FieldByName(QStringLiteral("SII_CSV"))->AsString().isEmpty();
}

// The line's invoice in the book, by GetClaveFactura; none when the line
// carries no invoice (FacturaNumero null or 0) or a book other than 1 and 2.
std::optional<Variant> DxClaveFactura(const TdcZEVAsientosLin& lineas)
{
    const TField* numero = lineas.FieldByName(QStringLiteral("FacturaNumero"));
    if (numero->IsNull() || numero->AsInteger() == 0 || lineas.GetLibroFactura() < 0) return std::nullopt;
    Variant clave;
    lineas.GetClaveFactura(clave);
    return clave;
}

// The document check of the deletion and of the change of fiscal data.
void DxComprobarDocumento(const TdcZEVAsientosCab& cabecera, const QString& documento, int numero, const QString& accion)
{
    // A blank document skips the check. Otherwise both sides are compared without surrounding
    // blanks, while the message shows the document as it was passed.
    const QString doc = documento.trimmed();
    if (doc.isEmpty()) return;
    if (doc == cabecera.FieldByName(QStringLiteral("OrigenDocumento"))->AsString().trimmed()) return;
    // Only the verb goes through arg(); the number and the document are joined afterwards, so a
    // percent sign in the document is not taken for a place marker.
    throw EStop(QStringLiteral("No es posible %1 el asiento: ").arg(accion) + QString::number(numero) +
                QStringLiteral(" porque no esta vinculado con el documento ") + documento);
}

} // namespace

// ------------------------------------------------------------ errors

QString NombreTipoError(uint8_t tipo)
{
    // Kinds 5 and 13 have no text and fall to the default, as does everything above 17.
    switch (tipo) {
    case 0: return QStringLiteral("Asiento Descuadrado");
    case 1: return QStringLiteral("Asiento Incompleto");
    case 2: return QStringLiteral("Subcuenta Incorrecta");
    case 3: return QStringLiteral("Cuenta Nivel superior no existe");
    case 4: return QStringLiteral("Subcuenta no existe");
    case 6: return QStringLiteral("Asiento con Fecha Incorrecta");
    case 7: return QStringLiteral("Asiento con Fecha Protegida");
    case 8: return QStringLiteral("Ejercicio no existe");
    case 9: return QStringLiteral("Ejercicio cerrado");
    case 10: return QStringLiteral("Centro no existe");
    case 11: return QStringLiteral("Cuenta NO Analitica con Centro");
    case 12: return QStringLiteral("Cuenta Analitica Falta Centro");
    case 14: return QStringLiteral("Signo Incorrecto (D/H)");
    case 15: return QStringLiteral("Cuenta Bloqueada");
    case 16: return QStringLiteral("Tipo Asiento Incorrecto");
    case 17: return QStringLiteral("Número de decimales Incorrecto");
    default: return QStringLiteral("Indefinido");
    }
}

QString TAsientoErrorItem::Mensaje() const
{
    // From 20 on, the text is the whole message and the kind adds nothing. Below that the kind's
    // name comes first: kind 9 with the text 2024 reads "Ejercicio cerrado:  2024".
    if (TipoError >= 20) return Texto.isEmpty() ? QStringLiteral("Indefinido") : Texto;
    const QString nombre = NombreTipoError(TipoError);
    return Texto.isEmpty() ? nombre : nombre + QStringLiteral(":  ") + Texto;
}

void TAsientoErrorColeccion::Add(uint8_t tipo, const QVariantList& clave, const QString& texto)
{
    // Errors beyond kMaximo are dropped without notice. The list is then not empty, so the entry
    // still counts as wrong, but the count is no longer the number of errors found.
    if (Count() < kMaximo) m_items.append({tipo, clave, texto});
}

// ------------------------------------------------------------ the check

struct TqzDiagnosisAsiento::TDatos {
    // Filled only when the caller gave no connection; conexion is the one to use in either case.
    std::unique_ptr<TkxConnection> propia;
    TkxConnection* conexion = nullptr;
    TdcZEVEjercicios* ejercicios = nullptr;
    TdcZEVCentros* centros = nullptr;
    // An account's lock date (null: not locked), read on first use.
    TkxQuery* cuenta = nullptr;
    TkxQuery* borrarConciliacion = nullptr;

    // A year that does not exist is cached too, with existe false and the other members at their
    // defaults, so it is not looked up again until the cache is emptied.
    struct TEjercicio {
        bool existe = false;
        int estado = 0;
        QDate apertura, cierre, protegido;
    };
    struct TCuenta {
        bool existe = false;
        // Invalid when the account has no lock date; test it before comparing.
        QDateTime bloqueo;
    };
    QHash<int, TEjercicio> cacheEjercicios;
    QHash<QString, TCuenta> cacheCuentas;
    QHash<QString, bool> cacheCentros;
    // The company the three caches belong to; their keys do not include it. The starting -1 stands
    // for no company.
    int cacheEmpresa = -1;

    // Clearing and stamping the company go together: entries added from here on belong to the
    // company open now.
    void Vaciar()
    {
        cacheEjercicios.clear();
        cacheCuentas.clear();
        cacheCentros.clear();
        cacheEmpresa = CurrentCompany();
    }

    // The result refers to a place inside the hash. It stays good until the cache is emptied or
    // another year is added, so do not keep it across such a call.
    const TEjercicio& Ejercicio(int ejercicio)
    {
        auto it = cacheEjercicios.constFind(ejercicio);
        if (it != cacheEjercicios.cend()) return *it;
        TEjercicio e;
        e.existe = ejercicios->SelectByPK(Variant(ejercicio));
        if (e.existe) {
            e.estado = ejercicios->FieldByName(kDxEstado)->AsInteger();
            e.apertura = DxFechaDe(ejercicios->FieldByName(QStringLiteral("FechaApertura")));
            e.cierre = DxFechaDe(ejercicios->FieldByName(QStringLiteral("FechaCierre")));
            e.protegido = DxFechaDe(ejercicios->FieldByName(QStringLiteral("FechaProtegido")));
        }
        return *cacheEjercicios.insert(ejercicio, e);
    }

    const TCuenta& Cuenta(const QString& codigo)
    {
        auto it = cacheCuentas.constFind(codigo);
        if (it != cacheCuentas.cend()) return *it;
        TCuenta c;
        // A blank code is stored as not existing without a query.
        if (!codigo.trimmed().isEmpty()) {
            cuenta->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
            cuenta->ParamByName(QStringLiteral("PARAM_CUENTA")).SetAsString(codigo);
            RerunQuery(*cuenta);
            c.existe = !cuenta->IsEmpty();
            if (c.existe && !cuenta->Fields()[0]->IsNull()) c.bloqueo = cuenta->Fields()[0]->AsDateTime();
            cuenta->Close();
        }
        return *cacheCuentas.insert(codigo, c);
    }

    // The accounts of `codigos` and their higher levels not met yet, read
    // together; those not found exactly as written are left to Cuenta.
    TkxQuery* cuentas = nullptr;
    // Each code is followed upwards through GetCuentaPadre, so that the checks on the higher
    // levels find their accounts cached as well. Codes already cached are not read again, and when
    // nothing is missing no query runs.
    void LeerCuentas(const QSet<QString>& codigos)
    {
        // Without this, accounts of the company open now would be mixed with those cached for the
        // former one.
        if (cacheEmpresa != CurrentCompany()) Vaciar();
        QSet<QString> faltan;
        for (const QString& codigo : codigos)
            for (QString c = codigo; !c.isEmpty(); c = GetCuentaPadre(c))
                if (!c.trimmed().isEmpty() && !cacheCuentas.contains(c)) faltan.insert(c);
        if (faltan.isEmpty()) return;
        if (!cuentas) {
            // Created on first use and without a parent, so the checker's destructor has to delete
            // it.
            cuentas = new TkxQuery();
            cuentas->SetConnection(conexion);
            cuentas->SetSQL({QStringLiteral("SELECT Cuenta, FechaBloqueo FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND ") +
                             conexion->Dialect().InTextList(QStringLiteral("Cuenta"), QStringLiteral(":PARAM_CUENTAS"))});
        }
        cuentas->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        cuentas->ParamByName(QStringLiteral("PARAM_CUENTAS"))
            .SetAsString(conexion->Dialect().TextListValue(QStringList(faltan.cbegin(), faltan.cend())));
        RerunQuery(*cuentas);
        for (cuentas->First(); !cuentas->Eof(); cuentas->Next()) {
            const QString codigo = cuentas->Fields()[0]->AsString();
            // The database may compare text more loosely than QString does, for instance ignoring
            // case. Only a code equal to one that was asked for may become a cache key.
            if (!faltan.contains(codigo)) continue;
            TCuenta c;
            c.existe = true;
            if (!cuentas->Fields()[1]->IsNull()) c.bloqueo = cuentas->Fields()[1]->AsDateTime();
            cacheCuentas.insert(codigo, c);
        }
        cuentas->Close();
    }

    // Both answers are cached, so an unknown centre repeated on many lines is looked up once.
    bool Centro(const QString& codigo)
    {
        auto it = cacheCentros.constFind(codigo);
        if (it != cacheCentros.cend()) return *it;
        return *cacheCentros.insert(codigo, centros->SelectByPK(Variant(codigo)));
    }
};

TqzDiagnosisAsiento::TqzDiagnosisAsiento(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->conexion = connection;
    if (!d->conexion) {
        d->propia = std::make_unique<TkxConnection>();
        d->propia->SetMode(1); // reads only
        d->conexion = d->propia.get();
    }
    d->ejercicios = CreateDataComponent<TdcZEVEjercicios>(this, d->conexion);
    d->ejercicios->DisableControls();
    d->centros = CreateDataComponent<TdcZEVCentros>(this, d->conexion);
    d->centros->DisableControls();
    d->cuenta = new TkxQuery(this);
    d->cuenta->SetConnection(d->conexion);
    d->cuenta->SetSQL({QStringLiteral("SELECT FechaBloqueo FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA")});
    d->borrarConciliacion = new TkxQuery(this);
    d->borrarConciliacion->SetConnection(d->conexion);
    // The line numbers travel as one list parameter, so the same prepared statement serves lists
    // of different length.
    d->borrarConciliacion->SetSQL(
        {QStringLiteral("DELETE FROM BancosMovimientosConciliacion WHERE Empresa = :PARAM_EMPRESA AND AsientoEjercicio = "
                        ":PARAM_EJERCICIO AND AsientoNumero = :PARAM_NUMERO AND ") +
         d->conexion->Dialect().InIntegerList(QStringLiteral("AsientoLinea"), QStringLiteral(":PARAM_LINEAS"))});
}

// These objects are mostly QObject children, but children left over are deleted by the QObject
// base, which runs after the member `d`, and any connection it owns, has gone. Hence the explicit
// deletes. `cuentas` may still be null, which delete accepts.
TqzDiagnosisAsiento::~TqzDiagnosisAsiento()
{
    // The components and queries go before the connection they run on.
    delete d->cuenta;
    delete d->cuentas;
    delete d->borrarConciliacion;
    delete d->ejercicios;
    delete d->centros;
}

// Needed by a caller that keeps the cache between checks: until it is emptied, years, accounts and
// centres stay as they were first read.
void TqzDiagnosisAsiento::VaciarCache() { d->Vaciar(); }

bool TqzDiagnosisAsiento::Diagnosticar(bool lanzar) { return Comprobar(kDxCompleta, lanzar); }
bool TqzDiagnosisAsiento::DiagnosticarBorrador(bool lanzar) { return Comprobar(kDxBorrador, lanzar); }
bool TqzDiagnosisAsiento::DiagnosticarEstructura(bool lanzar) { return Comprobar(kDxEstructura, lanzar); }

// Cabecera must stand on the entry and Lineas hold its lines. The full check runs every step; the
// draft check looks at the year's state and dates and at account locks; the structural one at
// type, period, centres, decimals, sides and totals. With `lanzar` the first error is thrown as
// EStop, otherwise all are gathered and the answer is false. The walk moves Lineas and does not
// return it to its former record.
bool TqzDiagnosisAsiento::Comprobar(int tipo, bool lanzar)
{
    if (!Cabecera || !Lineas) throw EkxException(QStringLiteral("La diagnosis de asientos no tiene cabecera o líneas"));
    std::optional<TkxBusyStatus> reloj;
    if (MostrarReloj) reloj.emplace(StatusTextHook() ? StatusTextHook()() : QString());

    // 1. The list is cleared; the year of the entry is read.
    m_errores.Clear();
    // Kept only when the caller asked for it and the company is still the same.
    if (!MantenerCache || d->cacheEmpresa != CurrentCompany()) d->Vaciar();
    std::optional<TDxSinControles> sinControles;
    // With `lanzar` this does not return, so the steps after a failed one do not run. The list was
    // cleared above, so the last item is then the error just added. Without it, one entry can
    // gather several errors.
    const auto error = [&](uint8_t kind, const QVariantList& clave, const QString& texto) {
        m_errores.Add(kind, clave, texto);
        if (!lanzar) return;
        sinControles.reset(); // the line controls work again before the stop
        throw EStop(m_errores.Item(m_errores.Count() - 1).Mensaje());
    };

    const int ejercicio = Cabecera->FieldByName(kDxEjercicio)->AsInteger();
    const int numero = Cabecera->FieldByName(kDxNumero)->AsInteger();
    const QVariantList claveCab{ejercicio, numero};
    const QDate fecha = DxFechaDe(Cabecera->FieldByName(QStringLiteral("Fecha")));
    // Lock dates are compared with the start of the entry's day. An account locked on the 10th at
    // 00:00 is refused for an entry of the 10th and accepted for one of the 11th.
    const QDateTime fechaHora(fecha, QTime(0, 0));
    const int tipoAsiento = Cabecera->FieldByName(QStringLiteral("Tipo"))->AsInteger();
    // A reference into the cache: nothing may empty the cache or ask for another year while it is
    // in use.
    const TDatos::TEjercicio& year = d->Ejercicio(ejercicio);

    if (year.existe) {
        // 2. The year's state, range and protected date.
        if (tipo == kDxCompleta || tipo == kDxBorrador) {
            if (year.estado != 0) error(9, claveCab, QString::number(ejercicio));
            // Both limits belong to the year: an entry dated on the opening or on the closing day
            // passes.
            if (fecha < year.apertura || fecha > year.cierre)
                error(6, claveCab,
                      QStringLiteral("La fecha no esta en los límites establecidos para el ejercicio ") +
                          QString::number(ejercicio));
            // The protected date itself is included: with 31 March protected, an entry of 31 March
            // fails and one of 1 April passes.
            if (year.protegido.isValid() && year.protegido >= fecha) error(7, claveCab, QString());
        }
        // 3. The type's date and the period.
        if (tipo == kDxCompleta || tipo == kDxEstructura) {
            // Type 0 must fall on the opening date and type 2 on the closing date. Type 1 has no
            // fixed date here, and any other value is an error.
            if (tipoAsiento == 0 && fecha != year.apertura)
                error(6, claveCab, QStringLiteral("El Asiento de apertura debe tener la fecha ") + DxFecha(year.apertura));
            else if (tipoAsiento == 2 && fecha != year.cierre)
                error(6, claveCab, QStringLiteral("El Asiento de cierre debe tener la fecha ") + DxFecha(year.cierre));
            else if (tipoAsiento < 0 || tipoAsiento > 2)
                error(16, claveCab, Cabecera->FieldByName(QStringLiteral("Tipo"))->AsString());
            // The period worked out from type and dates must equal the stored Mes while it is
            // below 14. From 14 on, the period itself is reported as wrong, whatever Mes holds.
            const int periodo = GetPeriodoAsiento(tipoAsiento, year.cierre, year.apertura, fecha);
            TField* mes = Cabecera->FieldByName(QStringLiteral("Mes"));
            if (periodo < 14 && periodo != mes->AsInteger())
                error(6, claveCab, QStringLiteral("Mes Asiento Incorrecto ") + mes->AsString());
            else if (periodo >= 14)
                error(6, claveCab, QStringLiteral("Mes Asiento Incorrecto ") + QString::number(periodo));
        }
    } else if (tipo != kDxBorrador) {
        // 4. No year.
        error(8, claveCab, QString::number(ejercicio));
    }

    // 5. The lines.
    const masters::TqzRegistroEmpresaActiva& empresa = masters::RegistroEmpresaActiva();
    const bool analitica = empresa.ContableAnaliticaActivada;
    const int decimales = empresa.Decimales;
    TField* fLinea = Lineas->FieldByName(kDxLinea);
    TField* fCuenta = Lineas->FieldByName(QStringLiteral("Cuenta"));
    TField* fCuentaError = Lineas->FieldByName(QStringLiteral("CuentaError"));
    TField* fCentro = Lineas->FieldByName(QStringLiteral("Centro"));
    TField* fImporte = Lineas->FieldByName(QStringLiteral("Importe"));
    TField* fSigno = Lineas->FieldByName(QStringLiteral("Signo"));
    int lineas = 0;
    Money debe, haber;
    QList<int> lineasVistas;
    // Switched off for the walks below and on again right after them, or by the error lambda just
    // before it throws.
    sinControles.emplace(Lineas);
    // Every record of Lineas, or the range the passing to the journal set.
    const bool enRango = m_rangoLineas;
    // A range whose end lies before its start means an entry without lines; the bulk pass gives 1
    // to 0 for that.
    const bool conLineas = Lineas->GetActive() && !Lineas->IsEmpty() && (!enRango || m_lineasHasta >= m_lineasDesde);
    const auto primera = [&] {
        // Record numbers count over everything Lineas has loaded. With a range of 4 to 6 the walk
        // starts at record 4 and stops on reaching 7, so the lines of one entry must lie together.
        if (enRango) Lineas->DataSet()->SetRecNo(m_lineasDesde);
        else Lineas->First();
    };
    const auto enLineas = [&] { return !Lineas->Eof() && (!enRango || Lineas->DataSet()->RecNo() <= m_lineasHasta); };
    // The accounts the lines name, with their levels, read together for
    // the checks below (a customer's script on the lines sees them walked
    // once, as before).
    if (conLineas && (tipo == kDxCompleta || tipo == kDxBorrador) && !Lineas->HasCustomEvents()) {
        QSet<QString> cuentas;
        for (primera(); enLineas(); Lineas->Next()) cuentas.insert(fCuenta->AsString());
        d->LeerCuentas(cuentas);
    }
    if (conLineas) {
        for (primera(); enLineas(); Lineas->Next()) {
            ++lineas;
            const QVariantList clave{ejercicio, numero, fLinea->AsInteger()};
            const QString cuenta = fCuenta->AsString();
            // a. The sub-account's shape.
            if (tipo == kDxCompleta && !IsSubcuenta(cuenta)) {
                if (!cuenta.isEmpty()) error(2, clave, cuenta);
                else error(4, clave, fCuentaError->AsString());
            }
            // b. The account and its higher levels exist and are not locked.
            if (tipo == kDxCompleta || tipo == kDxBorrador) {
                // A missing account is reported by the full check only; the draft check lets it
                // pass and looks just at the locks. A locked account is reported by both.
                const auto verificar = [&](const QString& codigo, uint8_t noExiste, const QString& detalle) {
                    const TDatos::TCuenta& c = d->Cuenta(codigo);
                    if (!c.existe) {
                        if (tipo == kDxCompleta) error(noExiste, clave, detalle);
                    } else if (c.bloqueo.isValid() && c.bloqueo >= fechaHora) {
                        error(15, clave, codigo);
                    }
                };
                verificar(cuenta, 4, cuenta.isEmpty() ? fCuentaError->AsString() : cuenta);
                // Climbs one level at a time until there is no parent, so a lock on a higher level
                // stops the entry just as one on the sub-account does.
                for (QString padre = GetCuentaPadre(cuenta); !padre.isEmpty(); padre = GetCuentaPadre(padre))
                    verificar(padre, 3, padre);
            }
            // c. Centres, decimals and side.
            if (tipo == kDxCompleta || tipo == kDxEstructura) {
                const QString centro = fCentro->AsString();
                if (analitica) {
                    const bool deAnalitica = IsCuentaAnalitica(cuenta);
                    // An analytic account needs a centre and any other account must have none.
                    // This pairing is tested only when the company has analytic accounting
                    // switched on.
                    if (deAnalitica && centro.isEmpty()) error(12, clave, cuenta);
                    else if (!deAnalitica && !centro.isEmpty()) error(11, clave, centro);
                }
                // An unknown centre is reported even when analytic accounting is off.
                if (!centro.isEmpty() && !d->Centro(centro)) error(10, clave, centro);
                const Money importe = fImporte->AsCurrency();
                // An amount must be unchanged by rounding to the company's decimals: with 2
                // decimals 10.12 passes and 10.125 does not.
                if (RoundCurr(decimales, importe) != importe) error(17, clave, importe.ToSqlText());
                const QString signo = fSigno->AsString();
                // An amount with any other side goes into neither total.
                if (signo == QLatin1String("D")) debe += importe;
                else if (signo == QLatin1String("H")) haber += importe;
                else error(14, clave, signo);
            }
            // Gathered during the walk and used after it, so that no link is deleted before every
            // line has been checked.
            if (tipo == kDxBorrador) lineasVistas << fLinea->AsInteger();
        }
    }
    sinControles.reset();

    // 6. The whole entry: at least two lines and balanced, to the last
    // ten-thousandth.
    if (tipo == kDxCompleta || tipo == kDxEstructura) {
        // An entry without lines gives this error but not the next one, since both totals are then
        // zero.
        if (lineas < 2) error(1, claveCab, QString());
        if (debe != haber) error(0, claveCab, QString());
    }

    // The entry leaves the journal: only once every line has passed are the
    // bank-reconciliation links of its lines removed, on the checker's
    // connection (inside the caller's transaction).
    if (tipo == kDxBorrador && m_errores.Count() == 0) {
        // The lines' numbers go as one list, a thousand at a time.
        constexpr qsizetype kLineasPorBorrado = 1000;
        // 2500 lines go in three statements of 1000, 1000 and 500. An entry without lines runs
        // none.
        for (qsizetype desde = 0; desde < lineasVistas.size(); desde += kLineasPorBorrado) {
            QStringList lista;
            for (qsizetype i = desde; i < std::min(lineasVistas.size(), desde + kLineasPorBorrado); ++i)
                lista << QString::number(lineasVistas[i]);
            d->borrarConciliacion->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
            d->borrarConciliacion->ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
            d->borrarConciliacion->ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(numero);
            d->borrarConciliacion->ParamByName(QStringLiteral("PARAM_LINEAS"))
                .SetAsString(d->conexion->Dialect().TextListValue(lista));
            d->borrarConciliacion->ExecSQL();
        }
    }
    return m_errores.Count() == 0;
}

namespace {

// When the header already has the state nothing is saved, so a repeated call does not touch the
// record.
void DxMarcar(TdcZEVAsientosCab* cabecera, int estado)
{
    if (!cabecera) throw EkxException(QStringLiteral("La diagnosis de asientos no tiene cabecera"));
    TField* f = cabecera->FieldByName(kDxEstado);
    if (f->AsInteger() == estado) return;
    cabecera->Edit();
    f->SetAsInteger(estado);
    cabecera->Post();
}

} // namespace

// Neither of these two runs a check: the caller must have had a good answer from the matching one
// first.
void TqzDiagnosisAsiento::MarcarDiario() { DxMarcar(Cabecera, 1); }
void TqzDiagnosisAsiento::MarcarBorrador() { DxMarcar(Cabecera, 0); }

// ------------------------------------------------------------ drafts to the journal

struct TqzTraspasoBorradores::TDatos {
    TkxConnection* conexion = nullptr;
    // The record number of each header of the year read, by entry number,
    // and the first and last record of its lines among the lines read.
    QHash<int, int> filas;
    // Both ends are included. Together with `filas` this holds record numbers of the rows loaded
    // now, so the next read makes them useless; LeerCabeceras therefore refills both.
    QHash<int, std::pair<int, int>> rangos;
    TqzDiagnosisAsiento* diagnosis = nullptr;
    TdcZEVAsientosCab* cabecera = nullptr;
    TdcZEVAsientosLin* lineas = nullptr;
};

// The checker is bound for good to the header and line components created here. All three are
// children of this object and share the caller's connection.
TqzTraspasoBorradores::TqzTraspasoBorradores(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->conexion = connection;
    d->diagnosis = new TqzDiagnosisAsiento(this, connection);
    d->cabecera = CreateDataComponent<TdcZEVAsientosCab>(this, connection);
    d->cabecera->DisableControls();
    d->lineas = CreateDataComponent<TdcZEVAsientosLin>(this, connection);
    // The check adds up the amounts by Signo itself and does not read a debit or credit column.
    d->lineas->SetCalcularDebeHaber(false);
    d->lineas->DisableControls();
    d->diagnosis->Cabecera = d->cabecera;
    d->diagnosis->Lineas = d->lineas;
}

TqzTraspasoBorradores::~TqzTraspasoBorradores() = default;

TdcZEVAsientosCab* TqzTraspasoBorradores::Cabecera() const { return d->cabecera; }
TdcZEVAsientosLin* TqzTraspasoBorradores::Lineas() const { return d->lineas; }
TqzDiagnosisAsiento* TqzTraspasoBorradores::Diagnosis() const { return d->diagnosis; }

// Replaces what both components held. `numeros` must not be empty, because an empty IN list is not
// valid SQL; Procesar passes at least the number that made it ask for the year.
void TqzTraspasoBorradores::LeerCabeceras(int ejercicio, const QList<int>& numeros)
{
    // The headers and their lines in one read each, the lines in entry and
    // line order. Company, year and numbers are integers of the program,
    // written into the text.
    QStringList lista;
    for (int n : numeros) lista << QString::number(n);
    // `orden` brings its own leading space, because it follows the closing parenthesis directly.
    const auto leer = [&](TkxDataComponent& dc, const char* tabla, const char* orden) {
        dc.SelectSQL(QStringLiteral("Select * From %1 Where Empresa = %2 AND Ejercicio = %3 AND Numero IN (%4)%5")
                         .arg(QLatin1String(tabla))
                         .arg(CurrentCompany())
                         .arg(ejercicio)
                         .arg(lista.join(u','), QLatin1String(orden)));
        return dc.DataSet();
    };
    // Where each header lies among the rows read, and each entry's lines.
    d->filas.clear();
    TDataSet* ds = leer(*d->cabecera, "ZEVAsientosCab", "");
    TField* numero = ds->FieldByName(kDxNumero);
    // Entries that do not exist get no place in `filas`, which is how Procesar knows to skip them.
    for (ds->First(); !ds->Eof(); ds->Next()) d->filas.insert(numero->AsInteger(), ds->RecNo());
    d->rangos.clear();
    TDataSet* lineas = leer(*d->lineas, "ZEVAsientosLin", " Order By Numero, Linea");
    TField* deLinea = lineas->FieldByName(kDxNumero);
    TField* cuenta = lineas->FieldByName(QStringLiteral("Cuenta"));
    // The accounts the lines name, with their levels, read together for
    // the checks.
    QSet<QString> cuentas;
    // The first line met opens the range of its entry and each later one moves the end. Three
    // lines of entry 10 and two of entry 11 give 1 to 3 and 4 to 5. This holds only because the
    // lines come sorted by Numero.
    for (lineas->First(); !lineas->Eof(); lineas->Next()) {
        cuentas.insert(cuenta->AsString());
        const int recNo = lineas->RecNo();
        auto it = d->rangos.find(deLinea->AsInteger());
        if (it == d->rangos.end()) d->rangos.insert(deLinea->AsInteger(), {recNo, recNo});
        else it->second = recNo;
    }
    // Once these are cached, the check of each entry finds the accounts read here without another
    // query.
    d->diagnosis->d->LeerCuentas(cuentas);
}

// Works on the table directly: the header rows loaded in the component keep their former Estado
// until the next read. The list must not be empty, which holds for the lists Procesar builds.
void TqzTraspasoBorradores::MarcarDiarioEnBloque(int ejercicio, const QList<int>& numeros)
{
    // What MarcarDiario does to each header (Estado 1 and the stamps of a
    // save: a first save copies the creation values), in one statement.
    // The numbers are integers of the program, written into the text.
    QStringList lista;
    for (int n : numeros) lista << QString::number(n);
    TkxQuery q;
    q.SetConnection(d->cabecera->Connection());
    q.SetSQL({QStringLiteral("UPDATE ZEVAsientosCab SET Estado = 1, "
                             "Actualizado = CASE WHEN Actualizado IS NULL THEN FechaCreado ELSE :PARAM_AHORA END, "
                             "ActualizadoPor = CASE WHEN Actualizado IS NULL THEN CreadoPor ELSE :PARAM_USUARIO END "
                             "WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARAM_EJERCICIO AND Numero IN (%1)")
                  .arg(lista.join(u','))});
    q.ParamByName(QStringLiteral("PARAM_AHORA")).SetValue(Variant(CurrentDateTime()));
    q.ParamByName(QStringLiteral("PARAM_USUARIO")).SetAsInteger(CurrentUserNumber());
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    q.ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
    q.ExecSQL();
}

int TqzTraspasoBorradores::ProcesarTodos(const QList<TClaveAsiento>& claves) { return Procesar(claves, false, nullptr); }

// True when no entry had errors, and `error` is then left as it was. Correct entries met before
// the wrong one are still marked.
bool TqzTraspasoBorradores::ProcesarHastaError(const QList<TClaveAsiento>& claves, TAsientoErrorItem& error)
{
    return Procesar(claves, true, &error) == 0;
}

// Returns the number of entries with errors. A key without a header is skipped and not counted.
// Both public methods end here and differ only in whether the first wrong entry stops the run.
int TqzTraspasoBorradores::Procesar(const QList<TClaveAsiento>& claves, bool pararEnError, TAsientoErrorItem* primero)
{
    TqzDiagnosisAsiento& diagnosis = *d->diagnosis;
    diagnosis.MostrarReloj = false;
    // Years, accounts and centres are shared by the whole run; otherwise each entry would empty
    // the cache and lose what LeerCabeceras read ahead.
    diagnosis.MantenerCache = true;
    if (!MantenerCache) diagnosis.VaciarCache();
    diagnosis.m_rangoLineas = true;
    struct TRestaurar {
        TqzDiagnosisAsiento& diagnosis;
        ~TRestaurar()
        {
            diagnosis.MantenerCache = false;
            diagnosis.MostrarReloj = true;
            diagnosis.m_rangoLineas = true;
        }
    } restaurar{diagnosis};

    TkxConnection* conexion = d->cabecera->Connection();
    int conErrores = 0;
    bool parar = false;
    // 600 keys run as batches of 250, 250 and 100. Once `parar` is set no further batch starts.
    for (qsizetype desde = 0; desde < claves.size() && !parar; desde += kDxAsientosPorLote) {
        const qsizetype hasta = std::min<qsizetype>(claves.size(), desde + kDxAsientosPorLote);
        RunInTransaction(*conexion, [&] {
            // The headers of the batch in one read per year; the correct
            // entries, by year, marked together.
            QMap<int, QList<int>> lote, correctos;
            // The numbers of the batch are grouped by year so that one read can fetch all of a
            // year's entries.
            for (qsizetype i = desde; i < hasta; ++i) lote[claves[i].Ejercicio] << claves[i].Numero;
            int ejercicioLeido = -1;
            for (qsizetype i = desde; i < hasta && !parar; ++i) {
                const TClaveAsiento& clave = claves[i];
                // A read happens whenever the year differs from that of the key before. Keys
                // sorted by year cost one read per year and batch; the order 2024, 2025, 2024
                // costs three and gives the same result.
                if (clave.Ejercicio != ejercicioLeido) {
                    LeerCabeceras(clave.Ejercicio, lote.value(clave.Ejercicio));
                    ejercicioLeido = clave.Ejercicio;
                }
                const auto fila = d->filas.constFind(clave.Numero);
                if (fila == d->filas.cend()) continue;
                // The check reads the header's current record, so it must be placed first.
                d->cabecera->DataSet()->SetRecNo(*fila);
                if (AlEmpezarAsiento)
                    AlEmpezarAsiento(QStringLiteral("Asiento: ") + QString::number(clave.Ejercicio) + QStringLiteral(" / ") +
                                     QString::number(clave.Numero));
                // An entry without lines has no range; 1 to 0 makes the checker see none and
                // report it as incomplete.
                const std::pair<int, int> rango = d->rangos.value(clave.Numero, {1, 0});
                diagnosis.m_lineasDesde = rango.first;
                diagnosis.m_lineasHasta = rango.second;
                if (diagnosis.Diagnosticar(false)) {
                    // An entry already in the journal is checked but not marked again, so its
                    // stamps do not change.
                    if (d->cabecera->FieldByName(kDxEstado)->AsInteger() != 1) correctos[clave.Ejercicio] << clave.Numero;
                } else {
                    ++conErrores;
                    if (pararEnError) {
                        // Copied, because the next check clears the list this item belongs to.
                        if (primero) *primero = diagnosis.Errores().Item(0);
                        parar = true;
                    }
                }
                if (AlTerminarAsiento) AlTerminarAsiento();
            }
            // Runs inside the batch's transaction, also after a stop, so the correct entries
            // before the wrong one are marked.
            for (auto it = correctos.cbegin(); it != correctos.cend(); ++it) MarcarDiarioEnBloque(it.key(), it.value());
        });
    }
    return conErrores;
}

// ------------------------------------------------------------ deleting an entry

namespace {

// What the deletion and the change of fiscal data own: on the connection
// given (or their own), a header and a line component, the book invoices
// and the checker bound to the two.
struct TDxComponentesAsiento {
    // Declared first and so destroyed last among the members; the destructor body has already
    // deleted what runs on it.
    std::unique_ptr<TkxConnection> propia;
    TkxConnection* conexion = nullptr;
    TdcZEVAsientosCab* cabecera = nullptr;
    TdcZEVAsientosLin* lineas = nullptr;
    TdcZEVFacturasCab* facturas = nullptr;
    TdcZEVFacturasIVA* bases = nullptr;
    TqzDiagnosisAsiento* diagnosis = nullptr;

    TDxComponentesAsiento(QObject* owner, TkxConnection* connection)
    {
        conexion = connection;
        if (!conexion) {
            propia = std::make_unique<TkxConnection>();
            conexion = propia.get();
        }
        cabecera = CreateDataComponent<TdcZEVAsientosCab>(owner, conexion);
        cabecera->DisableControls();
        lineas = CreateDataComponent<TdcZEVAsientosLin>(owner, conexion);
        lineas->SetCalcularDebeHaber(false);
        lineas->DisableControls();
        facturas = CreateDataComponent<TdcZEVFacturasCab>(owner, conexion);
        facturas->DisableControls();
        bases = CreateDataComponent<TdcZEVFacturasIVA>(owner, conexion);
        bases->DisableControls();
        // The checker gets the same connection as the components, so its deletion of
        // reconciliation links falls inside a transaction opened on that connection.
        diagnosis = new TqzDiagnosisAsiento(owner, conexion);
        diagnosis->Cabecera = cabecera;
        diagnosis->Lineas = lineas;
    }
    // Deleting a child by hand also removes it from its QObject parent, so the owner does not
    // delete it a second time.
    ~TDxComponentesAsiento()
    {
        // Everything on the connection goes before it.
        delete diagnosis;
        delete bases;
        delete facturas;
        delete lineas;
        delete cabecera;
    }

    // When the header is not found the lines are not opened and still hold the former selection;
    // callers must stop on false.
    bool SeleccionarAsiento(int ejercicio, int numero)
    {
        if (!cabecera->SelectByPK(DxClaveAsiento(ejercicio, numero))) return false;
        DxAbrirLineas(*lineas, ejercicio, numero);
        return true;
    }
    bool EnDiario() const { return cabecera->FieldByName(kDxEstado)->AsInteger() != 0; }

    // Takes the invoice the component stands on out of its book: its bases
    // removed, its amounts zeroed and its entry link cleared; the row and its
    // register number stay, so that the book keeps no gap.
    void SacarDelLibro()
    {
        // The key is read first because it selects the invoice's bases. `facturas` must stand on
        // the invoice to take out, and stays on it.
        const int ejercicio = facturas->FieldByName(kDxEjercicio)->AsInteger();
        const int libro = facturas->FieldByName(QStringLiteral("Libro"))->AsInteger();
        const int numero = facturas->FieldByName(kDxNumero)->AsInteger();
        bases->SelectWhere({kDxEjercicio, QStringLiteral("Libro"), kDxNumero}, 0, QStringLiteral("Lin"),
                           VarArrayOf({Variant(ejercicio), Variant(libro), Variant(numero)}),
                           VarArrayOf({Variant(QStringLiteral("=")), Variant(QStringLiteral("=")), Variant(QStringLiteral("="))}));
        // No Next here: each delete brings another row to the front until none is left.
        for (bases->First(); !bases->IsEmpty();) bases->Delete();
        facturas->Edit();
        for (const char* importe : {"IRPFBase", "IRPFImporte", "Suplidos", "ImporteMetalico", "PPagoImporte",
                                    "FinanciacionImporte", "OtrosImpuestos", "ImporteFactura", "Rectificativa349Base"})
            facturas->FieldByName(QString::fromLatin1(importe))->SetAsCurrency(Money());
        // The link is set to null, while the amounts above become zero.
        facturas->FieldByName(QStringLiteral("Asiento"))->Clear();
        facturas->Post();
    }
};

// Lines deleted by one statement of the set-based deletion.
constexpr int kDxLineasPorBorrado = 1000;

// Deletes the lines the component holds, all of the open company's entry
// `ejercicio`/`numero`, as deleting them one by one does when nothing
// watches each delete (no audit of them, no customer's script on the
// delete or scroll events): the rights of the delete checked once (every
// line is of the same company and data set), the lines read deleted by
// their numbers in a few statements, and the same error when one of them
// is gone. The component is left open on the entry's (no) lines. False,
// with nothing done, when something watches the deletes.
bool DxBorrarLineasEnBloque(TdcZEVAsientosLin& lineas, int ejercicio, int numero)
{
    // The tests that can answer false all come before the first delete, so the caller can still
    // delete line by line.
    if (Session().AuditDataChanges && lineas.Audited) return false;
    for (int code : {4, 5, 12, 13}) // BeforeDelete, AfterDelete, BeforeScroll, AfterScroll
        if (lineas.HasCustomEvent(code)) return false;
    if (lineas.IsEmpty()) return true;
    if (lineas.UserRights) {
        // The rights check looks at the current record, so the component has to stand on a line.
        lineas.First();
        const TField* empresa = lineas.PerCompany() ? lineas.GetCompanyField() : nullptr;
        CheckDataAction(TkxDataAction::Delete, lineas.DataSet(), empresa ? empresa->AsInteger() : -1);
    }
    // The line numbers are integers of the program, written into the text.
    QStringList leidas;
    const TField* linea = lineas.FieldByName(kDxLinea);
    // Only the lines that were read are named. One added meanwhile by somebody else is not deleted
    // unseen.
    for (lineas.First(); !lineas.Eof(); lineas.Next()) leidas << QString::number(linea->AsInteger());
    for (qsizetype desde = 0; desde < leidas.size(); desde += kDxLineasPorBorrado) {
        const QStringList parte = leidas.mid(desde, kDxLineasPorBorrado);
        TkxQuery q;
        q.SetConnection(lineas.Connection());
        q.SetSQL({QStringLiteral("DELETE FROM ZEVAsientosLin WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARAM_EJERCICIO "
                                 "AND Numero = :PARAM_NUMERO AND Linea IN (%1)")
                      .arg(parte.join(u','))});
        q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
        q.ParamByName(QStringLiteral("PARAM_EJERCICIO")).SetAsInteger(ejercicio);
        q.ParamByName(QStringLiteral("PARAM_NUMERO")).SetAsInteger(numero);
        // If 1000 lines are asked for and 999 go, one had already vanished, and the error stops
        // the deletion. Earlier statements are undone by the caller's transaction.
        if (q.ExecSQL() != parte.size())
            throw EDBRowNotFound(
                QStringLiteral("Row cannot be located for deleting. Some values may have been changed since it was last read."));
    }
    // Opened again so that the component does not keep showing rows that no longer exist.
    DxAbrirLineas(lineas, ejercicio, numero);
    return true;
}

} // namespace

struct TqzBorrarAsiento::TDatos {
    std::unique_ptr<TDxComponentesAsiento> c;
};

TqzBorrarAsiento::TqzBorrarAsiento(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->c = std::make_unique<TDxComponentesAsiento>(this, connection);
}

TqzBorrarAsiento::~TqzBorrarAsiento() = default;

// False means that the entry does not exist; every refusal is an exception. The checks on document
// and invoices come before the transaction, while the journal check runs inside it because it may
// delete reconciliation links.
bool TqzBorrarAsiento::Borrar(int empresa, int ejercicio, const QString& documento, int numero)
{
    // Must live until the end of the method, since the selections and statements below work on the
    // open company.
    TDxEmpresaTemporal enEmpresa(empresa);
    TDxComponentesAsiento& c = *d->c;
    if (!c.SeleccionarAsiento(ejercicio, numero)) return false;
    DxComprobarDocumento(*c.cabecera, documento, numero, QStringLiteral("borrar"));

    // The entry's invoices: none submitted to the SII, none of a declared
    // period, before anything is touched.
    QList<Variant> facturas;
    for (c.lineas->First(); !c.lineas->Eof(); c.lineas->Next()) {
        const std::optional<Variant> clave = DxClaveFactura(*c.lineas);
        // A line can name an invoice that is not in the book; it is then passed over.
        if (!clave || !c.facturas->SelectByPK(*clave)) continue;
        if (DxPresentadaSII(*c.facturas)) throw EStop(DxMensajeSII(*c.facturas));
        // Several lines of an entry can carry the same invoice, and it must be taken out of the
        // book once.
        if (!facturas.contains(*clave)) facturas << *clave;
    }
    // A second pass, so that the SII test has covered all the invoices before the periods are
    // checked.
    for (const Variant& clave : facturas) {
        c.facturas->SelectByPK(clave);
        c.facturas->ComprobarPeriodoCerrado();
    }

    RunInTransaction(*c.conexion, [&] {
        // The year's row is locked before any other (as a posting locks it),
        // its counter given back at the end.
        KxPreparedExecute(*c.conexion,
                          QStringLiteral("UPDATE ZEVEjercicios SET ContadorAsientos = ContadorAsientos "
                                         "WHERE Empresa = :EMPRESA AND Ejercicio = :EJERCICIO"),
                          {{QStringLiteral("EMPRESA"), Variant(CurrentCompany())}, {QStringLiteral("EJERCICIO"), Variant(ejercicio)}});
        // A draft has nothing to check here. For a journal entry the first error is thrown, which
        // ends the transaction before invoices or lines are touched.
        if (c.EnDiario()) c.diagnosis->DiagnosticarBorrador(true);
        for (const Variant& clave : facturas) {
            if (!c.facturas->SelectByPK(clave)) continue;
            const int libro = c.facturas->FieldByName(QStringLiteral("Libro"))->AsInteger();
            const int propio = c.facturas->FieldByName(kDxNumero)->AsInteger();
            // Read before SacarDelLibro because the component may then move to the twin. The link
            // must hold both ways: if received invoice 12 points to issued invoice 40, number 40
            // must point back to 12, otherwise it is left alone.
            const int vinculado = c.facturas->FieldByName(QStringLiteral("NumeroVinculado"))->AsInteger();
            c.SacarDelLibro();
            // The issued twin of a received intra-community invoice goes with it.
            if (libro == static_cast<int>(TLibroIVA::Recibidas) && vinculado != 0 &&
                c.facturas->SelectByPK(VarArrayOf({Variant(ejercicio), Variant(static_cast<int>(TLibroIVA::Emitidas)),
                                                   Variant(vinculado)})) &&
                c.facturas->FieldByName(QStringLiteral("NumeroVinculado"))->AsInteger() == propio)
                c.SacarDelLibro();
        }
        // A false answer means that something watches each delete, so the lines go one by one
        // through the component.
        if (!DxBorrarLineasEnBloque(*c.lineas, ejercicio, numero))
            for (c.lineas->First(); !c.lineas->IsEmpty();) c.lineas->Delete();
        // The header goes after its lines, so no line is left without a header at any step.
        c.cabecera->Delete();
        DevolverNumeroAsiento(*c.conexion, CurrentCompany(), ejercicio, numero);
    });
    return true;
}

// ------------------------------------------------------------ changing the fiscal data

struct TqzModificarDatosFiscalesAsiento::TDatos {
    std::unique_ptr<TDxComponentesAsiento> c;
};

TqzModificarDatosFiscalesAsiento::TqzModificarDatosFiscalesAsiento(QObject* owner, TkxConnection* connection)
    : QObject(owner), d(std::make_unique<TDatos>())
{
    d->c = std::make_unique<TDxComponentesAsiento>(this, connection);
}

TqzModificarDatosFiscalesAsiento::~TqzModificarDatosFiscalesAsiento() = default;

// Looks only at the invoice of the entry's first line. False means that the entry does not exist;
// any other obstacle is thrown. As in Borrar, only an entry in the journal has to pass the draft
// check.
bool TqzModificarDatosFiscalesAsiento::Comprobar(int empresa, int ejercicio, const QString& documento, int numero)
{
    TDxEmpresaTemporal enEmpresa(empresa);
    TDxComponentesAsiento& c = *d->c;
    if (!c.SeleccionarAsiento(ejercicio, numero)) return false;
    DxComprobarDocumento(*c.cabecera, documento, numero, QStringLiteral("modificar"));
    c.lineas->First();
    const TField* factura = c.lineas->FieldByName(QStringLiteral("FacturaNumero"));
    // IsEmpty is tested first, so that the field is not read without a record.
    if (c.lineas->IsEmpty() || factura->AsInteger() == 0) throw EStop(QStringLiteral("No tiene registro IVA Asociado"));
    Variant clave;
    c.lineas->GetClaveFactura(clave);
    // Unlike the deletion, which passes over a missing invoice, this needs the row and raises
    // without it.
    c.facturas->SelectByPKOrRaise(clave);
    if (DxPresentadaSII(*c.facturas)) throw EStop(DxMensajeSII(*c.facturas));
    c.facturas->ComprobarPeriodoCerrado();
    if (c.EnDiario()) c.diagnosis->DiagnosticarBorrador(true);
    return true;
}

bool TqzModificarDatosFiscalesAsiento::Modificar(int empresa, int ejercicio, int tipoNIF, const QString& nif,
                                                 const QString& pais, const QString& nombre, const QString& documento,
                                                 int numero)
{
    // Comprobar makes its own switch and undoes it on return. With company 1 open and 3 asked for,
    // this object moves to 3, the inner one finds 3 and restores 3, and 1 comes back only at the
    // end. Without it the code after Comprobar would run in company 1.
    TDxEmpresaTemporal enEmpresa(empresa);
    if (!Comprobar(empresa, ejercicio, documento, numero)) return false;
    TDxComponentesAsiento& c = *d->c;
    // The check may have walked the lines, so the first one is selected again before its invoice
    // key is read.
    c.lineas->First();
    Variant clave;
    c.lineas->GetClaveFactura(clave);
    c.facturas->SelectByPKOrRaise(clave);
    c.facturas->ComprobarPeriodoCerrado();
    // The last test before Edit: a refusal up to here leaves no half-made edit on the invoice.
    c.facturas->ComprobarBorrarSII();
    c.facturas->Edit();
    c.facturas->FieldByName(QStringLiteral("Nombre"))->SetAsString(nombre);
    c.facturas->FieldByName(QStringLiteral("Pais"))->SetAsString(pais);
    c.facturas->FieldByName(QStringLiteral("NIF"))->SetAsString(nif);
    c.facturas->FieldByName(QStringLiteral("TipoNIF"))->SetAsInteger(tipoNIF);
    c.facturas->Post();
    return true;
}

} // namespace accounting
