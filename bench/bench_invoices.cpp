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
// A second database holds one invoice of 50 delivery notes of 20 lines each
// (1,000 lines), invoiced by TpuFacturar before any clock:
// - Open/<backend>/1000: "Factura Ventas" (TqzVE402) on that invoice, from
//   the factory to its first paint offscreen, its lines query included.
// - Rectify/<backend>/1000: the rectifying delivery note of that invoice
//   (TpcAlbaranDesdeFactura, 1,000 lines), committed; the note is deleted
//   again after the clock.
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
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "sales/dmFacturasVentas.h"
#include "sales/pcAlbaranDesdeFactura.h"
#include "sales/puFacturar.h"
#include "sales/puPasarAHistorico.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/qzVE402.h"
#include "sales/ui/salesUiLibrary.h"
#include "support/kxSalesInvoicesFixture.h"

#include "kxBenchSmoke.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>

namespace {

const int kFacturas = BenchSize(10000, 100);
const int kClientes = BenchSize(1000, 10);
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

// The tables of invoices and their notes, on the session of the benchmark.
void CrearTablas(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, sales::SalesTables());
}

// What every note the program writes has and the note's component
// requires, where the fixture leaves it out.
void CompletarAlbaranes(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("UPDATE AlbaranesVentasCab SET Centro = COALESCE(Centro, 'CEN'), "
                                   "FraCliente = COALESCE(FraCliente, VenCliente), Almacen = COALESCE(Almacen, 'ALM'), "
                                   "Cotizacion = COALESCE(Cotizacion, 1) WHERE Empresa = 1"));
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    CrearTablas(db);
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(c, Opciones());
    TEstado& e = Estados()[int(db.params.Backend)];
    e.Albaranes = fx.Albaranes;
    e.Facturas = fx.Facturas;
    CompletarAlbaranes(c);
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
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

// ---------------------------------------------------------------- one big invoice

constexpr int kNotasGrande = 50;
constexpr int kLineasNota = 20;
const QString kNombreGrande = QStringLiteral("invoice1000");
QString& FacturaGrande(TkxBackend backend)
{
    static std::map<int, QString> f;
    return f[int(backend)];
}

// The fixture's 50 notes of one customer (five lines each) with three more
// copies of their lines (20 each), invoiced together.
void RellenarGrande(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    CrearTablas(db);
    TSalesInvoicesOptions o = Opciones();
    o.Facturas = kNotasGrande;
    o.Clientes = 1;
    o.SoloAlbaranes = true;
    o.RetencionCada = 0;
    o.DosEfectosCada = 0;
    o.RecargoCada = 0;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(c, o);
    CompletarAlbaranes(c);
    const int lineas = Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Empresa = 1"));
    if (lineas * (kLineasNota / 5) != kNotasGrande * kLineasNota) throw std::runtime_error("the fixture's notes changed");
    QStringList columnas;
    for (const TkxColumnDecl& col : sales::Table(QStringLiteral("AlbaranesVentasLin")).Columns) columnas << col.Name;
    for (int k = 1; k < kLineasNota / 5; ++k) {
        QStringList origen = columnas;
        origen[columnas.indexOf(QStringLiteral("Linea"))] = QStringLiteral("Linea + %1").arg(k * 1000000);
        c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (%1) SELECT %2 FROM AlbaranesVentasLin "
                                       "WHERE Empresa = 1 AND Linea < 1000000")
                            .arg(columnas.join(u','), origen.join(u',')));
    }
    sales::TpuFacturar pu(nullptr, &c);
    pu.ShowIncidencesAtEnd = false;
    pu.Albaranes = fx.Albaranes;
    pu.FechaFactura = QDate(2026, 3, 31);
    // Dated the month's last day, not today: the restricted-area permission
    // allows it.
    Session().UserRestrictedAreaAccess = true;
    if (!pu.Execute(true)) throw std::runtime_error("the notes were not invoiced");
    FacturaGrande(db.params.Backend) = pu.NumFactura;
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* BaseGrande(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombreGrande, &RellenarGrande);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    SetMainConnection(db->conn.get());
    return db;
}

void Open(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseGrande(state, backend);
    if (!db) return;
    const QString factura = FacturaGrande(backend);
    int filas = 0;
    sales::TqzVE402* w = nullptr;
    Medir(
        state, "Open/" + NombreMotor(backend), {},
        [&] {
            w = dynamic_cast<sales::TqzVE402*>(CreateModule(QStringLiteral("TqzVE402")));
            if (!w) throw std::runtime_error("no invoice window");
            w->Link().InputValue = Variant(factura);
            w->Link().SetInputKind(QStringLiteral("PK"));
            w->ShowModule();
            QApplication::processEvents();
            benchmark::DoNotOptimize(w->grab());
        },
        [&] {
            filas = w->qcLineas->GetQuery()->RecordCount();
            FreeModule(w);
            QApplication::processEvents();
        });
    if (filas != kNotasGrande * kLineasNota) state.SkipWithError("the window did not show the invoice's 1,000 lines");
}

void Rectify(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseGrande(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QString factura = FacturaGrande(backend);
    sales::TpcAlbaranDesdeFactura copia(nullptr, &c);
    QString nota;
    int lineas = 0;
    Medir(
        state, "Rectify/" + NombreMotor(backend), {}, [&] { nota = copia.Crear(factura, 2, true); },
        [&] {
            lineas = Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1' "
                                              "AND Cantidad < 0").arg(nota));
            RunInTransaction(c, [&] {
                c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasLin WHERE Empresa = 1 AND Numero = '%1'").arg(nota));
                c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesVentasCab WHERE Empresa = 1 AND Numero = '%1'").arg(nota));
            });
        });
    if (lineas != kNotasGrande * kLineasNota) state.SkipWithError("the rectifying note did not take the 1,000 lines");
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &sales::UiLibrary()});
    const int iteraciones = qEnvironmentVariableIsEmpty("KX_INVOICES_ITERATIONS")
                                ? 3
                                : std::max(1, qEnvironmentVariableIntValue("KX_INVOICES_ITERATIONS"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("History/" + b + "/10000", &History, backend, iteraciones);
        RegistrarCaso("RawHistory/" + b + "/10000", &RawHistory, backend, iteraciones);
        RegistrarCaso("Open/" + b + "/1000", &Open, backend, std::max(iteraciones, 5));
        RegistrarCaso("Rectify/" + b + "/1000", &Rectify, backend, iteraciones);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nRatios of this run (median time per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        Objetivo("History", b, 5000);
        Objetivo("Open", b, b == "sqlite" ? 150 : 250);
        Objetivo("Rectify", b, 1000);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
