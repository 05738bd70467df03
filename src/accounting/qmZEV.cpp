/*
 * Answers small accounting questions, mostly with one parameterised SELECT per class. Each
 * constructor passes its SQL to TNURConsulta, which settles the connection and owns the query;
 * where the text depends on the connection's dialect or on the call's arguments, an empty list is
 * passed and the SQL is set later. An operation binds its own parameters first, then Ejecutar adds
 * the open company and runs the query. The answer is read through LeerEntero or LeerTexto, or
 * straight from the fields of m_query, which several operations leave open.
 */
#include "accounting/qmZEV.h"

#include "accounting/zevUtils.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/dmAuxiliares.h"
#include "masters/qzRegistroEmpresaActiva.h"

namespace accounting {

namespace {

// These must match the placeholders spelled in the SQL texts below; note that two begin with
// PARAM_ and two with PARA_.
const QString kEmpresa = QStringLiteral("PARAM_EMPRESA");
const QString kCuenta = QStringLiteral("PARAM_CUENTA");
const QString kEjercicio = QStringLiteral("PARA_EJERCICIO");
const QString kAsiento = QStringLiteral("PARA_ASIENTO");

// A sum of amounts in the connection's SQL (exact on both backends).
QString SumaDe(TkxConnection& connection, const char* expr)
{
    return connection.Dialect().SumMoney(QString::fromLatin1(expr));
}

} // namespace

// ------------------------------------------------------------ the base

TNURConsulta::TNURConsulta(QObject* owner, TkxConnection* connection, const QStringList& sql)
    : QObject(owner), m_query(new TkxQuery(this)), m_connection(connection)
{
    // A connection passed in is borrowed and must outlive this object. The private one is set to
    // its mode before the query is attached to it.
    if (!m_connection) {
        m_ownConnection = std::make_unique<TkxConnection>();
        m_ownConnection->SetMode(1); // reads only
        m_connection = m_ownConnection.get();
    }
    m_query->SetConnection(m_connection);
    // With an empty list the query has no text yet, so the derived class must call SetSQL before
    // it touches a parameter.
    if (!sql.isEmpty()) m_query->SetSQL(sql);
}

// m_query is a child of this object, and ~QObject would delete it only after m_ownConnection had
// been destroyed. Deleting it here reverses that order.
TNURConsulta::~TNURConsulta()
{
    // The query goes before the connection it runs on.
    delete m_query;
    m_query = nullptr;
}

TkxParam& TNURConsulta::Param(const QString& name) const { return m_query->ParamByName(name); }

// The company is read at each run, not at construction, so a long-lived look-up follows a change
// of the open company. The other parameters must be bound before this call.
void TNURConsulta::Ejecutar()
{
    Param(kEmpresa).SetAsInteger(CurrentCompany());
    RerunQuery(*m_query);
}

// Max and Min over no rows still return one row holding NULL, so both the row and the value are
// tested. The number is copied out before Close, and 0 can therefore mean "nothing found".
qint64 TNURConsulta::LeerEntero()
{
    Ejecutar();
    qint64 value = 0;
    if (!m_query->IsEmpty() && !m_query->Fields()[0]->IsNull()) value = m_query->Fields()[0]->ValueRef().ToInt64();
    m_query->Close();
    return value;
}

// With `cerrar` false the query stays open on its row after the text is copied; the next run
// starts it again.
QString TNURConsulta::LeerTexto(bool cerrar)
{
    Ejecutar();
    QString value;
    if (!m_query->IsEmpty() && !m_query->Fields()[0]->IsNull()) value = m_query->Fields()[0]->AsString();
    if (cerrar) m_query->Close();
    return value;
}

// ------------------------------------------------------------ accounts

TNURExisteCuenta::TNURExisteCuenta(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA")})
{
}

// The title is cleared first, so a false result comes with an empty text. Blanks count as no
// account, but a code with surrounding spaces is bound as given, not trimmed.
bool TNURExisteCuenta::Existe(const QString& cuenta, QString& titulo)
{
    titulo.clear();
    if (cuenta.trimmed().isEmpty()) return false;
    Param(kCuenta).SetAsString(cuenta);
    Ejecutar();
    if (m_query->IsEmpty()) return false;
    titulo = m_query->Fields()[0]->AsString();
    return true;
}

TNURGetNombreCuenta::TNURGetNombreCuenta(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Titulo, NombreComercial FROM ZEVCuentas "
                                   "WHERE Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA")})
{
}

