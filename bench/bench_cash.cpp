// The registration of cash movements, on SQLite and PostgreSQL. The input,
// built before any clock: the bills fixture (KxBuildBills: bills to
// collect of customers, every second one of a cash-basis book invoice, the
// chart and the fiscal year), the desk CENTRAL with its payment methods
// and a registered count, and 1,000 collection movements of two bills and
// two payment methods each (EFECTIVO and TARJETA, each taking one bill's
// pending amount), ready to register. The desk's money goes to the
// fixture's bank account, which the chart already holds. The tables a
// registration writes are put back from copies before each side of each
// iteration (outside the clock).
// - Register/<backend>/1000: each movement registered through treasury's
//   TqzCajaRegistar, one transaction each: the two bills settled, their
//   cash-basis VAT, the entry posted (two bill lines, two money lines, the
//   VAT lines) and the movement registered.
// - RegisterRaw/<backend>/1000: its baseline, the same rows read from one
//   registration made before the clock and written straight on sqlite3 or
//   libpq with statements prepared once, one transaction per movement.
// Both sides end with the same rows (checked once, before the clock).
//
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
#include "portfolio/dmCajas.h"
#include "portfolio/dmEfectos.h"
#include "treasury/pcPeriodosVto.h"
#include "treasury/qzCajaRegistar.h"
#include "treasury/treasuryLibrary.h"
#include "treasury/ui/qrCACuadre.h"
#include "treasury/ui/qrEstadistica.h"
#include "treasury/ui/qzCA428.h"
#include "treasury/ui/treasuryUiLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchBillsDb.h"
#include "kxBenchCollect.h"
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

using namespace kx_bench_collect;

// The second size is the one used in smoke mode. The printed summary scales its times back to
// 1,000 movements, so both sizes print in the same unit.
const int kMovimientos = BenchSize(1000, 20);
const QString kBaseCaja = QStringLiteral("cash_register");
const QString kCopiaCaja = QStringLiteral("kxk0_");
// The tables RestaurarCaja puts back and HuellaCaja compares. A table that a registration starts
// to write has to be added here, or its changes carry over into the next iteration and escape the
// check against the baseline.
const QStringList kTablasCaja = {QStringLiteral("Efectos"),        QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"),
                                 QStringLiteral("ZEVFacturasIVACaja"), QStringLiteral("ZEVCuentas"),  QStringLiteral("ZEVEjercicios"),
                                 QStringLiteral("CajasMovimientos")};

// What the fill leaves for the measured case: the movements' numbers in the order they are
// registered, and the baseline's writes. PorEfecto holds one element per movement here, with the
// writes of both its bills and of its entry.
struct TCaja {
    QStringList Movimientos;
    TEstado Escrituras;
};
// Keyed by the backend's number and filled by RellenarCaja. References into a std::map stay valid
// when the other backend adds its own entry, so a case can hold one while it runs.
std::map<int, TCaja>& Cajas()
{
    static std::map<int, TCaja> c;
    return c;
}

void RestaurarCaja(TBenchDatabase& db) { RestaurarTablas(db, Declaradas(), kTablasCaja, kCopiaCaja, {}); }

// Registers the movements in the order given, with one set of components reused for them all, so
// building the components is paid once per call and not per movement. The movements must still be
// unregistered, so the tables have to be put back between two calls.
void RegistrarMovimientos(TkxConnection& c, const QStringList& movimientos)
{
    using namespace portfolio;
    std::unique_ptr<TdcCajasMovimientos> m(CreateDataComponent<TdcCajasMovimientos>(nullptr, &c));
    std::unique_ptr<TdcEfectos> efectos(CreateDataComponent<TdcEfectos>(nullptr, &c));
    std::unique_ptr<TdcCajasMovimientosFormasPago> dinero(CreateDataComponent<TdcCajasMovimientosFormasPago>(nullptr, &c));
    std::unique_ptr<TdcCajasMovimientosDocumentos> docs(CreateDataComponent<TdcCajasMovimientosDocumentos>(nullptr, &c));
    // The list's type is spelled out because the four pointers have different types and a plain
    // braced list would not compile.
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{m.get(), efectos.get(), dinero.get(), docs.get()})
        dc->DisableControls();
    treasury::TqzCajaRegistar registro(nullptr, &c);
    for (const QString& numero : movimientos) {
        // Selected before the transaction opens: if the movement is missing, the call raises with
        // nothing to roll back.
        m->SelectByPKOrRaise(Variant(numero));
        c.BeginTrans();
        try {
            registro.Registrar(true, *m, *efectos, *dinero, *docs);
            c.CommitTrans();
        } catch (...) {
            // Only the failing movement is undone. Those before it are already committed, so after
            // an exception the tables hold part of the run until RestaurarCaja is called.
            c.RollbackTrans();
            throw;
        }
    }
}

