// The sales data at size, on SQLite and PostgreSQL, the program's side and
// the raw side timed in turn in one run (kxBenchAlternate.h), each at
// 100,000 and at 1,000,000 delivery-note lines (five per note):
// - Find/<backend>/notes: the delivery-note find window (TqzVE301) searching
//   the number prefix of the latest year ("2025/"), its default columns with
//   the note's amount and line count from the notes' totals view (kept as a
//   table by the lines' writes), the first 1,000 rows newest first bound to
//   its grid. Raw/<backend>/notes: the same statement, reading the same
//   kept totals, prepared straight on the client library (kxBenchRaw.h),
//   its rows kept in plain structs; both are checked to give the same rows
//   and totals before timing.
// - Credit/<backend>/credit: the available credit of one customer with
//   5,000 open notes, 1,000 open orders and 2,000 bills
//   (TcCreditoDisponibleCliente::GetCreditoDisponible: the portfolio state
//   and the pending amounts read from the per-customer views). Raw/<backend>
//   /credit: the same seven figures read by five statements straight over
//   the tables' indexes on the client library; the two results are checked
//   to agree before timing.
// The database is filled before the clock, the views made after the rows.
// The PostgreSQL runs use libpq's environment and a schema of their own.
#include "framework/data/kxDB.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/kxPrecios.h"
#include "sales/pcCreditoClientes.h"
#include "sales/pcVistasVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "sales/ui/salesUiLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLineEdit>

#include <map>
#include <memory>

namespace {

constexpr int kCliente = 7;
const QString kCuenta = QStringLiteral("430000007");
const int kNotasCliente = BenchSize(5000, 1100); // a full first page of 1,001 in smoke mode too
const int kPedidosCliente = BenchSize(1000, 50);
const int kEfectosCliente = BenchSize(2000, 50);

// A series of numbers 1..n as rows of x, in the backend's SQL.
// Note k of n: ten years of notes, numbered by year ("2016/0000001"), the
// newest the latest; the customer's open notes are the oldest.
void Fill(TBenchDatabase& db, int lines)
{
    TkxConnection& c = *db.conn;
    const TkxBackend b = db.params.Backend;
    const bool pg = b == TkxBackend::PostgreSQL;
    const int notes = lines / 5;
    CreateTables(c, FrameworkTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, sales::SalesTables());
    const QString year = QStringLiteral("(2016 + ((x - 1) * 10) / %1)").arg(notes);
    const QString numero = pg ? year + QStringLiteral("::text || '/' || lpad(x::text, 7, '0')")
                              : QStringLiteral("%1 || '/' || printf('%07d', x)").arg(year);
    const QString fecha = pg ? QStringLiteral("timestamp '2016-01-01' + ((x - 1) * 3650 / %1) * interval '1 day'").arg(notes)
                             : QStringLiteral("datetime('2016-01-01', '+' || ((x - 1) * 3650 / %1) || ' days') || '.000'").arg(notes);
    const QString cliente = QStringLiteral("CASE WHEN x <= %1 THEN %2 ELSE 100 + x % 1000 END").arg(kNotasCliente).arg(kCliente);
    const QString estado = QStringLiteral("CASE WHEN x <= %1 THEN 0 ELSE 2 END").arg(kNotasCliente);
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, CuentaContable, LimiteCredito) VALUES "
                                       "(1, %1, 'Cliente de la prueba', '%2', 1000000)")
                            .arg(kCliente)
                            .arg(kCuenta));
        c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasCab (Empresa, Numero, Fecha, VenCliente, VenNombre, Estado, "
                                       "SuReferencia, Cotizacion) SELECT 1, %1, %2, %3, 'Cliente ' || (%3), %4, 'Ref ' || x, 1 FROM %5")
                            .arg(numero, fecha, cliente, estado, Series(b, notes)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO AlbaranesVentasLin (Empresa, Numero, Linea, IVA, RE, Importe, ImporteSuplidos, "
                                       "ImporteConIVA, ImporteCoste) SELECT 1, %1, l.n, 21, 0, 10 * l.n, 0, 12.1 * l.n, 5 * l.n "
                                       "FROM %2, (SELECT 1 AS n UNION ALL SELECT 2 UNION ALL SELECT 3 UNION ALL SELECT 4 "
                                       "UNION ALL SELECT 5) l")
                            .arg(numero, Series(b, notes)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasCab (Empresa, TipoDoc, Numero, Fecha, VenCliente, Estado, Cotizacion) "
                                       "SELECT 1, 2, %1, %2, CASE WHEN x <= %3 THEN %4 ELSE 100 + x % 1000 END, "
                                       "CASE WHEN x <= %3 THEN 0 ELSE 1 END, 1 FROM %5")
                            .arg(numero, fecha)
                            .arg(kPedidosCliente)
                            .arg(kCliente)
                            .arg(Series(b, notes / 10)));
        c.ExecuteDirect(QStringLiteral("INSERT INTO DocumentosVentasLin (Empresa, TipoDoc, Numero, Linea, IVA, RE, Importe, ImporteSuplidos, "
                                       "ImporteConIVA, ImporteCoste) SELECT Empresa, TipoDoc, Numero, 1, 21, 0, 100, 1, 121, 50 "
                                       "FROM DocumentosVentasCab"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO RemesasCobros (Empresa, Numero, Estado, FechaDescuento) VALUES (1, 1, 1, %1)")
                            .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate::currentDate().addDays(-10), QTime(0, 0)))));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Efectos (Empresa, Numero, Cartera, Cancelado, Cuenta, Situacion, ImportePdte, Remesa) "
                                       "SELECT 1, x, 0, CASE WHEN x % 5 = 0 THEN 1 ELSE 0 END, "
                                       "CASE WHEN x <= %1 THEN '%2' ELSE '43' || (100000 + x % 1000) END, x % 4, 10, 1 FROM %3")
                            .arg(kEfectosCliente)
                            .arg(kCuenta)
                            .arg(Series(b, kEfectosCliente + notes / 5)));
    });
    CreateViews(c, sales::SalesViews());
    AnalyzeBenchTables(c);
}

