// Copying a company of 100,000 rows spread over its tables (sales
// projects, their links and products, purchase projects), on both
// backends, each pair of sides timed in turn in one run
// (kxBenchAlternate.h). Like is compared with like:
//   copy/<backend>  "copy": TNUREmpresas::CopyCompany of company 1 into 2,
//                   which on one connection runs, in one transaction, the
//                   reads of both company records, the update of the
//                   target's, a DELETE of the target's rows per company
//                   table and one INSERT ... SELECT per company table.
//                   "raw": the same statements (the same texts, the same
//                   values bound) prepared once straight on the client
//                   library and run in one transaction.
//   bulk/<backend>  "bulk": the layer's bulk path (TkxBulkInserter) writing
//                   the rows, given as rows of values built before the
//                   clock, in one transaction: what an import or a copy
//                   between two databases pays. "send": the same rows in
//                   the client library's own form, written by it alone: on
//                   SQLite one bare prepared INSERT per row in one
//                   transaction, on PostgreSQL one COPY per table.
// Company 2 is emptied before every run with the clock stopped, so that
// every side inserts into the same empty company. The raw SQLite handle is
// opened with the driver's flags and pragmas, the raw PostgreSQL connection
// with its session settings (kxBenchRaw.h).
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

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>
#include <libpq-fe.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Rows per table: 100,000 in all (a hundredth in smoke mode).
const int kScale = BenchSize(1, 100);
const int kAllRows = 100000 / kScale;
const std::pair<const char*, int> kTables[] = {{"Proyectos", 20000 / kScale},
                                               {"ProyectosVinculos", 40000 / kScale},
                                               {"ProyectosProductos", 30000 / kScale},
                                               {"ProyectosCompra", 10000 / kScale}};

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
    if (pg) db->pg = kxBenchRaw::OpenPg(db->where.toStdString());
    else db->lite = kxBenchRaw::OpenSqlite(db->where);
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

// The rows of the target company in the client library's own form, and
// their writing: the baseline of the bulk path.
struct ClientRows {
    std::vector<std::vector<std::vector<LiteCell>>> lite;
    std::vector<std::string> copy;
    std::vector<std::string> sql;
    std::vector<std::string> copySql;
};