// An unknown account leaves the name empty. Title "Sol SL" with trade name "Bar Sol" gives "Bar
// Sol - [Sol SL]"; with trade name "SOL SL" or none it gives "Sol SL".
void TNURGetNombreCuenta::GetNombre(const QString& cuenta, QString& nombre)
{
    nombre.clear();
    if (cuenta.trimmed().isEmpty()) return;
    Param(kCuenta).SetAsString(cuenta);
    Ejecutar();
    if (m_query->IsEmpty()) return;
    const QString titulo = m_query->Fields()[0]->AsString();
    const QString comercial = m_query->Fields()[1]->AsString();
    if (comercial.isEmpty() || comercial.compare(titulo, Qt::CaseInsensitive) == 0) nombre = titulo;
    else nombre = comercial + QStringLiteral(" - [") + titulo + u']';
}

TNURBuscarCuentaLibreSiguiente::TNURBuscarCuentaLibreSiguiente(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Max(Cuenta) FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA "
                                   "AND Cuenta < :PARAM_CUENTA AND LENGTH(Cuenta) = :PARAM_LEN")})
{
}

void TNURBuscarCuentaLibreSiguiente::Buscar(const QString& cuenta, QString& siguiente)
{
    siguiente.clear();
    QString codigo = cuenta.trimmed();
    if (codigo.isEmpty()) return;
    const int niveles = masters::RegistroEmpresaActiva().ContableNivelesPC;
    const int longitud = masters::RegistroEmpresaActiva().ContableSubcuentasLong;
    // A full sub-account is cut back to its last group level: with 5 levels and length 9,
    // "430000012" becomes "4300", which then satisfies the next test.
    if (codigo.size() == longitud) codigo = codigo.left(niveles - 1);
    // For "4300" with 5 levels and length 9, the texts to expand are "4300.99990" as upper bound
    // and "4300.00000" as first proposal. Apart from the point, each already has the full 4 + 4 +
    // 1 = 9 digits.
    if (codigo.size() == niveles - 1) {
        // Under the last group level: the next free sub-account.
        const QString tope = masters::ExpandirSubcuenta(codigo + u'.' + QString(longitud - niveles, u'9') + u'0', longitud);
        siguiente = masters::ExpandirSubcuenta(codigo + u'.' + QString(longitud - niveles, u'0') + u'0', longitud);
        // The query looks only at codes of the same length as the bound and strictly below it.
        // With equal lengths, the text order of digit codes is also their numeric order, so Max
        // gives the highest number.
        Param(kCuenta).SetAsString(tope);
        Param(QStringLiteral("PARAM_LEN")).SetAsInteger(tope.size());
        const QString maximo = LeerTexto(false);
        // The highest code below the bound may belong to an earlier group, such as "410000007"
        // when "4300" is still empty; then the first proposal stands. Otherwise "430000012" gives
        // "430000013". Gaps lower down are not filled.
        if (maximo.startsWith(codigo) && maximo.size() == longitud) siguiente = QString::number(maximo.toLongLong() + 1);
        return;
    }
    // A higher group: its next child of one more digit, among its own
    // children only; nothing once its last child (the group followed by
    // "9") exists.
    const QString tope = codigo + u'9';
    QString titulo;
    // Runs on this object's connection, so accounts added in its open transaction are seen too.
    TNURExisteCuenta existe(nullptr, &Connection());
    if (existe.Existe(tope, titulo)) return;
    Param(kCuenta).SetAsString(tope);
    Param(QStringLiteral("PARAM_LEN")).SetAsInteger(tope.size());
    const QString maximo = LeerTexto(false);
    // For "43" the bound is "439". A highest child "432" gives "433", while "421" belongs to
    // another group and leads to "430". An empty maximum fails startsWith, since the group is not
    // blank, so at() is not reached without characters. The bound is excluded, so the last digit
    // is at most 8 and adding one still yields a digit.
    if (maximo.startsWith(codigo) && maximo.at(maximo.size() - 1).isDigit())
        siguiente = codigo + QChar(maximo.at(maximo.size() - 1).unicode() + 1);
    else siguiente = codigo + u'0';
}

