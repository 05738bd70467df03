// The SII screens' work on a year of book invoices (the input:
// benchSiiScreens.h), on SQLite and PostgreSQL:
// - LoadPending/<backend>/100000: the sending window's pending list of the
//   year (tax::TdcFacturasPendientesEnvioSII::Cargar, every book, every
//   kind of communication): 20,000 rows selected, sorted and copied.
//   Target: under 1 s.
// - BulkAnswer/<backend>/10000: the baseline of the answer's write-back:
//   10,000 accepted answers written as prepared statements in one
//   transaction on a bare connection (sqlite3, libpq): each book row's
//   states, CSV, keys and time updated, one history row inserted, and the
//   row taken out of an in-memory pending list. The rows are set back,
//   untimed, before each iteration.
// The other files of this program add their cases (TCasosSII).
#include "benchSiiScreens.h"

#include "accounting/accountingSchema.h"
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/sii/siiEntorno.h"
#include "tax/dmFacturasSII.h"
#include "tax/taxLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"
#include "kxBenchTaxDb.h"

#include <QCoreApplication>
#include <QHash>

#include <cstdio>
#include <memory>
#include <vector>

namespace bench_sii {

namespace {

// Start of the database's name; Base adds the number of invoices, so data sets of different sizes
// do not share one.
const QString kBase = QStringLiteral("siiscreens");

// The list is a static inside a function because TCasosSII objects in several source files add to
// it before main, in an order the language does not fix between files. It is built at the first
// call, whichever file makes it.
std::vector<std::pair<void (*)(TkxBackend), void (*)(const std::string&)>>& Casos()
{
    static std::vector<std::pair<void (*)(TkxBackend), void (*)(const std::string&)>> casos;
    return casos;
}

// Allocated once and not deleted, so no destructor runs for it at exit, when other static objects
// may already be gone.
TkxEntornoSII& Entorno()
{
    static TkxEntornoSII* entorno = new TkxEntornoSII;
    return *entorno;
}

// What a bare connection needs to reach the same data: the database for SQLite, the schema for
// PostgreSQL.
QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// Fills a new database: the tables, company 1, its SII settings, then the same number of invoices
// in each of two books. The cases depend on this data, since they expect exactly one invoice in
// five to be pending.
void Rellenar(TBenchDatabase& db)
{
    PrepararBaseImpuestos(db);
    TkxConnection& c = *db.conn;
    c.ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre, NIF, Decimales) VALUES (1, 'Empresa 1', 'B12345671', 2)"));
    Entorno().EmpresaSII(c, 1, QDate(2017, 7, 1));
    const int n = FacturasLibro();
    // One transaction for all the rows; a commit for each would make the filling far slower.
    RunInTransaction(c, [&] {
        // The values given to Add follow this list by position, so a column added here needs its
        // value at the same place there.
        TkxBulkInserter cab(c, QStringLiteral("ZEVFacturasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Fecha"), QStringLiteral("FechaEmision"), QStringLiteral("Tipo"), QStringLiteral("Cuenta"),
                             QStringLiteral("Nombre"), QStringLiteral("NIF"), QStringLiteral("TipoNIF"), QStringLiteral("Pais"),
                             QStringLiteral("Documento"), QStringLiteral("ImporteFactura"), QStringLiteral("SII_Estado"),
                             QStringLiteral("SII_EstadoHacienda"), QStringLiteral("SII_CSV"), QStringLiteral("FechaCreado")});
        TkxBulkInserter iva(c, QStringLiteral("ZEVFacturasIVA"),
                            {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                             QStringLiteral("Lin"), QStringLiteral("Base"), QStringLiteral("PorcIVA"), QStringLiteral("CuotaIVA"),
                             QStringLiteral("PorcRE"), QStringLiteral("CuotaRE"), QStringLiteral("PorcDeducible"),
                             QStringLiteral("CuotaDeducible"), QStringLiteral("TipoBase")});
        TkxBulkInserter caja(c, QStringLiteral("ZEVFacturasIVACaja"),
                             {QStringLiteral("Empresa"), QStringLiteral("Ejercicio"), QStringLiteral("Libro"), QStringLiteral("Numero"),
                              QStringLiteral("Lin"), QStringLiteral("Fecha"), QStringLiteral("Importe"), QStringLiteral("Base"),
                              QStringLiteral("IVA"), QStringLiteral("Medio"), QStringLiteral("SII_Estado")});
        // Every invoice has the same amounts: 100 at 21 % makes 21 of tax and 121 in total.
        const Money base = Money::FromInt(100), cuota = Money::FromInt(21), total = Money::FromInt(121);
        for (int libro : {0, 1})
            for (int numero = 1; numero <= n; ++numero) {
                const QDateTime fecha(FechaDe(numero), QTime(0, 0));
                const bool pendiente = Pendiente(numero);
                const bool criterioCaja = CriterioCaja(libro, numero);
                // Accounts, names and NIFs repeat after 1000 numbers. Invoice 1234 gets B00000234,
                // and in book 1 the account 43000234.
                const QString nif = QStringLiteral("B%1").arg(numero % 1000, 8, 10, QChar(u'0'));
                // A pending invoice has state 0 and neither agency state nor CSV; the others look
                // already accepted, with states 3 and 1 and a CSV of their own.
                cab.Add({Variant(1), Variant(2026), Variant(libro), Variant(numero), Variant(fecha), Variant(fecha),
                         Variant(criterioCaja ? 7 : 0), Variant(QStringLiteral("%1%2").arg(libro ? "430" : "400").arg(numero % 1000, 5, 10, QChar(u'0'))),
                         Variant(QStringLiteral("CLIENTE PROVEEDOR %1").arg(numero % 1000)), Variant(nif), Variant(1),
                         Variant(QStringLiteral("ES")), Variant(QStringLiteral("%1-%2").arg(libro ? u'V' : u'C').arg(numero)),
                         Variant(total), Variant(pendiente ? 0 : 3), pendiente ? Variant() : Variant(1),
                         pendiente ? Variant() : Variant(QStringLiteral("CSV%1").arg(numero)), Variant(fecha)});
                iva.Add({Variant(1), Variant(2026), Variant(libro), Variant(numero), Variant(10000), Variant(base),
                         Variant(Money::FromInt(21)), Variant(cuota), Variant(Money()), Variant(Money()),
                         Variant(Money::FromInt(100)), Variant(libro ? Money() : cuota), Variant(0)});
                // These invoices also get one payment, ten days after their date and for the whole
                // amount, not yet sent (state 0).
                if (criterioCaja)
                    caja.Add({Variant(1), Variant(2026), Variant(0), Variant(numero), Variant(10000), Variant(fecha.addDays(10)),
                              Variant(total), Variant(base), Variant(cuota), Variant(1), Variant(0)});
            }
        // Sends the rows still held in the inserters. This has to happen before the transaction
        // ends, and the headers go before the lines that refer to them.
        cab.Flush();
        iva.Flush();
        caja.Flush();
    });
    // After a bulk load PostgreSQL's planner lacks current statistics and could choose poor plans
    // for the queries measured.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// ---------------------------------------------------------------- the pending list

void LoadPending(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    std::unique_ptr<tax::TdcFacturasPendientesEnvioSII> lista(
        new tax::TdcFacturasPendientesEnvioSII(nullptr, db->conn.get()));
    const auto cargar = [&] { lista->Cargar(0, 0, 0, QDate(2026, 1, 1), QDate(2026, 12, 31)); };
    // An untimed first load, to check the row count before measuring. With 50,000 invoices a book,
    // one in five of the two books is 2 * 50000 / 5 = 20,000 rows.
    cargar();
    if (lista->DataSet()->RecordCount() != 2 * FacturasLibro() / 5)
        return state.SkipWithError("the pending list does not hold the year's pending invoices");
    MedirEnTurno(state, {TimedSide("LoadPending/" + NombreMotor(backend), cargar)});
}

// ---------------------------------------------------------------- the answer's write-back, bare

void BulkAnswer(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const int respuestas = FacturasLibro() / 5; // the received book's pending invoices
    // A second connection to the data that Base prepared, so the measured statements do not pass
    // through the framework's datasets.
    kxBenchRaw::TRawConnection raw(backend, Donde(*db));
    // BindAll gives its values in the order in which the parameters appear in the text, the four
    // keys of the WHERE last; the text and the call must change together.
    kxBenchRaw::TRawPrepared libro(
        raw, QStringLiteral("UPDATE ZEVFacturasCab SET SII_EstadoHacienda = :H, SII_Estado = :E, SII_CSV = :CSV, "
                            "SII_TipoFactura = :TF, SII_ClaveRegimen = :R, SII_TipoNoExenta = :NE, SII_CausaExencion = :CE, "
                            "SII_TipoRectificativa = :TR, SII_Ejercicio = :EJ, SII_Periodo = :P, SII_TS_Presentacion = :TS "
                            "WHERE Empresa = :EMP AND Ejercicio = :EJE AND Libro = :L AND Numero = :N"));
    kxBenchRaw::TRawPrepared historia(
        raw, QStringLiteral("INSERT INTO ZEVFacturasSIILog (Empresa, Ejercicio, Libro, Numero, FechaEnvio, Accion, Resultado, "
                            "Usuario) VALUES (:EMP, :EJE, :L, :N, :F, :A, :RES, :U)"));
    QHash<QString, int> pendientes;
    const QDateTime envio(QDate(2026, 12, 31), QTime(10, 0));
    // Brings the database and the list back to the state before the answers. Only book 0's
    // multiples of five are reset, the ones escribir changes. The columns not reset here are
    // written again with the same values.
    const auto preparar = [&] {
        raw.InTransaction([&] {
            raw.Exec(QStringLiteral("DELETE FROM ZEVFacturasSIILog"));
            raw.Exec(QStringLiteral("UPDATE ZEVFacturasCab SET SII_Estado = 0, SII_EstadoHacienda = NULL, SII_CSV = NULL, "
                                    "SII_TS_Presentacion = NULL WHERE Empresa = 1 AND Libro = 0 AND Numero % 5 = 0"));
        });
        pendientes.clear();
        // The keys are exercise, book and number, "2026|0|5" for the first; escribir must build
        // them in the same form to find them.
        for (int i = 1; i <= respuestas; ++i) pendientes.insert(QStringLiteral("2026|0|%1").arg(5 * i), i);
    };
    // Starts again from 0 at each run, so after a run it holds that run's updates alone.
    int64_t escritas = 0;
    const auto escribir = [&] {
        escritas = 0;
        raw.InTransaction([&] {
            for (int i = 1; i <= respuestas; ++i) {
                const int numero = 5 * i;
                // A different CSV for each invoice, padded to a fixed length: number 5 gives
                // A00000000000005B.
                const QString csv = QStringLiteral("A%1B").arg(numero, 14, 10, QChar(u'0'));
                libro.BindAll(Variant(1), Variant(3), Variant(csv), Variant(QStringLiteral("F1")), Variant(QStringLiteral("01")),
                              Variant(QStringLiteral("S1")), Variant(), Variant(), Variant(2026),
                              Variant(FechaDe(numero).month()), Variant(envio), Variant(1), Variant(2026), Variant(0),
                              Variant(numero));
                // Adds the rows the update reached, so a key that matched no invoice leaves the
                // sum short and the check below fails.
                escritas += libro.Execute();
                historia.BindAll(Variant(1), Variant(2026), Variant(0), Variant(numero), Variant(envio), Variant(0),
                                 Variant(QStringLiteral("Coreccto. CSV: ") + csv), Variant(1));
                historia.Execute();
                pendientes.remove(QStringLiteral("2026|0|%1").arg(numero));
            }
        });
    };
    // One full round untimed, to prove that every update found its row and that the list ends
    // empty. The state it leaves does not matter, because preparar runs again before each timed
    // round.
    preparar();
    escribir();
    if (escritas != respuestas || !pendientes.isEmpty()) return state.SkipWithError("the answers were not all written");
    MedirEnTurno(state, {SideWithSetUp("BulkAnswer/" + NombreMotor(backend), preparar, escribir)}, false);
}

void Registrar(TkxBackend backend)
{
    const std::string b = NombreMotor(backend);
    // The sizes in these names are fixed text and do not follow FacturasLibro.
    RegistrarCaso("LoadPending/" + b + "/100000", &LoadPending, backend, 5);
    RegistrarCaso("BulkAnswer/" + b + "/10000", &BulkAnswer, backend, 5);
}

void Resumen(const std::string& b)
{
    Objetivo("LoadPending", b, 1000);
    // The results are in seconds under the label given to the timed side. A case left out of this
    // run has no entry and prints no line; at would throw for it.
    const auto& m = Medidas();
    if (m.count("BulkAnswer/" + b))
        std::printf("%-28s %10.2f ms (the baseline of ProcessAnswer)\n", ("BulkAnswer, " + b).c_str(),
                    m.at("BulkAnswer/" + b) * 1e3);
}

// Its constructor puts this file's two functions in the list before main starts.
const TCasosSII casos(&Registrar, &Resumen);

} // namespace