// Builds the input, copies it, registers it once and turns the rows that leaves into the
// baseline's writes, then puts the input back. The order matters: the copies must hold movements
// ready to register, and the writes can only be read once the program has registered them.
void RellenarCaja(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion(db);
    KxBenchBillsTables(c);
    TBillsOptions o;
    // Two bills per movement and none to pay: movement i takes bills 2i and 2i + 1, so the first
    // takes 0 and 1 and the last of 1,000 takes 1,998 and 1,999. No bill is shared between
    // movements.
    o.Cobros = 2 * kMovimientos;
    o.Pagos = 0;
    o.Clientes = BenchSize(1000, 20);
    const TBillsFixture fx = KxBuildBills(c, o);
    if (fx.Cobros.size() != 2 * kMovimientos) throw std::runtime_error("the fixture did not write the bills expected");
    // Clears the collection date and means on every bill before the copies are taken, so each
    // restored run also starts from bills without them.
    c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET FechaCobroPago = NULL, MedioCobroPago = NULL"));
    // The desk CENTRAL and the payment methods named in the rows below are not inserted by this
    // function; they have to come from these defaults of company 1.
    portfolio::TdcCajas(nullptr, &c).AddDefaults(1);
    portfolio::TdcCajasFormasPago(nullptr, &c).AddDefaults(1);
    const QString cuenta = QString::fromLatin1(kx_bills_fixture::kCuentaBanco);
    c.ExecuteDirect(QStringLiteral("UPDATE Cajas SET CuentaCaja = '%1', CuentaDiferencias = '%1'").arg(cuenta));
    c.ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosCierre (Empresa, Numero, Caja, Estado) VALUES (1, 'A1', 'CENTRAL', 1)"));
    TCaja& caja = Cajas()[int(db.params.Backend)];
    caja.Movimientos.clear();
    // One transaction for all the input: each movement takes five inserts (its header, two
    // documents, two payment methods), 5,000 for 1,000 movements, which would otherwise each pay
    // for a commit.
    c.BeginTrans();
    for (int i = 0; i < kMovimientos; ++i) {
        // Padded to nine digits, so the first is 000000001 and the order as text is the order of
        // registration.
        const QString numero = QStringLiteral("%1").arg(i + 1, 9, 10, QChar(u'0'));
        caja.Movimientos << numero;
        // Values shared by the movement's statements. E1 and E2 are not placeholders in any of
        // them: the loop below looks them up to fill EFECTO for each line.
        const QHash<QString, Variant> p{{QStringLiteral("NUMERO"), Variant(numero)},
                                        {QStringLiteral("CUENTA"), Variant(cuenta)},
                                        {QStringLiteral("FECHA"), Variant(QDateTime(o.Cobro, QTime(0, 0)))},
                                        {QStringLiteral("E1"), Variant(fx.Cobros[2 * i].toInt())},
                                        {QStringLiteral("E2"), Variant(fx.Cobros[2 * i + 1].toInt())}};
        KxPreparedExecute(c, QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, Fecha, Hora, "
                                            "CuentaCaja, CodOperacion, TipoOperacion) VALUES (1, :NUMERO, 0, 'CENTRAL', 0, :FECHA, "
                                            ":FECHA, :CUENTA, 'COBRO', 0)"),
                          p);
        // Each pass adds one document line and one payment method for the same bill. Both take the
        // bill's pending amount, so the money received equals the amount settled. For i = 3,
        // movement 000000004 settles bill 6 in EFECTIVO and bill 7 in TARJETA.
        for (const auto& [linea, efecto, forma] : {std::tuple{10000, "E1", "EFECTIVO"}, std::tuple{20000, "E2", "TARJETA"}}) {
            QHash<QString, Variant> q = p;
            q.insert(QStringLiteral("LINEA"), Variant(linea));
            q.insert(QStringLiteral("EFECTO"), p.value(QString::fromLatin1(efecto)));
            q.insert(QStringLiteral("FORMA"), Variant(QString::fromLatin1(forma)));
            // The bill's own row supplies the document, account, name and series, and its pending
            // amount goes in twice: as what is owed and as what is settled, so the bill is settled
            // in full. A bill number that does not exist would insert no line and raise no error.
            KxPreparedExecute(c, QStringLiteral("INSERT INTO CajasMovimientosDocumentos (Empresa, Numero, Linea, TipoMovimiento, "
                                                "TipoDocumento, Efecto, Documento, Cuenta, Nombre, ImportePdte, ImporteALiquidar, Serie) "
                                                "SELECT 1, :NUMERO, :LINEA, 0, 1, Numero, Documento, Cuenta, Nombre, ImportePdte, "
                                                "ImportePdte, Serie FROM Efectos WHERE Empresa = 1 AND Numero = :EFECTO"),
                              q);
            KxPreparedExecute(c, QStringLiteral("INSERT INTO CajasMovimientosFormasPago (Empresa, Numero, FormaPago, Importe, Cuenta, "
                                                "TipoOperacion) SELECT 1, :NUMERO, :FORMA, ImportePdte, :CUENTA, 0 FROM Efectos "
                                                "WHERE Empresa = 1 AND Numero = :EFECTO"),
                              q);
        }
    }
    c.CommitTrans();
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
    // Taken after the movements are inserted and before any is registered: this is the state every
    // RestaurarCaja returns to.
    CopiarTablas(c, Declaradas(), kTablasCaja, kCopiaCaja);

    // One registration of the movements: the rows of the baseline.
    RegistrarMovimientos(c, caja.Movimientos);
    const TkxBackend b = db.params.Backend;
    TEstado& e = caja.Escrituras;
    // Emptied first, so that filling the same backend again does not append to the writes of an
    // earlier fill.
    e.PorEfecto.clear();
    e.Sentencias.clear();
    const QString columnasCuentas = Columnas(QStringLiteral("ZEVCuentas")).join(QStringLiteral(", "));
    // The accounts whose rows differ from the copy are the ones the registrations rewrote. They
    // are read after the last movement, so each row holds its final values.
    TFilas cuentas = Leer(c, QStringLiteral("SELECT %1 FROM ZEVCuentas EXCEPT SELECT %1 FROM %2ZEVCuentas").arg(columnasCuentas, kCopiaCaja));
    // The names are set from the declaration, in the order the SELECT lists them, because the
    // search for Cuenta and the writes built from these rows go by those names.
    cuentas.Columnas = Columnas(QStringLiteral("ZEVCuentas"));
    const qsizetype colCuenta = cuentas.Columnas.indexOf(QStringLiteral("Cuenta"));
    // Accounts still to be written by the baseline. Each goes, with its final values, into the
    // first movement that has a bill of it and is then erased, so a customer with several bills is
    // written once. A rewritten account that no bill names would stay here unwritten and show up
    // as a difference in Register, unless only its stamps changed.
    std::map<QString, VariantList> cuentasPendientes;
    for (const VariantList& f : cuentas.Filas) cuentasPendientes[f.at(colCuenta).ToString()] = f;
    for (int i = 0; i < kMovimientos; ++i) {
        // The writes of one movement, in order: for each bill its row, its VAT movements and its
        // account, then the entry's header and lines, the year's counter and the movement itself.
        std::vector<TEscritura> w;
        const QString numero = caja.Movimientos[i];
        const TFilas mov = LeerFilas(c, QStringLiteral("CajasMovimientos"), QStringLiteral("Empresa = 1 AND Numero = '%1'").arg(numero));
        const VariantList& fila = mov.Filas.front();
        // Reads a value of the movement by column name. The name must be spelled as in the list of
        // columns, since indexOf gives -1 for one it does not find.
        const auto col = [&](const char* name) { return fila.at(mov.Columnas.indexOf(QString::fromLatin1(name))); };
        // The year and number read here locate the entry's rows below, so a movement left without
        // an entry stops the fill instead of giving a baseline that writes less than the program.
        if (col("Estado").ToInt() != 1 || col("AsientoNumero").IsNull()) throw std::runtime_error("a movement was not registered");
        for (int k = 0; k < 2; ++k) {
            const QString efecto = fx.Cobros[2 * i + k];
            const TFilas ef = LeerFilas(c, QStringLiteral("Efectos"), QStringLiteral("Empresa = 1 AND Numero = %1").arg(efecto));
            // The flag is true for rows that exist before the registration (bills, accounts, the
            // year, the movement) and false for rows the registration adds (VAT movements, the
            // entry's header and lines).
            w.push_back(Escritura(e, QStringLiteral("Efectos"), ef.Columnas, ef.Filas.front(), true, b));
            // A bill that is not cash-basis has no rows here and adds no write.
            const TFilas iva = LeerFilas(c, QStringLiteral("ZEVFacturasIVACaja"), QStringLiteral("Empresa = 1 AND Efecto = %1").arg(efecto));
            for (const VariantList& r : iva.Filas) w.push_back(Escritura(e, QStringLiteral("ZEVFacturasIVACaja"), iva.Columnas, r, false, b));
            const auto cuenta = cuentasPendientes.find(ef.Filas.front().at(ef.Columnas.indexOf(QStringLiteral("Cuenta"))).ToString());
            if (cuenta != cuentasPendientes.end()) {
                w.push_back(Escritura(e, QStringLiteral("ZEVCuentas"), cuentas.Columnas, cuenta->second, true, b));
                cuentasPendientes.erase(cuenta);
            }
        }
        const QString asiento = QStringLiteral("Empresa = 1 AND Ejercicio = %1 AND Numero = %2").arg(col("AsientoEjercicio").ToInt()).arg(col("AsientoNumero").ToInt());
        for (const char* tabla : {"ZEVAsientosCab", "ZEVAsientosLin"}) {
            const TFilas f = LeerFilas(c, QString::fromLatin1(tabla), asiento);
            for (const VariantList& r : f.Filas) w.push_back(Escritura(e, QString::fromLatin1(tabla), f.Columnas, r, false, b));
        }
        TFilas ej = LeerFilas(c, QStringLiteral("ZEVEjercicios"), QStringLiteral("Empresa = 1 AND Ejercicio = %1").arg(col("AsientoEjercicio").ToInt()));
        // The year's row was read after all the registrations and holds the last counter. It is
        // replaced with this movement's entry number so that the counter advances one movement at
        // a time: with entries 1 to 1,000, the third movement writes 3 and the last writes 1,000.
        ej.Filas.front()[ej.Columnas.indexOf(QStringLiteral("ContadorAsientos"))] = col("AsientoNumero");
        w.push_back(Escritura(e, QStringLiteral("ZEVEjercicios"), ej.Columnas, ej.Filas.front(), true, b));
        w.push_back(Escritura(e, QStringLiteral("CajasMovimientos"), mov.Columnas, fila, true, b));
        e.PorEfecto.push_back(std::move(w));
    }
    // Register starts by registering these movements without restoring first, so the fill has to
    // leave them unregistered.
    RestaurarCaja(db);
}

