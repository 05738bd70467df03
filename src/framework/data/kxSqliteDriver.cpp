// Driver of the embedded backend, written on the sqlite3 C interface.
#include "framework/data/kxDriver.h"
#include "framework/data/kxSqliteDriver.h"

#include "framework/data/kxDriver_p.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <string>
#include <thread>

namespace {

// The statement time-out of one connection. SQLite has none of its own: a
// progress handler interrupts the statement once its deadline has passed.
struct StatementClock {
    using Clock = std::chrono::steady_clock;
    int Seconds = 0; // 0: no limit
    Clock::time_point Deadline = Clock::time_point::max();
    bool Expired = false;

    // Called as each statement (or script) starts.
    void Start()
    {
        Expired = false;
        Deadline = Seconds > 0 ? Clock::now() + std::chrono::seconds(Seconds) : Clock::time_point::max();
    }
};

// Progress handler: a non-zero result interrupts the running statement.
int CheckDeadline(void* clock)
{
    auto* c = static_cast<StatementClock*>(clock);
    if (StatementClock::Clock::now() < c->Deadline) return 0;
    c->Expired = true;
    return 1;
}

// Virtual machine steps between two looks at the clock.
constexpr int kDeadlineCheckSteps = 1000;

[[noreturn]] void ThrowSqlite(sqlite3* db, int rc, const StatementClock* clock = nullptr)
{
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    const QString code = QString::number(ext);
    if ((rc & 0xff) == SQLITE_INTERRUPT && clock && clock->Expired)
        throw EDBEngineError(QStringLiteral("La sentencia se ha cancelado: ha superado el tiempo máximo de %1 s.").arg(clock->Seconds),
                             code);
    const QString text = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
    switch (ext) {
    case SQLITE_CONSTRAINT_PRIMARYKEY:
    case SQLITE_CONSTRAINT_UNIQUE: throw EDBDuplicateKey(text, code);
    case SQLITE_CONSTRAINT_FOREIGNKEY: throw EDBForeignKey(text, code);
    default: break;
    }
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT: {
        // A damaged file, or one that is not a database at all: no
        // connection was lost, and repeating will not help.
        const char* file = db ? sqlite3_db_filename(db, "main") : nullptr;
        throw EDBEngineError(QStringLiteral("El archivo \"%1\" no es una base de datos de este programa o está dañado (%2).")
                                 .arg(QString::fromUtf8(file ? file : ""), text),
                             code);
    }
    case SQLITE_CANTOPEN:
    case SQLITE_IOERR: throw EDBConnectionLost(text, code);
    // Another connection holds the database past the busy time-out, or (WAL)
    // wrote since this transaction's snapshot was taken.
    case SQLITE_BUSY:
    case SQLITE_LOCKED: throw EDBConflict(text, code);
    default: throw EDBEngineError(text, code);
    }
}

TFieldType TypeFromDecl(const char* decl, int& size)
{
    size = 0;
    if (!decl) return TFieldType::Unknown;
    const QByteArray d = QByteArray(decl).toUpper();
    auto sizeArg = [&]() {
        const int open = d.indexOf('(');
        const int close = d.indexOf(')', open);
        if (open >= 0 && close > open) size = d.mid(open + 1, close - open - 1).split(',').value(0).trimmed().toInt();
    };
    if (d.startsWith("VARCHAR") || d.startsWith("CHAR") || d.startsWith("NVARCHAR") || d.startsWith("NCHAR")) {
        sizeArg();
        return TFieldType::String;
    }
    if (d == "TEXT" || d == "CLOB") return TFieldType::Memo;
    if (d == "SMALLINT" || d == "TINYINT") return TFieldType::Smallint;
    if (d == "INTEGER" || d == "INT") return TFieldType::Integer;
    if (d == "BIGINT") return TFieldType::Largeint;
    if (d.startsWith("DOUBLE") || d == "REAL" || d == "FLOAT") return TFieldType::Float;
    if (d.startsWith("NUMERIC") || d.startsWith("DECIMAL") || d == "MONEY") {
        // Money columns are NUMERIC(p,4) or less; a wider scale is a float.
        const int comma = d.indexOf(',');
        if (comma >= 0 && d.mid(comma + 1).trimmed().chopped(1).toInt() > 4) return TFieldType::Float;
        return TFieldType::BCD;
    }
    if (d == "TIMESTAMP" || d == "DATETIME") return TFieldType::DateTime;
    if (d == "DATE") return TFieldType::Date;
    if (d == "TIME") return TFieldType::Time;
    if (d == "BLOB" || d == "BYTEA") return TFieldType::Blob;
    if (d == "BOOLEAN") return TFieldType::Boolean;
    return TFieldType::Unknown;
}