TNURBuscarCuentaSiguiente::TNURBuscarCuentaSiguiente(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Min(Cuenta) FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND Cuenta > :PARAM_CUENTA")})
{
}

// In text order a longer code follows its own prefix, so "43" can be followed by "430" before
// "44". Min without a match is NULL, which comes back as an empty text.
void TNURBuscarCuentaSiguiente::Buscar(const QString& cuenta, QString& siguiente)
{
    Param(kCuenta).SetAsString(cuenta);
    siguiente = LeerTexto(false);
}

TNURGruposContables::TNURGruposContables(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Cuenta, Titulo FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA "
                                   "AND LENGTH(Cuenta) < :PARAM_LEN_CUENTA ORDER BY Cuenta")})
{
}

// With 5 levels the rows are the codes of up to 4 characters; 5 also applies when the company has
// no positive level count. The returned query belongs to this object and is run again by the next
// call, so it must not be kept beyond either.
TkxQuery& TNURGruposContables::Abrir()
{
    const int niveles = masters::RegistroEmpresaActiva().ContableNivelesPC;
    Param(QStringLiteral("PARAM_LEN_CUENTA")).SetAsInteger(niveles > 0 ? niveles : 5);
    Ejecutar();
    return *m_query;
}

TNURVerificarCuenta::TNURVerificarCuenta(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT FechaBloqueo FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND Cuenta = :PARAM_CUENTA")})
{
}

// `bloqueada` is reset first and says nothing about an account that was not found, which also
// leaves it false; test the result as well.
bool TNURVerificarCuenta::Verificar(const QString& cuenta, const QDateTime& fecha, bool& bloqueada)
{
    bloqueada = false;
    if (cuenta.trimmed().isEmpty()) return false;
    Param(kCuenta).SetAsString(cuenta);
    Ejecutar();
    if (m_query->IsEmpty()) return false;
    const TField* bloqueo = m_query->Fields()[0];
    if (!bloqueo->IsNull()) {
        const QDateTime fechaBloqueo = bloqueo->AsDateTime();
        // The lock date itself is still locked: a lock on 31 March blocks an entry of 31 March but
        // not one of 1 April, with equal times of day.
        bloqueada = fechaBloqueo.isValid() && fechaBloqueo >= fecha;
    }
    return true;
}

TNURSaldoCartera::TNURSaldoCartera(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection, {})
{
    // Set here and not in the initialiser list because SumaDe asks the connection for its dialect,
    // and Connection() works only once the base is built.
    m_query->SetSQL({QStringLiteral("SELECT %1 FROM Efectos WHERE Empresa = :PARAM_EMPRESA "
                                    "AND Cuenta = :PARAM_CUENTA AND Cancelado = 0")
                         .arg(SumaDe(Connection(), "ImportePdte"))});
    // The sum is an expression and not a stored column, so its type is declared for reading it as
    // money.
    m_query->SetColumnTypes({TFieldType::BCD});
}

// A sum over no pending bills is NULL and is returned as zero, the same as for an account that
// does not exist.
Money TNURSaldoCartera::GetSaldo(const QString& cuenta)
{
    Param(kCuenta).SetAsString(cuenta);
    Ejecutar();
    if (m_query->IsEmpty() || m_query->Fields()[0]->IsNull()) return Money();
    return m_query->Fields()[0]->AsCurrency();
}

// ------------------------------------------------------------ entries and years

TNURTotalesAsiento::TNURTotalesAsiento(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection, {})
{
    // GetTotales reads these columns by position, debit first, so their order must stay in step
    // with it and with the column types.
    m_query->SetSQL({QStringLiteral("SELECT %1 AS Debe, %2 AS Haber FROM ZEVAsientosLin WHERE Empresa = :PARAM_EMPRESA "
                                    "AND Ejercicio = :PARA_EJERCICIO AND Numero = :PARA_ASIENTO")
                         .arg(SumaDe(Connection(), "Debe"), SumaDe(Connection(), "Haber"))});
    m_query->SetColumnTypes({TFieldType::BCD, TFieldType::BCD});
}

// Both results start at zero, and each sum is tested for NULL on its own. An entry without lines
// thus reads as 0 and 0, which cannot be told from a balanced entry of zero amounts.
void TNURTotalesAsiento::GetTotales(int ejercicio, int numero, Money& debe, Money& haber)
{
    debe = haber = Money();
    Param(kEjercicio).SetAsInteger(ejercicio);
    Param(kAsiento).SetAsInteger(numero);
    Ejecutar();
    if (m_query->IsEmpty()) return;
    if (!m_query->Fields()[0]->IsNull()) debe = m_query->Fields()[0]->AsCurrency();
    if (!m_query->Fields()[1]->IsNull()) haber = m_query->Fields()[1]->AsCurrency();
}

TNURBuscarEjercicio::TNURBuscarEjercicio(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Ejercicio FROM ZEVEjercicios WHERE Empresa = :PARAM_EMPRESA "
                                   "AND FechaApertura <= :PARAM_FECHA1 AND FechaCierre >= :PARAM_FECHA2 ORDER BY Ejercicio")})
{
}

