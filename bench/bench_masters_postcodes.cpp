// Loading the postcode file, the two sides timed in turn in one run
// (kxBenchAlternate.h): "load" loads a file of 60,000 lines
// (Windows-1252, tab-separated) through the program's load (read, check,
// insert in one transaction); "raw" writes the same rows, split and encoded
// before the clock, with the client library alone: on SQLite a bare
// prepared INSERT in one transaction (the raw handle opened with the
// driver's flags and pragmas), on PostgreSQL one COPY. The file and the
// rows are made before the clock; the table is emptied before every run
// with the clock stopped.
//
// PostgreSQL runs use libpq's environment (PGHOST, PGPORT, PGUSER,
// PGDATABASE) and are skipped when no server answers.
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/dmAuxiliaresGeo.h"
#include "masters/mastersSchema.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <array>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kLines = BenchSize(60000, 600);

struct PostcodeInput {
    QTemporaryDir dir;
    QString file;
    std::vector<std::array<std::string, 4>> rows; // UTF-8, for the client libraries
};

// The file and the same rows, made once.
const PostcodeInput& Input()
{
    static const std::unique_ptr<PostcodeInput> input = [] {
        auto in = std::make_unique<PostcodeInput>();
        in->file = in->dir.filePath(QStringLiteral("CodigosPostales.txt"));
        QFile f(in->file);
        if (!f.open(QIODevice::WriteOnly)) std::abort();
        for (int i = 0; i < kLines; ++i) {
            const QString country = i % 5 == 0 ? QStringLiteral("PT") : QStringLiteral("ES");
            const QString code = QStringLiteral("%1").arg(i, 5, 10, QChar(u'0'));
            const QString town = QStringLiteral("Villanueva de la Cañada %1").arg(i % 977);
            const QString province = i % 3 == 0 ? QStringLiteral("A Coruña") : QStringLiteral("Ávila");
            f.write((QStringList{country, code, town, province}.join(u'\t')).toLatin1() + "\r\n");
            in->rows.push_back({country.toStdString(), code.toStdString(), town.toStdString(), province.toStdString()});
        }
        return in;
    }();
    return *input;
}

struct BenchDatabase {
    QTemporaryDir dir;
    QString where; // SQLite file or PostgreSQL schema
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
        db->where = QStringLiteral("bench_masters_cp_%1").arg(QCoreApplication::applicationPid());
        db->conn->SetBackend(TkxBackend::PostgreSQL);
        db->conn->SetDatabase(QString());
        try {
            db->conn->Open();
        } catch (const std::exception&) {
            return nullptr;
        }
        db->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(db->where));
        db->conn->Close();
        db->conn->SetSchema(db->where);
    } else {
        db->where = db->dir.filePath(QStringLiteral("masters.db"));
        db->conn->SetBackend(TkxBackend::SQLite);
        db->conn->SetDatabase(db->where);
    }
    db->conn->Open();
    CreateTables(*db->conn, FrameworkTables());
    CreateTables(*db->conn, masters::MastersTables());
    // The file's countries: a postcode names its country.
    db->conn->ExecuteDirect(QStringLiteral("INSERT INTO Paises (Codigo, Descripcion) VALUES ('ES', 'España'), ('PT', 'Portugal')"));
    Session().AuditDataChanges = false;
    slot = std::move(db);
    return slot.get();
}

void Empty(BenchDatabase& db)
{
    db.conn->ExecuteDirect(QStringLiteral("DELETE FROM CodigosPostales"));
}

void RawSqliteLoad(sqlite3* raw, sqlite3_stmt* st)
{
    kxBenchRaw::SqliteExec(raw, "BEGIN");
    for (const auto& r : Input().rows) {
        for (int c = 0; c < 4; ++c) sqlite3_bind_text(st, c + 1, r[c].data(), int(r[c].size()), SQLITE_STATIC);
        if (sqlite3_step(st) != SQLITE_DONE) std::abort();
        sqlite3_reset(st);
    }
    kxBenchRaw::SqliteExec(raw, "COMMIT");
}

void RawPostgresLoad(PGconn* raw)
{
    std::string buffer;
    PGresult* res = PQexec(raw, "COPY CodigosPostales (Pais, Codigo, Poblacion, Estado) FROM STDIN");
    if (PQresultStatus(res) != PGRES_COPY_IN) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(raw));
        std::abort();
    }
    PQclear(res);
    for (const auto& r : Input().rows) {
        buffer += r[0] + '\t' + r[1] + '\t' + r[2] + '\t' + r[3] + '\n';
        if (buffer.size() > 65536) {
            PQputCopyData(raw, buffer.data(), int(buffer.size()));
            buffer.clear();
        }
    }
    if (!buffer.empty()) PQputCopyData(raw, buffer.data(), int(buffer.size()));
    PQputCopyEnd(raw, nullptr);
    res = PQgetResult(raw);
    if (PQresultStatus(res) != PGRES_COMMAND_OK) {
        std::fprintf(stderr, "%s\n", PQerrorMessage(raw));
        std::abort();
    }
    PQclear(res);
    while ((res = PQgetResult(raw))) PQclear(res);
}

void Postcodes(benchmark::State& state, const char* backend)
{
    BenchDatabase* db = Database(QString::fromLatin1(backend));
    if (!db) return state.SkipWithError("no PostgreSQL server answers");
    const bool pg = db->conn->Backend() == TkxBackend::PostgreSQL;
    sqlite3* lite = pg ? nullptr : kxBenchRaw::OpenSqlite(db->where);
    PGconn* conn = pg ? kxBenchRaw::OpenPg(db->where.toStdString()) : nullptr;
    sqlite3_stmt* st = nullptr;
    if (lite)
        sqlite3_prepare_v2(lite, "INSERT INTO CodigosPostales (Pais, Codigo, Poblacion, Estado) VALUES (?1, ?2, ?3, ?4)", -1, &st,
                           nullptr);
    const QString file = Input().file;
    bool wrong = false;
    RunAlternating(state,
                   {"raw",
                    [&](TBenchClock& clock) {
                        Empty(*db);
                        clock.Start();
                        if (lite) RawSqliteLoad(lite, st);
                        else RawPostgresLoad(conn);
                        clock.Stop();
                    }},
                   {"load", [&](TBenchClock& clock) {
                        Empty(*db);
                        clock.Start();
                        wrong |= masters::ImportCodigosPostales(*db->conn, file) != kLines;
                        clock.Stop();
                    }});
    if (st) sqlite3_finalize(st);
    if (lite) sqlite3_close(lite);
    if (conn) PQfinish(conn);
    if (wrong) state.SkipWithError("the load did not write every line");
    state.counters["rows"] = kLines;
}

BENCHMARK_CAPTURE(Postcodes, sqlite, "sqlite")->Name("postcodes/sqlite")->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Postcodes, postgresql, "postgresql")
    ->Name("postcodes/postgresql")
    ->Iterations(BenchIterations(6))
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime();

} // namespace

// The server schema goes with the run.
void BenchMastersPostcodesCleanUp()
{
    const auto pg = Made().find(QStringLiteral("postgresql"));
    if (pg != Made().end() && pg->second) {
        try {
            pg->second->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pg->second->where));
        } catch (...) {
        }
    }
    Made().clear();
}
