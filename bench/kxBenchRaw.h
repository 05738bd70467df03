// The raw side of the benchmarks: connections opened straight with the
// client libraries, set up as the layer's drivers set up theirs, so that a
// raw statement runs under the same settings as the layer's.
// - SQLite: the driver's open flags (read-write, create, no mutex), its
//   session pragmas (the dialect's list) and the WAL journal, and the
//   driver's Unicode lower() and upper() (SQLite's own fold only ASCII, so a
//   case-insensitive search would find other rows).
// - PostgreSQL: libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE),
//   the dialect's session settings and the schema as the search path.
#pragma once

#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSqliteDriver.h"

#include <libpq-fe.h>
#include <sqlite3.h>

#include <QByteArray>
#include <QString>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace kxBenchRaw {

// The driver's own lower() and upper() (kxSqliteDriver.h), so that the raw
// statement folds texts as the layer's does.
inline void SqliteCase(sqlite3_context* ctx, sqlite3_value** argv, bool upper)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray out = FoldTextCase(reinterpret_cast<const char*>(sqlite3_value_text(argv[0])), sqlite3_value_bytes(argv[0]), upper);
    sqlite3_result_text(ctx, out.constData(), int(out.size()), SQLITE_TRANSIENT);
}

// kx_sum_money(x), the SQLite dialect's SumMoney that the program's views
// and statements use: the amounts added exactly (MoneyTotal), null over no
// rows, as the driver registers it on its own connections.
inline void SqliteMoneySumStep(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    auto** slot = static_cast<MoneyTotal**>(sqlite3_aggregate_context(ctx, sizeof(MoneyTotal*)));
    if (!slot) return sqlite3_result_error_nomem(ctx);
    if (!*slot) *slot = new MoneyTotal();
    sqlite3_value* v = argv[0];
    switch (sqlite3_value_type(v)) {
    case SQLITE_NULL: break;
    case SQLITE_INTEGER: (*slot)->AddInt(sqlite3_value_int64(v)); break;
    case SQLITE_FLOAT: (*slot)->AddDouble(sqlite3_value_double(v)); break;
    default:
        (*slot)->AddText(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_value_text(v)), sqlite3_value_bytes(v)));
    }
}
inline void SqliteMoneySumFinal(sqlite3_context* ctx)
{
    auto** slot = static_cast<MoneyTotal**>(sqlite3_aggregate_context(ctx, 0));
    if (!slot || !*slot) return sqlite3_result_null(ctx);
    const std::optional<Money> m = (*slot)->Result();
    delete *slot;
    if (!m) return sqlite3_result_error(ctx, "money sum out of range", -1);
    if (m->Units() % Money::Scale == 0) return sqlite3_result_int64(ctx, m->Trunc());
    if (Money::FromDouble(m->ToDouble()) == *m) return sqlite3_result_double(ctx, m->ToDouble());
    const QByteArray text = m->ToSqlText().toLatin1();
    sqlite3_result_text(ctx, text.constData(), int(text.size()), SQLITE_TRANSIENT);
}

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
    sqlite3_create_function_v2(db, "lower", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               [](sqlite3_context* c, int, sqlite3_value** v) { SqliteCase(c, v, false); }, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "upper", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr,
                               [](sqlite3_context* c, int, sqlite3_value** v) { SqliteCase(c, v, true); }, nullptr, nullptr,
                               nullptr);
    sqlite3_create_function_v2(db, "kx_sum_money", 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, nullptr,
                               SqliteMoneySumStep, SqliteMoneySumFinal, nullptr);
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

} // namespace kxBenchRaw
