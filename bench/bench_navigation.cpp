// Cost of reading one record by key through a data component, next to the
// same statements run straight on the client libraries (sqlite3, libpq),
// timed in turn in one run (kxBenchAlternate.h):
// - selectbypk/<backend>/<rows>: 10,000 records read by key. Raw: a
//   prepared one-row SELECT by key, bound, stepped, every column read into
//   plain values. Layer: SelectByPK of a data component, same keys.
// - navigate/<backend>/<rows>: 10,000 steps of a user going through the
//   table (runs of next and prior, now and then first or last). Raw: one
//   prepared statement per direction returning the neighbouring record
//   whole, every column read. Layer: TkxDataComponent::Navigate.
// - create/<backend>/<rows>: a data component built on an open connection
//   and its first SelectByPK, as a record window opening does (no raw side).
// The tables have 10,000 and 1,000,000 rows (two companies, half of the rows
// each), so that the figures also show whether a step depends on the size
// of the table. The raw SQLite handle is opened with the driver's flags and
// pragmas, the raw PostgreSQL connection with its session settings
// (kxBenchRaw.h).
//
// The tables are built once per run and kept for every case. PostgreSQL runs
// use libpq's environment (PGHOST, PGPORT, PGUSER, PGDATABASE), work in a
// schema of their own that is dropped at the end, and are skipped when no
// server answers.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxDBNavigator.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

const int kOps = BenchSize(10000, 200);

// A navigation table: per company, keyed on Codigo.
TkxTableDecl NavTable(const QString& name)
{
    TkxTableDecl t;
    t.Name = name;
    t.Columns = {NotNull(SchemaColumn("Empresa", TFieldType::Smallint)), NotNull(SchemaColumn("Codigo", TFieldType::Integer)),
                 SchemaColumn("Nombre", TFieldType::String, 40), SchemaColumn("Importe", TFieldType::BCD)};
    t.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
    t.PerCompany = true;
    return t;
}

// A test database of one backend with the navigation tables, built on first use.
class NavDatabase {
public:
    explicit NavDatabase(TkxBackend backend) : m_backend(backend)
    {
        try {
            if (backend == TkxBackend::SQLite) {
                m_params.Backend = backend;
                m_params.Database = m_dir.filePath(QStringLiteral("nav.db"));
            } else {
                m_params.Backend = backend;
                m_params.ApplicationName = QStringLiteral("bench_navigation");
                // The schema is made on a connection without a search path.
                auto setup = CreateDriver(backend);
                setup->Open(m_params);
                m_schema = QStringLiteral("kxnav_%1").arg(QCoreApplication::applicationPid());
                setup->ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(m_schema));
                m_params.Schema = m_schema;
            }
            m_ok = true;
        } catch (const std::exception& e) {
            m_error = std::string("no database: ") + e.what();
        }
    }
    ~NavDatabase()
    {
        if (m_schema.isEmpty()) return;
        try {
            TkxConnectParams p = m_params;
            p.Schema.clear();
            auto d = CreateDriver(m_backend);
            d->Open(p);
            d->ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(m_schema));
        } catch (...) {
        }
    }

    bool Ok() const { return m_ok; }
    const std::string& Error() const { return m_error; }
    const TkxConnectParams& Params() const { return m_params; }

    // The table of `rows` rows: Empresa 1 and 2 alternate, Codigo counts
    // from 1 within each company. Filled with one set-based insert.
    QString Table(int rows)
    {
        const QString name = QStringLiteral("Nav%1").arg(rows);
        if (m_built.count(rows)) return name;
        auto d = CreateDriver(m_backend);
        d->Open(m_params);
        const TkxDialect& dialect = d->Dialect();
        for (const QString& statement : CreateTableStatements(dialect, NavTable(name))) d->ExecScript(statement);
        d->Begin();
        if (m_backend == TkxBackend::PostgreSQL) {
            d->ExecScript(QStringLiteral("INSERT INTO %1 SELECT 1 + x % 2, x / 2 + 1, 'Artículo ' || x, (x % 1000) * 1.25 "
                                         "FROM generate_series(0, %2) AS x")
                              .arg(name)
                              .arg(rows - 1));
        } else {
            d->ExecScript(QStringLiteral("INSERT INTO %1 WITH RECURSIVE c(x) AS (SELECT 0 UNION ALL SELECT x + 1 FROM c "
                                         "WHERE x < %2) SELECT 1 + x % 2, x / 2 + 1, 'Artículo ' || x, (x % 1000) * 1.25 FROM c")
                              .arg(name)
                              .arg(rows - 1));
        }
        d->Commit();
        d->ExecScript(QStringLiteral("ANALYZE %1").arg(name));
        m_built.insert({rows, true});
        return name;
    }

    std::unique_ptr<TkxConnection> Connect() const
    {
        auto conn = std::make_unique<TkxConnection>();
        conn->SetBackend(m_backend);
        conn->SetServer(m_params.Server);
        conn->SetPort(0);
        conn->SetUserName(QString());
        conn->SetDatabase(m_params.Database);
        conn->SetSchema(m_params.Schema);
        conn->Open();
        return conn;
    }