// The date is bound twice, once for each end, and both ends are inclusive. Should years overlap,
// the ORDER BY makes the lowest one win. Callers passing `lanzar` false must handle 0 as "no
// year".
int TNURBuscarEjercicio::Buscar(bool lanzar, const QDateTime& fecha)
{
    Param(QStringLiteral("PARAM_FECHA1")).SetValue(Variant(fecha));
    Param(QStringLiteral("PARAM_FECHA2")).SetValue(Variant(fecha));
    Ejecutar();
    if (!m_query->IsEmpty()) return m_query->Fields()[0]->AsInteger();
    if (lanzar)
        RaiseStop(QStringLiteral("No existe ningun ejercicio para la fecha ") +
                  FormatDateTime(FormatSettings().ShortDateFormat, fecha) +
                  QStringLiteral(".\r\n\r\nNOTA: Si desea introducir asientos con esta fecha deberá crear un nuevo "
                                 "ejercicio contable desde el módulo \"Ejercicios\""));
    return 0;
}

TNURBuscarUltimoEjercicioCreado::TNURBuscarUltimoEjercicioCreado(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Max(Ejercicio) FROM ZEVEjercicios WHERE Empresa = :PARAM_EMPRESA")})
{
}

// 0 when the company has no fiscal year yet.
int TNURBuscarUltimoEjercicioCreado::Buscar() { return static_cast<int>(LeerEntero()); }

TNURBuscarPrimerEjercicioActivo::TNURBuscarPrimerEjercicioActivo(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Min(Ejercicio) FROM ZEVEjercicios WHERE Empresa = :PARAM_EMPRESA AND Estado = 0")})
{
}

// The lowest year whose Estado is 0, or 0 when none has that state.
int TNURBuscarPrimerEjercicioActivo::Buscar() { return static_cast<int>(LeerEntero()); }

TNURBuscarUltimoNumeroAsiento::TNURBuscarUltimoNumeroAsiento(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Max(Numero) FROM ZEVAsientosCab WHERE Empresa = :PARAM_EMPRESA "
                                   "AND Ejercicio = :PARA_EJERCICIO")})
{
}

