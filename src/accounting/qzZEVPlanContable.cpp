/*
 * Maintains the chart of accounts: it creates missing higher-level accounts, deletes the accounts
 * of one code length, gives entry lines a default cost centre and lengthens the sub-account codes.
 * Each task is a class with an Execute that works on the connection given or on one of its own.
 * The cost centre and widening tasks check their input first and then write inside a transaction
 * they start themselves; the other two write directly. Widening updates the referring columns
 * before the accounts, because its statements recognise a reference by the old code.
 */
#include "accounting/qzZEVPlanContable.h"

#include "accounting/dmZEVCuentas.h"
#include "accounting/qzZEVIntercambioCuentas.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersContributions.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"

#include <QDateTime>

namespace accounting {

namespace {

// A new connection is made only when none is given, and own keeps it alive. As own is assigned
// here, it must already be constructed when a constructor's initializer list calls this.
TkxConnection* ConexionPlan(std::unique_ptr<TkxConnection>& own, TkxConnection* connection)
{
    if (connection) return connection;
    own = std::make_unique<TkxConnection>();
    return own.get();
}

using TValoresPlan = std::initializer_list<std::pair<const char*, Variant>>;

// Returns the address of the command it was given, only to allow a chained call; the caller keeps
// ownership.
TkxDBCommand* PrepararPlan(TkxDBCommand& command, TkxConnection& connection, const QString& sql, TValoresPlan values)
{
    command.SetConnection(&connection);
    command.SetCommandText(sql);
    for (const auto& [name, value] : values) command.ParamByName(QString::fromLatin1(name)).SetValue(value);
    return &command;
}

// Uses a fresh command for each statement, so no parameter is carried over. A timeout of 0 lifts
// the limit, as the widening needs for its long updates.
int EjecutarPlan(TkxConnection& connection, const QString& sql, TValoresPlan values, int timeout = DefaultCommandTimeout)
{
    TkxDBCommand command;
    command.SetCommandTimeout(timeout);
    return PrepararPlan(command, connection, sql, values)->Execute();
}

Variant EnteroPlan(int value) { return Variant(static_cast<long long>(value)); }

// One presenter for the whole process, created empty on first use. Nothing locks it, so it should
// be set before other threads may ask.
TPreguntaCentroPresenter& PreguntaCentroPresenter()
{
    static TPreguntaCentroPresenter presenter;
    return presenter;
}

} // namespace

// ------------------------------------------------------------ higher levels

TNURRegenerarCuentasNivelMayor::TNURRegenerarCuentasNivelMayor(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionPlan(m_own, connection))
{
}

TNURRegenerarCuentasNivelMayor::~TNURRegenerarCuentasNivelMayor() = default;

void TNURRegenerarCuentasNivelMayor::Execute(int empresa)
{
    // The length is that of the active company's record, whichever company is passed; the other
    // overload takes it from the caller.
    Execute(empresa, masters::RegistroEmpresaActiva().ContableSubcuentasLong);
}

void TNURRegenerarCuentasNivelMayor::Execute(int empresa, int longitudSubcuenta)
{
    if (OnEstado) OnEstado(QStringLiteral("Generando cuenta de nivel superior..."));
    bool numero = false;
    int niveles = masters::GetParametroEmpresa(m_connection, empresa, QStringLiteral("ContableNivelesPC")).trimmed().toInt(&numero);
    // An empty or non-numeric parameter falls back to 5. A "0" is a number and stays, and the loop
    // below then does nothing.
    if (!numero) niveles = 5;
    TkxQuery query;
    query.SetConnection(m_connection);
    // Lists the distinct prefixes of n characters, taken from the company's sub-accounts, for
    // which no account with exactly that code exists. The level is needed in three places and has
    // a parameter name for each.
    query.SetSQL({QStringLiteral("SELECT DISTINCT SUBSTR(Cuenta, 1, :PARAM_NIVEL_M1) AS CUENTA_M FROM ZEVCuentas "
                                 "WHERE Empresa = :PARAM_EMPRESA1 AND LENGTH(Cuenta) = :PARAM_LONG_SUBCUENTA "
                                 "AND SUBSTR(Cuenta, 1, :PARAM_NIVEL_M2) NOT IN (SELECT Cuenta FROM ZEVCuentas "
                                 "WHERE Empresa = :PARAM_EMPRESA2 AND LENGTH(Cuenta) = :PARAM_NIVEL_M3) ORDER BY CUENTA_M")});
    query.ParamByName(QStringLiteral("PARAM_EMPRESA1")).SetAsInteger(empresa);
    query.ParamByName(QStringLiteral("PARAM_EMPRESA2")).SetAsInteger(empresa);
    query.ParamByName(QStringLiteral("PARAM_LONG_SUBCUENTA")).SetAsInteger(longitudSubcuenta);
    // Created without an owner, so the unique_ptr is what deletes it, also when an error leaves
    // the method.
    std::unique_ptr<TdcZEVCuentas> cuentas(CreateDataComponent<TdcZEVCuentas>(nullptr, m_connection));
    // Level 5 itself is not generated. With sub-account "43000012" and accounts "4" and "43"
    // present, n = 3 adds "430" and n = 4 adds "4300".
    for (int n = 1; n < niveles; ++n) {
        query.Close();
        for (const char* p : {"PARAM_NIVEL_M1", "PARAM_NIVEL_M2", "PARAM_NIVEL_M3"})
            query.ParamByName(QString::fromLatin1(p)).SetAsInteger(n);
        query.Open();
        for (query.First(); !query.Eof(); query.Next()) {
            cuentas->AppendRecord();
            cuentas->FieldByName(QStringLiteral("Empresa"))->SetAsInteger(empresa);
            // Only company and code are filled in here; the new account gets no title from its
            // sub-accounts.
            cuentas->FieldByName(QStringLiteral("Cuenta"))->SetAsString(query.Fields()[0]->AsString());
            cuentas->Post();
        }
    }
    query.Close();
}

// ------------------------------------------------------------ one level

TNURBorrarCuentasNivel::TNURBorrarCuentasNivel(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionPlan(m_own, connection))
{
}

TNURBorrarCuentasNivel::~TNURBorrarCuentasNivel() = default;

void TNURBorrarCuentasNivel::Execute(int longitud)
{
    // Takes every account of the current company whose code has that length, whatever refers to
    // it. No transaction is opened here, so a caller that wants to undo it must supply one.
    EjecutarPlan(*m_connection, QStringLiteral("DELETE FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA AND LENGTH(Cuenta) = :PARAM_LONG"),
        {{"PARAM_EMPRESA", EnteroPlan(CurrentCompany())}, {"PARAM_LONG", EnteroPlan(longitud)}});
}

// ------------------------------------------------------------ analytics

TPreguntaCentroPresenter SetPreguntaCentroPresenter(TPreguntaCentroPresenter presenter)
{
    // Hands back the previous presenter, so a caller can put it back afterwards.
    return std::exchange(PreguntaCentroPresenter(), std::move(presenter));
}

TNURActivarAnalitica::TNURActivarAnalitica(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionPlan(m_own, connection))
{
}

TNURActivarAnalitica::~TNURActivarAnalitica() = default;

void TNURActivarAnalitica::Execute(const QString& grupos) { Execute(grupos, CurrentCompany()); }

void TNURActivarAnalitica::Execute(const QString& grupos, int empresa)
{
    if (grupos.trimmed().isEmpty()) RaiseStop(QStringLiteral("No ha asignado ningún grupo contable como analitico."));
    TkxQuery directo;
    directo.SetConnection(m_connection);
    directo.SetSQL({QStringLiteral("SELECT Codigo FROM ZEVCentros WHERE Empresa = :PARAM_EMPRESA AND Tipo = 0 ORDER BY Codigo")});
    directo.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    directo.Open();
    // Proposes the lowest code among the centres of Tipo 0, or "001" when the company has none.
    const QString propuesta = directo.IsEmpty() ? QStringLiteral("001") : directo.Fields()[0]->AsString();
    directo.Close();

    const TPreguntaCentroAnalitica pregunta{QStringLiteral("Analítica"),
                                            QStringLiteral("Centro por defecto para las cuentas analiticas"), propuesta};
    // With no presenter set, the proposal counts as the answer, so the task also runs without a
    // user. A presenter that returns no value means the question was cancelled.
    const std::optional<QString> respuesta =
        PreguntaCentroPresenter() ? PreguntaCentroPresenter()(pregunta) : std::optional<QString>(propuesta);
    if (!respuesta) throw EAbort(QString());
    const QString centro = respuesta->trimmed();
    // A blank answer ends the task like a cancelled one; nothing has been written up to this
    // point.
    if (centro.isEmpty()) throw EAbort(QString());

    // Starts only after the question is answered, so no transaction stays open while the user
    // thinks.
    RunInTransaction(*m_connection, [&] {
        TkxQuery existe;
        existe.SetConnection(m_connection);
        existe.SetSQL({QStringLiteral("SELECT Codigo FROM ZEVCentros WHERE Empresa = :PARAM_EMPRESA AND Codigo = :PARAM_CODIGO")});
        existe.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
        existe.ParamByName(QStringLiteral("PARAM_CODIGO")).SetAsString(centro);
        existe.Open();
        const bool falta = existe.IsEmpty();
        existe.Close();
        // An unknown centre is created before any line names it: "005" gets the description
        // "CENTRO 005" and Tipo 0.
        if (falta)
            EjecutarPlan(*m_connection,
                QStringLiteral("INSERT INTO ZEVCentros (Empresa, Codigo, Descripcion, Tipo) VALUES (:E, :C, :D, 0)"),
                {{"E", EnteroPlan(empresa)}, {"C", Variant(centro)}, {"D", Variant(QStringLiteral("CENTRO ") + centro)}});
        // "6;7" runs two updates. Each is compared with the first character of the account, so an
        // entry must be a single character with no blanks around it. Lines that already have a
        // centre keep it.
        for (const QString& grupo : grupos.split(u';'))
            EjecutarPlan(*m_connection,
                QStringLiteral("UPDATE ZEVAsientosLin SET Centro = :PARAN_CENTRO WHERE Empresa = :PARAM_EMPRESA "
                               "AND Centro IS NULL AND SUBSTR(Cuenta, 1, 1) = :PARAM_GRUPO"),
                {{"PARAN_CENTRO", Variant(centro)}, {"PARAM_EMPRESA", EnteroPlan(empresa)}, {"PARAM_GRUPO", Variant(grupo)}});
    });
}

// ------------------------------------------------------------ widening

QString CodigoAmpliado(const QString& cuenta, int longitudActual, int longitudNueva)
{
    // The zeros go in after the fourth character: "43000012" from 8 to 10 becomes "4300" + "00" +
    // "0012" = "4300000012". The UPDATE statements below build the same code in SQL, where
    // positions count from 1; a change here must be made there too.
    return cuenta.left(4) + QString(longitudNueva - longitudActual, u'0') + cuenta.mid(4, 10);
}

TNURAmpliarLongSubcuentas::TNURAmpliarLongSubcuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionPlan(m_own, connection))
{
}

