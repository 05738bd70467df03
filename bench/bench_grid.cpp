// The data grid over a ten-column table, offscreen, on SQLite (names
// without a backend) and on PostgreSQL (names with "postgresql/"; libpq's
// environment, PGHOST and the rest, names the server; skipped without one).
// - Fetch/<rows>: the query alone: open (every row fetched) and close.
// - Grid/<rows>: the same query open, then a grid on it shown and painted
//   once; the grid's memory over the dataset's is the counter GridBytes.
// - ScrollSort/<rows>: on an open grid, to the last row (Ctrl+End) and a
//   sort of one column by a title click, then back to the first order.
// - DataSetScrollSort/<rows>: the same moves and sort on the dataset alone.
// The table is written before any clock runs.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxGrids.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHeaderView>
#include <QTemporaryDir>

#include <malloc.h>

#include <map>
#include <memory>

namespace {

QTemporaryDir& Folder()
{
    static QTemporaryDir dir;
    return dir;
}

// Server, port, user and database from libpq's environment.
void UseLibpqEnvironment(TkxConnection& conn)
{
    conn.SetServer(QString());
    conn.SetPort(0);
    conn.SetUserName(QString());
    conn.SetDatabase(QString());
}

// One database per backend and row count, filled once (PostgreSQL: a schema
// of its own, dropped at the end).
TkxConnection& Database(TkxBackend backend, int rows)
{
    static std::map<std::pair<int, int>, std::unique_ptr<TkxConnection>> conns;
    auto& conn = conns[{int(backend), rows}];
    if (conn) return *conn;
    conn = std::make_unique<TkxConnection>();
    conn->SetBackend(backend);
    if (backend == TkxBackend::SQLite) {
        conn->SetDatabase(Folder().filePath(QStringLiteral("grid%1.db").arg(rows)));
        conn->Open();
    } else {
        const QString schema = QStringLiteral("bench_grid_%1").arg(rows);
        UseLibpqEnvironment(*conn);
        conn->Open();
        conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(schema));
        conn->ExecuteDirect(QStringLiteral("CREATE SCHEMA %1").arg(schema));
        conn->Close();
        conn->SetSchema(schema);
        conn->Open();
        static struct TDropSchemas {
            std::vector<QString> names;
            ~TDropSchemas()
            {
                for (const QString& n : names) {
                    TkxConnection c;
                    c.SetBackend(TkxBackend::PostgreSQL);
                    UseLibpqEnvironment(c);
                    try {
                        c.Open();
                        c.ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(n));
                    } catch (...) {
                    }
                }
            }
        } drop;
        drop.names.push_back(schema);
    }
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE t (id INTEGER PRIMARY KEY, c1 VARCHAR(40), c2 INTEGER, c3 DOUBLE PRECISION, "
                                 "c4 VARCHAR(20), c5 INTEGER, c6 VARCHAR(60), c7 DOUBLE PRECISION, c8 INTEGER, "
                                 "c9 VARCHAR(10))"));
    TkxDBCommand cmd;
    cmd.SetConnection(conn.get());
    cmd.SetCommandText(QStringLiteral("INSERT INTO t VALUES (:id, :c1, :c2, :c3, :c4, :c5, :c6, :c7, :c8, :c9)"));
    conn->BeginTrans();
    for (int i = 1; i <= rows; ++i) {
        cmd.ParamByName(QStringLiteral("id")).SetAsInteger(i);
        cmd.ParamByName(QStringLiteral("c1")).SetAsString(QStringLiteral("Nombre %1").arg((i * 7919) % rows));
        cmd.ParamByName(QStringLiteral("c2")).SetAsInteger(i % 1000);
        cmd.ParamByName(QStringLiteral("c3")).SetValue(i * 0.5);
        cmd.ParamByName(QStringLiteral("c4")).SetAsString(QStringLiteral("C%1").arg(i % 97));
        cmd.ParamByName(QStringLiteral("c5")).SetAsInteger(i * 3);
        cmd.ParamByName(QStringLiteral("c6")).SetAsString(QStringLiteral("Nota de la fila %1").arg(i));
        cmd.ParamByName(QStringLiteral("c7")).SetValue(i / 3.0);
        cmd.ParamByName(QStringLiteral("c8")).SetAsInteger(rows - i);
        cmd.ParamByName(QStringLiteral("c9")).SetAsString(QStringLiteral("X"));
        cmd.Execute();
    }
    conn->CommitTrans();
    return *conn;
}

