// The stock reports over a large catalogue, on SQLite and PostgreSQL, each
// against the same figures read by bare statements (kxBenchRaw.h), timed in
// turn in one run (kxBenchAlternate.h). The input, built before any clock
// and kept for the program's run, in one database: 100,000 products in 10
// warehouses with three movements per product and warehouse (an entry, a
// sale, an entry of a batch: 3,000,000 movements, 1,000,000 of them of
// batches), their ProductosStocks rows with minimums, open sales and
// purchase orders, the delivery notes of last quarter and the suppliers
// with their lead times, and product PX with 1,000,000 movements in A01.
// The movements are written in bulk (prepared statements, one transaction)
// with the totals' triggers off; the totals are then made by the rebuild
// and the triggers put back, as the table's declaration makes them. Today
// is 18 December 2026.
// - Replenish/<backend>/100000: "Informe Stock a Reponer" (PR363) with its
//   sales forecast from "Trimestre Pasado" up to 31 March 2027, "Mostrar"
//   "Todos", run to its screen output, to the last row; in turn with
//   ReplenishRaw, its figures (stock, minimum, to receive, to serve, the
//   history's sales, the lead time) read by plain grouped statements and
//   each product's line worked out by the same rules (CalcularReposicion).
//   Both sides' line count and total virtual stock are compared.
// - BatchInventory/<backend>/1000000: "Inventario por Lotes" (PR355) over
//   every movement, to its screen output; in turn with BatchInventoryRaw,
//   what its lines show by one plain GROUP BY joined to the products (the
//   stock, the entries' amount and quantity, the last entry and production
//   dates, the name) and each line's cost, value and days worked out; and,
//   reported, BatchInventoryBare, the stock per product, batch and expiry
//   date alone. Line count, total stock and total value compared.
// - LedgerOpen/<backend>/1000000: "Extracto Producto" (TqzPR030) opened on
//   PX in A01, its first page of 2,500 lines shown with their balances; in
//   turn with LedgerRaw, its header (the product's name and totals) and the
//   newest 2,501 movements with the columns the grid shows, read by bare
//   prepared statements, their balances run back from the kept total; and,
//   reported, LedgerBare, the page's units and kinds alone, and LedgerLoad,
//   the same page loaded by the ledger's rules (stock::TpcExtractoProducto)
//   without their window.
// - Physical/<backend>/100000: "Inventario Físico" (PR374) of the 10
//   warehouses up to 30 November 2026, to its screen output, to the last
//   row (every product once per warehouse).
// KX_BENCH_DIVISOR=n divides every size by n (the names keep the full
// sizes); the figures of docs/performance.md say which divisor they ran
// with. The targets are printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "portfolio/portfolioSchema.h"
#include "production/productionSchema.h"
#include "products/productsSchema.h"
#include "purchases/purchasesLibrary.h"
#include "purchases/purchasesSchema.h"
#include "sales/salesLibrary.h"
#include "sales/salesSchema.h"
#include "stock/pcExtractoProducto.h"
#include "stock/pcStockAReponer.h"
#include "stock/stockSchema.h"
#include "stock/stockTotales.h"
#include "stock/ui/qzPR030.h"
#include "stock/ui/qzPR355.h"
#include "stock/ui/qzPR363.h"
#include "stock/ui/qzPR374.h"
#include "stock/ui/stockUiLibrary.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemModel>
#include <QApplication>
#include <QDate>
#include <QHash>

#include <cstdio>
#include <memory>

namespace {

int Divisor()
{
    static const int d = std::max(1, qEnvironmentVariableIntValue("KX_BENCH_DIVISOR"));
    return d;
}

const int kProductos = BenchSize(100000 / Divisor(), 40);
constexpr int kAlmacenes = 10;
const int kMovimientosPX = BenchSize(1000000 / Divisor(), 3000);
constexpr int kProveedores = 5;
const QString kBase = QStringLiteral("inventories");
const QString kPX = QStringLiteral("PX");
const QDate kHoy(2026, 12, 18);
const QDate kPrevision(2027, 3, 31);
// "Trimestre Pasado" of today.
const QDate kHistoriaDesde(2026, 7, 1), kHistoriaHasta(2026, 9, 30);
const QDate kFechaFisico(2026, 11, 30);

QString Almacen(int i) { return QStringLiteral("A%1").arg(i, 2, 10, QChar(u'0')); }
QString Producto(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QChar(u'0')); }
std::string Sufijo(int n) { return "/" + std::to_string(n); }
Variant Dia(const QDate& d, int segundos = 0) { return Variant(QDateTime(d, QTime(0, 0)).addSecs(segundos)); }

