// Stock read from the totals kept beside the movements, on SQLite and
// PostgreSQL. The input, built before any clock and kept for the program's
// run, in one database: product PX with 1,000,000 movements in warehouse
// A01 (20 batches with their expiry dates, 3 variants, every origin 0 to 8,
// two entries to every exit, ten years of dates), and 100,000 products in
// 10 warehouses with 3 movements each (3,000,000) and their 1,000,000
// ProductosStocks rows. The movements are written in bulk with the totals'
// triggers off; the totals are then made by the rebuild and the triggers
// put back, as the table's declaration makes them.
// - StockRead/<backend>/1000000: stock::TqzGetStock::Execute of PX in A01;
//   in turn with its baseline StockReadRaw, the same statement over the same
//   kept rows prepared once straight on sqlite3 or libpq. The two figures
//   and the movements' sum are compared once, before the clock.
// - StockReadScan/<backend>/1000000 (reported only): the same figure summed
//   over the product's movements in the warehouse, by a bare statement.
// - PostLines/<backend>/10000: 10,000 lines of one stock journal of exits
//   (products drawn from the 100,000, out of A01) inserted through the
//   layer's prepared statements in one transaction, the database writing
//   their 10,000 movements and the totals; in turn with its baseline
//   PostRaw, the same line rows, movement rows and totals (an UPDATE of the
//   group's row, an INSERT when there is none) written by bare prepared
//   statements in one transaction with the triggers off. The journal goes
//   again (with its movements and totals) after each side, outside the
//   clock.
// - StockValue/<backend>/1000000: stock::TdcProductosStocks opened over the
//   1,000,000 rows, every row's StockActual and CALValorExistencias read and
//   summed; in turn with StockValueRaw, the same figures from one GROUP BY
//   over the kept totals joined to ProductosStocks, bare, summed the same
//   way. Both sides' sums are compared after the clock.
// - PostJournal/<backend>/10000: the same 10,000 lines, in a journal of
//   entries and exits (CodDiario 0), through the journal's rules
//   (stock::TpcEdicionDiariosMovProductos) in bulk mode, in one
//   transaction: each line appended, given its product, warehouse, kind,
//   quantity and price, and posted, with the line checks of the rules; the
//   company does not warn of negative stock (inside the transaction a
//   warning refuses the line, and the drawn products' stocks are small). The
//   same check of the movements and totals afterwards.
// - LineEntry/<backend>/500: a warehouse transfer of 500 lines from A01 to
//   A02 typed through the transfer's rules (stock::TpcEdicionTraspasos) as
//   its window does: each line appended, its product typed as text, its
//   quantity, and posted (the exit checked against A01's stock, priced at
//   the stock cost), each post saved on its own; in turn with its baseline
//   RawLines, the same header and 500 line rows written by bare prepared
//   statements in one transaction, the database side (the movements and
//   the kept totals) on. Each typed line is timed: the median post and
//   lines 491 to 500 against lines 1 to 10 are reported. The transfer goes
//   again (lines, movements and totals) after each side.
// - ReaderImport/<backend>/10000: a barcode reader's file of 10,000
//   readings (2,000 products, 4 batches each with their expiry dates, by
//   code or by barcode, made before the clock) read and checked against
//   the products, grouped by product, batch and expiry date, and written
//   as the lines of a new transfer from A01 to A02 in one transaction
//   through the transfer's rules, as "Importar Datos Lector" and the
//   transfer's "Importar Datos de Lector" do. The lines are checked and the
//   transfer goes after each run.
// - Duplicate/<backend>/2000: a transfer of 2,000 lines from A01 to A02
//   (products drawn from the 100,000, made before the clock with their
//   movements) duplicated into company 2 to the next day
//   (stock::TpuDuplicarTraspaso, on its own connection in one transaction):
//   each line's warehouses and product looked up in company 2 and its exit
//   checked against company 2's stock (an entry of 1,000 units of every
//   product in its A01, made before the clock). The copy's lines and
//   movements are checked and the copy goes (the source's link put back)
//   after each run.
// - Packing/<backend>/500: a transfer of 500 lines of one container each
//   (made before the clock) packed into 500 packages, each with a new SSCC
//   from counter 28 and the company's GS1 prefix (stock::NuevoSSCC), its
//   row and its line added (stock::AgregarLineasEmbalajeTraspaso), then its
//   packing list ("Impresión Packing List", stock::TqrPackingListBase)
//   written to a PDF file. The packages and the PDF are checked and go,
//   and the counter is put back, after each run.
// The targets are printed at the end.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBPrepared.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsSchema.h"
#include "stock/dmDiarios.h"
#include "stock/dmMovimientos.h"
#include "stock/pcEdicionDiariosMovProductos.h"
#include "stock/dmTraspasos.h"
#include "stock/pcEdicionTraspasos.h"
#include "stock/puTraspasosEmpresas.h"
#include "stock/pcEmbalajesTraspasos.h"
#include "stock/ui/qzPR335EMPL.h"
#include "stock/ui/stockUiLibrary.h"
#include "masters/qzParametrosEmpresa.h"
#include "stock/qmStock.h"
#include "stock/stockLectores.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"
#include "stock/stockTotales.h"

#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"
#include "kxBenchSmoke.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QDate>
#include <QElapsedTimer>
#include <QSet>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <memory>
#include <random>
#include <vector>

