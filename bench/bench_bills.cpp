// Bills to collect and to pay, and the banks they are settled through, on
// SQLite and PostgreSQL. Each group of cases fills its own database before
// any clock and keeps it for the program's run; a group adds its cases to
// the list in main and its targets to the summary printed at the end.
//
// The bank balance: 10 banks of company 1 with 1,000,000 statement
// movements between them over three years (2022 to 2024, a debit to every
// two credits, 0.01 to 1,000.00), written in bulk with the sums' triggers
// off; the sums per bank, day and sign are then made by the rebuild and
// the triggers put back, as the table's declaration makes them.
// - BankBalance/<backend>/1000000: portfolio::TqzSaldoActualBanco::Saldo of
//   bank B05 (100,000 movements), in turn with its baseline
//   BankBalanceRaw, the debits less credits summed over that bank's
//   movements by a bare statement prepared once straight on sqlite3 or
//   libpq. Both figures are compared once, before the clock, with the
//   balance worked out while the movements were made.
// The collection of bills one at a time (Collect, CollectRaw): see
// kxBenchCollect.h. The receivable finder's search (Find, FindRaw): see
// kxBenchFindBills.h.
// The targets are printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmBancosMovimientos.h"
#include "portfolio/portfolioLibrary.h"
#include "portfolio/qzSaldosBancos.h"
#include "treasury/treasuryLibrary.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchCollect.h"
#include "kxBenchDatabase.h"
#include "kxBenchFindBills.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>

#include <cstdio>
#include <string>

namespace {

std::string Sufijo(int n) { return "/" + std::to_string(n); }

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// ---------------------------------------------------------------- bank balance

const int kMovimientosBanco = BenchSize(1000000, 3000);
constexpr int kBancos = 10;
constexpr int kDias = 1096; // 2022-01-01 to 2024-12-31
const QString kBaseBancos = QStringLiteral("bills_banks");
const QString kBancoMedido = QStringLiteral("B05");

QString Banco(int i) { return QStringLiteral("B%1").arg(i, 2, 10, QChar(u'0')); }

// The balance of the measured bank, worked out as its movements are made.
Money& SaldoEsperado()
{
    static Money saldo;
    return saldo;
}

void QuitarDisparadoresBancos(TkxConnection& c)
{
    for (const char* s : {"_I", "_U", "_D"}) {
        const QString nombre = QStringLiteral("VistaBancosSaldos") + QLatin1String(s);
        c.ExecuteDirect(c.Backend() == TkxBackend::SQLite ? QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(nombre)
                                                          : QStringLiteral("DROP TRIGGER IF EXISTS %1 ON BancosMovimientos").arg(nombre));
    }
}

void RellenarBancos(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, portfolio::BancosMovimientosTables());
    QuitarDisparadoresBancos(c);
    SaldoEsperado() = Money();
    RunInTransaction(c, [&] {
        TkxBulkInserter ins(c, QStringLiteral("BancosMovimientos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Banco"), QStringLiteral("FechaOperacion"),
                             QStringLiteral("FechaValorOperacion"), QStringLiteral("CodConceptoComun"), QStringLiteral("ConceptoComun"),
                             QStringLiteral("SignoOperacion"), QStringLiteral("ImporteOperacion"), QStringLiteral("DocumentoOperacion"),
                             QStringLiteral("Referencia1"), QStringLiteral("FechaCreado"), QStringLiteral("FechaModificado"),
                             QStringLiteral("Operador")});
        const QDateTime inicio(QDate(2022, 1, 1), QTime(0, 0));
        const QDateTime creado(QDate(2025, 1, 2), QTime(9, 0));
        for (int n = 0; n < kMovimientosBanco; ++n) {
            const QString banco = Banco(1 + n % kBancos);
            const QDateTime fecha = inicio.addDays(int64_t(n / kBancos) * kDias / (kMovimientosBanco / kBancos + 1));
            const bool debe = n % 3 != 2;
            const Money importe = Money::FromUnits((1 + (int64_t(n) * 7919) % 100000) * 100);
            if (banco == kBancoMedido) SaldoEsperado() += debe ? importe : -importe;
            ins.Add({Variant(1), Variant(banco), Variant(fecha), Variant(fecha.addDays(1)),
                     Variant(QStringLiteral("%1").arg(1 + n % 17, 2, 10, QChar(u'0'))),
                     Variant(QStringLiteral("Concepto común %1").arg(n % 17)), Variant(debe ? QStringLiteral("D") : QStringLiteral("H")),
                     Variant(importe), Variant(QStringLiteral("D%1").arg(n % 100000)), Variant(QStringLiteral("R%1").arg(n)),
                     Variant(creado), Variant(creado), Variant(1)});
        }
        ins.Flush();
    });
    portfolio::RegenerarVistaSaldosBancos(c);
    for (const QString& sql : portfolio::VistaBancosSaldosStatements(c.Dialect())) c.ExecuteDirect(sql);
    // PostgreSQL's autovacuum would analyse the tables; the program never
    // analyses an SQLite database, so neither does the benchmark.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

QString SqlSumaMovimientos(const TkxDialect& d)
{
    return QStringLiteral("SELECT %1 FROM BancosMovimientos WHERE Empresa = :E AND Banco = :B")
        .arg(d.SumMoney(QStringLiteral("CASE SignoOperacion WHEN 'D' THEN ImporteOperacion WHEN 'H' THEN -ImporteOperacion ELSE 0 END")));
}

Money RawAmount(kxBenchRaw::TRawStatement& st)
{
    Money m;
    st.Run([&] { m = st.Amount(0); });
    return m;
}

void BankBalance(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBaseBancos, &RellenarBancos);
    if (!db) return;
    SetUpBenchSession(*db);
    kxBenchRaw::TRawStatement raw(backend, Donde(*db), SqlSumaMovimientos(db->conn->Dialect()), {Variant(1), Variant(kBancoMedido)});
    portfolio::TqzSaldoActualBanco saldo(nullptr, db->conn.get());
    const Money esperado = SaldoEsperado();
    if (esperado == Money() || RawAmount(raw) != esperado || saldo.Saldo(1, kBancoMedido) != esperado)
        return state.SkipWithError("the balance, the movements' bare sum and the balance worked out differ");
    Money total;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("BankBalanceRaw/" + b, [&] { total += RawAmount(raw); }),
                         TimedSide("BankBalance/" + b, [&] { total += saldo.Saldo(1, kBancoMedido); })});
    benchmark::DoNotOptimize(total);
}

void ResumenBancos(const std::string& b)
{
    const auto& m = Medidas();
    if (!m.count("BankBalance/" + b)) return;
    std::printf("%-44s %8.4f ms (< 1 ms); BankBalanceRaw %.3f ms\n", ("BankBalance, " + b).c_str(), m.at("BankBalance/" + b) * 1e3,
                m.count("BankBalanceRaw/" + b) ? m.at("BankBalanceRaw/" + b) * 1e3 : -1.0);
    Ratio(("BankBalanceRaw / BankBalance, " + b).c_str(), "BankBalanceRaw/" + b, "BankBalance/" + b, "reported");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&treasury::Library(), &treasury::UiLibrary()});
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("BankBalance/" + b + Sufijo(1000000), &BankBalance, backend, 300);
        kx_bench_collect::Registrar(b, backend);
        kx_bench_find_bills::Registrar(b, backend);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        ResumenBancos(b);
        kx_bench_collect::Resumen(b);
        kx_bench_find_bills::Resumen(b);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
