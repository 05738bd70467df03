// Purchase orders at size, on SQLite and PostgreSQL. The input, built before
// any clock and kept for the program's run: company 1 with two decimals,
// the VAT type G21, the warehouse "ALM", the centre "CEN", the payment
// method "CON", the business group "NAC" and the product group "GC"; 2,000
// products "A0001" ... bought in boxes of 12 ("CAJ", their purchase unit)
// with a stock row in "ALM"; 5,000 suppliers, each with its tariff for 20
// products, the minimum quantity of each tariff row rising with the product
// (the breaks the price search walks); 100,000 orders "2026/000001" ... of
// those suppliers over the year with 10 lines each (1,000,000 lines); the
// empty order "L-BENCH" that lines are typed into, and the order "R-BENCH"
// of 200 lines of 5 boxes each, every one to receive whole; the
// delivery-note counter (kind 5) of series 1. The documents' kept totals
// are made after the rows; the notes' stock movements are the database's
// row triggers', for every side alike.
// - Raw/<backend>/200: 200 lines of "L-BENCH" inserted by one prepared
//   statement each, every one followed by the grouped totals query of the
//   order (its amounts by VAT and surcharge rate), as the window shows them
//   after each line; straight on the client library (kxBenchRaw.h). The
//   lines go again outside the clock.
// - ReceiveRaw/<backend>/200: "R-BENCH" received whole into a new note by
//   prepared statements in one transaction: the counter read and moved on,
//   the order's lines read, the note's header, its 200 lines (whose
//   movements the triggers write), the 200 order lines given their received
//   totals and nothing left pending, the order marked served with the
//   note's number. Note, order and counter are put back outside the clock.
// - Find/<backend>/100000: the order find window (TqzPV201) searching the
//   number prefix "2026/" with its default columns and each order's amount
//   and line count from the kept totals, the rows bound to its grid; the
//   rows and an order's totals are checked against a GROUP BY over the
//   lines before the clock.
// - Lines/<backend>/200: the same 200 lines typed through the order rules
//   (TpcEdicionDocumentosCompras) as the window does, each post timed apart
//   too (its median, and lines 191-200 against lines 1-10).
// - Receive/<backend>/200: "R-BENCH" received whole through the serving of
//   an order (TpuServirPedido), put back outside the clock.
#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulFind.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/dmDocumentosCompras.h"
#include "purchases/pcEdicionDocumentosCompras.h"
#include "purchases/puServirDocumentosCompras.h"
#include "purchases/purchasesOptions.h"
#include "purchases/ui/purchasesUiLibrary.h"
#include "stock/stockLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchDatabase.h"
#include "kxBenchPosting.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDate>
#include <QDateTime>
#include <QLineEdit>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

const QString kNombre = QStringLiteral("purchaseorders");
const int kPedidos = BenchSize(100000, 200);
const int kProveedores = BenchSize(5000, 20);
const int kProductos = BenchSize(2000, 250);
constexpr int kLineasPedido = 10;
constexpr int kTarifasProveedor = 20;
constexpr int kLineas = 200;
constexpr int kFactorCaja = 12;
const QString kPedidoLineas = QStringLiteral("L-BENCH");
const QString kPedidoRecibir = QStringLiteral("R-BENCH");
const QString kSerieNota = QStringLiteral("00000");

