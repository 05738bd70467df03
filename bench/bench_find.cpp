// Type-ahead find over a customers-like table of 1,000,000 rows, on SQLite
// and PostgreSQL, the window's side and the raw side timed in turn in one
// run (kxBenchAlternate.h):
// - prefix/<backend>: "find", the find window's search from the typed text
//   ("gon") to the rows bound to its grid; "raw", the statement the window's
//   search sent (its own text, taken from the window's query once before
//   the clock) prepared straight on the client library as the driver
//   prepares it (sqlite3_prepare_v3, persistent; PQprepare without
//   parameter types), its values bound the same way (SQLite: text and
//   integers; PostgreSQL: text values), run and its rows read into plain
//   values that the raw side keeps.
// - filter/<backend>: the same with the advanced filter sheet of three
//   conditions (Nombre "gar*", Ciudad "Madrid|Vigo", Codigo "1..500000").
// Both sides return the first rows of the window's row limit (1001) in key
// order, and are checked to be the same rows before timing. The raw SQLite
// handle is opened with the driver's flags, pragmas and Unicode lower()
// (kxBenchRaw.h). The table and the window are built before the clock. The
// PostgreSQL runs use libpq's environment (PGHOST, PGPORT, PGUSER,
// PGDATABASE) and a schema of their own, dropped at the end.
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <charconv>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// In smoke mode still enough rows for a full first page (1,001 rows) of
// each search: a twentieth of the rows match.
const int kRows = BenchSize(1000000, 25000);
const QString kTable = QStringLiteral("BuscarClientes");

const TkxTableDecl& ClientesTable()
{
    static const TkxTableDecl t = [] {
        TkxTableDecl d;
        d.Name = kTable;
        d.Columns = {NotNull(SchemaColumn("Empresa", TFieldType::Smallint)), NotNull(SchemaColumn("Codigo", TFieldType::Integer)),
                     SchemaColumn("Nombre", TFieldType::String, 60), SchemaColumn("Ciudad", TFieldType::String, 30),
                     SchemaColumn("NIF", TFieldType::String, 12)};
        d.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Codigo")};
        d.PerCompany = true;
        return d;
    }();
    return t;
}

class TdcBuscarClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcBuscarClientes"; }

protected:
    void GetParams(TkxDCParams& p) override
    {
        p.Table = &ClientesTable();
        CustomDefinitions = false;
    }
};

// The find window of the benchmark: simple search on the name (and the key
// when a number is typed), advanced search on the sheet's filters.
class TqzBENCHFIND : public TkxModuleFind {
public:
    using TkxModuleFind::TkxModuleFind;
    TdcBuscarClientes* dc = nullptr;
    void mfOnCreate() override
    {
        dc = CreateDataComponent<TdcBuscarClientes>(this, MainConnection());
        DesignQueryMaker()->Sources.Add(dc);
        QueryMaker()->Sources.Add(dc);
    }
    void DefineDefaultView() override
    {
        TkxQueryMaker& d = *DesignQueryMaker();
        for (const char* f : {"Codigo", "Nombre", "Ciudad", "NIF"}) d.Columns.Add(kTable, QString::fromLatin1(f));
        for (const char* f : {"Nombre", "Ciudad", "Codigo"}) d.Filters.Add(kTable, QString::fromLatin1(f));
        d.Order.Add(kTable, QStringLiteral("Codigo"));
    }
    void BuildQuery() override
    {
        TkxQueryMaker& q = *QueryMaker();
        const TkxQueryMaker& d = *DesignQueryMaker();
        if (SimpleMode())
            AddSimpleSearchFilter({kTable + QStringLiteral(".Nombre")}, kTable + QStringLiteral(".Codigo"));
        else
            for (int i = 0; i < d.Filters.Count(); ++i)
                q.Filters.Add(d.Filters.Items(i)->TableName, d.Filters.Items(i)->FieldName)->Expression =
                    d.Filters.Items(i)->Expression;
        q.Columns.Clear();
        for (int i = 0; i < d.Columns.Count(); ++i) q.Columns.Add(d.Columns.Items(i)->TableName, d.Columns.Items(i)->FieldName);
        q.Order.Clear();
        q.Order.Add(kTable, QStringLiteral("Codigo"));
        OpenQuery();
    }
};

