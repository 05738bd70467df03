// The data grid over a ten-column table, offscreen, on SQLite (names
// "<case>/sqlite/<rows>") and on PostgreSQL ("<case>/postgresql/<rows>";
// libpq's environment, PGHOST and the rest, names the server; skipped
// without one), 100,000 and 1,000,000 rows. The sides of a case run in turn
// in one run (kxBenchAlternate.h), on the heap the program has
// (InitMemoryAllocator, as every main() calls it).
// - open: "fetch", the query alone (opened with every row fetched, closed,
//   freed), against "grid", the same query and a 900 by 600 grid shown on
//   it and painted once. The grid's memory over the dataset's is the
//   counter GridBytes.
// - sort: a text column of the open grid sorted in Spanish order, accents
//   and case aside, then painted ("grid": a title click, SortByColumn), and
//   on the dataset alone ("dataset": SortBy). Baselines: "keys", the
//   column's texts (copied out before the clock) given collation keys
//   (QCollator::sortKey) and the row numbers sorted by them with std::sort;
//   and "sortonly", that std::sort alone over keys made before the clock;
//   and, for comparison, "collate", a stable sort of the row numbers that
//   collates both texts at every comparison (QCollator::compare), the way
//   SortBy compared texts before it made keys (it also went through
//   Variant::Compare and moved whole records).
//   Between runs the rows go back to their first order, untimed.
// The table is written before any clock runs. KX_BENCH_NO_POOL=1 runs the
// program without the pool of row and text blocks (kxBlockPool.h), as it
// was before it: every open takes fresh memory.
#include "framework/data/kxBlockPool.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxGrids.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QCollator>
#include <QHeaderView>
#include <QTemporaryDir>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <numeric>
#include <vector>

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
    // Texts with accents and both cases, so that the sort collates.
    const QString values = QStringLiteral(
        "i, CASE i % 4 WHEN 0 THEN 'Nombre ' WHEN 1 THEN 'núñez ' WHEN 2 THEN 'Álvaro ' ELSE 'oca ' END || ((i * 7919) %% %1), "
        "i %% 1000, i * 0.5, 'C' || (i %% 97), i * 3, 'Nota de la fila ' || i, i / 3.0, %1 - i, 'X'")
                               .arg(rows);
    conn->BeginTrans();
    if (backend == TkxBackend::SQLite)
        conn->ExecuteDirect(QStringLiteral("INSERT INTO t WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < %1) "
                                           "SELECT %2 FROM c")
                                .arg(rows)
                                .arg(QString(values).replace(QStringLiteral("%%"), QStringLiteral("%"))));
    else
        conn->ExecuteDirect(QStringLiteral("INSERT INTO t SELECT %2 FROM generate_series(1::bigint, %1) AS i")
                                .arg(rows)
                                .arg(QString(values).replace(QStringLiteral("%%"), QStringLiteral("%"))));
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

// Bytes in use on the heap (no trim: it would change what the next side meets).
double HeapInUse() { return double(mallinfo2().uordblks); }

void PerRow(benchmark::State& state, int rows)
{
    for (const char* side : {"fetch", "grid", "keys", "sortonly", "collate", "dataset"}) {
        const std::string ms = std::string(side) + "_ms";
        if (state.counters.count(ms)) state.counters[std::string(side) + "_ns/row"] = state.counters[ms] * 1e6 / rows;
    }
}

void Open(benchmark::State& state, TkxBackend backend)
{
    const int rows = int(state.range(0));
    TkxConnection& conn = Database(backend, rows);
    double gridBytes = 0;
    RunAlternating(state, TimedSide("fetch",
                                    [&] {
                                        auto q = OpenQuery(conn);
                                        benchmark::DoNotOptimize(q->RecordCount());
                                        q->Close();
                                    }),
                   {"grid", [&](TBenchClock& clock) {
                        clock.Start();
                        auto q = OpenQuery(conn);
                        const double before = HeapInUse();
                        {
                            TDataSource source;
                            source.SetDataSet(q.get());
                            TkxDBGrid grid;
                            grid.resize(900, 600);
                            grid.SetDataSource(&source);
                            grid.show();
                            benchmark::DoNotOptimize(grid.grab()); // the first paint
                            gridBytes = HeapInUse() - before;
                            grid.SetDataSource(nullptr);
                        }
                        q->Close();
                        q.reset();
                        clock.Stop();
                    }});
    state.counters["GridBytes"] = gridBytes;
    PerRow(state, rows);
}