// The databases by backend and size; emptied before the application ends.
std::map<std::pair<int, int>, std::unique_ptr<TBenchDatabase>>& Databases()
{
    static std::map<std::pair<int, int>, std::unique_ptr<TBenchDatabase>> dbs;
    return dbs;
}

TBenchDatabase& Database(TkxBackend backend, int lines)
{
    auto& db = Databases()[{int(backend), lines}];
    if (db) return *db;
    db = std::make_unique<TBenchDatabase>();
    try {
        OpenEmptyBenchDatabase(*db, backend, QStringLiteral("sales%1").arg(lines));
        ConnectBenchDatabase(*db);
        Fill(*db, lines);
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

void SetUpSession(TBenchDatabase& db)
{
    SetUpBenchSession(db);
    masters::RegistroEmpresaActiva().DiasCirculante = 58;
    masters::RegistroEmpresaActiva().TPVClienteContado = 0;
}

// A found row as either side keeps it: the number, the amount and lines.
struct TNota {
    QString Numero;
    Money Importe;
    int64_t Lineas;
    bool operator==(const TNota&) const = default;
};

std::vector<TNota> FindRun(TkxModuleFind& w)
{
    w.edtTexto->setText(QStringLiteral("2025/"));
    w.Search();
    std::vector<TNota> rows;
    TDataSet* ds = w.gridQuery->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows.push_back({ds->FieldByName(QStringLiteral("Numero"))->AsString(), ds->FieldByName(QStringLiteral("SumaImportes"))->AsCurrency(),
                        ds->FieldByName(QStringLiteral("Lineas"))->AsInteger()});
    return rows;
}

void Notes(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Database(backend, int(state.range(0)));
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpSession(db);
    auto* w = dynamic_cast<TkxModuleFind*>(CreateModule(QStringLiteral("TqzVE301")));
    w->OpenData();
    w->SetSearchMode(true);
    const std::vector<TNota> found = FindRun(*w);
    // The raw side: the window's own statement, which reads each note's
    // totals from the kept totals table as the window does.
    const QString sql = w->QueryMaker()->GetQuery()->SQLText();
    kxBenchRaw::TRawStatement raw(backend, backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, sql,
                                  kxBenchRaw::ValuesOf(*w->QueryMaker()->GetQuery()));
    int numero = -1, importe = -1, lineas = -1;
    const TDataSet* ds = w->gridQuery->DataSet();
    for (int i = 0; i < ds->Fields().size(); ++i) {
        const QString name = ds->Fields()[i]->FieldName().toLower();
        if (name == QStringLiteral("numero")) numero = i;
        if (name == QStringLiteral("sumaimportes")) importe = i;
        if (name == QStringLiteral("lineas")) lineas = i;
    }
    if (numero < 0 || importe < 0 || lineas < 0) {
        FreeModule(w);
        return state.SkipWithError("the window's columns are missing");
    }
    std::vector<TNota> rawRows;
    const auto rawRun = [&] {
        rawRows.clear();
        raw.Run([&] { rawRows.push_back({raw.Text(numero), raw.Amount(importe), raw.Int(lineas)}); });
    };
    rawRun();
    if (found != rawRows || found.size() != 1001 || found.front().Lineas != 5) {
        FreeModule(w);
        return state.SkipWithError("the raw statement's rows differ from the window's");
    }
    RunAlternating(state, TimedSide("raw", rawRun), TimedSide("find", [&] { FindRun(*w); }));
    state.counters["rows"] = double(found.size());
    FreeModule(w);
    SetMainConnection(nullptr);
}

void Credit(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Database(backend, int(state.range(0)));
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpSession(db);
    const QString where = backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema;
    const QList<Variant> cliente{Variant(1), Variant(kCliente)};
    const QList<Variant> cuenta{Variant(1), Variant(kCuenta)};
    kxBenchRaw::TRawStatement datos(backend, where,
                                    QStringLiteral("SELECT CuentaContable, LimiteCredito, Nombre FROM Clientes WHERE Empresa = :E AND Codigo = :C"),
                                    cliente);
    kxBenchRaw::TRawStatement cartera(backend, where,
                                      QStringLiteral("SELECT Situacion, Sum(ImportePdte) FROM Efectos WHERE Empresa = :E AND Cuenta = :A "
                                                     "AND Cartera = 0 AND Cancelado = 0 GROUP BY Situacion"),
                                      cuenta);
    kxBenchRaw::TRawStatement circulante(
        backend, where,
        QStringLiteral("SELECT Sum(ImportePdte) FROM Efectos JOIN RemesasCobros ON (Efectos.Empresa = RemesasCobros.Empresa AND "
                       "Efectos.Remesa = RemesasCobros.Numero) WHERE Efectos.Empresa = :E AND Cuenta = :A AND Cartera = 0 AND "
                       "Cancelado = 1 AND Situacion = 0 AND RemesasCobros.Estado > 0 AND Efectos.SEPA_TipoMandato <> 1 AND "
                       "RemesasCobros.FechaDescuento >= :D"),
        cuenta + QList<Variant>{Variant(db.conn->Dialect().DateTimeLiteral(QDateTime(QDate::currentDate().addDays(-57), QTime(0, 0)))
                                            .remove(QStringLiteral("TIMESTAMP "))
                                            .remove(u'\''))});
    kxBenchRaw::TRawStatement facturar(
        backend, where,
        QStringLiteral("SELECT Sum(L.ImporteConIVA * C.Cotizacion + L.ImporteSuplidos * C.Cotizacion) FROM AlbaranesVentasCab C "
                       "JOIN AlbaranesVentasLin L ON (L.Empresa = C.Empresa AND L.Numero = C.Numero) "
                       "WHERE C.Empresa = :E AND C.VenCliente = :C AND C.Estado < 2"),
        cliente);
    kxBenchRaw::TRawStatement servir(
        backend, where,
        QStringLiteral("SELECT Sum(L.ImporteConIVA * C.Cotizacion + L.ImporteSuplidos * C.Cotizacion) FROM DocumentosVentasCab C "
                       "JOIN DocumentosVentasLin L ON (L.Empresa = C.Empresa AND L.TipoDoc = C.TipoDoc AND L.Numero = C.Numero) "
                       "WHERE C.Empresa = :E AND C.VenCliente = :C AND C.TipoDoc = 2 AND C.Estado = 0"),
        cliente);
    Money rawCredit;
    const auto rawRun = [&] {
        Money limite, s[4], circ, pf, ps;
        datos.Run([&] { limite = datos.Amount(1); });
        cartera.Run([&] {
            const int64_t k = cartera.Int(0);
            if (k >= 0 && k < 4) s[k] = cartera.Amount(1);
        });
        circulante.Run([&] { circ = circulante.Amount(0); });
        facturar.Run([&] { pf = facturar.Amount(0); });
        servir.Run([&] { ps = servir.Amount(0); });
        rawCredit = products::CalcCreditoDisponible(limite, circ, s[0], s[1], pf, ps, s[2], s[3]);
    };
    sales::TcCreditoDisponibleCliente credit(nullptr, db.conn.get());
    Money programCredit;
    const auto programRun = [&] { programCredit = credit.GetCreditoDisponible(kCliente); };
    rawRun();
    programRun();
    if (rawCredit != programCredit || rawCredit == Money::FromInt(1000000))
        return state.SkipWithError("the raw figures differ from the credit check's");
    RunAlternating(state, TimedSide("raw", rawRun), TimedSide("credit", programRun));
    state.counters["credit"] = programCredit.ToDouble();
    SetMainConnection(nullptr);
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    QApplication app(argc, argv);
    RegisterLibraries({&sales::UiLibrary()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        for (const auto& [name, run] : {std::pair{std::string("notes"), &Notes}, std::pair{std::string("credit"), &Credit}})
            benchmark::RegisterBenchmark(((name == "notes" ? "Find/" : "Credit/") + b + "/" + name).c_str(), run, backend)
                ->Apply([](benchmark::internal::Benchmark* bm) {
                    for (int lines : BenchSize<std::vector<int>>({100000, 1000000}, {60000}) /* smoke: 1,200 notes of 2025 */) bm->Arg(lines);
                })
                ->Iterations(BenchIterations(20))
                ->Unit(benchmark::kMillisecond)
                ->UseManualTime();
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    Databases().clear();
    return BenchExitCode();
}