// Turns the tables into text, a line per row with the table's name first, so that two runs can be
// compared as lists. Rows are ordered by primary key, which makes the result independent of the
// order they were written in, and a null is written as a mark to tell it from an empty text.
QStringList HuellaCaja(TkxConnection& c)
{
    QStringList out;
    for (const QString& t : kTablasCaja) {
        QStringList columnas = Columnas(t);
        // Columns left out because they can hold the time of the run: the baseline repeats the
        // rows of the fill's registration, made earlier than the one it is compared with. The
        // names Hora and Fecha must match whole, so FechaVto and FechaCobroPago are still
        // compared, while FechaActualizado is left out by its beginning. The check says nothing
        // about the columns left out.
        static const QRegularExpression sello(QStringLiteral("^(Fecha(Crea|Modific|Actualiza|Cancel)|Actualizad|Hora$|Fecha$)"));
        columnas.removeIf([](const QString& col) { return sello.match(col).hasMatch(); });
        const TFilas f = Leer(c, QStringLiteral("SELECT %1 FROM %2 ORDER BY %3")
                                     .arg(columnas.join(QStringLiteral(", ")), t, TableOf(Declaradas(), t).PrimaryKey.join(QStringLiteral(", "))));
        for (const VariantList& fila : f.Filas) {
            QStringList v;
            for (const Variant& x : fila) v << (x.IsNull() ? QStringLiteral("<null>") : x.ToString());
            out << t + u'|' + v.join(u'|');
        }
    }
    return out;
}

