// The reconciliation with the SII on SQLite and PostgreSQL:
// - Reconcile/<backend>/10000: one month of 10,000 issued invoices (one
//   base each) compared with the agency's copy of the same 10,000, which
//   the agency's stand-in on loopback serves as one query page (every
//   tenth with another total): the book and its bases selected, the page
//   downloaded through the tax-agency library and loaded, each invoice
//   compared and the result list filled. Target: under 2 s.
// Input, built before the clock: the month's invoices and bases, the
// company enrolled in the SII and the stand-in's planned page. The case
// checks that the list holds every invoice and that the tenth ones alone
// are not reconciled. Registered on its own when the program starts.
#include "accounting/accountingLibrary.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMoney.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/sii/siiEntorno.h"
#include "tax/qzZEVConciliacionSII.h"

#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"
#include "kxBenchTaxDb.h"
#include "../tests/tax/siiConsultaPaginas.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

const int kConciliar = BenchSize(10000, 200);
const QString kBaseConciliar = QStringLiteral("siireconcile");

// The stand-in and the built library, for the program's run.
TkxEntornoSII& EntornoConciliar()
{
    // Built on the first call, so registering the cases below, which happens before main, does not
    // start it.
    static TkxEntornoSII entorno;
    return entorno;
}

void RellenarConciliar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    EntornoConciliar().EmpresaSII(c);
    RunInTransaction(c, [&] {
        // Values go in by position: each Add below has to list them in the order of these columns,
        // 19 here and 12 for the bases.
        TkxBulkInserter cab(c, QStringLiteral("ZEVFacturasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Fecha"), QStringLiteral("FechaEmision"), QStringLiteral("Tipo"), QStringLiteral("Documento"),
                             QStringLiteral("Nombre"), QStringLiteral("NIF"), QStringLiteral("TipoNIF"), QStringLiteral("Pais"),
                             QStringLiteral("ImporteFactura"), QStringLiteral("SII_Estado"), QStringLiteral("SII_EstadoHacienda"),
                             QStringLiteral("SII_CSV"), QStringLiteral("SII_TipoFactura"), QStringLiteral("SII_ClaveRegimen"),
                             QStringLiteral("SII_TipoNoExenta")});
        TkxBulkInserter iva(c, QStringLiteral("ZEVFacturasIVA"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Lin"), QStringLiteral("Base"), QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
                             QStringLiteral("PorcRE"), QStringLiteral("CuotaRE"), QStringLiteral("CuotaDeducible"),
                             QStringLiteral("TipoBase")});
        for (int n = 1; n <= kConciliar; ++n) {
            // Integer division spreads the invoices over the 31 days of May in ascending order.
            // With 10,000 of them, n = 1 falls on day 1, n = 324 is the first of day 2 (323 * 31 /
            // 10000 = 1) and n = 10000 falls on day 31.
            const QDateTime fecha(QDate(2026, 5, 1 + (n - 1) * 31 / kConciliar), QTime(0, 0));
            // Money counts in ten-thousandths, so the bases run from 100.00 to 999.00. For n = 1
            // the base is 101.00 (1,010,000 units) and the 21 % quota 21.21 (212,100 units). A
            // base without cents gives a quota of whole cents, so the division loses nothing.
            const Money base = Money::FromUnits(int64_t(100 + n % 900) * 10000);
            const Money cuota = Money::FromUnits(base.Units() * 21 / 100);
            cab.Add({Variant(1), Variant(2026), Variant(1), Variant(n), Variant(fecha), Variant(fecha), Variant(0),
                     Variant(QStringLiteral("E-%1").arg(n)), Variant(QStringLiteral("CLIENTE %1 SL").arg(n % 500)),
                     Variant(QStringLiteral("B%1").arg(10000000 + n % 500)), Variant(1), Variant(QStringLiteral("ES")),
                     Variant(base + cuota), Variant(3), Variant(1), Variant(QStringLiteral("CSV%1").arg(n)),
                     Variant(QStringLiteral("F1")), Variant(QStringLiteral("01")), Variant(QStringLiteral("S1"))});
            iva.Add({Variant(1), Variant(2026), Variant(1), Variant(n), Variant(10000), Variant(base), Variant(Money::FromUnits(210000)),
                     Variant(cuota), Variant(Money()), Variant(Money()), Variant(Money()), Variant(0)});
        }
        // Flushed inside the transaction, so that the last rows of both tables are committed with
        // the rest.
        cab.Flush();
        iva.Flush();
    });
    AnalyzeBenchTables(c);
}

