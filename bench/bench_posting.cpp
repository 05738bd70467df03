// Posting a month of sales invoices, on SQLite and PostgreSQL. The input,
// built before any clock: 10,000 invoices of 1,000 customers (the invoice
// fixture's defaults: one delivery note of five lines over two group pairs
// and three VAT rates each, a fifth with withholding, a quarter with two
// bills) with the chart and the fiscal year their posting needs. Every
// iteration starts from the same rows: the tables a run writes are put back
// from copies taken before the clock (outside it).
// - Post/<backend>/10000: TpuAsiento::AsentarFacturas over the 10,000
//   invoices, one transaction, without diagnosis (the run of "Asiento
//   Facturas Ventas").
// - PostDiagnose/<backend>/10000: the same with the engine's diagnosis, as
//   invoicing posts.
// - Bulk/<backend>/10000: the baseline: the rows Post writes (headers,
//   lines, book invoices and bases, the customers' accounts, the counters'
//   last values, invoice states, bill links), read before the clock from a
//   posted copy and written through TkxBulkInserter with set-based UPDATEs
//   in one transaction.
// - Diagnose/<backend>/10000: the drafts of a Post passed to the journal by
//   the draft diagnosis (TqzTraspasoBorradores, the "Directo" of the drafts
//   window).
// - Export/<backend>/10000: the run in the text export mode ("Asientos.txt"
//   in a temporary folder, emptied before each iteration).
// - Concurrent/<backend>/4x2500: four processes (this program started again
//   with "--worker") posting 2,500 invoices each at once, each in its own
//   transaction; the time runs from the first start to the last exit.
// Each case reports "entries/s"; the ratios of the targets are printed at
// the end. KX_POSTING_ITERATIONS sets the iterations of each case (3).
// KX_POSTING_TRACE=<sqlite|postgresql> instead prints the statements of two
// invoices posted in a run (KX_POSTING_DIAG=1: with diagnosis).
#include "accounting/accountingSchema.h"
#include "accounting/qzDiagnosisAsiento.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/dmFacturasVentas.h"
#include "sales/qzAsientoVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "support/kxSalesInvoicesFixture.h"
#include "support/kxTestTrace.h"

#include "kxBenchSmoke.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

