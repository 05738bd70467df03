// The balances read from the summary tables, on SQLite and PostgreSQL. The
// input, built before any clock and kept for the program's run: two
// companies, each with 100,000 posted entries of 10 lines (1,000,000 lines)
// in the fiscal year 2026, spread over the 12 months, over 2,000
// sub-accounts of 8 digits under a chart of 5 levels (100 accounts of 4
// digits with 20 sub-accounts each) and 10 centres. Lines and headers are
// written in bulk before the summary table exists; the table then comes
// with its triggers and its first filling by one grouped statement.
// - TrialBalance/<backend>/1000000: TNURSaldosCuentas::Calcular of company 1
//   for 2026, all levels, periods 0 to 99, read from the summary tables
//   (the sums per sub-account and period, no centre or project being
//   filtered), then every account of the chart (groups and sub-accounts)
//   looked up; in turn with its baseline RawSums, the same sums read from
//   the same summary rows by one bare statement through sqlite3 or libpq,
//   and with RawLines (reported), the same sums by one GROUP BY over the
//   lines joined to their headers, bare too. The three sides' sums are
//   compared once, before the clock.
// - CurrentBalance/<backend>/1000000: TNURSaldoActualSubCuenta::GetSaldo of
//   one sub-account over the open years, a different sub-account each time.
// - Rebuild/<backend>/1000000: RegenerarVistasSaldos (it rebuilds the table
//   of both companies: 2,000,000 lines).
// - Widen/<backend>/1000000: the sub-accounts of company 1 widened from 8 to
//   10 digits (TNURAmpliarLongSubcuentas, one transaction), once; the
//   database is dropped afterwards. "ms/sub-account" is the time per
//   sub-account.
// - PostWithSums/<backend>/10000 and PostWithoutSums/<backend>/10000: the
//   10,000-invoice posting of bench_posting (TpuAsiento::AsentarFacturas,
//   one transaction, no diagnosis) into its database as the program makes
//   it, and into a second one whose summary triggers the benchmark dropped
//   after filling it; the written tables are put back from copies before
//   each iteration, outside the clock.
// The ratios of the targets are printed at the end. KX_BALANCES_ITERATIONS
// sets the iterations of the posting and rebuild cases (3).
#include "accounting/accountingLibrary.h"
#include "accounting/accountingSchema.h"
#include "accounting/nurSaldos.h"
#include "accounting/qzZEVPlanContable.h"
#include "accounting/zevSubcuentasSaldos.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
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

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchBalancesDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QHash>

#include <chrono>
#include <cstdio>
#include <random>
#include <set>
#include <vector>

namespace {

using namespace kxBenchSaldos;

const int kFacturas = BenchSize(10000, 100);
const QString kSaldos = QStringLiteral("balances");
const QString kConSumas = QStringLiteral("postsums");
const QString kSinSumas = QStringLiteral("postnosums");

int Iteraciones()
{
    return qEnvironmentVariableIsEmpty("KX_BALANCES_ITERATIONS")
               ? 3
               : std::max(1, qEnvironmentVariableIntValue("KX_BALANCES_ITERATIONS"));
}

TBenchDatabase* BaseSaldos(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kSaldos, &RellenarSaldos);
    if (!db) return nullptr;
    PrepararSesion();
    SetUpBenchSession(*db);
    return db;
}

struct TSumas {
    Money Debe, Haber;
    bool operator==(const TSumas& o) const { return Debe == o.Debe && Haber == o.Haber; }
};

// Every account of the chart looked up in the trial balance: the sums of
// the accounts found, to compare and to keep the work from being dropped.
QHash<QString, TSumas> Buscar(accounting::TNURSaldosCuentas& saldos)
{
    QHash<QString, TSumas> out;
    for (const QString& cuenta : Plan())
        if (saldos.Buscar(cuenta)) out.insert(cuenta, {saldos.Debe(), saldos.Haber()});
    return out;
}

QHash<QString, TSumas> TrialBalanceRun(accounting::TNURSaldosCuentas& saldos)
{
    saldos.Calcular(1, kEjercicio, 0, 99, QString(), QString(), false, QString(), QString());
    return Buscar(saldos);
}

