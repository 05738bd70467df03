// The material needs of pending sales orders, timed in bench_orderops: its
// case ("Needs/<backend>/10000") registers itself from a static initialiser
// with RegistrarCaso (kxBenchPosting.h) and times its two sides in turn
// (kxBenchAlternate.h), their medians noted in Medidas() as
// "RawNeeds/<backend>" and "Needs/<backend>"; bench_orderops.cpp prints
// their ratio.
//
// The input, built before any clock and kept for the program's run: 2,000
// products "N0001" ... "N2000" with a stock row in each of five warehouses
// and one to two movements there (10,000 rows, stocks of -20 to 40 units);
// 2,000 pending orders of five lines (10,000 lines in boxes of six units,
// two lines for most products and warehouses, a seventh of the lines with
// another description, which the statement groups apart and the list
// merges again), 200 orders in history and 200 quotes that the list leaves
// out.
// - RawNeeds, the baseline: the list's own statement (the lines grouped
//   per product, description and warehouse with the stock of each, joined)
//   run bare on the client library, every column of every row read into a
//   plain struct, after the pending figures of the company (to serve, to
//   receive, production in and out: stock's grouped read) into a hash.
// - Needs, the measured side: "Calculo Necesidades Pedidos"
//   (sales::TqrNecesidadesSegunPedidos) generated to the list engine's
//   rows: the statement, the merge of adjacent rows of one product and
//   warehouse, the pending figures read once, and the eight figures of
//   every line.
// Both sides are checked once, before the clock, to find the same lines,
// pending units and shortage.
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxQuery.h"
#include "sales/ui/qrNecesidadesPedidos.h"
#include "stock/dmMovimientos.h"

#include "kxBenchAlternate.h"
#include "kxBenchSmoke.h"
#include "kxBenchRaw.h"
#include "kxBenchVentas.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QEvent>

#include <memory>
#include <string>
#include <vector>

namespace {

const QString kNombreNecesidades = QStringLiteral("orderopsneeds");
const int kProductosNec = BenchSize(2000, 100);
constexpr int kAlmacenesNec = 5;
const int kPedidosNec = BenchSize(2000, 100);
constexpr int kLineasNec = 5;
const int kOtrosNec = BenchSize(200, 20); // orders in history, and quotes

QString ProductoNec(int i) { return QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0')); }
QString AlmacenNec(int w) { return w == 1 ? QStringLiteral("ALM") : QStringLiteral("AL%1").arg(w); }

void RellenarNecesidades(TBenchDatabase& db)
{
    KxCrearEscenarioVentas(db, false);
    TkxConnection& c = *db.conn;
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Clientes (Empresa, Codigo, Nombre, FacturarA, FormaPago) VALUES "
                                       "(1, 1, 'Cliente 1', 1, 'CON')"));
        TkxBulkInserter almacenes(c, QStringLiteral("Almacenes"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Descripcion")});
        for (int w = 2; w <= kAlmacenesNec; ++w) almacenes.Add({Variant(1), Variant(AlmacenNec(w)), Variant(AlmacenNec(w))});
        almacenes.Flush();
        TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"),
                                   QStringLiteral("TipoIVA"), QStringLiteral("DimVariantes")});
        for (int i = 1; i <= kProductosNec; ++i)
            productos.Add({Variant(1), Variant(ProductoNec(i)), Variant(QStringLiteral("Producto ") + ProductoNec(i)),
                           Variant(QStringLiteral("G21")), Variant(0)});
        productos.Flush();
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen")});
        TkxBulkInserter movimientos(c, QStringLiteral("Movimientos"),
                                    {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"),
                                     QStringLiteral("Fecha"), QStringLiteral("Tipo"), QStringLiteral("Origen"),
                                     QStringLiteral("Unidades"), QStringLiteral("Cantidad")});
        const QDateTime enero(QDate(2026, 1, 1), QTime(0, 0));
        for (int i = 1; i <= kProductosNec; ++i)
            for (int w = 1; w <= kAlmacenesNec; ++w) {
                stocks.Add({Variant(1), Variant(ProductoNec(i)), Variant(AlmacenNec(w))});
                const double entrada = (i * 7 + w * 3) % 41;
                movimientos.Add({Variant(1), Variant(ProductoNec(i)), Variant(AlmacenNec(w)), Variant(enero), Variant(0), Variant(0),
                                 Variant(entrada), Variant(entrada)});
                if ((i + w) % 3 == 0)
                    movimientos.Add({Variant(1), Variant(ProductoNec(i)), Variant(AlmacenNec(w)), Variant(enero), Variant(1),
                                     Variant(0), Variant(20.0), Variant(20.0)});
            }
        stocks.Flush();
        movimientos.Flush();