const QStringList kColumnasMovimiento = {
    QStringLiteral("Empresa"),   QStringLiteral("Producto"),       QStringLiteral("Almacen"),  QStringLiteral("Fecha"),
    QStringLiteral("Tipo"),      QStringLiteral("NumeroSerie"),    QStringLiteral("FechaCaducidad"),
    QStringLiteral("Origen"),    QStringLiteral("Unidades"),       QStringLiteral("Cantidad"), QStringLiteral("PrecioNeto"),
    QStringLiteral("Importe"),   QStringLiteral("Documento"),      QStringLiteral("DocumentoLin")};

// The totals' triggers on Movimientos (stockTotales.cpp's names): off while
// the movements are written in bulk.
void QuitarTotales(TkxConnection& c)
{
    for (const char* t : {"VistaProductosStocks_I", "VistaProductosStocks_U", "VistaProductosStocks_D"})
        c.ExecuteDirect(c.Backend() == TkxBackend::SQLite ? QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(QLatin1String(t))
                                                          : QStringLiteral("DROP TRIGGER IF EXISTS %1 ON Movimientos").arg(QLatin1String(t)));
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, portfolio::PortfolioTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, stock::StockTables());
    CreateTables(c, purchases::PurchasesTables());
    CreateTables(c, sales::SalesTables());
    CreateTables(c, production::ProductionTables());
    QuitarTotales(c);
    RunInTransaction(c, [&] {
        {
            TkxBulkInserter ins(c, QStringLiteral("Almacenes"),
                                {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Descripcion"), QStringLiteral("Activo")});
            for (int a = 1; a <= kAlmacenes; ++a) ins.Add({Variant(1), Variant(Almacen(a)), Variant(QStringLiteral("Almacén ") + Almacen(a)), Variant(1)});
            ins.Flush();
        }
        {
            TkxBulkInserter ins(c, QStringLiteral("Proveedores"),
                                {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("PlazoEntrega")});
            for (int p = 1; p <= kProveedores; ++p) ins.Add({Variant(1), Variant(p), Variant(QStringLiteral("Proveedor %1").arg(p)), Variant(p * 30)});
            ins.Flush();
        }
        {
            TkxBulkInserter ins(c, QStringLiteral("Productos"),
                                {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("PreveedorHabitual")});
            ins.Add({Variant(1), Variant(kPX), Variant(QStringLiteral("Producto de un millón de movimientos")), Variant(1)});
            for (int p = 1; p <= kProductos; ++p)
                ins.Add({Variant(1), Variant(Producto(p)), Variant(QStringLiteral("Producto ") + Producto(p)), Variant(1 + p % kProveedores)});
            ins.Flush();
        }
        TkxBulkInserter ins(c, QStringLiteral("Movimientos"), kColumnasMovimiento);
        // PX in A01: two entries to every exit, no batch.
        for (int n = 0; n < kMovimientosPX; ++n) {
            const Money u = Money::FromInt(1 + n % 5);
            const bool salida = n % 3 == 2;
            ins.Add({Variant(1), Variant(kPX), Variant(Almacen(1)), Dia(QDate(2016, 1, 1), n * 300), Variant(salida ? 1 : 0), Variant(),
                     Variant(), Variant(salida ? 5 : 4), Variant(u), Variant(u), Variant(Money::FromInt(3)), Variant(u * 3),
                     Variant(QStringLiteral("D%1").arg(n / 10)), Variant((n % 10 + 1) * 10000)});
        }
        // The catalogue: an entry, a sale and an entry of a batch per
        // product and warehouse, over 2025 and 2026.
        int64_t n = 0;
        for (int p = 1; p <= kProductos; ++p)
            for (int a = 1; a <= kAlmacenes; ++a)
                for (int k = 0; k < 3; ++k, ++n) {
                    const Money u = Money::FromInt(1 + (p + a + k) % 9);
                    const bool lote = k == 2;
                    ins.Add({Variant(1), Variant(Producto(p)), Variant(Almacen(a)),
                             Dia(QDate(2025, 1, 1), int((n * 600 / kProductos) * 100) + k), Variant(k == 1 ? 1 : 0),
                             lote ? Variant(QStringLiteral("L%1").arg((p + a) % 5 + 1)) : Variant(),
                             lote ? Dia(QDate(2027, 1 + a % 12, 1)) : Variant(), Variant(k == 1 ? 5 : 4), Variant(u), Variant(u),
                             Variant(Money::FromInt(2)), Variant(u * 2), Variant(QStringLiteral("C%1").arg(n / 20)),
                             Variant(int(n % 20 + 1) * 10000)});
                }
        ins.Flush();
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("StockMinimo")});
        for (int p = 1; p <= kProductos; ++p)
            for (int a = 1; a <= kAlmacenes; ++a)
                stocks.Add({Variant(1), Variant(Producto(p)), Variant(Almacen(a)), Variant(Money::FromInt(p % 4 == 0 ? 20 : 0))});
        stocks.Flush();
        // Open sales orders (every 5th product) and purchase orders (every
        // 7th), 100 products to an order; last quarter's delivery notes
        // (every 3rd product).
        const auto documentos = [&](const QString& cab, const QString& lin, bool conTipo, const QString& prefijo, int cada,
                                    const Variant& fecha, const QString& columnaFecha) {
            QStringList cc{QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Estado")};
            QStringList cl{QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                           QStringLiteral("Almacen"), QStringLiteral("Unidades")};
            if (conTipo) {
                cc << QStringLiteral("TipoDoc");
                cl << QStringLiteral("TipoDoc");
            }
            (columnaFecha == QLatin1String("Fecha") ? cc : cl) << columnaFecha;
            // The headers first: the lines' key refers to them.
            TkxBulkInserter ic(c, cab, cc);
            for (int d = 0; d * 100 < kProductos; ++d) {
                VariantList r{Variant(1), Variant(prefijo + QString::number(d + 1)), Variant(0)};
                if (conTipo) r << Variant(2);
                if (columnaFecha == QLatin1String("Fecha")) r << fecha;
                ic.Add(r);
            }
            ic.Flush();
            TkxBulkInserter il(c, lin, cl);
            for (int d = 0; d * 100 < kProductos; ++d) {
                for (int p = d * 100 + 1; p <= std::min(kProductos, d * 100 + 100); ++p) {
                    if (p % cada) continue;
                    VariantList l{Variant(1), Variant(prefijo + QString::number(d + 1)), Variant(p * 10), Variant(Producto(p)),
                                  Variant(Almacen(1 + p % kAlmacenes)), Variant(Money::FromInt(1 + p % 4))};
                    if (conTipo) l << Variant(2);
                    if (columnaFecha != QLatin1String("Fecha")) l << fecha;
                    il.Add(l);
                }
            }
            il.Flush();
        };
        documentos(QStringLiteral("DocumentosVentasCab"), QStringLiteral("DocumentosVentasLin"), true, QStringLiteral("PV"), 5,
                   Dia(QDate(2027, 1, 15)), QStringLiteral("FechaEntrega"));
        documentos(QStringLiteral("DocumentosComprasCab"), QStringLiteral("DocumentosComprasLin"), true, QStringLiteral("PC"), 7,
                   Dia(QDate(2027, 2, 1)), QStringLiteral("FechaEntrega"));
        documentos(QStringLiteral("AlbaranesVentasCab"), QStringLiteral("AlbaranesVentasLin"), false, QStringLiteral("AV"), 3,
                   Dia(QDate(2026, 8, 14)), QStringLiteral("Fecha"));
    });
    stock::RebuildVistaProductosStocks(c);
    for (const QString& sql : stock::VistaProductosStocksStatements(c.Dialect())) c.ExecuteDirect(sql);
    CreateViews(c, stock::StockViews());
    // PostgreSQL's autovacuum would analyse the tables; the program never
    // analyses an SQLite database, so neither does the benchmark.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (db) {
        SetUpBenchSession(*db);
        Session().UserRestrictedAreaAccess = false;
        // The reports open their own connection, as the program's do, on
        // the database of the settings.
        TkxConnectionSettings& s = DBSettings();
        s.Backend = db->params.Backend;
        s.ServerName.clear();
        s.Port = 0;
        s.UserName.clear();
        s.DatabaseName = db->params.Database;
        s.Schema = db->params.Schema;
    }
    return db;
}

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

