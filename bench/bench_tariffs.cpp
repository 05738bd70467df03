// Raising the standard cost of 100,000 products by 3.3 % with the rounding
// "5 Centimos", each product priced by a margin on its standard cost (two
// decimals) with two special tariffs that follow the cost, on both
// backends; each case (raise/<backend>) times its two sides in turn
// (kxBenchAlternate.h):
//   raw                    one read of the products with their special
//                          tariffs, the new cost, tariff and special prices
//                          computed with the same price formulas
//                          (AumentarTarifa, CalcPrecioVentaMargenCoste), and
//                          the same rows written by two prepared UPDATEs
//                          (the product's cost, tariff and stamps; each
//                          special tariff's price), in one transaction,
//                          straight on sqlite3 or libpq (kxBenchRaw.h);
//   raise                  the bulk raise itself (TpuAumentarTarifas, choice
//                          "Tarifa Coste Estandard", no window), in one
//                          transaction: the products and their special
//                          tariffs read in batches, every row posted through
//                          its data component.
// The list of codes and the database are built before the clock; before
// every run the costs and prices are put back with the clock stopped.
//
// PostgreSQL runs use libpq's environment (PGHOST, PGPORT, PGUSER,
// PGDATABASE) and are skipped when no server answers.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxExceptions.h"
#include "masters/mastersSchema.h"
#include "products/kxPrecios.h"
#include "products/productsLibrary.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"
#include "products/puAumentarTarifas.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDateTime>

#include <chrono>
#include <map>
#include <memory>
#include <vector>

namespace {

const int kProductos = BenchSize(100000, 500);
const Money kPorcentaje = Money::FromUnits(33000); // 3.3 %
constexpr int kRedondeo = 5;                       // "5 Centimos"
constexpr uint8_t kRedondeoTarifa = 3;             // "2 Decim."

// The database with its list of product codes.
struct TTariffsDatabase : TBenchDatabase {
    QStringList codigos;
};

// Costs, tariffs and special prices back to where every run starts.
void PutBack(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 10, TVTarifaVenta = 15"));
        c.ExecuteDirect(QStringLiteral("UPDATE ProductosTarifas SET PrecioVenta = 12"));
    });
}

void Fill(TTariffsDatabase& db)
{
    TkxConnection& c = *db.conn;
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    c.ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA) VALUES (1, 'General', 21)"));
    for (int n = 0; n < kProductos; ++n) db.codigos << QStringLiteral("P%1").arg(n, 6, 10, QLatin1Char('0'));
    RunInTransaction(c, [&] {
        // The products first: their special tariffs refer to them.
        {
            TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                      {"Empresa", "Codigo", "Nombre", "TipoIVA", "TCCosteEstandard", "TVTarifaVenta", "TVBaseCalculo",
                                       "TVMargen", "TVRedondeo", "GrupoContable"});
            for (const QString& codigo : db.codigos)
                productos.Add({Variant(1), Variant(codigo), Variant(QStringLiteral("Producto ") + codigo), Variant(QStringLiteral("General")),
                               Variant(Money::FromInt(10)), Variant(Money::FromInt(15)), Variant(1), Variant(Money::FromInt(50)),
                               Variant(int(kRedondeoTarifa)), Variant(QStringLiteral("Mercaderias"))});
        }
        TkxBulkInserter tarifas(c, QStringLiteral("ProductosTarifas"),
                                {"Empresa", "Producto", "Tarifa", "Margen", "Redondeo", "PrecioVenta", "BaseCalculo"});
        for (const QString& codigo : db.codigos)
            for (const auto& [tarifa, margen] : {std::pair{"A", 20}, std::pair{"B", 40}})
                tarifas.Add({Variant(1), Variant(codigo), Variant(QString::fromLatin1(tarifa)), Variant(Money::FromInt(margen)),
                             Variant(int(kRedondeoTarifa)), Variant(Money::FromInt(12)), Variant(1)});
    });
    AnalyzeBenchTables(c);
}

// The databases of the run, by backend. They are closed and dropped before
// main returns (ClearDatabases), while the application and the libraries'
// state they use still stand.
std::map<int, std::unique_ptr<TTariffsDatabase>>& Databases()
{
    static std::map<int, std::unique_ptr<TTariffsDatabase>> dbs;
    return dbs;
}

