// The SII submission of the VAT-book invoices on SQLite and PostgreSQL, on
// one company's month of 10,000 received invoices pending registration (one
// base each), filled before any clock:
// - SendBatch/<backend>/10000: one full batch of tax::TqzZEVEnvioSII
//   (EnviarPendientes) against the tests' stand-in of the agency (HTTPS on
//   loopback, every request checked against the agency's schemas): the
//   record-set file built from the book, the library's call, the book rows,
//   the history and the pending list written back. Target: under 5 s.
// - ProcessAnswer/<backend>/10000: the write-back alone of an answered file
//   of 10,000 records (all accepted, with their CSV and time) into the book
//   rows, the history and the pending list (ProcesarFicheroRespuesta),
//   timed in turn with its baseline
// - BulkAnswer/<backend>/10000: the same file read and the same writes (the
//   book row's SII columns, one history row) as prepared statements on the
//   driver in one transaction. Target: ProcessAnswer within 3 x of it.
// Between iterations, outside the clock, the invoices are made pending
// again and their history removed.
#include "framework/data/kxDB.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "tax/dmFacturasSII.h"
#include "tax/qzZEVEnvioSII.h"
#include "tax/taxLibrary.h"
#include "taxlib/records/dmSII.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchSmoke.h"
#include "kxBenchTaxDb.h"
#include "support/kxTestSecrets.h"
#include "support/sii/siiEntorno.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

// SendBatch expects a single request for all of these, so the number must not exceed what one
// batch holds.
const int kFacturas = BenchSize(10000, 20);
const QString kNombre = QStringLiteral("siisend");

TkxEntornoSII& Entorno()
{
    // Allocated and not deleted, so its destructor does not run at exit, when main's
    // QCoreApplication is already gone.
    static TkxEntornoSII* entorno = new TkxEntornoSII;
    return *entorno;
}

std::string NombreMotor(TkxBackend backend) { return backend == TkxBackend::SQLite ? "sqlite" : "postgresql"; }

void Llenar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    Entorno().EmpresaSII(c);
    const QString fecha = c.Dialect().DateTimeLiteral(QDateTime(QDate(2026, 5, 4), QTime(0, 0)));
    // The recursive query counts i from 1 to kFacturas inside the database, so no row is sent from
    // here. The first arg() fills %1 with the count, the second puts the date into all three %2.
    // The total of 121 is the base of 100 plus the quota of 21 inserted below.
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasCab (Empresa, Ejercicio, Libro, Numero, Fecha, FechaEmision, FechaCreado, "
                                   "Tipo, Naturaleza, Documento, Nombre, NIF, TipoNIF, Pais, ImporteFactura, SII_Estado, "
                                   "DescripcionOperacion) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                                   "SELECT 1, 2026, 0, i, %2, %2, %2, 0, 0, 'R-' || CAST(i AS VARCHAR(10)), 'Suministros Norte SL', "
                                   "'B12345674', 1, 'ES', 121, 0, 'Compra' FROM n")
                        .arg(kFacturas)
                        .arg(fecha));
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVFacturasIVA (Empresa, Ejercicio, Libro, Numero, Lin, Base, PorcIVA, CuotaIVA, PorcRE, "
                                   "CuotaRE, CuotaDeducible, TipoBase) WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n "
                                   "WHERE i < %1) SELECT 1, 2026, 0, i, 1, 100, 21, 21, 0, 0, 21, 0 FROM n")
                        .arg(kFacturas));
    AnalyzeBenchTables(c);
}

TBenchDatabase& Base(TkxBackend backend) { return CachedBenchDatabase(backend, kNombre, &Llenar); }

// The invoices pending registration again, without history.
void Reponer(TkxConnection& c)
{
    // Clears the SII columns that the UPDATE of BulkAnswer writes, and SII_TS_UltModificacion as
    // well, so that each iteration starts from the same state. Another SII column written there
    // has to be cleared here too. There is no WHERE: the whole table is reset.
    c.ExecuteDirect(QStringLiteral("UPDATE ZEVFacturasCab SET SII_Estado = 0, SII_EstadoHacienda = NULL, SII_CSV = NULL, "
                                   "SII_TS_Presentacion = NULL, SII_TS_UltModificacion = NULL, SII_TipoFactura = NULL, "
                                   "SII_ClaveRegimen = NULL, SII_Ejercicio = NULL, SII_Periodo = NULL"));
    // Otherwise the history would grow by kFacturas rows per iteration, and later iterations would
    // insert into a larger table than the first.
    c.ExecuteDirect(QStringLiteral("DELETE FROM ZEVFacturasSIILog"));
}

int Registradas(TkxConnection& c)
{
    // State 3 is the one BulkAnswer writes for an accepted invoice. The count covers the whole
    // table; -1 stands for a query that gave no row and can never equal kFacturas.
    const QList<VariantList> filas =
        KxPreparedRows(c, QStringLiteral("SELECT COUNT(*) FROM ZEVFacturasCab WHERE SII_Estado = 3"), {});
    return filas.isEmpty() ? -1 : filas.first().first().ToInt();
}

