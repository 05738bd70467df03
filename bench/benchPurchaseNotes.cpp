/*
 * Builds a large database of purchase notes and types lines into one of them through the editing
 * component, timing each line and checking the total. Rellenar writes the history in bulk, stock
 * entries included, and puts the triggers in place afterwards. Base gives a case that database
 * with the session and company defaults the lines need. LineasATeclear defines the lines once:
 * TeclearConReglas enters them through the component's rules, while InsertarLineas writes the same
 * ones directly. BorrarLineas empties the note L-BENCH again, so a case can repeat its work from
 * the same start.
 */
#include "benchPurchaseNotes.h"

#include "framework/data/kxBulkInsert.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRowTriggers.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "purchases/dmAlbaranesCompras.h"
#include "purchases/pcEdicionAlbaranesCompras.h"
#include "purchases/purchasesOptions.h"
#include "stock/stockTotales.h"

#include <QDateTime>

#include <chrono>
#include <cstdio>

namespace benchnotes {

// The number of notes also sets the counter's last used number and the spread of the dates in
// Rellenar, so those follow when it changes.
const int kAlbaranes = BenchSize(100000, 200);
const int kProductos = BenchSize(2000, 250);
const int kProveedores = BenchSize(5000, 20);
// The code lies outside the AC numbering, so it cannot collide with a filled note or with a number
// the counter gives out.
const QString kAlbaranLineas = QStringLiteral("L-BENCH");

namespace {

const QString kNombre = QStringLiteral("purchasenotes");
// Must stay at or below the number of products. A supplier's prices go to consecutive products,
// and a longer run would wrap round and give it the same product twice.
constexpr int kTarifasProveedor = 20;

QDateTime Dia(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
QString Albaran(int n) { return QStringLiteral("AC%1").arg(n, 6, 10, QLatin1Char('0')); }
// Even products carry a lot and an expiry date. The filled lines, their stock entries and the
// typed lines all ask this function, so a product is treated alike everywhere.
bool Trazado(int producto) { return producto % 2 == 0; }

// Made on the first call, so that a registrar constructed before this file's globals still finds
// it.
std::vector<std::function<void(TkxBackend)>>& Registradores()
{
    static std::vector<std::function<void(TkxBackend)>> r;
    return r;
}

// The order is a contract with ValoresLinea, which returns its 21 values by position. Add or move
// a column in both places at once.
const QStringList& ColumnasLinea()
{
    static const QStringList c = {
        QStringLiteral("Empresa"),       QStringLiteral("Numero"),       QStringLiteral("Linea"),        QStringLiteral("Producto"),
        QStringLiteral("Descripcion"),   QStringLiteral("Almacen"),      QStringLiteral("UnidadMedida"), QStringLiteral("Unidades"),
        QStringLiteral("Cantidad"),      QStringLiteral("CantAFacturar"), QStringLiteral("CantPorUnidadMedida"),
        QStringLiteral("PrecioCompra"),  QStringLiteral("Importe"),      QStringLiteral("ImporteDL"),    QStringLiteral("PrecioNetoDL"),
        QStringLiteral("TipoIVA"),       QStringLiteral("IVA"),          QStringLiteral("ImporteConIVA"), QStringLiteral("GrupoContable"),
        QStringLiteral("NumeroSerie"),   QStringLiteral("FechaCaducidad")};
    return c;
}

// A line of `cajas` boxes of the product at 3 a unit (36 a box).
VariantList ValoresLinea(const QString& numero, int linea, int producto, int cajas, const QString& lote)
{
    // Works the amounts out from the boxes. Two boxes of 12 units are 24 units at 36 a box: the
    // amount is 72 and, with 21 % VAT, 72 + 15.12 = 87.12.
    const Money c = Money::FromInt(cajas), u = Money::FromInt(cajas * kFactorCaja), precio = Money::FromInt(3 * kFactorCaja);
    const Money importe = c * precio;
    // Unidades counts single units and Cantidad boxes; likewise PrecioCompra is per box and
    // PrecioNetoDL per unit. An empty lot leaves both the lot and its expiry date null.
    return {Variant(1), Variant(numero), Variant(linea), Variant(Producto(producto)), Variant(QStringLiteral("Producto ") + Producto(producto)),
            Variant(QStringLiteral("ALM")), Variant(QStringLiteral("CAJ")), Variant(u), Variant(c), Variant(c),
            Variant(Money::FromInt(kFactorCaja)), Variant(precio), Variant(importe), Variant(importe), Variant(Money::FromInt(3)),
            Variant(QStringLiteral("G21")), Variant(Money::FromInt(21)), Variant(importe + importe * Money::FromInt(21) / 100),
            Variant(QStringLiteral("GC")), lote.isEmpty() ? Variant() : Variant(lote),
            lote.isEmpty() ? Variant() : Variant(Dia(2028, 1, 1))};
}

int ProductoTecleado(int i) { return 1 + (40 + i) % kProductos; }

// The order of the steps matters here: headers before lines, lines and stock entries before the
// stock totals, and the row triggers after all the bulk rows. Statistics come last, when the
// tables have their final size.
void Rellenar(TBenchDatabase& db)
{
    TkxConnection& c = *db.conn;
    const auto inicio = std::chrono::steady_clock::now();
    SetUpBenchSession(db);
    CreateTables(c, DeclaredTables());
    const Variant uno(1);
    // Everything up to the stock totals is one transaction, including the dropped and disabled
    // triggers. If the fill fails, those changes are undone together with the rows.
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("INSERT INTO TiposIVA (Empresa, Nombre, IVA, RE) VALUES (1, 'G21', 21, 5.2)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'ALM', 'Almacén')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO Centros (Empresa, Codigo, Descripcion, Almacen, Serie) VALUES (1, 'CEN', 'Central', 'ALM', 1)"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO FormasPago (Empresa, Codigo, Descripcion) VALUES (1, 'CON', 'Contado')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO GruposContablesNegocio (Empresa, Codigo, Descripcion) VALUES (1, 'NAC', 'Nacional')"));
        c.ExecuteDirect(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo, Descripcion) VALUES (1, 'GC', 'General')"));
        // The last used number is that of the last note written below, AC100000 at full size, so
        // the next number drawn is free.
        c.ExecuteDirect(QStringLiteral("INSERT INTO Contadores (Empresa, Codigo, Serie, FechaInicio, UltimoUsado) VALUES (1, 5, 1, %1, 'AC%2')")
                            .arg(c.Dialect().DateTimeLiteral(Dia(2000, 1, 1)))
                            .arg(kAlbaranes, 6, 10, QLatin1Char('0')));

        TkxBulkInserter productos(c, QStringLiteral("Productos"),
                                  {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("TipoIVA"),
                                   QStringLiteral("TCCosteEstandard"), QStringLiteral("UnidadMedidaCompra"), QStringLiteral("DimVariantes"),
                                   QStringLiteral("GrupoContable"), QStringLiteral("Trazabilidad")});
        TkxBulkInserter unidades(c, QStringLiteral("ProductosUnidadesMed"),
                                 {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("UnidadMedida"),
                                  QStringLiteral("Cantidad"), QStringLiteral("CantPorEnvase")});
        TkxBulkInserter stocks(c, QStringLiteral("ProductosStocks"),
                               {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("CosteMedio")});
        // Each product gets one purchase unit, the box, and one stock row in the only warehouse.
        // Its standard cost of 3 is the price a unit that ValoresLinea and ImporteLinea count on;
        // change the three together.
        for (int i = 1; i <= kProductos; ++i) {
            productos.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("Producto ") + Producto(i)), Variant(QStringLiteral("G21")),
                           Variant(Money::FromInt(3)), Variant(QStringLiteral("CAJ")), Variant(0), Variant(QStringLiteral("GC")),
                           Variant(Trazado(i) ? 1 : 0)});
            unidades.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("CAJ")), Variant(Money::FromInt(kFactorCaja)), Variant(1.0)});
            stocks.Add({uno, Variant(Producto(i)), Variant(QStringLiteral("ALM")), Variant(3.0)});
        }
        // The products go out first, since the other two tables name them.
        productos.Flush();
        unidades.Flush();
        stocks.Flush();

        TkxBulkInserter proveedores(c, QStringLiteral("Proveedores"),
                                    {QStringLiteral("Empresa"), QStringLiteral("Codigo"), QStringLiteral("Nombre"), QStringLiteral("FormaPago"),
                                     QStringLiteral("GrupoContable"), QStringLiteral("FacturarA"), QStringLiteral("RegimenIVA"),
                                     QStringLiteral("Dto")});
        TkxBulkInserter tarifas(c, QStringLiteral("ProductosProveedores"),
                                {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Proveedor"), QStringLiteral("CantMinima"),
                                 QStringLiteral("TCCosteEstandard"), QStringLiteral("TCDto1"), QStringLiteral("UnidadMedida")});
        for (int p = 1; p <= kProveedores; ++p) {
            // Supplier 2 is the exception, with another VAT regime (4) and a discount of 5. The
            // others have zero in both, so moving a note from supplier 1 to supplier 2 changes
            // both values.
            proveedores.Add({uno, Variant(p), Variant(QStringLiteral("Proveedor %1").arg(p)), Variant(QStringLiteral("CON")),
                             Variant(QStringLiteral("NAC")), Variant(p), Variant(p == 2 ? 4 : 0), Variant(Money::FromInt(p == 2 ? 5 : 0))});
            for (int t = 0; t < kTarifasProveedor; ++t) {
                // Each supplier prices 20 products in a row and the next supplier goes on from
                // there, round the product list. Supplier 1 has products 21 to 40, supplier 2 has
                // 41 to 60.
                const int producto = 1 + (p * kTarifasProveedor + t) % kProductos;
                // The minimum quantity, price and discount vary with t. For supplier 1, t = 5 is
                // product 26 with a minimum of 10, a price of 3 - 0.10 = 2.90 and a discount of 2.
                tarifas.Add({uno, Variant(Producto(producto)), Variant(p), Variant(double(t % 4) * 10.0),
                             Variant(Money::FromInt(3) - Money::FromInt(t % 4) / 10), Variant(Money::FromInt(t % 3)), Variant(QStringLiteral("CAJ"))});
            }
        }
        proveedores.Flush();
        tarifas.Flush();

        const QStringList columnasCab = {QStringLiteral("Empresa"),      QStringLiteral("Numero"),    QStringLiteral("Serie"),
                                         QStringLiteral("Fecha"),        QStringLiteral("Estado"),    QStringLiteral("Centro"),
                                         QStringLiteral("ComProveedor"), QStringLiteral("ComNombre"), QStringLiteral("FrarProveedor"),
                                         QStringLiteral("FormaPago"),    QStringLiteral("GrupoContable"), QStringLiteral("Almacen"),
                                         QStringLiteral("Cotizacion"),   QStringLiteral("MonedaDecimales")};
        // Spreads the notes over 2026 in number order. Dividing by one more than the number of
        // notes keeps the offset under 365: note 1 falls on 1 January and note 100,000 on day 364,
        // which is 31 December.
        const auto fecha = [](int n) { return Dia(2026, 1, 1).addDays((n * 365LL) / (kAlbaranes + 1)); };
        // The supplier that sells and the one that invoices are the same. Shared by the filled
        // notes and L-BENCH, so the typed note has the same kind of header as the rest.
        const auto cabecera = [&](TkxBulkInserter& cab, const QString& numero, int proveedor, const QDateTime& dia) {
            cab.Add({uno, Variant(numero), Variant(1), Variant(dia), Variant(0), Variant(QStringLiteral("CEN")), Variant(proveedor),
                     Variant(QStringLiteral("Proveedor %1").arg(proveedor)), Variant(proveedor), Variant(QStringLiteral("CON")),
                     Variant(QStringLiteral("NAC")), Variant(QStringLiteral("ALM")), Variant(1.0), Variant(2)});
        };
        TkxBulkInserter cab(c, QStringLiteral("AlbaranesComprasCab"), columnasCab);
        // Note 1 belongs to supplier 2, and each supplier comes round again after kProveedores
        // notes. The stock entries below repeat the formula and must name the same supplier.
        for (int n = 1; n <= kAlbaranes; ++n) cabecera(cab, Albaran(n), 1 + n % kProveedores, fecha(n));
        cabecera(cab, kAlbaranLineas, 1, Dia(2026, 12, 30));
        cab.Flush();
        // ANALYZE, unlike VACUUM, is allowed inside a transaction. It tells the planner the size
        // of the headers table before the statements that follow.
        if (c.Backend() == TkxBackend::PostgreSQL) c.ExecuteDirect(QStringLiteral("ANALYZE AlbaranesComprasCab"));
        // The lines and the stock entry of each, as the triggers write them.
        // The stock kept in totals is made once from the movements written
        // (as an upgraded database gets it) instead of by its triggers at
        // every one of the million rows: they are made again after.
        for (const char* t : {"_I", "_D", "_U", "_UP"})
            c.ExecuteDirect(QStringLiteral("DROP TRIGGER IF EXISTS VistaProductosStocks%1%2")
                                .arg(QLatin1String(t), c.Backend() == TkxBackend::PostgreSQL ? QStringLiteral(" ON Movimientos") : QString()));
        // The server checks no foreign key of the two million rows, which
        // name only the rows written above (each check a query of its
        // own); the keys hold again for every write after.
        const QStringList sinClaves = {QStringLiteral("AlbaranesComprasLin"), QStringLiteral("Movimientos")};
        // ALL includes the internal triggers that check foreign keys, which PostgreSQL lets only a
        // superuser disable. The tables' other triggers stop as well, so whatever those would
        // write has to be inserted here.
        if (c.Backend() == TkxBackend::PostgreSQL)
            for (const QString& t : sinClaves) c.ExecuteDirect(QStringLiteral("ALTER TABLE %1 DISABLE TRIGGER ALL").arg(t));
        TkxBulkInserter lin(c, QStringLiteral("AlbaranesComprasLin"), ColumnasLinea());
        TkxBulkInserter mov(c, QStringLiteral("Movimientos"),
                            {QStringLiteral("Empresa"), QStringLiteral("Producto"), QStringLiteral("Almacen"), QStringLiteral("Fecha"),
                             QStringLiteral("Tipo"), QStringLiteral("NumeroSerie"), QStringLiteral("FechaCaducidad"), QStringLiteral("Origen"),
                             QStringLiteral("CodigoOrigen"), QStringLiteral("NombreOrigen"), QStringLiteral("Unidades"), QStringLiteral("Cantidad"),
                             QStringLiteral("UnidadMedida"), QStringLiteral("PrecioNeto"), QStringLiteral("Importe"), QStringLiteral("Documento"),
                             QStringLiteral("DocumentoLin")});
        // The lines of a note take consecutive products and the next note goes on where it
        // stopped, so the movements spread evenly over the products.
        for (int n = 1; n <= kAlbaranes; ++n) {
            const int proveedor = 1 + n % kProveedores;
            for (int l = 1; l <= kLineasAlbaran; ++l) {
                const int producto = 1 + (n * kLineasAlbaran + l) % kProductos;
                // The boxes run 2, 3, 4, 5, 1 and start over.
                const int cajas = 1 + l % 5;
                // The lot is named after the note, so all the traced lines of one note share it.
                const QString lote = Trazado(producto) ? QStringLiteral("L%1").arg(n) : QString();
                lin.Add(ValoresLinea(Albaran(n), l * 10000, producto, cajas, lote));
                // The entry repeats its line: the same product, lot, expiry date, units and
                // amount. Documento and DocumentoLin hold the line's number and position, which is
                // how the entry is found from the line. Keep the two rows in agreement when either
                // changes.
                mov.Add({uno, Variant(Producto(producto)), Variant(QStringLiteral("ALM")), Variant(fecha(n)), Variant(0),
                         lote.isEmpty() ? Variant() : Variant(lote), lote.isEmpty() ? Variant() : Variant(Dia(2028, 1, 1)), Variant(4),
                         Variant(proveedor), Variant(QStringLiteral("Proveedor %1").arg(proveedor)),
                         Variant(Money::FromInt(cajas * kFactorCaja)), Variant(Money::FromInt(cajas)), Variant(QStringLiteral("CAJ")),
                         Variant(Money::FromInt(3)), Variant(Money::FromInt(cajas * 3 * kFactorCaja)), Variant(Albaran(n)),
                         Variant(l * 10000)});
            }
        }
        lin.Flush();
        mov.Flush();
        // Enabling the triggers does not check the rows already present, so wrong references
        // written above would stay unnoticed.
        if (c.Backend() == TkxBackend::PostgreSQL)
            for (const QString& t : sinClaves) c.ExecuteDirect(QStringLiteral("ALTER TABLE %1 ENABLE TRIGGER ALL").arg(t));
        // Must follow the flush of the movements, since the totals are computed from the rows in
        // the table at that moment.
        for (const QString& sql : stock::VistaProductosStocksStatements(c.Dialect())) c.ExecuteDirect(sql);
    });
    // The views and row triggers are made only now. Triggers present during the fill would have
    // run for each bulk row and added stock entries beside those written by hand.
    CreateViews(c, DeclaredViews());
    CreateRowTriggers(c);
    // The planner's statistics on both backends: without them SQLite walks
    // the product index of every note line for the stock entries of one
    // note whose header changes (the header trigger's IN of the old and new
    // number), seconds at this size.
    AnalyzeBenchTables(c);
    std::fprintf(stderr, "The input on %s built in %.1f s\n", NombreMotor(c.Backend()).c_str(),
                 std::chrono::duration<double>(std::chrono::steady_clock::now() - inicio).count());
}

} // namespace

