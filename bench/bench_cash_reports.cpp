// The portfolio reports over a company of three years of bills, on SQLite
// and PostgreSQL. The input, built before any clock: company 1 with 200,000
// bills (to collect and to pay in turn, one in five cancelled) of 5,000
// customers and suppliers over 2022 to 2024, their accounts in the chart
// with a balance in the open year 2024, and 10 banks (57200001 to
// 57200010) with their ledger balances.
// - Risk/<backend>/200000: "Riesgo en Cobros" by months (TqrEstadistica),
//   the database's sums folded into one line per account with a column per
//   month, its lines written to a text file; RiskRaw: the same sums by
//   account and month (the report's own period expression) with one GROUP
//   BY prepared once straight on sqlite3 or libpq and read to the end.
// - Planning/<backend>/200000: "Planifcación Financiera" with the default
//   periodic items and "572*" (TQueryReport), to a text file.
// - Reconcile/<backend>/200000: "Cuadre Cartera con Cuentas" with "Solo
//   Descuadres" (TqrCACuadre), to a text file.
// The targets are printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "treasury/pcPeriodosVto.h"
#include "treasury/treasuryLibrary.h"
#include "treasury/ui/qrCACuadre.h"
#include "treasury/ui/qrEstadistica.h"
#include "treasury/ui/qzCA428.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchBillsDb.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QFile>

#include <cstdio>
#include <string>

namespace {

// Both sizes are whole multiples of kTerceros, so the bills spread evenly: 40 per account with
// 200,000 over 5,000, and 16 with 8,000 over 500.
const int kEfectos = BenchSize(200000, 8000);
// Rellenar relies on this number being even, a multiple of 5 and not a multiple of 37. The checks
// in Risk and Reconcile scale with it too.
const int kTerceros = BenchSize(5000, 500);
const QString kBase = QStringLiteral("cash_reports");

// Even numbers become 430 accounts and odd ones 400 accounts, with tercero / 2 + 1 padded to five
// digits. So 0 gives 43000001, 1 gives 40000001 and 37 gives 40000019; two numbers may share a
// suffix but never an account.
QString CuentaTercero(int tercero)
{
    return QStringLiteral("%1%2").arg(tercero % 2 == 0 ? QStringLiteral("430") : QStringLiteral("400")).arg(tercero / 2 + 1, 5, 10, QChar(u'0'));
}

// Every value comes from the row number by modular arithmetic, with no random source, so both
// backends get the same rows and their times can be compared.
void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    KxBenchBillsTables(c);
    RunInTransaction(c, [&] {
        TkxBulkInserter ins(c, QStringLiteral("Efectos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Cartera"), QStringLiteral("Documento"),
                             QStringLiteral("Cuenta"), QStringLiteral("Nombre"), QStringLiteral("ImporteInicial"), QStringLiteral("ImportePdte"),
                             QStringLiteral("FechaVto"), QStringLiteral("Cancelado"), QStringLiteral("Situacion"),
                             QStringLiteral("ClienteProveedor")});
        const QDate inicio(2022, 1, 1);
        for (int n = 1; n <= kEfectos; ++n) {
            // 37 shares no factor with kTerceros, so each run of kTerceros bills visits every
            // account once. As kTerceros is a multiple of 5, n % 5 is constant for an account: its
            // bills are all cancelled or all open.
            const int tercero = (n * 37) % kTerceros;
            // The 1 + keeps every amount above zero. Bill 1 gets (1 + 7919) * 100 = 792,000 units.
            const Money importe = Money::FromUnits((1 + (int64_t(n) * 7919) % 500000) * 100);
            // Cartera is the same parity that picks the prefix in CuentaTercero, so 0 goes with
            // 430 accounts and 1 with 400. The due date steps 13 days per bill and wraps at 1096,
            // the days of 2022 to 2024 with the leap year: bill 100 falls 1300 % 1096 = 204 days
            // in, on 24 July 2022.
            ins.Add({Variant(1), Variant(n), Variant(tercero % 2), Variant(QStringLiteral("F-%1").arg(n)), Variant(CuentaTercero(tercero)),
                     Variant(QStringLiteral("TERCERO %1").arg(tercero)), Variant(importe), Variant(importe),
                     Variant(QDateTime(inicio.addDays((n * 13) % 1096), QTime(0, 0))), Variant(n % 5 == 0 ? 1 : 0),
                     Variant(n % 50 == 0 ? 1 : 0), Variant(tercero / 2 + 1)});
        }
        ins.Flush();
        TkxBulkInserter cuentas(c, QStringLiteral("ZEVCuentas"), {QStringLiteral("Empresa"), QStringLiteral("Cuenta"), QStringLiteral("Titulo")});
        TkxBulkInserter saldos(c, QStringLiteral("ZEVSubcuentasSaldos"),
                               {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Estado"), QStringLiteral("Cuenta"),
                                QStringLiteral("Mes"), QStringLiteral("Debe"), QStringLiteral("Haber")});
        for (int t = 0; t < kTerceros; ++t) {
            cuentas.Add({Variant(1), Variant(CuentaTercero(t)), Variant(QStringLiteral("TERCERO %1").arg(t))});
            // Every seventh account has equal debit and credit, hence a zero balance; the others
            // keep 500 + t. Account 7 gets 1007 on both sides, account 1 gets 1001 against 500,
            // which leaves 501.
            saldos.Add({Variant(1), Variant(2024), Variant(1), Variant(CuentaTercero(t)), Variant(12),
                        Variant(Money::FromInt(1000 + t)), Variant(Money::FromInt(t % 7 == 0 ? 1000 + t : 500))});
        }
        for (int b = 1; b <= 10; ++b) {
            const QString banco = QStringLiteral("572%1").arg(b, 5, 10, QChar(u'0'));
            cuentas.Add({Variant(1), Variant(banco), Variant(QStringLiteral("BANCO %1").arg(b))});
            // The bank's balance is 7500 * b: 57200003 has 30000 less 7500, so 22500.
            saldos.Add({Variant(1), Variant(2024), Variant(1), Variant(banco), Variant(12), Variant(Money::FromInt(10000 * b)),
                        Variant(Money::FromInt(2500 * b))});
        }
        cuentas.Flush();
        saldos.Flush();
    });
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2024, 0)"));
    // Run after the load, so that PostgreSQL's planner has statistics on the full tables rather
    // than on empty ones.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// Tells the raw statement where the same data lies: the database for SQLite, the schema for