QString Producto(int i) { return QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')); }
QString Pedido(int n) { return QStringLiteral("2026/%1").arg(n, 6, 10, QLatin1Char('0')); }
QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
int ProductoDeLinea(int linea) { return 1 + (linea - 1) % kProductos; }

void Cabecera(TkxBulkInserter& cab, const QString& numero, int proveedor, const QDateTime& fecha)
{
    cab.Add({Variant(1), Variant(2), Variant(numero), Variant(1), Variant(fecha), Variant(fecha.addDays(7)), Variant(0),
             Variant(QStringLiteral("CEN")), Variant(proveedor), Variant(QStringLiteral("Proveedor %1").arg(proveedor)),
             Variant(proveedor), Variant(QStringLiteral("CON")), Variant(QStringLiteral("NAC")), Variant(QStringLiteral("ALM")),
             Variant(1.0), Variant(2)});
}

// A line of `cajas` boxes of the product at 3 a unit (36 a box).
void Linea(TkxBulkInserter& lin, const QString& numero, int linea, int producto, int cajas, const QDateTime& entrega)
{
    const Money c = Money::FromInt(cajas), u = Money::FromInt(cajas * kFactorCaja), precio = Money::FromInt(3 * kFactorCaja);
    const Money importe = c * precio;
    lin.Add({Variant(1), Variant(2), Variant(numero), Variant(linea), Variant(Producto(producto)),
             Variant(QStringLiteral("Producto ") + Producto(producto)), Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CAJ")),
             Variant(u), Variant(c), Variant(u), Variant(c), Variant(c), Variant(Money::FromInt(kFactorCaja)), Variant(precio),
             Variant(importe), Variant(importe), Variant(Money::FromInt(3)), Variant(QStringLiteral("G21")),
             Variant(Money::FromInt(21)), Variant(importe + importe * Money::FromInt(21) / 100), Variant(entrega),
             Variant(QStringLiteral("GC"))});
}

const QStringList& ColumnasLinea()
{
    static const QStringList c = {
        QStringLiteral("Empresa"),      QStringLiteral("TipoDoc"),           QStringLiteral("Numero"),
        QStringLiteral("Linea"),        QStringLiteral("Producto"),          QStringLiteral("Descripcion"),
        QStringLiteral("Almacen"),      QStringLiteral("UnidadMedida"),      QStringLiteral("Unidades"),
        QStringLiteral("Cantidad"),     QStringLiteral("UnidadesRecibidas"), QStringLiteral("CantRecibida"),
        QStringLiteral("CantAFacturar"), QStringLiteral("CantPorUnidadMedida"), QStringLiteral("PrecioCompra"),
        QStringLiteral("Importe"),      QStringLiteral("ImporteDL"),         QStringLiteral("PrecioNetoDL"),
        QStringLiteral("TipoIVA"),      QStringLiteral("IVA"),               QStringLiteral("ImporteConIVA"),
        QStringLiteral("FechaEntrega"), QStringLiteral("GrupoContable")};
    return c;
}

void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    SetUpBenchSession(db);
    CreateTables(c, DeclaredTables());
    const Variant uno(1);
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'GC', 'General')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 5, 1, %1, '%2')")
                            .arg(c.Dialect().DateTimeLiteral(Dia(2000, 1, 1)), kSerieNota));

        TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("TipoIVA"),
                                   QStringLiteral("TCCosteEstandard"), QStringLiteral("UnidadMedidaCompra"), QStringLiteral("DimVariantes"),
                                   QStringLiteral("GrupoContable")});
        TkxBulkInserter unidades(c, QStringLiteral("ProductosUnidadesMed"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("UnidadMedida"),
                                  QStringLiteral("Cantidad"), QStringLiteral("CantPorEnvase")});
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("CosteMedio")});
        for (int i = 1; i <= kProductos; ++i) {
            productos.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("Producto ") + Producto(i)), Variant(QStringLiteral("G21")),
                           Variant(Money::FromInt(3)), Variant(QStringLiteral("CAJ")), Variant(0), Variant(QStringLiteral("GC"))});
            unidades.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("CAJ")), Variant(Money::FromInt(kFactorCaja)), Variant(1.0)});
            stocks.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("ALM")), Variant(3.0)});
        }
        productos.Flush();
        unidades.Flush();
        stocks.Flush();

        TkxBulkInserter proveedores(c, QStringLiteral("Proveedores"),
                                    {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("FormaPago"),
                                     QStringLiteral("GrupoContable"), QStringLiteral("FacturarA")});
        TkxBulkInserter tarifas(c, QStringLiteral("ProductosProveedores"),
                                {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Proveedor"), QStringLiteral("CantMinima"),
                                 QStringLiteral("TCCosteEstandard"), QStringLiteral("TCDto1"), QStringLiteral("UnidadMedida")});
        for (int p = 1; p <= kProveedores; ++p) {
            proveedores.Add({uno, Variant(p), Variant(QStringLiteral("Proveedor %1").arg(p)), Variant(QStringLiteral("CON")),
                             Variant(QStringLiteral("NAC")), Variant(p)});
            for (int t = 0; t < kTarifasProveedor; ++t) {
                const int producto = 1 + (p * kTarifasProveedor + t) % kProductos;
                tarifas.Add({uno, Variant(Producto(producto)), Variant(p), Variant(double(t % 4) * 10.0),
                             Variant(Money::FromInt(3) - Money::FromInt(t % 4) / 10), Variant(Money::FromInt(t % 3)), Variant(QStringLiteral("CAJ"))});
            }
        }
        proveedores.Flush();
        tarifas.Flush();

        const QStringList columnasCab = {QStringLiteral("Empresa"),      QStringLiteral("TipoDoc"),      QStringLiteral("Numero"),
                                         QStringLiteral("Serie"),        QStringLiteral("Fecha"),        QStringLiteral("FechaEntrega"),
                                         QStringLiteral("Estado"),       QStringLiteral("Centro"),       QStringLiteral("ComProveedor"),
                                         QStringLiteral("ComNombre"),    QStringLiteral("FrarProveedor"), QStringLiteral("FormaPago"),
                                         QStringLiteral("GrupoContable"), QStringLiteral("Almacen"),     QStringLiteral("Cotizacion"),
                                         QStringLiteral("MonedaDecimales")};
        const auto fecha = [](int n) { return Dia(2026, 1, 1).addDays((n * 365LL) / (kPedidos + 1)); };
        // The headers before their lines, which name them.
        TkxBulkInserter cab(c, QStringLiteral("DocumentosComprasCab"), columnasCab);
        for (int n = 1; n <= kPedidos; ++n) Cabecera(cab, Pedido(n), 1 + n % kProveedores, fecha(n));
        Cabecera(cab, kPedidoLineas, 1, Dia(2026, 12, 30));
        Cabecera(cab, kPedidoRecibir, 1, Dia(2026, 12, 30));
        cab.Flush();
        // The headers' statistics before the lines: PostgreSQL plans the
        // check of a line's key to its header once, and on a table it
        // believes empty it would read every header for each line.
        if (c.Backend() == TkxBackend::PostgreSQL) c.ExecuteDirect(QStringLiteral("ANALYZE DocumentosComprasCab"));
        TkxBulkInserter lin(c, QStringLiteral("DocumentosComprasLin"), ColumnasLinea());
        for (int n = 1; n <= kPedidos; ++n)
            for (int l = 1; l <= kLineasPedido; ++l)
                Linea(lin, Pedido(n), l * 10000, 1 + (n * kLineasPedido + l) % kProductos, 1 + l % 5, fecha(n).addDays(7));
        for (int l = 1; l <= kLineas; ++l) Linea(lin, kPedidoRecibir, l * 10000, ProductoDeLinea(l), 5, Dia(2027, 1, 6));
        lin.Flush();
    });
    // The kept totals from the rows, then the triggers that keep them and
    // the movements.
    CreateViews(c, DeclaredViews());
    CreateRowTriggers(c);
    if (db.params.Backend == TkxBackend::PostgreSQL) AnalyzeBenchTables(c);
}

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    Session().UserCanDelete = true;
    masters::RegistroEmpresaActiva().Decimales = 2;
    return db;
}

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

