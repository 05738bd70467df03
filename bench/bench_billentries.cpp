// The collection and payment entries of the portfolio of bills, on SQLite
// and PostgreSQL. The input, built before any clock by the bills fixture
// with its defaults (KxBuildBills): 5,000 bills to collect of 1,000
// customers and 5,000 bills to pay of 500 suppliers, each of its own book
// invoice (every second one cash-basis), with the bank "B1", the chart and
// the fiscal year; analytics off, so every entry is checked by the engine's
// diagnosis and goes to the journal, as the program posts them. Every
// iteration starts from the same rows: the tables a run writes are put
// back from copies taken before the clock (outside it).
// - Remittance/<backend>/5000: TAsientoCobro::Contabilizar of a collection
//   remittance of the 5,000 bills to collect, one transaction: one entry of
//   10,001 lines (a credit per bill, two VAT lines per cash-basis bill, the
//   bank's debit) and 2,500 cash-basis movements.
// - Payments/<backend>/5000: TAsientoPago::Contabilizar of the 5,000 bills
//   to pay without a payment run, one transaction: one entry of 15,000
//   lines (the bank credited per bill) and 2,500 movements.
// - Undo/<backend>/5000: TAsientoCobro::Anular of the remittance, one
//   transaction: its movements deleted, the bills unlinked, the entry
//   deleted. Its input, the posted remittance, is a copy made before the
//   clock.
// - Bulk/<backend>/5000: the baseline: the rows Remittance writes (the
//   entry's header and lines, the movements, the customers' accounts, the
//   year's counter, the bills' links to their movements), read before the
//   clock from a posted copy and written straight on sqlite3 or libpq
//   (kxBenchRaw.h) in one transaction: a prepared INSERT per row on
//   SQLite, COPY on PostgreSQL, then set-based UPDATEs from staging tables.
// The four run in turn in one case per backend (Entries/<backend>/5000,
// kxBenchAlternate.h), each from its own input put back before it; each
// side's median and its ratios are reported, and printed at the end with
// the time per bill. KX_BILLENTRIES_ITERATIONS sets the iterations (3).
// KX_BILLENTRIES_TRACE=<sqlite|postgresql> instead prints, for
// each of Remittance, Payments and Undo, the statements of one run with how
// many times each ran.
#include "accounting/accountingSchema.h"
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
#include "purchases/purchasesSchema.h"
#include "sales/salesSchema.h"
#include "support/kxBillsFixture.h"
#include "support/kxTestTrace.h"
#include "treasury/qzAsientoCarteraPagos.h"
#include "treasury/qzAsientoCarteraVentas.h"
#include "treasury/treasuryLibrary.h"

#include "kxBenchBillsDb.h"
#include "kxBenchSmoke.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <algorithm>

#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>
#include <vector>

