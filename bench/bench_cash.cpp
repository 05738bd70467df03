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
// The portfolio reports' cases are in bench_cash_reports.cpp.
#include "framework/data/kxLibrary.h"
#include "framework/data/kxUtils.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/dmCajas.h"
#include "portfolio/dmEfectos.h"
#include "treasury/qzCajaRegistar.h"
#include "treasury/treasuryLibrary.h"

#include "kxBenchCollect.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <cstdio>
#include <string>

namespace {

using namespace kx_bench_collect;

const int kMovimientos = BenchSize(1000, 20);
const QString kBaseCaja = QStringLiteral("cash_register");
const QString kCopiaCaja = QStringLiteral("kxk0_");
const QStringList kTablasCaja = {QStringLiteral("Efectos"),        QStringLiteral("ZEVAsientosCab"), QStringLiteral("ZEVAsientosLin"),
                                 QStringLiteral("ZEVFacturasIVACaja"), QStringLiteral("ZEVCuentas"),  QStringLiteral("ZEVEjercicios"),
                                 QStringLiteral("CajasMovimientos")};

struct TCaja {
    QStringList Movimientos;
    TEstado Escrituras;
};
std::map<int, TCaja>& Cajas()
{
    static std::map<int, TCaja> c;
    return c;
}

void RestaurarCaja(TBenchDatabase& db) { RestaurarTablas(db, Declaradas(), kTablasCaja, kCopiaCaja, {}); }

void RegistrarMovimientos(TkxConnection& c, const QStringList& movimientos)
{
    using namespace portfolio;
    std::unique_ptr<TdcCajasMovimientos> m(CreateDataComponent<TdcCajasMovimientos>(nullptr, &c));
    std::unique_ptr<TdcEfectos> efectos(CreateDataComponent<TdcEfectos>(nullptr, &c));
    std::unique_ptr<TdcCajasMovimientosFormasPago> dinero(CreateDataComponent<TdcCajasMovimientosFormasPago>(nullptr, &c));
    std::unique_ptr<TdcCajasMovimientosDocumentos> docs(CreateDataComponent<TdcCajasMovimientosDocumentos>(nullptr, &c));
    for (TkxDataComponent* dc : std::initializer_list<TkxDataComponent*>{m.get(), efectos.get(), dinero.get(), docs.get()})
        dc->DisableControls();
    treasury::TqzCajaRegistar registro(nullptr, &c);
    for (const QString& numero : movimientos) {
        m->SelectByPKOrRaise(Variant(numero));
        c.BeginTrans();
        try {
            registro.Registrar(true, *m, *efectos, *dinero, *docs);
            c.CommitTrans();
        } catch (...) {
            c.RollbackTrans();
            throw;
        }
    }
}

void RellenarCaja(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    PrepararSesion(db);
    KxBenchBillsTables(c);
    TBillsOptions o;
    o.Cobros = 2 * kMovimientos;
    o.Pagos = 0;
    o.Clientes = BenchSize(1000, 20);
    const TBillsFixture fx = KxBuildBills(c, o);
    if (fx.Cobros.size() != 2 * kMovimientos) throw std::runtime_error("the fixture did not write the bills expected");
    c.ExecuteDirect(QStringLiteral("UPDATE Efectos SET FechaCobroPago = NULL, MedioCobroPago = NULL"));
    portfolio::TdcCajas(nullptr, &c).AddDefaults(1);
    portfolio::TdcCajasFormasPago(nullptr, &c).AddDefaults(1);
    const QString cuenta = QString::fromLatin1(kx_bills_fixture::kCuentaBanco);
    c.ExecuteDirect(QStringLiteral("UPDATE Cajas SET CuentaCaja = '%1', CuentaDiferencias = '%1'").arg(cuenta));
    c.ExecuteDirect(QStringLiteral("INSERT INTO CajasMovimientosCierre (Empresa, Numero, Caja, Estado) VALUES (1, 'A1', 'CENTRAL', 1)"));
    TCaja& caja = Cajas()[int(db.params.Backend)];
    caja.Movimientos.clear();
    c.BeginTrans();
    for (int i = 0; i < kMovimientos; ++i) {
        const QString numero = QStringLiteral("%1").arg(i + 1, 9, 10, QChar(u'0'));
        caja.Movimientos << numero;
        const QHash<QString, Variant> p{{QStringLiteral("NUMERO"), Variant(numero)},
                                        {QStringLiteral("CUENTA"), Variant(cuenta)},
                                        {QStringLiteral("FECHA"), Variant(QDateTime(o.Cobro, QTime(0, 0)))},
                                        {QStringLiteral("E1"), Variant(fx.Cobros[2 * i].toInt())},
                                        {QStringLiteral("E2"), Variant(fx.Cobros[2 * i + 1].toInt())}};
        KxPreparedExecute(c, QStringLiteral("INSERT INTO CajasMovimientos (Empresa, Numero, TipoMovimiento, Caja, Estado, Fecha, Hora, "
                                            "CuentaCaja, CodOperacion, TipoOperacion) VALUES (1, :NUMERO, 0, 'CENTRAL', 0, :FECHA, "
                                            ":FECHA, :CUENTA, 'COBRO', 0)"),
                          p);
        for (const auto& [linea, efecto, forma] : {std::tuple{10000, "E1", "EFECTIVO"}, std::tuple{20000, "E2", "TARJETA"}}) {
            QHash<QString, Variant> q = p;
            q.insert(QStringLiteral("LINEA"), Variant(linea));
            q.insert(QStringLiteral("EFECTO"), p.value(QString::fromLatin1(efecto)));
            q.insert(QStringLiteral("FORMA"), Variant(QString::fromLatin1(forma)));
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
    CopiarTablas(c, Declaradas(), kTablasCaja, kCopiaCaja);

    // One registration of the movements: the rows of the baseline.
    RegistrarMovimientos(c, caja.Movimientos);
    const TkxBackend b = db.params.Backend;
    TEstado& e = caja.Escrituras;
    e.PorEfecto.clear();
    e.Sentencias.clear();
    const QString columnasCuentas = Columnas(QStringLiteral("ZEVCuentas")).join(QStringLiteral(", "));
    TFilas cuentas = Leer(c, QStringLiteral("SELECT %1 FROM ZEVCuentas EXCEPT SELECT %1 FROM %2ZEVCuentas").arg(columnasCuentas, kCopiaCaja));
    cuentas.Columnas = Columnas(QStringLiteral("ZEVCuentas"));
    const qsizetype colCuenta = cuentas.Columnas.indexOf(QStringLiteral("Cuenta"));
    std::map<QString, VariantList> cuentasPendientes;
    for (const VariantList& f : cuentas.Filas) cuentasPendientes[f.at(colCuenta).ToString()] = f;
    for (int i = 0; i < kMovimientos; ++i) {
        std::vector<TEscritura> w;
        const QString numero = caja.Movimientos[i];
        const TFilas mov = LeerFilas(c, QStringLiteral("CajasMovimientos"), QStringLiteral("Empresa = 1 AND Numero = '%1'").arg(numero));
        const VariantList& fila = mov.Filas.front();
        const auto col = [&](const char* name) { return fila.at(mov.Columnas.indexOf(QString::fromLatin1(name))); };
        if (col("Estado").ToInt() != 1 || col("AsientoNumero").IsNull()) throw std::runtime_error("a movement was not registered");
        for (int k = 0; k < 2; ++k) {
            const QString efecto = fx.Cobros[2 * i + k];
            const TFilas ef = LeerFilas(c, QStringLiteral("Efectos"), QStringLiteral("Empresa = 1 AND Numero = %1").arg(efecto));
            w.push_back(Escritura(e, QStringLiteral("Efectos"), ef.Columnas, ef.Filas.front(), true, b));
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
        ej.Filas.front()[ej.Columnas.indexOf(QStringLiteral("ContadorAsientos"))] = col("AsientoNumero");
        w.push_back(Escritura(e, QStringLiteral("ZEVEjercicios"), ej.Columnas, ej.Filas.front(), true, b));
        w.push_back(Escritura(e, QStringLiteral("CajasMovimientos"), mov.Columnas, fila, true, b));
        e.PorEfecto.push_back(std::move(w));
    }
    RestaurarCaja(db);
}

QStringList HuellaCaja(TkxConnection& c)
{
    QStringList out;
    for (const QString& t : kTablasCaja) {
        QStringList columnas = Columnas(t);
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

void Register(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBaseCaja, &RellenarCaja);
    if (!db) return;
    PrepararSesion(*db);
    TkxConnection& c = *db->conn;
    const TCaja& caja = Cajas()[int(backend)];
    TCobroRaw raw(*db, caja.Escrituras);
    RegistrarMovimientos(c, caja.Movimientos);
    const QStringList programa = HuellaCaja(c);
    RestaurarCaja(*db);
    raw.Run();
    const QStringList base = HuellaCaja(c);
    if (base != programa) {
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
    RestaurarCaja(*db);
}

void ResumenCaja(const std::string& b)
{
    const auto& m = Medidas();
    if (!m.count("Register/" + b)) return;
    std::printf("%-44s %8.2f s per 1,000 movements; RegisterRaw %.2f s\n", ("Register, " + b).c_str(),
                m.at("Register/" + b) * 1000.0 / kMovimientos,
                m.count("RegisterRaw/" + b) ? m.at("RegisterRaw/" + b) * 1000.0 / kMovimientos : -1.0);
    Ratio(("Register / RegisterRaw, " + b).c_str(), "Register/" + b, "RegisterRaw/" + b, "<= 4");
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&treasury::Library()});
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL})
        RegistrarCaso("Register/" + NombreMotor(backend) + "/" + std::to_string(kMovimientos), &Register, backend, 3);
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) ResumenCaja(b);
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
