// Serving sales orders and converting a quote, on SQLite and PostgreSQL.
// The input, built before any clock and kept for the program's run: company
// 1 with two decimals, the VAT type G21, the warehouse "ALM", the centre
// "CEN", the payment method "CON", customer 1; 200 products "A0001" ...
// "A0200" with a stock row in "ALM" and an entry of 1,000,000 units; the
// order (kind 8) and delivery-note (kind 9) counters of series 1; 1,000
// approved orders "P0001" ... "P1000" of 20 product lines each, every line
// fully to send; and the approved quote "Q0001" of 200 lines. The notes'
// stock movements are the database's row triggers'.
// - Serve/<backend>/1000: the 1,000 orders served in one run
//   (sales::TpuServirPedido over the orders one after another) into 1,000
//   notes of 20 lines; every order is fully served, so its lines and header
//   go. Orders, notes, movements and counters are put back before each
//   iteration, outside the clock.
//   Its baseline, Bulk, timed in turn with it in the same case
//   (kxBenchAlternate.h): the rows Serve writes (notes and their lines as
//   the first, untimed, serving left them, the counter's last number) and
//   the orders it removes, computed before the clock, then written in one
//   transaction straight on sqlite3 or libpq (kxBenchRaw.h: a prepared
//   INSERT per row on SQLite, COPY on PostgreSQL), the orders removed by
//   two statements.
// - Convert/<backend>/200: the 200-line quote turned into an order, kept as
//   passed (sales::TpuServirPresupuesto), committed; the order made is
//   removed and the quote reopened outside the clock.
// Each case's result is checked once before the clock. The targets and the
// ratio Serve / Bulk are printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxConnectionCopy.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "products/productsSchema.h"
#include "sales/pcVistasVentas.h"
#include "sales/puServirDocumentosVentas.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchVentas.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <string>