namespace {

const int kFacturas = BenchSize(10000, 200);
constexpr int kProgramas = 4;
const QString kNombre = QStringLiteral("posting");

// The tables a posting run writes, put back before each iteration; an
// invoice's list of delivery notes goes with the invoice's row (its key
// cascades), so it is put back after it.
const QStringList kTablasEscritas = {
    QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasCab"),
    QStringLiteral("ZEVFacturasIVA"), QStringLiteral("ZEVCuentas"),     QStringLiteral("ZEVEjercicios"),
    QStringLiteral("FacturasVentas"), QStringLiteral("FacturasVentasAlba"), QStringLiteral("Efectos"),
};
// The tables whose rows a run adds: the baseline inserts them.
const QStringList kTablasNuevas = {
    QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasCab"),
    QStringLiteral("ZEVFacturasIVA"),
};

QString g_self;

// The session every process of the benchmark posts in.
void PrepararSesion()
{
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 7;
    Session().AuditDataChanges = false;
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.ContableSubcuentasLong = 8;
    r.ContableNivelesPC = 5;
    r.Decimales = 2;
}

TSalesInvoicesOptions Opciones()
{
    TSalesInvoicesOptions o;
    o.Facturas = kFacturas;
    o.Clientes = BenchSize(o.Clientes, 20);
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    return o;
}


// The invoices in number order.
QStringList Facturas(TkxConnection& c)
{
    QStringList out;
    for (const VariantList& f : Leer(c, QStringLiteral("SELECT Numero FROM FacturasVentas WHERE Empresa = 1 ORDER BY Numero")).Filas)
        out << f.front().ToString();
    return out;
}

// The declared tables of the written ones.
const QList<TkxTableDecl>& Declaradas()
{
    static const QList<TkxTableDecl> todas = [] {
        QList<TkxTableDecl> t;
        for (const QList<TkxTableDecl>& l : std::initializer_list<QList<TkxTableDecl>>{accounting::AccountingTables(), sales::SalesTables(), portfolio::PortfolioTables()}) t << l;
        return t;
    }();
    return todas;
}

// The columns of a table that a program writes (not the generated ones).
QString Columnas(const QString& tabla) { return ColumnasEscritas(Declaradas(), tabla); }

// Copies of the written tables under a prefix, and their return.
void Copiar(TkxConnection& c, const QString& prefijo) { CopiarTablas(c, Declaradas(), kTablasEscritas, prefijo); }

void Restaurar(TBenchDatabase& db, const QString& prefijo)
{
    RestaurarTablas(db, Declaradas(), kTablasEscritas, prefijo, {QStringLiteral("kxbulk_fv"), QStringLiteral("kxbulk_ef"), QStringLiteral("kxbulk_cu")});
    if (db.params.Backend == TkxBackend::SQLite) return;
    TkxConnection& c = *db.conn;
    // The input tables are vacuumed and analysed again; the journal's tables
    // keep the statistics of a posted month (taken once, autovacuum off for
    // them), as a company's journal has them. Analysed while empty, the
    // reads of the diagnosis plan scans of the whole table (see
    // docs/performance.md); KX_POSTING_EMPTY_STATISTICS=1 measures that.
    const bool vacias = !qEnvironmentVariableIsEmpty("KX_POSTING_EMPTY_STATISTICS");
    for (const QString& t : kTablasEscritas)
        if (vacias || !kTablasNuevas.contains(t)) c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE %1").arg(t));
}

// What the baseline writes, read from a posted copy.
struct TBulk {
    std::map<QString, TFilas> Nuevas;
    TFilas Facturas, Efectos, Cuentas;
    VariantList Contadores; // ContadorAsientos, ContadorFrasCompra, ContadorFrasVenta
};

struct TEstado {
    TBulk Bulk;
    QStringList Facturas;
    int64_t Asientos = 0, Lineas = 0; // of one run
};
std::map<int, TEstado>& Estados()
{
    static std::map<int, TEstado> e;
    return e;
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion();
    SetMainConnection(&c);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, accounting::AccountingTables());
    CreateTables(c, sales::SalesTables());
    const TSalesInvoicesOptions o = Opciones();
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(c, o);
    KxAddSalesPostingChart(c, o, fx);
    // Staging tables of the baseline's set-based updates, with the types of
    // their targets.
    c.ExecuteDirect(QStringLiteral("CREATE TABLE kxbulk_fv AS SELECT Numero, AsientoEjercicio, AsientoNumero "
                                   "FROM FacturasVentas WHERE 1 = 0"));
    c.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX kxbulk_fv_pk ON kxbulk_fv (Numero)"));
    c.ExecuteDirect(QStringLiteral("CREATE TABLE kxbulk_ef AS SELECT Numero, FraContableEjercicio, FraContableLibro, "
                                   "FraContableNumero FROM Efectos WHERE 1 = 0"));
    c.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX kxbulk_ef_pk ON kxbulk_ef (Numero)"));
    CrearIntermediaCuentas(c);
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
    Copiar(c, QStringLiteral("kxb0_"));

