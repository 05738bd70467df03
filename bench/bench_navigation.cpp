// Cost of reading one record by key through a data component: key
// navigation (first, prior, next, last) and SelectByPK, next to the same
// one-row indexed SELECT run straight on the driver ("Raw/.../onerow"), and
// navigation next to the raw statements that step to the neighbouring key
// ("RawNext/..."); "Create/..." builds a data component and reads its first
// record, as a record window does when it opens.
// Each case runs 10,000 operations on a per-company table of 10,000 and of
// 1,000,000 rows (two companies, half of the rows each), so that the figures
// also show whether a step depends on the size of the table.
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

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kOps = 10000;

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

void ReportOps(benchmark::State& state, int ops = kOps)
{
    state.SetItemsProcessed(int64_t(ops) * state.iterations());
    // Time of one operation.
    state.counters["per_op"] =
        benchmark::Counter(ops, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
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

// The one-row SELECT by key, straight on the driver: bind, execute, read
// every column into a value.
void Raw_onerow(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    auto driver = CreateDriver(backend);
    driver->Open(db.Params());
    const TkxDialect& d = driver->Dialect();
    auto st = driver->Prepare(QStringLiteral("SELECT Empresa, Codigo, Nombre, Importe FROM %1 WHERE Empresa = 1 AND Codigo = %2")
                                  .arg(table, d.Placeholder(1)));
    int64_t found = 0;
    for (auto _ : state) {
        KeySequence keys(rows / 2);
        for (int i = 0; i < kOps; ++i) {
            st->Bind(0, keys.Next());
            st->Execute();
            while (st->Next()) {
                for (int c = 0; c < st->ColumnCount(); ++c) benchmark::DoNotOptimize(st->Value(c));
                ++found;
            }
            st->Reset();
        }
    }
    if (found != int64_t(kOps) * state.iterations()) state.SkipWithError("wrong row count");
    ReportOps(state);
}

void Layer_selectbypk(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    auto conn = db.Connect();
    QObject owner;
    auto* dc = CreateDataComponent<TdcNav>(&owner, conn.get(), table);
    int64_t found = 0;
    for (auto _ : state) {
        KeySequence keys(rows / 2);
        for (int i = 0; i < kOps; ++i) found += dc->SelectByPK(keys.Next());
    }
    if (found != int64_t(kOps) * state.iterations()) state.SkipWithError("wrong row count");
    ReportOps(state);
}

// Steps of a user going through a table: mostly next and prior, now and
// then to the first or the last record.
void Layer_navigate(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    auto conn = db.Connect();
    QObject owner;
    auto* dc = CreateDataComponent<TdcNav>(&owner, conn.get(), table);
    int64_t found = 0;
    for (auto _ : state) {
        dc->SelectByPK(rows / 4);
        found += WalkTheTable([&](int direction) { return dc->Navigate(direction); });
    }
    // Nearly every step finds a record.
    if (found < int64_t(kOps) * state.iterations() * 9 / 10) state.SkipWithError("too few records found");
    ReportOps(state);
}

// The same walk straight on the driver: one prepared statement per
// direction returns the neighbouring record whole, every column read into a
// value.
void RawNext(benchmark::State& state, TkxBackend backend, int rows)
{
    NavDatabase& db = Database(backend);
    QString table;
    if (!Prepare(state, db, rows, table)) return;
    auto driver = CreateDriver(backend);
    driver->Open(db.Params());
    const TkxDialect& d = driver->Dialect();
    const QString select = QStringLiteral("SELECT Empresa, Codigo, Nombre, Importe FROM %1 WHERE Empresa = 1").arg(table);
    std::unique_ptr<TkxDbStatement> steps[4] = {
        driver->Prepare(select + QStringLiteral(" ORDER BY Codigo LIMIT 1")),
        driver->Prepare(select + QStringLiteral(" AND Codigo < %1 ORDER BY Codigo DESC LIMIT 1").arg(d.Placeholder(1))),
        driver->Prepare(select + QStringLiteral(" AND Codigo > %1 ORDER BY Codigo LIMIT 1").arg(d.Placeholder(1))),
        driver->Prepare(select + QStringLiteral(" ORDER BY Codigo DESC LIMIT 1")),
    };
    int64_t found = 0;
    Variant values[4];
    for (auto _ : state) {
        int64_t current = rows / 4;
        found += WalkTheTable([&](int direction) {
            TkxDbStatement& st = *steps[direction];
            if (direction == 1 || direction == 2) st.Bind(0, Variant(static_cast<long long>(current)));
            st.Execute();
            const bool got = st.Next();
            if (got) {
                for (int c = 0; c < 4; ++c) values[c] = st.Value(c);
                current = values[1].ToInt64();
            }
            st.Reset();
            return got;
        });
    }
    benchmark::DoNotOptimize(values);
    if (found < int64_t(kOps) * state.iterations() * 9 / 10) state.SkipWithError("too few records found");
    ReportOps(state);
}

// A record window opening: its data component is built and reads its first
// record by key.
constexpr int kCreates = 1000;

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
    ReportOps(state, kCreates);
}

void Register()
{
    const std::pair<TkxBackend, const char*> backends[] = {{TkxBackend::SQLite, "sqlite"},
                                                           {TkxBackend::PostgreSQL, "postgresql"}};
    for (const auto& [backend, name] : backends) {
        const std::string b = name;
        for (int rows : {10000, 1000000}) {
            const std::string n = std::to_string(rows);
            benchmark::RegisterBenchmark(("Raw/" + b + "/onerow/" + n).c_str(), Raw_onerow, backend, rows)
                ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(("Layer/" + b + "/selectbypk/" + n).c_str(), Layer_selectbypk, backend, rows)
                ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(("Layer/" + b + "/navigate/" + n).c_str(), Layer_navigate, backend, rows)
                ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(("RawNext/" + b + "/" + n).c_str(), RawNext, backend, rows)
                ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
            benchmark::RegisterBenchmark(("Create/" + b + "/" + n).c_str(), Create, backend, rows)
                ->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
        }
    }
}

const bool registered = (Register(), true);

} // namespace