namespace {

const QString kNombre = QStringLiteral("orders");
const int kPedidos = BenchSize(1000, 20);
constexpr int kLineasPedido = 20;
constexpr int kProductos = 200;
constexpr int kLineasPresupuesto = 200;
const QString kPresupuesto = QStringLiteral("Q0001");
const QString kCopia = QStringLiteral("kxcopia_");

QString Producto(int i) { return KxProductoBench(i); }
QString Pedido(int n) { return QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0')); }
QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }

// The tables a serving writes, in the order they are put back (the notes'
// lines before the movements their triggers keep).
const QStringList& TablasServidas()
{
    static const QStringList t = {QStringLiteral("AlbaranesVentasLin"), QStringLiteral("AlbaranesVentasCab"),
                                  QStringLiteral("DocumentosVentasLin"), QStringLiteral("DocumentosVentasCab"),
                                  QStringLiteral("Contadores"),         QStringLiteral("Movimientos")};
    return t;
}

QList<TkxTableDecl> Declaradas()
{
    QList<TkxTableDecl> t = sales::SalesTables();
    t << stock::StockTables() << masters::MastersTables();
    return t;
}

void Cabecera(TkxBulkInserter& cab, int tipo, const QString& numero)
{
    cab.Add({Variant(1), Variant(tipo), Variant(numero), Variant(1), Variant(Dia(2026, 3, 2)), Variant(Dia(2026, 3, 9)),
             Variant(0), Variant(1), Variant(1), Variant(QStringLiteral("Cliente 1")), Variant(1), Variant(QStringLiteral("ALM")),
             Variant(QStringLiteral("CEN")), Variant(QStringLiteral("CON")), Variant(0), Variant(2), Variant(1.0), Variant(0),
             Variant(QStringLiteral("GC"))});
}

void Linea(TkxBulkInserter& lin, int tipo, const QString& numero, int linea, int producto, int cantidad)
{
    const Money c = Money::FromInt(cantidad), precio = Money::FromInt(10), importe = c * precio;
    lin.Add({Variant(1), Variant(tipo), Variant(numero), Variant(linea), Variant(Producto(producto)), Variant(Producto(producto)),
             Variant(QStringLiteral("ALM")), Variant(c), Variant(c), Variant(c), Variant(c), Variant(c), Variant(c), Variant(c),
             Variant(1.0), Variant(precio), Variant(importe), Variant(importe + importe * Money::FromInt(21) / 100),
             Variant(QStringLiteral("G21")), Variant(Money::FromInt(21)), Variant(Money()), Variant(QStringLiteral("GC"))});
}

void Rellenar(TBenchDatabase& db)
{
    KxCrearEscenarioVentas(db, false);
    TkxConnection& c = *db.conn;
    const Variant uno(1);
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, RegimenIVA, FormaPago, NIF, TipoNIF, "
                                       "GrupoContable) VALUES (1, 1, 'Cliente 1', 1, 0, 'CON', '12345678Z', 0, 'GC')"));
        for (int clase : {8, 9})
            c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) "
                                           "VALUES (1, %1, 1, %2, '00000')")
                                .arg(clase)
                                .arg(c.Dialect().DateTimeLiteral(Dia(2000, 1, 1))));
        KxProductosConStock(c, kProductos);
        TkxBulkInserter cab(c, QStringLiteral("DocumentosVentasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Serie"),
                             QStringLiteral("Fecha"), QStringLiteral("FechaEntrega"), QStringLiteral("Estado"), QStringLiteral("Conforme"),
                             QStringLiteral("VenCliente"), QStringLiteral("VenNombre"), QStringLiteral("FraCliente"), QStringLiteral("Almacen"),
                             QStringLiteral("Centro"), QStringLiteral("FormaPago"), QStringLiteral("RegimenIVA"),
                             QStringLiteral("MonedaDecimales"), QStringLiteral("Cotizacion"), QStringLiteral("PreciosConIVAIncluido"),
                             QStringLiteral("GrupoContable")});
        for (int n = 1; n <= kPedidos; ++n) Cabecera(cab, 2, Pedido(n));
        Cabecera(cab, 1, kPresupuesto);
        cab.Flush();
        TkxBulkInserter lin(c, QStringLiteral("DocumentosVentasLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                             QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("Almacen"), QStringLiteral("Cantidad"),
                             QStringLiteral("Unidades"), QStringLiteral("Envases"), QStringLiteral("CantAEnviar"),
                             QStringLiteral("UnidadesAEnviar"), QStringLiteral("EnvasesAEnviar"), QStringLiteral("CantAFacturar"),
                             QStringLiteral("CantPorEnvase"), QStringLiteral("PrecioVenta"), QStringLiteral("Importe"),
                             QStringLiteral("ImporteConIVA"), QStringLiteral("TipoIVA"), QStringLiteral("IVA"), QStringLiteral("RE"),
                             QStringLiteral("GrupoContable")});
        for (int n = 1; n <= kPedidos; ++n)
            for (int l = 1; l <= kLineasPedido; ++l)
                Linea(lin, 2, Pedido(n), l * 10000, 1 + (n * kLineasPedido + l) % kProductos, 1 + l % 5);
        for (int l = 1; l <= kLineasPresupuesto; ++l) Linea(lin, 1, kPresupuesto, l * 10000, 1 + (l - 1) % kProductos, 1 + l % 5);
        lin.Flush();
    });
    CopiarTablas(c, Declaradas(), TablasServidas(), kCopia);
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    return KxBaseVentas(state, backend, kNombre, &Rellenar);
}

void Reponer(TBenchDatabase& db)
{
    RestaurarTablas(db, Declaradas(), TablasServidas(), kCopia, {});
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(*db.conn);
}

// Serves every order in one run; the first incidence's text when it was not
// committed.
std::string Servir(sales::TpuServirPedido& proceso)
{
    return KxUnaPasada(
        proceso, kPedidos, [&](int n) { proceso.NumPedido = Pedido(n); }, "the serving was not committed");
}

std::string ComprobarServido(TkxConnection& c)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasCab")) != kPedidos) return "not every order made its note";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesVentasLin")) != kPedidos * kLineasPedido)
        return "the notes do not carry every line";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab WHERE TipoDoc = 2")) != 0)
        return "served orders were left";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Origen = 5")) != kPedidos * kLineasPedido)
        return "the notes' lines have no movements";
    return {};
}

