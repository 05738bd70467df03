// The product finder (TqzPR010) at size, on SQLite and PostgreSQL, the
// window's side and the raw side timed in turn in one run
// (kxBenchAlternate.h), at 100,000 and 1,000,000 products with five
// movements each (500,000 and 5,000,000) in three warehouses:
// - Search/<backend>/prefix: a code prefix typed in the filter row of the
//   code ("P001*", 10,000 products at either size), the first 1,000 rows
//   (the window's limit of 1,001) in code order bound to its grid, with the
//   tariff, VAT and VAT-inclusive price every search shows.
//   Raw/<backend>/prefix: the statement the window sent, prepared straight
//   on the client library (kxBenchRaw.h), its values bound the same way,
//   every column of its rows read into plain values. Each Search benchmark
//   also times that raw side in turn with the window (its counters raw_ms,
//   search_ms and their ratio).
// - Search/<backend>/stock, Raw/<backend>/stock: the same with the stock of
//   warehouse A1 as a column.
// Both sides are checked to give the same codes and stock figures before
// timing. The sizes run are a command-line option: --sizes=100000,1000000
// (the default). The database is filled before the clock; the PostgreSQL
// runs use libpq's environment and a schema of their own.
#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "products/ui/productsUiLibrary.h"
#include "products/ui/qzPR010.h"
#include "purchases/purchasesSchema.h"
#include "stock/stockSchema.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <map>
#include <memory>

namespace {

const QString kPrefijo = QStringLiteral("P001*");

// A series of numbers 1..n as rows of x, in the backend's SQL.
// Product x: code "P" and x in 7 digits, two VAT types, a tariff of x
// cents; its movements: entries of x % 7 + 1 units in A1 and A2, one exit
// of 1 in A1, an entry of 3 in A3 and an exit of 2 in A1.
void Fill(TBenchDatabase& db, int products)
{
    TkxConnection& c = *db.conn;
    const TkxBackend b = db.params.Backend;
    const bool pg = b == TkxBackend::PostgreSQL;
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables() + portfolio::PortfolioTables() + products::ProductsTables() +
                        purchases::PurchasesTables() + stock::StockTables());
    const QString codigo = pg ? QStringLiteral("'P' || lpad(x::text, 7, '0')") : QStringLiteral("printf('P%07d', x)");
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21), (1, 'Reducido', 10)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Uno'), (1, 'A2', 'Dos'), "
                                       "(1, 'A3', 'Tres')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, Referencia, TVTarifaVenta, TipoIVA, GrupoContable) "
                                       "SELECT 1, %1, 'Producto ' || x, 'R' || (x % 1000), x / 100.0, "
                                       "CASE WHEN x % 3 = 0 THEN 'Reducido' ELSE 'General' END, 'Mercaderias' FROM %2")
                            .arg(codigo, Series(b, products)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Origen) "
                                       "SELECT 1, %1, m.a, m.t, CASE WHEN m.u = 0 THEN x % 7 + 1 ELSE m.u END, 4 FROM %2, "
                                       "(SELECT 'A1' AS a, 0 AS t, 0 AS u UNION ALL SELECT 'A2', 0, 0 UNION ALL SELECT 'A1', 1, 1 "
                                       "UNION ALL SELECT 'A3', 0, 3 UNION ALL SELECT 'A1', 1, 2) m")
                            .arg(codigo, Series(b, products)));
    });
    CreateViews(c, stock::StockViews());
    AnalyzeBenchTables(c);
}

std::map<std::pair<int, int>, std::unique_ptr<TBenchDatabase>>& Databases()
{
    static std::map<std::pair<int, int>, std::unique_ptr<TBenchDatabase>> dbs;
    return dbs;
}