TNURAmpliarLongSubcuentas::~TNURAmpliarLongSubcuentas() = default;

bool TNURAmpliarLongSubcuentas::Execute(int empresa, int longitudActual, int longitudNueva)
{
    // Both limits are valid lengths. These checks come before the time-out or any data is changed.
    if (longitudNueva < 8 || longitudNueva > 12)
        RaiseStop(QStringLiteral("Nueva Longitud Cuenta Incorrecta: ") + QString::number(longitudNueva));
    if (longitudNueva <= longitudActual)
        RaiseStop(QStringLiteral("No es posible disminuir la longitud de las subcuentas una vez la empresa esta creada"));

    // Declared outside the transaction, so the old time-out returns only after the transaction has
    // ended.
    TSinLimiteTiempo sinLimite(*m_connection);
    const Variant company = EnteroPlan(empresa), actual = EnteroPlan(longitudActual);
    const Variant ceros(QString(longitudNueva - longitudActual, u'0'));
    RunInTransaction(*m_connection, [&] {
        // The codes are collected before the updates because the progress lines show old and new
        // side by side. The inner block destroys the query before the first UPDATE runs.
        QStringList codigos;
        {
            TkxQuery query;
            query.SetConnection(m_connection);
            query.SetCommandTimeout(0);
            query.SetSQL({QStringLiteral("SELECT Cuenta FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA1 "
                                         "AND LENGTH(Cuenta) = :PARAM_LONG_SUBCUENTA ORDER BY Cuenta")});
            query.ParamByName(QStringLiteral("PARAM_EMPRESA1")).SetValue(company);
            query.ParamByName(QStringLiteral("PARAM_LONG_SUBCUENTA")).SetValue(actual);
            query.Open();
            for (query.First(); !query.Eof(); query.Next()) codigos << query.Fields()[0]->AsString();
        }
        const QString fase = QStringLiteral("Cambiando Longitud Subcuentas");
        // One step per sub-account and one more for the account table itself.
        const int pasos = static_cast<int>(codigos.size()) + 1;
        int paso = 0;
        if (OnProgreso) OnProgreso(fase, QString(), paso, pasos);
        // Every declared column of the company that names one of the
        // sub-accounts, in one statement per column; the accounts last,
        // since the statements find the old codes among them.
        for (const masters::TContributedColumn& c : masters::ContributedColumns(masters::TDataColumnKind::LedgerAccount)) {
            // Were the accounts changed within this loop, the subquery would no longer find the
            // old codes for the columns still to come.
            if (c.Table.compare(QStringLiteral("ZEVCuentas"), Qt::CaseInsensitive) == 0) continue;
            // Both conditions are needed: the length limits the update to old codes, and the
            // subquery spares texts of that length that are no sub-account. A widened code is
            // longer than before, so a column declared twice is not widened twice. Each declared
            // table must have an Empresa column.
            EjecutarPlan(*m_connection,
                QStringLiteral("UPDATE %1 SET %2 = SUBSTR(%2, 1, 4) || :CEROS || SUBSTR(%2, 5, 10) "
                               "WHERE Empresa = :EMPRESA AND LENGTH(%2) = :LONGITUD AND %2 IN (SELECT Cuenta FROM "
                               "ZEVCuentas WHERE Empresa = :EMPRESA2 AND LENGTH(Cuenta) = :LONGITUD2)")
                    .arg(c.Table, c.Column),
                {{"CEROS", ceros}, {"EMPRESA", company}, {"LONGITUD", actual}, {"EMPRESA2", company},
                 {"LONGITUD2", actual}},
                0);
        }
        // Only reports; the references have already been rewritten by the statements above.
        for (const QString& codigo : codigos)
            if (OnProgreso)
                OnProgreso(fase, codigo + QStringLiteral(" --> ") + CodigoAmpliado(codigo, longitudActual, longitudNueva),
                           ++paso, pasos);
        // The account keeps every field but its code and its creation date,
        // and is stamped as saved now by the user.
        EjecutarPlan(*m_connection,
            QStringLiteral("UPDATE ZEVCuentas SET Cuenta = SUBSTR(Cuenta, 1, 4) || :CEROS || SUBSTR(Cuenta, 5, 10), "
                           "FechaCreacion = :HOY, Actualizada = :AHORA, Operador = :OPERADOR "
                           "WHERE Empresa = :EMPRESA AND LENGTH(Cuenta) = :LONGITUD"),
            {{"CEROS", ceros},
             {"HOY", Variant(QDateTime(CurrentDate(), QTime(0, 0)))},
             {"AHORA", Variant(QDateTime::currentDateTime())},
             {"OPERADOR", EnteroPlan(CurrentUserNumber())},
             {"EMPRESA", company},
             {"LONGITUD", actual}},
            0);
        if (OnProgreso) OnProgreso(fase, QString(), pasos, pasos);
    });
    // Failures leave as exceptions, so false is not returned.
    return true;
}

} // namespace accounting