std::unique_ptr<tax::TqzZEVEnvioSII> Emisor(TkxConnection& c)
{
    auto envio = std::make_unique<tax::TqzZEVEnvioSII>(&c);
    // The range has to include 4 May 2026, the date Llenar gives to every invoice, or none of them
    // would be found pending.
    envio->Desde = QDate(2026, 5, 1);
    envio->Hasta = QDate(2026, 5, 31);
    envio->OnAviso = [](const QString& t) { std::fprintf(stderr, "%s\n", t.toUtf8().constData()); };
    envio->OnError = envio->OnAviso;
    return envio;
}

// The answered file of the month: every invoice accepted.
const QString& FicheroRespuesta()
{
    // Made on the first call and kept for the run, so ProcessAnswer and BulkAnswer read the same
    // file on both engines. Both ask for it before their loop, which keeps the writing of it off
    // the clock.
    static const QString fichero = [] {
        const QString f = BenchFolder().filePath(QStringLiteral("SII_respuesta"));
        std::unique_ptr<taxlib::TdmFrasSII> rs(CreateClientDataSet<taxlib::TdmFrasSII>(nullptr));
        rs->OpenEmpty();
        TDataSet* ds = rs->DataSet();
        const QDateTime presentada(QDate(2026, 5, 20), QTime(9, 0, 5));
        for (int i = 1; i <= kFacturas; ++i) {
            ds->Append();
            // ClaveOrigen carries the book key as year, book and number: invoice 7 is 2026|0|7,
            // with R-7 as its document, just as Llenar wrote it. BulkAnswer splits this key to
            // find the row.
            auto set = [&](const char* campo, const Variant& v) { ds->FieldByName(QString::fromLatin1(campo))->SetValue(v); };
            set("ClaveOrigen", QStringLiteral("2026|0|%1").arg(i));
            set("NumFra", QStringLiteral("R-%1").arg(i));
            set("TipoFra", QStringLiteral("F1"));
            set("PeriodoEjercicio", 2026);
            set("PeriodoMes", 5);
            set("ContraParteNIF", QStringLiteral("B12345674"));
            set("RecepcionConfirmada", 1);
            set("SII_EstadoRegistro", 0);
            set("SII_CSV", QStringLiteral("CSVBENCH0001"));
            set("SII_TimestampPresentacion", presentada);
            ds->Post();
            rs->SetClaseFacturaRecibida(taxlib::cfrComun);
            ds->Post();
        }
        rs->SaveToFile(f);
        return f;
    }();
    return fichero;
}

