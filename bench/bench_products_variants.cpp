// The variant stock grid at size, on SQLite and PostgreSQL, the program's
// side and the raw side timed in turn in one run (kxBenchAlternate.h): a
// product of 20 sizes x 15 colours x 10 cups (3,000 variants, argument 20;
// argument 10 is the same product with 10 sizes, for the growth) in 12
// warehouses, over 500,000 movements of the product.
// - Variants/<backend>/variants: the stock grid window (TqzPR002VS,
//   offscreen, shown) reloading its list: the variant values, the prices,
//   the stock grouped by warehouse and attributes read once, and every row
//   (group rows, variant rows, the grand total) with its total and its
//   twelve warehouse figures, bound to the grid.
// - Raw/<backend>/variants: the same two statements (the product's values
//   and the grouped stock) prepared straight on the client library
//   (kxBenchRaw.h) and the same rows and subtotals built in plain structs.
// Both are checked to give the same grand total and row count before
// timing. The database is filled before the clock.
#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/dmVariantes.h"
#include "purchases/purchasesSchema.h"
#include "products/productsSchema.h"
#include "products/ui/productsUiLibrary.h"
#include "products/ui/qzPR002VS.h"
#include "stock/stockSchema.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>

#include <chrono>
#include <map>
#include <tuple>
#include <memory>

namespace {

const int kMovimientos = BenchSize(500000, 5000);
constexpr int kAlmacenes = 12;
constexpr int kColores = 15;
constexpr int kCopas = 10;

QString Producto(int tallas) { return QStringLiteral("VAR%1").arg(tallas); }

// A series of numbers 1..n as rows of x, in the backend's SQL.
QString Value(const char* prefix, int n) { return QStringLiteral("%1%2").arg(QLatin1String(prefix)).arg(n, 2, 10, QLatin1Char('0')); }

void Fill(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    const TkxBackend b = db.params.Backend;
    const bool pg = b == TkxBackend::PostgreSQL;
    CreateTables(c, FrameworkTables());
    // The stock statements read the pending purchases too: their tables
    // are there, empty, as in a company.
    CreateTables(c, masters::MastersTables() + portfolio::PortfolioTables() + products::ProductsTables() +
                        purchases::PurchasesTables() + stock::StockTables());
    const auto text = [pg](const char* prefix, const QString& n) {
        const QString quoted = u'\'' + QLatin1String(prefix) + u'\'';
        return pg ? quoted + QStringLiteral(" || lpad((") + n + QStringLiteral(")::text, 2, '0')")
                  : quoted + QStringLiteral(" || printf('%02d', ") + n + u')';
    };
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
        for (int w = 0; w < kAlmacenes; ++w)
            c.ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, '%1')").arg(Value("A", w)));
        for (int tallas : {20, 10}) {
            const QString p = Producto(tallas);
            c.ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA, GrupoContable, Atributo1, "
                                           "Atributo2, Atributo3, DimVariantes) VALUES (1, '%1', 'Producto', 'General', "
                                           "'Mercaderias', 'Talla', 'Color', 'Copa', 3)")
                                .arg(p));
            for (const auto& [n, prefix, count] : {std::tuple{1, "T", tallas}, std::tuple{2, "C", kColores}, std::tuple{3, "K", kCopas}})
                for (int v = 0; v < count; ++v)
                    c.ExecuteDirect(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) "
                                                   "VALUES (1, '%1', %2, '%3')")
                                        .arg(p)
                                        .arg(n)
                                        .arg(Value(prefix, v)));
            // x spreads over every warehouse and variant; one in seven an exit.
            const int movimientos = kMovimientos * tallas / 20;
            c.ExecuteDirect(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Atributo1, Atributo2, Atributo3, "
                                           "Tipo, Unidades, Cantidad, Origen, Recalcular) SELECT 1, '%1', %2, %3, %4, %5, "
                                           "CASE WHEN x % 7 = 0 THEN 1 ELSE 0 END, 1 + x % 5, 1 + x % 5, 0, 1 FROM %6")
                                .arg(p, text("A", QStringLiteral("x % 12")), text("T", QStringLiteral("(x / 12) % %1").arg(tallas)),
                                     text("C", QStringLiteral("(x / %1) % 15").arg(12 * tallas)),
                                     text("K", QStringLiteral("(x / %1) % 10").arg(12 * tallas * 15)), Series(b, movimientos)));
        }
    });
    CreateViews(c, stock::StockViews());
    AnalyzeBenchTables(c);
}

TBenchDatabase& Database(TkxBackend backend)
{
    return CachedBenchDatabase(backend, QStringLiteral("variants"), [](TBenchDatabase& db) { Fill(db); });
}

void SetUpSession(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    masters::RegistroEmpresaActiva().Decimales = 2;
}

// The plain rows of the raw side.
struct TFila {
    QString Variante;
    bool Master = false;
    double Total = 0;
    std::array<double, kAlmacenes> PorAlmacen{};
};