        TkxBulkInserter cab(c, QStringLiteral("DocumentosVentasCab"),
                            {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Serie"),
                             QStringLiteral("Fecha"), QStringLiteral("Estado"), QStringLiteral("VenCliente"),
                             QStringLiteral("Almacen"), QStringLiteral("Cotizacion")});
        TkxBulkInserter lin(c, QStringLiteral("DocumentosVentasLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("TipoDoc"), QStringLiteral("Numero"), QStringLiteral("Linea"),
                             QStringLiteral("Producto"), QStringLiteral("Descripcion"), QStringLiteral("Almacen"),
                             QStringLiteral("Cantidad"), QStringLiteral("Unidades"), QStringLiteral("TipoIVA")});
        const QDateTime marzo(QDate(2026, 3, 2), QTime(0, 0));
        // Pending orders, orders in history (Estado 1) and quotes (TipoDoc 1).
        const struct {
            int tipo, estado, primero, cuantos;
        } grupos[] = {{2, 0, 1, kPedidosNec}, {2, 1, kPedidosNec + 1, kOtrosNec}, {1, 0, 1, kOtrosNec}};
        for (const auto& g : grupos)
            for (int n = g.primero; n < g.primero + g.cuantos; ++n) {
                const QString numero = QStringLiteral("P%1").arg(n, 5, 10, QLatin1Char('0'));
                cab.Add({Variant(1), Variant(g.tipo), Variant(numero), Variant(1), Variant(marzo), Variant(g.estado), Variant(1),
                         Variant(QStringLiteral("ALM")), Variant(1.0)});
                for (int l = 1; l <= kLineasNec; ++l) {
                    // Line x of the run: product x mod 2,000 in the warehouses 1, 3, 5, 1, 3
                    // of the five rounds, so that two lines share most products and warehouses.
                    const int x = (n - g.primero) * kLineasNec + l - 1;
                    const int p = 1 + x % kProductosNec;
                    const int w = 1 + (x / kProductosNec) % 3 * 2;
                    const Money cajas = Money::FromInt(1 + (n + l) % 4);
                    const QString descripcion =
                        QStringLiteral("Producto ") + ProductoNec(p) + (x % 7 == 0 ? QStringLiteral(" (otra)") : QString());
                    lin.Add({Variant(1), Variant(g.tipo), Variant(numero), Variant(l * 10000), Variant(ProductoNec(p)),
                             Variant(descripcion), Variant(AlmacenNec(w)), Variant(cajas),
                             Variant(cajas * Money::FromInt(6)), Variant(QStringLiteral("G21"))});
                }
            }
        cab.Flush();
        lin.Flush();
    });
    AnalyzeBenchTables(c);
}

// A row of the bare statement, kept as read.
struct TFilaNecesidad {
    QString Producto, Descripcion, Almacen;
    Money Cantidad, Unidades, Stock;
};

// What the lines of the list total: their number, the pending units and
// the units lacking.
struct TTotalesNecesidades {
    int Lineas = 0;
    Money Unidades, Faltas;
    bool operator==(const TTotalesNecesidades&) const = default;
};

// The list's lines worked out from the bare rows: adjacent rows of one
// product and warehouse merged, those with nothing pending left out.
TTotalesNecesidades TotalesDeFilas(const std::vector<TFilaNecesidad>& filas)
{
    TTotalesNecesidades t;
    for (size_t i = 0; i < filas.size();) {
        Money cantidad, unidades;
        const Money stock = filas[i].Stock;
        size_t j = i;
        for (; j < filas.size() && filas[j].Producto.compare(filas[i].Producto, Qt::CaseInsensitive) == 0 &&
               filas[j].Almacen.compare(filas[i].Almacen, Qt::CaseInsensitive) == 0;
             ++j) {
            cantidad += filas[j].Cantidad;
            unidades += filas[j].Unidades;
        }
        i = j;
        if (cantidad.IsZero() && unidades.IsZero()) continue;
        ++t.Lineas;
        t.Unidades += unidades;
        if (stock < unidades) t.Faltas += unidades - stock;
    }
    return t;
}