void Sort(benchmark::State& state, TkxBackend backend)
{
    const int rows = int(state.range(0));
    TkxConnection& conn = Database(backend, rows);
    auto q = OpenQuery(conn);
    TDataSource source;
    source.SetDataSet(q.get());
    TkxDBGrid grid;
    grid.resize(900, 600);
    grid.SetDataSource(&source);
    grid.SetReadOnly(true);
    grid.show();
    grid.grab();
    // The column's texts, for the baselines.
    std::vector<QString> texts;
    texts.reserve(size_t(rows));
    TField* c1 = q->FieldByName(QStringLiteral("c1"));
    for (q->First(); !q->Eof(); q->Next()) texts.push_back(c1->AsString());
    q->First();
    const QCollator& collator = TextCollator();
    std::vector<QCollatorSortKey> madeKeys;
    madeKeys.reserve(texts.size());
    for (const QString& t : texts) madeKeys.push_back(collator.sortKey(t));
    std::vector<uint32_t> order(texts.size());
    auto sortByKeys = [&order](const std::vector<QCollatorSortKey>& keys) {
        std::iota(order.begin(), order.end(), 0u);
        std::sort(order.begin(), order.end(), [&keys](uint32_t a, uint32_t b) { return keys[a].compare(keys[b]) < 0; });
    };
    auto backToArrival = [&] {
        q->ClearSort();
        q->First();
    };
    QString firstByGrid, firstByKeys;
    RunInTurn(state, {TimedSide("sortonly", [&] { sortByKeys(madeKeys); }),
                      TimedSide("collate",
                                [&] {
                                    std::iota(order.begin(), order.end(), 0u);
                                    std::stable_sort(order.begin(), order.end(), [&](uint32_t a, uint32_t b) {
                                        return collator.compare(texts[a], texts[b]) < 0;
                                    });
                                }),
                      TimedSide("keys",
                                [&] {
                                    std::vector<QCollatorSortKey> keys;
                                    keys.reserve(texts.size());
                                    for (const QString& t : texts) keys.push_back(collator.sortKey(t));
                                    sortByKeys(keys);
                                    firstByKeys = texts[order.front()];
                                }),
                      {"dataset",
                       [&](TBenchClock& clock) {
                           clock.Start();
                           q->SortBy(QStringLiteral("c1 ASC"));
                           clock.Stop();
                           backToArrival();
                       }},
                      {"grid", [&](TBenchClock& clock) {
                           clock.Start();
                           grid.SortByColumn(grid.Columns()[1], 1);
                           benchmark::DoNotOptimize(grid.grab());
                           clock.Stop();
                           firstByGrid = c1->AsString();
                           backToArrival();
                       }}});
    if (firstByGrid != firstByKeys) state.SkipWithError("the grid's first row is not the baseline's");
    state.counters["grid/keys"] = state.counters["grid_ms"] / state.counters["keys_ms"];
    grid.SetDataSource(nullptr);
    PerRow(state, rows);
    // Per comparison of an n log n sort, so that 100,000 and 1,000,000 rows compare.
    state.counters["grid_ns/nlog2n"] = state.counters["grid_ms"] * 1e6 / (rows * std::log2(double(rows)));
}

bool HasPostgreSQL() { return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE"); }

// "<name>/<backend>/<rows>".
void Register(const char* name, void (*fn)(benchmark::State&, TkxBackend), int iterations)
{
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string full = std::string(name) + (backend == TkxBackend::PostgreSQL ? "/postgresql" : "/sqlite");
        benchmark::RegisterBenchmark(full.c_str(), fn, backend)
            ->Apply([](benchmark::internal::Benchmark* b) {
                for (int rows : BenchSize<std::vector<int>>({100000, 1000000}, {1000})) b->Arg(rows);
            })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(iterations))
            ->UseManualTime();
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    if (qEnvironmentVariableIntValue("KX_BENCH_NO_POOL") == 1) kxBlockPool::SetKeepLimit(0);
    QApplication app(argc, argv);
    Register("open", &Open, 6);
    Register("sort", &Sort, 5);
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    return BenchExitCode();
}