// Compares both sides once on the same input, then measures them in turn. It expects the movements
// unregistered on entry, which the fill and the last line of this function ensure.
void Register(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBaseCaja, &RellenarCaja);
    if (!db) return;
    PrepararSesion(*db);
    TkxConnection& c = *db->conn;
    // Looked up only after BaseDeCaso, whose fill is what writes this entry.
    const TCaja& caja = Cajas()[int(backend)];
    TCobroRaw raw(*db, caja.Escrituras);
    RegistrarMovimientos(c, caja.Movimientos);
    const QStringList programa = HuellaCaja(c);
    // The baseline has to start from the same input as the program; without this it would write
    // over rows already registered.
    RestaurarCaja(*db);
    raw.Run();
    const QStringList base = HuellaCaja(c);
    if (base != programa) {
        // Only the first difference is printed. The loop runs to the longer list and value() gives
        // an empty text past the end, so a row missing on one side shows as a blank line there.
        for (qsizetype i = 0; i < std::max(base.size(), programa.size()); ++i)
            if (base.value(i) != programa.value(i)) {
                std::fprintf(stderr, "program: %s\nbaseline: %s\n", qPrintable(programa.value(i)), qPrintable(base.value(i)));
                break;
            }
        return state.SkipWithError("the baseline does not write the rows the registrations write");
    }
    const std::string b = NombreMotor(backend);
    const auto restaurar = [db] { RestaurarCaja(*db); };
    MedirEnTurno(state, {SideWithSetUp("RegisterRaw/" + b, restaurar, [&] { raw.Run(); }),
                         SideWithSetUp("Register/" + b, restaurar, [&] { RegistrarMovimientos(c, caja.Movimientos); })});
    // The last side measured leaves its rows written. The database is kept for the program's run,
    // so it is handed back as it was found.
    RestaurarCaja(*db);
}