// Names of 20 surnames by 50 given names, so that a three-letter prefix of
// a surname matches about one row in twenty; cities among ten.
TBenchDatabase& Database(TkxBackend backend)
{
    static std::map<int, std::unique_ptr<TBenchDatabase>> dbs;
    auto& db = dbs[int(backend)];
    if (db) return *db;
    db = std::make_unique<TBenchDatabase>();
    try {
        auto d = OpenEmptyBenchDatabase(*db, backend, QStringLiteral("find"));
        for (const QString& s : CreateTableStatements(d->Dialect(), ClientesTable())) d->ExecScript(s);
        const QString surnames = QStringLiteral(
            "'Garcia','Fernandez','Gonzalez','Rodriguez','Lopez','Martinez','Sanchez','Perez','Gomez','Martin',"
            "'Jimenez','Ruiz','Hernandez','Diaz','Moreno','Alvarez','Muñoz','Romero','Alonso','Gutierrez'");
        const QString cities =
            QStringLiteral("'Madrid','Vigo','Teruel','Sevilla','Bilbao','Murcia','Lugo','Soria','Cuenca','Huesca'");
        QString select;
        if (backend == TkxBackend::PostgreSQL)
            select = QStringLiteral("SELECT 1, x, (ARRAY[%1])[1 + x % 20] || ' ' || 'Nombre' || (x % 50) || ' ' || x, "
                                    "(ARRAY[%2])[1 + x % 10], 'B' || x FROM generate_series(1, %3) AS x")
                         .arg(surnames, cities)
                         .arg(kRows);
        else
            select = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %3) "
                                    "SELECT 1, x, json_extract('[%1]', '$[' || (x % 20) || ']') || ' Nombre' || (x % 50) || ' ' || x, "
                                    "json_extract('[%2]', '$[' || (x % 10) || ']'), 'B' || x FROM c")
                         .arg(QString(surnames).replace(u'\'', u'"'), QString(cities).replace(u'\'', u'"'))
                         .arg(kRows);
        d->Begin();
        d->ExecScript(QStringLiteral("INSERT INTO %1 (Empresa, Codigo, Nombre, Ciudad, NIF) ").arg(kTable) + select);
        d->Commit();
        d->ExecScript(QStringLiteral("ANALYZE %1").arg(kTable));
        ConnectBenchDatabase(*db);
        CreateTables(*db->conn, FrameworkTables());
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

struct TCase {
    bool filter;
    QString text;      // simple mode: the typed text
    QStringList sheet; // advanced mode: Nombre, Ciudad, Codigo
};

TCase Case(bool filter)
{
    if (!filter) return {false, QStringLiteral("gon"), {}};
    return {true, QString(), {QStringLiteral("gar*"), QStringLiteral("Madrid|Vigo"), QStringLiteral("1..500000")}};
}

QList<int> FindRun(TqzBENCHFIND& w, const TCase& c)
{
    if (c.filter) {
        TkxDataSheetNode* group = w.Sheet->FindNode(kxModulFind::FiltersGroup);
        for (int i = 0; i < c.sheet.size(); ++i) group->Child(i)->SetValue(c.sheet[i]);
    } else {
        w.edtTexto->setText(c.text);
    }
    w.Search();
    QList<int> codes;
    TDataSet* ds = w.gridQuery->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    return codes;
}

// A found row as the raw side keeps it.
struct RawRow {
    int64_t Codigo;
    QString Nombre, Ciudad, NIF;
};

// The window's statement, run straight on the client library; the found
// rows kept as the window keeps its rows.
class RawSearch {
public:
    RawSearch(TBenchDatabase& db, TkxQuery& windowQuery)
        : m_statement(db.params.Backend, db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema,
                      windowQuery.SQLText(), kxBenchRaw::ValuesOf(windowQuery))
    {
    }
    QList<int> Run()
    {
        m_rows.clear();
        const kxBenchRaw::TRawStatement& s = m_statement;
        m_statement.Run([&] { m_rows.push_back({s.Int(0), s.Text(1), s.Text(2), s.Text(3)}); });
        QList<int> codes;
        for (const RawRow& r : m_rows) codes << int(r.Codigo);
        return codes;
    }

private:
    kxBenchRaw::TRawStatement m_statement;
    std::vector<RawRow> m_rows;
};

void Search(benchmark::State& state, TkxBackend backend, bool filter)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetMainConnection(db.conn.get());
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 1;
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    Session().UserLoggedIn = true;
    auto* w = dynamic_cast<TqzBENCHFIND*>(CreateModule(QStringLiteral("TqzBENCHFIND")));
    w->OpenData();
    w->SetSearchMode(!filter);
    const TCase c = Case(filter);
    // The window searches once; its statement is the raw side's.
    const QList<int> found = FindRun(*w, c);
    RawSearch raw(db, *w->QueryMaker()->GetQuery());
    if (found != raw.Run() || found.size() != 1001) {
        FreeModule(w);
        return state.SkipWithError("the raw statement's rows differ from the window's");
    }
    size_t rows = 0;
    RunAlternating(state, TimedSide("raw", [&] { rows = raw.Run().size(); }), TimedSide("find", [&] { FindRun(*w, c); }));
    state.counters["rows"] = double(rows);
    FreeModule(w);
    SetMainConnection(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterModuleClass<TqzBENCHFIND>(QStringLiteral("TqzBENCHFIND"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (bool filter : {false, true})
            benchmark::RegisterBenchmark(((filter ? "filter/" : "prefix/") + b).c_str(), Search, backend, filter)
                ->Iterations(BenchIterations(20))
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    return BenchExitCode();
}