// The number comes from the entry headers, so an entry without lines counts too. A year without
// entries gives 0, and adding one then starts the numbering at 1.
int TNURBuscarUltimoNumeroAsiento::Buscar(int ejercicio)
{
    Param(kEjercicio).SetAsInteger(ejercicio);
    return static_cast<int>(LeerEntero());
}

TNURBuscarUltimaLineaAsiento::TNURBuscarUltimaLineaAsiento(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Max(Linea) FROM ZEVAsientosLin WHERE Empresa = :PARAM_EMPRESA "
                                   "AND Ejercicio = :PARA_EJERCICIO AND Numero = :PARA_ASIENTO")})
{
}

// Lines are numbered within an entry, so year and number are both bound. An entry without lines
// gives 0.
int TNURBuscarUltimaLineaAsiento::Buscar(int ejercicio, int numero)
{
    Param(kEjercicio).SetAsInteger(ejercicio);
    Param(kAsiento).SetAsInteger(numero);
    return static_cast<int>(LeerEntero());
}

TNURContarAsientos::TNURContarAsientos(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Count(*) FROM ZEVAsientosCab WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = :PARA_EJERCICIO")})
{
}

int TNURContarAsientos::Contar(int ejercicio)
{
    Param(kEjercicio).SetAsInteger(ejercicio);
    m_query->Close();
    return static_cast<int>(LeerEntero());
}

TNURContarAsientosEnElBorradorEjercicio::TNURContarAsientosEnElBorradorEjercicio(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Count(*) FROM ZEVAsientosCab WHERE Empresa = :PARAM_EMPRESA "
                                   "AND Ejercicio = :PARA_EJERCICIO AND Estado <> 1")})
{
}

// The condition is Estado <> 1, which SQL does not hold true for NULL, so entries without a state
// are left out.
int TNURContarAsientosEnElBorradorEjercicio::Contar(int ejercicio)
{
    Param(kEjercicio).SetAsInteger(ejercicio);
    return static_cast<int>(LeerEntero());
}

TNURContarAsientosEnElBorrador::TNURContarAsientosEnElBorrador(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Count(*) FROM ZEVAsientosCab WHERE Empresa = :PARAM_EMPRESA AND Estado <> 1")})
{
}

int TNURContarAsientosEnElBorrador::Contar() { return static_cast<int>(LeerEntero()); }

// The join yields one row per line, so an entry with three invoice lines counts as 3. Headers
// without lines come out of the LEFT JOIN with a NULL FacturaNumero, and the last condition drops
// them.
TNURVerificarAsientosEnElBorradorConRegistroFactura::TNURVerificarAsientosEnElBorradorConRegistroFactura(
    QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Count(*) FROM ZEVAsientosCab LEFT JOIN ZEVAsientosLin ON "
                                   "(ZEVAsientosLin.Empresa = ZEVAsientosCab.Empresa AND ZEVAsientosLin.Ejercicio = "
                                   "ZEVAsientosCab.Ejercicio AND ZEVAsientosLin.Numero = ZEVAsientosCab.Numero) "
                                   "WHERE ZEVAsientosCab.Empresa = :PARAM_EMPRESA AND ZEVAsientosCab.Estado <> 1 "
                                   "AND (ZEVAsientosLin.FacturaNumero <> 0)")})
{
}

int TNURVerificarAsientosEnElBorradorConRegistroFactura::Contar() { return static_cast<int>(LeerEntero()); }

// A function-local static is built at the first call, so another library can assign the opener
// even during its own static initialisation. It is returned by reference for that purpose and
// stays empty until assigned.
std::function<void()>& AbrirDiagnosisBorrador()
{
    static std::function<void()> abrir;
    return abrir;
}

