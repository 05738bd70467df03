// The database connection, queries, commands and the SQL trace.
#pragma once

#include "framework/data/kxDataSet.h"
#include "framework/data/kxDriver.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <algorithm>
#include <memory>

// ------------------------------------------------------------ unit values

// Time-out in seconds of every statement (one day).
inline constexpr int DefaultCommandTimeout = 86400;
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

// ------------------------------------------------------------ the trace

// The SQL trace: when active, every statement's text and time reach the
// monitor. Off, it costs one Boolean test per statement.
class TkxTrace : public QObject {
public:
    explicit TkxTrace(QObject* owner = nullptr) : QObject(owner) {}
    bool Active() const { return m_active; }
    void SetActive(bool active);
    void Add(const QString& line);
    void ShowMonitor();
    // The monitor window (made by the windows library): it receives the lines.
    struct Monitor {
        virtual ~Monitor() = default;
        virtual void AddLine(const QString& line) = 0;
        virtual void Show() = 0;
    };
    // Creates the monitor when the trace is switched on; unset: lines are dropped.
    static std::function<Monitor*(TkxTrace*)>& MonitorFactory();
    // Called by the monitor when it is closed by the user.
    void MonitorClosed();

private:
    bool m_active = false;
    std::unique_ptr<Monitor> m_monitor;
};
TkxTrace& SQLTrace();

// ------------------------------------------------------------ connection

class TkxConnection : public QObject {
public:
    explicit TkxConnection(QObject* owner = nullptr);
    ~TkxConnection() override;

    // Composes ConnectionString from the settings (no password in it).
    void BuildConnectionString();
    const QString& ConnectionString() const { return m_connectionString; }

    void Open();
    void Close();
    bool GetConnected() const;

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
    // Time-out in seconds of the statements the connection runs itself
    // (ExecuteDirect, statements taken from Prepare); 0: no limit. Queries
    // and commands run under their own.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds);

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
    };
    Prepared& Prepare(const QString& sql) { return *PrepareShared(sql); }
    // The same, for callers that keep it: they hold it weakly, so that a
    // closed connection still frees its statements.
    std::shared_ptr<Prepared> PrepareShared(const QString& sql);

private:
    void DoAfterConnect();

    TkxBackend m_backend;
    QString m_server, m_userName, m_database, m_schema, m_connectionString;
    int m_port = 0, m_commandTimeout = DefaultCommandTimeout;
    std::unique_ptr<TkxDbDriver> m_driver;
    QHash<QString, std::shared_ptr<Prepared>> m_statements;
};

// Runs `work` in one transaction: committed when it returns, rolled back
// when it throws (the exception goes on). Inside a transaction the caller
// already holds, `work` simply joins it.
void RunInTransaction(TkxConnection& connection, const std::function<void()>& work);

// Characters of a text column as the database declares it; 0 when the
// database does not tell (an unbounded text).
int DeclaredColumnSize(TkxConnection& connection, const QString& table, const QString& column);

// The one shared connection of the program (owned by the main window).
TkxConnection* MainConnection();
void SetMainConnection(TkxConnection* connection);

// ------------------------------------------------------------ parameters

class TkxParam {
public:
    explicit TkxParam(const QString& name) : m_name(name) {}
    const QString& Name() const { return m_name; }
    const Variant& Value() const { return m_value; }
    void SetValue(const Variant& v) { m_value = v; }
    void Clear() { m_value = Variant(); }
    // Shorthands.
    void SetAsInteger(int64_t v) { m_value = Variant(static_cast<long long>(v)); }
    void SetAsString(const QString& v) { m_value = v; }

private:
    QString m_name;
    Variant m_value;
};

class TkxParams {
public:
    int Count() const { return static_cast<int>(m_items.size()); }
    TkxParam& Item(int i) { return *m_items[i]; }
    const TkxParam& Item(int i) const { return *m_items[i]; }
    TkxParam* FindParam(const QString& name) const;
    // Gives a prepared statement its values: by position when the names
    // match the list's order (the usual case), else by name.
    void BindTo(const QStringList& names, TkxDbStatement& statement) const;
    // Throws EDatabaseError "Parameter '<name>' not found".
    TkxParam& ParamByName(const QString& name) const;
    // Rebuilds the list from names, keeping the values of names that stay.
    void Assign(const QStringList& names);

private:
    std::vector<std::unique_ptr<TkxParam>> m_items;
};

// ------------------------------------------------------------ queries

// A dataset whose SQL text is a list of lines with named parameters. Every
// open fetches the whole result (client-side cursor).
class TkxQuery : public TDataSet {
public:
    explicit TkxQuery(QObject* owner = nullptr);
    ~TkxQuery() override;

    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection);
    const QStringList& GetSQL() const { return m_sql; }
    // Replaces the text (closes the query).
    void SetSQL(const QStringList& lines);
    void SetSQLText(const QString& text) { SetSQL(text.split(u'\n')); }
    void AddSQL(const QString& line);
    void ClearSQL() { SetSQL({}); }
    const QString& SQLText() const { return m_sqlText; }

    TkxParams& Params() { return m_params; }
    TkxParam& ParamByName(const QString& name) const { return m_params.ParamByName(name); }

    // Cursor type 0-4; other values are ignored.
    int CursorType() const { return m_cursorType; }
    void SetCursorType(int type);
    // Time-out in seconds of the statement; 0: no limit.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    // At most this many rows are read (0: all).
    int MaxRecords() const { return m_maxRecords; }
    void SetMaxRecords(int n) { m_maxRecords = std::max(0, n); }

    // Called after every open, before the time is traced.
    std::function<void(TkxQuery*)> AfterOpenCursor;
    void SetAfterOpenCursor(std::function<void(TkxQuery*)> handler) { AfterOpenCursor = std::move(handler); }

    // Runs the statement without a result set; returns the rows affected.
    int ExecSQL();
    int RowsAffected() const { return m_rowsAffected; }
    // Opens to read the field information only (no rows are kept).
    void OpenInfoOnly();
    // The connection the query runs on: the one set, else its own (made at
    // first use, from the connection settings).
    TkxConnection& RequireConnection();