    // One run, for the drafts of Diagnose and the rows of the baseline.
    TEstado& e = Estados()[int(db.params.Backend)];
    e.Facturas = Facturas(c);
    {
        sales::TpuAsiento pu(nullptr, &c);
        pu.AsentarFacturas(e.Facturas, nullptr);
    }
    Copiar(c, QStringLiteral("kxb1_"));
    if (db.params.Backend == TkxBackend::PostgreSQL)
        for (const QString& t : kTablasNuevas) {
            c.ExecuteDirect(QStringLiteral("ANALYZE %1").arg(t));
            c.ExecuteDirect(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(t));
        }
    e.Asientos = Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab"));
    e.Lineas = Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin"));
    if (e.Asientos != kFacturas) throw std::runtime_error("the run did not post every invoice");
    for (const QString& t : kTablasNuevas)
        if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM kxb0_%1").arg(t)) != 0)
            throw std::runtime_error("the input holds rows of the run");
    for (const QString& t : kTablasNuevas) e.Bulk.Nuevas[t] = Leer(c, QStringLiteral("SELECT %2 FROM %1").arg(t, Columnas(t)));
    e.Bulk.Facturas = Leer(c, QStringLiteral("SELECT Numero, AsientoEjercicio, AsientoNumero FROM FacturasVentas "
                                             "WHERE Empresa = 1 AND Estado = 3"));
    e.Bulk.Efectos = Leer(c, QStringLiteral("SELECT Numero, FraContableEjercicio, FraContableLibro, FraContableNumero "
                                            "FROM Efectos WHERE Empresa = 1 AND FraContableNumero IS NOT NULL"));
    // The accounts the run rewrote: the customers' (kept in line with them).
    e.Bulk.Cuentas = CuentasClientesEscritas(c);
    e.Bulk.Contadores = ContadoresEjercicio(c, 2026);
    Restaurar(db, QStringLiteral("kxb0_"));
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    if (!db) return nullptr;
    PrepararSesion();
    SetMainConnection(db->conn.get());
    return db;
}

// Entries of company 1 after a run, and whether they are as the first run's.
bool RunCompleta(TBenchDatabase& db, const TEstado& e, bool diario = false)
{
    TkxConnection& c = *db.conn;
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")) != e.Asientos) return false;
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin")) != e.Lineas) return false;
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM FacturasVentas WHERE Estado = 3")) != kFacturas) return false;
    if (diario && Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Estado = 1")) != e.Asientos)
        return false;
    return true;
}

void Informar(benchmark::State& state, const std::string& caso, double segundos, int64_t entradas)
{
    const double media = segundos / static_cast<double>(std::max<int64_t>(1, state.iterations()));
    Medidas()[caso] = media;
    state.counters["entries/s"] = static_cast<double>(entradas) / media;
}

// Post, PostDiagnose and Export: the run of the posting window.
void Run(benchmark::State& state, TkxBackend backend, int modo)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TEstado& e = Estados()[int(backend)];
    QTemporaryDir carpeta;
    double total = 0;
    for (auto _ : state) {
        Restaurar(*db, QStringLiteral("kxb0_"));
        QDir(carpeta.path()).removeRecursively();
        QDir().mkpath(carpeta.path());
        sales::TpuAsiento pu(nullptr, db->conn.get());
        pu.ConDiagnosis = modo == 1;
        if (modo == 2) {
            pu.ModoExportacion = 1;
            pu.CarpetaExportacion = carpeta.path();
        }
        const auto t0 = std::chrono::steady_clock::now();
        const QList<sales::TAsientoGenerado> lista = pu.AsentarFacturas(e.Facturas, nullptr);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        if (lista.size() != kFacturas) return state.SkipWithError("not every invoice was posted");
        if (modo != 2 && !RunCompleta(*db, e, modo == 1)) return state.SkipWithError("the run differs from the first one");
        if (modo == 2 && (Contar(*db->conn, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")) != 0 ||
                          !QFile::exists(QDir(carpeta.path()).filePath(QStringLiteral("Asientos.txt")))))
            return state.SkipWithError("the export wrote no file or posted");
    }
    Informar(state, (modo == 0 ? "Post/" : modo == 1 ? "PostDiagnose/" : "Export/") +
                        NombreMotor(backend),
             total, kFacturas);
}

// The baseline: the same rows written in bulk.
void Bulk(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const TEstado& e = Estados()[int(backend)];
    const TBulk& b = e.Bulk;
    const auto insertar = [&](const QString& tabla, const TFilas& filas) { InsertarFilas(c, tabla, filas); };
    const QString sqlCuentas = SqlActualizarCuentas();
    double total = 0;
    for (auto _ : state) {
        Restaurar(*db, QStringLiteral("kxb0_"));
        const auto t0 = std::chrono::steady_clock::now();
        RunInTransaction(c, [&] {
            for (const QString& t : kTablasNuevas) insertar(t, b.Nuevas.at(t));
            insertar(QStringLiteral("kxbulk_fv"), b.Facturas);
            insertar(QStringLiteral("kxbulk_ef"), b.Efectos);
            insertar(QStringLiteral("kxbulk_cu"), b.Cuentas);
            c.ExecuteDirect(QStringLiteral("UPDATE FacturasVentas SET Estado = 3, AsientoEjercicio = t.AsientoEjercicio, "
                                           "AsientoNumero = t.AsientoNumero FROM kxbulk_fv t "
                                           "WHERE FacturasVentas.Empresa = 1 AND FacturasVentas.Numero = t.Numero"));
            c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET FraContableEjercicio = t.FraContableEjercicio, "
                                           "FraContableLibro = t.FraContableLibro, FraContableNumero = t.FraContableNumero "
                                           "FROM kxbulk_ef t WHERE Efectos.Empresa = 1 AND Efectos.Numero = t.Numero"));
            c.ExecuteDirect(sqlCuentas);
            c.ExecuteDirect(SqlContadoresEjercicio(b.Contadores, 2026));
        });
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        if (!RunCompleta(*db, e)) return state.SkipWithError("the baseline wrote other rows than the run");
    }
    Informar(state, "Bulk/" + NombreMotor(backend), total, kFacturas);
}