// ------------------------------------------------------------ typing lines

// One typed line's values, as the window leaves them.
struct TLineaTecleada {
    int Linea;
    QString Producto;
    int Cajas;
};

std::vector<TLineaTecleada> LineasATeclear()
{
    std::vector<TLineaTecleada> l;
    for (int i = 1; i <= kLineas; ++i) l.push_back({i * 10000, Producto(ProductoDeLinea(i)), 1 + i % 7});
    return l;
}

// The measured side of typing (Lines/<backend>/200): the lines typed into
// `pedido` through the order rules as the window does (product code,
// quantity, the supplier's tariff, the post with every check, the totals),
// each post's time added to `posts`. Empty when done, else what failed.
std::string TeclearLineas(TBenchDatabase& db, const QString& pedido, const std::vector<TLineaTecleada>& lineas,
                          std::vector<double>* posts = nullptr)
{
    // The questions a line asks (the supplier's minimum, ...) answered yes,
    // a choice with its proposed option.
    const TkxMessagePresenter mensajes = SetMessagePresenter([](const TkxMessageRequest&) { return int(mrYes); });
    const TkxOptionsPresenter opciones = SetOptionsPresenter([](const TkxOptionsRequest& r) { return r.optionIndex; });
    struct Reponer {
        TkxMessagePresenter m;
        TkxOptionsPresenter o;
        ~Reponer()
        {
            SetMessagePresenter(m);
            SetOptionsPresenter(o);
        }
    } reponer{mensajes, opciones};
    try {
        purchases::TpcEdicionDocumentosCompras comp(nullptr, db.conn.get());
        comp.Cab()->SetTipoDoc(2);
        comp.IrADocumento(VariantList{Variant(2), Variant(pedido)});
        for (const TLineaTecleada& l : lineas) {
            const auto t0 = std::chrono::steady_clock::now();
            comp.Lin()->Append();
            comp.Lin()->FieldByName(QStringLiteral("Producto"))->SetAsString(l.Producto);
            comp.Lin()->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromInt(l.Cajas));
            comp.Lin()->Post();
            if (posts) posts->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        return {};
    } catch (const EkxBase& e) {
        return "the lines refused: " + (QString::fromLatin1(e.ClassName()) + u' ' + e.Message()).toStdString();
    } catch (const std::exception& e) {
        return "the lines refused: " + KxExceptionMessage(e).toStdString();
    }
}