namespace {

const int kMovimientosProducto = BenchSize(1000000, 3000);
const int kProductos = BenchSize(100000, 300);
constexpr int kAlmacenes = 10;
constexpr int kPorFila = 3;
const int kLineas = BenchSize(10000, 200);
const QString kBase = QStringLiteral("stock");
const QString kProducto = QStringLiteral("PX");
const QString kAlmacen = QStringLiteral("A01");
const QString kDiario = QStringLiteral("BENCH");

std::string Sufijo(int n) { return "/" + std::to_string(n); }

QString Almacen(int i) { return QStringLiteral("A%1").arg(i, 2, 10, QChar(u'0')); }

// A transfer of company 1 in state 0, from the benchmark's warehouse to the
// second, of the session's centre, its lines still to add.
void TraspasoAbierto(TkxConnection& c, const QString& numero)
{
    const QString fecha = c.Dialect().DateTimeLiteral(QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
    c.ExecuteDirect(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Serie, Fecha, Centro, AlmacenOrigen, "
                                   "AlmacenDestino, Estado, FechaCreado) VALUES (1, '%1', 1, %2, '%5', '%3', '%4', 0, %2)")
                        .arg(numero, fecha, kAlmacen, Almacen(2), Session().CurrentCentre));
}
QString Producto(int i) { return QStringLiteral("P%1").arg(i, 6, 10, QChar(u'0')); }

const QStringList kColumnasMovimiento = {
    QStringLiteral("Empresa"),   QStringLiteral("Producto"),       QStringLiteral("Atributo1"), QStringLiteral("Almacen"),
    QStringLiteral("Fecha"),     QStringLiteral("Tipo"),           QStringLiteral("NumeroSerie"),
    QStringLiteral("FechaCaducidad"), QStringLiteral("Origen"),    QStringLiteral("Unidades"),  QStringLiteral("Cantidad"),
    QStringLiteral("PrecioNeto"), QStringLiteral("Importe"),       QStringLiteral("Documento"), QStringLiteral("DocumentoLin")};

// The totals' triggers, as stockTotales.cpp names them, and the row
// triggers of the document lines: off while rows are written in bulk (and
// on the bare side of PostLines), back as the declarations make them.
void QuitarDisparadores(TkxConnection& c)
{
    const bool lite = c.Backend() == TkxBackend::SQLite;
    QStringList disparadores{QStringLiteral("VistaProductosStocks_I|Movimientos"), QStringLiteral("VistaProductosStocks_U|Movimientos"),
                             QStringLiteral("VistaProductosStocks_D|Movimientos")};
    for (const TkxRowTriggerDecl& t : RegisteredRowTriggers())
        for (const char* s : {"_I", "_U", "_D"}) disparadores << t.Name + QLatin1String(s) + u'|' + t.Table;
    for (const QString& d : disparadores) {
        const QStringList p = d.split(u'|');
        c.ExecuteDirect(lite ? QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(p[0])
                             : QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(p[0], p[1]));
    }
}

void PonerDisparadores(TkxConnection& c)
{
    for (const QString& sql : stock::VistaProductosStocksStatements(c.Dialect())) c.ExecuteDirect(sql);
    RebuildRowTriggers(c);
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, FrameworkTables());
    CreateTables(c, masters::MastersTables());
    CreateTables(c, products::ProductsTables());
    CreateTables(c, stock::StockTables());
    CreateViews(c, stock::StockViews());
    CreateRowTriggers(c);
    QuitarDisparadores(c);
    RunInTransaction(c, [&] {
        {
            TkxBulkInserter ins(c, QStringLiteral("Almacenes"), {QStringLiteral("Empresa"), QStringLiteral("Codigo")});
            for (int a = 1; a <= kAlmacenes; ++a) ins.Add({Variant(1), Variant(Almacen(a))});
            ins.Flush();
        }
        // The user's centre, whose warehouse and series the journals take.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, '%1', 'Centro', '%2', 1)")
                            .arg(Session().CurrentCentre, kAlmacen));
        {
            TkxBulkInserter ins(c, QStringLiteral("Productos"), {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre")});
            ins.Add({Variant(1), Variant(kProducto), Variant(QStringLiteral("Producto de un millón de movimientos"))});
            for (int p = 1; p <= kProductos; ++p) ins.Add({Variant(1), Variant(Producto(p)), Variant(QStringLiteral("Producto ") + Producto(p))});
            ins.Flush();
        }
        const QDateTime inicio(QDate(2016, 1, 1), QTime(0, 0));
        TkxBulkInserter ins(c, QStringLiteral("Movimientos"), kColumnasMovimiento);
        // PX: two entries to every exit, in every origin, batch and variant.
        for (int n = 0; n < kMovimientosProducto; ++n) {
            const int lote = n % 20;
            const Money unidades = Money::FromInt(1 + n % 5);
            ins.Add({Variant(1), Variant(kProducto), Variant(QStringLiteral("V%1").arg(1 + n % 3)), Variant(kAlmacen),
                     Variant(inicio.addSecs(int64_t(n) * 315)), Variant(n % 3 == 2 ? 1 : 0),
                     Variant(QStringLiteral("L%1").arg(lote + 1, 2, 10, QChar(u'0'))),
                     Variant(QDateTime(QDate(2027, 1 + lote % 12, 1), QTime(0, 0))), Variant(n % 9), Variant(unidades),
                     Variant(unidades), Variant(Money::FromInt(3)), Variant(unidades * 3), Variant(QStringLiteral("D%1").arg(n / 10)),
                     Variant((n % 10 + 1) * 10000)});
        }
        // The catalogue: an entry, an exit and an entry per product and warehouse.
        int64_t n = 0;
        for (int p = 1; p <= kProductos; ++p)
            for (int a = 1; a <= kAlmacenes; ++a)
                for (int k = 0; k < kPorFila; ++k, ++n) {
                    const Money unidades = Money::FromInt(1 + (p + a + k) % 9);
                    ins.Add({Variant(1), Variant(Producto(p)), Variant(), Variant(Almacen(a)), Variant(inicio.addSecs(n * 100)),
                             Variant(k == 1 ? 1 : 0), Variant(), Variant(), Variant(k == 1 ? 5 : 4), Variant(unidades), Variant(unidades),
                             Variant(Money::FromInt(2)), Variant(unidades * 2), Variant(QStringLiteral("C%1").arg(n / 20)),
                             Variant(int(n % 20 + 1) * 10000)});
                }
        ins.Flush();
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("CosteMedio")});
        for (int p = 1; p <= kProductos; ++p)
            for (int a = 1; a <= kAlmacenes; ++a) stocks.Add({Variant(1), Variant(Producto(p)), Variant(Almacen(a)), Variant(1.25 + (p % 7) * 0.5)});
        stocks.Flush();
    });
    stock::RebuildVistaProductosStocks(c);
    PonerDisparadores(c);
    // PostgreSQL's autovacuum would analyse the tables; the program never
    // analyses an SQLite database, so neither does the benchmark.
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kBase, &Rellenar);
    if (db) SetUpBenchSession(*db);
    return db;
}

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// ---------------------------------------------------------------- reading

QString SqlStock()
{
    return QStringLiteral("SELECT %1 AS Stock FROM VistaProductosStocks WHERE Empresa = :E AND Producto = :P AND Almacen = :A")
        .arg(stock::kStockSum);
}

QString SqlScan(const TkxDialect& d)
{
    return QStringLiteral("SELECT %1 - %2 FROM Movimientos WHERE Empresa = :E AND Producto = :P AND Almacen = :A")
        .arg(d.SumMoney(QStringLiteral("CASE Tipo WHEN 0 THEN Unidades ELSE 0 END")),
             d.SumMoney(QStringLiteral("CASE Tipo WHEN 1 THEN Unidades ELSE 0 END")));
}

Money RawAmount(kxBenchRaw::TRawStatement& st)
{
    Money m;
    st.Run([&] { m = st.Amount(0); });
    return m;
}

void StockRead(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    const QList<Variant> valores{Variant(1), Variant(kProducto), Variant(kAlmacen)};
    kxBenchRaw::TRawStatement raw(backend, Donde(*db), SqlStock(), valores);
    kxBenchRaw::TRawStatement scan(backend, Donde(*db), SqlScan(db->conn->Dialect()), valores);
    stock::TqzGetStock lector(nullptr, db->conn.get());
    const Money esperado = RawAmount(scan);
    if (esperado == Money() || RawAmount(raw) != esperado || lector.Execute(1, kProducto, kAlmacen) != esperado)
        return state.SkipWithError("the stock read, the kept rows' and the movements' sums differ");
    Money total;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state, {TimedSide("StockReadRaw/" + b, [&] { total += RawAmount(raw); }),
                         TimedSide("StockRead/" + b, [&] { total += lector.Execute(1, kProducto, kAlmacen); })});
    benchmark::DoNotOptimize(total);
}

