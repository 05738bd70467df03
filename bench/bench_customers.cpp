// The available-credit listing at size, on SQLite and PostgreSQL, the
// program's side and the raw side timed in turn in one run
// (kxBenchAlternate.h): 20,000 customers with 1,000,000 delivery-note lines,
// 200,000 order lines and 100,000 bills.
// - List/<backend>/credit: "Listado Crédito Disponible" (VE024, "Mostrar"
//   "Todos") run to its screen output: the customers' query, the figures of
//   all of them read in grouped statements over the per-customer views
//   (TCreditoClientesListado), the row filter and the seven figures and two
//   credit columns of every line, and the report's pages.
// - Raw/<backend>/credit: the customers and the same seven figures of every
//   customer at once, read by grouped statements straight over the tables
//   on the client library (kxBenchRaw.h), and each customer's available
//   credit computed from them. Both sides are checked to give the same
//   total available credit before timing.
// The database is filled before the clock, the views made after the rows.
#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsSchema.h"
#include "portfolio/portfolioSchema.h"
#include "products/kxPrecios.h"
#include "sales/pcListadosClientes.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/qzVE024.h"
#include "sales/ui/salesUiLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QHash>

#include <map>
#include <memory>

namespace {

// The sizes set how much each customer gets, since Fill deals documents out by customer in turn:
// 200,000 / 20,000 gives 10 notes, and 100,000 / 20,000 gives 5 orders and 5 bills. The second
// sizes keep the same shares (1,000 / 100 and 500 / 100).
const int kClientes = BenchSize(20000, 100);
const int kNotas = BenchSize(200000, 1000);   // five lines each
const int kPedidos = BenchSize(100000, 500); // two lines each
const int kEfectos = BenchSize(100000, 500);

void Fill(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    const TkxBackend b = db.params.Backend;
    const bool pg = b == TkxBackend::PostgreSQL;
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, sales::SalesTables());
    // The account is '430' and the customer's code padded to five digits: 42 gives 43000042. Bills
    // reach their customer by this text alone, so the customers and the bills must both build it
    // here. Codes above 99999 would not fit the padding on PostgreSQL, where lpad cuts longer
    // text.
    const auto cuenta = [pg](const QString& n) {
        return pg ? QStringLiteral("'430' || lpad((%1)::text, 5, '0')").arg(n) : QStringLiteral("'430' || printf('%05d', %1)").arg(n);
    };
    const QString numero = pg ? QStringLiteral("'N' || x::text") : QStringLiteral("'N' || x");
    // Wraps the series over the codes 1 to kClientes: with 20,000 customers, x = 20000 gives 1 and
    // x = 20001 gives 2. The space after the modulo sign here and in the statements below matters:
    // arg() would take a sign followed directly by a digit for a place marker.
    const QString cliente = QStringLiteral("(1 + x % %1)").arg(kClientes);
    const QString lineas5 = QStringLiteral("(SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 UNION ALL SELECT 5) l");
    RunInTransaction(c, [&] {
        // Every third customer has no limit amount (0), the others 1000 to 1499: x = 7 gives 1007,
        // x = 9 gives 0.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, FacturarA, LimiteCredito) "
                                       "SELECT 1, x, 'Cliente ' || x, %1, x, CASE WHEN x % 3 = 0 THEN 0 ELSE 1000 + x % 500 END FROM %2")
                            .arg(cuenta(QStringLiteral("x")), Series(b, kClientes)));
        // Estado runs through 0, 1 and 2; the raw read takes only those below 2, so about a third
        // of the notes must be left out by both sides.
        c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, VenCliente, Estado, Cotizacion) "
                                       "SELECT 1, %1, %2, x % 3, 1 FROM %3")
                            .arg(numero, cliente, Series(b, kNotas)));
        // The five lines of a note add up to 181.5 with tax (12.1 x 15) and 3 of ImporteSuplidos
        // (1 + 0 + 1 + 0 + 1), so a counted note weighs 184.5.
        c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteSuplidos, "
                                       "ImporteConIVA, ImporteCoste) SELECT 1, %1, l.n, 21, 0, 10 * l.n, l.n % 2, 12.1 * l.n, 5 * l.n "
                                       "FROM %2, %3")
                            .arg(numero, Series(b, kNotas), lineas5));
        // kClientes is even, so all the orders of one customer share the same Estado: odd codes
        // have theirs at 0 and counted, even codes have none counted.
        c.ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, VenCliente, Estado, Cotizacion) "
                                       "SELECT 1, 2, %1, %2, x % 2, 1 FROM %3")
                            .arg(numero, cliente, Series(b, kPedidos)));
        // Copies the keys from the headers just written, so it must follow them. An order comes to
        // 2 x (121 + 1) = 244, and the five of an odd-coded customer to 1220.
        c.ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, "
                                       "ImporteSuplidos, ImporteConIVA, ImporteCoste) SELECT Empresa, TipoDoc, Numero, l.n, 21, 0, "
                                       "100, 1, 121, 50 FROM DocumentosVentasCab, (SELECT 1 AS n UNION ALL SELECT 2) l"));
        // The one remittance that every bill names. Its date is taken from today so that it stays
        // inside the window of days the circulating figure looks back; a fixed date would in time
        // fall out and leave that figure at zero.
        c.ExecuteDirect(QStringLiteral("INSERT INTO RemesasCobros (Empresa, Numero, Estado, FechaDescuento) VALUES (1, 1, 1, %1)")
                            .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate::currentDate().addDays(-10), QTime(0, 0)))));
        // kClientes divides by 4 and by 5, so a customer's bills all share one Situacion and one
        // Cancelado. Codes 1, 6, 11 and so on have theirs cancelled, and only codes 1, 21, 41 and
        // so on are both cancelled and at Situacion 0, as the circulating figure asks.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, Remesa) "
                                       "SELECT 1, x, 0, CASE WHEN x % 5 = 0 THEN 1 ELSE 0 END, %1, x % 4, 10, 1 FROM %2")
                            .arg(cuenta(cliente), Series(b, kEfectos)));
    });
    CreateViews(c, sales::SalesViews());
    AnalyzeBenchTables(c);
}