// The agency's page of the month: the same invoices, every tenth with
// another total.
QString PaginaConciliar()
{
    // Owns the texts behind the c_str() pointers given to TFacturaSII further down. The vector is
    // filled completely before the first pointer is taken and outlives the building of the page;
    // growing it later could move the strings and leave the pointers dangling.
    struct TTextos {
        std::string numero, fecha, nif, nombre, importe, csv, base, cuota;
    };
    std::vector<TTextos> textos;
    textos.reserve(kConciliar);
    for (int n = 1; n <= kConciliar; ++n) {
        // Day, base and quota repeat the formulas of RellenarConciliar and have to change together
        // with them; otherwise more than the tenth invoices would differ from the book.
        const QDate fecha(2026, 5, 1 + (n - 1) * 31 / kConciliar);
        const Money base = Money::FromUnits(int64_t(100 + n % 900) * 10000);
        const Money cuota = Money::FromUnits(base.Units() * 21 / 100);
        // Just the total gets the extra 1.00; base and quota stay as in the book. Invoice 10 has a
        // base of 110.00 and a quota of 23.10, so the book holds 133.10 and the page says 134.10.
        const Money total = base + cuota + (n % 10 == 0 ? Money::FromUnits(10000) : Money());
        // Writes two decimals after a point, the cents padded with a zero: invoice 5 totals
        // 1,270,500 units, which gives 127, then 500 / 100 = 5, hence 127.05. It holds for amounts
        // that are not negative; anything below a cent is cut off.
        const auto dinero = [](Money m) { return QString::number(m.Units() / 10000) + u'.' + QStringLiteral("%1").arg(m.Units() % 10000 / 100, 2, 10, QLatin1Char('0')); };
        // Every member is a string, so a value out of the struct's order would still compile.
        textos.push_back({QStringLiteral("E-%1").arg(n).toStdString(), fecha.toString(QStringLiteral("dd-MM-yyyy")).toStdString(),
                          QStringLiteral("B%1").arg(10000000 + n % 500).toStdString(),
                          QStringLiteral("CLIENTE %1 SL").arg(n % 500).toStdString(), dinero(total).toStdString(),
                          QStringLiteral("CSV%1").arg(n).toStdString(), dinero(base).toStdString(), dinero(cuota).toStdString()});
    }
    std::vector<siitest::TFacturaSII> facturas;
    facturas.reserve(kConciliar);
    for (const TTextos& t : textos)
        facturas.push_back({.Numero = t.numero.c_str(), .Fecha = t.fecha.c_str(), .NIF = t.nif.c_str(), .Nombre = t.nombre.c_str(),
                            .Importe = t.importe.c_str(), .Bienes = {{"21", t.base.c_str(), t.cuota.c_str()}}, .CSV = t.csv.c_str(),
                            .Cuadre = "2"});
    return siitest::PlanConsultas({siitest::PaginaEmitidas(2026, 5, facturas)});
}

void BM_Reconcile(benchmark::State& state, TkxBackend backend)
{
    if (!EntornoConciliar().Listo()) {
        state.SkipWithError(EntornoConciliar().Error().toStdString().c_str());
        return;
    }
    RegisterLibraries({&accounting::Library()});
    TBenchDatabase& db = CachedBenchDatabase(backend, kBaseConciliar, RellenarConciliar);
    if (!db.error.empty()) {
        state.SkipWithError(db.error.c_str());
        return;
    }
    SetUpBenchSession(db);
    masters::RegistroEmpresaActiva().Decimales = 2;
    EntornoConciliar().EmpresaSII(*db.conn);
    // Built and planned once, before the loop, so that making the page's texts is not measured.
    EntornoConciliar().StandIn().Reset(PaginaConciliar());
    int filas = 0, noConciliadas = 0;
    for (auto _ : state) {
        // A new object each time, so no results carry over from the iteration before. Making and
        // destroying it counts in the time, as the clock is not paused.
        tax::TqzZEVConciliacionSII conciliacion(db.conn.get());
        conciliacion.Conciliar(2026, 5, 2);
        filas = conciliacion.Resultado()->DataSet()->RecordCount();
        noConciliadas = conciliacion.Resultado()->NoConciliadas();
    }
    // Both variables keep the values of the last iteration, so that is the one checked. Of 10,000
    // invoices 1,000 must differ; rounding down suits other sizes too, as the numbers 1 to n hold
    // n / 10 multiples of ten.
    if (filas != kConciliar || noConciliadas != kConciliar / 10) {
        const std::string e = "rows " + std::to_string(filas) + ", not reconciled " + std::to_string(noConciliadas);
        state.SkipWithError(e.c_str());
        return;
    }
    state.counters["invoices"] = kConciliar;
}

// The constant exists for the effect of its initialiser, which registers the cases before main.
// kConciliar has to stay above it, since the names are built from it and the constants of a file
// are initialised in order.
const bool kRegistradoConciliar = [] {
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string nombre = std::string("Reconcile/") + (backend == TkxBackend::SQLite ? "sqlite" : "postgresql") + "/" +
                                   std::to_string(kConciliar);
        // backend is captured by value, because the case runs long after this loop has ended. Real
        // time is measured, as waiting for an answer over loopback or from PostgreSQL would not
        // show in this thread's CPU time.
        benchmark::RegisterBenchmark(nombre.c_str(), [backend](benchmark::State& s) { BM_Reconcile(s, backend); })
            ->Unit(benchmark::kMillisecond)
            ->Iterations(BenchIterations(5))
            ->UseRealTime();
    }
    return true;
}();

} // namespace