// Four digits with zeros in front, as in A0042. Every table gets its product code from here, so
// the spelling matches across them.
QString Producto(int i) { return QStringLiteral("A%1").arg(i, 4, 10, QLatin1Char('0')); }

TBenchDatabase* Base(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase* db = BaseDeCaso(state, backend, kNombre, &Rellenar);
    // The case has no database to run on, so the session and the company record stay untouched.
    if (!db) return nullptr;
    SetUpBenchSession(*db);
    Session().UserCanDelete = true;
    Session().UserCanChangeCentre = true;
    Session().UserRestrictedAreaAccess = true;
    // The centre and the defaults below must name rows that Rellenar inserts: CEN, G21, NAC and
    // GC. They are set on every call, because the fill happens only once.
    Session().CurrentCentre = QStringLiteral("CEN");
    masters::TqzRegistroEmpresaActiva& r = masters::RegistroEmpresaActiva();
    r.Decimales = 2;
    r.TipoIVA = QStringLiteral("G21");
    r.GrupoContableNego = QStringLiteral("NAC");
    r.GrupoContableProd = QStringLiteral("GC");
    return db;
}

QString Donde(const TBenchDatabase& db) { return db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema; }

std::vector<TLineaTecleada> LineasATeclear()
{
    std::vector<TLineaTecleada> l;
    for (int i = 1; i <= kLineas; ++i) {
        const int producto = ProductoTecleado(i);
        l.push_back({i * 10000, Producto(producto), 1 + i % 7, Trazado(producto) ? QStringLiteral("LB%1").arg(i) : QString()});
    }
    return l;
}