void StockReadScan(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    kxBenchRaw::TRawStatement scan(backend, Donde(*db), SqlScan(db->conn->Dialect()), {Variant(1), Variant(kProducto), Variant(kAlmacen)});
    Money total;
    Medir(state, "StockReadScan/" + NombreMotor(backend), nullptr, [&] { total += RawAmount(scan); }, nullptr);
    benchmark::DoNotOptimize(total);
}

// ---------------------------------------------------------------- posting

struct TLineaBench {
    QString Producto;
    Money Unidades;
};

// The lines of the journal: products drawn from the catalogue (a fixed
// seed), 1 to 9 units.
const std::vector<TLineaBench>& Lineas()
{
    static const std::vector<TLineaBench> out = [] {
        std::mt19937 azar(20261218);
        std::uniform_int_distribution<int> producto(1, kProductos), unidades(1, 9);
        std::vector<TLineaBench> v;
        for (int i = 0; i < kLineas; ++i) v.push_back({Producto(producto(azar)), Money::FromInt(unidades(azar))});
        return v;
    }();
    return out;
}

// An exit line of the journal of exits (CodDiario 1).
const QString kInsertarLinea = QStringLiteral(
    "INSERT INTO DiarioMovProductosLin (Empresa, CodDiario, Numero, Linea, Producto, Almacen, Tipo, Unidades, Cantidad, "
    "PrecioNeto, Importe) VALUES (:EMPRESA, 1, :NUMERO, :LINEA, :PRODUCTO, :ALMACEN, 1, :UNIDADES, :CANTIDAD, :PRECIO, :IMPORTE)");

QString Cabecera(const TkxDialect& d)
{
    return QStringLiteral("INSERT INTO DiarioMovProductosCab (Empresa, CodDiario, Numero, Fecha, FechaCreado) VALUES (1, 1, '%1', %2, %2)")
        .arg(kDiario, d.DateTimeLiteral(QDateTime(QDate(2026, 12, 18), QTime(0, 0))));
}

// The journal goes with its lines, their movements and their totals: the
// journal of exits of PostLines (CodDiario 1) or of entries and exits of
// PostJournal (0).
void Quitar(TkxConnection& c, int codDiario = 1)
{
    c.ExecuteDirect(QStringLiteral("DELETE FROM DiarioMovProductosCab WHERE Empresa = 1 AND CodDiario = %2 AND Numero = '%1'")
                        .arg(kDiario)
                        .arg(codDiario));
}

void PostLinesRun(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(Cabecera(c.Dialect()));
        TkxConnection::Prepared& p = c.Prepare(kInsertarLinea);
        QHash<QString, Variant> v{{QStringLiteral("EMPRESA"), Variant(1)},
                                  {QStringLiteral("NUMERO"), Variant(kDiario)},
                                  {QStringLiteral("ALMACEN"), Variant(QStringLiteral("A01"))},
                                  {QStringLiteral("PRECIO"), Variant(Money::FromInt(2))}};
        int linea = 0;
        for (const TLineaBench& l : Lineas()) {
            v[QStringLiteral("LINEA")] = Variant(linea += 10000);
            v[QStringLiteral("PRODUCTO")] = Variant(l.Producto);
            v[QStringLiteral("UNIDADES")] = Variant(l.Unidades);
            v[QStringLiteral("CANTIDAD")] = Variant(l.Unidades);
            v[QStringLiteral("IMPORTE")] = Variant(l.Unidades * 2);
            for (int i = 0; i < p.Names.size(); ++i) p.Statement->Bind(i, v.value(p.Names.at(i).toUpper()));
            p.Statement->Execute();
            p.Statement->Reset();
        }
    });
}

// The bare side: what the triggers write, by statements of its own.
struct TPostRaw {
    TPostRaw(kxBenchRaw::TRawSession& s, const TkxDialect& d) : sesion(s), dialecto(d)
    {
        const bool lite = s.IsSqlite();
        const QString igual = lite ? QStringLiteral(" IS ") : QStringLiteral(" IS NOT DISTINCT FROM ");
        QStringList grupo;
        for (const char* c : {"Atributo1", "Atributo2", "Atributo3", "UnidadMedida", "NumeroSerie", "FechaCaducidad"})
            grupo << QLatin1String(c) + igual + QStringLiteral("NULL");
        const QString donde = QStringLiteral("Empresa = :E AND Producto = :P AND Almacen = :A AND Tipo = :T AND ") +
                              grupo.join(QStringLiteral(" AND "));
        actualizar = QStringLiteral("UPDATE VistaProductosStocks SET Unidades = %1, Cantidad = %2, NumMovi = NumMovi + 1 WHERE %3")
                         .arg(d.AddMoney(QStringLiteral("Unidades"), QStringLiteral(":U")), d.AddMoney(QStringLiteral("Cantidad"), QStringLiteral(":C")),
                              donde);
        nueva = QStringLiteral("INSERT INTO VistaProductosStocks (Empresa, Almacen, Producto, Tipo, Unidades, Cantidad, NumMovi) "
                               "VALUES (:E, :A, :P, :T, :U, :C, 1)");
        movimiento = QStringLiteral(
            "INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Tipo, Origen, Unidades, Cantidad, PrecioNeto, Importe, "
            "Documento, DocumentoLin, Recalcular, FechaActualizado) VALUES (:E, :P, :A, :F, :T, 1, :U, :C, :PR, :I, :D, :L, 1, :AHORA)");
        linea = kInsertarLinea;
    }