QString Fecha(const TkxDialect& d, const QDate& dia) { return d.DateTimeLiteral(QDateTime(dia, QTime(0, 0))); }

// Entries less exits of the movements grouped, exact.
QString SumaStock(const TkxDialect& d)
{
    return QStringLiteral("%1 - %2").arg(d.SumMoney(QStringLiteral("CASE Movimientos.Tipo WHEN 0 THEN Movimientos.Unidades ELSE 0 END")),
                                          d.SumMoney(QStringLiteral("CASE Movimientos.Tipo WHEN 1 THEN Movimientos.Unidades ELSE 0 END")));
}

// The one figure a statement gives.
Money Importe(TkxConnection& c, const QString& sql) { return Leer(c, sql).Filas.front().front().ToMoney(); }

// What a report run on the screen shows: its detail lines and the sum of
// one of its columns over them.
struct TSalida {
    int64_t Lineas = 0;
    Money Suma;
};

TSalida Salida(TkxQueryLineReport& report, const QString& columna)
{
    TSalida s;
    TLineReport* e = report.Engine();
    if (!e || !e->DataTable()) return s;
    TLineReportTable* t = e->DataTable();
    const int tipo = t->FieldByName(QStringLiteral("#LT"))->Index();
    int indice = -1;
    for (TLineReportCol* c : e->VisibleColumns())
        if (c->Name.compare(columna, Qt::CaseInsensitive) == 0) indice = t->FieldByName(c->DataFieldName())->Index();
    for (int r = 0; r < t->RecordCount(); ++r) {
        const TRowValues& fila = t->RecordValues(r);
        if (fila.at(tipo).ToInt64() != 0) continue;
        ++s.Lineas;
        if (indice >= 0 && !fila.at(indice).IsEmpty()) s.Suma += fila.at(indice).ToMoney();
    }
    return s;
}

