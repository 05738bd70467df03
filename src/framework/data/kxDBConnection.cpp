/*
 * Keeps one database session per connection object and builds on it transactions, consistent reads
 * and prepared statements whose rows come back as values. A connection copies the program's
 * settings when constructed, and the session starts with Open or with the first call that goes
 * through Driver(). Statement texts pass through PrepareShared, which keeps the prepared form by
 * text until the session ends or the cache fills. The free functions at the end work on a caller's
 * connection: they join or open a transaction, pair two connections on one snapshot, or bind, run
 * and reset a cached statement.
 */
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBPrepared.h"

#include "framework/data/kxConnectionCopy.h"

#include "framework/data/kxDBTrace.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSQLParams.h"

#include <optional>

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

// ------------------------------------------------------------ unit values

TkxConnectionSettings& DBSettings()
{
    // Built at the first call, so other static initialisers may use it. Connections copy these
    // values in their constructor; a later change reaches new connections but not existing ones.
    static TkxConnectionSettings settings;
    return settings;
}

namespace {
QString& DatabaseFolderValue()
{
    static QString folder;
    return folder;
}
TkxConnection* g_mainConnection = nullptr;
} // namespace

QString DatabaseFolder()
{
    QString& f = DatabaseFolderValue();
    // The default is worked out at the first request and then kept. Qt derives this path from the
    // application's name, so that name must be set before. Setting an empty folder brings the
    // default back at the next call.
    if (f.isEmpty()) f = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return f;
}

void SetDatabaseFolder(const QString& folder)
{
    DatabaseFolderValue() = folder;
}

TkxConnection* MainConnection()
{
    return g_mainConnection;
}

// Stores the pointer without taking ownership; whoever destroys the connection has to set another
// one or nullptr.
void SetMainConnection(TkxConnection* connection)
{
    g_mainConnection = connection;
}

// ------------------------------------------------------------ connection

TkxConnection::TkxConnection(QObject* owner) : QObject(owner)
{
    const TkxConnectionSettings& s = DBSettings();
    m_backend = s.Backend;
    m_database = s.DatabaseName;
    m_userName = s.UserName;
    m_server = s.ServerName;
    m_port = s.Port;
    m_schema = s.Schema;
    m_connectTimeout = s.ConnectTimeout;
    m_sslMode = s.SslMode;
    m_sslRootCert = s.SslRootCert;
    BuildConnectionString();
}

TkxConnection::~TkxConnection()
{
    Close();
}

// Empty for a server database and for one in memory, which have no file. A bare name such as
// "ventas" becomes "ventas.db" in the database folder, while "/datos/ventas.db" holds a slash and
// is returned as it stands.
QString TkxConnection::DatabaseFile() const
{
    if (m_backend != TkxBackend::SQLite || m_database == QStringLiteral(":memory:")) return QString();
    if (!m_database.contains(u'/')) return QDir(DatabaseFolder()).filePath(m_database + QStringLiteral(".db"));
    return m_database;
}

QString TkxConnection::Provider() const
{
    return m_backend == TkxBackend::PostgreSQL ? QStringLiteral("PostgreSQL") : QStringLiteral("SQLite");
}

void TkxConnection::BuildConnectionString()
{
    // The keys of the original connection strings, for display and for the
    // callers that read them; the password is never part of it.
    QString security, user;
    // Exactly one of the two parts is filled: a named user goes near the end of the string, while
    // integrated security follows the provider.
    if (!m_userName.isEmpty()) user = QStringLiteral("User ID=") + m_userName + u';';
    else security = QStringLiteral("Integrated Security=SSPI;");
    QString s = QStringLiteral("Provider=") + Provider() + u';' + security + QStringLiteral("Persist Security Info=False;") +
                QStringLiteral("Initial Catalog=") + m_database + QStringLiteral(";App=") + DBApplicationName() + u';' + user;
    if (!m_server.isEmpty()) s += QStringLiteral("Data Source=") + m_server;
    m_connectionString = s;
}

TkxConnectParams TkxConnection::ConnectParams() const
{
    TkxConnectParams p;
    p.Backend = m_backend;
    p.Server = m_server;
    p.Port = m_port;
    p.UserName = m_userName;
    p.Schema = m_schema;
    p.ApplicationName = DBApplicationName();
    p.ConnectTimeout = m_connectTimeout;
    p.SslMode = m_sslMode;
    p.SslRootCert = m_sslRootCert;
    p.ReadOnly = m_mode == 1;
    // SQLite gets the full path of its file. The in-memory name is passed through unchanged,
    // because DatabaseFile answers it with an empty string.
    p.Database = m_backend == TkxBackend::SQLite && m_database != QStringLiteral(":memory:") ? DatabaseFile() : m_database;
    QString password = DBPassword();
    if (OnWillConnect) OnWillConnect(password);
    p.Password = password;
    return p;
}

