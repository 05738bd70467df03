// The reconciliation with the SII on SQLite and PostgreSQL:
// - Reconcile/<backend>/10000: one month of 10,000 issued invoices (one
//   base each) compared with the agency's copy of the same 10,000, which
//   the agency's stand-in on loopback serves as one query page (every
//   tenth with another total): the book and its bases selected, the page
//   downloaded through the tax-agency library and loaded, each invoice
//   compared and the result list filled. Target: under 2 s.
// Input, built before the clock: the month (May 2027, after the program's
// year, all registered, so no other case sees them as pending) added once
// to the program's database of the company enrolled in the SII, and the
// stand-in's planned page. The case checks that the list holds every
// invoice and that the tenth ones alone are not reconciled.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxMoney.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/sii/siiStandIn.h"
#include "tax/qzZEVConciliacionSII.h"

#include "benchSiiScreens.h"
#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"
#include "../tests/tax/siiConsultaPaginas.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const int kConciliar = BenchSize(10000, 200);
const int kAnyoConciliar = 2027;

// The month's invoices and bases, added once to the program's database.
void RellenarConciliar(TkxConnection& c)
{
    static std::map<TkxConnection*, bool> hechas;
    if (hechas[&c]) return;
    RunInTransaction(c, [&] {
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
            const QDateTime fecha(QDate(kAnyoConciliar, 5, 1 + (n - 1) * 31 / kConciliar), QTime(0, 0));
            const Money base = Money::FromUnits(int64_t(100 + n % 900) * 10000);
            const Money cuota = Money::FromUnits(base.Units() * 21 / 100);
            cab.Add({Variant(1), Variant(kAnyoConciliar), Variant(1), Variant(n), Variant(fecha), Variant(fecha), Variant(0),
                     Variant(QStringLiteral("E-%1").arg(n)), Variant(QStringLiteral("CLIENTE %1 SL").arg(n % 500)),
                     Variant(QStringLiteral("B%1").arg(10000000 + n % 500)), Variant(1), Variant(QStringLiteral("ES")),
                     Variant(base + cuota), Variant(3), Variant(1), Variant(QStringLiteral("CSV%1").arg(n)),
                     Variant(QStringLiteral("F1")), Variant(QStringLiteral("01")), Variant(QStringLiteral("S1"))});
            iva.Add({Variant(1), Variant(kAnyoConciliar), Variant(1), Variant(n), Variant(10000), Variant(base),
                     Variant(Money::FromUnits(210000)), Variant(cuota), Variant(Money()), Variant(Money()), Variant(Money()),
                     Variant(0)});
        }
        cab.Flush();
        iva.Flush();
    });
    AnalyzeBenchTables(c);
    hechas[&c] = true;
}

// The agency's page of the month: the same invoices, every tenth with
// another total.
QString PaginaConciliar()
{
    struct TTextos {
        std::string numero, fecha, nif, nombre, importe, csv, base, cuota;
    };
    std::vector<TTextos> textos;
    textos.reserve(kConciliar);
    for (int n = 1; n <= kConciliar; ++n) {
        const QDate fecha(kAnyoConciliar, 5, 1 + (n - 1) * 31 / kConciliar);
        const Money base = Money::FromUnits(int64_t(100 + n % 900) * 10000);
        const Money cuota = Money::FromUnits(base.Units() * 21 / 100);
        const Money total = base + cuota + (n % 10 == 0 ? Money::FromUnits(10000) : Money());
        const auto dinero = [](Money m) { return QString::number(m.Units() / 10000) + u'.' + QStringLiteral("%1").arg(m.Units() % 10000 / 100, 2, 10, QLatin1Char('0')); };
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
    return siitest::PlanConsultas({siitest::PaginaEmitidas(kAnyoConciliar, 5, facturas)});
}

std::map<std::string, double>& TiemposConciliar()
{
    static std::map<std::string, double> t;
    return t;
}

void BM_Reconcile(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = bench_sii::Base(state, backend);
    if (!db) return;
    RellenarConciliar(*db->conn);
    TSIIStandIn::Instance().Reset(PaginaConciliar());
    int filas = 0, noConciliadas = 0;
    double total = 0;
    int vueltas = 0;
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        tax::TqzZEVConciliacionSII conciliacion(db->conn.get());
        conciliacion.Conciliar(kAnyoConciliar, 5, 2);
        filas = conciliacion.Resultado()->DataSet()->RecordCount();
        noConciliadas = conciliacion.Resultado()->NoConciliadas();
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count();
        ++vueltas;
    }
    if (filas != kConciliar || noConciliadas != kConciliar / 10) {
        const std::string e = "rows " + std::to_string(filas) + ", not reconciled " + std::to_string(noConciliadas);
        state.SkipWithError(e.c_str());
        return;
    }
    state.counters["invoices"] = kConciliar;
    if (vueltas) TiemposConciliar()[backend == TkxBackend::SQLite ? "sqlite" : "postgresql"] = total / vueltas;
}

void RegistrarConciliar(TkxBackend backend)
{
    const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
    benchmark::RegisterBenchmark(("Reconcile/" + b + "/" + std::to_string(kConciliar)).c_str(),
                                 [backend](benchmark::State& s) { BM_Reconcile(s, backend); })
        ->Unit(benchmark::kMillisecond)
        ->Iterations(BenchIterations(5))
        ->UseRealTime();
}

void ResumenConciliar(const std::string& b)
{
    const auto it = TiemposConciliar().find(b);
    if (it == TiemposConciliar().end()) return;
    std::printf("%-28s %10.2f ms (target under 2000 ms: %s)\n", ("Reconcile, " + b).c_str(), it->second * 1e3,
                it->second < 2.0 ? "met" : "missed");
}

const bench_sii::TCasosSII casosConciliar(&RegistrarConciliar, &ResumenConciliar);

} // namespace
