// Operations over many sales orders, on SQLite and PostgreSQL. This file
// holds the program's start and the copy of orders; the material needs of
// pending orders are timed in bench_orderops_needs.cpp, whose cases register
// themselves when the program starts (RegistrarCaso from a static
// initialiser) and whose ratio is printed here at the end.
//
// The copy's input, built before any clock and kept for the program's run:
// company 1 with two decimals, the VAT type G21, the warehouse "ALM", the
// centre "CEN", the payment method "CON"; 100 customers on tariff "T1",
// those of even code with "ALM" as their point-of-sale warehouse; 200
// products "A0001" ... "A0200" with a stock row in "ALM" and a "T1" price
// each; the order counter (kind 8) of series 1; 1,000 approved orders
// "P0001" ... "P1000" of 20 product lines each, dated 2026-03-02, for the
// customers in turn (ten each, as ten days of a shop's daily orders); and,
// on that day, what the point-of-sale figures read: a delivery note of 20
// lines per customer (sold and returned units, whose movements the
// database's row triggers keep) and an "Especial" order of 20 lines per
// customer to deliver that day.
// - Copy/<backend>/1000: the 1,000 orders copied into new orders dated
//   2026-04-01 in one run of sales::TpuCopiarPedido, "Actualizar Tarifas"
//   on: for every line the price search, the commission, the VAT, the sale
//   cost and the point-of-sale queries. The copies are removed and the
//   counter put back before each iteration, outside the clock.
// The copy is checked once before the clock. Its rate in orders a second
// is printed at the end against its target. KX_ORDEROPS_TRACE=<backend>
// prints instead the statements of the third order of a copy run, with
// their times (the header's insert shows without a time, and the lines'
// multi-row insert at the end of the order not at all).
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBTrace.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "sales/puCopiarPedido.h"
#include "sales/salesLibrary.h"
#include "stock/stockLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchVentas.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>

#include <cstdio>
#include <string>

