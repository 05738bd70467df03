// The issued sales invoices and their delivery notes after the invoicing,
// on SQLite and PostgreSQL. The input, built before any clock: a month of
// 10,000 invoices of 1,000 customers, each of one delivery note of five
// lines, every note invoiced (Estado 2) (the invoice fixture,
// kxSalesInvoicesFixture.h). Every iteration starts from the same rows:
// what a case changes is put back before the clock.
// - History/<backend>/10000: the 10,000 notes moved to history
//   (TpuPasarAHistorico: each note read by key and posted through its data
//   component, 500 notes a transaction).
// - RawHistory/<backend>/10000: the baseline: the same 10,000 state
//   changes, each by one bare prepared UPDATE on the connection, in one
//   transaction.
// The ratios of the targets are printed at the end. KX_INVOICES_ITERATIONS
// sets the iterations of each case (3).
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/puPasarAHistorico.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "support/kxSalesInvoicesFixture.h"

#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

constexpr int kFacturas = 10000;
constexpr int kClientes = 1000;
const QString kNombre = QStringLiteral("invoices");

TSalesInvoicesOptions Opciones()
{
    TSalesInvoicesOptions o;
    o.Facturas = kFacturas;
    o.Clientes = kClientes;
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    return o;
}

struct TEstado {
    QStringList Albaranes; // in number order
    QStringList Facturas;
};
std::map<int, TEstado>& Estados()
{
    static std::map<int, TEstado> e;
    return e;
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, sales::SalesTables());
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(c, Opciones());
    TEstado& e = Estados()[int(db.params.Backend)];
    e.Albaranes = fx.Albaranes;
    e.Facturas = fx.Facturas;
    // What every note the program writes has and the note's component
    // requires, where the fixture leaves it out.
    c.ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Centro = COALESCE(Centro, 'CEN'), "
                                   "FraCliente = COALESCE(FraCliente, VenCliente), Almacen = COALESCE(Almacen, 'ALM'), "
                                   "Cotizacion = COALESCE(Cotizacion, 1) WHERE Empresa = 1"));
    if (db.params.Backend == TkxBackend::PostgreSQL) c.ExecuteDirect(QStringLiteral("ANALYZE"));
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    return db;
}

// Every note invoiced again, as the fixture wrote it.
void NotasFacturadas(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    c.ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = 2 WHERE Empresa = 1"));
    if (db.params.Backend == TkxBackend::PostgreSQL) c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE AlbaranesVentasCab"));
    else c.ExecuteDirect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

bool EnHistorico(TkxConnection& c)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab WHERE Empresa = 1 AND Estado = 3")) == kFacturas;
}

void History(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QStringList& albaranes = Estados()[int(backend)].Albaranes;
    sales::TpuPasarAHistorico paso(nullptr, &c);
    std::vector<double> tiempos;
    for (auto _ : state) {
        NotasFacturadas(*db);
        const auto t0 = std::chrono::steady_clock::now();
        const int movidos = paso.Ejecutar(albaranes);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (movidos != kFacturas || !EnHistorico(c)) return state.SkipWithError("the run did not move every note");
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    Anotar("History/" + NombreMotor(backend), tiempos);
}

// The baseline: one bare prepared UPDATE per note, one transaction.
void RawHistory(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    VariantList numeros;
    for (const QString& n : Estados()[int(backend)].Albaranes) numeros << Variant(n);
    std::vector<double> tiempos;
    for (auto _ : state) {
        NotasFacturadas(*db);
        const auto t0 = std::chrono::steady_clock::now();
        RunInTransaction(c, [&] {
            TkxConnection::Prepared& p =
                c.Prepare(QStringLiteral("UPDATE AlbaranesVentasCab SET Estado = :ESTADO WHERE Empresa = 1 AND Numero = :NUMERO"));
            for (const Variant& n : numeros) {
                p.Statement->Bind(0, Variant(3));
                p.Statement->Bind(1, n);
                p.Statement->Execute();
                p.Statement->Reset();
            }
        });
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (!EnHistorico(c)) return state.SkipWithError("the baseline did not move every note");
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    Anotar("RawHistory/" + NombreMotor(backend), tiempos);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library()});
    const int iteraciones = qEnvironmentVariableIsEmpty("KX_INVOICES_ITERATIONS")
                                ? 3
                                : std::max(1, qEnvironmentVariableIntValue("KX_INVOICES_ITERATIONS"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("History/" + b + "/10000", &History, backend, iteraciones);
        RegistrarCaso("RawHistory/" + b + "/10000", &RawHistory, backend, iteraciones);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    std::printf("\nRatios of this run (median time per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) Objetivo("History", b, 5000);
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return 0;
}