// Unicode LOWER/UPPER in place of SQLite's ASCII-only ones (FoldTextCase).
void CaseFunction(sqlite3_context* ctx, int, sqlite3_value** argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) { sqlite3_result_null(ctx); return; }
    const QByteArray out = FoldTextCase(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]), upper);
    sqlite3_result_text(ctx, out.constData(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}
// string_agg(text, separator), PostgreSQL's aggregate: the texts that are
// not null, in the order the rows come, joined by the separator; null when
// there is none.
struct TStringAgg {
    std::string* text;
};
void StringAggStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) return;
    auto* agg = static_cast<TStringAgg*>(sqlite3_aggregate_context(ctx, sizeof(TStringAgg)));
    if (!agg) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!agg->text) agg->text = new std::string();
    else if (sqlite3_value_type(argv[1]) != SQLITE_NULL)
        agg->text->append(reinterpret_cast<const char*>(sqlite3_value_text(argv[1])), sqlite3_value_bytes(argv[1]));
    agg->text->append(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]));
}
void StringAggFinal(sqlite3_context* ctx)
{
    auto* agg = static_cast<TStringAgg*>(sqlite3_aggregate_context(ctx, 0));
    if (!agg || !agg->text) {
        sqlite3_result_null(ctx);
        return;
    }
    sqlite3_result_text(ctx, agg->text->data(), static_cast<int>(agg->text->size()), SQLITE_TRANSIENT);
    delete agg->text;
    agg->text = nullptr;
}
// kx_next_number(text, step): the dialect's NextNumberText. The letters and
// digits it reads are ASCII, so the UTF-8 bytes serve.
void NextNumberFunction(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[0]));
    if (!text) {
        sqlite3_result_null(ctx);
        return;
    }
    const int size = sqlite3_value_bytes(argv[0]);
    int i = 0;
    while (i < size && text[i] >= 'A' && text[i] <= 'Z') ++i;
    const int prefix = i;
    int64_t value = 0;
    while (i < size && text[i] >= '0' && text[i] <= '9') {
        if (i - prefix == 18) {
            sqlite3_result_error(ctx, "kx_next_number: more than 18 digits", -1);
            return;
        }
        value = value * 10 + (text[i++] - '0');
    }
    const int width = i - prefix;
    value = std::max<int64_t>(value + sqlite3_value_int64(argv[1]), 0);
    char digits[24];
    const int written = std::snprintf(digits, sizeof digits, "%0*lld", width, static_cast<long long>(value));
    std::string out(text, static_cast<size_t>(prefix));
    out.append(digits, static_cast<size_t>(written));
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
}

