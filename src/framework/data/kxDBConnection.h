// The database connection of the database unit: the connection settings of
// the open profile, TkxConnection, the shared main connection and
// transactions.
#pragma once

#include "framework/data/kxTypes.h"

#include <QDate>
#include <QHash>
#include <QObject>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <memory>

// The driver (kxDriver.h) is declared only: the many units that use a
// connection need not compile the drivers' interface.
class TkxDbDriver;
class TkxDbStatement;
class TkxDialect;
struct TkxConnectParams;

// ------------------------------------------------------------ unit values

// Time-out in seconds of every statement (one day).
inline constexpr int DefaultCommandTimeout = 86400;
// Seconds to wait for the server to answer when connecting.
inline constexpr int DefaultConnectTimeout = 10;
// Milliseconds a statement waits for a lock another connection holds before
// it is refused as a conflict.
inline constexpr int DefaultLockTimeout = 30000;
// Smallest date accepted as input (the smallest date of the original server).
inline const QDate MinSQLDate{1753, 1, 1};

// Connection settings of the open database profile; the main window fills
// them at start-up. The password lives here in memory only: it comes from
// the password store at start-up and goes to the driver at connect time.
struct TkxConnectionSettings {
    TkxBackend Backend = TkxBackend::SQLite;
    QString ServerName;             // PostgreSQL host or socket folder
    int Port = 0;
    QString UserName;
    QString Password;
    QString DatabaseName = QStringLiteral("VAVAZ");
    QString Schema;
    QString ApplicationName;        // program title, " - " and the profile name
    int ConnectTimeout = DefaultConnectTimeout; // seconds; 0: libpq's own setting
    QString SslMode;                // libpq's sslmode; empty: libpq's environment or default
    QString SslRootCert;            // root certificates that verify the server
};
TkxConnectionSettings& DBSettings();
// Shorthands of the settings under the names the program uses.
inline QString& DBServerName() { return DBSettings().ServerName; }
inline QString& DBUserName() { return DBSettings().UserName; }
inline QString& DBPassword() { return DBSettings().Password; }
inline QString& DBDatabaseName() { return DBSettings().DatabaseName; }
inline QString& DBApplicationName() { return DBSettings().ApplicationName; }

// Folder of the embedded databases: a database name without a folder is the
// file "<name>.db" there. Defaults to the user's data folder.
QString DatabaseFolder();
void SetDatabaseFolder(const QString& folder);

// ------------------------------------------------------------ connection

class TkxConnection : public QObject {
public:
    explicit TkxConnection(QObject* owner = nullptr);
    ~TkxConnection() override;

    // Composes ConnectionString from the settings (no password in it).
    void BuildConnectionString();
    const QString& ConnectionString() const { return m_connectionString; }

    // Connects unless a session is open already (a broken one is opened
    // again by the driver at its next statement).
    void Open();
    void Close();
    // The connection as last known: open, and not found broken by the last
    // statement. A server that went away since is seen by the next
    // statement, or by CheckConnected.
    bool GetConnected() const;
    // A cheap check with the server, for the program to ask before a long
    // operation: one empty statement (a session the server closed is opened
    // again outside a transaction). False when not open or the server does
    // not answer.
    bool CheckConnected();