protected:
    void InternalOpen() override;
    void BindParams(TkxConnection::Prepared& p);
    // The statement of the current text, prepared once.
    std::shared_ptr<TkxConnection::Prepared> Statement(TkxConnection& conn);

    TkxConnection* m_connection = nullptr;
    std::unique_ptr<TkxConnection> m_ownConnection;

private:
    QStringList m_sql;
    QString m_sqlText;
    TkxParams m_params;
    std::weak_ptr<TkxConnection::Prepared> m_prepared;
    TkxConnection* m_preparedOn = nullptr;
    int m_cursorType = 0;
    int m_commandTimeout = DefaultCommandTimeout;
    int m_rowsAffected = 0;
    int m_maxRecords = 0;
    size_t m_lastRecordCount = 0; // rows of the last open: reserved for the next one
    // Fields made for the result because none were declared; a new text
    // frees them, so that the next open makes the fields of its own result.
    QList<QPointer<TField>> m_defaultFields;
    // Result column of each data field, kept while statement and fields stay.
    std::vector<int> m_columnOfValue;
    const TkxDbStatement* m_columnMapFor = nullptr;
    uint64_t m_columnMapFields = ~uint64_t(0); // FieldsVersion() the map was made for
    bool m_infoOnly = false;
};

// A query of editable table rows: posts and deletes are written to the
// table by its key, with the original values of what changed, so that a
// row changed meanwhile by another user is not overwritten.
class TkxTableQuery : public TkxQuery {
public:
    explicit TkxTableQuery(QObject* owner = nullptr);

    // Table the rows are written to; taken from the FROM clause when empty.
    const QString& TableName() const { return m_tableName; }
    void SetTableName(const QString& name) { m_tableName = name; }

    // ";"-list of the key fields; blank empties the list. A name that is not
    // a field throws EDatabaseError "PrimaryKeyField %s not Found.".
    void SetPrimaryKeyFields(const QString& names);
    const QString& PrimaryKeyFieldNames() const { return m_pkText; }
    const QList<TField*>& GetPrimaryKeyList();
    // The key of the current record: one value, or an array in key order
    // (an array holding one unassigned value when there is no key).
    Variant GetPKValues();

protected:
    void InternalOpen() override;
    void InternalPost(TRecord& record, bool inserting) override;
    void InternalDelete(TRecord& record) override;

private:
    QString EffectiveTableName() const;
    void ResolveKeyFields();

    QString m_tableName;
    QString m_pkText;
    QString m_pkForText; // the SQL text the key fields were resolved for
    QList<TField*> m_pkFields;
    bool m_pkResolved = true;
};

// The dataset of every data component: its sixteen events go to one handler
// with the event code.
class TkxDataQuery : public TkxTableQuery {
public:
    explicit TkxDataQuery(QObject* owner = nullptr) : TkxTableQuery(owner) {}
    using Handler = std::function<void(int code)>;
    void SetEventHandler(int code, Handler handler);
    // Points all sixteen slots at the same handler.
    void SetEventHandlers(const Handler& handler);

protected:
    void DoEvent(TDataSetEvent event) override;

private:
    Handler m_handlers[16];
};

// Names under which event scripts know the sixteen dataset events.
extern const char* const DataSetEventNames[16];

// A statement without result set.
class TkxDBCommand : public QObject {
public:
    explicit TkxDBCommand(QObject* owner = nullptr) : QObject(owner) {}
    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    const QString& CommandText() const { return m_text; }
    void SetCommandText(const QString& text);
    TkxParams& Parameters() { return m_params; }
    TkxParam& ParamByName(const QString& name) const { return m_params.ParamByName(name); }
    // Time-out in seconds of the statement; 0: no limit.
    int CommandTimeout() const { return m_commandTimeout; }
    void SetCommandTimeout(int seconds) { m_commandTimeout = seconds; }
    // Runs the command; returns the rows affected.
    int Execute();

private:
    TkxConnection* m_connection = nullptr;
    QString m_text;
    TkxParams m_params;
    int m_commandTimeout = DefaultCommandTimeout;
    std::weak_ptr<TkxConnection::Prepared> m_prepared;
    TkxConnection* m_preparedOn = nullptr;
};

// A call of a database-side procedure. The backends have none: each
// procedure is a C++ function registered under its name, run inside one
// transaction on the given connection.
class TkxDBStoredProc : public QObject {
public:
    explicit TkxDBStoredProc(QObject* owner = nullptr) : QObject(owner) {}
    using Procedure = std::function<void(TkxConnection&, TkxParams&)>;
    static void Register(const QString& name, Procedure procedure);

    TkxConnection* Connection() const { return m_connection; }
    void SetConnection(TkxConnection* connection) { m_connection = connection; }
    const QString& ProcedureName() const { return m_name; }
    void SetProcedureName(const QString& name) { m_name = name; }
    TkxParams& Parameters() { return m_params; }
    // Adds a parameter (names as the procedure takes them, "@Empresa").
    TkxParam& AddParameter(const QString& name, const Variant& value = Variant());
    void ExecProc();

private:
    TkxConnection* m_connection = nullptr;
    QString m_name;
    TkxParams m_params;
};