// An amount handed back to SQL so that it reads back exactly: a whole
// amount as an integer, another as its nearest double when that double
// gives the amount back (Money::FromDouble: below 549,755 million),
// else as its decimal text.
void ResultMoney(sqlite3_context* ctx, Money m)
{
    if (m.Units() % Money::Scale == 0) {
        sqlite3_result_int64(ctx, m.Trunc());
        return;
    }
    const double d = m.ToDouble();
    if (Money::FromDouble(d) == m) {
        sqlite3_result_double(ctx, d);
        return;
    }
    const QByteArray text = m.ToSqlText().toLatin1();
    sqlite3_result_text(ctx, text.constData(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
}

// One SQL value into an exact total of amounts; false when it is not a
// number. A null adds nothing.
bool AddToTotal(MoneyTotal& total, sqlite3_value* v)
{
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: return true;
    case SQLITE_INTEGER: total.AddInt(sqlite3_value_int64(v)); return true;
    case SQLITE_FLOAT: return total.AddDouble(sqlite3_value_double(v));
    case SQLITE_TEXT:
        return total.AddText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    default: return false;
    }
}

void ResultTotal(sqlite3_context* ctx, const MoneyTotal& total)
{
    if (!total.Any()) {
        sqlite3_result_null(ctx);
        return;
    }
    if (const std::optional<Money> m = total.Result()) ResultMoney(ctx, *m);
    else sqlite3_result_error(ctx, "La suma de importes sale del intervalo de un importe", -1);
}

constexpr const char* kNotAnAmount = "Un importe sumado no es un número";

// kx_sum_money(x): the dialect's SumMoney, SUM of amounts added exactly
// (MoneyTotal); null over no rows or only nulls, as SUM.
// (The total lives on the heap: SQLite's aggregate room is aligned for
// 8 bytes only, a 128-bit integer wants 16.)
struct TMoneySum {
    MoneyTotal* Total;
    bool Failed;
};
void MoneySumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto* sum = static_cast<TMoneySum*>(sqlite3_aggregate_context(ctx, sizeof(TMoneySum)));
    if (!sum) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    if (!sum->Total) sum->Total = new MoneyTotal();
    if (sum->Failed) return;
    if (!AddToTotal(*sum->Total, argv[0])) {
        sum->Failed = true;
        sqlite3_result_error(ctx, kNotAnAmount, -1);
    }
}
void MoneySumFinal(sqlite3_context* ctx)
{
    auto* sum = static_cast<TMoneySum*>(sqlite3_aggregate_context(ctx, 0));
    if (!sum || !sum->Total) {
        sqlite3_result_null(ctx);
        return;
    }
    if (sum->Failed) sqlite3_result_error(ctx, kNotAnAmount, -1);
    else ResultTotal(ctx, *sum->Total);
    delete sum->Total;
    sum->Total = nullptr;
}
// kx_money_add(a, b, ...): the dialect's AddMoney, the exact sum of its
// arguments; null when one is null, as +.
void MoneyAddFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    MoneyTotal total;
    for (int i = 0; i < argc; ++i) {
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
        if (!AddToTotal(total, argv[i])) {
            sqlite3_result_error(ctx, kNotAnAmount, -1);
            return;
        }
    }
    ResultTotal(ctx, total);
}

void LowerFunction(sqlite3_context* c, int n, sqlite3_value** v) { CaseFunction(c, n, v, false); }
void UpperFunction(sqlite3_context* c, int n, sqlite3_value** v) { CaseFunction(c, n, v, true); }

class SqliteStatement final : public TkxDbStatement {
public:
    SqliteStatement(sqlite3* db, sqlite3_stmt* stmt, std::shared_ptr<StatementClock> clock)
        : m_db(db), m_stmt(stmt), m_clock(std::move(clock))
    {
        m_paramCount = sqlite3_bind_parameter_count(stmt);
        const int cols = sqlite3_column_count(stmt);
        m_columns.resize(cols);
        for (int c = 0; c < cols; ++c) {
            m_columns[c].Name = QString::fromUtf8(sqlite3_column_name(stmt, c));
            m_columns[c].Type = TypeFromDecl(sqlite3_column_decltype(stmt, c), m_columns[c].Size);
            m_untyped.push_back(m_columns[c].Type == TFieldType::Unknown);
        }
    }
    ~SqliteStatement() override { sqlite3_finalize(m_stmt); }

    int ParamCount() const override { return m_paramCount; }