// What the raw side reads and builds.
struct TRaw {
    kxBenchRaw::TRawStatement valores, stock;
    std::vector<TFila> filas;
    TRaw(TkxBackend backend, const QString& where, const QString& producto)
        : valores(backend, where,
                  QStringLiteral("SELECT NumVariante, Atributo FROM ProductosVariantes WHERE Empresa = :E AND CodProducto = :P "
                                 "ORDER BY NumVariante, Atributo"),
                  {Variant(1), Variant(producto)}),
          stock(backend, where,
                QStringLiteral("SELECT Almacen, Atributo1, Atributo2, Atributo3, ") + stock::kStockSum +
                    QStringLiteral(" AS Stock FROM VistaProductosStocks WHERE Empresa = :E AND Producto = :P "
                                   "GROUP BY Almacen, Atributo1, Atributo2, Atributo3"),
                {Variant(1), Variant(producto)})
    {
    }
    void Run()
    {
        std::array<QStringList, 3> listas;
        valores.Run([&] { listas[size_t(valores.Int(0) - 1)] << valores.Text(1); });
        // Subtotals by (a1), (a1, a2), (a1, a2, a3) and in all, each per
        // warehouse (index 12: every warehouse).
        QHash<QString, std::array<double, kAlmacenes + 1>> sumas;
        QHash<QString, int> almacenes;
        std::array<double, kAlmacenes + 1> total{};
        stock.Run([&] {
            const QString w = stock.Text(0);
            auto it = almacenes.find(w);
            if (it == almacenes.end()) it = almacenes.insert(w, int(almacenes.size()));
            const double s = stock.Amount(4).ToDouble();
            const QString a1 = stock.Text(1), a12 = a1 + u':' + stock.Text(2), a123 = a12 + u':' + stock.Text(3);
            for (const QString& k : {a1, a12, a123}) {
                auto& row = sumas[k];
                row[size_t(*it)] += s;
                row[kAlmacenes] += s;
            }
            total[size_t(*it)] += s;
            total[kAlmacenes] += s;
        });
        filas.clear();
        const auto add = [&](const QString& label, const QString& key, bool master) {
            TFila f;
            f.Variante = label;
            f.Master = master;
            const auto it = sumas.constFind(key);
            if (it != sumas.constEnd()) {
                for (int w = 0; w < kAlmacenes; ++w) f.PorAlmacen[size_t(w)] = (*it)[size_t(w)];
                f.Total = (*it)[kAlmacenes];
            }
            filas.push_back(f);
        };
        for (const QString& x : listas[0]) {
            add(x, x, !listas[1].isEmpty());
            for (const QString& y : listas[1]) {
                add(QStringLiteral("     ") + y, x + u':' + y, !listas[2].isEmpty());
                for (const QString& z : listas[2]) add(QStringLiteral("          ") + z, x + u':' + y + u':' + z, false);
            }
        }
        TFila t;
        t.Variante = products::kVarianteTotales;
        t.Master = true;
        for (int w = 0; w < kAlmacenes; ++w) t.PorAlmacen[size_t(w)] = total[size_t(w)];
        t.Total = total[kAlmacenes];
        filas.push_back(t);
    }
};

void Variants(benchmark::State& state, TkxBackend backend, bool rawOnly)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpSession(db);
    const QString producto = Producto(int(state.range(0)));
    auto* w = dynamic_cast<products::TqzPR002VS*>(CreateModule(QStringLiteral("TqzPR002VS")));
    if (!w) return state.SkipWithError("no window");
    w->Link().InputValue = producto;
    w->resize(900, 600);
    w->ShowModule();
    QApplication::processEvents();
    TRaw raw(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, producto);
    raw.Run();
    TDataSet* ds = w->Variantes()->DataSet();
    ds->Last();
    const double totalVentana = ds->FieldByName(QStringLiteral("StockTotal"))->AsFloat();
    if (ds->RecordCount() != int(raw.filas.size()) || totalVentana != raw.filas.back().Total || totalVentana == 0) {
        FreeModule(w);
        SetMainConnection(nullptr);
        return state.SkipWithError("the raw rows differ from the window's");
    }
    if (rawOnly) {
        for (auto _ : state) {
            const auto start = std::chrono::steady_clock::now();
            raw.Run();
            state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        }
    } else {
        RunAlternating(state, TimedSide("raw", [&] { raw.Run(); }), TimedSide("variants", [&] {
                           w->Ver(1);
                           QApplication::processEvents();
                       }));
    }
    state.counters["rows"] = double(raw.filas.size());
    state.counters["cells"] = double(raw.filas.size()) * (kAlmacenes + 1);
    FreeModule(w);
    SetMainConnection(nullptr);
}

} // namespace

// The variant grid's benchmarks, registered by bench_products' main.
void RegisterVariantBenchmarks()
{
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (bool rawOnly : {true, false})
            benchmark::RegisterBenchmark(((rawOnly ? "Raw/" : "Variants/") + b + "/variants").c_str(), Variants, backend, rawOnly)
                ->Arg(20)
                ->Arg(10)
                ->Iterations(BenchIterations(10))
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
    }
}

void CloseVariantDatabases() { ClearBenchDatabases(QStringLiteral("variants")); }