// PostgreSQL.
QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// The report run to a text file: the file's lines.
int Ejecutar(TkxQueryLineReport& report)
{
    const QString path = BenchFolder().filePath(QStringLiteral("informe.txt"));
    report.Output = TkxLineReportOutput::lroTextFile;
    report.ExportFileName = path;
    report.Execute();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return 0;
    return int(f.readAll().count('\n'));
}

void Risk(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    // Set here as well as in Rellenar, so the case does not depend on having filled the database
    // itself.
    SetUpBenchSession(*db);
    const QString periodo = treasury::ExpresionPeriodo(db->conn->Dialect(), treasury::TIntervaloPeriodos::Meses, QStringLiteral("FechaVto"));
    // The two-argument arg() replaces both markers in one pass, so a percent sign inside the
    // period expression is not taken for a marker. Cartera = 0 matches SetCartera(0) below, which
    // keeps both sides on the same bills.
    kxBenchRaw::TRawStatement raw(backend, Donde(*db),
                                  QStringLiteral("SELECT Cuenta, %1 AS Periodo, %2 FROM Efectos WHERE Empresa = :E AND Cartera = 0 AND "
                                                 "Cancelado = 0 GROUP BY Cuenta, %1 ORDER BY Cuenta")
                                      .arg(periodo, db->conn->Dialect().SumMoney(QStringLiteral("ImportePdte"))),
                                  {Variant(1)});
    treasury::TqrEstadistica report(nullptr, db->conn.get());
    report.SetCartera(0);
    int filas = 0;
    const auto leer = [&] {
        raw.Run([&] {
            ++filas;
            // Column 2, counting from zero, is the sum, after Cuenta and Periodo. Reading it on
            // every row keeps the fetch from being skipped.
            benchmark::DoNotOptimize(raw.Amount(2));
        });
    };
    // One untimed run of each side proves that there is data before anything is measured.
    leer();
    const int lineas = Ejecutar(report);
    // A fifth of the accounts have all their bills cancelled.
    if (filas == 0 || lineas < kTerceros / 4) {
        std::fprintf(stderr, "bare rows %d, report lines %d\n", filas, lineas);
        return state.SkipWithError("the report or the bare sums gave no rows");
    }
    state.counters["lines"] = lineas;
    const std::string b = NombreMotor(backend);
    // Resumen looks the times up by these exact names, so a change here must be made there too.
    MedirEnTurno(state, {TimedSide("RiskRaw/" + b, leer), TimedSide("Risk/" + b, [&] { filas += Ejecutar(report); })});
    benchmark::DoNotOptimize(filas);
}

