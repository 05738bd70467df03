/*
 * Rewrites ledger account codes wherever other tables name them, for one account or for a whole
 * group. A single interchange checks the two codes and then runs one UPDATE per reference, adding
 * up the rows; the period variant limits itself to rows that can be dated. The group interchange
 * lists the sub-accounts first, then for each one creates the destination, has the single
 * interchange move the references, and deletes the origin last if asked. The helper objects of a
 * group run share one connection, so their work falls within the caller's transaction.
 */
#include "accounting/qzZEVIntercambioCuentas.h"

#include "accounting/dmZEVCuentas.h"

#include "framework/data/kxDBCommand.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxStop.h"
#include "masters/mastersContributions.h"

#include <QDateTime>
#include <QSet>
#include <tuple>

namespace accounting {

namespace {

// The references of an interchange, in their order; table and column names
// come only from here.
const std::pair<const char*, const char*> kReferencias[] = {
    {"ZEVAsientosLin", "Cuenta"},         {"ZEVFacturasCab", "Cuenta"},
    {"ZEVInmovilizado", "CuentaInmovilizado"}, {"ZEVInmovilizado", "CuentaAcumulado"},
    {"ZEVInmovilizado", "CuentaDotacion"}, {"Clientes", "CuentaContable"},
    {"Proveedores", "CuentaContable"},    {"Bancos", "CuentaContable"},
    {"Efectos", "Cuenta"},
};

// Without a connection from the caller, a new one is made and kept in own. The constructors call
// this from their initializer lists, so m_own has to stay declared ahead of m_connection: members
// are initialised in the order of declaration, and own must exist before it is assigned.
TkxConnection* ConexionIntercambio(std::unique_ptr<TkxConnection>& own, TkxConnection* connection)
{
    if (connection) return connection;
    own = std::make_unique<TkxConnection>();
    return own.get();
}

// Runs one statement with no time limit and returns the count from Execute, which the callers add
// up. Every named value must match a parameter in the SQL text.
int EjecutarIntercambio(TkxConnection& connection, const QString& sql, std::initializer_list<std::pair<const char*, Variant>> values)
{
    TkxDBCommand command;
    command.SetConnection(&connection);
    command.SetCommandTimeout(0);
    command.SetCommandText(sql);
    for (const auto& [name, value] : values) command.ParamByName(QString::fromLatin1(name)).SetValue(value);
    return command.Execute();
}

// The period from the start of desde to the end of hasta, as the half-open
// range [desde, the day after hasta).
std::pair<Variant, Variant> PeriodoIntercambio(const QDate& desde, const QDate& hasta)
{
    // From 1 to 31 January gives 1 January 00:00 up to, but not including, 1 February 00:00, so a
    // row stamped 31 January 18:30 still counts.
    return {Variant(QDateTime(desde, QTime(0, 0))), Variant(QDateTime(hasta.addDays(1), QTime(0, 0)))};
}

} // namespace

// The old time-out is read in the initializer list, before the body overwrites it. Guards may
// nest: inside a group run the inner one saves 0 and puts 0 back, and the outer one then restores
// the real value.
TSinLimiteTiempo::TSinLimiteTiempo(TkxConnection& connection)
    : m_connection(connection), m_antes(connection.CommandTimeout())
{
    m_connection.SetCommandTimeout(0);
}

// Being a destructor, this also runs when an exception leaves the guarded method.
TSinLimiteTiempo::~TSinLimiteTiempo() { m_connection.SetCommandTimeout(m_antes); }

QList<std::pair<QString, QString>> ReferenciasIntercambio()
{
    // Keys are lower-cased "table.column" texts, so a library may declare its names in any case.
    // The result keeps the spelling and the order of kReferencias, not those of the declarations.
    QSet<QString> declaradas;
    for (const masters::TContributedColumn& c : masters::ContributedColumns(masters::TDataColumnKind::LedgerAccount))
        declaradas.insert(c.Table.toLower() + u'.' + c.Column.toLower());
    QList<std::pair<QString, QString>> out;
    for (const auto& [table, column] : kReferencias) {
        const QString t = QString::fromLatin1(table), c = QString::fromLatin1(column);
        if (declaradas.contains(t.toLower() + u'.' + c.toLower())) out.append({t, c});
    }
    return out;
}

// ------------------------------------------------------------ one account

TNURIntercambioCuentas::TNURIntercambioCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionIntercambio(m_own, connection))
{
    m_cuentas = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
}

// The component is deleted here by hand because QObject would delete its children only after the
// members, m_own among them, are gone; it would then outlive the connection it works on.
TNURIntercambioCuentas::~TNURIntercambioCuentas()
{
    delete m_cuentas;
    m_cuentas = nullptr;
}