TTariffsDatabase& Database(TkxBackend backend)
{
    auto& db = Databases()[int(backend)];
    if (db) return *db;
    db = std::make_unique<TTariffsDatabase>();
    try {
        OpenEmptyBenchDatabase(*db, backend, QStringLiteral("tariffs"));
        ConnectBenchDatabase(*db);
        Fill(*db);
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

void SetUpSession()
{
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 1;
    Session().AuditDataChanges = false;
    products::ProductsOptions().TipoCalculoMArgen = 1; // margin on cost
}

// The same new values from one read, written by prepared UPDATEs, on a
// bare connection of the client library.
void RawRaise(kxBenchRaw::TRawConnection& c)
{
    using kxBenchRaw::TRawPrepared;
    c.InTransaction([&] {
        TRawPrepared read(c, QStringLiteral(
            "SELECT p.Codigo, p.TCCosteEstandard, p.TVMargen, p.TVRedondeo, t.Contador, t.Margen, t.Redondeo "
            "FROM Productos p LEFT JOIN ProductosTarifas t ON t.Empresa = p.Empresa AND t.Producto = p.Codigo "
            "WHERE p.Empresa = :E ORDER BY p.Codigo, t.Contador"));
        TRawPrepared producto(c, QStringLiteral(
            "UPDATE Productos SET TCCosteEstandard = :C, TVTarifaVenta = :T, TCActualizada = :D1, TVActualizada = :D2, "
            "Actualizado = :D3, Operador = :O WHERE Empresa = :E AND Codigo = :K"));
        TRawPrepared tarifa(c, QStringLiteral("UPDATE ProductosTarifas SET PrecioVenta = :P, Actualizado = :D, Operador = :O WHERE Contador = :K"));
        read.Bind(0, 1);
        read.Execute();
        const Money iva = Money::FromInt(21);
        const kxBenchRaw::TRawValue now = kxBenchRaw::ToRaw(Variant(QDateTime::currentDateTime()), c.Backend());
        QString last;
        Money coste;
        while (read.Next()) {
            const QString codigo = read.Text(0);
            if (codigo != last) {
                last = codigo;
                coste = products::AumentarTarifa(read.Amount(1), kPorcentaje, kRedondeo);
                const Money venta = products::CalcPrecioVentaMargenCoste(uint8_t(read.Int(3)), coste, read.Amount(2), iva);
                producto.BindAll(coste, venta, now, now, now, 1, 1, codigo);
                producto.Execute();
            }
            if (read.IsNull(4)) continue;
            const Money precio = products::CalcPrecioVentaMargenCoste(uint8_t(read.Int(6)), coste, read.Amount(5), iva);
            tarifa.BindAll(precio, now, 1, read.Int(4));
            tarifa.Execute();
        }
    });
}

void Raise(TkxConnection& c, const QStringList& codigos)
{
    products::TpuAumentarTarifas unit(nullptr, &c);
    unit.ShowIncidencesAtEnd = false;
    unit.Productos = codigos;
    unit.Tarifa = products::kAumentarCosteEstandard;
    unit.Porcentaje = kPorcentaje;
    unit.Redondeo = kRedondeo;
    if (!unit.Execute(true) || unit.Cambiados() != int(codigos.size())) throw EkxException(QStringLiteral("raise failed"));
}

// The baseline and the raise in turn, the costs and prices put back before
// each; both leave the same prices (checked once before the clock).
void Run(benchmark::State& state, TkxBackend backend)
{
    SetUpSession();
    TTariffsDatabase* db = &Database(backend);
    if (!db->error.empty()) {
        state.SkipWithError(db->error.c_str());
        return;
    }
    kxBenchRaw::TRawConnection raw(backend, backend == TkxBackend::SQLite ? db->params.Database : db->params.Schema);
    // The raise closes the program's connection at its end.
    const auto putBack = [&] {
        if (!db->conn->GetConnected()) db->conn->Open();
        PutBack(*db->conn);
    };
    // Every cost and price, in key order.
    const auto prices = [&] {
        std::vector<Money> out;
        for (const char* sql : {"SELECT TCCosteEstandard, TVTarifaVenta FROM Productos ORDER BY Codigo",
                                "SELECT PrecioVenta, PrecioVenta FROM ProductosTarifas ORDER BY Contador"}) {
            kxBenchRaw::TRawPrepared q(raw, QString::fromLatin1(sql));
            q.Execute();
            while (q.Next()) out.insert(out.end(), {q.Amount(0), q.Amount(1)});
        }
        return out;
    };
    putBack();
    RawRaise(raw);
    const std::vector<Money> rawPrices = prices();
    putBack();
    Raise(*db->conn, db->codigos);
    if (prices() != rawPrices) return state.SkipWithError("the raise and its baseline left other prices");
    RunAlternating(state, SideWithSetUp("raw", putBack, [&] { RawRaise(raw); }),
                   SideWithSetUp("raise", putBack, [&] { Raise(*db->conn, db->codigos); }), false);
    state.counters["rows"] = double(kProductos) * 3;
}

void RaiseSqlite(benchmark::State& s) { Run(s, TkxBackend::SQLite); }
void RaisePg(benchmark::State& s) { Run(s, TkxBackend::PostgreSQL); }

} // namespace

BENCHMARK(RaiseSqlite)->Name("raise/sqlite")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));
BENCHMARK(RaisePg)->Name("raise/postgresql")->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(5));

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&FrameworkDataLibrary(), &products::Library()});
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    Databases().clear();
    return BenchExitCode();
}