// The report run to its screen output; `salida` (and `segunda`, of a
// second column) read from it before its preview goes.
void Ejecutar(TkxQueryLineReport& report, const QString& columna, TSalida& salida, const QString& otra = {}, TSalida* segunda = nullptr)
{
    report.Output = TkxLineReportOutput::lroScreen;
    report.Execute();
    salida = Salida(report, columna);
    if (segunda) *segunda = Salida(report, otra);
    delete report.Preview();
}

// ---------------------------------------------------------------- PR363

void Replenish(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const TkxDialect& d = db->conn->Dialect();
    const QString w = Donde(*db);
    const QList<Variant> empresa{Variant(1)};
    const QString stock = stock::kStockSum;
    kxBenchRaw::TRawStatement productos(
        backend, w,
        QStringLiteral("SELECT P.Codigo, COALESCE(F.PlazoEntrega, 0) FROM Productos P LEFT JOIN Proveedores F ON (F.Empresa = P.Empresa "
                       "AND F.Codigo = P.PreveedorHabitual) WHERE P.Empresa = :E"),
        empresa);
    kxBenchRaw::TRawStatement stocks(
        backend, w, QStringLiteral("SELECT Producto, %1 FROM VistaProductosStocks WHERE Empresa = :E GROUP BY Producto").arg(stock), empresa);
    kxBenchRaw::TRawStatement minimos(backend, w,
                                      QStringLiteral("SELECT Producto, %1 FROM ProductosStocks WHERE Empresa = :E AND StockMinimo > 0 "
                                                     "GROUP BY Producto")
                                          .arg(d.SumMoney(QStringLiteral("StockMinimo"))),
                                      empresa);
    const auto pendiente = [&](const QString& documento) {
        return QStringLiteral("SELECT L.Producto, %1 FROM %2Lin L JOIN %2Cab C ON (C.Empresa = L.Empresa AND C.TipoDoc = L.TipoDoc AND "
                              "C.Numero = L.Numero) WHERE L.Empresa = :E AND C.TipoDoc = 2 AND C.Estado %3 AND L.FechaEntrega < %4 "
                              "GROUP BY L.Producto")
            .arg(d.SumMoney(QStringLiteral("L.Unidades")), documento,
                 documento.contains(QLatin1String("Compras")) ? QStringLiteral("< 2") : QStringLiteral("= 0"),
                 Fecha(d, kPrevision.addDays(1)));
    };
    kxBenchRaw::TRawStatement recibir(backend, w, pendiente(QStringLiteral("DocumentosCompras")), empresa);
    kxBenchRaw::TRawStatement servir(backend, w, pendiente(QStringLiteral("DocumentosVentas")), empresa);
    kxBenchRaw::TRawStatement ventas(
        backend, w,
        QStringLiteral("SELECT L.Producto, %1 FROM AlbaranesVentasLin L JOIN AlbaranesVentasCab C ON (C.Empresa = L.Empresa AND "
                       "C.Numero = L.Numero) WHERE L.Empresa = :E AND C.Fecha >= %2 AND C.Fecha < %3 GROUP BY L.Producto HAVING %1 > 0")
            .arg(d.SumMoney(QStringLiteral("L.Unidades")), Fecha(d, kHistoriaDesde), Fecha(d, kHistoriaHasta.addDays(1))),
        empresa);
    const stock::THorizonteReposicion horizonte = stock::HorizonteReposicion(true, kPrevision, kHoy, kHistoriaDesde, kHistoriaHasta);
    TSalida crudo;
    const auto raw = [&] {
        const auto leer = [](kxBenchRaw::TRawStatement& st) {
            QHash<QString, Money> h;
            st.Run([&] { h.insert(st.Text(0), st.Amount(1)); });
            return h;
        };
        const QHash<QString, Money> s = leer(stocks), m = leer(minimos), r = leer(recibir), v = leer(servir), h = leer(ventas);
        crudo = {};
        productos.Run([&] {
            const QString p = productos.Text(0);
            stock::TFigurasReposicion f;
            f.StockActual = s.value(p);
            f.StockMinimo = m.value(p);
            f.PdteRecibir = r.value(p);
            f.PdteServir = v.value(p);
            if (h.contains(p)) f.SalidasPeriodo = h.value(p);
            f.PlazoEntrega = int(productos.Int(1));
            const stock::TLineaReposicion l = stock::CalcularReposicion(f, horizonte);
            if (stock::RechazarReposicion(2, f, l)) return;
            ++crudo.Lineas;
            crudo.Suma += l.StockDisponible;
        });
    };
    stock::TqrStockAReponer report(nullptr);
    report.Options.FindByName(QStringLiteral("CalcularPrevisiones"))->SetValue(Variant(true));
    report.Options.FindByName(QStringLiteral("Periodo"))->SetValue(Variant(QStringLiteral("Trimestre Pasado")));
    report.Options.FindByName(QStringLiteral("FechaPrevision"))->SetValue(Dia(kPrevision));
    report.Options.FindByName(QStringLiteral("Mostrar"))->SetValue(Variant(2));
    TSalida informe;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("ReplenishRaw/" + b, raw),
                         TimedSide("Replenish/" + b, [&] { Ejecutar(report, QStringLiteral("_StockDisponible"), informe); })});
    if (crudo.Lineas != kProductos + 1 || informe.Lineas != crudo.Lineas || informe.Suma != crudo.Suma)
        state.SkipWithError("the report's lines or virtual stock differ from the grouped statements'");
}