void TNURIntercambioCuentas::Comprobar(const QString& origen, const QString& destino, int empresa, bool verificar)
{
    // Tested whether or not verificar is set. With equal codes the updates would rewrite rows to
    // the value they already hold and count them as changed.
    if (origen == destino)
        RaiseStop(QStringLiteral("La Cuenta Destino: ") + destino + QStringLiteral(" no puede ser igual a la Cuenta Origen: ") +
                  origen);
    if (verificar) {
        m_cuentas->SelectByPKForCompanyOrRaise(empresa, Variant(origen));
        m_cuentas->SelectByPKForCompanyOrRaise(empresa, Variant(destino));
    }
}

int TNURIntercambioCuentas::Intercambiar(const QString& origen, const QString& destino, int empresa, bool verificar)
{
    Comprobar(origen, destino, empresa, verificar);
    TSinLimiteTiempo sinLimite(*m_connection);
    int filas = 0;
    // The count is of updates, not of distinct rows: an asset that names the origin in two of its
    // three account columns adds 2. Table and column names cannot be bound as parameters, so they
    // are put into the text, while the codes are bound.
    for (const auto& [table, column] : ReferenciasIntercambio())
        filas += EjecutarIntercambio(*m_connection,
                     QStringLiteral("UPDATE %1 SET %2 = :DESTINO WHERE Empresa = :EMPRESA AND %2 = :ORIGEN").arg(table, column),
                     {{"DESTINO", Variant(destino)}, {"EMPRESA", Variant(static_cast<long long>(empresa))},
                      {"ORIGEN", Variant(origen)}});
    return filas;
}

int TNURIntercambioCuentas::IntercambiarPeriodo(const QString& origen, const QString& destino, int empresa,
                                                const QDate& desde, const QDate& hasta, bool verificar)
{
    Comprobar(origen, destino, empresa, verificar);
    TSinLimiteTiempo sinLimite(*m_connection);
    const auto [inicio, fin] = PeriodoIntercambio(desde, hasta);
    const Variant company(static_cast<long long>(empresa));
    // The statement takes the date from the entry header, not from the line, so EXISTS looks up
    // the header by company, year and number and tests its Fecha.
    int filas = EjecutarIntercambio(*m_connection,
                    QStringLiteral("UPDATE ZEVAsientosLin SET Cuenta = :DESTINO "
                                   "WHERE Empresa = :EMPRESA AND Cuenta = :ORIGEN AND EXISTS ("
                                   "SELECT 1 FROM ZEVAsientosCab C WHERE C.Empresa = ZEVAsientosLin.Empresa "
                                   "AND C.Ejercicio = ZEVAsientosLin.Ejercicio AND C.Numero = ZEVAsientosLin.Numero "
                                   "AND C.Fecha >= :INICIO AND C.Fecha < :FIN)"),
                    {{"DESTINO", Variant(destino)}, {"EMPRESA", company}, {"ORIGEN", Variant(origen)},
                     {"INICIO", inicio}, {"FIN", fin}});
    const QList<std::pair<QString, QString>> declaradas = ReferenciasIntercambio();
    // Assets, customers, suppliers and banks are not touched by a period interchange. The names
    // here must be spelled exactly as in kReferencias, since contains compares them with case.
    for (const auto& [table, column, fecha] : {std::tuple{"ZEVFacturasCab", "Cuenta", "Fecha"},
                                               std::tuple{"Efectos", "Cuenta", "FechaFra"}}) {
        const std::pair<QString, QString> ref{QString::fromLatin1(table), QString::fromLatin1(column)};
        if (!declaradas.contains(ref)) continue;
        filas += EjecutarIntercambio(*m_connection,
                     QStringLiteral("UPDATE %1 SET %2 = :DESTINO WHERE Empresa = :EMPRESA AND %2 = :ORIGEN "
                                    "AND %3 >= :INICIO AND %3 < :FIN")
                         .arg(ref.first, ref.second, QString::fromLatin1(fecha)),
                     {{"DESTINO", Variant(destino)}, {"EMPRESA", company}, {"ORIGEN", Variant(origen)},
                      {"INICIO", inicio}, {"FIN", fin}});
    }
    return filas;
}

// ------------------------------------------------------------ a group

