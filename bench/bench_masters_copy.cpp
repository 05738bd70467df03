// Copying a company of 100,000 rows spread over its tables (sales
// projects, their links and products, purchase projects), on both
// backends:
//   Raw/<backend>/copy  the same rows, built before the clock, written into
//                       the target company by the client library alone:
//                       SQLite a bare prepared statement per row in one
//                       transaction; PostgreSQL one COPY per table.
//   Copy/<backend>      TNUREmpresas::CopyCompany of company 1 into 2: reads
//                       the rows and writes them through the bulk path.
// Company 2 is emptied between runs with the clock stopped, so that both
// sides insert into the same empty company.
//
// PostgreSQL runs use libpq's environment (PGHOST, PGPORT, PGUSER,
// PGDATABASE) and are skipped when no server answers.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersLibrary.h"
#include "masters/qzZEVEmpresas.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows per table: 100,000 in all.
const std::pair<const char*, int> kTables[] = {
    {"Proyectos", 20000}, {"ProyectosVinculos", 40000}, {"ProyectosProductos", 30000}, {"ProyectosCompra", 10000}};

struct TableRows {
    const TkxTableDecl* decl = nullptr;
    QStringList columns;
    QList<VariantList> rows; // Empresa first
};

// Values for a column of the declared type; the row number makes keys unique.
Variant ValueFor(const TkxColumnDecl& c, int row)
{
    if (c.Name == QLatin1String("Empresa")) return Variant(1);
    if (c.Name == QLatin1String("Codigo") || c.Name == QLatin1String("Proyecto"))
        return Variant(QStringLiteral("P%1").arg(row / 2, 6, 10, QLatin1Char('0')));
    if (c.Name == QLatin1String("Nombre") || c.Name == QLatin1String("Producto"))
        return Variant(QStringLiteral("N%1").arg(row, 7, 10, QLatin1Char('0')));
    if (row % 5 == 4 && !c.NotNull) return Variant::Null();
    switch (c.Type) {
    case TFieldType::String: return Variant(QStringLiteral("Texto %1").arg(row % 997).left(c.Size > 0 ? c.Size : 50));
    case TFieldType::Memo: return Variant(QStringLiteral("Nota %1").arg(row));
    case TFieldType::Smallint: return Variant(row % 3);
    case TFieldType::Integer: return Variant(row);
    case TFieldType::Float: return Variant(row * 0.25);
    case TFieldType::BCD:
    case TFieldType::Currency: return Variant(Money::FromUnits(row * 12345LL));
    case TFieldType::DateTime: return Variant(QDateTime(QDate(2026, 1, 1).addDays(row % 365), QTime(0, 0)));
    default: return Variant::Null();
    }
}

std::vector<TableRows> BuildRows()
{
    std::vector<TableRows> all;
    for (const auto& [name, count] : kTables) {
        TableRows t;
        t.decl = FindDeclaredTable(QString::fromLatin1(name));
        for (const TkxColumnDecl& c : t.decl->Columns) t.columns << c.Name;
        for (int r = 0; r < count; ++r) {
            VariantList row;
            // ProyectosVinculos and ProyectosProductos: two rows per project.
            const int keyRow = (t.decl->Name == QLatin1String("Proyectos") || t.decl->Name == QLatin1String("ProyectosCompra")) ? r * 2 : r;
            for (const TkxColumnDecl& c : t.decl->Columns) row << ValueFor(c, c.Name == QLatin1String("Codigo") || c.Name == QLatin1String("Proyecto") ? keyRow : r);
            t.rows << row;
        }
        all.push_back(std::move(t));
    }
    return all;
}

struct BenchDatabase {
    QTemporaryDir dir;
    QString where;
    std::unique_ptr<TkxConnection> conn = std::make_unique<TkxConnection>();
    std::vector<TableRows> rows;
    sqlite3* lite = nullptr;
    PGconn* pg = nullptr;
    ~BenchDatabase()
    {
        if (lite) sqlite3_close(lite);
        if (pg) PQfinish(pg);
    }
};

std::map<QString, std::unique_ptr<BenchDatabase>>& Made()
{
    static std::map<QString, std::unique_ptr<BenchDatabase>> made;
    return made;
}

void Configure(TkxConnection& c, bool pg, const QString& where)
{
    c.SetBackend(pg ? TkxBackend::PostgreSQL : TkxBackend::SQLite);
    c.SetDatabase(pg ? QString() : where);
    c.SetSchema(pg ? where : QString());
}