private:
    TkxBackend m_backend;
    QTemporaryDir m_dir;
    TkxConnectParams m_params;
    QString m_schema;
    bool m_ok = false;
    std::string m_error;
    std::map<int, bool> m_built;
};

NavDatabase& Database(TkxBackend backend)
{
    static NavDatabase sqlite(TkxBackend::SQLite);
    static NavDatabase pg(TkxBackend::PostgreSQL);
    return backend == TkxBackend::SQLite ? sqlite : pg;
}

// The data component of a navigation table: per company, keyed on Codigo,
// stepping with the usual key navigation.
class TdcNav : public TkxDataComponent {
public:
    TdcNav(QObject* owner, TkxConnection* connection, const QString& table)
        : TkxDataComponent(owner, connection), m_table(NavTable(table))
    {
    }
    const char* ClassName() const override { return "TdcNav"; }

protected:
    void GetParams(TkxDCParams& params) override
    {
        params.Table = &m_table;
        CustomDefinitions = false;
    }
    bool DoNavigate(int direction) override { return NavigateByKey(direction); }

private:
    TkxTableDecl m_table;
};

// Keys spread over the whole company (a fixed pseudo-random sequence).
struct KeySequence {
    explicit KeySequence(int keys) : m_keys(keys) {}
    int Next()
    {
        m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
        return int((m_state >> 33) % uint64_t(m_keys)) + 1;
    }

private:
    int m_keys;
    uint64_t m_state = 42;
};

// The steps of a user going through a table: mostly runs of next and
// prior, now and then to the first or the last record; at either end the
// user turns back. `step(direction)` moves (0 first, 1 prior, 2 next,
// 3 last) and tells whether it found a record.
template <class Step>
int64_t WalkTheTable(Step&& step)
{
    int64_t found = 0;
    KeySequence dice(100);
    int direction = 2;
    for (int i = 0; i < kOps; ++i) {
        const int roll = dice.Next();
        if (roll <= 2) direction = 0;
        else if (roll <= 4) direction = 3;
        else if (direction == 0) direction = 2;
        else if (direction == 3) direction = 1;
        else if (roll <= 14) direction = 3 - direction;
        if (step(direction)) ++found;
        else direction = 3 - direction;
    }
    return found;
}

bool Prepare(benchmark::State& state, NavDatabase& db, int rows, QString& table)
{
    if (!db.Ok()) {
        state.SkipWithError(db.Error().c_str());
        return false;
    }
    try {
        table = db.Table(rows);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return false;
    }
    Session().CurrentCompany = 1;
    return true;
}

// One record as plain values: what the raw side reads.
struct RawRecord {
    int64_t Empresa = 0, Codigo = 0;
    QString Nombre;
    Money Importe;
};

// "-123.4500" into money.
Money ParseMoney(const char* p, int len)
{
    return Money::FromUnits(std::llround(std::strtod(QByteArray(p, len).constData(), nullptr) * Money::Scale));
}