// The sums of the lines (RawLines): the year's posted entries' lines summed
// per sub-account in one pass, then per prefix of 1 to 6 characters. The
// headers come first and their lines by the primary key (CROSS JOIN keeps
// that order on SQLite, where the planner otherwise walks the lines by
// their account index and takes over ten times as long).
QString SqlLineas(const TkxDialect& d)
{
    QStringList partes;
    for (int n = 1; n <= 6; ++n)
        partes << QStringLiteral("SELECT substr(Cuenta, 1, %1) AS Cuenta, Debe, Haber FROM s").arg(n);
    partes << QStringLiteral("SELECT Cuenta, Debe, Haber FROM s");
    return QStringLiteral("WITH s AS (SELECT l.Cuenta AS Cuenta, %3 AS Debe, %4 AS Haber "
                          "FROM ZEVAsientosCab c CROSS JOIN ZEVAsientosLin l "
                          "WHERE c.Empresa = 1 AND c.Ejercicio = %1 AND c.Estado = 1 AND c.Mes BETWEEN 0 AND 99 "
                          "AND l.Empresa = c.Empresa AND l.Ejercicio = c.Ejercicio AND l.Numero = c.Numero "
                          "GROUP BY l.Cuenta) "
                          "SELECT Cuenta, %5 AS Debe, %6 AS Haber FROM (%2) t GROUP BY Cuenta ORDER BY Cuenta")
        .arg(kEjercicio)
        .arg(partes.join(QStringLiteral(" UNION ALL ")), d.SumMoney(QStringLiteral("l.Debe")), d.SumMoney(QStringLiteral("l.Haber")),
             d.SumMoney(QStringLiteral("Debe")), d.SumMoney(QStringLiteral("Haber")));
}

// The same sums read from the same summary rows as the trial balance reads
// them (RawSums): the rows of the company's posted year summed per
// sub-account, then per prefix of 1 to 6 characters.
QString SqlResumen(const TkxDialect& d)
{
    QStringList partes;
    for (int n = 1; n <= 6; ++n) partes << QStringLiteral("SELECT substr(Cuenta, 1, %1) AS Cuenta, Debe, Haber FROM s").arg(n);
    partes << QStringLiteral("SELECT Cuenta, Debe, Haber FROM s");
    return QStringLiteral("WITH s AS (SELECT %1 AS Cuenta, %2 AS Debe, %3 AS Haber FROM %4 S "
                          "WHERE S.Empresa = :E AND S.Ejercicio = :J AND S.Estado = 1 AND S.Mes BETWEEN 0 AND 99 GROUP BY %1) "
                          "SELECT Cuenta, %5 AS Debe, %6 AS Haber FROM (%7) t GROUP BY Cuenta ORDER BY Cuenta")
        .arg(accounting::CuentaSaldosIndexada(QStringLiteral("S")), d.SumMoney(QStringLiteral("S.Debe")),
             d.SumMoney(QStringLiteral("S.Haber")), accounting::TablaSaldosMes(), d.SumMoney(QStringLiteral("Debe")),
             d.SumMoney(QStringLiteral("Haber")), partes.join(QStringLiteral(" UNION ALL ")));
}

// The accounts of the chart in `sumas`, as the trial balance looks them up.
QHash<QString, TSumas> DelPlan(const QHash<QString, TSumas>& sumas)
{
    QHash<QString, TSumas> out;
    for (const QString& cuenta : Plan()) {
        const auto it = sumas.constFind(cuenta);
        if (it != sumas.constEnd()) out.insert(cuenta, *it);
    }
    return out;
}

// Runs `run` every iteration, timed; its median is noted under `caso`.
template <class F>
void Medir(benchmark::State& state, const std::string& caso, F&& run)
{
    std::vector<double> tiempos;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        run();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    Anotar(caso, tiempos);
}

// A bare statement's sums (account, debit, credit), through the client
// library, looked up for every account of the chart.
QHash<QString, TSumas> RawRun(kxBenchRaw::TRawStatement& st)
{
    QHash<QString, TSumas> sumas;
    st.Run([&] { sumas.insert(st.Text(0), {st.Amount(1), st.Amount(2)}); });
    return DelPlan(sumas);
}