void BorrarLineas(TkxConnection& c)
{
    c.ExecuteDirect(QStringLiteral("DELETE FROM DocumentosComprasLin WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = '%1'").arg(kPedidoLineas));
}

// Lines typed as one prepared INSERT each, every one followed by the totals.
void RawLines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const std::vector<TLineaTecleada> lineas = LineasATeclear();
    // Each line's values as the window leaves them, before the clock.
    std::vector<std::vector<kxBenchRaw::TRawValue>> valores;
    for (const TLineaTecleada& l : lineas) {
        const Money cajas = Money::FromInt(l.Cajas), u = Money::FromInt(l.Cajas * kFactorCaja), precio = Money::FromInt(3 * kFactorCaja);
        const Money importe = cajas * precio;
        const VariantList v = {Variant(1), Variant(2), Variant(kPedidoLineas), Variant(l.Linea), Variant(l.Producto),
                               Variant(QStringLiteral("Producto ") + l.Producto), Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CAJ")),
                               Variant(u), Variant(cajas), Variant(u), Variant(cajas), Variant(cajas), Variant(Money::FromInt(kFactorCaja)),
                               Variant(precio), Variant(importe), Variant(importe), Variant(Money::FromInt(3)), Variant(QStringLiteral("G21")),
                               Variant(Money::FromInt(21)), Variant(importe + importe * Money::FromInt(21) / 100), Variant(Dia(2027, 1, 6)),
                               Variant(QStringLiteral("GC"))};
        std::vector<kxBenchRaw::TRawValue> fila;
        for (const Variant& x : v) fila.push_back(kxBenchRaw::ToRaw(x, backend));
        valores.push_back(std::move(fila));
    }
    QStringList parametros;
    for (int i = 0; i < ColumnasLinea().size(); ++i) parametros << QStringLiteral(":P%1").arg(i);
    kxBenchRaw::TRawConnection raw(backend, Donde(*db));
    kxBenchRaw::TRawPrepared insertar(raw, QStringLiteral("INSERT INTO DocumentosComprasLin (%1) VALUES (%2)")
                                               .arg(ColumnasLinea().join(QStringLiteral(", ")), parametros.join(QStringLiteral(", "))));
    kxBenchRaw::TRawPrepared totales(raw, QStringLiteral("SELECT IVA, RE, %1, %2, Count(*) FROM DocumentosComprasLin WHERE Empresa = :E "
                                                         "AND TipoDoc = :T AND Numero = :N GROUP BY IVA, RE")
                                              .arg(c.Dialect().SumMoney(QStringLiteral("Importe")),
                                                   c.Dialect().SumMoney(QStringLiteral("ImporteConIVA"))));
    Money suma;
    int64_t cuantas = 0;
    const auto teclear = [&] {
        for (const std::vector<kxBenchRaw::TRawValue>& fila : valores) {
            for (size_t k = 0; k < fila.size(); ++k) insertar.Bind(int(k), fila[k]);
            insertar.Execute();
            totales.BindAll(1, 2, kPedidoLineas);
            totales.Execute();
            suma = Money();
            cuantas = 0;
            while (totales.Next()) {
                suma += totales.Amount(2);
                cuantas += totales.Int(4);
            }
        }
    };
    BorrarLineas(c);
    teclear();
    Money esperado;
    for (const TLineaTecleada& l : lineas) esperado += Money::FromInt(l.Cajas) * Money::FromInt(3 * kFactorCaja);
    if (cuantas != kLineas || suma != esperado) return state.SkipWithError("the totals do not count every line typed");
    if (Contar(c, QStringLiteral("SELECT NumMovi FROM VistaDocumentosComprasTotales WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = '%1'")
                      .arg(kPedidoLineas)) != kLineas)
        return state.SkipWithError("the kept totals do not follow the lines");
    Medir(state, "RawLines/" + NombreMotor(backend), [&] { BorrarLineas(c); }, teclear, {});
    BorrarLineas(c);
}