// The list whose lines are totalled as the engine takes them (when asked):
// with no preview to keep them, the engine's rows go with the run.
class TNecesidadesTotalizadas : public sales::TqrNecesidadesSegunPedidos {
public:
    using sales::TqrNecesidadesSegunPedidos::TqrNecesidadesSegunPedidos;
    bool Totalizar = false;
    TTotalesNecesidades Totales;
    void FilterRecord(const Variant& values, bool& reject) override
    {
        sales::TqrNecesidadesSegunPedidos::FilterRecord(values, reject);
        if (!Totalizar || reject) return;
        ++Totales.Lineas;
        Totales.Unidades += Fila().Unidades;
        Totales.Faltas += Fila().Faltas();
    }
};

void Necesidades(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = KxBaseVentas(state, backend, kNombreNecesidades, &RellenarNecesidades);
    if (!db) return;
    TNecesidadesTotalizadas report(nullptr, db->conn.get());
    report.SetTipoDoc(2);
    report.Output = TkxLineReportOutput::lroScreen;
    const auto listado = [&] {
        report.Execute();
        // The engine of the run, and its lines, go.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    report.Totalizar = true;
    // The list's statement as it sends it, with its bound values.
    listado();
    const QString where = backend == TkxBackend::SQLite ? db->params.Database : db->params.Schema;
    TkxQuery* query = report.QueryMaker()->GetQuery();
    kxBenchRaw::TRawStatement bare(backend, where, query->SQLText(), kxBenchRaw::ValuesOf(*query));
    // The pending figures of the company as the list reads them, once per
    // run, into the same hash.
    TkxQuery consultaPendientes;
    stock::PrepararPendientesEmpresa(consultaPendientes, 1, true);
    kxBenchRaw::TRawStatement barePendientes(backend, where, consultaPendientes.SQLText(),
                                             kxBenchRaw::ValuesOf(consultaPendientes));
    std::vector<TFilaNecesidad> filas;
    stock::TPendientesStocks pendientes;
    const auto crudo = [&] {
        filas.clear();
        pendientes.clear();
        barePendientes.Run([&] {
            stock::SumarPendiente(pendientes[{barePendientes.Text(1), barePendientes.Text(2)}], barePendientes.Text(0).toInt(),
                                  barePendientes.Amount(3));
        });
        bare.Run([&] {
            filas.push_back({bare.Text(0), bare.Text(1), bare.Text(2), bare.Amount(3), bare.Amount(4), bare.Amount(5)});
        });
    };
    crudo();
    report.Totalizar = false;
    const TTotalesNecesidades esperado = TotalesDeFilas(filas);
    // What each side found, for the message of a skip.
    const auto texto = [](const TTotalesNecesidades& t) {
        return QStringLiteral("%1 lines, %2 units, %3 lacking").arg(t.Lineas).arg(t.Unidades.ToSqlText(), t.Faltas.ToSqlText());
    };
    if (esperado.Lineas == 0 || esperado.Faltas.IsZero() || filas.size() == size_t(esperado.Lineas)) {
        const std::string e = "the input gives no shortage or no rows to merge: " + texto(esperado).toStdString();
        return state.SkipWithError(e.c_str());
    }
    if (!(report.Totales == esperado)) {
        const std::string e = "the list's lines (" + texto(report.Totales).toStdString() + ") differ from the bare rows' (" +
                              texto(esperado).toStdString() + ")";
        return state.SkipWithError(e.c_str());
    }

    // The two sides in turn; the medians of this run are the ratio's.
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("RawNeeds/" + b, crudo), TimedSide("Needs/" + b, listado)}, false);
    state.counters["lines"] = esperado.Lineas;
}

[[maybe_unused]] const bool kRegistrados = [] {
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        RegistrarCaso("Needs/" + NombreMotor(backend) + "/10000", &Necesidades, backend, 5);
    }
    return true;
}();

} // namespace