// The drafts of a Post to the journal.
void Diagnose(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const TEstado& e = Estados()[int(backend)];
    double total = 0;
    for (auto _ : state) {
        Restaurar(*db, QStringLiteral("kxb1_"));
        const auto t0 = std::chrono::steady_clock::now();
        QList<accounting::TClaveAsiento> claves;
        for (const VariantList& f : Leer(c, QStringLiteral("SELECT Ejercicio, Numero FROM ZEVAsientosCab WHERE Empresa = 1 "
                                                           "AND Estado < 1 ORDER BY Ejercicio, Numero"))
                                        .Filas)
            claves.append({f[0].ToInt(), f[1].ToInt()});
        accounting::TqzTraspasoBorradores traspaso(nullptr, &c);
        const int errores = traspaso.ProcesarTodos(claves);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        if (errores != 0 || claves.size() != kFacturas || !RunCompleta(*db, e, true))
            return state.SkipWithError("the drafts did not all pass to the journal");
    }
    Informar(state, "Diagnose/" + NombreMotor(backend), total, kFacturas);
}

// Four programs at once.
void Concurrent(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const TEstado& e = Estados()[int(backend)];
    const QString nombre = backend == TkxBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
    const QString donde = backend == TkxBackend::SQLite ? db->params.Database : db->params.Schema;
    const int porPrograma = kFacturas / kProgramas;
    double total = 0;
    for (auto _ : state) {
        Restaurar(*db, QStringLiteral("kxb0_"));
        std::vector<std::unique_ptr<QProcess>> programas;
        const auto t0 = std::chrono::steady_clock::now();
        for (int p = 0; p < kProgramas; ++p) {
            programas.push_back(std::make_unique<QProcess>());
            programas.back()->setProcessChannelMode(QProcess::ForwardedErrorChannel);
            programas.back()->start(g_self, {QStringLiteral("--worker"), nombre, donde,
                                             e.Facturas.mid(p * porPrograma, porPrograma).join(u',')});
        }
        bool fallo = false;
        for (auto& w : programas)
            if (!w->waitForFinished(-1) || w->exitStatus() != QProcess::NormalExit || w->exitCode() != 0) fallo = true;
        if (fallo) return state.SkipWithError("a posting program failed");
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        total += s;
        if (!RunCompleta(*db, e)) return state.SkipWithError("the programs did not post every invoice");
        // Numbers 2 .. 10,001 each once.
        if (Contar(*db->conn, QStringLiteral("SELECT COUNT(DISTINCT Numero) FROM ZEVAsientosCab WHERE Numero BETWEEN 2 AND %1")
                                  .arg(kFacturas + 1)) != kFacturas)
            return state.SkipWithError("the entry numbers have gaps");
    }
    Informar(state, "Concurrent/" + nombre.toStdString(), total, kFacturas);
}