namespace {

const QString kNombre = QStringLiteral("orderops");
const int kPedidos = BenchSize(1000, 20);
constexpr int kLineasPedido = 20;
constexpr int kProductos = 200;
const int kClientes = BenchSize(100, 10);
const int kAlbaranes = kClientes;
const int kEncargos = kClientes;
const QDate kDiaOrigen(2026, 3, 2);
const QDate kDiaCopia(2026, 4, 1);

QString Pedido(int n) { return QStringLiteral("P%1").arg(n, 4, 10, QLatin1Char('0')); }
QString Encargo(int n) { return QStringLiteral("S%1").arg(n, 4, 10, QLatin1Char('0')); }
QString Albaran(int n) { return QStringLiteral("A%1").arg(n, 4, 10, QLatin1Char('0')); }
QDateTime Dia(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
int ClienteDe(int n) { return 1 + (n - 1) % kClientes; }

const QStringList kColumnasCab{QStringLiteral("Empresa"),      QStringLiteral("TipoDoc"),    QStringLiteral("Numero"),
                               QStringLiteral("Serie"),        QStringLiteral("Fecha"),      QStringLiteral("FechaEntrega"),
                               QStringLiteral("Estado"),       QStringLiteral("Conforme"),   QStringLiteral("VenCliente"),
                               QStringLiteral("VenNombre"),    QStringLiteral("FraCliente"), QStringLiteral("Almacen"),
                               QStringLiteral("Centro"),       QStringLiteral("FormaPago"),  QStringLiteral("RegimenIVA"),
                               QStringLiteral("MonedaDecimales"), QStringLiteral("Cotizacion"), QStringLiteral("PreciosConIVAIncluido"),
                               QStringLiteral("GrupoContable"), QStringLiteral("Tarifa"),    QStringLiteral("Periodicidad")};

void Cabecera(TkxBulkInserter& cab, const QString& numero, int cliente, const QString& periodicidad)
{
    cab.Add({Variant(1), Variant(2), Variant(numero), Variant(1), Variant(Dia(kDiaOrigen)), Variant(Dia(kDiaOrigen)), Variant(0),
             Variant(1), Variant(cliente), Variant(QStringLiteral("Cliente %1").arg(cliente)), Variant(cliente),
             Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CEN")), Variant(QStringLiteral("CON")), Variant(0), Variant(2),
             Variant(1.0), Variant(0), Variant(QStringLiteral("GC")), Variant(QStringLiteral("T1")),
             periodicidad.isEmpty() ? Variant() : Variant(periodicidad)});
}

const QStringList kColumnasLin{QStringLiteral("Empresa"),        QStringLiteral("TipoDoc"),      QStringLiteral("Numero"),
                               QStringLiteral("Linea"),          QStringLiteral("Producto"),     QStringLiteral("Descripcion"),
                               QStringLiteral("Almacen"),        QStringLiteral("Cantidad"),     QStringLiteral("Unidades"),
                               QStringLiteral("Envases"),        QStringLiteral("CantAEnviar"),  QStringLiteral("UnidadesAEnviar"),
                               QStringLiteral("EnvasesAEnviar"), QStringLiteral("CantAFacturar"), QStringLiteral("CantPorEnvase"),
                               QStringLiteral("PrecioVenta"),    QStringLiteral("Importe"),      QStringLiteral("ImporteConIVA"),
                               QStringLiteral("TipoIVA"),        QStringLiteral("IVA"),          QStringLiteral("RE"),
                               QStringLiteral("GrupoContable")};

void Linea(TkxBulkInserter& lin, const QString& numero, int linea, int producto, int cantidad)
{
    const Money c = Money::FromInt(cantidad), precio = Money::FromInt(12), importe = c * precio;
    lin.Add({Variant(1), Variant(2), Variant(numero), Variant(linea), Variant(KxProductoBench(producto)),
             Variant(KxProductoBench(producto)), Variant(QStringLiteral("ALM")), Variant(c), Variant(c), Variant(c), Variant(c),
             Variant(c), Variant(c), Variant(c), Variant(1.0), Variant(precio), Variant(importe),
             Variant(importe + importe * Money::FromInt(21) / 100), Variant(QStringLiteral("G21")), Variant(Money::FromInt(21)),
             Variant(Money()), Variant(QStringLiteral("GC"))});
}

// The product of line l of document n: every product comes up.
int ProductoDe(int n, int l) { return 1 + (n * kLineasPedido + l) % kProductos; }

void Rellenar(TBenchDatabase& db)
{
    KxCrearEscenarioVentas(db, false);
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        TkxBulkInserter clientes(c, QStringLiteral("Clientes"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                                  QStringLiteral("FacturarA"), QStringLiteral("RegimenIVA"), QStringLiteral("FormaPago"),
                                  QStringLiteral("TipoNIF"), QStringLiteral("GrupoContable"), QStringLiteral("Tarifa"),
                                  QStringLiteral("AlmacenTPV")});
        for (int k = 1; k <= kClientes; ++k)
            clientes.Add({Variant(1), Variant(k), Variant(QStringLiteral("Cliente %1").arg(k)), Variant(k), Variant(0),
                          Variant(QStringLiteral("CON")), Variant(0), Variant(QStringLiteral("GC")), Variant(QStringLiteral("T1")),
                          k % 2 == 0 ? Variant(QStringLiteral("ALM")) : Variant()});
        clientes.Flush();
        c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 8, 1, %1, "
                                       "'00000')")
                            .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))));
        KxProductosConStock(c, kProductos);
        TkxBulkInserter tarifas(c, QStringLiteral("ProductosTarifas"),
                                {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Tarifa"),
                                 QStringLiteral("PrecioVenta")});
        for (int i = 1; i <= kProductos; ++i)
            tarifas.Add({Variant(1), Variant(KxProductoBench(i)), Variant(QStringLiteral("T1")), Variant(Money::FromInt(11))});
        tarifas.Flush();

        TkxBulkInserter cab(c, QStringLiteral("DocumentosVentasCab"), kColumnasCab);
        for (int n = 1; n <= kPedidos; ++n) Cabecera(cab, Pedido(n), ClienteDe(n), QString());
        for (int n = 1; n <= kEncargos; ++n) Cabecera(cab, Encargo(n), ClienteDe(n), QStringLiteral("Especial"));
        cab.Flush();
        TkxBulkInserter lin(c, QStringLiteral("DocumentosVentasLin"), kColumnasLin);
        for (int n = 1; n <= kPedidos; ++n)
            for (int l = 1; l <= kLineasPedido; ++l) Linea(lin, Pedido(n), l * 10000, ProductoDe(n, l), 1 + l % 5);
        for (int n = 1; n <= kEncargos; ++n)
            for (int l = 1; l <= kLineasPedido; ++l) Linea(lin, Encargo(n), l * 10000, ProductoDe(n, l), 2);
        lin.Flush();

        // The day's delivery notes: every fourth line a return.
        TkxBulkInserter notas(c, QStringLiteral("AlbaranesVentasCab"),
                              {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Serie"), QStringLiteral("Fecha"),
                               QStringLiteral("Estado"), QStringLiteral("VenCliente"), QStringLiteral("VenNombre"),
                               QStringLiteral("FraCliente"), QStringLiteral("Almacen"), QStringLiteral("Centro"),
                               QStringLiteral("FormaPago"), QStringLiteral("RegimenIVA"), QStringLiteral("Cotizacion")});
        for (int n = 1; n <= kAlbaranes; ++n)
            notas.Add({Variant(1), Variant(Albaran(n)), Variant(1), Variant(Dia(kDiaOrigen)), Variant(0), Variant(ClienteDe(n)),
                       Variant(QStringLiteral("Cliente %1").arg(ClienteDe(n))), Variant(ClienteDe(n)), Variant(QStringLiteral("ALM")),
                       Variant(QStringLiteral("CEN")), Variant(QStringLiteral("CON")), Variant(0), Variant(1.0)});
        notas.Flush();
        TkxBulkInserter lineas(c, QStringLiteral("AlbaranesVentasLin"),
                               {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                                QStringLiteral("Descripcion"), QStringLiteral("Almacen"), QStringLiteral("Unidades"),
                                QStringLiteral("Cantidad"), QStringLiteral("PrecioVenta"), QStringLiteral("Importe"),
                                QStringLiteral("TipoIVA"), QStringLiteral("IVA"), QStringLiteral("RE")});
        for (int n = 1; n <= kAlbaranes; ++n)
            for (int l = 1; l <= kLineasPedido; ++l) {
                const Money u = Money::FromInt(l % 4 == 0 ? -1 : 3);
                lineas.Add({Variant(1), Variant(Albaran(n)), Variant(l * 10000), Variant(KxProductoBench(ProductoDe(n, l))),
                            Variant(KxProductoBench(ProductoDe(n, l))), Variant(QStringLiteral("ALM")), Variant(u), Variant(u),
                            Variant(Money::FromInt(12)), Variant(u * Money::FromInt(12)), Variant(QStringLiteral("G21")),
                            Variant(Money::FromInt(21)), Variant(Money())});
            }
        lineas.Flush();
    });
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    return KxBaseVentas(state, backend, kNombre, &Rellenar);
}