    void Run()
    {
        sesion.InTransaction([&] {
            sesion.Exec(Cabecera(dialecto));
            kxBenchRaw::TRawPrepared& lin = sesion.Prepare(linea);
            kxBenchRaw::TRawPrepared& mov = sesion.Prepare(movimiento);
            kxBenchRaw::TRawPrepared& upd = sesion.Prepare(actualizar);
            kxBenchRaw::TRawPrepared& ins = sesion.Prepare(nueva);
            const Variant fecha(QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
            const Variant ahora(QDateTime::currentDateTime());
            int numero = 0;
            for (const TLineaBench& l : Lineas()) {
                numero += 10000;
                const Variant importe(l.Unidades * 2);
                // The line: Empresa, Numero, Linea, Producto, Almacen,
                // Unidades, Cantidad, PrecioNeto, Importe.
                lin.BindAll(Variant(1), Variant(kDiario), Variant(numero), Variant(l.Producto), Variant(QStringLiteral("A01")),
                            Variant(l.Unidades), Variant(l.Unidades), Variant(Money::FromInt(2)), importe);
                lin.Execute();
                // Its exit, added to its group's row.
                const int tipo = 1;
                const QString almacen = QStringLiteral("A01");
                mov.BindAll(Variant(1), Variant(l.Producto), Variant(almacen), fecha, Variant(tipo), Variant(l.Unidades),
                            Variant(l.Unidades), Variant(Money::FromInt(2)), importe, Variant(kDiario), Variant(numero), ahora);
                mov.Execute();
                // :U and :C come first in the UPDATE's text.
                upd.BindAll(Variant(l.Unidades), Variant(l.Unidades), Variant(1), Variant(l.Producto), Variant(almacen), Variant(tipo));
                if (upd.Execute() == 0) {
                    ins.BindAll(Variant(1), Variant(almacen), Variant(l.Producto), Variant(tipo), Variant(l.Unidades), Variant(l.Unidades));
                    ins.Execute();
                }
            }
        });
    }

    kxBenchRaw::TRawSession& sesion;
    const TkxDialect& dialecto;
    QString actualizar, nueva, movimiento, linea;
};

// The movements of the journal (their Origen is the journal's kind), and
// whether the kept rows of its first product equal its movements' GROUP BY.
bool Escrito(TkxConnection& c, int codDiario = 1)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Empresa = 1 AND Origen = %2 AND Documento = '%1' AND Tipo = 1")
                      .arg(kDiario)
                      .arg(codDiario)) != kLineas)
        return false;
    const TkxDialect& d = c.Dialect();
    const QString producto = Lineas().front().Producto;
    const auto texto = [&](const QString& sql) {
        QStringList out;
        for (const VariantList& f : Leer(c, sql).Filas) out << f[0].ToString() + u'|' + f[1].ToString() + u'|' + f[2].ToMoney().ToSqlText();
        return out;
    };
    return texto(QStringLiteral("SELECT Almacen, Tipo, Unidades FROM VistaProductosStocks WHERE Empresa = 1 AND Producto = '%1' "
                                "ORDER BY Almacen, Tipo")
                     .arg(producto)) ==
           texto(QStringLiteral("SELECT Almacen, Tipo, %2 FROM Movimientos WHERE Empresa = 1 AND Producto = '%1' GROUP BY Almacen, Tipo "
                                "ORDER BY Almacen, Tipo")
                     .arg(producto, d.SumMoney(QStringLiteral("Unidades"))));
}

void PostLines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    kxBenchRaw::TRawSession sesion(backend, Donde(*db));
    TPostRaw raw(sesion, c.Dialect());
    bool bien = true;
    const std::string b = NombreMotor(backend);
    const auto comprobar = [&] {
        bien = bien && Escrito(c);
        Quitar(c);
    };
    MedirEnTurno(state, {SideWithSetUp("PostRaw/" + b, [&] { QuitarDisparadores(c); }, [&] { raw.Run(); },
                                       [&] {
                                           PonerDisparadores(c);
                                           comprobar();
                                       }),
                         SideWithSetUp("PostLines/" + b, nullptr, [&] { PostLinesRun(c); }, comprobar)});
    if (!bien) state.SkipWithError("the lines' movements or totals are not as the lines give them");
    state.counters["lines/s"] = kLineas / Medidas()["PostLines/" + b];
}

// The journal's rules over the journal of entries and exits, the company
// not warning of negative stock while they run.
struct TPostJournal {
    explicit TPostJournal(TkxConnection& c) : conexion(c) { std::swap(avisa, masters::RegistroEmpresaActiva().AvisaStockNegativo); }
    ~TPostJournal() { std::swap(avisa, masters::RegistroEmpresaActiva().AvisaStockNegativo); }

    void Preparar()
    {
        edicion = std::make_unique<stock::TpcEdicionDiariosMovProductos>(nullptr, &conexion);
        edicion->SetDiario(0);
        edicion->OpenDiario(VarArrayOf({Variant(0), Variant(kDiario)}));
    }

    void Run()
    {
        stock::TpcEdicionDiariosMovProductos& e = *edicion;
        TDataSet* cab = e.Cab()->DataSet();
        TDataSet* lin = e.Lin()->DataSet();
        RunInTransaction(conexion, [&] {
            e.Cab()->Append();
            cab->FieldByName(QStringLiteral("Numero"))->SetAsString(kDiario);
            cab->FieldByName(QStringLiteral("Fecha"))->SetAsDateTime(QDateTime(QDate(2026, 12, 18), QTime(0, 0)));
            cab->FieldByName(QStringLiteral("Motivo"))->SetAsString(QStringLiteral("Salidas"));
            e.Cab()->Post();
            e.SetModoMasivo(true);
            TField* linea = lin->FieldByName(QStringLiteral("Linea"));
            TField* producto = lin->FieldByName(QStringLiteral("Producto"));
            TField* almacen = lin->FieldByName(QStringLiteral("Almacen"));
            TField* tipo = lin->FieldByName(QStringLiteral("Tipo"));
            TField* cantidad = lin->FieldByName(QStringLiteral("Cantidad"));
            TField* precio = lin->FieldByName(QStringLiteral("Precio"));
            int numero = 0;
            for (const TLineaBench& l : Lineas()) {
                e.Lin()->Append();
                linea->SetAsInteger(numero += 10000);
                producto->SetAsString(l.Producto);
                almacen->SetAsString(kAlmacen);
                tipo->SetAsInteger(1);
                cantidad->SetAsCurrency(l.Unidades);
                precio->SetAsCurrency(Money::FromInt(2));
                e.Lin()->Post();
            }
            e.SetModoMasivo(false);
        });
    }

    // The rules let go before the journal goes.
    void Soltar() { edicion.reset(); }

    TkxConnection& conexion;
    std::unique_ptr<stock::TpcEdicionDiariosMovProductos> edicion;
    bool avisa = false;
};

void PostJournal(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    TPostJournal diario(c);
    bool bien = true;
    const std::string b = NombreMotor(backend);
    Medir(state, "PostJournal/" + b, [&] { diario.Preparar(); }, [&] { diario.Run(); },
          [&] {
              diario.Soltar();
              bien = bien && Escrito(c, 0);
              Quitar(c, 0);
          });
    if (!bien) state.SkipWithError("the journal's movements or totals are not as its lines give them");
    state.counters["lines/s"] = kLineas / Medidas()["PostJournal/" + b];
}

// ---------------------------------------------------------------- transfers

const int kLineasTraspaso = BenchSize(500, 50);
const QString kTraspaso = QStringLiteral("TBENCH");

// The lines of the transfer: products drawn from the catalogue (a fixed
// seed), 1 to 3 units.
const std::vector<TLineaBench>& LineasTraspaso()
{
    static const std::vector<TLineaBench> out = [] {
        std::mt19937 azar(20261219);
        std::uniform_int_distribution<int> producto(1, kProductos), unidades(1, 3);
        std::vector<TLineaBench> v;
        for (int i = 0; i < kLineasTraspaso; ++i) v.push_back({Producto(producto(azar)), Money::FromInt(unidades(azar))});
        return v;
    }();
    return out;
}

