/*
 * Runs SQL for datasets and commands over a backend driver that is opened on first use. A
 * connection copies the shared settings when it is created and keeps a cache of prepared
 * statements by SQL text; queries and commands hold weak pointers into that cache, bind their
 * parameters by name, execute, and reset the statement so that the next user of the same text
 * finds it free. Queries read their rows into memory at opening, and the table query turns posts
 * and deletes of those rows into INSERT, UPDATE and DELETE commands on the same connection. The
 * trace and the registry of procedures are shared by the whole program.
 */
#include "framework/data/kxDB.h"

#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QStandardPaths>

// ------------------------------------------------------------ unit values

TkxConnectionSettings& DBSettings()
{
    // Built at the first call, so units that ask for it during their own static initialisation
    // find it ready. Connections copy these values in their constructor: a change here reaches
    // only connections created afterwards.
    static TkxConnectionSettings settings;
    return settings;
}

namespace {
// An empty value means that no folder has been chosen yet.
QString& DatabaseFolderValue()
{
    static QString folder;
    return folder;
}
TkxConnection* g_mainConnection = nullptr;
} // namespace

// The default location is stored at the first call that finds no folder. Setting an empty folder
// later therefore brings the default back at the next call.
QString DatabaseFolder()
{
    QString& f = DatabaseFolderValue();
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

// Only the pointer is kept; nothing here deletes the connection, so whoever owns it must set
// nullptr before freeing it.
void SetMainConnection(TkxConnection* connection)
{
    g_mainConnection = connection;
}

// ------------------------------------------------------------ trace

std::function<TkxTrace::Monitor*(TkxTrace*)>& TkxTrace::MonitorFactory()
{
    static std::function<Monitor*(TkxTrace*)> factory;
    return factory;
}

// Repeated calls with the same state do nothing, so a monitor already on show is not replaced.
void TkxTrace::SetActive(bool active)
{
    if (active == m_active) return;
    if (active) {
        // Without a factory the trace still becomes active, but it has no monitor and Add drops
        // the lines.
        if (MonitorFactory()) m_monitor.reset(MonitorFactory()(this));
    } else {
        // The monitor lets go of its window (which frees itself later).
        m_monitor.reset();
    }
    m_active = active;
}

void TkxTrace::Add(const QString& line)
{
    if (m_monitor) m_monitor->AddLine(line);
}

void TkxTrace::ShowMonitor()
{
    if (m_active && m_monitor) m_monitor->Show();
}

// Closing the window switches the trace off as a whole, so that queries stop building trace lines
// nobody sees.
void TkxTrace::MonitorClosed()
{
    SetActive(false);
}

TkxTrace& SQLTrace()
{
    static TkxTrace trace;
    return trace;
}

namespace {

const QString kDashes = QStringLiteral("----------------------");

void TraceElapsed(const QElapsedTimer& timer)
{
    // Nanoseconds to milliseconds, keeping the fraction: 1234500 ns is written as "1.2345 ms".
    const double ms = timer.nsecsElapsed() / 1e6;
    SQLTrace().Add(QString::number(ms, 'g', 15) + QStringLiteral(" ms"));
    SQLTrace().Add(kDashes);
}

} // namespace

// ------------------------------------------------------------ connection

TkxConnection::TkxConnection(QObject* owner) : QObject(owner)
{
    // Starting values only: the setters can change them for this connection before it opens.
    const TkxConnectionSettings& s = DBSettings();
    m_backend = s.Backend;
    m_database = s.DatabaseName;
    m_userName = s.UserName;
    m_server = s.ServerName;
    m_port = s.Port;
    m_schema = s.Schema;
    BuildConnectionString();
}

TkxConnection::~TkxConnection()
{
    Close();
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
    if (!m_userName.isEmpty()) user = QStringLiteral("User ID=") + m_userName + u';';
    else security = QStringLiteral("Integrated Security=SSPI;");
    // With SQLite, no user, no server and database "shop" this gives "Provider=SQLite;Integrated
    // Security=SSPI;Persist Security Info=False;Initial Catalog=shop;App=", then the application
    // name and a semicolon. A user name replaces the security part and goes after the application
    // name instead.
    QString s = QStringLiteral("Provider=") + Provider() + u';' + security + QStringLiteral("Persist Security Info=False;") +
                QStringLiteral("Initial Catalog=") + m_database + QStringLiteral(";App=") + DBApplicationName() + u';' + user;
    if (!m_server.isEmpty()) s += QStringLiteral("Data Source=") + m_server;
    m_connectionString = s;
}

// Does nothing on an open connection. Otherwise it makes a new driver for the backend, gathers the
// parameters, asks for the password and connects. Driver() calls it on demand, so a caller seldom
// needs to open explicitly.
void TkxConnection::Open()
{
    if (GetConnected()) return;
    BuildConnectionString();
    // Statements prepared by an earlier driver must go before that driver is replaced on the next
    // line.
    m_statements.clear();
    m_driver = CreateDriver(m_backend);
    TkxConnectParams p;
    p.Backend = m_backend;
    p.Server = m_server;
    p.Port = m_port;
    p.UserName = m_userName;
    p.Schema = m_schema;
    p.ApplicationName = DBApplicationName();
    if (m_backend == TkxBackend::SQLite) {
        // A bare name is a file of the database folder.
        const bool bare = !m_database.contains(u'/') && m_database != QStringLiteral(":memory:");
        if (bare) {
            QDir().mkpath(DatabaseFolder());
            // Database "shop" becomes the file "shop.db" in the database folder, which is created
            // first when it does not exist. A name with a slash, or ":memory:", goes to the driver
            // unchanged.
            p.Database = QDir(DatabaseFolder()).filePath(m_database + QStringLiteral(".db"));
        } else {
            p.Database = m_database;
        }
    } else {
        p.Database = m_database;
    }
    // Asked for at each opening and held in locals, so this class keeps no copy in a member. The
    // hook runs before the parameters are completed.
    QString password = DBPassword();
    if (OnWillConnect) OnWillConnect(password);
    p.Password = password;
    try {
        m_driver->Open(p);
    } catch (...) {
        // Dropping the driver leaves the connection plainly closed: GetConnected() gives false and
        // the next use tries to open again.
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
}

void TkxConnection::SetCommandTimeout(int seconds)
{
    // Negative values count as 0. On a closed connection the value is just kept, and
    // DoAfterConnect hands it to the driver at opening.
    m_commandTimeout = std::max(0, seconds);
    if (GetConnected()) m_driver->SetStatementTimeout(m_commandTimeout);
}

void TkxConnection::Close()
{
    // Emptying the cache lets the weak pointers of queries and commands expire, so after a
    // reopening they prepare their text again instead of using a statement of the closed driver.
    // It has to happen while the driver still exists.
    m_statements.clear();
    if (m_driver) {
        m_driver->Close();
        m_driver.reset();
    }
}

bool TkxConnection::GetConnected() const
{
    return m_driver && m_driver->IsOpen();
}

const TkxDialect& TkxConnection::Dialect() const
{
    return DialectOf(m_backend);
}

// Opens the connection when needed, so the result is an open driver or an exception. The reference
// lasts until Close() or the next opening; fetch it again rather than keep it.
TkxDbDriver& TkxConnection::Driver()
{
    if (!GetConnected()) Open();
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
    // Goes to the driver directly and not through Driver(): a closed connection has nothing to
    // roll back and must not be opened for it.
    if (m_driver) m_driver->Rollback();
}

bool TkxConnection::InTransaction() const
{
    return m_driver && m_driver->InTransaction();
}

// Passes the text to the driver as a script, past the statement cache and without parsing named
// parameters.
void TkxConnection::ExecuteDirect(const QString& sql)
{
    if (SQLTrace().Active()) SQLTrace().Add(sql);
    TkxDbDriver& driver = Driver();
    // The limit belongs to the driver, and the last query or command may have left its own there.
    driver.SetStatementTimeout(m_commandTimeout);
    driver.ExecScript(sql);
}

// Gives the cached statement for this exact text or prepares it. Two queries with the same text
// share one statement, so each user must bind before executing and reset afterwards. The shared
// pointer keeps a statement alive for its current user even when the cache is emptied at 512
// entries.
std::shared_ptr<TkxConnection::Prepared> TkxConnection::PrepareShared(const QString& sql)
{
    TkxDbDriver& driver = Driver();
    driver.SetStatementTimeout(m_commandTimeout);
    auto it = m_statements.find(sql);
    if (it != m_statements.end()) return *it;
    // SQL built with values in its text would grow the cache without end.
    if (m_statements.size() >= 512) m_statements.clear();
    // The cache key is the text with its named parameters; the driver gets the dialect's native
    // form, and the names are kept in placeholder order for BindTo.
    const TkxParsedSql parsed = ParseNamedParams(sql, Dialect());
    auto p = std::make_shared<Prepared>();
    p->Statement = driver.Prepare(parsed.Native);
    p->Names = parsed.Names;
    m_statements.insert(sql, p);
    return p;
}

// ------------------------------------------------------------ parameters

TkxParam* TkxParams::FindParam(const QString& name) const
{
    // A leading colon is optional: ":Id" and "Id" find the same parameter.
    QStringView n(name);
    if (n.startsWith(u':')) n = n.mid(1);
    for (const auto& p : m_items) // the exact spelling first: the common case, and cheap
        if (p->Name() == n) return p.get();
    for (const auto& p : m_items)
        if (p->Name().compare(n, Qt::CaseInsensitive) == 0) return p.get();
    // No match gives nullptr; ParamByName turns that into an exception, while BindTo binds an
    // empty value.
    return nullptr;
}

void TkxParams::BindTo(const QStringList& names, TkxDbStatement& statement) const
{
    for (int i = 0; i < names.size(); ++i) {
        // The list was normally made from the same text, so position i already holds the right
        // parameter and the search by name is avoided. A different order or spelling falls back to
        // FindParam.
        const TkxParam* p = i < Count() && m_items[i]->Name() == names[i] ? m_items[i].get() : FindParam(names[i]);
        statement.Bind(i, p ? p->Value() : Variant());
    }
}

// The reference stays valid until the next Assign, which replaces the parameter objects.
TkxParam& TkxParams::ParamByName(const QString& name) const
{
    if (TkxParam* p = FindParam(name)) return *p;
    throw EDatabaseError(QStringLiteral("Parameter '%1' not found").arg(name));
}

// Makes a new list in the order of the names and carries over the values of those that existed
// before. Going from {id, day} to {day, shop} keeps the value of day, drops id and leaves shop
// without a value. The old list must stay in place until the new one is complete, because the
// values are looked up in it.
void TkxParams::Assign(const QStringList& names)
{
    std::vector<std::unique_ptr<TkxParam>> items;
    for (const QString& n : names) {
        auto p = std::make_unique<TkxParam>(n);
        if (TkxParam* old = FindParam(n)) p->SetValue(old->Value());
        items.push_back(std::move(p));
    }
    m_items = std::move(items);
}

// ------------------------------------------------------------ TkxQuery

TkxQuery::TkxQuery(QObject* owner) : TDataSet(owner) {}

TkxQuery::~TkxQuery()
{
    Close();
}

void TkxQuery::SetConnection(TkxConnection* connection)
{
    if (connection == m_connection) return;
    // The records came from the former connection. The statement needs no reset here, since
    // Statement() compares the connection it was prepared on.
    Close();
    m_connection = connection;
}

// Closes the query and forgets what depended on the former text: the statement, the column map and
// the default fields. Fields declared by the user stay and are matched again at the next opening.
// Parameters that occur in both texts keep their values.
void TkxQuery::SetSQL(const QStringList& lines)
{
    Close();
    m_sql = lines;
    m_sqlText = lines.join(u'\n');
    m_prepared.reset();
    m_columnMapFor = nullptr;
    // A field leaves its dataset when it goes; one freed by its user is skipped.
    for (const QPointer<TField>& f : std::as_const(m_defaultFields)) delete f.data();
    m_defaultFields.clear();
    // Names only depend on the text: parse with any dialect.
    m_params.Assign(ParseNamedParams(m_sqlText, SQLiteDialect()).Names);
}

void TkxQuery::AddSQL(const QString& line)
{
    QStringList l = m_sql;
    l << line;
    // Each added line goes through the whole of SetSQL, so it also closes the query and parses the
    // text again.
    SetSQL(l);
}

void TkxQuery::SetCursorType(int type)
{
    // Other values are ignored and the former type stays.
    if (type >= 0 && type <= 4) m_cursorType = type;
}

// An assigned connection always wins over the query's own. The own one is created once, with the
// shared settings, and then serves every later use by this query.
TkxConnection& TkxQuery::RequireConnection()
{
    if (m_connection) return *m_connection;
    // A query without connection makes its own.
    if (!m_ownConnection) m_ownConnection = std::make_unique<TkxConnection>();
    return *m_ownConnection;
}

void TkxQuery::BindParams(TkxConnection::Prepared& p)
{
    m_params.BindTo(p.Names, *p.Statement);
}

std::shared_ptr<TkxConnection::Prepared> TkxQuery::Statement(TkxConnection& conn)
{
    // The weak pointer spares the lookup by text. It fails once the connection has dropped the
    // statement from its cache and nobody else holds it, and then the text is prepared again.
    if (m_preparedOn == &conn)
        if (auto p = m_prepared.lock()) return p;
    auto p = conn.PrepareShared(SQLText());
    m_prepared = p;
    m_preparedOn = &conn;
    return p;
}

// Executes the statement, settles fields and their columns, copies the rows into memory and frees
// the statement, in that order: the fields depend on the result's columns, and the rows are stored
// by the field list.
void TkxQuery::InternalOpen()
{
    TkxConnection& conn = RequireConnection();
    // Read once, so that a trace switched on halfway does not report a timer that was never
    // started.
    const bool tracing = SQLTrace().Active();
    QElapsedTimer timer;
    if (tracing) {
        timer.start();
        SQLTrace().Add((m_infoOnly ? QStringLiteral("[InfoQuery]: ") : QString()) + SQLText());
    }
    // This local shared pointer holds the statement for the whole opening, even if the cache is
    // emptied meanwhile.
    const std::shared_ptr<TkxConnection::Prepared> prepared = Statement(conn);
    TkxConnection::Prepared& p = *prepared;
    TkxDbStatement& st = *p.Statement;
    BindParams(p);
    // Must follow Statement(), because preparing puts the connection's own limit on the driver.
    conn.Driver().SetStatementTimeout(m_commandTimeout);
    try {
        st.Execute();
        const int cols = st.ColumnCount();
        // Fields: those declared are bound by name; without declared data
        // fields, one default field per column.
        bool declared = false;
        // Calculated fields alone do not count as declared. Default fields of an earlier opening
        // do, so reopening the same text does not create them twice.
        for (TField* f : Fields()) declared |= !f->Calculated();
        if (!declared) {
            for (int c = 0; c < cols; ++c) {
                const TkxColumnInfo& ci = st.Column(c);
                // A column whose type the driver cannot tell, as may happen with an expression, is
                // read as a string.
                TField* f = CreateDefaultField(this, ci.Type == TFieldType::Unknown ? TFieldType::String : ci.Type);
                f->SetFieldName(ci.Name);
                f->SetSize(ci.Size);
                f->SetDataSet(this);
                m_defaultFields << f;
            }
        }
        // Data fields in order, each with its column (worked out once per
        // statement and field list).
        if (m_columnMapFor != &st || m_columnMapFields != FieldsVersion()) {
            // Entry k is the result column of the k-th data field. Fields Name and Id over columns
            // ID, Name, Total give {1, 0}, and Total is not read.
            m_columnOfValue.clear();
            for (TField* f : Fields()) {
                if (f->Calculated()) continue;
                int found = -1;
                for (int c = 0; c < cols; ++c)
                    if (st.Column(c).Name.compare(f->FieldName(), Qt::CaseInsensitive) == 0) { found = c; break; }
                if (found < 0) {
                    // The map is only half built here; clearing its owner makes the next opening
                    // work it out again.
                    m_columnMapFor = nullptr;
                    st.Reset();
                    throw EDatabaseError(QStringLiteral("%1: Field '%2' not found").arg(Name(), f->FieldName()));
                }
                m_columnOfValue.push_back(found);
                // String fields may be declared without a size: they take the column's.
                if (f->Size() == 0 && st.Column(found).Size > 0 &&
                    (f->DataType() == TFieldType::String || f->DataType() == TFieldType::Memo))
                    f->SetSize(st.Column(found).Size);
            }
            m_columnMapFor = &st;
            m_columnMapFields = FieldsVersion();
        }
        const std::vector<int>& columnOfValue = m_columnOfValue;
        const int slotCount = Fields().size();
        // An info-only opening still executes the statement and creates the fields, but reads no
        // rows.
        if (!m_infoOnly) {
            // The count of the last opening is a good guess for this one and spares regrowing the
            // list.
            m_records.reserve(m_lastRecordCount);
            // A maximum of 0 means no limit. The count is tested before Next(), so with a maximum
            // of 10 no eleventh row is fetched.
            while ((m_maxRecords == 0 || static_cast<int>(m_records.size()) < m_maxRecords) && st.Next()) {
                TRecord& rec = m_records.emplace_back();
                rec.Values.reserve(slotCount);
                // Values are stored in data field order, and the slots left for calculated fields
                // follow empty: with two data fields and one calculated field, two values are read
                // and the third slot is added by resize.
                for (int c : columnOfValue) rec.Values.push_back(st.Value(c));
                rec.Values.resize(slotCount); // calculated fields
            }
        }
        // The rows are in memory now, so the shared statement is released at once for other users
        // of the same text.
        st.Reset();
        m_lastRecordCount = m_records.size();
    } catch (...) {
        st.Reset();
        throw;
    }
    // Called after the reset, so the handler may itself run a query with the same SQL.
    if (AfterOpenCursor) AfterOpenCursor(this);
    if (tracing) TraceElapsed(timer);
}

// The flag holds for this one opening and is cleared on failure too; otherwise a later normal
// Open() would come back without rows.
void TkxQuery::OpenInfoOnly()
{
    m_infoOnly = true;
    try {
        Open();
    } catch (...) {
        m_infoOnly = false;
        throw;
    }
    m_infoOnly = false;
}

// Runs the statement without touching records or fields. When it fails, the affected count of the
// previous run stays.
int TkxQuery::ExecSQL()
{
    TkxConnection& conn = RequireConnection();
    const bool tracing = SQLTrace().Active();
    QElapsedTimer timer;
    if (tracing) {
        timer.start();
        SQLTrace().Add(SQLText());
    }
    const std::shared_ptr<TkxConnection::Prepared> prepared = Statement(conn);
    TkxConnection::Prepared& p = *prepared;
    BindParams(p);
    conn.Driver().SetStatementTimeout(m_commandTimeout);
    try {
        p.Statement->Execute();
        // The count is taken before Reset() ends the execution it belongs to.
        m_rowsAffected = static_cast<int>(p.Statement->RowsAffected());
        p.Statement->Reset();
    } catch (...) {
        p.Statement->Reset();
        throw;
    }
    if (tracing) TraceElapsed(timer);
    return m_rowsAffected;
}

// ------------------------------------------------------------ TkxTableQuery

TkxTableQuery::TkxTableQuery(QObject* owner) : TkxQuery(owner)
{
    SetCursorType(2); // keyset
}

// Takes field names separated by semicolons; an empty text means no key, and then updates and
// deletes are refused.
void TkxTableQuery::SetPrimaryKeyFields(const QString& names)
{
    m_pkText = names.trimmed();
    m_pkFields.clear();
    if (m_pkText.isEmpty()) return;
    if (Fields().isEmpty() && !Active()) {
        // Resolved when the query opens and its fields exist.
        m_pkResolved = false;
        return;
    }
    ResolveKeyFields();
}

void TkxTableQuery::ResolveKeyFields()
{
    m_pkFields.clear();
    m_pkResolved = true;
    // The order of the text is the order of the key values. Blanks and empty parts are skipped, so
    // "Shop; ;Line" needs an extra look only because its middle part is a blank, not empty.
    for (const QString& n : m_pkText.split(u';', Qt::SkipEmptyParts)) {
        TField* f = FindField(n.trimmed());
        if (!f) throw EDatabaseError(QStringLiteral("PrimaryKeyField %1 not Found.").arg(n.trimmed()));
        m_pkFields << f;
    }
}

const QList<TField*>& TkxTableQuery::GetPrimaryKeyList()
{
    if (!m_pkResolved) ResolveKeyFields();
    return m_pkFields;
}

// The shape depends on the number of key fields: none gives an array with one empty value, one
// gives the plain value, and several give an array in key order, such as (3, 12) for "Shop;Line" .
Variant TkxTableQuery::GetPKValues()
{
    const QList<TField*>& keys = GetPrimaryKeyList();
    if (keys.isEmpty()) return VarArrayOf({Variant()});
    if (keys.size() == 1) return keys.first()->Value();
    VariantList values;
    for (TField* f : keys) values << f->Value();
    return VarArrayOf(values);
}

void TkxTableQuery::InternalOpen()
{
    // Goes first because it creates the default fields that the key names may refer to.
    TkxQuery::InternalOpen();
    if (m_pkText.isEmpty()) return;
    // The key fields stay resolved while the text (and so the fields made
    // for its result) stays the same.
    if (!m_pkResolved || m_pkFields.isEmpty() || m_pkForText != SQLText()) {
        // A change of text frees the default fields, so pointers found for the former text must
        // not be used again.
        ResolveKeyFields();
        m_pkForText = SQLText();
    }
}

// A name set explicitly wins; otherwise it is the first name after FROM. "SELECT * FROM [Order
// Lines] L" gives "Order Lines" without brackets. An empty result makes InternalPost and
// InternalDelete treat the dataset as read-only.
QString TkxTableQuery::EffectiveTableName() const
{
    if (!m_tableName.isEmpty()) return m_tableName;
    static const QRegularExpression from(QStringLiteral("\\bFROM\\s+(\\[[^\\]]+\\]|\"[^\"]+\"|[A-Za-z_][A-Za-z0-9_]*)"),
                                         QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = from.match(SQLText());
    if (!m.hasMatch()) return {};
    QString t = m.captured(1);
    if (t.startsWith(u'[') || t.startsWith(u'"')) t = t.mid(1, t.size() - 2);
    return t;
}

namespace {

// "col = :p" or "col IS NULL" for the WHERE of an update or delete.
QString MatchCondition(const TkxDialect& d, const QString& column, const Variant& value, const QString& param)
{
    // In SQL a comparison with NULL is never true, so an empty value needs its own form. That form
    // has no parameter, and callers must then add no value for it, since ParamByName raises on a
    // name that is not in the text.
    if (value.IsEmpty()) return d.QuoteIdentifier(column) + QStringLiteral(" IS NULL");
    return d.QuoteIdentifier(column) + QStringLiteral(" = :") + param;
}

} // namespace

void TkxTableQuery::InternalPost(TRecord& record, bool inserting)
{
    const QString table = EffectiveTableName();
    if (table.isEmpty()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    TkxConnection& conn = RequireConnection();
    const TkxDialect& d = conn.Dialect();
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    // Values wait here with their parameter names, because the parameters exist only once the
    // complete SQL text has been set.
    std::vector<std::pair<QString, Variant>> values;

    if (inserting) {
        QStringList cols, params;
        QList<TField*> generated;
        int n = 0;
        for (TField* f : Fields()) {
            if (f->Calculated()) continue;
            const Variant& v = record.Values[f->Index()];
            // An identity column, or a key left empty for the database to
            // fill: its value comes back with the insert.
            if (v.IsEmpty() && (f->DataType() == TFieldType::AutoInc || GetPrimaryKeyList().contains(f))) {
                generated << f;
                continue;
            }
            if (v.IsEmpty()) continue; // the column's default applies
            // Numbers go only to columns that are written, so skipped fields leave no gaps: v0, v1
            // and so on.
            const QString p = QStringLiteral("v%1").arg(n++);
            cols << d.QuoteIdentifier(f->FieldName());
            params << u':' + p;
            values.emplace_back(p, v);
        }
        // With an empty key Id, Name "A" and an empty Note, the result is INSERT INTO T (Name)
        // VALUES (:v0) RETURNING Id, with identifiers quoted by the dialect.
        QString sql = QStringLiteral("INSERT INTO %1 ").arg(d.QuoteIdentifier(table));
        sql += cols.isEmpty() ? QStringLiteral("DEFAULT VALUES")
                              : QStringLiteral("(%1) VALUES (%2)").arg(cols.join(QStringLiteral(", ")), params.join(QStringLiteral(", ")));
        if (!generated.isEmpty()) {
            // Identity values come back with the insert.
            QStringList ret;
            for (TField* f : generated) ret << d.QuoteIdentifier(f->FieldName());
            sql += QStringLiteral(" RETURNING ") + ret.join(QStringLiteral(", "));
            // A query runs this insert because it returns a row. It works on the same connection
            // and so inside the caller's transaction.
            TkxQuery q;
            q.SetConnection(&conn);
            q.SetSQLText(sql);
            for (auto& [name, v] : values) q.ParamByName(name).SetValue(v);
            q.Open();
            // The temporary query has no declared fields, so its k-th field is the k-th RETURNING
            // column, which is generated[k].
            for (int k = 0; k < generated.size(); ++k) record.Values[generated[k]->Index()] = q.Fields()[k]->Value();
            return;
        }
        cmd.SetCommandText(sql);
        for (auto& [name, v] : values) cmd.ParamByName(name).SetValue(v);
        cmd.Execute();
        return;
    }

    // Update: the changed columns, found by key and by their original values.
    QStringList sets, where;
    // One counter serves changed columns and keys. Qty changed from 5 to 7 with key Id 3 gives
    // UPDATE T SET Qty = :n0 WHERE Qty = :o0 AND Id = :k1, bound to 7, 5 and 3.
    int n = 0;
    for (TField* f : Fields()) {
        if (f->Calculated()) continue;
        const Variant& now = record.Values[f->Index()];
        const Variant& old = record.Original[f->Index()];
        if (now == old) continue;
        const QString p = QStringLiteral("n%1").arg(n);
        const QString o = QStringLiteral("o%1").arg(n++);
        sets << d.QuoteIdentifier(f->FieldName()) + QStringLiteral(" = :") + p;
        values.emplace_back(p, now);
        where << MatchCondition(d, f->FieldName(), old, o);
        if (!old.IsEmpty()) values.emplace_back(o, old);
    }
    // Nothing changed, so nothing is sent; this comes before the key check, and such a post
    // succeeds even without a key.
    if (sets.isEmpty()) return;
    const QList<TField*>& keys = GetPrimaryKeyList();
    if (keys.isEmpty()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    for (TField* k : keys) {
        // The original key finds the row, as the key itself may be among the changed columns.
        const Variant& old = record.Original[k->Index()];
        const QString p = QStringLiteral("k%1").arg(n++);
        where << MatchCondition(d, k->FieldName(), old, p);
        if (!old.IsEmpty()) values.emplace_back(p, old);
    }
    cmd.SetCommandText(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                           .arg(d.QuoteIdentifier(table), sets.join(QStringLiteral(", ")), where.join(QStringLiteral(" AND "))));
    for (auto& [name, v] : values) cmd.ParamByName(name).SetValue(v);
    // No row matched: it was deleted, or another user changed one of the compared columns. Columns
    // not changed here are not compared.
    if (cmd.Execute() == 0)
        throw EDBRowNotFound(QStringLiteral("Row cannot be located for updating. Some values may have been changed since it was last read."));
}

// Finds the row by its key alone; unlike an update, it does not compare other columns.
void TkxTableQuery::InternalDelete(TRecord& record)
{
    const QString table = EffectiveTableName();
    const QList<TField*>& keys = GetPrimaryKeyList();
    if (table.isEmpty() || keys.isEmpty()) throw EDatabaseError(QStringLiteral("%1: Cannot modify a read-only dataset").arg(Name()));
    TkxConnection& conn = RequireConnection();
    const TkxDialect& d = conn.Dialect();
    // Original values are preferred when the record holds them, so a key edited in memory still
    // finds the stored row.
    const std::vector<Variant>& src = record.Original.empty() ? record.Values : record.Original;
    QStringList where;
    std::vector<std::pair<QString, Variant>> values;
    int n = 0;
    for (TField* k : keys) {
        const QString p = QStringLiteral("k%1").arg(n++);
        where << MatchCondition(d, k->FieldName(), src[k->Index()], p);
        if (!src[k->Index()].IsEmpty()) values.emplace_back(p, src[k->Index()]);
    }
    TkxDBCommand cmd;
    cmd.SetConnection(&conn);
    cmd.SetCommandText(QStringLiteral("DELETE FROM %1 WHERE %2").arg(d.QuoteIdentifier(table), where.join(QStringLiteral(" AND "))));
    for (auto& [name, v] : values) cmd.ParamByName(name).SetValue(v);
    if (cmd.Execute() == 0)
        throw EDBRowNotFound(QStringLiteral("Row cannot be located for deleting. Some values may have been changed since it was last read."));
}

// ------------------------------------------------------------ TkxDataQuery

const char* const DataSetEventNames[16] = {
    "BeforeEdit", "AfterEdit", "BeforeInsert", "AfterInsert", "BeforeDelete", "AfterDelete",
    "BeforePost", "AfterPost", "BeforeCancel", "AfterCancel", "OnDataChange", "OnNewRecord",
    "BeforeScroll", "AfterScroll", "BeforeOpen", "AfterOpen",
};

// The code is the position in DataSetEventNames, 0 to 15; others are ignored. An empty handler
// removes the former one.
void TkxDataQuery::SetEventHandler(int code, Handler handler)
{
    if (code >= 0 && code < 16) m_handlers[code] = std::move(handler);
}

void TkxDataQuery::SetEventHandlers(const Handler& handler)
{
    // One handler serves the 16 events and tells them apart by the code it receives.
    for (Handler& h : m_handlers) h = handler;
}

void TkxDataQuery::DoEvent(TDataSetEvent event)
{
    // The inherited handling runs first, so the handler sees its effects.
    TkxTableQuery::DoEvent(event);
    const int code = static_cast<int>(event);
    if (m_handlers[code]) m_handlers[code](code);
}

// ------------------------------------------------------------ TkxDBCommand

void TkxDBCommand::SetCommandText(const QString& text)
{
    m_text = text;
    m_prepared.reset();
    m_params.Assign(ParseNamedParams(text, SQLiteDialect()).Names);
}

int TkxDBCommand::Execute()
{
    // Unlike a query, a command never makes a connection of its own.
    if (!m_connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    if (SQLTrace().Active()) SQLTrace().Add(m_text);
    std::shared_ptr<TkxConnection::Prepared> prepared;
    if (m_preparedOn == m_connection) prepared = m_prepared.lock();
    if (!prepared) {
        prepared = m_connection->PrepareShared(m_text);
        m_prepared = prepared;
        m_preparedOn = m_connection;
    }
    TkxConnection::Prepared& p = *prepared;
    m_params.BindTo(p.Names, *p.Statement);
    // Set after preparing, which leaves the connection's limit on the driver.
    m_connection->Driver().SetStatementTimeout(m_commandTimeout);
    int rows = 0;
    try {
        p.Statement->Execute();
        rows = static_cast<int>(p.Statement->RowsAffected());
        p.Statement->Reset();
    } catch (...) {
        p.Statement->Reset();
        throw;
    }
    return rows;
}

// ------------------------------------------------------------ TkxDBStoredProc

namespace {
QHash<QString, TkxDBStoredProc::Procedure>& Procedures()
{
    static QHash<QString, TkxDBStoredProc::Procedure> procs;
    return procs;
}
} // namespace

void TkxDBStoredProc::Register(const QString& name, Procedure procedure)
{
    // Names are kept in lower case, so lookups ignore case; registering a name again replaces the
    // former procedure.
    Procedures().insert(name.toLower(), std::move(procedure));
}

// Adds the parameter, or just sets its value when the name exists in any case. The list is rebuilt
// either way, so references returned by earlier calls are no longer valid.
TkxParam& TkxDBStoredProc::AddParameter(const QString& name, const Variant& value)
{
    QStringList names;
    for (int i = 0; i < m_params.Count(); ++i) names << m_params.Item(i).Name();
    if (!m_params.FindParam(name)) names << name;
    m_params.Assign(names);
    TkxParam& p = m_params.ParamByName(name);
    p.SetValue(value);
    return p;
}

// Runs a registered C++ function in place of a procedure on the server, as one transaction or
// within the caller's.
void TkxDBStoredProc::ExecProc()
{
    if (!m_connection) throw EDatabaseError(QStringLiteral("Missing Connection or ConnectionString"));
    auto it = Procedures().find(m_name.toLower());
    if (it == Procedures().end())
        throw EDBEngineError(QStringLiteral("No se encuentra el procedimiento '%1'.").arg(m_name));
    if (SQLTrace().Active()) SQLTrace().Add(QStringLiteral("EXEC ") + m_name);
    RunInTransaction(*m_connection, [&] { (*it)(*m_connection, m_params); });
}

void RunInTransaction(TkxConnection& connection, const std::function<void()>& work)
{
    // One transaction, unless the caller already holds one.
    const bool own = !connection.InTransaction();
    if (own) connection.BeginTrans();
    try {
        work();
        // Inside the try, so a failing commit is rolled back as well. When the caller holds the
        // transaction, neither happens here: the exception goes on and the caller decides.
        if (own) connection.CommitTrans();
    } catch (...) {
        if (own) connection.RollbackTrans();
        throw;
    }
}

int DeclaredColumnSize(TkxConnection& connection, const QString& table, const QString& column)
{
    const TkxDialect& d = connection.Dialect();
    // The condition is false for every row, so the result has column information but no data.
    TkxConnection::Prepared& p = connection.Prepare(QStringLiteral("SELECT %1 FROM %2 WHERE 1 = 0")
                                                        .arg(d.QuoteIdentifier(column), d.QuoteIdentifier(table)));
    p.Statement->Execute();
    const int size = p.Statement->ColumnCount() > 0 ? p.Statement->Column(0).Size : 0;
    p.Statement->Reset();
    return size;
}