void SendBatch(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Base(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpBenchSession(db);
    TkxConnection& c = *db.conn;
    if (!Entorno().Listo()) return state.SkipWithError(Entorno().Error().toUtf8().constData());
    for (auto _ : state) {
        state.PauseTiming();
        Reponer(c);
        Entorno().StandIn().Reset();
        auto envio = Emisor(c);
        // Loaded after Reponer, when the book shows the invoices as pending again.
        envio->CargarPendientes();
        state.ResumeTiming();
        envio->EnviarPendientes();
        state.PauseTiming();
        const int registradas = Registradas(c);
        const int peticiones = static_cast<int>(Entorno().StandIn().Requests().size());
        // A complete batch means three things: the book holds every invoice as registered, one
        // request carried them all, and the pending list is empty. A fast run that sent less is
        // reported as an error, not as a time.
        if (registradas != kFacturas || peticiones != 1 || !envio->Pendientes().DataSet()->IsEmpty()) {
            const std::string e = "registered " + std::to_string(registradas) + ", requests " + std::to_string(peticiones);
            return state.SkipWithError(e.c_str());
        }
        // The benchmark loop expects the clock to be running when an iteration ends.
        state.ResumeTiming();
    }
}

void ProcessAnswer(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Base(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpBenchSession(db);
    TkxConnection& c = *db.conn;
    const QString& fichero = FicheroRespuesta();
    for (auto _ : state) {
        state.PauseTiming();
        Reponer(c);
        auto envio = Emisor(c);
        envio->CargarPendientes();
        // EnviarPendientes is not called in this case, so the pending invoices are selected
        // explicitly, before the clock resumes.
        envio->SeleccionarPendientes();
        state.ResumeTiming();
        // It is given the path, so reading the file is part of the measured time; BulkAnswer loads
        // it with the clock running for the same reason.
        envio->ProcesarFicheroRespuesta(fichero, tax::opAltaSII);
        state.PauseTiming();
        if (Registradas(c) != kFacturas || !envio->Pendientes().DataSet()->IsEmpty()) {
            return state.SkipWithError("the answer was not written down");
        }
        state.ResumeTiming();
    }
}

void BulkAnswer(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Base(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    SetUpBenchSession(db);
    TkxConnection& c = *db.conn;
    const QString& fichero = FicheroRespuesta();
    const TkxDialect& dialect = c.Dialect();
    // The dialect spells the parameters, numbered from 1, while Bind counts from 0: p(1) is filled
    // by Bind(0).
    auto p = [&](int n) { return dialect.Placeholder(n); };
    for (auto _ : state) {
        state.PauseTiming();
        Reponer(c);
        state.ResumeTiming();
        std::unique_ptr<taxlib::TdmFrasSII> rs(CreateClientDataSet<taxlib::TdmFrasSII>(nullptr));
        rs->LoadFromFile(fichero);
        TkxDbDriver& driver = c.Driver();
        driver.Begin();
        // The first arg() call replaces the nine lowest markers, %1 to %9, and the second the
        // remaining %10 to %13. Qt reads two-digit markers whole, so %10 is not taken for %1
        // followed by a 0.
        auto libro = driver.Prepare(
            QStringLiteral("UPDATE ZEVFacturasCab SET SII_EstadoHacienda = %1, SII_Estado = %2, SII_CSV = %3, SII_TipoFactura = %4, "
                           "SII_ClaveRegimen = %5, SII_Ejercicio = %6, SII_Periodo = %7, SII_TS_Presentacion = %8, Actualizado = %9 "
                           "WHERE Empresa = %10 AND Ejercicio = %11 AND Libro = %12 AND Numero = %13")
                .arg(p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8), p(9))
                .arg(p(10), p(11), p(12), p(13)));
        auto historial = driver.Prepare(QStringLiteral("INSERT INTO ZEVFacturasSIILog (Empresa, Ejercicio, Libro, Numero, FechaEnvio, "
                                                       "Accion, Resultado, Usuario) VALUES (%1, %2, %3, %4, %5, %6, %7, %8)")
                                            .arg(p(1), p(2), p(3), p(4), p(5), p(6), p(7), p(8)));
        const QDateTime envio = QDateTime::currentDateTime();
        TDataSet* ds = rs->DataSet();
        auto campo = [&](const char* n) { return ds->FieldByName(QString::fromLatin1(n))->Value(); };
        for (ds->First(); !ds->Eof(); ds->Next()) {
            // 2026|0|7 gives 2026, 0 and 7, the year, book and number that both statements use.
            const QStringList clave = ds->FieldByName(QStringLiteral("ClaveOrigen"))->AsString().split(u'|');
            // Thirteen values in the order of the placeholders: nine for SET, then company, year,
            // book and number for WHERE. Moving one without its column would write it to the wrong
            // place.
            const VariantList valores{1, 3, campo("SII_CSV"), campo("TipoFra"), campo("Regimen"), campo("PeriodoEjercicio"),
                                      campo("PeriodoMes"), campo("SII_TimestampPresentacion"), envio, 1,
                                      clave.value(0).toInt(), clave.value(1).toInt(), clave.value(2).toInt()};
            for (int i = 0; i < valores.size(); ++i) libro->Bind(i, valores[i]);
            libro->Execute();
            // The history takes the key first, unlike the UPDATE, where it comes last.
            const VariantList fila{1, clave.value(0).toInt(), clave.value(1).toInt(), clave.value(2).toInt(), envio, 0,
                                   QStringLiteral("Coreccto. CSV: ") + ds->FieldByName(QStringLiteral("SII_CSV"))->AsString(), 1};
            for (int i = 0; i < fila.size(); ++i) historial->Bind(i, fila[i]);
            historial->Execute();
        }
        // Both statements are released before the commit and with the clock running, so their full
        // cost is counted and neither outlives its transaction.
        libro.reset();
        historial.reset();
        driver.Commit();
        state.PauseTiming();
        // A baseline that wrote fewer rows would look faster than it is, so it has to pass the
        // same count as ProcessAnswer.
        if (Registradas(c) != kFacturas) {
            return state.SkipWithError("the baseline did not write the answer");
        }
        state.ResumeTiming();
    }
}

// The benchmark library passes backend on to caso as its second argument. Without a PostgreSQL
// server its cases are not registered at all, so the run goes on with SQLite alone.
void Registrar(const std::string& nombre, void (*caso)(benchmark::State&, TkxBackend), TkxBackend backend, int iteraciones)
{
    if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) return;
    benchmark::RegisterBenchmark(nombre.c_str(), caso, backend)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(BenchIterations(iteraciones))
        ->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    TkxTestSecretStore secretos;
    RegisterLibraries({&tax::Library()});
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        // The names read like SendBatch/sqlite/10000. ProcessAnswer and BulkAnswer are registered
        // one after the other for each engine, with the same number of iterations, as their times
        // are meant to be compared.
        const std::string b = NombreMotor(backend), n = "/" + std::to_string(kFacturas);
        Registrar("SendBatch/" + b + n, &SendBatch, backend, 3);
        Registrar("ProcessAnswer/" + b + n, &ProcessAnswer, backend, 5);
        Registrar("BulkAnswer/" + b + n, &BulkAnswer, backend, 5);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    // The databases own their connections, so the main connection is let go before they are
    // destroyed. Both steps happen while app still exists.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