// Does nothing while a session is open, so settings changed meanwhile wait for a Close and a new
// Open. A failure leaves the connection closed and goes on to the caller.
void TkxConnection::Open()
{
    if (HasSession()) return;
    BuildConnectionString();
    // Statements prepared by an earlier driver must go before that driver is replaced on the next
    // line.
    m_statements.clear();
    m_driver = CreateDriver(m_backend);
    TkxConnectParams p = ConnectParams();
    // The program's connections mark their database in use.
    p.MarksInUse = true;
    // A bare name is a file of the database folder.
    if (m_backend == TkxBackend::SQLite && !m_database.contains(u'/') && m_database != QStringLiteral(":memory:"))
        MakePrivateFolder(DatabaseFolder());
    try {
        m_driver->Open(p);
    } catch (...) {
        // Drops the driver that failed to open, so that the next use starts again with a new one.
        m_driver.reset();
        throw;
    }
    DoAfterConnect();
}

void TkxConnection::DoAfterConnect()
{
    // The dialect's session set-up ran in the driver; statements run under
    // the connection's time-out unless their query or command has its own.
    m_driver->SetStatementTimeout(m_commandTimeout);
    m_driver->SetLockTimeout(m_lockTimeout);
}

// May be called before opening: the value is remembered and DoAfterConnect hands it to the driver.
// Negative values become 0.
void TkxConnection::SetLockTimeout(int milliseconds)
{
    m_lockTimeout = std::max(0, milliseconds);
    if (HasSession()) m_driver->SetLockTimeout(m_lockTimeout);
}

void TkxConnection::SetCommandTimeout(int seconds)
{
    m_commandTimeout = std::max(0, seconds);
    if (HasSession()) m_driver->SetStatementTimeout(m_commandTimeout);
}

void TkxConnection::Close()
{
    // The cached statements belong to the session, so they are released before the driver closes
    // it.
    m_statements.clear();
    if (m_driver) {
        m_driver->Close();
        m_driver.reset();
    }
}

// Tells whether a session was opened, not whether it still works: GetConnected asks the driver if
// it is usable, and CheckConnected has it test the link.
bool TkxConnection::HasSession() const
{
    return m_driver && m_driver->IsOpen();
}

bool TkxConnection::GetConnected() const
{
    return m_driver && m_driver->IsUsable();
}

bool TkxConnection::CheckConnected()
{
    return m_driver && m_driver->CheckAlive();
}

const TkxDialect& TkxConnection::Dialect() const
{
    return DialectOf(m_backend);
}

TkxDbDriver& TkxConnection::Driver()
{
    // Opens on demand, so running a statement needs no Open before it. A session that is open but
    // no longer usable is not replaced here; that takes Close first.
    if (!HasSession()) Open();
    return *m_driver;
}

int TkxConnection::BeginTrans()
{
    Driver().Begin();
    return 1; // one level: the backends do not nest transactions
}

void TkxConnection::CommitTrans()
{
    Driver().Commit();
}

void TkxConnection::RollbackTrans()
{
    // Goes to the driver directly, since Driver() would open a new session just to roll back
    // nothing.
    if (m_driver) m_driver->Rollback();
}

bool TkxConnection::InTransaction() const
{
    return m_driver && m_driver->InTransaction();
}

void TkxConnection::ExecuteDirect(const QString& sql)
{
    // Traced before it runs, so a statement that fails is in the trace too.
    if (SQLTrace().Active()) SQLTrace().Add(sql);
    TkxDbDriver& driver = Driver();
    // A query with its own time-out may have left another value in the driver, so the connection's
    // is set again for each run.
    driver.SetStatementTimeout(m_commandTimeout);
    driver.ExecScript(sql);
}

// The cache key is the exact text: a different blank or letter case makes another entry. The
// time-out is set on a cache hit as well.
std::shared_ptr<TkxConnection::Prepared> TkxConnection::PrepareShared(const QString& sql)
{
    TkxDbDriver& driver = Driver();
    driver.SetStatementTimeout(m_commandTimeout);
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) return *it;
    // SQL built with values in its text would grow the cache without end.
    if (m_statements.size() >= 512) m_statements.clear();
    const TkxParsedSql parsed = ParseNamedParams(sql, Dialect());
    auto p = std::make_shared<Prepared>();
    p->Statement = driver.Prepare(parsed.Native);
    p->Names = parsed.Names;
    m_statements.insert(sql, p);
    return p;
}