// ------------------------------------------------------------ receiving an order

// The measured side of receiving (Receive/<backend>/200): "R-BENCH"
// received whole into a new note with the supplier's note number and date,
// in one run of the serving of an order (note, lines, stock checks,
// movements, order lines updated). Empty when committed, else what failed.
std::string RecibirPedido(TBenchDatabase& db)
{
    // The order kept in history with the note's number, as the bare side leaves it.
    purchases::PurchasesOptions().PedidosComprasGuardarHistorico = true;
    const purchases::TResultadoServir r =
        purchases::RecibirPedido(kPedidoRecibir, QStringLiteral("PA-1"), QDate(2026, 12, 31), db.conn.get(), false);
    return r.Ok ? std::string() : ("the order was not received: " + r.Incidencias.join(u' ').toStdString());
}

// The order, note and counter as they were before a receipt.
void ReponerRecepcion(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesComprasLin WHERE Empresa = 1 AND PedidoCompraNumero = '%1'").arg(kPedidoRecibir));
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesComprasCab WHERE Empresa = 1 AND NumPedido = '%1'").arg(kPedidoRecibir));
        c.ExecuteDirect(QStringLiteral("UPDATE DocumentosComprasLin SET Unidades = 60, Cantidad = 5, UnidadesRecibidas = 60, CantRecibida = 5, "
                                       "CantAFacturar = 5, TotUnidadesRecibidas = 0, TotCantRecibida = 0 WHERE Empresa = 1 AND TipoDoc = 2 "
                                       "AND Numero = '%1'")
                            .arg(kPedidoRecibir));
        c.ExecuteDirect(QStringLiteral("UPDATE DocumentosComprasCab SET Estado = 0, NumAlbaran = NULL WHERE Empresa = 1 AND TipoDoc = 2 AND "
                                       "Numero = '%1'")
                            .arg(kPedidoRecibir));
        c.ExecuteDirect(QStringLiteral("UPDATE Contadores SET UltimoUsado = '%1' WHERE Empresa = 1 AND Codigo = 5 AND Serie = 1").arg(kSerieNota));
    });
}