BenchDatabase* Database(const QString& backend)
{
    auto& slot = Made()[backend];
    if (slot) return slot.get();
    const bool pg = backend == QLatin1String("postgresql");
    auto db = std::make_unique<BenchDatabase>();
    if (pg) {
        db->where = QStringLiteral("bench_masters_%1").arg(QCoreApplication::applicationPid());
        Configure(*db->conn, true, QString());
        try {
            db->conn->Open();
        } catch (const std::exception&) {
            return nullptr;
        }
        db->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; CREATE SCHEMA %1").arg(db->where));
        db->conn->Close();
    } else {
        db->where = db->dir.filePath(QStringLiteral("masters.db"));
    }
    Configure(*db->conn, pg, db->where);
    db->conn->Open();
    CreateTables(*db->conn, DeclaredTables());
    db->conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Origen')"));
    db->conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'Destino')"));
    db->rows = BuildRows();
    RunInTransaction(*db->conn, [&] {
        for (const TableRows& t : db->rows) {
            TkxBulkInserter bulk(*db->conn, t.decl->Name, t.columns);
            for (const VariantList& r : t.rows) bulk.Add(r);
        }
    });
    if (pg) {
        db->pg = PQconnectdb("");
        PQclear(PQexec(db->pg, QStringLiteral("SET search_path TO %1").arg(db->where).toUtf8().constData()));
    } else {
        sqlite3_open(db->where.toUtf8().constData(), &db->lite);
        sqlite3_busy_timeout(db->lite, 30000);
    }
    slot = std::move(db);
    return slot.get();
}

void EmptyTarget(BenchDatabase& db)
{
    masters::TNUREmpresas(db.conn.get()).EmptyCompany(2);
}

// ------------------------------------------------------------ baselines

// A value as SQLite keeps it through the layer: integers, doubles (amounts
// with decimals), texts (dates in their storage form).
struct LiteCell {
    int kind = 0; // 0 null, 1 int, 2 double, 3 text
    int64_t i = 0;
    double d = 0;
    std::string s;
};

LiteCell ToLite(const Variant& v)
{
    LiteCell c;
    if (v.IsEmpty()) return c;
    if (const int64_t* i = v.AsIntPtr()) { c.kind = 1; c.i = *i; }
    else if (const double* d = v.AsDoublePtr()) { c.kind = 2; c.d = *d; }
    else if (const Money* m = v.AsMoneyPtr()) {
        if (m->Units() % Money::Scale == 0) { c.kind = 1; c.i = m->Trunc(); }
        else { c.kind = 2; c.d = m->ToDouble(); }
    } else if (const QDateTime* dt = v.AsDateTimePtr()) { c.kind = 3; c.s = DateTimeToStorageText(*dt).toStdString(); }
    else { c.kind = 3; c.s = v.ToString().toStdString(); }
    return c;
}

std::string CopyText(const Variant& v)
{
    if (v.IsEmpty()) return "\\N";
    if (const Money* m = v.AsMoneyPtr()) return m->ToSqlText().toStdString();
    if (const QDateTime* dt = v.AsDateTimePtr()) return dt->toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz")).toStdString();
    if (const double* d = v.AsDoublePtr()) return QString::number(*d, 'g', 17).toStdString();
    return v.ToString().toStdString(); // the fixture's texts need no escapes
}