// The transfer goes with its lines, their movements and their totals.
void QuitarTraspaso(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM TraspasosProductosLin WHERE Empresa = 1 AND Numero = '%1'").arg(kTraspaso));
        c.ExecuteDirect(QStringLiteral("DELETE FROM TraspasosProductosCab WHERE Empresa = 1 AND Numero = '%1'").arg(kTraspaso));
    });
}

// Whether the transfer has its lines and each its exit and entry.
bool TraspasoEscrito(TkxConnection& c)
{
    return Contar(c, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin WHERE Empresa = 1 AND Numero = '%1'").arg(kTraspaso)) ==
               kLineasTraspaso &&
           Contar(c, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Empresa = 1 AND Origen = 2 AND Documento = '%1'").arg(kTraspaso)) ==
               2 * kLineasTraspaso;
}

// The transfer's rules as the window uses them; each typed line timed.
struct TLineEntry {
    explicit TLineEntry(TkxConnection& c) : conexion(c) { std::swap(avisa, masters::RegistroEmpresaActiva().AvisaStockNegativo); }
    ~TLineEntry() { std::swap(avisa, masters::RegistroEmpresaActiva().AvisaStockNegativo); }

    void Preparar()
    {
        reglas = std::make_unique<stock::TpcEdicionTraspasos>(nullptr, &conexion);
        reglas->OpenTraspaso(QString());
    }

    void Run()
    {
        stock::TpcEdicionTraspasos& r = *reglas;
        TDataSet* cab = r.Cab()->DataSet();
        TDataSet* lin = r.Lin()->DataSet();
        r.Cab()->Append();
        cab->FieldByName(QStringLiteral("Numero"))->SetAsString(kTraspaso);
        cab->FieldByName(QStringLiteral("AlmacenDestino"))->SetAsString(Almacen(2));
        r.Cab()->Post();
        TField* producto = lin->FieldByName(QStringLiteral("Producto"));
        TField* cantidad = lin->FieldByName(QStringLiteral("Cantidad"));
        tiempos.clear();
        QElapsedTimer reloj;
        for (const TLineaBench& l : LineasTraspaso()) {
            reloj.start();
            r.Lin()->Append();
            producto->SetText(l.Producto);
            cantidad->SetAsCurrency(l.Unidades);
            r.Lin()->Post();
            tiempos.push_back(double(reloj.nsecsElapsed()) / 1e6);
        }
    }

    // The rules let go before the transfer goes.
    void Soltar() { reglas.reset(); }

    TkxConnection& conexion;
    std::unique_ptr<stock::TpcEdicionTraspasos> reglas;
    std::vector<double> tiempos;
    bool avisa = false;
};

// The bare side: the header and the line rows, the database writing the
// movements and totals.
void RawLinesRun(kxBenchRaw::TRawSession& sesion, const TkxDialect& d)
{
    sesion.InTransaction([&] {
        sesion.Exec(QStringLiteral("INSERT INTO TraspasosProductosCab (Empresa, Numero, Serie, Fecha, AlmacenOrigen, AlmacenDestino, Estado, "
                                   "FechaCreado) VALUES (1, '%1', 1, %2, '%3', '%4', 0, %2)")
                        .arg(kTraspaso, d.DateTimeLiteral(QDateTime(QDate(2026, 12, 18), QTime(0, 0))), kAlmacen, Almacen(2)));
        kxBenchRaw::TRawPrepared& lin = sesion.Prepare(
            QStringLiteral("INSERT INTO TraspasosProductosLin (Empresa, Numero, Linea, Producto, Descripcion, AlmacenOrigen, AlmacenDestino, "
                           "Unidades, Cantidad, Envases, Precio, Importe) VALUES (:E, :N, :L, :P, :D, :O, :A, :U, :C, :EN, :PR, :I)"));
        int numero = 0;
        for (const TLineaBench& l : LineasTraspaso()) {
            lin.BindAll(Variant(1), Variant(kTraspaso), Variant(numero += 10000), Variant(l.Producto),
                        Variant(QStringLiteral("Producto ") + l.Producto), Variant(kAlmacen), Variant(Almacen(2)), Variant(l.Unidades),
                        Variant(l.Unidades), Variant(l.Unidades), Variant(Money::FromInt(2)), Variant(l.Unidades * 2));
            lin.Execute();
        }
    });
}

double Mediana(std::vector<double> v)
{
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double Suma(const std::vector<double>& v, size_t desde, size_t n)
{
    double t = 0;
    for (size_t i = desde; i < desde + n && i < v.size(); ++i) t += v[i];
    return t;
}

void LineEntry(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    kxBenchRaw::TRawSession sesion(backend, Donde(*db));
    TLineEntry entrada(c);
    bool bien = true;
    const std::string b = NombreMotor(backend);
    const auto comprobar = [&] {
        bien = bien && TraspasoEscrito(c);
        QuitarTraspaso(c);
    };
    MedirEnTurno(state, {SideWithSetUp("RawLines/" + b, nullptr, [&] { RawLinesRun(sesion, c.Dialect()); }, comprobar),
                         SideWithSetUp("LineEntry/" + b, [&] { entrada.Preparar(); }, [&] { entrada.Run(); },
                                       [&] {
                                           entrada.Soltar();
                                           comprobar();
                                       })});
    if (!bien) state.SkipWithError("the transfer's lines or movements are not as typed");
    const std::vector<double>& t = entrada.tiempos;
    const double mediana = Mediana(t);
    const double primeras = Suma(t, 0, 10), ultimas = Suma(t, t.size() >= 10 ? t.size() - 10 : 0, 10);
    state.counters["post_ms"] = mediana;
    state.counters["last10/first10"] = primeras > 0 ? ultimas / primeras : 0;
    Medidas()["LineEntryPost/" + b] = mediana / 1e3;
    Medidas()["LineEntryLast10/" + b] = ultimas / 1e3;
    Medidas()["LineEntryFirst10/" + b] = primeras / 1e3;
}

// ---------------------------------------------------------------- the reader

const int kLecturas = BenchSize(10000, 200);
const int kProductosLector = BenchSize(2000, 40);

// The reader's file: reader 1, the code (the product's barcode for every
// other product, else its code), batch and "ddmmyy" expiry, 1 to 3 in.
const QString& FicheroLector()
{
    static const QString texto = [] {
        std::mt19937 azar(20261220);
        std::uniform_int_distribution<int> producto(1, kProductosLector), lote(1, 4), cantidad(1, 3);
        QString t;
        for (int i = 0; i < kLecturas; ++i) {
            const int p = producto(azar), l = lote(azar);
            const QString codigo = p % 2 ? QStringLiteral("84%1").arg(p, 11, 10, QChar(u'0')) : Producto(p);
            t += QStringLiteral("1,%1 L%2 3112%3,%4,0\r\n").arg(codigo).arg(l).arg(26 + l).arg(cantidad(azar));
        }
        return t;
    }();
    return texto;
}

// The groups of the file, as the reader's rules make them (product, batch, expiry).
int GruposLector()
{
    static const int n = [] {
        QSet<QString> claves;
        for (const QString& linea : FicheroLector().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)) claves.insert(linea.section(u',', 1, 1));
        return int(claves.size());
    }();
    return n;
}

void ReaderImport(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    // The barcodes of every other product of the reader's ones (the codes
    // the file gives them), outside the clock and kept.
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM Productos WHERE Empresa = 1 AND CodBarras IS NOT NULL")) == 0)
        RunInTransaction(c, [&] {
            for (int p = 1; p <= kProductosLector; p += 2)
                KxPreparedExecute(c, QStringLiteral("UPDATE Productos SET CodBarras = :B WHERE Empresa = 1 AND Codigo = :C"),
                                  {{QStringLiteral("B"), Variant(QStringLiteral("84%1").arg(p, 11, 10, QChar(u'0')))},
                                   {QStringLiteral("C"), Variant(Producto(p))}});
        });
    const QString& texto = FicheroLector();
    TLineEntry entrada(c);
    int leidas = 0, filas = 0;
    bool bien = true;
    const std::string b = NombreMotor(backend);
    Medir(state, "ReaderImport/" + b, [&] { entrada.Preparar(); },
          [&] {
              stock::TLecturaLector lectura;
              lectura.AlmacenSalida = kAlmacen;
              lectura.AlmacenEntrada = Almacen(2);
              const QList<stock::TLecturaDatosLector> lecturas =
                  stock::LeerDatosLector(texto, QString(), stock::BuscadorProductos(entrada.reglas.get(), &c));
              lectura.Filas = stock::AgruparLecturas(lecturas);
              leidas = int(lecturas.size());
              filas = int(lectura.Filas.size());
              stock::TpcEdicionTraspasos& r = *entrada.reglas;
              r.Cab()->Append();
              r.Cab()->FieldByName(QStringLiteral("Numero"))->SetAsString(kTraspaso);
              r.Cab()->FieldByName(QStringLiteral("AlmacenDestino"))->SetAsString(Almacen(2));
              r.Cab()->Post();
              r.ImportLector(lectura);
          },
          [&] {
              entrada.Soltar();
              bien = bien && leidas == kLecturas && filas == GruposLector() &&
                     Contar(c, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin WHERE Empresa = 1 AND Numero = '%1' AND "
                                              "NumeroSerie IS NOT NULL")
                                   .arg(kTraspaso)) == GruposLector();
              QuitarTraspaso(c);
          });
    if (!bien) state.SkipWithError("the readings, their groups or the lines written differ from the file");
}

// ---------------------------------------------------------------- the duplicate

// The case's database with the rows it needs made once (preparar) and
// those a run left put away (quitar); null when the case is skipped.
TkxConnection* Preparada(benchmark::State& state, TkxBackend backend, void (*preparar)(TkxConnection&), void (*quitar)(TkxConnection&))
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return nullptr;
    preparar(*db->conn);
    quitar(*db->conn);
    return db->conn.get();
}