// Prints nothing when the case was not run. The time is scaled to 1,000 movements: 20 movements in
// 0.1 s are shown as 5.00 s. A baseline without a time shows as -1.
void ResumenCaja(const std::string& b)
{
    const auto& m = Medidas();
    if (!m.count("Register/" + b)) return;
    std::printf("%-44s %8.2f s per 1,000 movements; RegisterRaw %.2f s\n", ("Register, " + b).c_str(),
                m.at("Register/" + b) * 1000.0 / kMovimientos,
                m.count("RegisterRaw/" + b) ? m.at("RegisterRaw/" + b) * 1000.0 / kMovimientos : -1.0);
    Ratio(("Register / RegisterRaw, " + b).c_str(), "Register/" + b, "RegisterRaw/" + b, "<= 4");
}

// The portfolio reports, on their own database.
namespace informes {


const int kEfectos = BenchSize(200000, 8000);
const int kTerceros = BenchSize(5000, 500);
const QString kBase = QStringLiteral("cash_reports");

// Even numbers are customers (430) and odd ones suppliers (400), each with its own sequence of
// five digits: 0 gives 43000001, 1 gives 40000001, 2 gives 43000002 and 4999 gives 40002500.
// Bills, chart and balances all take their account from here, so they agree.
QString CuentaTercero(int tercero)
{
    return QStringLiteral("%1%2").arg(tercero % 2 == 0 ? QStringLiteral("430") : QStringLiteral("400")).arg(tercero / 2 + 1, 5, 10, QChar(u'0'));
}

// Every value comes from the row's number, with no random source, so both backends hold the same
// data and each run repeats it.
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
            // 37 shares no factor with 5,000, so each 5,000 bills in a row visit every account
            // once, which gives 40 bills per account. As the number of accounts is even, the
            // result is odd when n is odd, and the two portfolios alternate: n = 1 gives 37, to
            // pay, and n = 2 gives 74, to collect.
            const int tercero = (n * 37) % kTerceros;
            // A hundred units are 0.01, so the amounts run from 0.01 to 5,000.00; n = 1 gives
            // 79.20.
            const Money importe = Money::FromUnits((1 + (int64_t(n) * 7919) % 500000) * 100);
            // The due date falls 0 to 1,095 days after the start, which covers 2022 to 2024 with
            // its leap year. Every fifth bill is cancelled, and since the number of accounts is a
            // multiple of 5, those bills all fall on the accounts whose number is too: such an
            // account has no other bills.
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
            // The balance is not worked out from the bills, which leaves the reconciliation
            // differences to list. Every seventh account has equal debit and credit: 14 has 1,014
            // on both sides and a zero balance, while 15 has 1,015 less 500, or 515.
            saldos.Add({Variant(1), Variant(2024), Variant(1), Variant(CuentaTercero(t)), Variant(12),
                        Variant(Money::FromInt(1000 + t)), Variant(Money::FromInt(t % 7 == 0 ? 1000 + t : 500))});
        }
        // The accounts start with 572 so that the plan's "572*" finds them. Each has a balance of
        // 7,500 times its number: the third has 30,000 less 7,500, or 22,500.
        for (int b = 1; b <= 10; ++b) {
            const QString banco = QStringLiteral("572%1").arg(b, 5, 10, QChar(u'0'));
            cuentas.Add({Variant(1), Variant(banco), Variant(QStringLiteral("BANCO %1").arg(b))});
            saldos.Add({Variant(1), Variant(2024), Variant(1), Variant(banco), Variant(12), Variant(Money::FromInt(10000 * b)),
                        Variant(Money::FromInt(2500 * b))});
        }
        cuentas.Flush();
        saldos.Flush();
    });
    c.ExecuteDirect(QStringLiteral("INSERT INTO ZEVEjercicios (Empresa, Ejercicio, Estado) VALUES (1, 2024, 0)"));
    // Run after the transaction, so the statistics cover the committed rows.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// What the bare connection needs to reach the same tables: the file on SQLite, the schema on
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
    // An unreadable file counts as no lines, which the checks made before the clock turn into a
    // skipped case.
    if (!f.open(QIODevice::ReadOnly)) return 0;
    // Counts line ends, so a last line without one is not included. Reading the file back is part
    // of the measured time, as the timed sides call this function whole.
    return int(f.readAll().count('\n'));
}