TBenchDatabase& Database(TkxBackend backend)
{
    return CachedBenchDatabase(backend, QStringLiteral("customers"), [](TBenchDatabase& db) { Fill(db); });
}

void SetUpSession(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    Session().CRMOwnCustomersOnly = false;
    // The raw statement in Credit writes this window by hand as today less 57 days, 58 days with
    // today counted. Change both together.
    masters::RegistroEmpresaActiva().DiasCirculante = 58;
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00");
}

void Credit(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpSession(db);
    const QString where = backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema;
    const QList<Variant> empresa{Variant(1)};
    kxBenchRaw::TRawStatement clientes(
        backend, where,
        QStringLiteral("SELECT Codigo, CuentaContable, LimiteCredito FROM Clientes WHERE Empresa = :E AND Codigo >= 0 ORDER BY Codigo"),
        empresa);
    kxBenchRaw::TRawStatement facturar(
        backend, where,
        QStringLiteral("SELECT C.VenCliente, Sum(L.ImporteConIVA * C.Cotizacion + L.ImporteSuplidos * C.Cotizacion) "
                       "FROM AlbaranesVentasCab C JOIN AlbaranesVentasLin L ON (L.Empresa = C.Empresa AND L.Numero = C.Numero) "
                       "WHERE C.Empresa = :E AND C.Estado < 2 GROUP BY C.VenCliente"),
        empresa);
    kxBenchRaw::TRawStatement servir(
        backend, where,
        QStringLiteral("SELECT C.VenCliente, Sum(L.ImporteConIVA * C.Cotizacion + L.ImporteSuplidos * C.Cotizacion) "
                       "FROM DocumentosVentasCab C JOIN DocumentosVentasLin L ON (L.Empresa = C.Empresa AND L.TipoDoc = C.TipoDoc "
                       "AND L.Numero = C.Numero) WHERE C.Empresa = :E AND C.TipoDoc = 2 AND C.Estado = 0 GROUP BY C.VenCliente"),
        empresa);
    kxBenchRaw::TRawStatement cartera(
        backend, where,
        QStringLiteral("SELECT Cuenta, Situacion, Sum(ImportePdte) FROM Efectos WHERE Empresa = :E AND Cartera = 0 AND "
                       "Cancelado = 0 GROUP BY Cuenta, Situacion"),
        empresa);
    // The date is bound as a value, so the dialect's literal is stripped of its TIMESTAMP word and
    // quotes first. A NULL in SEPA_TipoMandato would drop the bill, as NULL <> 1 is not true.
    kxBenchRaw::TRawStatement circulante(
        backend, where,
        QStringLiteral("SELECT Efectos.Cuenta, Sum(ImportePdte) FROM Efectos JOIN RemesasCobros ON (Efectos.Empresa = "
                       "RemesasCobros.Empresa AND Efectos.Remesa = RemesasCobros.Numero) WHERE Efectos.Empresa = :E AND "
                       "Cartera = 0 AND Cancelado = 1 AND Situacion = 0 AND RemesasCobros.Estado > 0 AND "
                       "Efectos.SEPA_TipoMandato <> 1 AND RemesasCobros.FechaDescuento >= :D GROUP BY Efectos.Cuenta"),
        empresa + QList<Variant>{Variant(db.conn->Dialect().DateTimeLiteral(QDateTime(QDate::currentDate().addDays(-57), QTime(0, 0)))
                                             .remove(QStringLiteral("TIMESTAMP "))
                                             .remove(u'\''))});
    Money rawTotal;
    int rawRows = 0;
    const auto rawRun = [&] {
        QHash<int64_t, Money> pf, ps;
        // Per account, slots 0 to 3 hold the pending sum of that Situacion and slot 4 the
        // circulating sum.
        QHash<QString, std::array<Money, 5>> c;
        facturar.Run([&] { pf.insert(facturar.Int(0), facturar.Amount(1)); });
        servir.Run([&] { ps.insert(servir.Int(0), servir.Amount(1)); });
        cartera.Run([&] {
            const int64_t k = cartera.Int(1);
            // Keeps a Situacion outside 0 to 3 from landing in slot 4 or beyond the array.
            if (k >= 0 && k < 4) c[cartera.Text(0)][k] = cartera.Amount(2);
        });
        circulante.Run([&] { c[circulante.Text(0)][4] = circulante.Amount(1); });
        // The closure runs once for the check and again for the timing, so the totals start over
        // each time.
        rawTotal = Money();
        rawRows = 0;
        clientes.Run([&] {
            // An account or code without rows reads as zeros. At full size customer 3 has
            // uncancelled bills at Situacion 2, so s[2] is 50, the other slots are 0 and its
            // orders give 1220.
            const std::array<Money, 5> s = c.value(clientes.Text(1));
            const int64_t codigo = clientes.Int(0);
            rawTotal = rawTotal + products::CalcCreditoDisponible(clientes.Amount(2), s[4], s[0], s[1], pf.value(codigo),
                                                                  ps.value(codigo), s[2], s[3]);
            ++rawRows;
        });
    };
    // The report's figures, as its lines take them.
    sales::qzVE024::TqrClientes report(nullptr, db.conn.get());
    report.Options.FindByName(QStringLiteral("Mostrar"))->SetValue(0);
    report.Output = TkxLineReportOutput::lroScreen;
    Money listTotal;
    int listRows = 0;
    {
        // Adds up the listing's own figures outside the report: Cargar reads them once for all
        // customers, then Calcular is asked per customer, with the same filter on Codigo as the
        // raw query.
        sales::TCreditoClientesListado figures(nullptr, db.conn.get());
        figures.Cargar();
        TkxQuery q;
        q.SetConnection(db.conn.get());
        q.SetSQL({QStringLiteral("SELECT Codigo, CuentaContable, LimiteCredito FROM Clientes WHERE Empresa = 1 AND Codigo >= 0")});
        q.Open();
        for (q.First(); !q.Eof(); q.Next()) {
            listTotal = listTotal + figures.Calcular(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsString(), q.Fields()[2]->AsCurrency())
                                        .CreditoDisponible;
            ++listRows;
        }
    }
    const auto listRun = [&] {
        report.Execute();
        // The preview is deleted inside the timed side, so its pages do not pile up from one
        // iteration to the next.
        delete report.Preview();
    };
    rawRun();
    // Comparing with kClientes as well keeps two equally empty or short results from passing as
    // agreement.
    if (rawTotal != listTotal || rawRows != listRows || rawRows != kClientes)
        return state.SkipWithError("the raw figures differ from the listing's");
    const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
    RunAlternating(state, TimedSide("Raw/" + b + "/credit", rawRun), TimedSide("List/" + b + "/credit", listRun));
    state.counters["customers"] = double(rawRows);
    state.counters["credit"] = rawTotal.ToDouble();
    SetMainConnection(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the platform when the application object is made, so this must come before it. A
    // platform already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    QApplication app(argc, argv);
    RegisterLibraries({&sales::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        // Manual time is used because one benchmark runs both sides, and the clock around the
        // whole loop would add them together.
        benchmark::RegisterBenchmark(("List/" + b + "/credit").c_str(), &Credit, backend)
            ->Iterations(BenchIterations(5))
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime();
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    // Must name the same key as Database, and runs while the application object still exists,
    // which Qt's database and file classes may need.
    ClearBenchDatabases(QStringLiteral("customers"));
    return BenchExitCode();
}
