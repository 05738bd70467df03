// The drivers of the database layer: one per backend, written directly on
// the client libraries (sqlite3, libpq). Everything above them (TkxConnection,
// TkxQuery, the data components, the administration's database tools) talks
// to these interfaces only: a connection (TkxDbDriver) and the work on a
// database as a whole (TkxDbAdmin).
#pragma once

#include "framework/data/kxDialect.h"
#include "framework/data/kxTypes.h"
#include "framework/data/kxVariant.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <vector>

// What a driver needs to connect. The password is handed over here, at
// connect time, and is never part of a connection string, a trace or a log.
struct TkxConnectParams {
    TkxBackend Backend = TkxBackend::SQLite;
    QString Server;          // PostgreSQL host or socket folder; empty: libpq's default
    int Port = 0;            // 0: the backend's default
    QString Database;        // SQLite: file path (":memory:" for a private in-memory one)
    QString UserName;        // empty: the operating-system user
    QString Password;
    QString ApplicationName; // shown by the server in its session list
    QString Schema;          // PostgreSQL: search path of the session; empty: the server's default
    // PostgreSQL: seconds to wait for the server to answer when connecting
    // (0: libpq's own setting, without limit unless PGCONNECT_TIMEOUT says).
    int ConnectTimeout = 0;
    // PostgreSQL: libpq's sslmode ("verify-full" to require a verified
    // server) and the file of the root certificates that verify it; empty:
    // libpq's environment, service file or default.
    QString SslMode;
    QString SslRootCert;
    // The connection is a session of the program on its database: while it
    // is open the database counts as in use, and a restore refuses to
    // replace it (SQLite: a shared lock on the file "<database>-lock", made
    // beside the database when its folder takes it;
    // PostgreSQL with a schema: a shared advisory lock on the schema's
    // name). Opening one while a restore holds the database is refused.
    bool MarksInUse = false;
    // The connection only reads: the database refuses a statement that
    // writes (SQLite opens the file read-only and never creates it;
    // PostgreSQL's session starts every transaction read-only).
    bool ReadOnly = false;
};

// One column of a result.
struct TkxColumnInfo {
    QString Name;
    TFieldType Type = TFieldType::Unknown; // Unknown: an expression whose type the backend does not tell
    int Size = 0;                          // characters of a text column, 0 unknown
};

// A statement prepared once and executed many times with new parameter
// values. Parameters are numbered from 0 in the order of the native
// placeholders (?1 / $1 is parameter 0).
class TkxDbStatement {
public:
    virtual ~TkxDbStatement() = default;
    virtual int ParamCount() const = 0;
    virtual void Bind(int index, const Variant& value) = 0;
    // Runs the statement with the bound values. A statement that returns
    // rows is then read with Next/Value; RowsAffected tells the rows written.
    virtual void Execute() = 0;
    virtual int ColumnCount() const = 0;
    virtual const TkxColumnInfo& Column(int index) const = 0;
    // The type a column of Unknown type is read as (Unknown again: the
    // values as the backend gives them); a column the backend types keeps
    // its own.
    virtual void DeclareColumnType(int index, TFieldType type)
    {
        (void)index;
        (void)type;
    }
    // Moves to the next row of the result; false after the last.
    virtual bool Next() = 0;
    virtual Variant Value(int column) const = 0;
    // The date of a date column's value as the database keeps it (an
    // invalid date for a null), read without a value of its own: the date
    // of Value(column).ToDateTime().
    virtual QDate DateValue(int column) const { return Value(column).ToDateTime().date(); }
    // The same for a row a dataset keeps: the characters of a text may go
    // to the dataset's text store.
    virtual Variant RowValue(int column, TkxTextStore& texts) const
    {
        (void)texts;
        return Value(column);
    }
    virtual int64_t RowsAffected() const = 0;
    // Frees the result and keeps the prepared statement for the next run.
    virtual void Reset() = 0;
    // A write sent without waiting for its end, so that the program goes
    // on with its work while the server runs it: Send runs the statement
    // with the bound values (new values may be bound at once) and Finish
    // waits for it to end, reporting its error. Until Finish, nothing else
    // may run on the connection. Where the backend runs statements in the
    // program itself (SQLite), Send runs the statement to its end.
    virtual void Send() { Execute(); }
    virtual void Finish() {}
};

