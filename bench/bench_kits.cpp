// Kit benchmarks on SQLite and PostgreSQL, both sides timed in turn in one
// run (kxBenchAlternate.h), over structures built before the clock
// (kxBenchKits.h):
// - WhereUsed/<backend>/whereused: the where-used window's statement
//   (products::UsadoEnConjuntosSQL, the recursive expansion of
//   ExpandirElemento joined to the products, active kits) for the component
//   that 2,000 kits contain at up to six levels, run through the layer's
//   query and every column of every row read, as the window's grid gets it.
//   Raw/<backend>/whereused: the same recursive statement prepared straight
//   on the client library (kxBenchRaw.h), bound the same way, every column
//   read into plain values. Both sides are checked to give the same rows
//   before timing; the WhereUsed benchmark's counters carry raw_ms, the
//   layer's time and their ratio.
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "products/productsLibrary.h"
#include "products/spExpandirElemento.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchKits.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <map>
#include <memory>

namespace {

TBenchDatabase& WhereUsedDatabase(TkxBackend backend)
{
    return CachedBenchDatabase(backend, QStringLiteral("kitswhereused"), [](TBenchDatabase& db) { kxBenchKits::FillWhereUsed(db); });
}

// The window's query, its parameters set for "C0", active kits.
void Prepare(TkxQuery& q, TkxConnection& conn)
{
    q.SetConnection(&conn);
    q.SetSQLText(products::UsadoEnConjuntosSQL(conn));
    q.ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(1);
    q.ParamByName(QStringLiteral("PARAM_ELEMENTO")).SetAsString(QStringLiteral("C0"));
    q.ParamByName(QStringLiteral("PARAM_ELEMENTO2")).SetAsString(QStringLiteral("C0"));
    q.ParamByName(QStringLiteral("PARAM_ESTATUS")).SetAsInteger(0);
}

// The rows as "level|kit|quantity" through the layer.
QStringList LayerRun(TkxQuery& q)
{
    QStringList rows;
    q.Close();
    q.Open();
    const auto fields = q.Fields();
    for (q.First(); !q.Eof(); q.Next()) {
        QStringList values;
        for (TField* f : fields) values << f->AsString();
        rows << values.value(0) + u'|' + values.value(1) + u'|' + QString::number(q.FieldByName(QStringLiteral("Cant"))->AsFloat());
    }
    q.Close();
    return rows;
}

void Run(benchmark::State& state, TkxBackend backend, bool raw)
{
    TBenchDatabase& db = WhereUsedDatabase(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    Session().CurrentCompany = 1;
    TkxQuery q;
    Prepare(q, *db.conn);
    kxBenchRaw::TRawStatement rawStatement(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, q.SQLText(),
                                           kxBenchRaw::ValuesOf(q));
    QStringList rawRows;
    const int columns = 8;
    const auto rawRun = [&] {
        rawRows.clear();
        std::vector<QString> values;
        rawStatement.Run([&] {
            values.clear();
            for (int i = 0; i < columns; ++i) values.push_back(rawStatement.Text(i));
            rawRows << values[0] + u'|' + values[1] + u'|' + QString::number(values[7].toDouble());
        });
    };
    // Both sides warm, and giving the same rows.
    QStringList layerRows;
    for (int i = 0; i < 3; ++i) {
        rawRun();
        layerRows = LayerRun(q);
    }
    if (rawRows != layerRows) return state.SkipWithError("the raw statement's rows differ from the layer's");
    if (raw) {
        std::vector<double> times;
        for (auto _ : state) {
            TBenchClock clock;
            clock.Start();
            rawRun();
            clock.Stop();
            state.SetIterationTime(clock.Seconds());
            times.push_back(clock.Seconds() * 1000);
        }
        state.counters["raw_ms"] = BenchMedian(times);
    } else {
        RunAlternating(state, TimedSide("raw", rawRun), TimedSide("whereused", [&] { layerRows = LayerRun(q); }));
    }
    state.counters["rows"] = double(layerRows.size());
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&products::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (bool raw : {true, false}) {
            const std::string name = (raw ? "Raw/" : "WhereUsed/") + b + "/whereused";
            benchmark::RegisterBenchmark(name.c_str(), Run, backend, raw)->Iterations(20)->Unit(benchmark::kMillisecond)->UseManualTime();
        }
    }
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    ClearBenchDatabases(QStringLiteral("kitswhereused"));
    return 0;
}