// The serving and its baseline in turn, each from the orders put back.
void Serve(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    sales::TpuServirPedido proceso(nullptr, &c);
    proceso.ShowIncidencesAtEnd = false;
    proceso.Fecha = QDate(2026, 3, 15);
    Reponer(*db);
    if (std::string e = Servir(proceso); !e.empty()) return state.SkipWithError(e.c_str());
    if (std::string e = ComprobarServido(c); !e.empty()) return state.SkipWithError(e.c_str());
    // What a serving writes, as the untimed one left it, ready for the
    // client library.
    const TFilas cabeceras = Leer(c, QStringLiteral("SELECT * FROM AlbaranesVentasCab"));
    const TFilas lineas = Leer(c, QStringLiteral("SELECT * FROM AlbaranesVentasLin"));
    const std::vector<kxBenchRaw::TRawRows> filas = {
        kxBenchRaw::ToRawRows(QStringLiteral("AlbaranesVentasCab"), cabeceras.Columnas, cabeceras.Filas, backend),
        kxBenchRaw::ToRawRows(QStringLiteral("AlbaranesVentasLin"), lineas.Columnas, lineas.Filas, backend)};
    const QString ultimo = Leer(c, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Codigo = 9 AND Serie = 1"))
                               .Filas.front()
                               .front()
                               .ToString();
    kxBenchRaw::TRawConnection raw(backend, backend == TkxBackend::SQLite ? db->params.Database : db->params.Schema);
    const auto escribir = [&] {
        raw.InTransaction([&] {
            for (const kxBenchRaw::TRawRows& f : filas) raw.Insert(f);
            raw.Exec(QStringLiteral("UPDATE Contadores SET UltimoUsado = '%1' WHERE Empresa = 1 AND Codigo = 9 AND Serie = 1").arg(ultimo));
            raw.Exec(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Empresa = 1 AND TipoDoc = 2"));
            raw.Exec(QStringLiteral("DELETE FROM DocumentosVentasCab WHERE Empresa = 1 AND TipoDoc = 2"));
        });
    };
    Reponer(*db);
    escribir();
    if (std::string e = ComprobarServido(c); !e.empty()) return state.SkipWithError(e.c_str());
    std::string error;
    MedirEnTurno(state, {SideWithSetUp("Bulk/" + NombreMotor(backend), [&] { Reponer(*db); }, escribir),
                         SideWithSetUp("Serve/" + NombreMotor(backend), [&] { Reponer(*db); }, [&] { error = Servir(proceso); })},
                 false);
    if (!error.empty()) state.SkipWithError(error.c_str());
}

void Convert(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    sales::TpuServirPresupuesto proceso(nullptr, &c);
    proceso.ShowIncidencesAtEnd = false;
    proceso.NumPresupuesto = kPresupuesto;
    proceso.MantenerPresupuesto = true;
    proceso.Fecha = QDate(2026, 3, 15);
    const auto reabrir = [&] {
        RunInTransaction(c, [&] {
            c.ExecuteDirect(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Empresa = 1 AND TipoDoc = 2 AND Numero LIKE '0%'"));
            c.ExecuteDirect(QStringLiteral("DELETE FROM DocumentosVentasCab WHERE Empresa = 1 AND TipoDoc = 2 AND Numero LIKE '0%'"));
            c.ExecuteDirect(QStringLiteral("UPDATE DocumentosVentasCab SET Estado = 0, PresupuestoOrigen = NULL WHERE Empresa = 1 AND "
                                           "TipoDoc = 1"));
        });
    };
    std::string error;
    const auto convertir = [&] {
        if (!proceso.Execute(true)) error = "the conversion was not committed";
    };
    reabrir();
    convertir();
    if (!error.empty()) return state.SkipWithError(error.c_str());
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Numero = '%1'").arg(proceso.NumPedido)) !=
        kLineasPresupuesto)
        return state.SkipWithError("the order does not carry the quote's lines");
    Medir(state, "Convert/" + NombreMotor(backend), reabrir, convertir, {});
    if (!error.empty()) state.SkipWithError(error.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &stock::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Serve/" + b + "/1000", &Serve, backend, 3);
        RegistrarCaso("Convert/" + b + "/200", &Convert, backend, 5);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const bool pg = b == "postgresql";
        const auto& m = Medidas();
        if (m.count("Serve/" + b))
            std::printf("%-28s %10.2f ms  %8.1f orders/s (>= %d)\n", ("Serve, " + b).c_str(), m.at("Serve/" + b) * 1e3,
                        kPedidos / m.at("Serve/" + b), pg ? 100 : 200);
        Ratio(("Serve / Bulk, " + b).c_str(), "Serve/" + b, "Bulk/" + b, "<= 20");
        Objetivo("Convert", b, pg ? 500 : 300);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