class TkxDbDriver {
public:
    virtual ~TkxDbDriver() = default;
    virtual const TkxDialect& Dialect() const = 0;
    // Connects and runs the dialect's session set-up. Failures throw
    // EDBConnectionLost (could not connect) or EDBEngineError.
    virtual void Open(const TkxConnectParams& params) = 0;
    virtual void Close() = 0;
    // True from a successful Open until Close, whatever became of the
    // server meanwhile.
    virtual bool IsOpen() const = 0;
    // The state the last statement found: open and not known to be broken
    // (a server that went away since is seen by the next statement).
    virtual bool IsUsable() const { return IsOpen(); }
    // A cheap round trip with the server (an empty statement); a session the
    // server closed is opened again outside a transaction. False when the
    // server does not answer.
    virtual bool CheckAlive() { return IsOpen(); }
    // Prepares native SQL (placeholders in the dialect's form).
    virtual std::unique_ptr<TkxDbStatement> Prepare(const QString& nativeSql) = 0;
    // Runs SQL without parameters or results; may hold several statements
    // separated by ";".
    virtual void ExecScript(const QString& sql) = 0;
    // Longest time in seconds that each statement executed from now on may
    // run (scripts included); one that runs longer is cancelled with
    // EDBEngineError. 0: no limit. Until set, the backend's own default.
    virtual void SetStatementTimeout(int seconds) = 0;
    // Longest time in milliseconds that a statement waits for a lock (a row
    // another connection holds, a busy embedded database) before it is
    // refused with EDBConflict. 0: no limit. Until set, the backend's default.
    virtual void SetLockTimeout(int milliseconds) = 0;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
    // A lock of the program's own, named `name`, for work that two sessions
    // must not do at once although it spans more than one transaction (a
    // call to an outside service between a read and its write-back): held
    // by this session until UnlockNamed, Close or the end of the process, so
    // that a program killed while holding it leaves nothing held. False at
    // once when another session holds it. PostgreSQL: a session advisory
    // lock on the schema and the name; SQLite: an exclusive lock (flock) on
    // the file "<database>-<name>.lock" beside the database (a database only
    // in memory has no other session: always true).
    virtual bool TryLockNamed(const QString& name) = 0;
    virtual void UnlockNamed(const QString& name) = 0;
    // The engine and its version, as the server or library states it
    // ("SQLite 3.40.1", "PostgreSQL 15.18 on x86_64-pc-linux-gnu, ...").
    virtual QString ServerVersion() = 0;
};

std::unique_ptr<TkxDbDriver> CreateSQLiteDriver();
std::unique_ptr<TkxDbDriver> CreatePostgreSQLDriver();
std::unique_ptr<TkxDbDriver> CreateDriver(TkxBackend backend);

// ------------------------------------------------------------ whole databases

// What a backup file holds, read without restoring anything: the tables of
// the database it was taken from (on PostgreSQL, of the schema the
// parameters name, or "public") and the rows of one table asked for.
struct TkxBackupContents {
    QStringList Tables;
    QStringList Columns;     // of the table asked for, as the backup names them
    QList<QStringList> Rows; // its rows, each value as text; null: a null QString
};

// Hears each step of a restore as it is reached; a test may end the
// process there to show that the database survives.
using TkxRestoreStep = std::function<void(const QString& step)>;