    void Bind(int index, const Variant& v) override
    {
        if (m_executed) Reset();
        const int p = index + 1;
        int rc = SQLITE_OK;
        switch (v.Type()) {
        case TVarType::Unassigned:
        case TVarType::Null: rc = sqlite3_bind_null(m_stmt, p); break;
        case TVarType::Bool: rc = sqlite3_bind_int(m_stmt, p, *v.AsBoolPtr() ? 1 : 0); break;
        case TVarType::Int: rc = sqlite3_bind_int64(m_stmt, p, *v.AsIntPtr()); break;
        case TVarType::Double: rc = sqlite3_bind_double(m_stmt, p, *v.AsDoublePtr()); break;
        case TVarType::Money: {
            // Whole amounts as integers, others as the nearest double; a
            // NUMERIC(19,4) column reads them back exactly to four decimals.
            const Money m = *v.AsMoneyPtr();
            if (m.Units() % Money::Scale == 0) rc = sqlite3_bind_int64(m_stmt, p, m.Trunc());
            else rc = sqlite3_bind_double(m_stmt, p, m.ToDouble());
            break;
        }
        case TVarType::String: {
            if (v.StringView().contains(QChar(0)))
                throw EDBEngineError(QStringLiteral("El parámetro %1 contiene un carácter nulo, que un texto no admite.").arg(p));
            // The bytes stay alive in the statement until the next bind of
            // the parameter, so SQLite need not copy them.
            QByteArray& u = Keep(index);
            Utf8Into(*v.AsStringPtr(), u);
            rc = sqlite3_bind_text(m_stmt, p, u.constData(), static_cast<int>(u.size()), SQLITE_STATIC);
            break;
        }
        case TVarType::DateTime: {
            if (!v.AsDateTimePtr()->isValid()) { rc = sqlite3_bind_null(m_stmt, p); break; }
            // Written into the parameter's kept room too, not copied by SQLite.
            QByteArray& u = Keep(index);
            if (u.size() < 32) u.resize(32);
            const int n = DateTimeToStorageChars(*v.AsDateTimePtr(), u.data());
            rc = sqlite3_bind_text(m_stmt, p, u.constData(), n, SQLITE_STATIC);
            break;
        }
        case TVarType::Blob: {
            const QByteArray& b = *v.AsBlobPtr();
            rc = sqlite3_bind_blob(m_stmt, p, b.constData(), static_cast<int>(b.size()), SQLITE_TRANSIENT);
            break;
        }
        case TVarType::Array:
            throw EDBEngineError(QStringLiteral("Un parámetro no puede tomar una lista de valores"));
        }
        if (rc != SQLITE_OK) ThrowSqlite(m_db, rc);
    }

    void Execute() override
    {
        if (m_executed) sqlite3_reset(m_stmt);
        m_executed = true;
        m_rowsAffected = 0;
        const int before = sqlite3_total_changes(m_db);
        m_clock->Start();
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) {
            m_pendingRow = true;
            m_done = false;
        } else if (rc == SQLITE_DONE) {
            m_pendingRow = false;
            m_done = true;
            // The rows of the statement itself, as PostgreSQL counts them:
            // not those its triggers changed (sqlite3_changes), and none
            // for a statement that changed nothing (which leaves
            // sqlite3_changes at the last change's count).
            m_rowsAffected = sqlite3_total_changes(m_db) == before ? 0 : sqlite3_changes(m_db);
        } else {
            sqlite3_reset(m_stmt);
            ThrowSqlite(m_db, rc, m_clock.get());
        }
    }

    int ColumnCount() const override { return static_cast<int>(m_columns.size()); }
    const TkxColumnInfo& Column(int index) const override { return m_columns[index]; }

    // An expression has no declared type: the values are read as the
    // statement's user declares them (a sum of amounts as money).
    void DeclareColumnType(int index, TFieldType type) override
    {
        if (m_untyped[static_cast<size_t>(index)]) m_columns[index].Type = type;
    }

    bool Next() override
    {
        if (m_pendingRow) { m_pendingRow = false; return true; }
        if (m_done || !m_executed) return false;
        const int rc = sqlite3_step(m_stmt);
        if (rc == SQLITE_ROW) return true;
        m_done = true;
        if (rc != SQLITE_DONE) ThrowSqlite(m_db, rc, m_clock.get());
        return false;
    }

    Variant Value(int c) const override { return ReadValue(c, nullptr); }
    QDate DateValue(int c) const override
    {
        sqlite3_value* v = sqlite3_column_value(m_stmt, c);
        const TFieldType t = m_columns[c].Type;
        if (sqlite3_value_type(v) == SQLITE_TEXT && (t == TFieldType::Date || t == TFieldType::Time || t == TFieldType::DateTime)) {
            const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            const QDate d = StorageCharsToDate(s, n);
            if (d.isValid()) return d;
        }
        return ReadValue(c, nullptr).ToDateTime().date();
    }
    Variant RowValue(int c, TkxTextStore& texts) const override { return ReadValue(c, &texts); }

    int64_t RowsAffected() const override { return m_rowsAffected; }

    void Reset() override
    {
        sqlite3_reset(m_stmt);
        m_executed = false;
        m_pendingRow = false;
        m_done = false;
    }