const int kLineasDuplicado = BenchSize(2000, 40);
const QString kDuplicado = QStringLiteral("TDUP");
constexpr int kEmpresaCopia = 2;

// The source transfer in company 1 and what company 2 needs of it (its
// row, warehouses, the transfer's products with their stock in A01),
// written once, with the database side on.
void PrepararDuplicado(TkxConnection& c)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab WHERE Empresa = 1 AND Numero = '%1'").arg(kDuplicado)) > 0)
        return;
    std::mt19937 azar(20261221);
    std::uniform_int_distribution<int> producto(1, kProductos), unidades(1, 3);
    QSet<QString> productos;
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (%1, 'Empresa de las copias')").arg(kEmpresaCopia));
        TraspasoAbierto(c, kDuplicado);
        TkxBulkInserter lin(c, QStringLiteral("TraspasosProductosLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                             QStringLiteral("Descripcion"), QStringLiteral("AlmacenOrigen"), QStringLiteral("AlmacenDestino"),
                             QStringLiteral("Unidades"), QStringLiteral("Cantidad"), QStringLiteral("Envases"), QStringLiteral("Precio"),
                             QStringLiteral("Importe")});
        for (int i = 1; i <= kLineasDuplicado; ++i) {
            const QString p = Producto(producto(azar));
            const Money u = Money::FromInt(unidades(azar));
            productos.insert(p);
            lin.Add({Variant(1), Variant(kDuplicado), Variant(i * 10000), Variant(p), Variant(QStringLiteral("Producto ") + p),
                     Variant(kAlmacen), Variant(Almacen(2)), Variant(u), Variant(u), Variant(u), Variant(Money::FromInt(2)),
                     Variant(u * 2)});
        }
        lin.Flush();
        TkxBulkInserter alm(c, QStringLiteral("Almacenes"), {QStringLiteral("Empresa"), QStringLiteral("Codigo")});
        for (int a = 1; a <= 2; ++a) alm.Add({Variant(kEmpresaCopia), Variant(Almacen(a))});
        alm.Flush();
        TkxBulkInserter prod(c, QStringLiteral("Productos"), {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre")});
        TkxBulkInserter mov(c, QStringLiteral("Movimientos"), kColumnasMovimiento);
        const QDateTime inicio(QDate(2026, 1, 1), QTime(0, 0));
        int n = 0;
        for (const QString& p : productos) {
            prod.Add({Variant(kEmpresaCopia), Variant(p), Variant(QStringLiteral("Producto ") + p)});
            mov.Add({Variant(kEmpresaCopia), Variant(p), Variant(), Variant(kAlmacen), Variant(inicio), Variant(0), Variant(), Variant(),
                     Variant(0), Variant(Money::FromInt(1000)), Variant(Money::FromInt(1000)), Variant(Money::FromInt(2)),
                     Variant(Money::FromInt(2000)), Variant(QStringLiteral("INICIAL")), Variant(++n * 10000)});
        }
        prod.Flush();
        mov.Flush();
    });
    if (c.Backend() == TkxBackend::PostgreSQL) AnalyzeBenchTables(c, true);
}

// The copies in company 2 go with their movements; the source's link goes.
void QuitarCopias(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM TraspasosProductosLin WHERE Empresa = %1").arg(kEmpresaCopia));
        c.ExecuteDirect(QStringLiteral("DELETE FROM TraspasosProductosCab WHERE Empresa = %1").arg(kEmpresaCopia));
        c.ExecuteDirect(QStringLiteral("UPDATE TraspasosProductosCab SET DestinoEmpresa = NULL, DestinoTipoDoc = NULL, "
                                       "DestinoNumDoc = NULL WHERE Empresa = 1 AND Numero = '%1'")
                            .arg(kDuplicado));
    });
}