// No copies, and the counter as it was.
void QuitarCopias(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM DocumentosVentasLin WHERE Empresa = 1 AND TipoDoc = 2 AND Numero LIKE '0%'"));
        c.ExecuteDirect(QStringLiteral("DELETE FROM DocumentosVentasCab WHERE Empresa = 1 AND TipoDoc = 2 AND Numero LIKE '0%'"));
        c.ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '00000' WHERE Empresa = 1 AND Codigo = 8"));
    });
    if (db.params.Backend == TkxBackend::SQLite) c.ExecuteDirect(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
}

// Copies every order in one run; the incidences' texts when it was not
// committed.
std::string Copiar(sales::TpuCopiarPedido& proceso)
{
    return KxUnaPasada(
        proceso, kPedidos, [&](int n) { proceso.NumOrigen = Pedido(n); }, "the copy was not committed");
}

std::string ComprobarCopia(TkxConnection& c)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasCab WHERE TipoDoc = 2 AND Numero LIKE '0%'")) != kPedidos)
        return "not every order was copied";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Numero LIKE '0%' AND "
                                 "PrecioVenta = 11")) != kPedidos * kLineasPedido)
        return "the copies do not carry every line at the tariff's price";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Numero LIKE '0%' AND "
                                 "TPVUniVendidas > 0 AND TPVUniEncargosEsp > 0")) == 0)
        return "no copied line carries point-of-sale figures";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosVentasLin WHERE TipoDoc = 2 AND Numero LIKE '0%' AND "
                                 "TPVUniDevueltas < 0")) == 0)
        return "no copied line carries returns";
    return {};
}