void TNURVerificarAsientosEnElBorradorConRegistroFactura::Verificar()
{
    // The count is taken again after each visit to the window, since the user may have passed only
    // some of the entries. The loop ends normally when none is left; refusing ends it with EAbort.
    while (Contar() > 0) {
        if (!ConfirmYesNo(QStringLiteral("¿Pasar asientos del borrador al diario?\r\n\r\n"
                                         "Hay asientos con registro de facturas pendientes de pasar al diario. Para poder "
                                         "poder continuar es necesario pasar estos asientos del borrador al diario. ")))
            throw EAbort(QString());
        // Without an opener nothing could lower the count and the question would repeat for ever,
        // so the operation stops here instead.
        if (!AbrirDiagnosisBorrador()) throw EAbort(QString());
        AbrirDiagnosisBorrador()();
    }
}

TNURListaAsientosDeApertura::TNURListaAsientosDeApertura(QObject* owner, TkxConnection* connection)
    : TNURListaAsientosDeApertura(owner, connection, 0)
{
}

// The type becomes part of the SQL text and is fixed for the life of the object. Being an int, it
// can only add digits. Opening entries use 0 and closing entries 2, sharing Listar.
TNURListaAsientosDeApertura::TNURListaAsientosDeApertura(QObject* owner, TkxConnection* connection, int tipo)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Numero FROM ZEVAsientosCab WHERE Empresa = :PARAM_EMPRESA AND Ejercicio = "
                                   ":PARA_EJERCICIO AND Tipo = %1 ORDER BY ZEVAsientosCab.Numero")
                        .arg(tipo)})
{
}

// The list is emptied before the run, so a false result goes with an empty list and never with the
// numbers of an earlier year. The query is closed once the rows are copied.
bool TNURListaAsientosDeApertura::Listar(int ejercicio, QStringList& lista)
{
    lista.clear();
    Param(kEjercicio).SetAsInteger(ejercicio);
    Ejecutar();
    for (m_query->First(); !m_query->Eof(); m_query->Next()) lista << QString::number(m_query->Fields()[0]->AsInteger());
    m_query->Close();
    return !lista.isEmpty();
}

TNURListaAsientosDeCierre::TNURListaAsientosDeCierre(QObject* owner, TkxConnection* connection)
    : TNURListaAsientosDeApertura(owner, connection, 2)
{
}

TNURBuscarLineasVinculadasAFacturas::TNURBuscarLineasVinculadasAFacturas(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Count(FacturaNumero) FROM ZEVAsientosLin WHERE Empresa = :PARAM_EMPRESA "
                                   "AND Ejercicio = :PARA_EJERCICIO AND Numero = :PARA_ASIENTO")})
{
}

// Count over a column passes over NULL, so lines with no FacturaNumero value are not counted;
// others are, whatever their number.
int TNURBuscarLineasVinculadasAFacturas::Contar(int ejercicio, int numero)
{
    Param(kEjercicio).SetAsInteger(ejercicio);
    Param(kAsiento).SetAsInteger(numero);
    return static_cast<int>(LeerEntero());
}

// ------------------------------------------------------------ balances

TNURListaSaldoActualSubcuentas::TNURListaSaldoActualSubcuentas(QObject* owner, TkxConnection* connection)
    : TNURListaSaldoActualSubcuentas(owner, connection, false)
{
}

// No SQL is given here because the text depends on the levels and prefix of each call; Abrir must
// run before any parameter exists.
TNURListaSaldoActualSubcuentas::TNURListaSaldoActualSubcuentas(QObject* owner, TkxConnection* connection, bool centros)
    : TNURConsulta(owner, connection, {}), m_centros(centros)
{
}