void Duplicate(benchmark::State& state, TkxBackend backend)
{
    TkxConnection* conexion = Preparada(state, backend, &PrepararDuplicado, &QuitarCopias);
    if (!conexion) return;
    TkxConnection& c = *conexion;
    std::unique_ptr<stock::TpuDuplicarTraspaso> copia;
    bool bien = true;
    Medir(state, "Duplicate/" + NombreMotor(backend),
          [&] {
              copia = std::make_unique<stock::TpuDuplicarTraspaso>(nullptr, &c);
              copia->Numero = kDuplicado;
              copia->Fecha = QDateTime(QDate(2026, 12, 19), QTime(0, 0));
              copia->EmpresaDestino = kEmpresaCopia;
          },
          [&] { bien = copia->Ejecutar() && bien; },
          [&] {
              const QString numero = copia->NuevoNumero;
              bien = bien && copia->Incidencias().Count() == 0 &&
                     Contar(c, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosLin WHERE Empresa = %1 AND Numero = '%2'")
                                   .arg(kEmpresaCopia)
                                   .arg(numero)) == kLineasDuplicado &&
                     Contar(c, QStringLiteral("SELECT COUNT(*) FROM Movimientos WHERE Empresa = %1 AND Origen = 2 AND Documento = '%2'")
                                   .arg(kEmpresaCopia)
                                   .arg(numero)) == 2 * kLineasDuplicado;
              copia.reset();
              QuitarCopias(c);
          });
    if (!bien) state.SkipWithError("the copy was refused, or its lines or movements differ from the source");
}

// ---------------------------------------------------------------- packing

const int kEmbalajesTraspaso = BenchSize(500, 20);
const QString kEmpaquetado = QStringLiteral("TPACK");

// The transfer to pack, its counter 28 and the company's GS1 prefix, once.
void PrepararEmpaquetado(TkxConnection& c)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosCab WHERE Empresa = 1 AND Numero = '%1'").arg(kEmpaquetado)) > 0)
        return;
    RunInTransaction(c, [&] {
        if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM Empresa WHERE ID = 1")) == 0)
            c.ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'Empresa')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 28, 0, %1, '0')")
                            .arg(c.Dialect().DateTimeLiteral(QDateTime(QDate(2000, 1, 1), QTime(0, 0)))));
        TraspasoAbierto(c, kEmpaquetado);
        TkxBulkInserter lin(c, QStringLiteral("TraspasosProductosLin"),
                            {QStringLiteral("Empresa"), QStringLiteral("Numero"), QStringLiteral("Linea"), QStringLiteral("Producto"),
                             QStringLiteral("Descripcion"), QStringLiteral("AlmacenOrigen"), QStringLiteral("AlmacenDestino"),
                             QStringLiteral("Unidades"), QStringLiteral("Cantidad"), QStringLiteral("Envases"),
                             QStringLiteral("CantPorEnvase"), QStringLiteral("Precio"), QStringLiteral("Importe")});
        for (int i = 1; i <= kEmbalajesTraspaso; ++i)
            lin.Add({Variant(1), Variant(kEmpaquetado), Variant(i * 10000), Variant(Producto(i)),
                     Variant(QStringLiteral("Producto ") + Producto(i)), Variant(kAlmacen), Variant(Almacen(2)), Variant(Money::FromInt(1)),
                     Variant(Money::FromInt(1)), Variant(Money::FromInt(1)), Variant(1.0), Variant(Money::FromInt(2)),
                     Variant(Money::FromInt(2))});
        lin.Flush();
    });
    masters::SetParametroEmpresa(&c, 1, QStringLiteral("NumeroEANFabricante"), QStringLiteral("1234567"));
}

void QuitarEmbalajes(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM TraspasosProductosEmbalajesContenido WHERE Empresa = 1 AND Numero = '%1'").arg(kEmpaquetado));
        c.ExecuteDirect(QStringLiteral("DELETE FROM TraspasosProductosEmbalajes WHERE Empresa = 1 AND Numero = '%1'").arg(kEmpaquetado));
        c.ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '0' WHERE Empresa = 1 AND Codigo = 28 AND Serie = 0"));
    });
}

void PackingRun(TkxConnection& c, const QString& pdf)
{
    for (int i = 1; i <= kEmbalajesTraspaso; ++i) {
        const int pos = stock::SiguientePosEmbalaje(&c, 1, kEmpaquetado);
        KxPreparedExecute(c, QStringLiteral("INSERT INTO TraspasosProductosEmbalajes (Empresa, Numero, Pos, EAN) VALUES (1, :N, :P, :E)"),
                          {{QStringLiteral("N"), Variant(kEmpaquetado)}, {QStringLiteral("P"), Variant(pos)},
                           {QStringLiteral("E"), Variant(stock::NuevoSSCC(&c))}});
        stock::AgregarLineasEmbalajeTraspaso(&c, kEmpaquetado, pos, {stock::TLineaEmbalaje{i * 10000, Money::FromInt(1)}});
    }
    stock::TqrPackingListBase r(nullptr, &c);
    r.Filters.Add(QStringLiteral("TraspasosProductosCab"), QStringLiteral("Numero"))->Expression = kEmpaquetado;
    r.Output = TkxPageReportOutput::proPDF;
    r.AskFileName = false;
    r.OpenPDF = false;
    r.EmailMode = 0;
    r.PDFFolder = QFileInfo(pdf).path();
    r.DocumentName = QFileInfo(pdf).completeBaseName();
    r.Execute();
}

void Packing(benchmark::State& state, TkxBackend backend)
{
    TkxConnection* conexion = Preparada(state, backend, &PrepararEmpaquetado, &QuitarEmbalajes);
    if (!conexion) return;
    TkxConnection& c = *conexion;
    const QString pdf = BenchFolder().filePath(QStringLiteral("packing.pdf"));
    bool bien = true;
    Medir(state, "Packing/" + NombreMotor(backend), [&] { QFile::remove(pdf); }, [&] { PackingRun(c, pdf); },
          [&] {
              // The last package's SSCC: "1" + the prefix + the serial 500
              // in 9 digits + its check digit.
              const QString ultimo = Leer(c, QStringLiteral("SELECT EAN FROM TraspasosProductosEmbalajes WHERE Empresa = 1 AND Numero = '%1' "
                                                            "ORDER BY Pos DESC")
                                                 .arg(kEmpaquetado))
                                         .Filas.front()
                                         .front()
                                         .ToString();
              bien = bien && QFileInfo(pdf).size() > 0 && ultimo.startsWith(QStringLiteral("11234567%1").arg(kEmbalajesTraspaso, 9, 10, QChar(u'0'))) &&
                     Contar(c, QStringLiteral("SELECT COUNT(*) FROM TraspasosProductosEmbalajesContenido WHERE Empresa = 1 AND Numero = '%1'")
                                   .arg(kEmpaquetado)) == kEmbalajesTraspaso;
              QuitarEmbalajes(c);
          });
    if (!bien) state.SkipWithError("the packages, their contents or the packing list's PDF are not as made");
}