// Inside a caller's transaction the work simply joins it: nothing is committed or rolled back
// here, and an exception travels up to the owner. Otherwise a failing commit is rolled back like
// failing work.
void RunInTransaction(TkxConnection& connection, const std::function<void()>& work)
{
    // One transaction, unless the caller already holds one.
    const bool own = !connection.InTransaction();
    if (own) connection.BeginTrans();
    try {
        work();
        if (own) connection.CommitTrans();
    } catch (...) {
        if (own) connection.RollbackTrans();
        throw;
    }
}

void RunInReadSnapshot(TkxConnection& connection, const std::function<void()>& work)
{
    // A transaction already open is used as it is, without the snapshot set-up, so the work sees
    // whatever that transaction sees.
    if (connection.InTransaction()) {
        work();
        return;
    }
    connection.ExecuteDirect(connection.Dialect().BeginReadSnapshot());
    try {
        for (const QString& setup : connection.Dialect().ReadSnapshotSetup())
            connection.ExecuteDirect(setup);
        work();
    } catch (...) {
        connection.RollbackTrans();
        throw;
    }
    connection.CommitTrans();
}

// Opens a second connection able to read the same snapshot as the first, for
// RunInSharedReadSnapshot. Returns nullptr when that is not possible, so the caller needs a way to
// do the work on one connection.
std::unique_ptr<TkxConnection> OpenSnapshotPartner(TkxConnection& connection)
{
    if (connection.InTransaction() || SQLTrace().Active()) return nullptr;
    const TkxDialect& d = connection.Dialect();
    if (d.SnapshotExportQuery().isEmpty()) {
        // The third connection's write lock is no place of a read-only one.
        if (d.SnapshotStartQuery().isEmpty() || connection.Mode() == 1) return nullptr;
        const QString file = connection.GetDatabase();
        // An in-memory database belongs to its own connection; a second one would open another,
        // empty database. Hence a real file is required.
        if (file.isEmpty() || file == QLatin1String(":memory:") || file.startsWith(QLatin1String("file:")) || !QFileInfo(file).isFile())
            return nullptr;
    }
    std::unique_ptr<TkxConnection> partner(NewConnectionLike(connection));
    // Must come before Open, because ConnectParams reads the mode to decide on a read-only
    // session.
    partner->SetMode(connection.Mode());
    partner->Open();
    return partner;
}

// Runs the work while both connections see the same state of the data. Where the dialect can
// export a snapshot, the partner imports the first one's; otherwise a third connection holds
// writers off while both start.
void RunInSharedReadSnapshot(TkxConnection& connection, TkxConnection& partner, const std::function<void()>& work)
{
    const TkxDialect& d = connection.Dialect();
    const QString exportar = d.SnapshotExportQuery();
    std::vector<TkxConnection*> begun;
    const auto begin = [&](TkxConnection& c, const QString& first) {
        c.ExecuteDirect(d.BeginReadSnapshot());
        // Recorded as soon as the transaction has begun, so a failure in the following statements
        // still rolls it back.
        begun.push_back(&c);
        // The import goes before the set-up statements: PostgreSQL accepts a snapshot only before
        // the transaction's first query.
        if (!first.isEmpty()) c.ExecuteDirect(first);
        for (const QString& setup : d.ReadSnapshotSetup()) c.ExecuteDirect(setup);
    };
    try {
        if (!exportar.isEmpty()) {
            begin(connection, QString());
            const QList<VariantList> rows = KxPreparedRows(connection, exportar, {});
            const QString import = d.SnapshotImport(rows.isEmpty() || rows[0].isEmpty() ? QString() : rows[0][0].ToString());
            if (import.isEmpty()) throw EDBEngineError(QStringLiteral("No se pudo compartir la lectura de la base de datos"));
            begin(partner, import);
        } else {
            // Writers are kept out while both take their snapshot, which is
            // then the last commit before.
            std::unique_ptr<TkxConnection> guard(NewConnectionLike(connection));
            guard->Open();
            guard->BeginTrans();
            try {
                for (TkxConnection* c : {&connection, &partner}) {
                    begin(*c, QString());
                    // The rows are dropped; what counts is that a read happens now, under the
                    // guard. A deferred SQLite transaction takes its snapshot at its first read,
                    // not at its start.
                    KxPreparedRows(*c, d.SnapshotStartQuery(), {});
                }
            } catch (...) {
                guard->RollbackTrans();
                throw;
            }
            // The guard has written nothing. Ending it before the work lets writers continue while
            // the snapshots stay fixed.
            guard->RollbackTrans();
        }
        work();
    } catch (...) {
        for (TkxConnection* c : begun) {
            try {
                c->RollbackTrans();
            } catch (const std::exception&) {
                // The first error goes on.
            }
        }
        throw;
    }
    for (TkxConnection* c : begun) c->CommitTrans();
}