std::string ComprobarRecepcion(TkxConnection& c)
{
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM AlbaranesComprasLin WHERE PedidoCompraNumero = '%1'").arg(kPedidoRecibir)) != kLineas)
        return "the note does not carry every line";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM Movimientos M JOIN AlbaranesComprasCab C ON (C.Empresa = M.Empresa AND "
                                 "C.Numero = M.Documento) WHERE M.Origen = 4 AND C.NumPedido = '%1'")
                      .arg(kPedidoRecibir)) != kLineas)
        return "the note's lines have no stock entries";
    if (Contar(c, QStringLiteral("SELECT COUNT(*) FROM DocumentosComprasLin WHERE Numero = '%1' AND TotCantRecibida = 5 AND Cantidad = 0 "
                                 "AND CantRecibida = 0")
                      .arg(kPedidoRecibir)) != kLineas)
        return "the order's lines were not received whole";
    return {};
}

void RawReceive(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    kxBenchRaw::TRawConnection raw(backend, Donde(*db));
    kxBenchRaw::TRawPrepared contador(raw, QStringLiteral("SELECT UltimoUsado FROM Contadores WHERE Empresa = 1 AND Codigo = 5 AND Serie = 1"));
    kxBenchRaw::TRawPrepared avanzar(raw, QStringLiteral("UPDATE Contadores SET UltimoUsado = :U WHERE Empresa = 1 AND Codigo = 5 AND Serie = 1"));
    kxBenchRaw::TRawPrepared leer(raw, QStringLiteral("SELECT Linea, Producto, Descripcion, Almacen, UnidadMedida, UnidadesRecibidas, "
                                                      "CantRecibida, CantPorUnidadMedida, PrecioCompra, TipoIVA, IVA, GrupoContable FROM "
                                                      "DocumentosComprasLin WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = :N ORDER BY Linea"));
    kxBenchRaw::TRawPrepared cabecera(
        raw, QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Serie, Numero, Fecha, Estado, Centro, ComProveedor, ComNombre, "
                            "FrarProveedor, FormaPago, GrupoContable, Almacen, Cotizacion, MonedaDecimales, NumPedido, ProvAlbaran) "
                            "VALUES (1, 1, :N, :F, 0, 'CEN', 1, 'Proveedor 1', 1, 'CON', 'NAC', 'ALM', 1, 2, :P, 'PA-1')"));
    kxBenchRaw::TRawPrepared linea(
        raw, QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Descripcion, Almacen, UnidadMedida, Unidades, "
                            "Cantidad, CantAFacturar, UnidadesPdtes, CantPdte, CantPorUnidadMedida, PrecioCompra, Importe, ImporteDL, "
                            "PrecioNetoDL, TipoIVA, IVA, GrupoContable, PedidoCompraNumero, PedidoCompraLinea) VALUES (1, :N, :L, :PR, :D, "
                            ":A, :UM, :U, :C, :C2, 0, 0, :F, :PC, :I, :I2, :PN, :T, :IV, :G, :P, :PL)"));
    kxBenchRaw::TRawPrepared servida(
        raw, QStringLiteral("UPDATE DocumentosComprasLin SET TotUnidadesRecibidas = TotUnidadesRecibidas + :U, TotCantRecibida = "
                            "TotCantRecibida + :C, Unidades = Unidades - :U2, Cantidad = Cantidad - :C2, UnidadesRecibidas = 0, "
                            "CantRecibida = 0, CantAFacturar = 0 WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = :N AND Linea = :L"));
    kxBenchRaw::TRawPrepared pedido(raw, QStringLiteral("UPDATE DocumentosComprasCab SET Estado = 2, NumAlbaran = :A WHERE Empresa = 1 AND "
                                                        "TipoDoc = 2 AND Numero = :N"));
    const Variant fecha(Dia(2026, 12, 31));
    const auto recibir = [&] {
        raw.InTransaction([&] {
            contador.Execute();
            QString ultimo;
            while (contador.Next()) ultimo = contador.Text(0);
            const QString numero = QStringLiteral("%1").arg(ultimo.toInt() + 1, 5, 10, QLatin1Char('0'));
            avanzar.BindAll(numero);
            avanzar.Execute();
            cabecera.BindAll(numero, fecha, kPedidoRecibir);
            cabecera.Execute();
            struct TLeida {
                int64_t Linea;
                QString Producto, Descripcion, Almacen, Unidad, TipoIVA, Grupo;
                Money Unidades, Cantidad, Factor, Precio, IVA;
            };
            std::vector<TLeida> leidas;
            leer.BindAll(kPedidoRecibir);
            leer.Execute();
            while (leer.Next())
                leidas.push_back({leer.Int(0), leer.Text(1), leer.Text(2), leer.Text(3), leer.Text(4), leer.Text(9), leer.Text(11),
                                  leer.Amount(5), leer.Amount(6), leer.Amount(7), leer.Amount(8), leer.Amount(10)});
            for (const TLeida& l : leidas) {
                const Money importe = l.Cantidad * l.Precio;
                linea.BindAll(numero, l.Linea, l.Producto, l.Descripcion, l.Almacen, l.Unidad, l.Unidades, l.Cantidad, l.Cantidad, l.Factor,
                              l.Precio, importe, importe, importe / l.Unidades, l.TipoIVA, l.IVA, l.Grupo, kPedidoRecibir, l.Linea);
                linea.Execute();
                servida.BindAll(l.Unidades, l.Cantidad, l.Unidades, l.Cantidad, kPedidoRecibir, l.Linea);
                servida.Execute();
            }
            pedido.BindAll(numero, kPedidoRecibir);
            pedido.Execute();
        });
    };
    ReponerRecepcion(c);
    recibir();
    if (std::string e = ComprobarRecepcion(c); !e.empty()) return state.SkipWithError(e.c_str());
    Medir(state, "RawReceive/" + NombreMotor(backend), [&] { ReponerRecepcion(c); }, recibir, {});
    ReponerRecepcion(c);
}