private:
    // A column's value; a text's characters go to `texts` when given.
    Variant ReadValue(int c, TkxTextStore* texts) const
    {
        // One look-up of the column, then its value read directly (the
        // connection is used by one thread at a time).
        sqlite3_value* v = sqlite3_column_value(m_stmt, c);
        const int st = sqlite3_value_type(v);
        if (st == SQLITE_NULL) return Variant::Null();
        const TFieldType t = m_columns[c].Type;
        switch (t) {
        case TFieldType::BCD:
        case TFieldType::Currency:
            if (st == SQLITE_INTEGER) return Money::FromInt(sqlite3_value_int64(v));
            if (st == SQLITE_FLOAT) return Money::FromDouble(sqlite3_value_double(v));
            // An exact sum beyond what a double carries (ResultMoney).
            if (st == SQLITE_TEXT)
                if (const auto m = Money::FromSqlText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)),
                                                                         sqlite3_value_bytes(v))))
                    return *m;
            break;
        case TFieldType::Date:
        case TFieldType::Time:
        case TFieldType::DateTime:
            if (st == SQLITE_TEXT) {
                const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
                return StorageCharsToDateTime(s, sqlite3_value_bytes(v));
            }
            break;
        case TFieldType::Float:
            if (st == SQLITE_INTEGER || st == SQLITE_FLOAT) return sqlite3_value_double(v);
            break;
        default: break;
        }
        switch (st) {
        case SQLITE_INTEGER: return int64_t(sqlite3_value_int64(v));
        case SQLITE_FLOAT: return sqlite3_value_double(v);
        case SQLITE_TEXT: {
            const auto* s = reinterpret_cast<const char*>(sqlite3_value_text(v));
            const int n = sqlite3_value_bytes(v);
            return texts ? texts->Text(s, n) : Variant(QString::fromUtf8(s, n));
        }
        case SQLITE_BLOB: {
            const void* b = sqlite3_value_blob(v);
            return QByteArray(static_cast<const char*>(b), sqlite3_value_bytes(v));
        }
        default: return Variant::Null();
        }
    }

    // A text's bytes into the room the parameter kept: codes and names are
    // mostly plain ASCII, written as they are; others are encoded.
    static void Utf8Into(const QString& text, QByteArray& out)
    {
        const qsizetype n = text.size();
        const char16_t* from = reinterpret_cast<const char16_t*>(text.constData());
        out.resize(n);
        char* to = out.data();
        for (qsizetype i = 0; i < n; ++i) {
            if (from[i] >= 0x80) {
                out = text.toUtf8();
                return;
            }
            to[i] = char(from[i]);
        }
    }

    QByteArray& Keep(int index)
    {
        if (static_cast<int>(m_keep.size()) <= index) m_keep.resize(index + 1);
        return m_keep[index];
    }

    sqlite3* m_db;
    sqlite3_stmt* m_stmt;
    // Shared with the driver: the progress handler of a connection closed
    // while this statement lives still finds it.
    std::shared_ptr<StatementClock> m_clock;
    int m_paramCount = 0;
    std::vector<QByteArray> m_keep;
    std::vector<TkxColumnInfo> m_columns;
    std::vector<bool> m_untyped; // columns without a declared type (expressions)
    bool m_executed = false, m_pendingRow = false, m_done = false;
    int64_t m_rowsAffected = 0;
};

// A database file that does not exist yet is created readable and writable
// by its owner only; SQLite gives its journal and WAL files the same rights.
void CreatePrivateFile(const QString& path)
{
    if (path == QStringLiteral(":memory:") || path.startsWith(QStringLiteral("file:")) || QFileInfo::exists(path)) return;
    const QByteArray native = QFile::encodeName(path);
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
}

class SqliteDriver final : public TkxDbDriver {
public:
    ~SqliteDriver() override { Close(); }
    const TkxDialect& Dialect() const override { return SQLiteDialect(); }