// ---------------------------------------------------------------- PR355

void BatchInventory(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const TkxDialect& d = db->conn->Dialect();
    const QString stock = SumaStock(d);
    // Reported, as before: the stock per batch alone.
    kxBenchRaw::TRawStatement bare(backend, Donde(*db),
                                   QStringLiteral("SELECT Movimientos.Producto, Movimientos.NumeroSerie, Movimientos.FechaCaducidad, %1 "
                                                  "FROM Movimientos WHERE Movimientos.Empresa = :E GROUP BY Movimientos.Producto, "
                                                  "Movimientos.NumeroSerie, Movimientos.FechaCaducidad HAVING %1 <> 0")
                                       .arg(stock),
                                   {Variant(1)});
    // What the report's default view shows: per product, batch and expiry
    // date the stock, the entries' amount and quantity (the cost where the
    // batch and its date are known and the quantity does not net to 0), the
    // last entry and the last production entry, with the product's name and
    // pack size; each line's cost, value and days worked out here.
    kxBenchRaw::TRawConnection conexion(backend, Donde(*db));
    const QString entradas = QStringLiteral("CASE WHEN Movimientos.Tipo = 0 THEN %1 END");
    kxBenchRaw::TRawPrepared raw(
        conexion,
        QStringLiteral("SELECT I.Producto, P.Nombre, I.NumeroSerie, I.FechaCaducidad, I.Stock, I.Importe, I.Cantidad, I.UltimaEntrada, "
                       "I.Produccion, P.CantPorEnvase FROM (SELECT Movimientos.Producto, Movimientos.NumeroSerie, "
                       "Movimientos.FechaCaducidad, %1 AS Stock, %2 AS Importe, %3 AS Cantidad, MAX(%4) AS UltimaEntrada, "
                       "MAX(CASE WHEN Movimientos.Tipo = 0 AND Movimientos.Origen = 3 THEN Movimientos.Fecha END) AS Produccion FROM "
                       "Movimientos WHERE Movimientos.Empresa = :E GROUP BY Movimientos.Producto, Movimientos.NumeroSerie, "
                       "Movimientos.FechaCaducidad HAVING %1 <> 0) I JOIN Productos P ON (P.Empresa = :E AND P.Codigo = I.Producto) "
                       "ORDER BY I.Producto")
            .arg(stock, d.SumMoney(entradas.arg(QStringLiteral("Movimientos.Cantidad * Movimientos.PrecioNeto"))),
                 d.SumMoney(entradas.arg(QStringLiteral("Movimientos.Cantidad"))), entradas.arg(QStringLiteral("Movimientos.Fecha"))));
    raw.BindAll(1);
    TSalida bruto, crudo, informe, valorInforme;
    Money valorCrudo;
    int64_t dias = 0;
    const QDate hoy = CurrentDate();
    stock::qzPR355::TqrIventarioLotes report(nullptr);
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("BatchInventoryBare/" + b,
                                   [&] {
                                       bruto = {};
                                       bare.Run([&] {
                                           ++bruto.Lineas;
                                           bruto.Suma += bare.Amount(3);
                                       });
                                   }),
                         TimedSide("BatchInventoryRaw/" + b,
                                   [&] {
                                       crudo = {};
                                       valorCrudo = Money();
                                       dias = 0;
                                       raw.Execute();
                                       while (raw.Next()) {
                                           const QString producto = raw.Text(0), nombre = raw.Text(1);
                                           const QString lote = raw.IsNull(2) ? QString() : raw.Text(2);
                                           const QDateTime caducidad = raw.DateTime(3);
                                           const Money s = raw.Amount(4), cantidad = raw.Amount(6);
                                           const bool costeado = !raw.IsNull(2) && caducidad.isValid() && !cantidad.IsZero();
                                           const Money coste = costeado ? (raw.Amount(5) / cantidad).Rounded(4) : Money();
                                           valorCrudo += (coste * s).Rounded(4);
                                           for (int c : {7, 8})
                                               if (const QDateTime f = raw.DateTime(c); f.isValid()) dias += f.date().daysTo(hoy);
                                           const double envase = raw.IsNull(9) ? 0 : raw.Double(9);
                                           (void)envase;
                                           ++crudo.Lineas;
                                           crudo.Suma += s;
                                           benchmark::DoNotOptimize(producto.size() + nombre.size() + lote.size());
                                       }
                                   }),
                         TimedSide("BatchInventory/" + b, [&] {
                             Ejecutar(report, QStringLiteral("Inventario_Stock"), informe, QStringLiteral("_ValorStock"), &valorInforme);
                         })});
    benchmark::DoNotOptimize(dias);
    if (crudo.Lineas == 0 || informe.Lineas != crudo.Lineas || informe.Suma != crudo.Suma || bruto.Lineas != crudo.Lineas ||
        bruto.Suma != crudo.Suma || valorInforme.Suma != valorCrudo)
        state.SkipWithError("the batch inventory's lines, stock or value differ from the GROUP BY's");
}