// Lines typed through the order rules, each post timed apart as well.
void Lines(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    const std::vector<TLineaTecleada> lineas = LineasATeclear();
    BorrarLineas(c);
    if (std::string e = TeclearLineas(*db, kPedidoLineas, lineas); !e.empty()) return state.SkipWithError(e.c_str());
    if (Contar(c, QStringLiteral("SELECT Sum(NumMovi) FROM VistaDocumentosComprasTotales WHERE Empresa = 1 AND TipoDoc = 2 AND Numero = '%1'")
                      .arg(kPedidoLineas)) != kLineas)
        return state.SkipWithError("the kept totals do not follow the lines typed");
    const std::string error = MedirLineasTecleadas(state, NombreMotor(backend), [&] { BorrarLineas(c); },
        [&](std::vector<double>* tiempos) { return TeclearLineas(*db, kPedidoLineas, lineas, tiempos); }, lineas.size());
    BorrarLineas(c);
    if (!error.empty()) return state.SkipWithError(error.c_str());
}

void Receive(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    ReponerRecepcion(c);
    if (std::string e = RecibirPedido(*db); !e.empty()) return state.SkipWithError(e.c_str());
    if (std::string e = ComprobarRecepcion(c); !e.empty()) return state.SkipWithError(e.c_str());
    std::string error;
    Medir(state, "Receive/" + NombreMotor(backend), [&] { ReponerRecepcion(c); }, [&] { error = RecibirPedido(*db); }, {});
    ReponerRecepcion(c);
    if (!error.empty()) state.SkipWithError(error.c_str());
}

// ------------------------------------------------------------ the find window