QList<VariantList> KxPreparedRows(TkxConnection& connection, const QString& sql,
                                  const QHash<QString, Variant>& params)
{
    TkxConnection::Prepared& p = connection.Prepare(sql);
    // Names are looked up in upper case and the hash is case-sensitive, so callers must give
    // upper-case keys: "PARAM_TABLE" is found, "Param_Table" is not. A missing name binds a
    // default Variant.
    for (int i = 0; i < p.Names.size(); ++i) p.Statement->Bind(i, params.value(p.Names.at(i).toUpper()));
    QList<VariantList> rows;
    try {
        p.Statement->Execute();
        const int columns = p.Statement->ColumnCount();
        while (p.Statement->Next()) {
            VariantList row;
            row.reserve(columns);
            for (int c = 0; c < columns; ++c) row << p.Statement->Value(c);
            rows << std::move(row);
        }
    } catch (...) {
        // The statement stays in the cache for the next caller, so it is reset after a failure as
        // well as after success.
        p.Statement->Reset();
        throw;
    }
    p.Statement->Reset();
    return rows;
}

// Hands over rows one at a time instead of collecting them. The callback gets the statement
// itself, placed on the current row, so it must take what it needs before returning.
void KxPreparedEachRow(TkxConnection& connection, const QString& sql, const TkxSQLParamList& params,
                       const std::vector<TFieldType>& types, const std::function<void(const TkxDbStatement&)>& row)
{
    // Kept while the rows are read: the connection's cache may drop it.
    const std::shared_ptr<TkxConnection::Prepared> p = connection.PrepareShared(sql);
    TkxDbStatement& st = *p->Statement;
    for (int i = 0; i < p->Names.size(); ++i) {
        Variant value = Variant::Null();
        // Letter case is ignored here, the last of several equal names wins, and a name without a
        // value binds null.
        for (const auto& [name, v] : params.Items())
            if (name.compare(p->Names.at(i), Qt::CaseInsensitive) == 0) value = v;
        st.Bind(i, value);
    }
    try {
        st.Execute();
        // Types match columns by position; with two types and three columns the third is declared
        // Unknown.
        for (int c = 0; c < st.ColumnCount(); ++c)
            st.DeclareColumnType(c, c < static_cast<int>(types.size()) ? types[size_t(c)] : TFieldType::Unknown);
        while (st.Next()) row(st);
    } catch (...) {
        st.Reset();
        throw;
    }
    st.Reset();
}

int64_t KxPreparedExecute(TkxConnection& connection, const QString& sql, const QHash<QString, Variant>& params)
{
    TkxConnection::Prepared& p = connection.Prepare(sql);
    for (int i = 0; i < p.Names.size(); ++i) p.Statement->Bind(i, params.value(p.Names.at(i).toUpper()));
    int64_t written = 0;
    try {
        p.Statement->Execute();
        // Read before the reset, while the statement still holds the result of this run.
        written = p.Statement->RowsAffected();
    } catch (...) {
        p.Statement->Reset();
        throw;
    }
    p.Statement->Reset();
    return written;
}

// Refreshes the planner's statistics when its known row count is below the rows just added. With
// 5000 added, a known count of 100 triggers it and 8000 does not. True means the count read
// afterwards has reached the rows added.
bool KxRefreshGrownStatistics(TkxConnection& connection, const QString& table, int64_t rowsAdded)
{
    const TkxDialect& d = connection.Dialect();
    const QString query = d.PlannerRowsQuery();
    if (query.isEmpty() || rowsAdded <= 0) return false;
    const auto known = [&]() -> std::optional<int64_t> {
        const QList<VariantList> rows = KxPreparedRows(connection, query, {{QStringLiteral("PARAM_TABLE"), Variant(table)}});
        if (rows.isEmpty() || rows.first().isEmpty()) return std::nullopt;
        // No row means the table is unknown and ends the refresh; a null count becomes -1, below
        // any number added, and so leads to one.
        return rows.first().first().IsNull() ? -1 : rows.first().first().ToInt64();
    };
    const std::optional<int64_t> before = known();
    if (!before || *before >= rowsAdded) return false;
    connection.ExecuteDirect(d.RefreshStatisticsStatement(table));
    // Skipped when another session held the table for the same purpose.
    const std::optional<int64_t> after = known();
    return after && *after >= rowsAdded;
}

int DeclaredColumnSize(TkxConnection& connection, const QString& table, const QString& column)
{
    const TkxDialect& d = connection.Dialect();
    // The condition is never true, so no row is read, yet the result still describes its column.
    TkxConnection::Prepared& p = connection.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                                        .arg(d.QuoteIdentifier(column), d.QuoteIdentifier(table)));
    p.Statement->Execute();
    const int size = p.Statement->ColumnCount() > 0 ? p.Statement->Column(0).Size : 0;
    p.Statement->Reset();
    return size;
}