// ---------------------------------------------------------------- PR030

void LedgerOpen(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const Money total = Importe(c, QStringLiteral("SELECT %1 FROM VistaProductosStocks WHERE Empresa = 1 AND Producto = '%2' AND Almacen = '%3'")
                                       .arg(stock::kStockSum, kPX, Almacen(1)));
    const QString columnas = QStringLiteral(
        "SELECT Numero, Producto, Atributo1, Atributo2, Atributo3, Atributo4, Almacen, Fecha, Tipo, NumeroSerie, FechaCaducidad, Origen, "
        "CodigoOrigen, NombreOrigen, Unidades, UnidadMedida, Cantidad, PrecioNeto, CosteMedio, Envases, Importe, Documento, DocumentoLin, "
        "Operador, FechaActualizado, Proyecto FROM Movimientos WHERE Empresa = :E AND Producto = :P AND Almacen = :A ORDER BY Fecha DESC, "
        "Tipo DESC, Numero DESC LIMIT %1");
    // Reported, as before: the page's units and kinds alone.
    kxBenchRaw::TRawStatement bare(backend, Donde(*db), columnas.arg(stock::kExtractoProductoPagina + 1),
                                   {Variant(1), Variant(kPX), Variant(Almacen(1))});
    // What the window shows: the header (the product's name, its entries,
    // exits and stock in the warehouse from the kept totals) and the
    // columns of the page's lines its grid shows, each read as its kind,
    // with the entry or exit and the balance after it, and the page's key.
    kxBenchRaw::TRawConnection conexion(backend, Donde(*db));
    kxBenchRaw::TRawPrepared nombre(conexion, QStringLiteral("SELECT Nombre FROM Productos WHERE Empresa = :E AND Codigo = :P"));
    kxBenchRaw::TRawPrepared totales(
        conexion, QStringLiteral("SELECT %1, %2 FROM VistaProductosStocks WHERE Empresa = :E AND Producto = :P AND Almacen = :A")
                      .arg(c.Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE 0 END")),
                           c.Dialect().SumMoney(QStringLiteral("CASE Tipo WHEN 1 THEN Unidades ELSE 0 END"))));
    kxBenchRaw::TRawPrepared pagina(
        conexion, QStringLiteral("SELECT Numero, Almacen, Fecha, Tipo, NumeroSerie, FechaCaducidad, Origen, NombreOrigen, Unidades, Documento "
                                 "FROM Movimientos WHERE Empresa = :E AND Producto = :P AND Almacen = :A ORDER BY Fecha DESC, Tipo DESC, "
                                 "Numero DESC LIMIT %1")
                      .arg(stock::kExtractoProductoPagina + 1));
    nombre.BindAll(1, kPX);
    totales.BindAll(1, kPX, Almacen(1));
    pagina.BindAll(1, kPX, Almacen(1));
    // The kind each column is read as: 0 whole number, 1 text, 2 date, 3 amount.
    const int kTipos[] = {0, 1, 2, 0, 1, 2, 0, 1, 3, 1};
    constexpr int kTipo = 3, kUnidades = 8;
    struct TLineaRaw {
        std::vector<Variant> Valores;
        Money Entrada, Salida, Saldo;
    };
    std::vector<TLineaRaw> lineas;
    int64_t lineasBare = 0;
    Money ultimoBare;
    int64_t lineasRaw = 0;
    Money ultimo;
    int filasVentana = 0, lineasCarga = 0;
    Money saldoVentana;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("LedgerBare/" + b,
                                   [&] {
                                       lineasBare = 0;
                                       Money saldo = total;
                                       bare.Run([&] {
                                           if (++lineasBare > stock::kExtractoProductoPagina) return;
                                           if (lineasBare == 1) ultimoBare = saldo;
                                           const Money u = bare.Amount(14);
                                           saldo -= bare.Int(8) == 0 ? u : -u;
                                       });
                                   }),
                         TimedSide("LedgerRaw/" + b,
                                   [&] {
                                       nombre.Execute();
                                       const QString n = nombre.Next() ? nombre.Text(0) : QString();
                                       totales.Execute();
                                       Money saldo;
                                       if (totales.Next()) saldo = totales.Amount(0) - totales.Amount(1);
                                       benchmark::DoNotOptimize(n.size());
                                       lineas.clear();
                                       lineas.reserve(stock::kExtractoProductoPagina + 1);
                                       lineasRaw = 0;
                                       pagina.Execute();
                                       while (pagina.Next()) {
                                           if (++lineasRaw > stock::kExtractoProductoPagina) break;
                                           TLineaRaw& l = lineas.emplace_back();
                                           l.Valores.reserve(std::size(kTipos));
                                           for (int k = 0; k < int(std::size(kTipos)); ++k) {
                                               if (pagina.IsNull(k)) {
                                                   l.Valores.emplace_back();
                                                   continue;
                                               }
                                               switch (kTipos[k]) {
                                               case 0: l.Valores.emplace_back(pagina.Int(k)); break;
                                               case 1: l.Valores.emplace_back(pagina.Text(k)); break;
                                               case 2: l.Valores.emplace_back(pagina.DateTime(k)); break;
                                               default: l.Valores.emplace_back(pagina.Amount(k)); break;
                                               }
                                           }
                                           const Money u = pagina.Amount(kUnidades);
                                           const bool entrada = pagina.Int(kTipo) == 0;
                                           (entrada ? l.Entrada : l.Salida) = u;
                                           l.Saldo = saldo;
                                           saldo -= entrada ? u : -u;
                                       }
                                       ultimo = lineas.empty() ? Money() : lineas.front().Saldo;
                                   }),
                         // Reported: the ledger's rules alone, without their window.
                         TimedSide("LedgerLoad/" + b,
                                   [&] {
                                       stock::TpcExtractoProducto extracto(nullptr, &c);
                                       extracto.SetSeleccion(kPX, Almacen(1), QString(), QDate());
                                       extracto.Cargar();
                                       lineasCarga = extracto.Vista()->RecordCount();
                                   }),
                         TimedSide("LedgerOpen/" + b, [&] {
                             auto* w = dynamic_cast<stock::TqzPR030*>(CreateModule(QStringLiteral("TqzPR030")));
                             if (!w) return;
                             w->Link().InputValue = Variant(VariantList{Variant(kPX), Variant(Almacen(1)), Variant(), Variant()});
                             w->ShowModule();
                             QApplication::processEvents();
                             filasVentana = w->Rejilla() ? w->Rejilla()->model()->rowCount() : 0;
                             TDataSet* v = w->Extracto->Vista();
                             v->Last();
                             saldoVentana = v->FieldByName(QStringLiteral("Saldo"))->AsCurrency();
                             FreeModule(w);
                             QApplication::processEvents();
                         })});
    if (lineasRaw != stock::kExtractoProductoPagina + 1 || lineasBare != lineasRaw || filasVentana != stock::kExtractoProductoPagina + 1 ||
        lineasCarga != filasVentana || saldoVentana != total || ultimo != total || ultimoBare != total)
        state.SkipWithError("the ledger's first page or its newest balance is not the product's 2,500 newest movements and stock");
}