ClientRows MakeClientRows(const BenchDatabase& db)
{
    ClientRows out;
    for (const TableRows& t : db.rows) {
        QStringList marks;
        for (int c = 0; c < t.columns.size(); ++c) marks << QStringLiteral("?%1").arg(c + 1);
        out.sql.push_back(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(t.decl->Name, t.columns.join(u','), marks.join(u',')).toStdString());
        out.copySql.push_back(QStringLiteral("COPY %1 (%2) FROM STDIN").arg(t.decl->Name, t.columns.join(u',')).toStdString());
        std::vector<std::vector<LiteCell>> rows;
        std::string text;
        for (VariantList r : t.rows) {
            r[0] = Variant(2);
            if (db.lite) {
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
        out.lite.push_back(std::move(rows));
        out.copy.push_back(std::move(text));
    }
    return out;
}

bool SendClientRows(BenchDatabase& db, const ClientRows& rows)
{
    bool ok = true;
    if (db.lite) {
        kxBenchRaw::SqliteExec(db.lite, "BEGIN");
        for (size_t t = 0; t < rows.lite.size(); ++t) {
            sqlite3_stmt* st = nullptr;
            sqlite3_prepare_v2(db.lite, rows.sql[t].c_str(), -1, &st, nullptr);
            for (const auto& row : rows.lite[t]) {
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
                ok &= sqlite3_step(st) == SQLITE_DONE;
                sqlite3_reset(st);
            }
            sqlite3_finalize(st);
        }
        kxBenchRaw::SqliteExec(db.lite, "COMMIT");
        return ok;
    }
    kxBenchRaw::PgExec(db.pg, "BEGIN");
    for (size_t t = 0; t < rows.copy.size(); ++t) {
        PQclear(PQexec(db.pg, rows.copySql[t].c_str()));
        PQputCopyData(db.pg, rows.copy[t].data(), int(rows.copy[t].size()));
        PQputCopyEnd(db.pg, nullptr);
        PGresult* res = PQgetResult(db.pg);
        ok &= PQresultStatus(res) == PGRES_COMMAND_OK;
        PQclear(res);
        while ((res = PQgetResult(db.pg))) PQclear(res);
    }
    kxBenchRaw::PgExec(db.pg, "COMMIT");
    return ok;
}

// The statements of CopyCompany, prepared once on the raw handle (as the
// layer's connection keeps its prepared statements), each with the values
// it binds.
class RawCompanyCopy {
public:
    RawCompanyCopy(BenchDatabase& db, int source, int dest) : m_db(db)
    {
        const bool pg = db.pg != nullptr;
        auto mark = [pg](int n) { return pg ? QStringLiteral("$%1").arg(n) : QStringLiteral("?%1").arg(n); };
        const TkxTableDecl* empresa = FindDeclaredTable(QStringLiteral("Empresa"));
        QStringList empresaColumns;
        for (const TkxColumnDecl& c : empresa->Columns) empresaColumns << TkxDialect::QuoteIdentifier(c.Name);
        const QString readCompany = QStringLiteral("SELECT %1 FROM Empresa WHERE ID = %2").arg(empresaColumns.join(u','), mark(1));
        m_nif = int(empresaColumns.indexOf(TkxDialect::QuoteIdentifier(QStringLiteral("NIF"))));
        m_params = int(empresaColumns.indexOf(TkxDialect::QuoteIdentifier(QStringLiteral("Parametros"))));
        m_readSource = Add(readCompany, {std::to_string(source)});
        m_readDest = Add(readCompany, {std::to_string(dest)});
        m_update = Add(QStringLiteral("UPDATE Empresa SET NIF = %1, Parametros = %2 WHERE ID = %3").arg(mark(1), mark(2), mark(3)),
                       {std::string(), std::string(), std::to_string(dest)});
        const QList<TkxTableDecl> declared = DeclaredTables();
        QList<const TkxTableDecl*> tables;
        for (const TkxTableDecl& t : declared)
            if (t.PerCompany) tables << &t;
        for (auto it = tables.crbegin(); it != tables.crend(); ++it)
            m_work.push_back(Add(QStringLiteral("DELETE FROM %1 WHERE Empresa = %2").arg(TkxDialect::QuoteIdentifier((*it)->Name), mark(1)),
                                 {std::to_string(dest)}));
        for (const TkxTableDecl* t : tables) {
            QStringList names;
            for (const TkxColumnDecl& c : t->Columns)
                if (!c.Identity && c.Name.compare(QLatin1String("Empresa"), Qt::CaseInsensitive) != 0)
                    names << TkxDialect::QuoteIdentifier(c.Name);
            const QString list = names.join(u',');
            m_work.push_back(Add(QStringLiteral("INSERT INTO %1 (%2%3Empresa) SELECT %2%3CAST(%4 AS SMALLINT) FROM %1 WHERE Empresa = %5")
                                     .arg(TkxDialect::QuoteIdentifier(t->Name), list, list.isEmpty() ? QString() : QStringLiteral(","),
                                          mark(1), mark(2)),
                                 {std::to_string(dest), std::to_string(source)}));
        }
    }
    ~RawCompanyCopy()
    {
        for (Statement& s : m_statements)
            if (s.lite) sqlite3_finalize(s.lite);
    }
    size_t Statements() const { return m_statements.size(); }
    bool Run()
    {
        std::vector<std::optional<std::string>> company;
        bool ok = Execute(m_readSource, &company);
        if (m_db.pg) kxBenchRaw::PgExec(m_db.pg, "BEGIN");
        else kxBenchRaw::SqliteExec(m_db.lite, "BEGIN");
        std::vector<std::optional<std::string>> target;
        ok &= Execute(m_readDest, &target) && !target.empty();
        // The source's NIF and parameters onto the target.
        Statement& update = m_statements[size_t(m_update)];
        update.values[0] = company.at(size_t(m_nif));
        update.values[1] = company.at(size_t(m_params));
        ok &= Execute(m_update, nullptr);
        for (int n : m_work) ok &= Execute(n, nullptr);
        if (m_db.pg) kxBenchRaw::PgExec(m_db.pg, "COMMIT");
        else kxBenchRaw::SqliteExec(m_db.lite, "COMMIT");
        return ok;
    }

private:
    struct Statement {
        std::string name;
        sqlite3_stmt* lite = nullptr;
        std::vector<std::optional<std::string>> values; // as text
        std::vector<bool> integers;                     // bound as integers on SQLite
    };
    int Add(const QString& sql, std::vector<std::string> values)
    {
        Statement s;
        s.name = "copy" + std::to_string(m_statements.size());
        for (std::string& v : values) {
            s.integers.push_back(!v.empty());
            s.values.emplace_back(std::move(v));
        }
        const QByteArray text = sql.toUtf8();
        if (m_db.lite) sqlite3_prepare_v3(m_db.lite, text.constData(), -1, SQLITE_PREPARE_PERSISTENT, &s.lite, nullptr);
        else PQclear(PQprepare(m_db.pg, s.name.c_str(), text.constData(), int(s.values.size()), nullptr));
        m_statements.push_back(std::move(s));
        return int(m_statements.size()) - 1;
    }
    // Runs statement n; the first row's values as text into `row` when asked.
    bool Execute(int n, std::vector<std::optional<std::string>>* row)
    {
        Statement& s = m_statements[size_t(n)];
        if (s.lite) {
            for (size_t k = 0; k < s.values.size(); ++k) {
                const int p = int(k) + 1;
                const std::optional<std::string>& v = s.values[k];
                if (!v) sqlite3_bind_null(s.lite, p);
                else if (s.integers[k]) sqlite3_bind_int64(s.lite, p, std::strtoll(v->c_str(), nullptr, 10));
                else sqlite3_bind_text(s.lite, p, v->data(), int(v->size()), SQLITE_STATIC);
            }
            int rc = sqlite3_step(s.lite);
            if (row && rc == SQLITE_ROW)
                for (int c = 0; c < sqlite3_column_count(s.lite); ++c)
                    row->push_back(sqlite3_column_type(s.lite, c) == SQLITE_NULL
                                       ? std::nullopt
                                       : std::optional<std::string>(reinterpret_cast<const char*>(sqlite3_column_text(s.lite, c))));
            while (rc == SQLITE_ROW) rc = sqlite3_step(s.lite);
            sqlite3_reset(s.lite);
            return rc == SQLITE_DONE;
        }
        std::vector<const char*> values;
        for (const auto& v : s.values) values.push_back(v ? v->c_str() : nullptr);
        PGresult* res = PQexecPrepared(m_db.pg, s.name.c_str(), int(values.size()), values.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(res);
        if (row && st == PGRES_TUPLES_OK && PQntuples(res) > 0)
            for (int c = 0; c < PQnfields(res); ++c)
                row->push_back(PQgetisnull(res, 0, c) ? std::nullopt : std::optional<std::string>(PQgetvalue(res, 0, c)));
        PQclear(res);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK) std::fprintf(stderr, "postgresql: %s\n", PQerrorMessage(m_db.pg));
        return st == PGRES_COMMAND_OK || st == PGRES_TUPLES_OK;
    }

    BenchDatabase& m_db;
    std::vector<Statement> m_statements;
    int m_readSource = 0, m_readDest = 0, m_update = 0, m_nif = -1, m_params = -1;
    std::vector<int> m_work;
};

// Rows of company 2 in the copied tables, to check a side's work.
int64_t TargetRows(BenchDatabase& db)
{
    int64_t rows = 0;
    for (const TableRows& t : db.rows) {
        TkxQuery q;
        q.SetConnection(db.conn.get());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Empresa = 2").arg(t.decl->Name));
        q.Open();
        rows += q.Fields()[0]->AsLargeInt();
    }
    return rows;
}

// A side that writes into the emptied target company: the target is
// emptied untimed, `work` is timed, the target's rows are counted after.
TBenchSide IntoTarget(const char* name, BenchDatabase& db, std::function<bool()> work, bool& ok, int64_t& rows)
{
    return {name, [&db, work = std::move(work), &ok, &rows](TBenchClock& clock) {
                EmptyTarget(db);
                clock.Start();
                ok &= work();
                clock.Stop();
                rows = TargetRows(db);
            }};
}

void Copy(benchmark::State& state, const char* backend)
{
    BenchDatabase* db = Database(QString::fromLatin1(backend));
    if (!db) return state.SkipWithError("no PostgreSQL server answers");
    masters::TNUREmpresas tool(db->conn.get());
    RawCompanyCopy raw(*db, 1, 2);
    bool ok = true;
    int64_t rawRows = 0, copyRows = 0;
    RunAlternating(state, IntoTarget("raw", *db, [&] { return raw.Run(); }, ok, rawRows),
                   IntoTarget("copy", *db,
                              [&] {
                                  tool.CopyCompany(1, 2, QStringLiteral("Destino"));
                                  return true;
                              },
                              ok, copyRows));
    if (!ok || rawRows != kAllRows || copyRows != rawRows) state.SkipWithError("a side did not copy every row");
    state.counters["statements"] = double(raw.Statements());
}

// The bulk path alone on the rows the baseline writes, built before the clock.
void Bulk(benchmark::State& state, const char* backend)
{
    BenchDatabase* db = Database(QString::fromLatin1(backend));
    if (!db) return state.SkipWithError("no PostgreSQL server answers");
    const ClientRows client = MakeClientRows(*db);
    std::vector<TableRows> target = db->rows;
    for (TableRows& t : target)
        for (VariantList& r : t.rows) r[0] = Variant(2);
    bool ok = true;
    int64_t sendRows = 0, bulkRows = 0;
    RunAlternating(state, IntoTarget("send", *db, [&] { return SendClientRows(*db, client); }, ok, sendRows),
                   IntoTarget("bulk", *db,
                              [&] {
                                  RunInTransaction(*db->conn, [&] {
                                      for (const TableRows& t : target) {
                                          TkxBulkInserter bulk(*db->conn, t.decl->Name, t.columns);
                                          for (const VariantList& r : t.rows) bulk.Add(r);
                                          bulk.Flush();
                                      }
                                  });
                                  return true;
                              },
                              ok, bulkRows));
    if (!ok || sendRows != kAllRows || bulkRows != sendRows) state.SkipWithError("a side did not write every row");
}

BENCHMARK_CAPTURE(Copy, sqlite, "sqlite")->Name("copy/sqlite")->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Bulk, sqlite, "sqlite")->Name("bulk/sqlite")->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Copy, postgresql, "postgresql")->Name("copy/postgresql")->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();
BENCHMARK_CAPTURE(Bulk, postgresql, "postgresql")->Name("bulk/postgresql")->Iterations(BenchIterations(6))->Unit(benchmark::kMillisecond)->UseManualTime();

} // namespace

// Drops the PostgreSQL schema the copy benchmarks made.
void BenchMastersCopyCleanUp()
{
    const auto pg = Made().find(QStringLiteral("postgresql"));
    if (pg != Made().end() && pg->second)
        pg->second->conn->ExecuteDirect(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(pg->second->where));
    Made().clear();
}