    void Open(const TkxConnectParams& params) override
    {
        Close();
        const QString path = params.Database.isEmpty() ? QStringLiteral(":memory:") : params.Database;
        const QByteArray file = path.toUtf8();
        if (!params.ReadOnly) CreatePrivateFile(path);
        sqlite3* db = nullptr;
        const int access = params.ReadOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
        const int rc = sqlite3_open_v2(file.constData(), &db, access | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            const QString text = QStringLiteral("No se puede abrir la base de datos \"%1\": %2")
                                     .arg(path, QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
            sqlite3_close(db);
            throw EDBConnectionLost(text, QString::number(rc));
        }
        m_db = db;
        sqlite3_extended_result_codes(m_db, 1);
        sqlite3_progress_handler(m_db, kDeadlineCheckSteps, CheckDeadline, m_clock.get());
        AddDriverFunctions(m_db);
        try {
            if (params.MarksInUse && path != QStringLiteral(":memory:") && !path.startsWith(QStringLiteral("file:")))
                MarkInUse(path);
            for (const QString& s : Dialect().SessionSetup()) ExecScript(s);
            // A read-only connection reads the file in the mode its writers set.
            if (path != QStringLiteral(":memory:") && !params.ReadOnly) ExecScript(QStringLiteral("PRAGMA journal_mode = WAL"));
            if (m_lockTimeout >= 0) InstallBusyWait();
        } catch (...) {
            Close();
            throw;
        }
    }

    void Close() override
    {
        if (m_db) {
            sqlite3_close_v2(m_db);
            m_db = nullptr;
        }
        if (m_inUse >= 0) {
            ::close(m_inUse); // the lock goes with the descriptor
            m_inUse = -1;
        }
        for (const int fd : std::as_const(m_named)) ::close(fd);
        m_named.clear();
    }

    bool IsOpen() const override { return m_db != nullptr; }

    std::unique_ptr<TkxDbStatement> Prepare(const QString& nativeSql) override
    {
        RequireOpen();
        const QByteArray u = nativeSql.toUtf8();
        sqlite3_stmt* stmt = nullptr;
        const int rc = sqlite3_prepare_v3(m_db, u.constData(), static_cast<int>(u.size()), SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        if (rc != SQLITE_OK) ThrowSqlite(m_db, rc);
        if (!stmt) throw EDBEngineError(QStringLiteral("Sentencia SQL vacía"));
        return std::make_unique<SqliteStatement>(m_db, stmt, m_clock);
    }

    void ExecScript(const QString& sql) override
    {
        RequireOpen();
        char* err = nullptr;
        m_clock->Start();
        const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
        if (rc != SQLITE_OK) {
            sqlite3_free(err);
            ThrowSqlite(m_db, rc, m_clock.get());
        }
    }

    void SetStatementTimeout(int seconds) override { m_clock->Seconds = std::max(0, seconds); }

    // The busy time-out: how long a statement waits for another connection
    // to free the database.
    void SetLockTimeout(int milliseconds) override
    {
        m_lockTimeout = std::max(0, milliseconds);
        if (m_db) InstallBusyWait();
    }

    void Begin() override { ExecScript(QStringLiteral("BEGIN IMMEDIATE")); }
    void Commit() override
    {
        ExecScript(QStringLiteral("COMMIT"));
    }
    void Rollback() override
    {
        if (m_db && !sqlite3_get_autocommit(m_db)) ExecScript(QStringLiteral("ROLLBACK"));
    }
    bool InTransaction() const override { return m_db && !sqlite3_get_autocommit(m_db); }

    bool TryLockNamed(const QString& name) override
    {
        RequireOpen();
        if (m_named.contains(name)) return true;
        const char* file = sqlite3_db_filename(m_db, "main");
        if (!file || !*file) return true; // only in memory: no other session
        const QString path = SqliteNamedLockFile(QFile::decodeName(file), name);
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0)
            throw EDBEngineError(QStringLiteral("No se puede abrir el fichero de bloqueo \"%1\": %2").arg(path, SystemErrorText(errno)));
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            ::close(fd);
            return false;
        }
        m_named.insert(name, fd);
        return true;
    }