// Invoices in one book. The cases divide it by five to get the pending ones, so it should stay a
// multiple of five.
int FacturasLibro() { return BenchSize(kFacturasLibro, 500); }

// Spreads the numbers evenly over the 365 days of 2026 by integer division. With 50,000 invoices,
// number 1 falls on 1 January and number 50,000 on day 49999 * 365 / 50000 = 364 after it, 31
// December.
QDate FechaDe(int numero) { return QDate(2026, 1, 1).addDays((numero - 1) * 365 / FacturasLibro()); }

// Gives a case its filled database, or null, upon which the case returns at once. The active
// company's SII settings belong to the process and not to the database, so they are set at every
// call, with the start date Rellenar uses.
TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    Entorno();
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase + QStringLiteral("_%1").arg(FacturasLibro()), &Rellenar);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    masters::RegistroEmpresaActiva().SII_Activo = true;
    masters::RegistroEmpresaActiva().SII_FechaInicio = QDate(2017, 7, 1);
    return db;
}

// Stores the two pointers and keeps nothing in the object. The summary may be null; the
// registering function is called without a test and must be given.
TCasosSII::TCasosSII(void (*registrar)(TkxBackend), void (*resumen)(const std::string&))
{
    Casos().emplace_back(registrar, resumen);
}

void RegistrarTodos(TkxBackend backend)
{
    for (const auto& c : Casos()) c.first(backend);
}

void ResumirTodos(const std::string& backend)
{
    for (const auto& c : Casos())
        if (c.second) c.second(backend);
}

} // namespace bench_sii

// The tax library and the cases must be registered before the benchmarks are run, and the targets
// are printed afterwards because they read the measured times. At the end the main connection is
// unset before the databases that own the connections are destroyed.
int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&tax::Library()});
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) bench_sii::RegistrarTodos(backend);
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    // The names must equal those NombreMotor gives, as they are part of the keys under which the
    // results are found.
    for (const std::string b : {"sqlite", "postgresql"}) bench_sii::ResumirTodos(b);
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