// Prepared raw statements with one optional integer parameter (the key),
// on either client library.
class RawStatements {
public:
    RawStatements(const NavDatabase& db, TkxBackend backend) : m_backend(backend)
    {
        if (backend == TkxBackend::SQLite) m_lite = kxBenchRaw::OpenSqlite(db.Params().Database);
        else m_pg = kxBenchRaw::OpenPg(db.Params().Schema.toStdString());
    }
    ~RawStatements()
    {
        for (sqlite3_stmt* st : m_liteStatements) sqlite3_finalize(st);
        if (m_lite) sqlite3_close(m_lite);
        if (m_pg) PQfinish(m_pg);
    }
    // The statement's number; `sql` takes its key as ?1 / $1.
    int Prepare(const QString& sql)
    {
        if (m_lite) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v3(m_lite, sql.toUtf8().constData(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
            m_liteStatements.push_back(st);
            return int(m_liteStatements.size()) - 1;
        }
        const std::string name = "raw" + std::to_string(m_pgStatements++);
        QString text = sql;
        text.replace(QStringLiteral("?1"), QStringLiteral("$1"));
        PQclear(PQprepare(m_pg, name.c_str(), text.toUtf8().constData(), 0, nullptr));
        return m_pgStatements - 1;
    }
    // Runs statement `n` (with the key when given) and reads its one row.
    bool Run(int n, std::optional<int64_t> key, RawRecord& out)
    {
        if (m_lite) {
            sqlite3_stmt* st = m_liteStatements[size_t(n)];
            if (key) sqlite3_bind_int64(st, 1, *key);
            const bool got = sqlite3_step(st) == SQLITE_ROW;
            if (got) {
                out.Empresa = sqlite3_column_int64(st, 0);
                out.Codigo = sqlite3_column_int64(st, 1);
                out.Nombre = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 2)), sqlite3_column_bytes(st, 2));
                out.Importe = sqlite3_column_type(st, 3) == SQLITE_NULL
                                  ? Money()
                                  : Money::FromUnits(std::llround(sqlite3_column_double(st, 3) * Money::Scale));
            }
            sqlite3_reset(st);
            return got;
        }
        char text[24];
        const char* values[1] = {text};
        if (key) *std::to_chars(text, text + sizeof text - 1, *key).ptr = 0;
        const std::string name = "raw" + std::to_string(n);
        PGresult* res = PQexecPrepared(m_pg, name.c_str(), key ? 1 : 0, key ? values : nullptr, nullptr, nullptr, 0);
        const bool got = PQresultStatus(res) == PGRES_TUPLES_OK && PQntuples(res) == 1;
        if (got) {
            out.Empresa = std::strtoll(PQgetvalue(res, 0, 0), nullptr, 10);
            out.Codigo = std::strtoll(PQgetvalue(res, 0, 1), nullptr, 10);
            out.Nombre = QString::fromUtf8(PQgetvalue(res, 0, 2), PQgetlength(res, 0, 2));
            out.Importe = PQgetisnull(res, 0, 3) ? Money() : ParseMoney(PQgetvalue(res, 0, 3), PQgetlength(res, 0, 3));
        }
        PQclear(res);
        return got;
    }

private:
    TkxBackend m_backend;
    sqlite3* m_lite = nullptr;
    PGconn* m_pg = nullptr;
    std::vector<sqlite3_stmt*> m_liteStatements;
    int m_pgStatements = 0;
};

void ReportPerOp(benchmark::State& state, int ops)
{
    for (const char* side : {"raw", "layer"}) {
        const std::string ms = std::string(side) + "_ms";
        if (state.counters.count(ms)) state.counters[std::string(side) + "_us/op"] = state.counters[ms] * 1e3 / ops;
    }
}