// The program one posting process runs: its invoices in one run.
int Worker(const QStringList& args)
{
    PrepararSesion();
    TkxConnection c;
    c.SetLockTimeout(600000);
    c.SetServer(QString());
    c.SetPort(0);
    c.SetUserName(QString());
    c.SetDatabase(QString());
    if (args[0] == QLatin1String("postgresql")) {
        c.SetBackend(TkxBackend::PostgreSQL);
        c.SetSchema(args[1]);
    } else {
        c.SetBackend(TkxBackend::SQLite);
        c.SetDatabase(args[1]);
    }
    c.Open();
    SetMainConnection(&c);
    sales::TpuAsiento pu(nullptr, &c);
    pu.AsentarFacturas(args[2].split(u','), nullptr);
    SetMainConnection(nullptr);
    return 0;
}


} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library()});
    if (argc >= 2 && std::strcmp(argv[1], "--worker") == 0) {
        try {
            return Worker(app.arguments().mid(2));
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    g_self = QCoreApplication::applicationFilePath();
    if (!qEnvironmentVariableIsEmpty("KX_POSTING_TRACE")) {
        TBenchDatabase& db = CachedBenchDatabase(qEnvironmentVariable("KX_POSTING_TRACE") == QLatin1String("postgresql") ? TkxBackend::PostgreSQL : TkxBackend::SQLite, kNombre, &Rellenar);
        PrepararSesion();
        SetMainConnection(db.conn.get());
        sales::TpuAsiento pu(nullptr, db.conn.get());
        pu.ConDiagnosis = qEnvironmentVariableIsSet("KX_POSTING_DIAG");
        const QStringList f = Estados()[int(db.params.Backend)].Facturas;
        pu.AsentarFacturas(f.mid(0, 5), nullptr);
        TkxTraceCapture cap;
        pu.AsentarFacturas(f.mid(5, 2), nullptr);
        for (const QString& l : cap.Lines) std::printf("%s\n", qPrintable(l));
        SetMainConnection(nullptr);
        BenchDatabases().clear(); // the server schema goes now, while the program stands
        return 0;
    }
    const int iteraciones = qEnvironmentVariableIsEmpty("KX_POSTING_ITERATIONS")
                                ? 3
                                : std::max(1, qEnvironmentVariableIntValue("KX_POSTING_ITERATIONS"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        // A case that throws is skipped with the error's text, and the
        // next one runs.
        const auto reg = [&](const std::string& name, void (*fn)(benchmark::State&, TkxBackend)) {
            RegistrarCaso(name, fn, backend, iteraciones);
        };
        reg("Post/" + b + "/10000", [](benchmark::State& s, TkxBackend k) { Run(s, k, 0); });
        reg("PostDiagnose/" + b + "/10000", [](benchmark::State& s, TkxBackend k) { Run(s, k, 1); });
        reg("Bulk/" + b + "/10000", &Bulk);
        reg("Diagnose/" + b + "/10000", &Diagnose);
        reg("Export/" + b + "/10000", [](benchmark::State& s, TkxBackend k) { Run(s, k, 2); });
        reg("Concurrent/" + b + "/4x2500", &Concurrent);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nRatios of this run (mean time per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        Ratio(("Post / Bulk, " + b).c_str(), "Post/" + b, "Bulk/" + b, "<= 15");
        Ratio(("PostDiagnose / Post, " + b).c_str(), "PostDiagnose/" + b, "Post/" + b, "<= 1.5");
        Ratio(("Export / Post, " + b).c_str(), "Export/" + b, "Post/" + b, "<= 1");
        Ratio(("Concurrent / Post (time), " + b).c_str(), "Concurrent/" + b, "Post/" + b,
              "<= 1: as many entries/s as one program");
        if (Medidas().count("Diagnose/" + b))
            std::printf("%-44s %8.2f s (%s)\n", ("Diagnose, " + b).c_str(), Medidas().at("Diagnose/" + b),
                        b == "sqlite" ? "<= 10 s" : "<= 20 s");
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