// The text is rebuilt at each call, so the query is closed first and the parameters are bound only
// after SetSQL. The returned query stays open and belongs to this object; a later call replaces
// its rows.
TkxQuery& TNURListaSaldoActualSubcuentas::Abrir(int ejercicio, const QString& niveles, const QString& prefijo)
{
    m_query->Close();
    // The same column list serves SELECT, GROUP BY and ORDER BY. With centres an account yields
    // one row per centre, without them a single row adding them all up.
    const QString columnas = m_centros ? QStringLiteral("ZEVCuentasSaldos.Cuenta, ZEVCuentasSaldos.Centro")
                                       : QStringLiteral("ZEVCuentasSaldos.Cuenta");
    const QString prefijoLimpio = prefijo.trimmed();
    // The level condition stands in its own parentheses so that any OR within it cannot reach past
    // the company, year and state filters.
    QStringList sql{
        QStringLiteral("SELECT %1, %2 AS DEBE, %3 AS HABER, %4 AS SALDO FROM ZEVCuentasSaldos")
            .arg(columnas, SumaDe(Connection(), "Debe"), SumaDe(Connection(), "Haber"), SumaDe(Connection(), "Debe - Haber")),
        QStringLiteral("WHERE ZEVCuentasSaldos.Empresa = :PARAM_EMPRESA AND ZEVCuentasSaldos.Ejercicio = :PARA_EJERCICIO "
                       "AND ZEVCuentasSaldos.Estado = 1"),
        QStringLiteral("AND (") + BuildNivelesCuentaSQL(niveles, QStringLiteral("ZEVCuentasSaldos")) + u')',
    };
    // Prefix "43" asks for codes whose first 2 characters are "43". The clause is left out for a
    // blank prefix, which lists every account of the levels.
    if (!prefijoLimpio.isEmpty())
        sql << QStringLiteral("AND (SUBSTR(ZEVCuentasSaldos.Cuenta, 1, :PARAM_LEN_PREFIJO) = :PARAM_PREFIJO)");
    sql << QStringLiteral("GROUP BY %1 ORDER BY %1").arg(columnas);
    m_query->SetSQL(sql);
    // The types follow the selected columns in order: one or two texts, then the three sums. A
    // column added to the SELECT needs its type in both lists.
    m_query->SetColumnTypes(m_centros ? std::vector<TFieldType>{TFieldType::String, TFieldType::String, TFieldType::BCD,
                                                                TFieldType::BCD, TFieldType::BCD}
                                      : std::vector<TFieldType>{TFieldType::String, TFieldType::BCD, TFieldType::BCD,
                                                                TFieldType::BCD});
    Param(kEjercicio).SetAsInteger(ejercicio);
    // These two placeholders exist only when the clause above was added, so both tests must remain
    // the same. Length and text come from the same trimmed string and so agree.
    if (!prefijoLimpio.isEmpty()) {
        Param(QStringLiteral("PARAM_LEN_PREFIJO")).SetAsInteger(prefijoLimpio.size());
        Param(QStringLiteral("PARAM_PREFIJO")).SetAsString(prefijoLimpio);
    }
    Ejecutar();
    return *m_query;
}

TNURListaSaldoActualSubcuentasCentros::TNURListaSaldoActualSubcuentasCentros(QObject* owner, TkxConnection* connection)
    : TNURListaSaldoActualSubcuentas(owner, connection, true)
{
}

// Supplies only the SQL: year and book must be bound before a run, while Ejecutar fills in the
// company. For a book without invoices Max is NULL, which LeerEntero would return as 0.
TNURBuscarUltimoNumeroRegistroFactura::TNURBuscarUltimoNumeroRegistroFactura(QObject* owner, TkxConnection* connection)
    : TNURConsulta(owner, connection,
                   {QStringLiteral("SELECT Max(Numero) FROM ZEVFacturasCab WHERE Empresa = :PARAM_EMPRESA "
                                   "AND Ejercicio = :PARA_EJERCICIO AND Libro = :PARAM_LIBRO")})
{
}

} // namespace accounting