void Copy(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    sales::TpuCopiarPedido proceso(nullptr, db->conn.get());
    proceso.ShowIncidencesAtEnd = false;
    proceso.Fecha = kDiaCopia;
    proceso.ActualizarTarifas = true;
    QuitarCopias(*db);
    if (std::string e = Copiar(proceso); !e.empty()) return state.SkipWithError(e.c_str());
    if (std::string e = ComprobarCopia(*db->conn); !e.empty()) return state.SkipWithError(e.c_str());
    std::string error;
    Medir(state, "Copy/" + NombreMotor(backend), [&] { QuitarCopias(*db); }, [&] { error = Copiar(proceso); }, {});
    if (!error.empty()) state.SkipWithError(error.c_str());
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QCoreApplication app(argc, argv);
    RegisterLibraries({&sales::Library(), &stock::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL})
        RegistrarCaso("Copy/" + NombreMotor(backend) + "/1000", &Copy, backend, 3);
    if (!qEnvironmentVariableIsEmpty("KX_ORDEROPS_TRACE")) {
        const TkxBackend backend =
            qEnvironmentVariable("KX_ORDEROPS_TRACE") == QLatin1String("postgresql") ? TkxBackend::PostgreSQL : TkxBackend::SQLite;
        TBenchDatabase& db = CachedBenchDatabase(backend, kNombre, &Rellenar);
        SetUpBenchSession(db);
        Session().UserCanDelete = true;
        masters::RegistroEmpresaActiva().Decimales = 2;
        QuitarCopias(db);
        sales::TpuCopiarPedido proceso(nullptr, db.conn.get());
        proceso.ShowIncidencesAtEnd = false;
        proceso.Fecha = kDiaCopia;
        proceso.ActualizarTarifas = true;
        struct TRecoger : TkxTrace::Monitor {
            void AddLine(const QString& line) override { std::printf("%s\n", qPrintable(line)); }
            void Show() override {}
        };
        TkxTrace::MonitorFactory() = [](TkxTrace*) { return new TRecoger; };
        int n = 1;
        proceso.OnNextItem = [&](TkxProcessUnit*, bool& done) {
            done = n > 3;
            SQLTrace().SetActive(n == 3);
            if (!done) proceso.NumOrigen = Pedido(n++);
        };
        const bool bien = proceso.Execute(false);
        SQLTrace().SetActive(false);
        TkxTrace::MonitorFactory() = nullptr;
        SetMainConnection(nullptr);
        BenchDatabases().clear();
        return bien ? 0 : 1;
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const auto& m = Medidas();
        if (m.count("Copy/" + b))
            std::printf("%-28s %10.2f ms  %8.1f orders/s (>= %d)\n", ("Copy, " + b).c_str(), m.at("Copy/" + b) * 1e3,
                        kPedidos / m.at("Copy/" + b), b == "postgresql" ? 50 : 100);
        Ratio(("Needs / RawNeeds, " + b).c_str(), "Needs/" + b, "RawNeeds/" + b, "<= 2");
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