// 10,000 records by key: the raw one-row SELECT against SelectByPK.
void SelectByPK(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    RawStatements raw(db, backend);
    const int byKey = raw.Prepare(QStringLiteral("SELECT Empresa, Codigo, Nombre, Importe FROM %1 WHERE Empresa = 1 AND Codigo = ?1").arg(table));
    auto conn = db.Connect();
    QObject owner;
    auto* dc = CreateDataComponent<TdcNav>(&owner, conn.get(), table);
    int64_t rawFound = 0, layerFound = 0, runs = 0;
    RawRecord record;
    RunAlternating(state, TimedSide("raw", [&] {
                       KeySequence keys(rows / 2);
                       for (int i = 0; i < kOps; ++i) rawFound += raw.Run(byKey, keys.Next(), record);
                       ++runs;
                   }),
                   TimedSide("layer", [&] {
                       KeySequence keys(rows / 2);
                       for (int i = 0; i < kOps; ++i) layerFound += dc->SelectByPK(keys.Next());
                   }));
    if (rawFound != int64_t(kOps) * runs || layerFound != rawFound) state.SkipWithError("wrong row count");
    ReportPerOp(state, kOps);
}

// Steps of a user going through a table: the raw statements per direction
// against the data component's Navigate.
void Navigate(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    RawStatements raw(db, backend);
    const QString select = QStringLiteral("SELECT Empresa, Codigo, Nombre, Importe FROM %1 WHERE Empresa = 1").arg(table);
    const int steps[4] = {
        raw.Prepare(select + QStringLiteral(" ORDER BY Codigo LIMIT 1")),
        raw.Prepare(select + QStringLiteral(" AND Codigo < ?1 ORDER BY Codigo DESC LIMIT 1")),
        raw.Prepare(select + QStringLiteral(" AND Codigo > ?1 ORDER BY Codigo LIMIT 1")),
        raw.Prepare(select + QStringLiteral(" ORDER BY Codigo DESC LIMIT 1")),
    };
    auto conn = db.Connect();
    QObject owner;
    auto* dc = CreateDataComponent<TdcNav>(&owner, conn.get(), table);
    int64_t rawFound = 0, layerFound = 0;
    RawRecord record;
    RunAlternating(state, TimedSide("raw", [&] {
                       int64_t current = rows / 4;
                       rawFound += WalkTheTable([&](int direction) {
                           const bool keyed = direction == 1 || direction == 2;
                           const bool got = raw.Run(steps[direction], keyed ? std::optional<int64_t>(current) : std::nullopt, record);
                           if (got) current = record.Codigo;
                           return got;
                       });
                   }),
                   TimedSide("layer", [&] {
                       dc->SelectByPK(rows / 4);
                       layerFound += WalkTheTable([&](int direction) { return dc->Navigate(direction); });
                   }));
    // Nearly every step finds a record, and both sides walk alike.
    if (rawFound < int64_t(kOps) * state.iterations() * 9 / 10 || rawFound != layerFound) state.SkipWithError("the walks differ");
    ReportPerOp(state, kOps);
}

// A record window opening: its data component is built and reads its first
// record by key.
const int kCreates = BenchSize(1000, 50);

void Create(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    auto conn = db.Connect();
    int64_t found = 0;
    for (auto _ : state) {
        KeySequence keys(rows / 2);
        for (int i = 0; i < kCreates; ++i) {
            QObject owner;
            auto* dc = CreateDataComponent<TdcNav>(&owner, conn.get(), table);
            found += dc->SelectByPK(keys.Next());
        }
    }
    if (found != int64_t(kCreates) * state.iterations()) state.SkipWithError("wrong row count");
    state.counters["us/op"] = benchmark::Counter(kCreates, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void Register()
{
    const std::pair<TkxBackend, const char*> backends[] = {{TkxBackend::SQLite, "sqlite"},
                                                           {TkxBackend::PostgreSQL, "postgresql"}};
    for (const auto& [backend, name] : backends) {
        const std::string b = name;
        for (int rows : BenchSize<std::vector<int>>({10000, 1000000}, {1000})) {
            const std::string n = std::to_string(rows);
            benchmark::RegisterBenchmark(("selectbypk/" + b + "/" + n).c_str(), SelectByPK, backend, rows)
                ->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();
            benchmark::RegisterBenchmark(("navigate/" + b + "/" + n).c_str(), Navigate, backend, rows)
                ->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();
            benchmark::RegisterBenchmark(("create/" + b + "/" + n).c_str(), Create, backend, rows)
                ->Iterations(BenchIterations(3))->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
}

const bool registered = (Register(), true);

} // namespace