std::unique_ptr<TkxQuery> OpenQuery(TkxConnection& conn)
{
    auto q = std::make_unique<TkxQuery>();
    q->SetConnection(&conn);
    q->SetSQLText(QStringLiteral("SELECT id, c1, c2, c3, c4, c5, c6, c7, c8, c9 FROM t"));
    q->Open();
    return q;
}

size_t HeapInUse()
{
    malloc_trim(0);
    return mallinfo2().uordblks;
}

void Fetch(benchmark::State& state, TkxBackend backend)
{
    TkxConnection& conn = Database(backend, int(state.range(0)));
    for (auto _ : state) {
        auto q = OpenQuery(conn);
        benchmark::DoNotOptimize(q->RecordCount());
        q->Close();
    }
    state.counters["ns/row"] = benchmark::Counter(double(state.range(0)) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void Grid(benchmark::State& state, TkxBackend backend)
{
    TkxConnection& conn = Database(backend, int(state.range(0)));
    double gridBytes = 0;
    for (auto _ : state) {
        auto q = OpenQuery(conn);
        state.PauseTiming();
        const size_t before = HeapInUse();
        state.ResumeTiming();
        TDataSource source;
        source.SetDataSet(q.get());
        TkxDBGrid grid;
        grid.resize(900, 600);
        grid.SetDataSource(&source);
        grid.show();
        benchmark::DoNotOptimize(grid.grab()); // the first paint
        state.PauseTiming();
        gridBytes = double(HeapInUse()) - double(before);
        state.ResumeTiming();
        grid.SetDataSource(nullptr);
        q->Close();
    }
    state.counters["GridBytes"] = gridBytes;
    state.counters["ns/row"] = benchmark::Counter(double(state.range(0)) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void ScrollSort(benchmark::State& state, TkxBackend backend)
{
    TkxConnection& conn = Database(backend, int(state.range(0)));
    auto q = OpenQuery(conn);
    TDataSource source;
    source.SetDataSet(q.get());
    TkxDBGrid grid;
    grid.resize(900, 600);
    grid.SetDataSource(&source);
    grid.SetReadOnly(true);
    grid.show();
    grid.grab();
    for (auto _ : state) {
        grid.GridKeyDown(Qt::Key_End, Qt::ControlModifier);
        grid.SortByColumn(grid.Columns()[1], 1);
        benchmark::DoNotOptimize(grid.grab());
        state.PauseTiming();
        q->ClearSort();
        q->First();
        state.ResumeTiming();
    }
    if (q->RecNo() != 1) state.SkipWithError("not back at the first row");
    state.counters["ns/row"] = benchmark::Counter(double(state.range(0)) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    grid.SetDataSource(nullptr);
}

// The same moves and sort on the dataset alone: the baseline of ScrollSort.
void DataSetScrollSort(benchmark::State& state, TkxBackend backend)
{
    TkxConnection& conn = Database(backend, int(state.range(0)));
    auto q = OpenQuery(conn);
    for (auto _ : state) {
        q->Last();
        q->SortBy(QStringLiteral("c1 ASC"));
        state.PauseTiming();
        q->ClearSort();
        q->First();
        state.ResumeTiming();
    }
    state.counters["ns/row"] = benchmark::Counter(double(state.range(0)) * state.iterations(),
                                                  benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

bool HasPostgreSQL() { return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE"); }

// "<name>/<rows>" on SQLite, "<name>/postgresql/<rows>" on PostgreSQL.
void Register(const char* name, void (*fn)(benchmark::State&, TkxBackend))
{
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string full = std::string(name) + (backend == TkxBackend::PostgreSQL ? "/postgresql" : "");
        benchmark::RegisterBenchmark(full.c_str(), fn, backend)
            ->Arg(100000)
            ->Arg(1000000)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    QApplication app(argc, argv);
    Register("Fetch", &Fetch);
    Register("Grid", &Grid);
    Register("DataSetScrollSort", &DataSetScrollSort);
    Register("ScrollSort", &ScrollSort);
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