// ---------------------------------------------------------------- PR374

void Physical(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const Money esperado = Importe(c, QStringLiteral("SELECT %1 FROM Movimientos WHERE Empresa = 1 AND Fecha < %2")
                                          .arg(SumaStock(c.Dialect()), Fecha(c.Dialect(), kFechaFisico.addDays(1))));
    stock::TqrInventarioProductosBase report(nullptr);
    QStringList almacenes;
    for (int a = 1; a <= kAlmacenes; ++a) almacenes << Almacen(a);
    report.Options.FindByName(QStringLiteral("Almacen"))->SetValue(Variant(almacenes.join(u'|')));
    report.Options.FindByName(QStringLiteral("PeriodoActual"))->SetValue(Dia(kFechaFisico));
    TSalida informe;
    Medir(state, "Physical/" + NombreMotor(backend), nullptr, [&] { Ejecutar(report, QStringLiteral("StockCalculado"), informe); }, nullptr);
    if (informe.Lineas != int64_t(kProductos + 1) * kAlmacenes || informe.Suma != esperado)
        state.SkipWithError("the physical inventory is not every product once per warehouse with its stock up to the date");
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&stock::UiLibrary(), &purchases::Library(), &sales::Library()});
    SetCurrentDateTime(QDateTime(kHoy, QTime(10, 0)));
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Replenish/" + b + Sufijo(100000), &Replenish, backend, 3);
        RegistrarCaso("BatchInventory/" + b + Sufijo(1000000), &BatchInventory, backend, 3);
        RegistrarCaso("LedgerOpen/" + b + Sufijo(1000000), &LedgerOpen, backend, 40);
        RegistrarCaso("Physical/" + b + Sufijo(100000), &Physical, backend, 3);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    const auto& m = Medidas();
    const auto ms = [&](const std::string& k) { return m.count(k) ? m.at(k) * 1e3 : -1.0; };
    std::printf("\nTargets of this run (median per iteration, sizes divided by %d):\n", Divisor());
    for (const std::string b : {"sqlite", "postgresql"}) {
        if (m.count("Replenish/" + b))
            std::printf("%-44s %10.2f s  (< 10 s); ReplenishRaw %.2f s\n", ("Replenish, " + b).c_str(), ms("Replenish/" + b) / 1e3,
                        ms("ReplenishRaw/" + b) / 1e3);
        Ratio(("Replenish / ReplenishRaw, " + b).c_str(), "Replenish/" + b, "ReplenishRaw/" + b, "<= 3");
        if (m.count("BatchInventory/" + b))
            std::printf("%-44s %10.2f s; BatchInventoryRaw %.2f s\n", ("BatchInventory, " + b).c_str(), ms("BatchInventory/" + b) / 1e3,
                        ms("BatchInventoryRaw/" + b) / 1e3);
        Ratio(("BatchInventory / BatchInventoryRaw, " + b).c_str(), "BatchInventory/" + b, "BatchInventoryRaw/" + b, "<= 2");
        Ratio(("BatchInventory / BatchInventoryBare, " + b).c_str(), "BatchInventory/" + b, "BatchInventoryBare/" + b, "reported");
        if (m.count("LedgerOpen/" + b))
            std::printf("%-44s %10.1f ms (< 300 ms); LedgerRaw %.1f ms\n", ("LedgerOpen, " + b).c_str(), ms("LedgerOpen/" + b),
                        ms("LedgerRaw/" + b));
        Ratio(("LedgerOpen / LedgerRaw, " + b).c_str(), "LedgerOpen/" + b, "LedgerRaw/" + b, "<= 5");
        Ratio(("LedgerOpen / LedgerBare, " + b).c_str(), "LedgerOpen/" + b, "LedgerBare/" + b, "reported");
        Ratio(("LedgerLoad (rules alone) / LedgerRaw, " + b).c_str(), "LedgerLoad/" + b, "LedgerRaw/" + b, "reported");
        if (m.count("Physical/" + b))
            std::printf("%-44s %10.2f s  (< 10 s)\n", ("Physical, " + b).c_str(), ms("Physical/" + b) / 1e3);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