void RawCopy(benchmark::State& state, const char* backend)
{
    BenchDatabase* db = Database(QString::fromLatin1(backend));
    if (!db) {
        state.SkipWithError("no PostgreSQL server answers");
        return;
    }
    // The target company's rows in the client library's own form.
    std::vector<std::vector<std::vector<LiteCell>>> lite;
    std::vector<std::string> copy;
    std::vector<std::string> sql;
    for (const TableRows& t : db->rows) {
        QStringList marks;
        for (int c = 0; c < t.columns.size(); ++c) marks << QStringLiteral("?%1").arg(c + 1);
        sql.push_back(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.decl->Name, t.columns.join(u','), marks.join(u',')).toStdString());
        std::vector<std::vector<LiteCell>> rows;
        std::string text;
        for (VariantList r : t.rows) {
            r[0] = Variant(2);
            if (db->lite) {
                std::vector<LiteCell> cells;
                for (const Variant& v : r) cells.push_back(ToLite(v));
                rows.push_back(std::move(cells));
            } else {
                for (int c = 0; c < r.size(); ++c) {
                    if (c) text += '\t';
                    text += CopyText(r[c]);
                }
                text += '\n';
            }
        }
        lite.push_back(std::move(rows));
        copy.push_back(std::move(text));
    }
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTarget(*db);
        state.ResumeTiming();
        if (db->lite) {
            sqlite3_exec(db->lite, "BEGIN", nullptr, nullptr, nullptr);
            for (size_t t = 0; t < lite.size(); ++t) {
                sqlite3_stmt* st = nullptr;
                sqlite3_prepare_v2(db->lite, sql[t].c_str(), -1, &st, nullptr);
                for (const auto& row : lite[t]) {
                    for (size_t c = 0; c < row.size(); ++c) {
                        const LiteCell& v = row[c];
                        const int p = int(c) + 1;
                        switch (v.kind) {
                        case 0: sqlite3_bind_null(st, p); break;
                        case 1: sqlite3_bind_int64(st, p, v.i); break;
                        case 2: sqlite3_bind_double(st, p, v.d); break;
                        default: sqlite3_bind_text(st, p, v.s.data(), int(v.s.size()), SQLITE_STATIC);
                        }
                    }
                    if (sqlite3_step(st) != SQLITE_DONE) state.SkipWithError(sqlite3_errmsg(db->lite));
                    sqlite3_reset(st);
                }
                sqlite3_finalize(st);
            }
            sqlite3_exec(db->lite, "COMMIT", nullptr, nullptr, nullptr);
        } else {
            PQclear(PQexec(db->pg, "BEGIN"));
            for (size_t t = 0; t < copy.size(); ++t) {
                const TableRows& tr = db->rows[t];
                const std::string stmt = QStringLiteral("COPY %1 (%2) FROM STDIN").arg(tr.decl->Name, tr.columns.join(u',')).toStdString();
                PQclear(PQexec(db->pg, stmt.c_str()));
                PQputCopyData(db->pg, copy[t].data(), int(copy[t].size()));
                PQputCopyEnd(db->pg, nullptr);
                PGresult* res = PQgetResult(db->pg);
                if (PQresultStatus(res) != PGRES_COMMAND_OK) state.SkipWithError(PQerrorMessage(db->pg));
                PQclear(res);
                while ((res = PQgetResult(db->pg))) PQclear(res);
            }
            PQclear(PQexec(db->pg, "COMMIT"));
        }
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

void Copy(benchmark::State& state, const char* backend)
{
    BenchDatabase* db = Database(QString::fromLatin1(backend));
    if (!db) {
        state.SkipWithError("no PostgreSQL server answers");
        return;
    }
    masters::TNUREmpresas tool(db->conn.get());
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTarget(*db);
        state.ResumeTiming();
        tool.CopyCompany(1, 2, QStringLiteral("Destino"));
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

// The bulk path alone on the rows the baseline writes, built before the clock.
void Bulk(benchmark::State& state, const char* backend)
{
    BenchDatabase* db = Database(QString::fromLatin1(backend));
    if (!db) {
        state.SkipWithError("no PostgreSQL server answers");
        return;
    }
    std::vector<TableRows> target = db->rows;
    for (TableRows& t : target)
        for (VariantList& r : t.rows) r[0] = Variant(2);
    for (auto _ : state) {
        state.PauseTiming();
        EmptyTarget(*db);
        state.ResumeTiming();
        RunInTransaction(*db->conn, [&] {
            for (const TableRows& t : target) {
                TkxBulkInserter bulk(*db->conn, t.decl->Name, t.columns);
                for (const VariantList& r : t.rows) bulk.Add(r);
                bulk.Flush();
            }
        });
    }
    state.SetItemsProcessed(state.iterations() * 100000);
}

BENCHMARK_CAPTURE(RawCopy, sqlite, "sqlite")->Name("Raw/sqlite/copy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Copy, sqlite, "sqlite")->Name("Copy/sqlite")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Bulk, sqlite, "sqlite")->Name("Bulk/sqlite/copy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(RawCopy, postgresql, "postgresql")->Name("Raw/postgresql/copy")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Copy, postgresql, "postgresql")->Name("Copy/postgresql")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(Bulk, postgresql, "postgresql")->Name("Bulk/postgresql/copy")->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

// Drops the PostgreSQL schema the copy benchmarks made.
void BenchMastersCopyCleanUp()
{
    const auto pg = Made().find(QStringLiteral("postgresql"));
    if (pg != Made().end() && pg->second)
        pg->second->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pg->second->where));
    Made().clear();
}