TNURExistenSubCuentasGrupo::TNURExistenSubCuentasGrupo(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_query(new TkxQuery(this))
{
    m_query->SetConnection(ConexionIntercambio(m_own, connection));
    m_query->SetSQL({QStringLiteral("SELECT Cuenta, Titulo FROM ZEVCuentas WHERE Empresa = :PARAM_EMPRESA "
                                    "AND LENGTH(Cuenta) > 6 AND SUBSTR(Cuenta, 1, :PARAM_LONGITUD) = :PARAM_GRUPO "
                                    "ORDER BY Cuenta")});
}

TNURExistenSubCuentasGrupo::~TNURExistenSubCuentasGrupo()
{
    delete m_query;
    m_query = nullptr;
}

TkxQuery& TNURExistenSubCuentasGrupo::Abrir(int empresa, const QString& grupo)
{
    // Closed first, so that a query left open by an earlier call takes the new parameters. The
    // query returned stays owned by this object, and the next call closes it under whoever still
    // reads it.
    m_query->Close();
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(empresa);
    // The prefix length follows the group: "430" compares the first 3 characters of each code.
    m_query->ParamByName(QStringLiteral("PARAM_LONGITUD")).SetAsInteger(grupo.size());
    m_query->ParamByName(QStringLiteral("PARAM_GRUPO")).SetAsString(grupo);
    m_query->Open();
    return *m_query;
}

TNURIntercambioGrupoCuentas::TNURIntercambioGrupoCuentas(QObject* owner, TkxConnection* connection)
    : QObject(owner), m_connection(ConexionIntercambio(m_own, connection))
{
    m_nueva = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
    m_origen = CreateDataComponent<TdcZEVCuentas>(this, m_connection);
    m_existen = new TNURExistenSubCuentasGrupo(this, m_connection);
    m_intercambio = new TNURIntercambioCuentas(this, m_connection);
}

TNURIntercambioGrupoCuentas::~TNURIntercambioGrupoCuentas()
{
    // Deleted before the members go, since these objects work on a connection that m_own may hold.
    delete m_intercambio;
    delete m_existen;
    delete m_origen;
    delete m_nueva;
}

void TNURIntercambioGrupoCuentas::CrearCuentaDestino(int empresa, const QString& origen, const QString& destino)
{
    // A destination that exists already is left as it is; nothing of the origin is merged into it.
    if (m_nueva->SelectByPKForCompany(empresa, Variant(destino))) return;
    m_origen->SelectByPKForCompanyOrRaise(empresa, Variant(origen));
    m_nueva->AppendRecord();
    // Company and code are left out of the copy because they are the new record's own and are set
    // just below.
    CopyRecordFields(m_origen->DataSet(), m_nueva->DataSet(), {QStringLiteral("Empresa"), QStringLiteral("Cuenta")}, false);
    m_nueva->FieldByName(QStringLiteral("Empresa"))->SetAsInteger(empresa);
    m_nueva->FieldByName(QStringLiteral("Cuenta"))->SetAsString(destino);
    m_nueva->Post();
}

void TNURIntercambioGrupoCuentas::Execute(int empresa, const QString& grupoOrigen, bool borrarOrigen,
                                          const QString& grupoDestino)
{
    // Cleared at the start, so after an error the list holds the pairs finished before it, not
    // those of an earlier run.
    m_resultado.clear();
    TSinLimiteTiempo sinLimite(*m_connection);
    // The codes first: the query is not kept open while the accounts change.
    QList<std::pair<QString, QString>> cuentas;
    {
        TkxQuery& q = m_existen->Abrir(empresa, grupoOrigen);
        for (q.First(); !q.Eof(); q.Next()) cuentas.append({q.Fields()[0]->AsString(), q.Fields()[1]->AsString()});
        q.Close();
    }
    const QString fase = QStringLiteral("Intercambiando Cuentas");
    if (OnProgreso) OnProgreso(fase, grupoOrigen, 0, static_cast<int>(cuentas.size()));
    int paso = 0;
    for (const auto& [codigo, titulo] : cuentas) {
        if (!grupoDestino.isEmpty()) {
            // The destination group replaces as many leading characters as it has itself:
            // "43000012" under "431" becomes "431" + "00012" = "43100012". The result is cut at 12
            // characters.
            const QString nueva = (grupoDestino + codigo.mid(grupoDestino.size())).left(12);
            if (nueva != codigo) {
                // The order matters: the destination must exist before references name it, and the
                // origin goes only once they have moved. The existence check is switched off
                // because the origin comes from the list and the destination has just been found
                // or created.
                CrearCuentaDestino(empresa, codigo, nueva);
                m_intercambio->Intercambiar(codigo, nueva, empresa, false);
                // The origin is looked up again because CrearCuentaDestino returns without moving
                // m_origen when the destination already exists; Delete would otherwise hit another
                // record.
                if (borrarOrigen && m_origen->SelectByPKForCompany(empresa, Variant(codigo))) m_origen->Delete();
                m_resultado.append({codigo, nueva, titulo});
            }
        }
        // Accounts that were skipped count as steps too, so the progress reaches its total.
        if (OnProgreso) OnProgreso(fase, codigo, ++paso, static_cast<int>(cuentas.size()));
    }
}

} // namespace accounting
