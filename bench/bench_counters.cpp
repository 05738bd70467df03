// Numbers drawn per second from one counter by programs that share it:
// "Draw/<backend>/1" has one program draw every number, "Draw/<backend>/8"
// has eight programs draw the same total at once, an eighth each. Each
// program is this executable started again with "--worker"; the database
// and its counter are made before the clock runs.
//
// PostgreSQL runs use libpq's environment (PGHOST, PGPORT, PGUSER,
// PGDATABASE) and are skipped when no server answers.
#include "framework/data/kxDB.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/dmContadores.h"
#include "masters/mastersSchema.h"

#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <limits>
#include <map>
#include <memory>
#include <vector>

namespace {

const int kTotal = BenchSize(4000, 80); // numbers drawn by all the programs of one run
const QDate kDate(2025, 1, 15);

QString g_self;

void Configure(TkxConnection& c, const QString& backend, const QString& where)
{
    if (backend == QLatin1String("postgresql")) {
        c.SetBackend(TkxBackend::PostgreSQL);
        c.SetDatabase(QString());
        c.SetSchema(where);
    } else {
        c.SetBackend(TkxBackend::SQLite);
        c.SetDatabase(where);
    }
}

// The program one process runs: draws `count` numbers and ends.
int Worker(const QStringList& args)
{
    TkxConnection c;
    Configure(c, args[0], args[1]);
    c.Open();
    Session().CurrentCompany = 1;
    masters::TdcContadores counters(nullptr, &c);
    counters.ConflictTimeLimit = std::numeric_limits<int>::max();
    const int count = args[2].toInt();
    for (int i = 0; i < count; ++i) counters.GetNextNumber(10, 0, kDate);
    return 0;
}

// A database with the counter tables, shared by the runs of one backend.
struct BenchDatabase {
    QTemporaryDir dir;
    QString where;
    std::unique_ptr<TkxConnection> conn = std::make_unique<TkxConnection>();
};

std::map<QString, std::unique_ptr<BenchDatabase>>& Made()
{
    static std::map<QString, std::unique_ptr<BenchDatabase>> made;
    return made;
}

BenchDatabase* Database(const QString& backend)
{
    auto& slot = Made()[backend];
    if (slot) return slot.get();
    auto db = std::make_unique<BenchDatabase>();
    if (backend == QLatin1String("postgresql")) {
        db->where = QStringLiteral("bench_counters_%1").arg(QCoreApplication::applicationPid());
        Configure(*db->conn, backend, QString());
        try {
            db->conn->Open();
        } catch (const std::exception&) {
            return nullptr;
        }
        db->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(db->where));
        db->conn->Close();
    } else {
        db->where = db->dir.filePath(QStringLiteral("counters.db"));
    }
    Configure(*db->conn, backend, db->where);
    db->conn->Open();
    CreateTables(*db->conn, FrameworkTables());
    CreateTables(*db->conn, masters::MastersTables());
    Session().CurrentCompany = 1;
    masters::TdcContadores(nullptr, db->conn.get()).GetNextNumber(10, 0, kDate); // the counter exists
    slot = std::move(db);
    return slot.get();
}

void Draw(benchmark::State& state, const char* backend)
{
    const QString name = QString::fromLatin1(backend);
    BenchDatabase* db = Database(name);
    if (!db) {
        state.SkipWithError("no PostgreSQL server answers");
        return;
    }
    const int programs = static_cast<int>(state.range(0));
    const QStringList args{QStringLiteral("--worker"), name, db->where, QString::number(kTotal / programs)};
    for (auto _ : state) {
        std::vector<std::unique_ptr<QProcess>> workers;
        for (int p = 0; p < programs; ++p) {
            workers.push_back(std::make_unique<QProcess>());
            workers.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            workers.back()->start(g_self, args);
        }
        for (auto& w : workers) {
            if (!w->waitForFinished(-1) || w->exitCode() != 0) {
                state.SkipWithError("a worker failed");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kTotal);
}

BENCHMARK_CAPTURE(Draw, sqlite, "sqlite")->Name("Draw/sqlite")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Draw, postgresql, "postgresql")->Name("Draw/postgresql")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    QCoreApplication app(argc, argv);
    if (argc >= 2 && std::strcmp(argv[1], "--worker") == 0) {
        try {
            return Worker(app.arguments().mid(2));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    g_self = QCoreApplication::applicationFilePath();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    // The server schema goes with the run.
    const auto pg = Made().find(QStringLiteral("postgresql"));
    if (pg != Made().end() && pg->second)
        pg->second->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pg->second->where));
    Made().clear();
    return BenchExitCode();
}
