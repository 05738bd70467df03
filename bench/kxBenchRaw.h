// The raw side of the benchmarks: connections opened straight with the
// client libraries, set up as the layer's drivers set up theirs, so that a
// raw statement runs under the same settings as the layer's.
// - SQLite: the driver's open flags (read-write, create, no mutex), its
//   session pragmas (the dialect's list) and the WAL journal, and the
//   driver's functions (AddDriverFunctions: the Unicode lower() and upper(),
//   which SQLite's own fold only for ASCII, and the money sums the views and
//   triggers call).
// - PostgreSQL: libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE),
//   the dialect's session settings and the schema as the search path.
// The baselines write and read through TRawConnection and TRawPrepared
// (below): prepared statements bound and stepped straight on sqlite3 and
// libpq, rows written with one prepared INSERT in a transaction on SQLite
// and with COPY on PostgreSQL, never through the program's own layer.
#pragma once

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSqliteDriver.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace kxBenchRaw {

inline void SqliteExec(sqlite3* db, const char* sql)
{
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: %s (%s)\n", err ? err : "?", sql);
        sqlite3_free(err);
        std::abort();
    }
}

inline sqlite3* OpenSqlite(const QString& file)
{
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        std::fprintf(stderr, "sqlite: cannot open %s\n", qPrintable(file));
        std::abort();
    }
    sqlite3_extended_result_codes(db, 1);
    sqlite3_busy_timeout(db, 60000);
    AddDriverFunctions(db);
    for (const QString& s : SQLiteDialect().SessionSetup()) SqliteExec(db, s.toUtf8().constData());
    SqliteExec(db, "PRAGMA journal_mode = WAL");
    return db;
}

inline void PgExec(PGconn* conn, const std::string& sql)
{
    PGresult* r = PQexec(conn, sql.c_str());
    const ExecStatusType st = PQresultStatus(r);
    if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) {
        std::fprintf(stderr, "postgresql: %s (%s)\n", PQerrorMessage(conn), sql.c_str());
        std::abort();
    }
    PQclear(r);
}

// Null when no server answers (error set).
inline PGconn* OpenPg(const std::string& schema, std::string* error = nullptr)
{
    PGconn* conn = PQconnectdb("application_name=kxbench");
    if (PQstatus(conn) != CONNECTION_OK) {
        if (error) *error = "no PostgreSQL server: " + std::string(PQerrorMessage(conn));
        PQfinish(conn);
        return nullptr;
    }
    PQsetNoticeProcessor(conn, [](void*, const char*) {}, nullptr);
    for (const QString& s : PostgreSQLDialect().SessionSetup()) PgExec(conn, s.toStdString());
    if (!schema.empty()) PgExec(conn, "SET search_path TO " + schema);
    return conn;
}

// The values of a query's named parameters, in the order its text names them.
inline QList<Variant> ValuesOf(TkxQuery& query)
{
    QList<Variant> values;
    for (const QString& name : ParseNamedParams(query.SQLText(), SQLiteDialect()).Names) values << query.ParamByName(name).Value();
    return values;
}