TBenchDatabase& Database(TkxBackend backend, int products)
{
    auto& db = Databases()[{int(backend), products}];
    if (db) return *db;
    db = std::make_unique<TBenchDatabase>();
    try {
        OpenEmptyBenchDatabase(*db, backend, QStringLiteral("products%1").arg(products));
        ConnectBenchDatabase(*db);
        Fill(*db, products);
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

// A found row as either side keeps it: the code and the stock figure.
struct TFila {
    QString Codigo;
    Money Stock;
    bool operator==(const TFila&) const = default;
};

std::vector<TFila> FindRun(products::TqzPR010Base& w, bool stock)
{
    w.Sheet->FindNode(QStringLiteral("Filtros"))->Child(0)->SetValue(kPrefijo);
    w.Search();
    std::vector<TFila> rows;
    TDataSet* ds = w.gridQuery->DataSet();
    TField* codigo = ds->FieldByName(QStringLiteral("Codigo"));
    TField* existencias = stock ? ds->FieldByName(QStringLiteral("StockActual")) : nullptr;
    for (ds->First(); !ds->Eof(); ds->Next()) rows.push_back({codigo->AsString(), existencias ? existencias->AsCurrency() : Money()});
    return rows;
}

void Search(benchmark::State& state, TkxBackend backend, bool stock)
{
    TBenchDatabase& db = Database(backend, int(state.range(0)));
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpBenchSession(db);
    Session().UserRestrictedAreaAccess = true;
    masters::RegistroEmpresaActiva().Decimales = 2;
    masters::RegistroEmpresaActiva().FmtPrecioVenta = QStringLiteral("#,##0.00##;; ");
    auto* w = dynamic_cast<products::TqzPR010Base*>(CreateModule(QStringLiteral("TqzPR010")));
    w->OpenData();
    w->SetSearchMode(false);
    if (stock) {
        w->DesignQueryMaker()->Columns.Add(QStringLiteral("STOCKS"), QStringLiteral("StockActual"));
        w->Options().FindByName(QStringLiteral("StockAlmacen"))->SetValue(QStringLiteral("A1"));
        w->RebuildSheet();
    }
    const std::vector<TFila> found = FindRun(*w, stock);
    TkxQuery& query = *w->QueryMaker()->GetQuery();
    kxBenchRaw::TRawStatement raw(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, query.SQLText(),
                                  kxBenchRaw::ValuesOf(query));
    if (qEnvironmentVariableIsSet("KX_BENCH_SQL")) fprintf(stderr, "%s\n", qPrintable(query.SQLText()));
    int codigo = -1, existencias = -1;
    for (int i = 0; i < query.Fields().size(); ++i) {
        const QString name = query.Fields()[i]->FieldName().toLower();
        if (name == QStringLiteral("codigo")) codigo = i;
        if (name == QStringLiteral("stockactual")) existencias = i;
    }
    // Every column of every row is read, as the window reads them.
    const int columns = int(query.Fields().size());
    std::vector<TFila> rawRows;
    std::vector<QString> values;
    const auto rawRun = [&] {
        rawRows.clear();
        values.clear();
        raw.Run([&] {
            for (int i = 0; i < columns; ++i) values.push_back(raw.Text(i));
            rawRows.push_back({raw.Text(codigo), existencias >= 0 ? raw.Amount(existencias) : Money()});
        });
    };
    rawRun();
    // P0010000 .. P0011000; product 10000 has 10000 % 7 + 1 - 1 - 2 = 2 in A1.
    if (codigo < 0 || (stock && existencias < 0) || found != rawRows || found.size() != 1001 ||
        found.front().Codigo != QStringLiteral("P0010000") || (stock && found.front().Stock != Money::FromInt(2))) {
        FreeModule(w);
        return state.SkipWithError("the raw statement's rows differ from the window's");
    }
    RunAlternating(state, TimedSide("raw", rawRun), TimedSide("search", [&] { FindRun(*w, stock); }));
    state.counters["rows"] = double(found.size());
    FreeModule(w);
    SetMainConnection(nullptr);
}

// The raw side alone, under its own name: the statement the window sends,
// straight on the client library.
void Raw(benchmark::State& state, TkxBackend backend, bool stock)
{
    TBenchDatabase& db = Database(backend, int(state.range(0)));
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetMainConnection(db.conn.get());
    Session().CurrentCompany = 1;
    Session().UserLoggedIn = true;
    Session().UserRestrictedAreaAccess = true;
    auto* w = dynamic_cast<products::TqzPR010Base*>(CreateModule(QStringLiteral("TqzPR010")));
    w->OpenData();
    w->SetSearchMode(false);
    if (stock) {
        w->DesignQueryMaker()->Columns.Add(QStringLiteral("STOCKS"), QStringLiteral("StockActual"));
        w->Options().FindByName(QStringLiteral("StockAlmacen"))->SetValue(QStringLiteral("A1"));
        w->RebuildSheet();
    }
    FindRun(*w, stock);
    TkxQuery& query = *w->QueryMaker()->GetQuery();
    kxBenchRaw::TRawStatement raw(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, query.SQLText(),
                                  kxBenchRaw::ValuesOf(query));
    const int columns = int(query.Fields().size());
    FreeModule(w);
    SetMainConnection(nullptr);
    size_t rows = 0;
    std::vector<QString> values;
    // Warm: the server's plan of the prepared statement settles after its
    // first runs, as it has on the window's side.
    for (int i = 0; i < 6; ++i) raw.Run([] {});
    std::vector<double> times;
    for (auto _ : state) {
        TBenchClock clock;
        clock.Start();
        values.clear();
        rows = 0;
        raw.Run([&] {
            for (int i = 0; i < columns; ++i) values.push_back(raw.Text(i));
            ++rows;
        });
        clock.Stop();
        state.SetIterationTime(clock.Seconds());
        times.push_back(clock.Seconds() * 1000);
    }
    state.counters["rows"] = double(rows);
    state.counters["raw_ms"] = BenchMedian(times);
}

// --sizes=a,b,... taken out of the arguments.
std::vector<int> Sizes(int& argc, char** argv)
{
    std::vector<int> sizes = BenchSize<std::vector<int>>({100000, 1000000}, {12000}); // smoke: P0010000 .. P0011000 there
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        if (!arg.startsWith(QStringLiteral("--sizes="))) continue;
        sizes.clear();
        for (const QString& s : arg.mid(8).split(u',', Qt::SkipEmptyParts)) sizes.push_back(s.toInt());
        for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
        --argc;
        break;
    }
    return sizes;
}

} // namespace

// bench_products_variants.cpp
void RegisterVariantBenchmarks();
void CloseVariantDatabases();

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    const std::vector<int> sizes = Sizes(argc, argv);
    QApplication app(argc, argv);
    RegisterLibraries({&products::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (bool stock : {false, true}) {
            const std::string kind = stock ? "stock" : "prefix";
            for (const auto& [side, run] : {std::pair{std::string("Raw/"), &Raw}, std::pair{std::string("Search/"), &Search}}) {
                auto* bm = benchmark::RegisterBenchmark((side + b + "/" + kind).c_str(), run, backend, stock);
                for (int size : sizes) bm->Arg(size);
                bm->Iterations(BenchIterations(20))->Unit(benchmark::kMillisecond)->UseManualTime();
            }
        }
    }
    RegisterVariantBenchmarks();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    Databases().clear();
    CloseVariantDatabases();
    return BenchExitCode();
}