// The work on one database as a whole, beside connections to it: making and
// dropping it, backing it up, reading and restoring a backup, the sessions
// that use it. A database is named by connection parameters: SQLite, the file;
// PostgreSQL, the database and, when set, the program's schema in it (the
// maintenance database "postgres" of the same server serves to make and drop
// databases). The PostgreSQL client programs (pg_dump, pg_restore, psql) run
// with argument lists, the password only in their environment. Failures raise
// EkxException (EDBEngineError and its kin for the server's own errors)
// with a message for the user.
class TkxDbAdmin {
public:
    virtual ~TkxDbAdmin() = default;
    // The value of TkxConnectParams::Database for the database called
    // `name`: SQLite, the file "<name>.db" of `folder` (empty: the database
    // folder); PostgreSQL, the name.
    virtual QString DatabaseOf(const QString& name, const QString& folder) const = 0;
    // Makes the empty database, for the user only; raises when it exists.
    virtual void CreateDatabase(const TkxConnectParams& params) = 0;
    // Removes the database with what the backend keeps beside it; nothing
    // happens when there is none.
    virtual void DropDatabase(const TkxConnectParams& params) = 0;
    // Writes a backup of the database (of the schema when one is named) to
    // `file`: through a temporary file of the same folder, readable by the
    // user only, that takes the file's name when it is whole. On a failure
    // nothing is left behind and the message names the file and the reason
    // (a file-size limit among them).
    virtual void Backup(const TkxConnectParams& params, const QString& file) = 0;
    // The tables of the backup and the rows of `table` (compared without
    // regard to case). Raises, naming the file, when it is not a backup of
    // this backend or is damaged or cut short.
    virtual TkxBackupContents ReadBackup(const TkxConnectParams& params, const QString& file, const QString& table) = 0;
    // Replaces the database by the backup's, so that whatever moment the
    // process dies at, the database is whole: the old one or the new one.
    // First puts back what an earlier restore that was interrupted left
    // (the result tells what it found and did; empty when nothing), then
    // claims the database, refusing while other sessions use it (naming
    // them), loads the backup beside the live database, swaps the two in
    // one transaction and drops the old one last. `step` (may be unset)
    // hears each step.
    virtual QString Restore(const TkxConnectParams& params, const QString& file, const TkxRestoreStep& step) = 0;
};

// The one of the backend.
TkxDbAdmin& DatabaseAdmin(TkxBackend backend);

// Folder of the PostgreSQL client programs (pg_dump, pg_restore, psql);
// empty: the search path.
QString& PgToolsFolder();

// Makes the folder and the missing folders above it, each readable by the
// user only (0700).
void MakePrivateFolder(const QString& folder);

// Whether a PostgreSQL server answers at `server` (a host or a socket folder;
// empty: the one libpq finds by default, PGHOST or its socket folder) on
// `port` (0: libpq's default), letting in the system's user without a
// password typed (peer, trust, ~/.pgpass), within `timeoutSeconds`. Gives the
// host or socket folder that answered, empty when none did; never raises.
QString ProbePostgreSQLServer(const QString& server, int port, int timeoutSeconds);

// Program SQL with named parameters (":PARAM_EMPRESA", ":@Codigo") turned
// into native SQL. Names are found outside quoted texts, quoted names and
// comments; "::" (a cast) is not a parameter. Each distinct name (compared
// without regard to case) gets one native placeholder number, in order of
// first appearance.
struct TkxParsedSql {
    QString Native;
    QStringList Names; // distinct names in placeholder order, without the colon
};
TkxParsedSql ParseNamedParams(const QString& sql, const TkxDialect& dialect);

// Canonical text form in which dates are stored where the backend has no
// date type (SQLite): "yyyy-MM-dd HH:mm:ss.zzz", which sorts as it reads.
QString DateTimeToStorageText(const QDateTime& value);
QDateTime StorageTextToDateTime(const QString& text);
// The same on bytes, for the drivers' hot paths: writes 23 characters into
// buf (at least 24 bytes) and returns the count; parses `size` bytes.
int DateTimeToStorageChars(const QDateTime& value, char* buf);
QDateTime StorageCharsToDateTime(const char* text, int size);
// The date of such a text as it is written, without working out its local
// time; an invalid date where StorageCharsToDateTime gives none.
QDate StorageCharsToDate(const char* text, int size);