void Risk(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    // Taken from the same function as the report's periods, so the bare statement groups by the
    // same months on each backend.
    const QString periodo = treasury::ExpresionPeriodo(db->conn->Dialect(), treasury::TIntervaloPeriodos::Meses, QStringLiteral("FechaVto"));
    // The period appears in both the SELECT and the GROUP BY, and a single arg fills both places.
    // The result has a row per account and month, so its count is not comparable with the report's
    // lines, which are one per account.
    kxBenchRaw::TRawStatement raw(backend, Donde(*db),
                                  QStringLiteral("SELECT Cuenta, %1 AS Periodo, %2 FROM Efectos WHERE Empresa = :E AND Cartera = 0 AND "
                                                 "Cancelado = 0 GROUP BY Cuenta, %1 ORDER BY Cuenta")
                                      .arg(periodo, db->conn->Dialect().SumMoney(QStringLiteral("ImportePdte"))),
                                  {Variant(1)});
    treasury::TqrEstadistica report(nullptr, db->conn.get());
    report.SetCartera(0);
    int filas = 0;
    // Reads the sum of every row, the third column, so that the baseline pays for fetching the
    // amounts and not only for running the statement.
    const auto leer = [&] {
        raw.Run([&] {
            ++filas;
            benchmark::DoNotOptimize(raw.Amount(2));
        });
    };
    leer();
    // Both sides run once before the clock to check that they give rows. Of 5,000 accounts 2,500
    // are customers and 500 of those have only cancelled bills, so 2,000 can appear in the report,
    // well above the minimum of 1,250.
    const int lineas = Ejecutar(report);
    // A fifth of the accounts have all their bills cancelled.
    if (filas == 0 || lineas < kTerceros / 4) {
        std::fprintf(stderr, "bare rows %d, report lines %d\n", filas, lineas);
        return state.SkipWithError("the report or the bare sums gave no rows");
    }
    state.counters["lines"] = lineas;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("RiskRaw/" + b, leer), TimedSide("Risk/" + b, [&] { filas += Ejecutar(report); })});
    benchmark::DoNotOptimize(filas);
}