// TrialBalance and its baselines in turn: the same sums read from the same
// summary rows by one bare statement through sqlite3 or libpq (RawSums),
// the trial balance, and the lines' GROUP BY through the bare library too
// (RawLines, reported). The three sides' sums are compared once, before
// the clock.
void TrialBalance(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseSaldos(state, backend);
    if (!db) return;
    const QString where = backend == TkxBackend::SQLite ? db->params.Database : db->params.Schema;
    const TkxDialect& d = db->conn->Dialect();
    kxBenchRaw::TRawStatement resumen(backend, where, SqlResumen(d), {Variant(1), Variant(kEjercicio)});
    kxBenchRaw::TRawStatement lineas(backend, where, SqlLineas(d), {});
    accounting::TNURSaldosCuentas saldos(nullptr, db->conn.get());
    const QHash<QString, TSumas> esperado = RawRun(lineas);
    if (esperado.size() != static_cast<qsizetype>(Plan().size()) || RawRun(resumen) != esperado ||
        TrialBalanceRun(saldos) != esperado)
        return state.SkipWithError("the trial balance, the summary's and the lines' sums differ");
    int64_t cuentas = 0;
    const std::string b = NombreMotor(backend);
    const std::vector<TBenchSide> lados{TimedSide("RawSums/" + b, [&] { cuentas += RawRun(resumen).size(); }),
                                        TimedSide("TrialBalance/" + b, [&] { cuentas += TrialBalanceRun(saldos).size(); }),
                                        TimedSide("RawLines/" + b, [&] { cuentas += RawRun(lineas).size(); })};
    std::vector<std::vector<double>> tiempos(lados.size());
    std::vector<TBenchSide> anotados;
    for (size_t i = 0; i < lados.size(); ++i)
        anotados.push_back({lados[i].Name, [&, i](TBenchClock& clock) {
                                lados[i].Run(clock);
                                tiempos[i].push_back(clock.Seconds());
                            }});
    RunInTurn(state, anotados, true);
    for (size_t i = 0; i < lados.size(); ++i) {
        // The warm-up's run is not counted.
        if (!tiempos[i].empty()) tiempos[i].erase(tiempos[i].begin());
        Anotar(lados[i].Name, tiempos[i]);
    }
    state.counters["median_ms"] = Medidas()["TrialBalance/" + b] * 1e3;
    benchmark::DoNotOptimize(cuentas);
}

void CurrentBalance(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseSaldos(state, backend);
    if (!db) return;
    accounting::TNURSaldoActualSubCuenta saldo(nullptr, db->conn.get());
    // Once, before the clock: one sub-account against its lines.
    Money debe, haber;
    const QString primera = Subcuentas().front();
    saldo.GetSaldo(1, primera, debe, haber);
    const TkxDialect& d = db->conn->Dialect();
    const TFilas f = Leer(*db->conn, QStringLiteral("SELECT %2, %3 FROM ZEVAsientosLin WHERE Empresa = 1 AND Cuenta = '%1'")
                                         .arg(primera, d.SumMoney(QStringLiteral("Debe")), d.SumMoney(QStringLiteral("Haber"))));
    if (debe != f.Filas.front()[0].ToMoney() || haber != f.Filas.front()[1].ToMoney() || debe == Money())
        return state.SkipWithError("the current balance differs from the lines' sums");
    size_t i = 0;
    Money total;
    Medir(state, "CurrentBalance/" + NombreMotor(backend), [&] {
        saldo.GetSaldo(1, Subcuentas()[i++ % Subcuentas().size()], debe, haber);
        total += debe - haber;
    });
    benchmark::DoNotOptimize(total);
}

