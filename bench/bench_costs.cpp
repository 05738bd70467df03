// The stock cost recalculation of a large company, on SQLite and PostgreSQL.
// Built before any clock and kept for the program's run: 10,000 products in
// 5 warehouses with 20 movements per product and warehouse (1,000,000):
// purchases and sales written directly, and a fifth from document lines
// (three journal exits per product and warehouse and one transfer towards
// the next warehouse, whose movements the database's triggers write), all
// pending, the costs wrong and the lines' prices wrong. The kept stock
// totals are made once from the movements at the end of the input.
// - Recalc/<backend>/1000000: TqzRecalcularCostes.Execute of every movement,
//   to its end (the loops the re-priced lines bring included); in turn with
//   RecalcRaw, the baseline: one pass in plain C++ over the movements read
//   in order by one bare statement, the same running average, the same
//   CosteMedio, Stock and Recalcular written by prepared updates, committed
//   per product and warehouse, and the same journal and transfer lines
//   re-priced by prepared updates. Before each side the costs are made
//   wrong again and, on PostgreSQL, the tables vacuumed (untimed).
// - RecalcAgain/<backend>/1000000: a second complete run that finds nothing
//   to write.
// - RecalcPending/<backend>/1000: a pending run after 1,000 movements of 50
//   products were changed.
// KX_BENCH_DIVISOR=n divides the numbers of products by n (the names keep
// the full sizes). Targets: Recalc within 3 x RecalcRaw, under 60 s on
// SQLite and 120 s on PostgreSQL; RecalcAgain under 20 s; RecalcPending
// under 1 s.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "masters/mastersSchema.h"
#include "products/productsSchema.h"
#include "stock/qzRecalcularCostes.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"
#include "stock/stockTotales.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>

#include <chrono>
#include <cstdio>

using namespace kxBenchRaw;

namespace {

int Divisor()
{
    static const int d = std::max(1, qEnvironmentVariableIntValue("KX_BENCH_DIVISOR"));
    return d;
}

const int kProductos = BenchSize(10000 / Divisor(), 5);
constexpr int kAlmacenes = 5;
constexpr int kDirectos = 15; // per product and warehouse
const QString kBase = QStringLiteral("costs");
std::string Sufijo(int n) { return "/" + std::to_string(n); }
QString Almacen(int i) { return QStringLiteral("A%1").arg(i); }
QString Producto(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QChar(u'0')); }
Variant Dia(int dia, int minuto = 0) { return Variant(QDateTime(QDate(2026, 1, 1).addDays(dia), QTime(8, 0)).addSecs(minuto * 60)); }