struct TPedidoHallado {
    QString Numero;
    Money Importe;
    int64_t Lineas;
};

std::vector<TPedidoHallado> Buscar(TkxModuleFind& w)
{
    w.edtTexto->setText(QStringLiteral("2026/"));
    w.Search();
    std::vector<TPedidoHallado> rows;
    TDataSet* ds = w.gridQuery->DataSet();
    for (ds->First(); !ds->Eof(); ds->Next())
        rows.push_back({ds->FieldByName(QStringLiteral("Numero"))->AsString(), ds->FieldByName(QStringLiteral("SumaImportes"))->AsCurrency(),
                        ds->FieldByName(QStringLiteral("Lineas"))->AsInteger()});
    return rows;
}

void Find(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = Base(state, backend);
    if (!db) return;
    TkxConnection& c = *db->conn;
    auto* w = dynamic_cast<TkxModuleFind*>(CreateModule(QStringLiteral("TqzPV201")));
    if (!w) return state.SkipWithError("no order find window");
    struct Liberar {
        TkxModuleForm* w;
        ~Liberar() { FreeModule(w); }
    } liberar{w};
    w->OpenData();
    w->SetSearchMode(true);
    const std::vector<TPedidoHallado> hallados = Buscar(*w);
    if (hallados.empty()) return state.SkipWithError("the search found no order");
    // The totals of the first row found, summed from its lines apart.
    const TPedidoHallado& primero = hallados.front();
    const TFilas suma = Leer(c, QStringLiteral("SELECT %1, Count(*) FROM DocumentosComprasLin WHERE Empresa = 1 AND TipoDoc = 2 AND "
                                               "Numero = '%2'")
                                    .arg(c.Dialect().SumMoney(QStringLiteral("Importe")), primero.Numero));
    if (primero.Lineas != kLineasPedido || suma.Filas.front()[1].ToInt() != kLineasPedido ||
        primero.Importe != *Money::FromSqlText(suma.Filas.front()[0].ToString()))
        return state.SkipWithError("the window's totals differ from its lines'");
    state.counters["rows"] = double(hallados.size());
    Medir(state, "Find/" + NombreMotor(backend), {}, [&] { Buscar(*w); }, {});
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    RegisterLibraries({&purchases::UiLibrary(), &stock::Library()});
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        const std::string b = NombreMotor(backend);
        RegistrarCaso("Lines/" + b + "/200", &Lines, backend, 5);
        RegistrarCaso("Raw/" + b + "/200", &RawLines, backend, 10);
        RegistrarCaso("Receive/" + b + "/200", &Receive, backend, 10);
        RegistrarCaso("ReceiveRaw/" + b + "/200", &RawReceive, backend, 10);
        RegistrarCaso("Find/" + b + "/" + std::to_string(kPedidos), &Find, backend, 20);
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();

    std::printf("\nTargets of this run (median per iteration):\n");
    for (const std::string b : {"sqlite", "postgresql"}) {
        const auto& m = Medidas();
        if (m.count("RawLines/" + b))
            std::printf("%-28s %10.2f ms  %8.3f ms a line\n", ("Raw, " + b).c_str(), m.at("RawLines/" + b) * 1e3,
                        m.at("RawLines/" + b) * 1e3 / kLineas);
        if (m.count("LinePost/" + b))
            std::printf("%-28s %10.3f ms a post (median; <= %d ms), lines 191-200 %.2f x lines 1-10 (<= 1.5)\n",
                        ("Lines, " + b).c_str(), m.at("LinePost/" + b) * 1e3, b == "sqlite" ? 10 : 20, m.at("LinePostLast/" + b));
        Objetivo("Lines", b, b == "sqlite" ? 2000 : 4000);
        Objetivo("Receive", b, b == "sqlite" ? 300 : 600, " <= 10 x");
        Objetivo("Find", b, 200);
    }
    SetMainConnection(nullptr);
    BenchDatabases().clear();
    return BenchExitCode();
}