// A report's lines to a text file, its case named `caso`; skipped when the
// report lists fewer than `minimo` lines.
template <class TReport>
void Informe(benchmark::State& state, TkxBackend backend, const char* caso, int minimo, const char* pocas)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (!db) return;
    SetUpBenchSession(*db);
    TReport report(nullptr, db->conn.get());
    // This first run is outside the clock: it checks that the report has enough lines to be worth
    // measuring. The same report object then serves all the iterations.
    if (Ejecutar(report) < minimo) return state.SkipWithError(pocas);
    int lineas = 0;
    Medir(state, std::string(caso) + "/" + NombreMotor(backend), nullptr, [&] { lineas += Ejecutar(report); }, nullptr);
    benchmark::DoNotOptimize(lineas);
}

void Planning(benchmark::State& state, TkxBackend backend)
{
    // 160,000 of the 200,000 bills are not cancelled, so a minimum of 100,000 lines tells a full
    // plan from one that missed the bills.
    Informe<treasury::TQueryReport>(state, backend, "Planning", kEfectos / 2, "the plan lists too few rows");
}

void Reconcile(benchmark::State& state, TkxBackend backend)
{
    Informe<treasury::TqrCACuadre>(state, backend, "Reconcile", kTerceros / 4, "the reconciliation lists too few accounts");
}

void Resumen(const std::string& b)
{
    const auto& m = Medidas();
    // A case without a time gives -1 instead of an exception from at().
    const auto ms = [&](const std::string& k) { return m.count(k) ? m.at(k) * 1e3 : -1.0; };
    if (m.count("Risk/" + b))
        std::printf("%-28s %10.2f ms (<= 1000 ms)   %6.2f x RiskRaw (%.2f ms, <= 3)\n", ("Risk, " + b).c_str(), ms("Risk/" + b),
                    ms("Risk/" + b) / ms("RiskRaw/" + b), ms("RiskRaw/" + b));
    for (const char* caso : {"Planning", "Reconcile"})
        if (m.count(std::string(caso) + "/" + b))
            std::printf("%-28s %10.2f ms%s\n", (std::string(caso) + ", " + b).c_str(), ms(std::string(caso) + "/" + b),
                        b == "sqlite" ? " (<= 1500 ms)" : "");
}

} // namespace informes

} // namespace

int main(int argc, char** argv)
{
    // Set before QApplication is built, because the platform is chosen there. It lets the reports
    // run on a machine without a display, and a platform already set by the user is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&treasury::Library(), &treasury::UiLibrary()});
    KxBenchBillsCompany();
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        // This name carries the real number of movements, so it changes in smoke mode; the names
        // of the report cases keep 200000 at either size.
        RegistrarCaso("Register/" + b + "/" + std::to_string(kMovimientos), &Register, backend, 3);
        RegistrarCaso("Risk/" + b + "/200000", &informes::Risk, backend, 10);
        RegistrarCaso("Planning/" + b + "/200000", &informes::Planning, backend, 5);
        RegistrarCaso("Reconcile/" + b + "/200000", &informes::Reconcile, backend, 10);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        ResumenCaja(b);
        informes::Resumen(b);
    }
    // The main connection belongs to one of the databases, so it is released before they are
    // destroyed. Clearing them here, and not at static destruction, closes them while the
    // application object still exists.
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