void Planning(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    treasury::TQueryReport report(nullptr, db->conn.get());
    // The floor is 100,000 lines at full size, against 160,000 bills that are not cancelled. This
    // first run is outside the timing.
    if (Ejecutar(report) < kEfectos / 2) return state.SkipWithError("the plan lists too few rows");
    int lineas = 0;
    Medir(state, "Planning/" + NombreMotor(backend), nullptr, [&] { lineas += Ejecutar(report); }, nullptr);
    benchmark::DoNotOptimize(lineas);
}

void Reconcile(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    // Built once and executed again in each measured run, so its construction is not in the time.
    treasury::TqrCACuadre report(nullptr, db->conn.get());
    if (Ejecutar(report) < kTerceros / 4) return state.SkipWithError("the reconciliation lists too few accounts");
    int lineas = 0;
    Medir(state, "Reconcile/" + NombreMotor(backend), nullptr, [&] { lineas += Ejecutar(report); }, nullptr);
    benchmark::DoNotOptimize(lineas);
}

void Resumen(const std::string& b)
{
    const auto& m = Medidas();
    // The stored times are in seconds, shown as milliseconds; -1 marks a name with no measurement.
    const auto ms = [&](const std::string& k) { return m.count(k) ? m.at(k) * 1e3 : -1.0; };
    // A case that was filtered out or skipped leaves no entry and prints no line.
    if (m.count("Risk/" + b))
        std::printf("%-28s %10.2f ms (<= 1000 ms)   %6.2f x RiskRaw (%.2f ms, <= 3)\n", ("Risk, " + b).c_str(), ms("Risk/" + b),
                    ms("Risk/" + b) / ms("RiskRaw/" + b), ms("RiskRaw/" + b));
    for (const char* caso : {"Planning", "Reconcile"})
        if (m.count(std::string(caso) + "/" + b))
            std::printf("%-28s %10.2f ms%s\n", (std::string(caso) + ", " + b).c_str(), ms(std::string(caso) + "/" + b),
                        b == "sqlite" ? " (<= 1500 ms)" : "");
}

} // namespace

int main(int argc, char** argv)
{
    // Must come before QApplication, which picks its platform plugin when constructed. Offscreen
    // lets the reports run without a display, and a value already set is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&treasury::Library(), &treasury::UiLibrary()});
    KxBenchBillsCompany();
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        // The 200000 is a fixed part of the name and stays the same when BenchSize gives the
        // smaller size.
        RegistrarCaso("Risk/" + b + "/200000", &Risk, backend, 10);
        RegistrarCaso("Planning/" + b + "/200000", &Planning, backend, 5);
        RegistrarCaso("Reconcile/" + b + "/200000", &Reconcile, backend, 10);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    // These names must equal what NombreMotor returns, or Resumen finds nothing to print.
    for (const std::string b : {"sqlite", "postgresql"}) Resumen(b);
    // The main connection is cleared before the databases that own the connections are destroyed,
    // so it is not left pointing at one of them. Both steps happen while the QApplication still
    // exists.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