void Rebuild(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseSaldos(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const QString suma = QStringLiteral("SELECT SUM(Apuntes) FROM ZEVSubcuentasSaldos");
    std::vector<double> tiempos;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        accounting::RegenerarVistasSaldos(c);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (Contar(c, suma) != 2LL * kAsientos * kLineasAsiento) return state.SkipWithError("the rebuild lost lines");
        // The rows it replaced go before the next case reads the table.
        if (backend == TkxBackend::PostgreSQL) c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE ZEVSubcuentasSaldos"));
        else c.ExecuteDirect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    Anotar("Rebuild/" + NombreMotor(backend), tiempos);
}

void Widen(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseSaldos(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    std::vector<double> tiempos;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        accounting::TNURAmpliarLongSubcuentas ampliar(nullptr, &c);
        ampliar.Execute(1, 8, 10);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin WHERE Empresa = 1 AND LENGTH(Cuenta) = 10")) !=
                int64_t(kAsientos) * kLineasAsiento ||
            Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVSubcuentasSaldos WHERE Empresa = 1 AND LENGTH(Cuenta) <> 10")) != 0)
            return state.SkipWithError("the widening left lines or sums of 8 digits");
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    state.counters["ms/sub-account"] = BenchMedian(tiempos) * 1e3 / kSubcuentas;
    Anotar("Widen/" + NombreMotor(backend), tiempos);
    // The company's codes are widened now: the next case builds the input again.
    SetMainConnection(nullptr);
    BenchDatabases().erase({kSaldos, int(backend)});
}

// ---------------------------------------------------------------- posting

// The tables a posting run writes, put back before each iteration, and
// those whose rows it adds.
const QStringList kTablasEscritas = {
    QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasCab"),
    QStringLiteral("ZEVFacturasIVA"), QStringLiteral("ZEVCuentas"),     QStringLiteral("ZEVEjercicios"),
    QStringLiteral("FacturasVentas"), QStringLiteral("Efectos"),
};
const QStringList kTablasNuevas = {
    QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasCab"),
    QStringLiteral("ZEVFacturasIVA"), QStringLiteral("ZEVSubcuentasSaldos"),
};

const QList<TkxTableDecl>& Declaradas()
{
    static const QList<TkxTableDecl> todas = Tablas(true);
    return todas;
}

// The summary triggers, as zevSubcuentasSaldos.cpp names them.
void QuitarDisparadores(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    if (db.params.Backend == TkxBackend::SQLite) {
        for (const char* n : {"LinI", "LinD", "LinU", "CabI", "CabD", "CabU"})
            c.ExecuteDirect(QStringLiteral("DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_%1").arg(QLatin1String(n)));
    } else {
        for (const char* n : {"LinI", "LinD", "LinU"})
            c.ExecuteDirect(QStringLiteral("DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_%1 ON ZEVAsientosLin").arg(QLatin1String(n)));
        for (const char* n : {"CabID", "CabU"})
            c.ExecuteDirect(QStringLiteral("DROP TRIGGER IF EXISTS ZEVSubcuentasSaldos_%1 ON ZEVAsientosCab").arg(QLatin1String(n)));
    }
}

// The tables put back from their copies: the input holds no entry, so the
// summary table is emptied. The triggers are off while the rows go (one
// statement instead of the triggers' work per row) and, in the database
// with the sums kept, made again afterwards as the table's declaration
// makes them.
void Restaurar(TBenchDatabase& db, bool conSumas)
{
    TkxConnection& c = *db.conn;
    QuitarDisparadores(db);
    RestaurarTablas(db, Declaradas(), kTablasEscritas, QStringLiteral("kxb0_"), {QStringLiteral("ZEVSubcuentasSaldos")});
    if (conSumas)
        for (const QString& sql : accounting::SubcuentasSaldosStatements(c.Dialect())) c.ExecuteDirect(sql);
    if (db.params.Backend == TkxBackend::SQLite) return;
    // As bench_posting: the input tables vacuumed and analysed again; the
    // journal's and the summary's keep the statistics (and the size) of a
    // posted month, as a company's have them. Vacuumed empty, the plans the
    // triggers keep for the session read the lines by a scan.
    for (const QString& t : kTablasEscritas)
        if (!kTablasNuevas.contains(t)) c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE %1").arg(t));
}

QStringList Facturas(TkxConnection& c)
{
    QStringList out;
    for (const VariantList& f : Leer(c, QStringLiteral("SELECT Numero FROM FacturasVentas WHERE Empresa = 1 ORDER BY Numero")).Filas)
        out << f.front().ToString();
    return out;
}

std::map<std::pair<bool, int>, QStringList>& FacturasDe()
{
    static std::map<std::pair<bool, int>, QStringList> m;
    return m;
}

void RellenarPosting(TBenchDatabase& db, bool conSumas)
{
    TkxConnection& c = *db.conn;
    PrepararSesion();
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = false;
    SetMainConnection(&c);
    CreateTables(c, Declaradas());
    TSalesInvoicesOptions o;
    o.Facturas = kFacturas;
    o.Clientes = BenchSize(o.Clientes, 20);
    o.NumeroOrden = &sales::OrdenNumeroFactura;
    const TSalesInvoicesFixture fx = KxBuildSalesInvoices(c, o);
    KxAddSalesPostingChart(c, o, fx);
    if (!conSumas) QuitarDisparadores(db);
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
    CopiarTablas(c, Declaradas(), kTablasEscritas, QStringLiteral("kxb0_"));
    QStringList& facturas = FacturasDe()[{conSumas, int(db.params.Backend)}];
    facturas = Facturas(c);
    // On PostgreSQL one run first, for the journal's statistics.
    if (db.params.Backend == TkxBackend::PostgreSQL) {
        {
            sales::TpuAsiento pu(nullptr, &c);
            pu.AsentarFacturas(facturas, nullptr);
        }
        for (const QString& t : kTablasNuevas) {
            c.ExecuteDirect(QStringLiteral("ANALYZE %1").arg(t));
            c.ExecuteDirect(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(t));
        }
    }
    Restaurar(db, conSumas);
}

void Post(benchmark::State& state, TkxBackend backend, bool conSumas)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, conSumas ? kConSumas : kSinSumas,
                                    conSumas ? +[](TBenchDatabase& d) { RellenarPosting(d, true); }
                                             : +[](TBenchDatabase& d) { RellenarPosting(d, false); });
    if (!db) return;
    PrepararSesion();
    masters::RegistroEmpresaActiva().ContableAnaliticaActivada = false;
    SetMainConnection(db->conn.get());
    TkxConnection& c = *db->conn;
    const QStringList& facturas = FacturasDe()[{conSumas, int(backend)}];
    std::vector<double> tiempos;
    for (auto _ : state) {
        Restaurar(*db, conSumas);
        sales::TpuAsiento pu(nullptr, &c);
        const auto t0 = std::chrono::steady_clock::now();
        const QList<sales::TAsientoGenerado> lista = pu.AsentarFacturas(facturas, nullptr);
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        state.SetIterationTime(s);
        tiempos.push_back(s);
        if (lista.size() != kFacturas || Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")) != kFacturas)
            return state.SkipWithError("not every invoice was posted");
        // With the triggers every line is summed; without them none.
        const int64_t lineas = Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin"));
        const int64_t sumadas = Contar(c, QStringLiteral("SELECT SUM(Apuntes) FROM ZEVSubcuentasSaldos"));
        if (sumadas != (conSumas ? lineas : 0)) return state.SkipWithError("the summary table is not as the case says");
    }
    state.counters["median_ms"] = BenchMedian(tiempos) * 1e3;
    state.counters["entries/s"] = kFacturas / BenchMedian(tiempos);
    Anotar((conSumas ? "PostWithSums/" : "PostWithoutSums/") + NombreMotor(backend), tiempos);
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library()});
    const int iteraciones = Iteraciones();
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        const auto reg = [&](const std::string& name, auto fn, int n) {
            auto* r = benchmark::RegisterBenchmark(name.c_str(), fn, backend)->Unit(benchmark::kMillisecond)->UseManualTime();
            if (n > 0) r->Iterations(BenchIterations(n));
        };
        reg("TrialBalance/" + b + "/1000000", &TrialBalance, 20);
        reg("CurrentBalance/" + b + "/1000000", &CurrentBalance, 2000);
        reg("PostWithSums/" + b + "/10000", [](benchmark::State& s, TkxBackend k) { Post(s, k, true); }, iteraciones);
        reg("PostWithoutSums/" + b + "/10000", [](benchmark::State& s, TkxBackend k) { Post(s, k, false); }, iteraciones);
        reg("Rebuild/" + b + "/1000000", &Rebuild, iteraciones);
        // Last of its backend: it changes the input for good.
        reg("Widen/" + b + "/1000000", &Widen, 1);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    const auto& m = Medidas();
    const auto ms = [&](const std::string& k) { return m.count(k) ? m.at(k) * 1e3 : -1.0; };
    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        if (m.count("TrialBalance/" + b))
            std::printf("%-40s %10.2f ms (< 100 ms)\n", ("TrialBalance, " + b).c_str(), ms("TrialBalance/" + b));
        Ratio(("TrialBalance / RawSums, " + b).c_str(), "TrialBalance/" + b, "RawSums/" + b, "reported");
        Ratio(("RawLines / TrialBalance, " + b).c_str(), "RawLines/" + b, "TrialBalance/" + b, "reported");
        if (m.count("CurrentBalance/" + b))
            std::printf("%-40s %10.3f ms (< 1 ms)\n", ("CurrentBalance, " + b).c_str(), ms("CurrentBalance/" + b));
        Ratio(("PostWithSums / PostWithoutSums, " + b).c_str(), "PostWithSums/" + b, "PostWithoutSums/" + b, "<= 1.5");
        if (m.count("Rebuild/" + b))
            std::printf("%-40s %10.2f s  (<= 20 s)\n", ("Rebuild, " + b).c_str(), ms("Rebuild/" + b) / 1e3);
        if (m.count("Widen/" + b))
            std::printf("%-40s %10.2f s  (<= 120 s), %.3f ms per sub-account\n", ("Widen, " + b).c_str(),
                        ms("Widen/" + b) / 1e3, ms("Widen/" + b) / kSubcuentas);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