// ---------------------------------------------------------------- valuing

struct TValor {
    Money Stock;
    double Valor = 0;
    int64_t Filas = 0;
};

TValor StockValueRun(TkxConnection& c)
{
    std::unique_ptr<stock::TdcProductosStocks> dc(CreateDataComponent<stock::TdcProductosStocks>(nullptr, &c));
    dc->SelectAll();
    TValor v;
    TField* stock = dc->FieldByName(QStringLiteral("StockActual"));
    TField* valor = dc->FieldByName(QStringLiteral("CALValorExistencias"));
    for (dc->First(); !dc->Eof(); dc->Next()) {
        v.Stock += stock->AsCurrency();
        v.Valor += valor->AsFloat();
        ++v.Filas;
    }
    return v;
}

QString SqlValor()
{
    return QStringLiteral("SELECT p.CosteMedio, COALESCE(SUM(CASE v.Tipo WHEN 0 THEN v.Unidades ELSE 0 END) - "
                          "SUM(CASE v.Tipo WHEN 1 THEN v.Unidades ELSE 0 END), 0) FROM ProductosStocks p "
                          "LEFT JOIN VistaProductosStocks v ON v.Empresa = p.Empresa AND v.Producto = p.Producto AND v.Almacen = p.Almacen "
                          "WHERE p.Empresa = :E GROUP BY p.Producto, p.Almacen, p.CosteMedio");
}

TValor StockValueRawRun(kxBenchRaw::TRawStatement& st)
{
    TValor v;
    st.Run([&] {
        const Money stock = st.Amount(1);
        v.Stock += stock;
        v.Valor += st.Amount(0).ToDouble() * stock.ToDouble();
        ++v.Filas;
    });
    return v;
}

void StockValue(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    kxBenchRaw::TRawStatement raw(backend, Donde(*db), SqlValor(), {Variant(1)});
    // Each side's figures of its last run, compared afterwards: a run of
    // the component over a million rows is long, none is spent on a
    // warm-up or a check of its own.
    TValor esperado, medido;
    const std::string b = NombreMotor(backend);
    MedirEnTurno(state,
                 {TimedSide("StockValueRaw/" + b, [&] { esperado = StockValueRawRun(raw); }),
                  TimedSide("StockValue/" + b, [&] { medido = StockValueRun(c); })},
                 false);
    if (esperado.Filas != int64_t(kProductos) * kAlmacenes || medido.Filas != esperado.Filas || medido.Stock != esperado.Stock ||
        std::abs(medido.Valor - esperado.Valor) > 1e-6 * std::abs(esperado.Valor))
        state.SkipWithError("the component's stock and value differ from the kept rows' GROUP BY");
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&stock::Library(), &stock::UiLibrary()});
    masters::RegistroEmpresaActiva().Decimales = 2;
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("StockRead/" + b + Sufijo(1000000), &StockRead, backend, 2000);
        RegistrarCaso("StockReadScan/" + b + Sufijo(1000000), &StockReadScan, backend, 10);
        RegistrarCaso("PostLines/" + b + Sufijo(10000), &PostLines, backend, 6);
        RegistrarCaso("PostJournal/" + b + Sufijo(10000), &PostJournal, backend, 3);
        RegistrarCaso("StockValue/" + b + Sufijo(1000000), &StockValue, backend, 2);
        RegistrarCaso("LineEntry/" + b + Sufijo(500), &LineEntry, backend, 3);
        RegistrarCaso("ReaderImport/" + b + Sufijo(10000), &ReaderImport, backend, 3);
        RegistrarCaso("Duplicate/" + b + Sufijo(2000), &Duplicate, backend, 3);
        RegistrarCaso("Packing/" + b + Sufijo(500), &Packing, backend, 3);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    const auto& m = Medidas();
    const auto ms = [&](const std::string& k) { return m.count(k) ? m.at(k) * 1e3 : -1.0; };
    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        if (m.count("StockRead/" + b))
            std::printf("%-40s %10.4f ms (< 1 ms); StockReadRaw %.4f ms\n", ("StockRead, " + b).c_str(), ms("StockRead/" + b),
                        ms("StockReadRaw/" + b));
        Ratio(("StockRead / StockReadRaw, " + b).c_str(), "StockRead/" + b, "StockReadRaw/" + b, "<= 3");
        Ratio(("StockReadScan / StockRead, " + b).c_str(), "StockReadScan/" + b, "StockRead/" + b, "reported");
        if (m.count("PostLines/" + b))
            std::printf("%-40s %10.1f ms; PostRaw %.1f ms\n", ("PostLines, " + b).c_str(), ms("PostLines/" + b), ms("PostRaw/" + b));
        Ratio(("PostLines / PostRaw, " + b).c_str(), "PostLines/" + b, "PostRaw/" + b, "<= 2");
        if (m.count("PostJournal/" + b))
            std::printf("%-40s %10.2f s  (< %d s)\n", ("PostJournal, " + b).c_str(), ms("PostJournal/" + b) / 1e3, b == "sqlite" ? 10 : 20);
        if (m.count("StockValue/" + b))
            std::printf("%-40s %10.2f s  (< 5 s); StockValueRaw %.2f s\n", ("StockValue, " + b).c_str(), ms("StockValue/" + b) / 1e3,
                        ms("StockValueRaw/" + b) / 1e3);
        Ratio(("StockValue / StockValueRaw, " + b).c_str(), "StockValue/" + b, "StockValueRaw/" + b, "<= 2");
        if (m.count("LineEntryPost/" + b))
            std::printf("%-40s %10.2f ms (< %d ms); LineEntry %.1f ms, RawLines %.1f ms\n", ("LineEntry post (median), " + b).c_str(),
                        ms("LineEntryPost/" + b), b == "sqlite" ? 10 : 20, ms("LineEntry/" + b), ms("RawLines/" + b));
        Ratio(("LineEntry / RawLines, " + b).c_str(), "LineEntry/" + b, "RawLines/" + b, "<= 10");
        Ratio(("LineEntry lines 491-500 / 1-10, " + b).c_str(), "LineEntryLast10/" + b, "LineEntryFirst10/" + b, "<= 1.5");
        if (m.count("ReaderImport/" + b))
            std::printf("%-40s %10.2f s  (< 5 s)\n", ("ReaderImport, " + b).c_str(), ms("ReaderImport/" + b) / 1e3);
        if (m.count("Duplicate/" + b))
            std::printf("%-40s %10.2f s  (< 5 s)\n", ("Duplicate, " + b).c_str(), ms("Duplicate/" + b) / 1e3);
        if (m.count("Packing/" + b))
            std::printf("%-40s %10.2f s  (< 5 s)\n", ("Packing, " + b).c_str(), ms("Packing/" + b) / 1e3);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