// The amount expected at 3 a unit with no discount: 2 boxes give 72. TeclearConReglas compares the
// component's sum with this figure.
Money ImporteLinea(const TLineaTecleada& l) { return Money::FromInt(l.Cajas) * Money::FromInt(3 * kFactorCaja); }

// Returns an empty text when all went well and otherwise the reason. The note should start without
// lines, because the final check expects the sum of the lines typed here alone. When posts is
// given, it receives one time in seconds per line.
std::string TeclearConReglas(purchases::TpcEdicionAlbaranesCompras& comp, const std::vector<TLineaTecleada>& lineas, std::vector<double>* posts,
                             const std::function<void()>& trasCadaLinea)
{
    // Questions raised by the rules are answered at once, yes to messages and the preselected
    // choice for options, since nobody is there to answer. Each call returns the presenter it
    // replaces.
    const TkxMessagePresenter mensajes = SetMessagePresenter([](const TkxMessageRequest&) { return int(mrYes); });
    const TkxOptionsPresenter opciones = SetOptionsPresenter([](const TkxOptionsRequest& r) { return r.optionIndex; });
    // Puts the previous presenters back on every way out, including the returns inside the try
    // block and an exception it does not catch.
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
        TkxDataComponent* lin = comp.Lin();
        for (const TLineaTecleada& l : lineas) {
            // The time covers the whole line, from Append through the field changes and Post to
            // the caller's callback, if there is one.
            const auto t0 = std::chrono::steady_clock::now();
            lin->Append();
            // Only the product, the boxes and the lot are entered. The price and the other values
            // are left to the component, and the sum checked at the end shows whether the amounts
            // came out as expected.
            lin->FieldByName(QStringLiteral("Producto"))->SetAsString(l.Producto);
            lin->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(Money::FromInt(l.Cajas));
            if (!l.Lote.isEmpty()) {
                lin->FieldByName(QStringLiteral("NumeroSerie"))->SetAsString(l.Lote);
                // The same expiry date that ValoresLinea writes, so typed and inserted lines
                // agree.
                lin->FieldByName(QStringLiteral("FechaCaducidad"))->SetAsDateTime(Dia(2028, 1, 1));
            }
            lin->Post();
            if (trasCadaLinea) trasCadaLinea();
            if (posts) posts->push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        // Summed after the loop, outside the measured times. A refused line never gets here: it
        // throws, and the times of the lines before it remain in posts.
        Money esperado;
        for (const TLineaTecleada& l : lineas) esperado += ImporteLinea(l);
        if (comp.Variable(QStringLiteral("SumaImportes")) != esperado) return "the running sum differs from the lines typed";
        return {};
    } catch (const EkxBase& e) {
        // This handler stands before the general one because it can add the class name to the
        // message.
        return "the lines refused: " + (QString::fromLatin1(e.ClassName()) + u' ' + e.Message()).toStdString();
    } catch (const std::exception& e) {
        return "the lines refused: " + KxExceptionMessage(e).toStdString();
    }
}