    void UnlockNamed(const QString& name) override
    {
        const auto it = m_named.constFind(name);
        if (it == m_named.constEnd()) return;
        ::close(*it); // the lock goes with the descriptor
        m_named.erase(it);
    }

    QString ServerVersion() override { return QStringLiteral("SQLite ") + QString::fromLatin1(sqlite3_libversion()); }

private:
    // The shared lock that shows the database in use while the connection
    // is open; a restore holding the database (the exclusive lock) refuses
    // the connection.
    void MarkInUse(const QString& path)
    {
        // A folder the user may not write to holds a database no restore of
        // his can replace: there is nothing to mark.
        m_inUse = ::open(QFile::encodeName(SqliteInUseFile(path)).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_inUse < 0) return;
        if (::flock(m_inUse, LOCK_SH | LOCK_NB) != 0)
            throw EDBConnectionLost(
                QStringLiteral("La base de datos \"%1\" se está restaurando desde una copia de seguridad: vuelva a conectar cuando termine.")
                    .arg(path));
    }

    // Waits for another connection's lock in short steps (SQLite's own
    // handler sleeps up to 100 ms at a time, so that writers queueing on a
    // busy database mostly sleep while it is free), up to the lock time-out
    // (0: without limit).
    void InstallBusyWait()
    {
        m_busy->Limit = m_lockTimeout > 0 ? std::chrono::milliseconds(m_lockTimeout) : std::chrono::milliseconds::max();
        sqlite3_busy_handler(m_db, BusyWait, m_busy.get());
    }

    struct BusyState {
        std::chrono::milliseconds Limit{0};
        std::chrono::steady_clock::time_point Since;
    };
    static int BusyWait(void* state, int attempt)
    {
        auto* b = static_cast<BusyState*>(state);
        const auto now = std::chrono::steady_clock::now();
        if (attempt == 0) b->Since = now;
        if (b->Limit != std::chrono::milliseconds::max() && now - b->Since >= b->Limit) return 0;
        // 20 µs doubled per attempt, at most 1 ms.
        const int step = std::min(1000, 20 << std::min(attempt, 6));
        std::this_thread::sleep_for(std::chrono::microseconds(step));
        return 1;
    }

    void RequireOpen() const
    {
        if (!m_db) throw EDBConnectionLost(QStringLiteral("La conexión con la base de datos está cerrada"));
    }

    sqlite3* m_db = nullptr;
    int m_inUse = -1; // descriptor of the lock file that marks the database in use
    QHash<QString, int> m_named; // descriptors of the named locks held
    int m_lockTimeout = -1; // milliseconds; -1: the session set-up's
    std::unique_ptr<BusyState> m_busy = std::make_unique<BusyState>();
    std::shared_ptr<StatementClock> m_clock = std::make_shared<StatementClock>();
};

} // namespace

void AddDriverFunctions(sqlite3* db)
{
    sqlite3_create_function_v2(db, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LowerFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, UpperFunction, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "string_agg", 2, SQLITE_UTF8, nullptr, nullptr, StringAggStep, StringAggFinal, nullptr);
    sqlite3_create_function_v2(db, "kx_sum_money", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr, MoneySumStep,
                               MoneySumFinal, nullptr);
    sqlite3_create_function_v2(db, "kx_money_add", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, MoneyAddFunction, nullptr,
                               nullptr, nullptr);
    sqlite3_create_function_v2(db, "kx_next_number", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, NextNumberFunction, nullptr,
                               nullptr, nullptr);
}

std::unique_ptr<TkxDbDriver> CreateSQLiteDriver()
{
    return std::make_unique<SqliteDriver>();
}

QByteArray FoldTextCase(const char* utf8, int bytes, bool upper)
{
    bool ascii = true;
    for (int k = 0; k < bytes && ascii; ++k) ascii = static_cast<unsigned char>(utf8[k]) < 0x80;
    if (ascii) {
        const QByteArray text(utf8, bytes);
        return upper ? text.toUpper() : text.toLower();
    }
    const QString s = QString::fromUtf8(utf8, bytes);
    return (upper ? s.toUpper() : s.toLower()).toUtf8();
}