    TkxBackend Backend() const { return m_backend; }
    void SetBackend(TkxBackend backend) { m_backend = backend; }
    const QString& Server() const { return m_server; }
    void SetServer(const QString& name) { m_server = name; }
    int Port() const { return m_port; }
    void SetPort(int port) { m_port = port; }
    const QString& UserName() const { return m_userName; }
    void SetUserName(const QString& name) { m_userName = name; }
    const QString& Schema() const { return m_schema; }
    void SetSchema(const QString& schema) { m_schema = schema; }
    QString Provider() const;
    QString GetDatabase() const { return m_database; }
    void SetDatabase(const QString& name) { m_database = name; }
    // Connect mode: 1 read, 2 write, 3 read-write, 4 share deny read, 5
    // share deny write, 6 share exclusive, 7 share deny none; any other
    // value is 0 (unspecified). Mode 1 connects read-only: the database
    // refuses a statement that writes. Every other mode reads and writes:
    // the sharing modes have nothing to act on here (a server's sessions,
    // and an SQLite file's connections between transactions, never shut one
    // another out). Like the server and user, it takes effect at the next
    // Open of a closed connection.
    int Mode() const { return m_mode; }
    void SetMode(int mode) { m_mode = mode >= 1 && mode <= 7 ? mode : 0; }
    // SQLite: the file the connection opens (a bare name is "<name>.db" in
    // the database folder); empty on PostgreSQL and for ":memory:".
    QString DatabaseFile() const;
    // What the driver is given to connect: the connection's settings, the
    // file of an SQLite database, and the password (the settings' one, or
    // what OnWillConnect makes of it).
    TkxConnectParams ConnectParams() const;
    // Time-out in seconds of the statements the connection runs itself
    // (ExecuteDirect, statements taken from Prepare); 0: no limit. Queries
    // and commands run under their own.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds);
    // Longest wait in milliseconds for a lock another connection holds; a
    // caller that repeats conflicting work for a while sets its own limit.
    int LockTimeout() const { return m_lockTimeout; }
    void SetLockTimeout(int milliseconds);
    // PostgreSQL: seconds to wait for the server when connecting; sslmode
    // and root certificate of the server's verification.
    int ConnectTimeout() const { return m_connectTimeout; }
    void SetConnectTimeout(int seconds) { m_connectTimeout = std::max(0, seconds); }
    const QString& SslMode() const { return m_sslMode; }
    void SetSslMode(const QString& mode) { m_sslMode = mode; }
    const QString& SslRootCert() const { return m_sslRootCert; }
    void SetSslRootCert(const QString& file) { m_sslRootCert = file; }

    int BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // Runs SQL without results (DDL, scripts of several statements).
    void ExecuteDirect(const QString& sql);

    const TkxDialect& Dialect() const;
    TkxDbDriver& Driver();

    // Hands the password to the driver at connect time (the password of the
    // settings unless a handler says otherwise).
    std::function<void(QString& password)> OnWillConnect;

    // A statement prepared once per text on this connection; the names are
    // the program's parameter names in placeholder order.
    struct Prepared {
        std::unique_ptr<TkxDbStatement> Statement;
        QStringList Names;
        size_t LastRowCount = 0; // rows the last query read with it: room made for the next one
    };
    Prepared& Prepare(const QString& sql) { return *PrepareShared(sql); }
    // The same, for callers that keep it: they hold it weakly, so that a
    // closed connection still frees its statements.
    std::shared_ptr<Prepared> PrepareShared(const QString& sql);

private:
    void DoAfterConnect();
    bool HasSession() const;

    TkxBackend m_backend;
    QString m_server, m_userName, m_database, m_schema, m_connectionString, m_sslMode, m_sslRootCert;
    int m_port = 0, m_mode = 0, m_commandTimeout = DefaultCommandTimeout, m_lockTimeout = DefaultLockTimeout;
    int m_connectTimeout = DefaultConnectTimeout;
    std::unique_ptr<TkxDbDriver> m_driver;
    QHash<QString, std::shared_ptr<Prepared>> m_statements;
};

// Runs `work` in one transaction: committed when it returns, rolled back
// when it throws (the exception goes on). Inside a transaction the caller
// already holds, `work` simply joins it.
void RunInTransaction(TkxConnection& connection, const std::function<void()>& work);
// Runs `work` in a read transaction of one snapshot (the dialect's
// BeginReadSnapshot), ended when it returns or throws; inside a
// transaction the caller already holds, `work` simply joins it.
void RunInReadSnapshot(TkxConnection& connection, const std::function<void()>& work);
// A connection of its own to the database of `connection`, opened, for
// reading beside it on another thread in one snapshot with it
// (RunInSharedReadSnapshot); null where that cannot be: `connection` in a
// transaction (the other would not see what it wrote), a database only in
// memory, statements being traced, a read-only connection (mode 1) on
// SQLite. The partner has the connection's mode.
std::unique_ptr<TkxConnection> OpenSnapshotPartner(TkxConnection& connection);
// Runs `work` with `connection` and `partner` each in a read transaction of
// one and the same snapshot, both ended when it returns or throws. Where
// the backend cannot hand a snapshot over (SQLite), both begin their reads
// while a third connection's write transaction keeps other writers out for
// that moment.
void RunInSharedReadSnapshot(TkxConnection& connection, TkxConnection& partner, const std::function<void()>& work);

// Characters of a text column as the database declares it; 0 when the
// database does not tell (an unbounded text).
int DeclaredColumnSize(TkxConnection& connection, const QString& table, const QString& column);

// The one shared connection of the program (owned by the main window).
TkxConnection* MainConnection();
void SetMainConnection(TkxConnection* connection);