namespace {

const int kEfectos = BenchSize(5000, 100);
const QString kNombre = QStringLiteral("billentries");

// What the fixture's defaults give, worked out from its description: every
// second invoice is cash-basis, so 2,500 bills of each portfolio move VAT.
// A remittance: a line per bill, two per cash-basis bill, the bank's.
// Single payments: a line per bill and the bank's, two per cash-basis bill.
const int kCaja = kEfectos / 2;
const int kLineasRemesa = kEfectos + 2 * kCaja + 1;
const int kLineasPagos = 2 * kEfectos + 2 * kCaja;

// The tables a collection, payment or undo writes, put back before each
// iteration.
const QStringList kTablasEscritas = {
    QStringLiteral("ZEVAsientosCab"),     QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasIVACaja"),
    QStringLiteral("ZEVCuentas"),         QStringLiteral("ZEVEjercicios"),  QStringLiteral("Efectos"),
};
// What a collection writes on each bill it links to its movement: the link
// and the bill's stamp (its save's time and user); the baseline's staging
// table holds these with the bill's number.
const QString kColumnasEfectos = QStringLiteral("Numero, FraContableIVACajaLinea, FechaActualizado, Operador");
// The tables whose rows a collection adds: the baseline inserts them.
const QStringList kTablasNuevas = {
    QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"), QStringLiteral("ZEVFacturasIVACaja"),
};

// The session the entries are posted in: company 1 of two money decimals,
// analytics and the SII off.
void PrepararSesion()
{
    Session().CurrentCompany = 1;
    Session().CurrentUserNumber = 7;
    Session().AuditDataChanges = false;
    KxBenchBillsCompany();
}


// The declared tables of the written ones.
const QList<TkxTableDecl>& Declaradas()
{
    static const QList<TkxTableDecl> todas = [] {
        QList<TkxTableDecl> t;
        for (const QList<TkxTableDecl>& l : std::initializer_list<QList<TkxTableDecl>>{accounting::AccountingTables(), portfolio::PortfolioTables()}) t << l;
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
    RestaurarTablas(db, Declaradas(), kTablasEscritas, prefijo, {QStringLiteral("kxbulk_ef"), QStringLiteral("kxbulk_cu")});
    if (db.params.Backend == TkxBackend::SQLite) return;
    TkxConnection& c = *db.conn;
    // The input tables are vacuumed and analysed again; the tables a
    // collection adds rows to keep the statistics of a posted remittance
    // (taken once, autovacuum off for them), as a company's books have them.
    for (const QString& t : kTablasEscritas)
        if (!kTablasNuevas.contains(t)) c.ExecuteDirect(QStringLiteral("VACUUM ANALYZE %1").arg(t));
}

// What the baseline writes, read from a posted copy.
struct TBulk {
    std::vector<kxBenchRaw::TRawRows> Filas; // the new rows, then the staging tables'
    VariantList Contadores;                  // ContadorAsientos, ContadorFrasCompra, ContadorFrasVenta
};

struct TEstado {
    TBulk Bulk;
    TBillsFixture Efectos;
    accounting::TAsientoContabilizado Remesa; // the remittance of the posted copy
};
std::map<int, TEstado>& Estados()
{
    static std::map<int, TEstado> e;
    return e;
}

// The bills fixture's options: its defaults (5,000 bills of each portfolio),
// fewer bills and accounts in smoke mode.
TBillsOptions OpcionesEfectos()
{
    TBillsOptions o;
    o.Cobros = o.Pagos = kEfectos;
    o.Clientes = BenchSize(o.Clientes, 20);
    o.Proveedores = BenchSize(o.Proveedores, 10);
    return o;
}

// The collection remittance of the bills to collect.
accounting::TAsientoContabilizado Remesar(TkxConnection& c, const TEstado& e)
{
    const TBillsOptions o = OpcionesEfectos();
    treasury::TAsientoCobro cobro(nullptr, &c);
    cobro.Fecha = o.Cobro;
    cobro.Banco = QString::fromLatin1(kx_bills_fixture::kBanco);
    cobro.Efectos = e.Efectos.Cobros;
    cobro.Remesa = QStringLiteral("RC-5000");
    cobro.FechaRemesa = o.Cobro;
    cobro.Contabilizar();
    return cobro.Resultado;
}

// The payment of the bills to pay, one by one (no payment run).
void Pagar(TkxConnection& c, const TEstado& e)
{
    const TBillsOptions o = OpcionesEfectos();
    treasury::TAsientoPago pago(nullptr, &c);
    pago.Fecha = o.Cobro;
    pago.Banco = QString::fromLatin1(kx_bills_fixture::kBanco);
    pago.Efectos = e.Efectos.Pagos;
    pago.EsRemesa = false;
    pago.Contabilizar();
}

// The undo of the posted remittance.
void Deshacer(TkxConnection& c, const TEstado& e)
{
    treasury::TAsientoCobro cobro(nullptr, &c);
    cobro.Efectos = e.Efectos.Cobros;
    cobro.Anular(e.Remesa.Empresa, e.Remesa.Ejercicio, e.Remesa.Numero);
}

// The work inside the caller's transaction, as the remittance and bill
// windows call the entries.
void EnTransaccion(TkxConnection& c, const std::function<void()>& trabajo)
{
    c.BeginTrans();
    try {
        trabajo();
    } catch (...) {
        c.RollbackTrans();
        throw;
    }
    c.CommitTrans();
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion();
    SetMainConnection(&c);
    KxBenchBillsTables(c);
    TEstado& e = Estados()[int(db.params.Backend)];
    e.Efectos = KxBuildBills(c, OpcionesEfectos());
    if (e.Efectos.Cobros.size() != kEfectos || e.Efectos.Pagos.size() != kEfectos)
        throw std::runtime_error("the fixture did not write the bills expected");
    // Staging tables of the baseline's set-based updates, with the types of
    // their targets.
    c.ExecuteDirect(QStringLiteral("CREATE TABLE kxbulk_ef AS SELECT %1 FROM Efectos WHERE 1 = 0").arg(kColumnasEfectos));
    c.ExecuteDirect(QStringLiteral("CREATE UNIQUE INDEX kxbulk_ef_pk ON kxbulk_ef (Numero)"));
    CrearIntermediaCuentas(c);
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
    Copiar(c, QStringLiteral("kxb0_"));
    for (const QString& t : kTablasNuevas)
        if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM kxb0_%1").arg(t)) != 0)
            throw std::runtime_error("the input holds rows of a collection");

    // One remittance: the input of Undo and the rows of the baseline.
    EnTransaccion(c, [&] { e.Remesa = Remesar(c, e); });
    Copiar(c, QStringLiteral("kxb1_"));
    if (db.params.Backend == TkxBackend::PostgreSQL)
        for (const QString& t : kTablasNuevas) {
            c.ExecuteDirect(QStringLiteral("ANALYZE %1").arg(t));
            c.ExecuteDirect(QStringLiteral("ALTER TABLE %1 SET (autovacuum_enabled = false)").arg(t));
        }
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin")) != kLineasRemesa)
        throw std::runtime_error("the remittance did not write the lines expected");
    const auto bruto = [&](const QString& tabla, const TFilas& f) {
        e.Bulk.Filas.push_back(kxBenchRaw::ToRawRows(tabla, f.Columnas, f.Filas, db.params.Backend));
    };
    for (const QString& t : kTablasNuevas) bruto(t, Leer(c, QStringLiteral("SELECT %2 FROM %1").arg(t, Columnas(t))));
    bruto(QStringLiteral("kxbulk_ef"), Leer(c, QStringLiteral("SELECT %1 FROM Efectos WHERE Empresa = 1 AND FraContableIVACajaLinea IS NOT NULL")
                                                   .arg(kColumnasEfectos)));
    // The accounts the remittance rewrote: the customers' (kept in line with them).
    bruto(QStringLiteral("kxbulk_cu"), CuentasClientesEscritas(c));
    e.Bulk.Contadores = ContadoresEjercicio(c, 2025);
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

// What a run left: the entries with their state and lines, the movements
// and the bills that point at one.
struct THuella {
    int64_t Asientos, EnDiario, Lineas, Movimientos, Enlazados;
    bool operator==(const THuella&) const = default;
};

THuella Huella(TkxConnection& c)
{
    return {Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab")),
            Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosCab WHERE Estado = 1")),
            Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVAsientosLin")),
            Contar(c, QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasIVACaja")),
            Contar(c, QStringLiteral("SELECT COUNT(*) FROM Efectos WHERE FraContableIVACajaLinea IS NOT NULL"))};
}

// Whether a written table holds exactly the rows of the posted copy.
bool ComoLaCopia(TkxConnection& c, const QString& tabla)
{
    const QString columnas = Columnas(tabla);
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT %2 FROM %1 EXCEPT SELECT %2 FROM kxb1_%1) d")
                         .arg(tabla, columnas)) == 0 &&
           Contar(c, QStringLiteral("SELECT COUNT(*) FROM (SELECT %2 FROM kxb1_%1 EXCEPT SELECT %2 FROM %1) d")
                         .arg(tabla, columnas)) == 0;
}

// Remittance (0), Payments (1) and Undo (2): one transaction of the entries
// as a window calls them.
void Entrada(TkxConnection& c, const TEstado& e, int caso)
{
    EnTransaccion(c, [&] {
        if (caso == 0) Remesar(c, e);
        else if (caso == 1) Pagar(c, e);
        else Deshacer(c, e);
    });
}

// The baseline, the remittance, the payments and the undo in turn, each
// from its input put back before it and checked after it.
void Run(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const TEstado& e = Estados()[int(backend)];
    const TBulk& b = e.Bulk;
    kxBenchRaw::TRawConnection raw(backend, backend == TkxBackend::SQLite ? db->params.Database : db->params.Schema);
    const QString sqlEfectos = QStringLiteral("UPDATE Efectos SET FraContableIVACajaLinea = t.FraContableIVACajaLinea, "
                                              "FechaActualizado = t.FechaActualizado, Operador = t.Operador "
                                              "FROM kxbulk_ef t WHERE Efectos.Empresa = 1 AND Efectos.Numero = t.Numero");
    const QString sqlCuentas = SqlActualizarCuentas();
    const QString sqlContadores = SqlContadoresEjercicio(b.Contadores, 2025);
    const auto bulk = [&] {
        raw.InTransaction([&] {
            for (const kxBenchRaw::TRawRows& filas : b.Filas) raw.Insert(filas);
            raw.Exec(sqlEfectos);
            raw.Exec(sqlCuentas);
            raw.Exec(sqlContadores);
        });
    };
    // Every written table as the posted remittance left it.
    const auto comprobarBulk = [&] {
        for (const QString& t : kTablasEscritas)
            if (!ComoLaCopia(c, t)) throw std::runtime_error(("the baseline left " + t + " unlike the run").toStdString());
    };
    const auto lado = [&](int caso) {
        const char* nombres[] = {"Remittance/", "Payments/", "Undo/"};
        const THuella esperada = caso == 0   ? THuella{1, 1, kLineasRemesa, kCaja, kCaja}
                                 : caso == 1 ? THuella{1, 1, kLineasPagos, kCaja, kCaja}
                                             : THuella{0, 0, 0, 0, 0};
        return SideWithSetUp(
            nombres[caso] + NombreMotor(backend), [&, caso] { Restaurar(*db, caso == 2 ? QStringLiteral("kxb1_") : QStringLiteral("kxb0_")); },
            [&, caso] { Entrada(c, e, caso); },
            [&, esperada] {
                if (!(Huella(c) == esperada)) throw std::runtime_error("the run left other rows than expected");
            });
    };
    try {
        MedirEnTurno(state, {SideWithSetUp("Bulk/" + NombreMotor(backend), [&] { Restaurar(*db, QStringLiteral("kxb0_")); }, bulk, comprobarBulk),
                             lado(0), lado(1), lado(2)},
                     false);
    } catch (const std::exception& error) {
        state.SkipWithError(error.what());
    }
}

// The statements of one run of each case, counted by their text.
void Trazar(TkxBackend backend)
{
    TBenchDatabase& db = CachedBenchDatabase(backend, kNombre, &Rellenar);
    if (!db.error.empty()) throw std::runtime_error(db.error);
    PrepararSesion();
    SetMainConnection(db.conn.get());
    TkxConnection& c = *db.conn;
    const TEstado& e = Estados()[int(backend)];
    for (int caso = 0; caso < 3; ++caso) {
        Restaurar(db, caso == 2 ? QStringLiteral("kxb1_") : QStringLiteral("kxb0_"));
        std::map<QString, int> veces;
        {
            TkxTraceCapture cap;
            EnTransaccion(c, [&] {
                if (caso == 0) Remesar(c, e);
                else if (caso == 1) Pagar(c, e);
                else Deshacer(c, e);
            });
            // The trace's time and separator lines are left out.
            for (const QString& l : cap.Lines)
                if (!l.endsWith(QLatin1String(" ms")) && !l.startsWith(QLatin1String("----")))
                    ++veces[l.simplified().left(200)];
        }
        std::printf("== %s\n", caso == 0 ? "Remittance" : caso == 1 ? "Payments" : "Undo");
        std::vector<std::pair<int, QString>> orden;
        for (const auto& [texto, n] : veces) orden.emplace_back(n, texto);
        std::sort(orden.rbegin(), orden.rend());
        for (const auto& [n, texto] : orden) std::printf("%7d  %s\n", n, qPrintable(texto));
    }
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&treasury::Library()});
    if (!qEnvironmentVariableIsEmpty("KX_BILLENTRIES_TRACE")) {
        Trazar(qEnvironmentVariable("KX_BILLENTRIES_TRACE") == QLatin1String("postgresql") ? TkxBackend::PostgreSQL
                                                                                           : TkxBackend::SQLite);
        SetMainConnection(nullptr);
        BenchDatabases().clear(); // the server schema goes now, while the program stands
        return 0;
    }
    const int iteraciones = qEnvironmentVariableIsEmpty("KX_BILLENTRIES_ITERATIONS")
                                ? 3
                                : std::max(1, qEnvironmentVariableIntValue("KX_BILLENTRIES_ITERATIONS"));
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL})
        benchmark::RegisterBenchmark(("Entries/" + NombreMotor(backend) + "/5000").c_str(), &Run, backend)
            ->Iterations(BenchIterations(iteraciones))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nRatios of this run (mean time per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        Ratio(("Remittance / Bulk, " + b).c_str(), "Remittance/" + b, "Bulk/" + b, "<= 15");
        Ratio(("Payments / Bulk, " + b).c_str(), "Payments/" + b, "Bulk/" + b, "information");
        Ratio(("Undo / Remittance, " + b).c_str(), "Undo/" + b, "Remittance/" + b, "<= 1");
        for (const char* caso : {"Remittance/", "Payments/"})
            if (Medidas().count(caso + b))
                std::printf("%-40s %8.2f s, %.3f ms/bill (%s)\n", (std::string(caso) + b).c_str(), Medidas().at(caso + b),
                            Medidas().at(caso + b) * 1e3 / kEfectos, b == "sqlite" ? "<= 5 s" : "<= 10 s");
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