void Llenar(TBenchDatabase& db)
{
    const auto inicio = std::chrono::steady_clock::now();
    TkxConnection& c = *db.conn;
    RegisterLibraries({&stock::Library()});
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, stock::StockTables());
    CreateViews(c, stock::StockViews());
    CreateRowTriggers(c);
    RunInTransaction(c, [&] {
        // The stock kept in totals is made once from the movements written
        // (as an upgraded database gets it) instead of by its triggers at
        // every one of the million rows: they are made again after.
        for (const char* t : {"_I", "_D", "_U", "_UP"})
            c.ExecuteDirect(QStringLiteral("DROP TRIGGER IF EXISTS VistaProductosStocks%1%2")
                                .arg(QLatin1String(t), c.Backend() == TkxBackend::PostgreSQL ? QStringLiteral(" ON Movimientos") : QString()));
        // Nor does the server check the foreign keys of the movements, which
        // name only the products and warehouses written here (each check a
        // query of its own); they hold again for every write after.
        const bool pg = c.Backend() == TkxBackend::PostgreSQL;
        if (pg) c.ExecuteDirect(QStringLiteral("ALTER TABLE Movimientos DISABLE TRIGGER ALL"));
        {
            TkxBulkInserter almacenes(c, QStringLiteral("Almacenes"), {QStringLiteral("Empresa"), QStringLiteral("Codigo")});
            for (int a = 0; a < kAlmacenes; ++a) almacenes.Add({Variant(1), Variant(Almacen(a))});
            almacenes.Flush();
            TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                      {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre")});
            for (int p = 0; p < kProductos; ++p) productos.Add({Variant(1), Variant(Producto(p)), Variant(QStringLiteral("Producto"))});
            productos.Flush();
        }
        TkxBulkInserter movs(c, QStringLiteral("Movimientos"),
                             {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("Fecha"),
                              QStringLiteral("Tipo"), QStringLiteral("Origen"), QStringLiteral("Unidades"), QStringLiteral("Cantidad"),
                              QStringLiteral("PrecioNeto"), QStringLiteral("Documento"), QStringLiteral("DocumentoLin"),
                              QStringLiteral("Recalcular")});
        for (int p = 0; p < kProductos; ++p)
            for (int a = 0; a < kAlmacenes; ++a)
                for (int i = 0; i < kDirectos; ++i) {
                    const bool entrada = i % 3 != 2;
                    const Money precio = Money::FromUnits(10000 + ((p * 7 + a * 13 + i * 31) % 900) * 100);
                    movs.Add({Variant(1), Variant(Producto(p)), Variant(Almacen(a)), Dia(i * 2, a), Variant(entrada ? 0 : 1),
                              Variant(entrada ? 4 : 5), Variant(Money::FromInt(1 + (i % 5))), Variant(Money::FromInt(1 + (i % 5))),
                              Variant(entrada ? precio : Money()), Variant(QStringLiteral("M")), Variant(i), Variant(1)});
                }
        movs.Flush();
        TkxBulkInserter diarios(c, QStringLiteral("DiarioMovProductosCab"),
                                {QStringLiteral("Empresa"), QStringLiteral("CodDiario"), QStringLiteral("Numero"), QStringLiteral("Fecha")});
        TkxBulkInserter traspasos(c, QStringLiteral("TraspasosProductosCab"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Fecha"), QStringLiteral("FechaCreado")});
        for (int p = 0; p < kProductos; ++p) {
            diarios.Add({Variant(1), Variant(0), Variant(QStringLiteral("D") + Producto(p)), Dia(15, 1)});
            traspasos.Add({Variant(1), Variant(QStringLiteral("T") + Producto(p)), Dia(21, 2), Dia(21, 2)});
        }
        diarios.Flush();
        traspasos.Flush();
        TkxBulkInserter lineas(c, QStringLiteral("DiarioMovProductosLin"),
                               {QStringLiteral("Empresa"), QStringLiteral("CodDiario"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                                QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("Tipo"), QStringLiteral("Unidades"),
                                QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("PrecioNeto")});
        TkxBulkInserter lineasT(c, QStringLiteral("TraspasosProductosLin"),
                                {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                                 QStringLiteral("AlmacenOrigen"), QStringLiteral("AlmacenDestino"), QStringLiteral("Unidades"),
                                 QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("PrecioNeto")});
        for (int p = 0; p < kProductos; ++p)
            for (int a = 0; a < kAlmacenes; ++a) {
                for (int l = 0; l < 3; ++l)
                    lineas.Add({Variant(1), Variant(0), Variant(QStringLiteral("D") + Producto(p)), Variant(a * 3 + l + 1),
                                Variant(Producto(p)), Variant(Almacen(a)), Variant(1), Variant(Money::FromInt(1)),
                                Variant(Money::FromInt(1)), Variant(Money::FromInt(1)), Variant(Money::FromInt(1))});
                lineasT.Add({Variant(1), Variant(QStringLiteral("T") + Producto(p)), Variant(a + 1), Variant(Producto(p)),
                             Variant(Almacen(a)), Variant(Almacen((a + 1) % kAlmacenes)), Variant(Money::FromInt(1)),
                             Variant(Money::FromInt(1)), Variant(Money::FromInt(1)), Variant(Money::FromInt(1))});
            }
        lineas.Flush();
        lineasT.Flush();
        if (pg) c.ExecuteDirect(QStringLiteral("ALTER TABLE Movimientos ENABLE TRIGGER ALL"));
        for (const QString& sql : stock::VistaProductosStocksStatements(c.Dialect())) c.ExecuteDirect(sql);
    });
    AnalyzeBenchTables(c);
    std::fprintf(stderr, "The input on %s built in %.1f s\n", c.Backend() == TkxBackend::SQLite ? "SQLite" : "PostgreSQL",
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

// The costs wrong again: every movement pending at 0, the lines at 1.
void Estropear(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("UPDATE DiarioMovProductosLin SET Precio = 1, Importe = 1, PrecioNeto = 1"));
        c.ExecuteDirect(QStringLiteral("UPDATE TraspasosProductosLin SET Precio = 1, Importe = 1, PrecioNeto = 1"));
        c.ExecuteDirect(QStringLiteral("UPDATE Movimientos SET CosteMedio = 0, Stock = 0, Recalcular = 1"));
    });
    // On PostgreSQL the rows those updates left behind are cleared, as the
    // server's own vacuum would have them cleared in a company's database:
    // each side starts from the same table, not from one carrying the old
    // versions of every row of every run before it.
    if (c.Backend() == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = CachedBenchDatabase(backend, kBase, &Llenar);
    if (!db.error.empty()) {
        state.SkipWithError(db.error.c_str());
        return nullptr;
    }
    SetUpBenchSession(db);
    return &db;
}

std::unique_ptr<stock::TqzRecalcularCostes> Recalculo(TkxConnection& c)
{
    auto r = std::make_unique<stock::TqzRecalcularCostes>(nullptr, &c);
    r->DebugLogPath = BenchFolder().filePath(QStringLiteral("Debug Recalculo.Log"));
    return r;
}

// The baseline: one ordered pass, the running average, prepared updates,
// a commit per product and warehouse, the lines re-priced.
int64_t RecalcularRaw(TBenchDatabase& db)
{
    TRawConnection raw(db.params.Backend, db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.schema);
    TRawPrepared leer(raw, QStringLiteral("SELECT Numero, Producto, Almacen, Tipo, Origen, Unidades, PrecioNeto, CosteMedio, Stock, "
                                          "Recalcular, Documento, DocumentoLin FROM Movimientos WHERE Empresa = 1 "
                                          "ORDER BY Producto, Almacen, Fecha, Tipo, Origen, Numero"));
    TRawPrepared mov(raw, QStringLiteral("UPDATE Movimientos SET CosteMedio = :C, Stock = :S, Recalcular = 0 WHERE Empresa = 1 AND Numero = :N"));
    TRawPrepared diario(raw, QStringLiteral("UPDATE DiarioMovProductosLin SET Precio = :P, Importe = :I, PrecioNeto = :Q "
                                            "WHERE Empresa = 1 AND CodDiario = :D AND Numero = :N AND Linea = :L"));
    TRawPrepared traspaso(raw, QStringLiteral("UPDATE TraspasosProductosLin SET Precio = :P, Importe = :I, PrecioNeto = :Q "
                                              "WHERE Empresa = 1 AND Numero = :N AND Linea = :L"));
    int64_t escritos = 0;
    leer.Execute();
    QString clave;
    Money stock, coste;
    bool abierta = false;
    while (leer.Next()) {
        const QString k = leer.Text(1) + u'\t' + leer.Text(2);
        if (k != clave) {
            if (abierta) raw.Exec(QStringLiteral("COMMIT"));
            raw.Exec(QStringLiteral("BEGIN"));
            abierta = true;
            clave = k;
            stock = coste = Money();
        }
        const int tipo = int(leer.Int(3)), origen = int(leer.Int(4));
        const Money unidades = leer.Amount(5), precio = leer.Amount(6);
        if (tipo != 0) stock -= unidades;
        else {
            if (!(origen == 1 && unidades < Money())) coste = stock::costes::CosteMedioPonderado(stock, coste, unidades, precio);
            stock += unidades;
        }
        const bool linea = (origen == 0 || origen == 1 || (origen == 2 && tipo == 1));
        if (linea && !stock::TqzRecalcularCostes::SameCoste(precio, coste)) {
            TRawPrepared& u = origen == 2 ? traspaso : diario;
            u.Bind(0, coste);
            u.Bind(1, coste);
            u.Bind(2, coste);
            if (origen == 2) {
                u.Bind(3, leer.Text(10));
                u.Bind(4, int(leer.Int(11)));
            } else {
                u.Bind(3, origen);
                u.Bind(4, leer.Text(10));
                u.Bind(5, int(leer.Int(11)));
            }
            u.Execute();
            ++escritos;
            continue;
        }
        if (!stock::TqzRecalcularCostes::SameCoste(coste, Money::FromDouble(leer.Double(7))) || leer.Amount(8) != stock || leer.Int(9) != 0) {
            mov.Bind(0, Variant(coste.ToDouble()));
            mov.Bind(1, stock);
            mov.Bind(2, leer.Int(0));
            mov.Execute();
            ++escritos;
        }
    }
    if (abierta) raw.Exec(QStringLiteral("COMMIT"));
    return escritos;
}

void BM_Recalc(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    int64_t modificados = 0, raw = 0;
    const std::vector<double> t = RunAlternating(
        state, SideWithSetUp("RecalcRaw", [&] { Estropear(*db->conn); }, [&] { raw = RecalcularRaw(*db); }),
        SideWithSetUp("Recalc", [&] { Estropear(*db->conn); },
                      [&] {
                          auto r = Recalculo(*db->conn);
                          r->Execute(1, true);
                          modificados = r->Modificados;
                      }),
        false);
    if (modificados == 0 || raw == 0) state.SkipWithError("nothing written");
    state.counters["modificados"] = double(modificados);
    state.counters["raw_escritos"] = double(raw);
    if (t.size() == 2 && t[0] > 0) state.counters["ratio"] = t[1] / t[0];
}

void BM_RecalcAgain(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    Recalculo(*db->conn)->Execute(1, true);
    int64_t modificados = -1;
    RunAlone(
        state,
        [&] {
            auto r = Recalculo(*db->conn);
            r->Execute(1, true);
            modificados = r->Modificados;
        },
        "again_ms");
    if (modificados != 0) state.SkipWithError("a second run wrote rows");
}

void BM_RecalcPending(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    Recalculo(*db->conn)->Execute(1, true);
    std::vector<double> times;
    int64_t procesados = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // The 10 purchases in A0 and A1 of each of 50 products: 1,000.
        db->conn->ExecuteDirect(QStringLiteral("UPDATE Movimientos SET PrecioNeto = PrecioNeto + 1 WHERE Empresa = 1 AND "
                                               "Almacen IN ('A0', 'A1') AND Origen = 4 AND Producto < '%1'")
                                    .arg(Producto(std::min(kProductos, 50))));
        state.ResumeTiming();
        auto r = Recalculo(*db->conn);
        r->Execute(1, false);
        procesados = r->Procesados;
    }
    state.counters["procesados"] = double(procesados);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    BenchInitialize(&argc, argv);
    const int n = 1000000;
    for (const auto& [nombre, backend] : {std::pair{"sqlite", TkxBackend::SQLite}, std::pair{"postgresql", TkxBackend::PostgreSQL}}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        benchmark::RegisterBenchmark((std::string("Recalc/") + nombre + Sufijo(n)).c_str(), BM_Recalc, backend)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(2));
        benchmark::RegisterBenchmark((std::string("RecalcAgain/") + nombre + Sufijo(n)).c_str(), BM_RecalcAgain, backend)
            ->UseManualTime()
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(2));
        benchmark::RegisterBenchmark((std::string("RecalcPending/") + nombre + Sufijo(1000)).c_str(), BM_RecalcPending, backend)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(3));
    }
    BenchRunSpecified();
    ClearBenchDatabases(kBase);
    std::printf("Targets: Recalc within 3 x RecalcRaw, under 60 s on SQLite and 120 s on PostgreSQL; RecalcAgain under 20 s; "
                "RecalcPending under 1 s.\n");
    return BenchExitCode();
}