std::string TeclearLineas(TBenchDatabase& db, const QString& albaran, const std::vector<TLineaTecleada>& lineas, std::vector<double>* posts)
{
    // The component lives for this call only and works on the database's own connection, so each
    // call opens the note afresh.
    purchases::TpcEdicionAlbaranesCompras comp(nullptr, db.conn.get());
    comp.AbrirAlbaran(Variant(albaran));
    return TeclearConReglas(comp, lineas, posts);
}

// Puts L-BENCH back as it was filled: no lines, supplier 1, no discount and the normal VAT regime,
// in case a run moved it to another supplier. The lines go first, so the header change has none
// left to affect.
void BorrarLineas(TkxConnection& c)
{
    RunInTransaction(c, [&] {
        c.ExecuteDirect(QStringLiteral("DELETE FROM AlbaranesComprasLin WHERE Empresa = 1 AND Numero = '%1'").arg(kAlbaranLineas));
        c.ExecuteDirect(QStringLiteral("UPDATE AlbaranesComprasCab SET ComProveedor = 1, FrarProveedor = 1, RegimenIVA = 0, DtoProveedor = 0 "
                                       "WHERE Empresa = 1 AND Numero = '%1'")
                            .arg(kAlbaranLineas));
    });
}

void InsertarLineas(TkxConnection& c)
{
    // Clearing first lets the function be called repeatedly without duplicate line numbers. It
    // commits on its own, so if the insert then fails the note stays empty.
    BorrarLineas(c);
    RunInTransaction(c, [&] {
        TkxBulkInserter lin(c, QStringLiteral("AlbaranesComprasLin"), ColumnasLinea());
        int i = 0;
        for (const TLineaTecleada& l : LineasATeclear()) lin.Add(ValoresLinea(kAlbaranLineas, l.Linea, ProductoTecleado(++i), l.Cajas, l.Lote));
        lin.Flush();
    });
}

// The function is moved into the list and called later, by RegistrarTodos.
TCasosAlbaranesCompras::TCasosAlbaranesCompras(std::function<void(TkxBackend)> registrar) { Registradores().push_back(std::move(registrar)); }

void TCasosAlbaranesCompras::RegistrarTodos(TkxBackend backend)
{
    // Runs in the order of construction. A registrar constructed during this loop would change the
    // vector being walked.
    for (const auto& r : Registradores()) r(backend);
}

} // namespace benchnotes