// A statement of the program (its text with named parameters, and their
// values) prepared once straight on the client library and run again and
// again, bound as the drivers bind: SQLite takes integers as integers and
// the rest as texts; PostgreSQL is prepared without parameter types and
// sent text values. `where` is the SQLite file or the PostgreSQL schema.
class TRawStatement {
public:
    TRawStatement(TkxBackend backend, const QString& where, const QString& sql, const QList<Variant>& values) : m_values(values)
    {
        const bool lite = backend == TkxBackend::SQLite;
        const QByteArray native = ParseNamedParams(sql, lite ? SQLiteDialect() : PostgreSQLDialect()).Native.toUtf8();
        for (const Variant& v : values) m_texts.push_back(v.AsIntPtr() ? std::to_string(*v.AsIntPtr()) : v.ToString().toStdString());
        if (lite) {
            m_lite = OpenSqlite(where);
            sqlite3_prepare_v3(m_lite, native.constData(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr);
        } else {
            m_pg = OpenPg(where.toStdString());
            PQclear(PQprepare(m_pg, "raw", native.constData(), int(m_texts.size()), nullptr));
        }
    }
    ~TRawStatement()
    {
        if (m_stmt) sqlite3_finalize(m_stmt);
        if (m_lite) sqlite3_close(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    TRawStatement(const TRawStatement&) = delete;
    TRawStatement& operator=(const TRawStatement&) = delete;

    // Runs the statement; `row()` is called on each row, which it reads
    // with the column readers below.
    template <class Row>
    void Run(Row&& row)
    {
        if (m_lite) {
            for (size_t k = 0; k < m_texts.size(); ++k) {
                if (const int64_t* i = m_values[qsizetype(k)].AsIntPtr()) sqlite3_bind_int64(m_stmt, int(k) + 1, *i);
                else sqlite3_bind_text(m_stmt, int(k) + 1, m_texts[k].data(), int(m_texts[k].size()), SQLITE_STATIC);
            }
            while (sqlite3_step(m_stmt) == SQLITE_ROW) row();
            sqlite3_reset(m_stmt);
            return;
        }
        std::vector<const char*> values;
        for (const std::string& t : m_texts) values.push_back(t.c_str());
        m_res = PQexecPrepared(m_pg, "raw", int(values.size()), values.data(), nullptr, nullptr, 0);
        const int n = PQntuples(m_res);
        for (m_row = 0; m_row < n; ++m_row) row();
        PQclear(m_res);
        m_res = nullptr;
    }
    int64_t Int(int c) const
    {
        if (m_lite) return sqlite3_column_int64(m_stmt, c);
        int64_t v = 0;
        std::from_chars(PQgetvalue(m_res, m_row, c), PQgetvalue(m_res, m_row, c) + PQgetlength(m_res, m_row, c), v);
        return v;
    }
    QString Text(int c) const
    {
        if (m_lite) return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
        return QString::fromUtf8(PQgetvalue(m_res, m_row, c), PQgetlength(m_res, m_row, c));
    }
    // A NUMERIC (PostgreSQL) or REAL (SQLite) amount.
    Money Amount(int c) const
    {
        const double d = m_lite ? sqlite3_column_double(m_stmt, c) : std::strtod(PQgetvalue(m_res, m_row, c), nullptr);
        return Money::FromUnits(std::llround(d * Money::Scale));
    }

private:
    QList<Variant> m_values;
    std::vector<std::string> m_texts;
    sqlite3* m_lite = nullptr;
    sqlite3_stmt* m_stmt = nullptr;
    PGconn* m_pg = nullptr;
    PGresult* m_res = nullptr;
    int m_row = 0;
};


// A value as a bare statement sends it, converted as the drivers convert
// the program's values: on SQLite an integer, a double (an amount with
// cents), a text (dates as the driver stores them) or a blob; on
// PostgreSQL its text form. Baselines convert their input before the clock.
struct TRawValue {
    enum class Kind : uint8_t { Null, Int, Double, Text, Blob };
    Kind K = Kind::Null;
    int64_t I = 0;
    double D = 0;
    std::string S;
};

inline TRawValue ToRaw(const Variant& v, TkxBackend backend)
{
    TRawValue r;
    const bool lite = backend == TkxBackend::SQLite;
    const auto text = [&](std::string s) {
        r.K = TRawValue::Kind::Text;
        r.S = std::move(s);
    };
    switch (v.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null:
    case TVarType::Array: break;
    case TVarType::Bool:
    case TVarType::Int: {
        const int64_t i = v.Type() == TVarType::Bool ? (*v.AsBoolPtr() ? 1 : 0) : *v.AsIntPtr();
        if (lite) {
            r.K = TRawValue::Kind::Int;
            r.I = i;
        } else text(std::to_string(i));
        break;
    }
    case TVarType::Double: {
        const double d = *v.AsDoublePtr();
        if (lite) {
            r.K = TRawValue::Kind::Double;
            r.D = d;
        } else {
            char buf[32];
            text(std::string(buf, std::to_chars(buf, buf + sizeof buf, d, std::chars_format::general, 17).ptr));
        }
        break;
    }
    case TVarType::Money: {
        const Money m = *v.AsMoneyPtr();
        if (!lite) text(m.ToSqlText().toStdString());
        else if (m.Units() % Money::Scale == 0) {
            r.K = TRawValue::Kind::Int;
            r.I = m.Trunc();
        } else {
            r.K = TRawValue::Kind::Double;
            r.D = m.ToDouble();
        }
        break;
    }
    case TVarType::String: text(v.AsStringPtr()->toStdString()); break;
    case TVarType::DateTime: {
        const QDateTime& dt = *v.AsDateTimePtr();
        if (!dt.isValid()) break;
        char buf[40];
        if (lite) text(std::string(buf, size_t(DateTimeToStorageChars(dt, buf))));
        else {
            const QDate d = dt.date();
            const QTime t = dt.time();
            const int n = std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", d.year(), d.month(), d.day(), t.hour(),
                                        t.minute(), t.second(), t.msec());
            text(std::string(buf, size_t(n)));
        }
        break;
    }
    case TVarType::Blob:
        r.K = TRawValue::Kind::Blob;
        r.S.assign(v.AsBlobPtr()->constData(), size_t(v.AsBlobPtr()->size()));
        break;
    }
    return r;
}

// Rows of a table as a bare statement writes them, converted before the
// clock.
struct TRawRows {
    QString Table;
    QStringList Columns;
    std::vector<std::vector<TRawValue>> Rows;
};

inline TRawRows ToRawRows(const QString& table, const QStringList& columns, const std::vector<VariantList>& rows,
                          TkxBackend backend)
{
    TRawRows out{table, columns, {}};
    out.Rows.reserve(rows.size());
    for (const VariantList& row : rows) {
        std::vector<TRawValue> r;
        r.reserve(size_t(row.size()));
        for (const Variant& v : row) r.push_back(ToRaw(v, backend));
        out.Rows.push_back(std::move(r));
    }
    return out;
}

// A connection of its own, opened straight on the client library on the
// database of a benchmark: the SQLite file, or the PostgreSQL schema.
class TRawConnection {
public:
    TRawConnection(TkxBackend backend, const QString& where) : m_backend(backend)
    {
        if (backend == TkxBackend::SQLite) m_lite = OpenSqlite(where);
        else {
            std::string error;
            m_pg = OpenPg(where.toStdString(), &error);
            if (!m_pg) {
                std::fprintf(stderr, "%s\n", error.c_str());
                std::abort();
            }
        }
    }
    ~TRawConnection()
    {
        if (m_lite) sqlite3_close_v2(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    TRawConnection(const TRawConnection&) = delete;
    TRawConnection& operator=(const TRawConnection&) = delete;

    TkxBackend Backend() const { return m_backend; }
    bool IsSqlite() const { return m_lite != nullptr; }
    sqlite3* Lite() const { return m_lite; }
    PGconn* Pg() const { return m_pg; }

    void Exec(const QString& sql)
    {
        const QByteArray u = sql.toUtf8();
        if (m_lite) SqliteExec(m_lite, u.constData());
        else PgExec(m_pg, u.toStdString());
    }
    // The work in one transaction (rolled back when it throws).
    template <class Work>
    void InTransaction(Work&& work)
    {
        Exec(QStringLiteral("BEGIN"));
        try {
            work();
        } catch (...) {
            Exec(QStringLiteral("ROLLBACK"));
            throw;
        }
        Exec(QStringLiteral("COMMIT"));
    }

    // The rows into their table: on SQLite one prepared INSERT bound and
    // stepped per row, on PostgreSQL one COPY in text form. Inside the
    // caller's transaction, if any.
    void Insert(const TRawRows& rows)
    {
        const QByteArray table = rows.Table.toUtf8();
        const QByteArray columns = rows.Columns.join(QStringLiteral(", ")).toUtf8();
        if (m_lite) {
            std::string sql = "INSERT INTO " + table.toStdString() + " (" + columns.toStdString() + ") VALUES (";
            for (qsizetype i = 0; i < rows.Columns.size(); ++i) sql += i ? ", ?" : "?";
            sql += ")";
            sqlite3_stmt* st = nullptr;
            if (sqlite3_prepare_v3(m_lite, sql.c_str(), -1, 0, &st, nullptr) != SQLITE_OK) Fail(sql);
            for (const std::vector<TRawValue>& row : rows.Rows) {
                for (size_t k = 0; k < row.size(); ++k) BindLite(st, int(k) + 1, row[k]);
                if (sqlite3_step(st) != SQLITE_DONE) Fail(sql);
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
            return;
        }
        const std::string sql = "COPY " + table.toStdString() + " (" + columns.toStdString() + ") FROM STDIN";
        PGresult* r = PQexec(m_pg, sql.c_str());
        if (PQresultStatus(r) != PGRES_COPY_IN) Fail(sql);
        PQclear(r);
        std::string buf;
        buf.reserve(1 << 20);
        for (const std::vector<TRawValue>& row : rows.Rows) {
            for (size_t k = 0; k < row.size(); ++k) {
                if (k) buf += '\t';
                AppendCopyValue(buf, row[k]);
            }
            buf += '\n';
            if (buf.size() >= (1 << 20)) {
                if (PQputCopyData(m_pg, buf.data(), int(buf.size())) != 1) Fail(sql);
                buf.clear();
            }
        }
        if (!buf.empty() && PQputCopyData(m_pg, buf.data(), int(buf.size())) != 1) Fail(sql);
        if (PQputCopyEnd(m_pg, nullptr) != 1) Fail(sql);
        r = PQgetResult(m_pg);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) Fail(sql);
        PQclear(r);
        while ((r = PQgetResult(m_pg))) PQclear(r);
    }

    // A SQLite parameter bound as the driver binds it.
    static void BindLite(sqlite3_stmt* st, int p, const TRawValue& v)
    {
        switch (v.K) {
        case TRawValue::Kind::Null: sqlite3_bind_null(st, p); break;
        case TRawValue::Kind::Int: sqlite3_bind_int64(st, p, v.I); break;
        case TRawValue::Kind::Double: sqlite3_bind_double(st, p, v.D); break;
        case TRawValue::Kind::Text: sqlite3_bind_text(st, p, v.S.data(), int(v.S.size()), SQLITE_STATIC); break;
        case TRawValue::Kind::Blob: sqlite3_bind_blob(st, p, v.S.data(), int(v.S.size()), SQLITE_STATIC); break;
        }
    }

    [[noreturn]] void Fail(const std::string& what) const
    {
        std::fprintf(stderr, "%s: %s (%s)\n", m_lite ? "sqlite" : "postgresql", m_lite ? sqlite3_errmsg(m_lite) : PQerrorMessage(m_pg),
                     what.c_str());
        std::abort();
    }

    // A name for the next statement prepared on the PostgreSQL connection.
    std::string NextName() { return "raw" + std::to_string(++m_names); }

private:
    // A value in COPY's text form: \N for null, the separators escaped,
    // blobs as bytea's hex.
    static void AppendCopyValue(std::string& out, const TRawValue& v)
    {
        if (v.K == TRawValue::Kind::Null) {
            out += "\\N";
            return;
        }
        if (v.K == TRawValue::Kind::Blob) {
            static const char hex[] = "0123456789abcdef";
            out += "\\\\x";
            for (unsigned char ch : v.S) {
                out += hex[ch >> 4];
                out += hex[ch & 15];
            }
            return;
        }
        for (char ch : v.S) switch (ch) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += ch;
            }
    }

    TkxBackend m_backend;
    sqlite3* m_lite = nullptr;
    PGconn* m_pg = nullptr;
    int m_names = 0;
};

// A statement prepared once on a bare connection (its text with named
// parameters, :Name, numbered in the order the text first names them),
// bound, run and read again and again: integers, doubles and texts bound
// as the drivers bind them, columns read into plain values.
class TRawPrepared {
public:
    TRawPrepared(TRawConnection& conn, const QString& sql) : m_conn(conn)
    {
        const TkxParsedSql parsed = ParseNamedParams(sql, conn.IsSqlite() ? static_cast<const TkxDialect&>(SQLiteDialect())
                                                                          : static_cast<const TkxDialect&>(PostgreSQLDialect()));
        m_sql = parsed.Native.toStdString();
        m_params.resize(size_t(parsed.Names.size()));
        if (conn.IsSqlite()) {
            if (sqlite3_prepare_v3(conn.Lite(), m_sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &m_stmt, nullptr) != SQLITE_OK)
                conn.Fail(m_sql);
        } else {
            m_name = conn.NextName();
            PGresult* r = PQprepare(conn.Pg(), m_name.c_str(), m_sql.c_str(), int(m_params.size()), nullptr);
            if (PQresultStatus(r) != PGRES_COMMAND_OK) conn.Fail(m_sql);
            PQclear(r);
        }
    }
    ~TRawPrepared()
    {
        if (m_stmt) sqlite3_finalize(m_stmt);
        if (m_res) PQclear(m_res);
        if (!m_name.empty()) PQclear(PQexec(m_conn.Pg(), ("DEALLOCATE " + m_name).c_str()));
    }
    TRawPrepared(const TRawPrepared&) = delete;
    TRawPrepared& operator=(const TRawPrepared&) = delete;

    void Bind(int i, const TRawValue& v) { m_params[size_t(i)] = v; }
    void Bind(int i, const Variant& v) { m_params[size_t(i)] = ToRaw(v, m_conn.Backend()); }
    void Bind(int i, int64_t v) { Bind(i, Variant(v)); }
    void Bind(int i, int v) { Bind(i, Variant(v)); }
    void Bind(int i, const QString& v) { Bind(i, Variant(v)); }
    void Bind(int i, Money v) { Bind(i, Variant(v)); }
    template <class... Values>
    void BindAll(const Values&... values)
    {
        int i = 0;
        (Bind(i++, values), ...);
    }

    // Runs the statement; its rows are then read with Next. Returns the
    // rows it changed.
    int64_t Execute()
    {
        if (m_stmt) {
            sqlite3_reset(m_stmt);
            for (size_t k = 0; k < m_params.size(); ++k) TRawConnection::BindLite(m_stmt, int(k) + 1, m_params[k]);
            const int before = sqlite3_total_changes(m_conn.Lite());
            m_rc = sqlite3_step(m_stmt);
            if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE) m_conn.Fail(m_sql);
            m_first = true;
            return sqlite3_total_changes(m_conn.Lite()) == before ? 0 : sqlite3_changes(m_conn.Lite());
        }
        if (m_res) PQclear(m_res);
        std::vector<const char*> values(m_params.size());
        std::vector<int> lengths(m_params.size()), formats(m_params.size());
        for (size_t k = 0; k < m_params.size(); ++k) {
            const TRawValue& v = m_params[k];
            if (v.K == TRawValue::Kind::Null) continue;
            values[k] = v.S.data();
            lengths[k] = int(v.S.size());
            formats[k] = v.K == TRawValue::Kind::Blob ? 1 : 0;
        }
        m_res = PQexecPrepared(m_conn.Pg(), m_name.c_str(), int(values.size()), values.data(), lengths.data(), formats.data(), 0);
        const ExecStatusType st = PQresultStatus(m_res);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) m_conn.Fail(m_sql);
        m_row = -1;
        const char* n = PQcmdTuples(m_res);
        return *n ? std::strtoll(n, nullptr, 10) : 0;
    }
    // The next row of the last run.
    bool Next()
    {
        if (m_stmt) {
            if (m_first) {
                m_first = false;
                return m_rc == SQLITE_ROW;
            }
            if (m_rc != SQLITE_ROW) return false;
            m_rc = sqlite3_step(m_stmt);
            if (m_rc != SQLITE_ROW && m_rc != SQLITE_DONE) m_conn.Fail(m_sql);
            return m_rc == SQLITE_ROW;
        }
        return ++m_row < PQntuples(m_res);
    }
    // Whether the column holds an integer (SQLite's type of the value, the
    // column's type on PostgreSQL).
    bool IsInteger(int c) const
    {
        if (m_stmt) return sqlite3_column_type(m_stmt, c) == SQLITE_INTEGER;
        const Oid t = PQftype(m_res, c);
        return t == 20 || t == 21 || t == 23; // int8, int2, int4
    }
    bool IsNull(int c) const { return m_stmt ? sqlite3_column_type(m_stmt, c) == SQLITE_NULL : PQgetisnull(m_res, m_row, c) != 0; }
    int64_t Int(int c) const
    {
        if (m_stmt) return sqlite3_column_int64(m_stmt, c);
        int64_t v = 0;
        std::from_chars(PQgetvalue(m_res, m_row, c), PQgetvalue(m_res, m_row, c) + PQgetlength(m_res, m_row, c), v);
        return v;
    }
    double Double(int c) const { return m_stmt ? sqlite3_column_double(m_stmt, c) : std::strtod(PQgetvalue(m_res, m_row, c), nullptr); }
    QString Text(int c) const
    {
        if (m_stmt) return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
        return QString::fromUtf8(PQgetvalue(m_res, m_row, c), PQgetlength(m_res, m_row, c));
    }
    // An amount: an integer, a double or an exact text on SQLite (the
    // dialect's sums), NUMERIC's text on PostgreSQL; null reads as zero.
    Money Amount(int c) const
    {
        if (IsNull(c)) return Money();
        if (m_stmt) switch (sqlite3_column_type(m_stmt, c)) {
            case SQLITE_INTEGER: return Money::FromInt(sqlite3_column_int64(m_stmt, c));
            case SQLITE_FLOAT: return Money::FromDouble(sqlite3_column_double(m_stmt, c));
            default: return Money::FromSqlText(Text(c)).value_or(Money());
            }
        return Money::FromSqlText(QString::fromLatin1(PQgetvalue(m_res, m_row, c), PQgetlength(m_res, m_row, c))).value_or(Money());
    }
    // A date-time as the program keeps it.
    QDateTime DateTime(int c) const
    {
        if (IsNull(c)) return QDateTime();
        if (m_stmt) return StorageCharsToDateTime(reinterpret_cast<const char*>(sqlite3_column_text(m_stmt, c)), sqlite3_column_bytes(m_stmt, c));
        return QDateTime::fromString(QString::fromLatin1(PQgetvalue(m_res, m_row, c)).replace(u' ', u'T'), Qt::ISODateWithMs);
    }

private:
    TRawConnection& m_conn;
    std::string m_sql, m_name;
    std::vector<TRawValue> m_params;
    sqlite3_stmt* m_stmt = nullptr;
    int m_rc = SQLITE_DONE;
    bool m_first = false;
    PGresult* m_res = nullptr;
    int m_row = -1;
};

// A bare connection that keeps each statement it prepared, by its text, as
// the program's connection keeps its own: a baseline that runs the same
// statements again and again prepares each once.
class TRawSession : public TRawConnection {
public:
    using TRawConnection::TRawConnection;
    TRawPrepared& Prepare(const QString& sql)
    {
        std::unique_ptr<TRawPrepared>& p = m_prepared[sql];
        if (!p) p = std::make_unique<TRawPrepared>(*this, sql);
        return *p;
    }

private:
    std::map<QString, std::unique_ptr<TRawPrepared>> m_prepared;
};

} // namespace kxBenchRaw
