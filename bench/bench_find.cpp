// Type-ahead find over a customers-like table of 1,000,000 rows, on SQLite
// and PostgreSQL: the find window's search, from the typed text to the rows
// bound to its grid ("Find/<backend>/prefix"), next to the same rows read
// straight from the driver with the indexed statement that gives them
// ("Raw/<backend>/prefix"); and an advanced filter sheet of three conditions
// over the same table ("Find/.../filter", "Raw/.../filter").
//
// Both sides return the first rows of the window's row limit (1001) in key
// order; the table and the windows are built before the clock, and each
// side's rows are checked against the other's once before timing. The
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

#include "kxBenchDatabase.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>

#include <map>
#include <memory>

namespace {

constexpr int kRows = 1000000;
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

// The statements the window's searches come to, written for the driver.
QString RawPrefixSQL(const TkxDialect& d)
{
    return QStringLiteral("SELECT Codigo, Nombre, Ciudad, NIF FROM %1 WHERE Empresa = 1 AND (%2 ESCAPE '\\') "
                          "ORDER BY Codigo LIMIT 1001")
        .arg(kTable, d.LikeCI(QStringLiteral("Nombre"), d.Placeholder(1)));
}

QString RawFilterSQL(const TkxDialect& d)
{
    return QStringLiteral("SELECT Codigo, Nombre, Ciudad, NIF FROM %1 WHERE Empresa = 1 AND (%2 ESCAPE '\\') "
                          "AND (LOWER(Ciudad) = LOWER(%3) OR LOWER(Ciudad) = LOWER(%4)) AND Codigo BETWEEN %5 AND %6 "
                          "ORDER BY Codigo LIMIT 1001")
        .arg(kTable, d.LikeCI(QStringLiteral("Nombre"), d.Placeholder(1)), d.Placeholder(2), d.Placeholder(3),
             d.Placeholder(4), d.Placeholder(5));
}

struct TCase {
    bool filter;
    QString text;                // simple mode: the typed text
    QStringList sheet;           // advanced mode: Nombre, Ciudad, Codigo
    QList<Variant> rawValues;    // the raw statement's values
};

TCase Case(bool filter)
{
    if (!filter) return {false, QStringLiteral("gon"), {}, {QStringLiteral("gon%")}};
    return {true,
            QString(),
            {QStringLiteral("gar*"), QStringLiteral("Madrid|Vigo"), QStringLiteral("1..500000")},
            {QStringLiteral("gar%"), QStringLiteral("Madrid"), QStringLiteral("Vigo"), 1, 500000}};
}

QList<int> RawRun(TkxDbStatement& st, const TCase& c)
{
    for (int i = 0; i < c.rawValues.size(); ++i) st.Bind(i, c.rawValues[i]);
    st.Execute();
    QList<int> codes;
    while (st.Next()) {
        codes << st.Value(0).ToInt();
        for (int col = 1; col < st.ColumnCount(); ++col) benchmark::DoNotOptimize(st.Value(col));
    }
    st.Reset();
    return codes;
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

void Raw(benchmark::State& state, TkxBackend backend, bool filter)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    auto driver = CreateDriver(backend);
    driver->Open(db.params);
    auto st = driver->Prepare(filter ? RawFilterSQL(driver->Dialect()) : RawPrefixSQL(driver->Dialect()));
    const TCase c = Case(filter);
    size_t rows = 0;
    for (auto _ : state) rows = RawRun(*st, c).size();
    state.counters["rows"] = double(rows);
}

void Find(benchmark::State& state, TkxBackend backend, bool filter)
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
    // The window's rows are the raw statement's rows.
    {
        auto driver = CreateDriver(backend);
        driver->Open(db.params);
        auto st = driver->Prepare(filter ? RawFilterSQL(driver->Dialect()) : RawPrefixSQL(driver->Dialect()));
        const QList<int> raw = RawRun(*st, c), found = FindRun(*w, c);
        if (raw != found || raw.size() != 1001) {
            FreeModule(w);
            return state.SkipWithError(("rows differ from the raw statement's: " + std::to_string(found.size()) + " / " +
                                        std::to_string(raw.size()))
                                           .c_str());
        }
    }
    size_t rows = 0;
    for (auto _ : state) rows = FindRun(*w, c).size();
    state.counters["rows"] = double(rows);
    FreeModule(w);
    SetMainConnection(nullptr);
}

bool HasPostgreSQL() { return !qEnvironmentVariableIsEmpty("PGHOST") || !qEnvironmentVariableIsEmpty("PGDATABASE"); }

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    QApplication app(argc, argv);
    RegisterModuleClass<TqzBENCHFIND>(QStringLiteral("TqzBENCHFIND"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (bool filter : {false, true}) {
            const std::string kind = filter ? "filter" : "prefix";
            benchmark::RegisterBenchmark(("Raw/" + b + "/" + kind).c_str(), Raw, backend, filter)->Unit(benchmark::kMillisecond);
            benchmark::RegisterBenchmark(("Find/" + b + "/" + kind).c_str(), Find, backend, filter)->Unit(benchmark::kMillisecond);
        }
    }
    ::benchmark::Initialize(&argc, argv);
    ::benchmark::RunSpecifiedBenchmarks();
    ::benchmark::Shutdown();
    return 0;
}
