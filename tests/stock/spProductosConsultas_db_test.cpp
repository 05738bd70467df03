// The stock and product readers and the components of the stock procedures
// on a real database, once per backend: the stock of a batch and what is
// left of it for a line being edited, the stock of a variant as the number
// of dimensions asks, the units pending on orders, the minimum stock, the
// cost of a batch (0 when its entries' quantities cancel out, where the
// division by their sum failed), a product's name, active warehouses, the
// last sale to a customer, a variant barcode's attributes, the sale cost
// and units of measure procedures, and the stock under filters summed from
// the movements (up to a date, of a batch, an expiry date, a variant), its
// filter values bound and a filter the parser refuses reported; a blank
// product never reaches the database.
#include "stock/qmProductos.h"
#include "stock/qmStock.h"
#include "stock/spProductos.h"
#include "stock/spStock.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxStop.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace stock;

namespace {

// Exercises the stock readers and calculators by writing known rows to a real database and
// comparing each answer with a figure worked out by hand. Rows go in through the fixture's SetUp
// and its movement helper, where an entry adds units and an exit takes them away. The readers then
// run on the fixture's connection, and decoy rows of another company, warehouse, date or batch
// would shift the total if a condition were lost. A derived fixture adds movements of one product
// for the calculator with filters. Many tests reuse one reader over a whole table of cases, so
// nothing may linger from the case before.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
// The parsed result is dereferenced at once, so the text must be a number that FromSqlText
// accepts. Starting from text keeps figures such as 1.6667 exact instead of passing them through a
// double.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// Holds the master rows and the insert helpers shared by the tests below. Movements are left to
// each test, so a test that needs stock has to create it.
class StockConsultas : public StockDatabase {
protected:
    // The base class goes first, then the library is registered, and the inserts come last because
    // they rely on the tables being there.
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        // ALM2 catches a reader that forgets the warehouse, OFF is the inactive one for the active
        // check, and company 2 has its own ALM so that a warehouse code alone does not identify a
        // row.
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'ALM2', 1), "
                            "(1, 'OFF', 0), (2, 'ALM', 1)"));
        // The marker %1 stands twice in the text and one arg call fills both, so P1 gets the name
        // 'Nombre P1'. The last cost starts at 0 and the sale cost test sets the values it needs.
        for (const char* producto : {"P1", "P2", "P3", "P4"})
            Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, UltimoCoste) VALUES (1, '%1', 'Nombre %1', 0)")
                     .arg(QLatin1String(producto)));
        // P1 and P3 exist in company 2 too under another name, so a name read from the wrong
        // company would come back as 'Otro'.
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, UltimoCoste) VALUES (2, 'P1', 'Otro', 0), "
                            "(2, 'P3', 'Otro', 0)"));
    }
    // An invalid date becomes the SQL word NULL, which lets a movement go without an expiry date
    // or a date. Valid ones are written by the connection's dialect, since the same test runs on
    // several backends.
    QString Fecha(const QDateTime& d) const
    {
        return d.isValid() ? conn->Dialect().DateTimeLiteral(d) : QStringLiteral("NULL");
    }
    // A null pointer gives NULL, while an empty string gives '' and so is a different value in the
    // table. The text is put between quotes as it is, so it must not contain an apostrophe.
    QString Texto(const char* text) const
    {
        return text ? QStringLiteral("'%1'").arg(QString::fromUtf8(text)) : QStringLiteral("NULL");
    }
    // The tests fill this with designated initialisers, which C++ requires in the order of
    // declaration, so moving a field breaks the calls that name it. The first four fields have no
    // default and must be given, since the insert uses them directly.
    struct TMov {
        const char* Producto;
        const char* Almacen;
        // 0 is an entry and 1 an exit: 12 units with 0 and 2 with 1 leave a stock of 10.
        int Tipo;
        // Goes into the statement unquoted as a number, so it may carry a sign: an entry of -0.3
        // is how a correction is written.
        const char* Unidades;
        const char* Lote = nullptr;
        QDateTime Caducidad = {};
        QDateTime Fecha = {};
        const char* Atributo1 = nullptr;
        const char* Atributo2 = nullptr;
        const char* Atributo3 = nullptr;
        const char* Precio = "0";
        const char* Cantidad = nullptr; // the units when not given
        int Origen = 0;
        // For a sale this is the customer's code, such as 43, which the last sale reader looks
        // for.
        int CodigoOrigen = 0;
        int Empresa = 1;
    };
    // Inserts one movement directly into the table, with the optional fields turned into NULL or
    // their defaults.
    void Mov(const TMov& m)
    {
        // Successive arg calls fill the lowest markers still left, so their order must follow the
        // column list: company takes %1, product and warehouse %2 and %3, the type %4, the next
        // nine values %5 to %13, and the two origin fields %14 and %15. A new column needs its
        // marker and its argument at the same position.
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, NumeroSerie, "
                            "FechaCaducidad, Fecha, Atributo1, Atributo2, Atributo3, PrecioNeto, Origen, CodigoOrigen) "
                            "VALUES (%1, '%2', '%3', %4, %5, %6, %7, %8, %9, %10, %11, %12, %13, %14, %15)")
                 .arg(m.Empresa)
                 .arg(QLatin1String(m.Producto), QLatin1String(m.Almacen))
                 .arg(m.Tipo)
                 .arg(QLatin1String(m.Unidades), QLatin1String(m.Cantidad ? m.Cantidad : m.Unidades), Texto(m.Lote),
                      Fecha(m.Caducidad), Fecha(m.Fecha), Texto(m.Atributo1), Texto(m.Atributo2), Texto(m.Atributo3),
                      QLatin1String(m.Precio))
                 .arg(m.Origen)
                 .arg(m.CodigoOrigen));
    }
};

// ------------------------------------------------------------ batches

TEST_F(StockConsultas, TheBatchStockGivesBackTheOldLineOnlyForTheSameBatchAndExpiryDate)
{
    // Batch LB expiring 31-01-2027: 10 units; the same batch expiring a
    // month later and another batch do not count.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "12", .Lote = "LB", .Caducidad = D(2027, 1, 31)});
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 1, .Unidades = "2", .Lote = "LB", .Caducidad = D(2027, 1, 31)});
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "7", .Lote = "LB", .Caducidad = D(2027, 2, 28)});
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "5", .Lote = "LC", .Caducidad = D(2027, 1, 31)});
    // Same batch and expiry date in the other warehouse: counting it would turn the expected 10
    // into 19.
    Mov({.Producto = "P1", .Almacen = "ALM2", .Tipo = 0, .Unidades = "9", .Lote = "LB", .Caducidad = D(2027, 1, 31)});
    TqzGetStockLote lote(nullptr, conn.get());
    EXPECT_EQ(lote.Execute(QStringLiteral("P1"), QStringLiteral("ALM"), D(2027, 1, 31), QStringLiteral("LB")), M("10"));
    EXPECT_EQ(lote.Execute(QStringLiteral("P1"), QStringLiteral("ALM"), D(2027, 2, 28), QStringLiteral("LB")), M("7"));
    // A batch with no movement at that expiry date gives 0, not an error.
    EXPECT_EQ(lote.Execute(QStringLiteral("P1"), QStringLiteral("ALM"), D(2027, 3, 31), QStringLiteral("LB")), M("0"));

    // Builds the line as it stood before the edit. Its fields decide whether its units are given
    // back to the stock.
    const auto anterior = [](const char* producto, const char* almacen, const char* lote, QDateTime caducidad,
                             const char* unidades) {
        TStrucStockPartida a;
        a.Producto = QString::fromLatin1(producto);
        a.Almacen = QString::fromLatin1(almacen);
        a.Lote = QString::fromLatin1(lote);
        a.FechaCaducidad = caducidad;
        a.Unidades = M(unidades);
        return a;
    };
    // The new line always takes 4 from a stock of 10. When the old line matches in product,
    // warehouse, batch and expiry date its 3 units come back first, 10 + 3 - 4 = 9; when one of
    // them differs the result is 10 - 4 = 6. For a blank product the subtraction must not happen,
    // or the answer would be -4.
    const struct {
        const char* Caso;
        const char* Producto;
        TStrucStockPartida Anterior;
        const char* Disponible;
    } casos[] = {
        {"the old line of another expiry date", "P1", anterior("P1", "ALM", "LB", D(2027, 2, 28), "3"), "6"},
        {"the old line of the same batch and date", "P1", anterior("P1", "ALM", "LB", D(2027, 1, 31), "3"), "9"},
        {"letter case ignored", "P1", anterior("p1", "alm", "lb", D(2027, 1, 31), "3"), "9"},
        {"another product", "P1", anterior("P2", "ALM", "LB", D(2027, 1, 31), "3"), "6"},
        {"another warehouse", "P1", anterior("P1", "ALM2", "LB", D(2027, 1, 31), "3"), "6"},
        {"another batch", "P1", anterior("P1", "ALM", "LC", D(2027, 1, 31), "3"), "6"},
        {"no old line", "P1", anterior("P1", "ALM", "LB", D(2027, 1, 31), "0"), "6"},
        {"a blank product gives 0, not minus the units", " ", anterior(" ", "ALM", "LB", D(2027, 1, 31), "3"), "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        EXPECT_EQ(lote.StockDisponible(QString::fromLatin1(c.Producto), QStringLiteral("ALM"), c.Anterior, M("4"),
                                       D(2027, 1, 31), QStringLiteral("LB")),
                  M(c.Disponible));
    }
}

TEST_F(StockConsultas, TheBatchCostIsTheEntriesPriceWeightedByQuantityAndZeroWhenTheyCancelOut)
{
    const QDateTime caduca = D(2027, 1, 31);
    // LA: 10 at 5 and 10 at 8 (in two warehouses); an exit does not count.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "10", .Lote = "LA", .Caducidad = caduca, .Precio = "5"});
    // (10 × 5 + 10 × 8) / 20 = 6.5, so the warehouse plays no part in a batch's cost.
    Mov({.Producto = "P1", .Almacen = "ALM2", .Tipo = 0, .Unidades = "10", .Lote = "LA", .Caducidad = caduca, .Precio = "8"});
    // The price of 99 makes a mistake visible: counted as an entry, this exit would raise the cost
    // from 6.5 to 25.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 1, .Unidades = "5", .Lote = "LA", .Caducidad = caduca, .Precio = "99"});
    // LQ: weighted by Cantidad (boxes), not by units: 1 box at 1, 2 at 2.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "12", .Lote = "LQ", .Caducidad = caduca, .Precio = "1",
         .Cantidad = "1"});
    // By Cantidad the cost is (1 × 1 + 2 × 2) / 3 = 1.6667 at four decimals. Weighted by units it
    // would be (12 × 1 + 6 × 2) / 18 = 1.3333, so the two weightings cannot be confused.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "6", .Lote = "LQ", .Caducidad = caduca, .Precio = "2",
         .Cantidad = "2"});
    // LZ: an entry and its correction: the quantities add up to 0.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "0.1", .Lote = "LZ", .Caducidad = caduca, .Precio = "4"});
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "0.2", .Lote = "LZ", .Caducidad = caduca, .Precio = "4"});
    // The figures are chosen with care: in binary floating point 0.1 + 0.2 - 0.3 is about 5.6e-17
    // and not 0, so a sum made that way would slip past a plain comparison with 0 and still be
    // used as the divisor.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "-0.3", .Lote = "LZ", .Caducidad = caduca, .Precio = "4"});
    // Another company's batch of the same name.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 0, .Unidades = "10", .Lote = "LA", .Caducidad = caduca, .Precio = "50",
         .Empresa = 2});

    // The reader is given no company in its call, yet it must keep to company 1: with company 2's
    // ten units at 50 the cost of LA would be 630 / 30 = 21.
    TqzGetCosteLote coste(nullptr, conn.get());
    const struct {
        const char* Producto;
        const char* Lote;
        QDateTime Caducidad;
        const char* Coste;
    } casos[] = {
        {"P1", "LA", caduca, "6.5"},
        {"P1", "LQ", caduca, "1.6667"},
        {"P1", "LZ", caduca, "0"},          // no division by a sum of 0
        {"P1", "LA", D(2027, 2, 28), "0"},  // no entries of that date
        {"P2", "LA", caduca, "0"},
        {"", "LA", caduca, "0"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.Producto), QLatin1String(c.Lote)).toStdString());
        EXPECT_EQ(coste.Execute(QString::fromLatin1(c.Producto), c.Caducidad, QString::fromLatin1(c.Lote)), M(c.Coste));
    }
}

// ------------------------------------------------------------ variants

TEST_F(StockConsultas, TheVariantStockFiltersOnAsManyAttributesAsTheDimensions)
{
    // In ALM the red variants add up to 5 + 3 - 1 = 7, and those of size S to 5 - 1 = 4.
    Mov({.Producto = "P2", .Almacen = "ALM", .Tipo = 0, .Unidades = "5", .Atributo1 = "ROJO", .Atributo2 = "S", .Atributo3 = "A"});
    Mov({.Producto = "P2", .Almacen = "ALM", .Tipo = 0, .Unidades = "3", .Atributo1 = "ROJO", .Atributo2 = "M", .Atributo3 = "A"});
    // Leaves ROJO, S, B with an exit and no entry, so its stock is -1 and must be reported as
    // such, not raised to 0.
    Mov({.Producto = "P2", .Almacen = "ALM", .Tipo = 1, .Unidades = "1", .Atributo1 = "ROJO", .Atributo2 = "S", .Atributo3 = "B"});
    Mov({.Producto = "P2", .Almacen = "ALM", .Tipo = 0, .Unidades = "2", .Atributo1 = "AZUL", .Atributo2 = "S", .Atributo3 = "A"});
    Mov({.Producto = "P2", .Almacen = "ALM2", .Tipo = 0, .Unidades = "40", .Atributo1 = "ROJO", .Atributo2 = "S", .Atributo3 = "A"});
    // One reader serves all the cases, whose dimensions go 2, 1, 3, 3, 7, 1, so its statement has
    // to change in both directions between calls.
    TqzGetStockVariante variante(nullptr, conn.get());
    const struct {
        int Dimensiones;
        const char* A1;
        const char* A2;
        const char* A3;
        const char* Stock;
        // Tell whether the statement may mention the second and third attributes. The stock alone
        // would not show an attribute that is present in the text but happens to change nothing.
        bool ConAtributo2, ConAtributo3;
    } casos[] = {
        {2, "ROJO", "S", "", "4", true, false},    // attribute 3 not asked: A and B
        {1, "ROJO", "XX", "YY", "7", false, false}, // the text made again without attribute 2
        {3, "ROJO", "S", "A", "5", true, true},
        {3, "ROJO", "S", "B", "-1", true, true},
        {7, "ROJO", "S", "A", "5", true, true},     // above 3 counts as 3
        {1, "VERDE", "", "", "0", false, false},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Dimensiones);
        EXPECT_EQ(variante.Execute(1, QStringLiteral("P2"), QStringLiteral("ALM"), QString::fromLatin1(c.A1),
                                   QString::fromLatin1(c.A2), QString::fromLatin1(c.A3), c.Dimensiones),
                  M(c.Stock));
        // The reader keeps the capped number, so after asking for 7 it answers 3.
        EXPECT_EQ(variante.Dimensiones(), std::min(c.Dimensiones, 3));
        const QString sql = variante.Query()->SQLText();
        EXPECT_EQ(sql.contains(QStringLiteral("Atributo2")), c.ConAtributo2) << sql.toStdString();
        EXPECT_EQ(sql.contains(QStringLiteral("Atributo3")), c.ConAtributo3) << sql.toStdString();
    }
    // A blank product is answered before the dimensions are looked at, which is why 0 dimensions
    // raise nothing here but do with product P2 just below.
    EXPECT_EQ(variante.Execute(1, QString(), QStringLiteral("ALM"), QString(), QString(), QString(), 0), Money());
    try {
        variante.Execute(1, QStringLiteral("P2"), QStringLiteral("ALM"), QStringLiteral("ROJO"), QString(), QString(), 0);
        ADD_FAILURE() << "no dimensions accepted";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("TqzGetStockVariante: Número de Variantes Incorrectas"));
    }
}

// ------------------------------------------------------------ pending, minimum, names, warehouses, sales

TEST_F(StockConsultas, ThePendingUnitsAreSummedFromTheirViewsRows)
{
    // The areas of the orders give these views their rows; here a table of
    // the view's name stands in for them.
    for (const char* vista : {"VistaProductosPdtServir", "VistaProductosPdtRecibir"}) {
        // The view has to go first because a table cannot take a name that a view still holds.
        Exec(QStringLiteral("DROP VIEW %1").arg(QLatin1String(vista)));
        Exec(QStringLiteral("CREATE TABLE %1 (Empresa SMALLINT, Almacen VARCHAR(12), Producto VARCHAR(20), Unidades NUMERIC(19,4))")
                 .arg(QLatin1String(vista)));
    }
    // The wanted rows give 3 + 2.5 = 5.5. Each row of 100 differs from them in a single column,
    // warehouse, company or product, so the size of a wrong total points to a lost condition. The
    // values name no columns and must follow the order of the table made above.
    Exec(QStringLiteral("INSERT INTO VistaProductosPdtServir VALUES (1, 'ALM', 'P1', 3), (1, 'ALM', 'P1', 2.5), "
                        "(1, 'ALM2', 'P1', 100), (2, 'ALM', 'P1', 100), (1, 'ALM', 'P2', 100)"));
    Exec(QStringLiteral("INSERT INTO VistaProductosPdtRecibir VALUES (1, 'ALM', 'P1', 7), (1, 'ALM2', 'P1', 100)"));
    TqzGetStockPdtServir servir(nullptr, conn.get());
    TqzGetStockPdtRecibir recibir(nullptr, conn.get());
    EXPECT_EQ(servir.Execute(1, QStringLiteral("P1"), QStringLiteral("ALM")), M("5.5"));
    EXPECT_EQ(recibir.Execute(1, QStringLiteral("P1"), QStringLiteral("ALM")), M("7"));
    // With no rows the SQL sum is NULL, and the reader must turn it into 0.
    EXPECT_EQ(recibir.Execute(1, QStringLiteral("P3"), QStringLiteral("ALM")), M("0"));
}

TEST_F(StockConsultas, MinimumStockNameActiveWarehouseAndLastSale)
{
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (1, 'P1', 'ALM', 4.5), "
                        "(2, 'P1', 'ALM', 9)"));
    TqzGetStockMinimo minimo(nullptr, conn.get());
    EXPECT_EQ(minimo.Execute(1, QStringLiteral("P1"), QStringLiteral("ALM")), M("4.5"));
    EXPECT_EQ(minimo.Execute(2, QStringLiteral("P1"), QStringLiteral("ALM")), M("9"));
    // A product with no row for the warehouse has a minimum of 0.
    EXPECT_EQ(minimo.Execute(1, QStringLiteral("P1"), QStringLiteral("ALM2")), M("0"));

    TqzGetNombreProducto nombre(nullptr, conn.get());
    EXPECT_EQ(nombre.Execute(QStringLiteral("P1")), QStringLiteral("Nombre P1"));
    EXPECT_EQ(nombre.Execute(QStringLiteral("PX")), QString());

    TqzAlmacenActivo almacen(nullptr, conn.get());
    // Only a stored row marked inactive refuses: an unknown code and an empty one both count as
    // active.
    const struct {
        const char* Almacen;
        bool Activo;
    } almacenes[] = {{"ALM", true}, {"OFF", false}, {"NOEXISTE", true}, {"", true}};
    for (const auto& a : almacenes) {
        SCOPED_TRACE(a.Almacen);
        EXPECT_EQ(almacen.IsActivo(QString::fromLatin1(a.Almacen)), a.Activo);
    }
    // CheckActivo gives the same verdict as IsActivo but raises it, with the warehouse's code in
    // the message.
    EXPECT_NO_THROW(almacen.CheckActivo(QStringLiteral("ALM")));
    try {
        almacen.CheckActivo(QStringLiteral("OFF"));
        ADD_FAILURE() << "an inactive warehouse accepted";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Almacén Inactivo. \r\n\r\nNo se permiten movimientos de Compra, Venta y "
                                              "Producción en el Almacén: OFF."));
    }

    // Sales (Origen 5) to customer 43, one to 44, and another origin.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 1, .Unidades = "1", .Fecha = D(2026, 3, 1), .Origen = 5, .CodigoOrigen = 43});
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 1, .Unidades = "1", .Fecha = D(2026, 5, 2), .Origen = 5, .CodigoOrigen = 43});
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 1, .Unidades = "1", .Fecha = D(2026, 6, 1), .Origen = 5, .CodigoOrigen = 44});
    // Dated after the sales to customer 43, so it would win with 01-07-2026 if the origin were not
    // part of the condition.
    Mov({.Producto = "P1", .Almacen = "ALM", .Tipo = 1, .Unidades = "1", .Fecha = D(2026, 7, 1), .Origen = 1, .CodigoOrigen = 43});
    TqzGetFechaUltimaVentaProductoCliente venta(nullptr, conn.get());
    EXPECT_EQ(venta.Execute(1, QStringLiteral("P1"), 43), D(2026, 5, 2));
    EXPECT_EQ(venta.Execute(1, QStringLiteral("P1"), 44), D(2026, 6, 1));
    // No sale gives an invalid date, so callers must test isValid before using it.
    EXPECT_FALSE(venta.Execute(1, QStringLiteral("P1"), 99).isValid());
    EXPECT_FALSE(venta.Execute(2, QStringLiteral("P1"), 43).isValid());
}

TEST_F(StockConsultas, AVariantBarcodeGivesItsAttributesUpToTheFirstEmptyPart)
{
    // P1 gets the same barcode as the variant of P4 inserted next, which sets up the clash that
    // the last case resolves.
    Exec(QStringLiteral("UPDATE Productos SET CodBarras = '8400000000001' WHERE Empresa = 1 AND Codigo = 'P1'"));
    // The key holds the attributes separated by colons. In 'ROJO::A' the second part is empty, so
    // reading stops there and the A is dropped instead of moving up or staying third.
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, CodBarras) VALUES "
                        "(1, 'P2', 'ROJO:S:A', '8400000000002'), (1, 'P3', 'ROJO::A', '8400000000003'), "
                        "(1, 'P4', 'AZUL:M', '8400000000001')"));
    // The results stay in this object until the next search. The last case follows one that found
    // ROJO, so it also shows that old attributes are cleared.
    TqzBuscarPorEAN ean(nullptr, conn.get());
    const struct {
        const char* Codigo;
        QStringList Resultado; // product, attributes 1 to 3
    } casos[] = {
        {"8400000000002", {"P2", "ROJO", "S", "A"}},
        {"8400000000003", {"P3", "ROJO", "", ""}},
        {"8400000000001", {"P1", "", "", ""}}, // the product's own barcode wins
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Codigo);
        ASSERT_TRUE(ean.Buscar(QString::fromLatin1(c.Codigo)));
        EXPECT_EQ((QStringList{ean.Producto(), ean.Atributo1(), ean.Atributo2(), ean.Atributo3()}), c.Resultado);
    }
}

// A blank product (or warehouse, for the warehouse check) gives the empty
// answer on a connection that could not run a statement at all.
TEST_F(StockConsultas, ABlankProductNeverReachesTheDatabase)
{
    // SQLite creates a missing file but not missing folders, so this connection cannot be opened
    // and a statement sent through it fails. It is SQLite whichever backend the rest of the test
    // run uses.
    TkxConnection muerta;
    muerta.SetBackend(TkxBackend::SQLite);
    muerta.SetDatabase(QStringLiteral("/no/existe/ninguna/base.db"));
    // Two spaces and not an empty string: a code made of blanks alone must count as no code.
    const QString blank = QStringLiteral("  ");
    const QString a = QStringLiteral("ALM");
    TqzGetStock stock(nullptr, &muerta);
    TqzGetStockLote lote(nullptr, &muerta);
    TqzGetStockVariante variante(nullptr, &muerta);
    TqzGetStockPdtRecibir recibir(nullptr, &muerta);
    TqzGetStockPdtServir servir(nullptr, &muerta);
    TqzGetStockMinimo minimo(nullptr, &muerta);
    TqzGetCosteLote coste(nullptr, &muerta);
    TqzGetNombreProducto nombre(nullptr, &muerta);
    TqzAlmacenActivo almacen(nullptr, &muerta);
    TqzGetFechaUltimaVentaProductoCliente venta(nullptr, &muerta);
    // Brings readers with different parameters and results down to one question, whether the
    // answer was the empty one. The lambdas hold references to the readers above, which must
    // outlive this list. For the warehouse check the empty answer is true, since no warehouse
    // counts as active.
    const std::vector<std::pair<const char*, std::function<bool(const QString&)>>> lectores = {
        {"TqzGetStock", [&](const QString& p) { return stock.Execute(1, p, a).IsZero(); }},
        {"TqzGetStockLote", [&](const QString& p) { return lote.Execute(p, a, D(2027, 1, 1), a).IsZero(); }},
        {"TqzGetStockVariante", [&](const QString& p) { return variante.Execute(1, p, a, a, a, a, 3).IsZero(); }},
        {"TqzGetStockPdtRecibir", [&](const QString& p) { return recibir.Execute(1, p, a).IsZero(); }},
        {"TqzGetStockPdtServir", [&](const QString& p) { return servir.Execute(1, p, a).IsZero(); }},
        {"TqzGetStockMinimo", [&](const QString& p) { return minimo.Execute(1, p, a).IsZero(); }},
        {"TqzGetCosteLote", [&](const QString& p) { return coste.Execute(p, D(2027, 1, 1), a).IsZero(); }},
        {"TqzGetNombreProducto", [&](const QString& p) { return nombre.Execute(p).isEmpty(); }},
        {"TqzAlmacenActivo", [&](const QString& p) { return almacen.IsActivo(p); }},
        {"TqzGetFechaUltimaVentaProductoCliente", [&](const QString& p) { return !venta.Execute(1, p, 43).isValid(); }},
    };
    for (const auto& [nombreLector, lee] : lectores) {
        SCOPED_TRACE(nombreLector);
        // Passing without an exception shows that no statement was sent. The call after it must
        // fail, which proves that the connection is really unusable and the first result not a
        // coincidence.
        EXPECT_TRUE(lee(blank));
        // The same reader with a code does go to the database.
        EXPECT_ANY_THROW(lee(QStringLiteral("P1")));
    }
}

// ------------------------------------------------------------ procedures

TEST_F(StockConsultas, TheSaleCostIsTheAverageCostElseTheLastCostAsAbsoluteValues)
{
    Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 4.5 WHERE Empresa = 1 AND Codigo = 'P1'"));
    Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = -2.5 WHERE Empresa = 1 AND Codigo = 'P2'"));
    Exec(QStringLiteral("UPDATE Productos SET UltimoCoste = 7 WHERE Empresa = 1 AND Codigo = 'P3'"));
    // An average of 0 counts as none, so P2 falls back to its last cost of -2.5 and gives 2.5. A
    // negative average still counts: P3 gives 2 and not its last cost of 7. P1 has an average in
    // ALM alone, so ALM2 falls back to 4.5.
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES (1, 'P1', 'ALM', 3.25), "
                        "(1, 'P2', 'ALM', 0), (1, 'P3', 'ALM', -2)"));
    TspGetCosteVenta coste(nullptr, conn.get());
    const struct {
        const char* Producto;
        const char* Almacen;
        const char* Coste;
    } casos[] = {
        {"P1", "ALM", "3.25"}, // the average cost first
        {"P2", "ALM", "2.5"},  // no average: the last cost, made positive
        {"P3", "ALM", "2"},    // a negative average made positive
        {"P1", "ALM2", "4.5"}, // no row in the warehouse: the last cost
        {"PX", "ALM", "0"},    // no such product
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.Producto), QLatin1String(c.Almacen)).toStdString());
        EXPECT_EQ(coste.Execute(1, QString::fromLatin1(c.Producto), QString::fromLatin1(c.Almacen)), M(c.Coste));
    }
}

TEST_F(StockConsultas, UnitsOfMeasureRecalculationsAndTheProductionOrderCall)
{
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES "
                        "(1, 'P1', 'CAJA', 12), (1, 'P1', 'MEDIA', 0.5)"));
    TspGetUnidadesPorMedida unidades(nullptr, conn.get());
    EXPECT_EQ(unidades.Execute(1, QStringLiteral("P1"), QStringLiteral("CAJA")), M("12"));
    EXPECT_EQ(unidades.Execute(1, QStringLiteral("P1"), QStringLiteral("MEDIA")), M("0.5"));
    // A unit that is not defined for the product gives 0, not 1, so a caller that multiplies or
    // divides by it must allow for that.
    EXPECT_EQ(unidades.Execute(1, QStringLiteral("P1"), QStringLiteral("PALE")), M("0"));

    // Without a connection: one of its own, on the program's database.
    const TkxConnectionSettings settings = DBSettings();
    // This changes settings shared by the whole program, so the copy taken above is put back once
    // the components that depend on them are gone.
    KxPointSettingsAtTestDatabase(db);
    {
        TspGetUnidadesPorMedida propia;
        // Without this check the next result could come from the fixture's connection and prove
        // nothing about the component's own.
        EXPECT_NE(propia.Connection(), conn.get());
        EXPECT_EQ(propia.Execute(1, QStringLiteral("P1"), QStringLiteral("CAJA")), M("12"));

        TspRecalcularStocksYCostes todos(nullptr, conn.get());
        TspRecalcularStocksYCostesPdtes pendientes;
        // The timeout is already 0 before Execute is called, on the connection passed in as well
        // as on the component's own.
        EXPECT_EQ(conn->CommandTimeout(), 0);
        EXPECT_EQ(pendientes.Connection()->CommandTimeout(), 0);
        // The cast gives both pointers one type, which the braced list needs. Both variants then
        // run through the same base class calls, with the company set before Execute.
        for (TspRecalcularStocksYCostes* recalculo : {&todos, static_cast<TspRecalcularStocksYCostes*>(&pendientes)}) {
            recalculo->Empresa = 1;
            EXPECT_TRUE(recalculo->Execute());
        }
    }
    // Comes after the inner block, so the components with their own connections are destroyed
    // before the settings change back.
    DBSettings() = settings;

    // The component is only built and its connection compared; the procedure itself is not run
    // here.
    TspCambiarEstadoOP estado(nullptr, conn.get());
    EXPECT_EQ(estado.Proc().Connection(), conn.get());
}

// ------------------------------------------------------------ stock under filters

class CalcularStock : public StockConsultas {
protected:
    // For P3 in ALM the rows give 10 - 3 + 5 - 1 = 11, of which red is 7 and blue, all of it batch
    // L1, is 4. Each movement falls in a different month, so that a date limit cuts between them.
    void SetUp() override
    {
        StockConsultas::SetUp();
        Mov({.Producto = "P3", .Almacen = "ALM", .Tipo = 0, .Unidades = "10", .Fecha = D(2026, 1, 10), .Atributo1 = "ROJO",
             .Atributo2 = "S"});
        Mov({.Producto = "P3", .Almacen = "ALM", .Tipo = 1, .Unidades = "3", .Fecha = D(2026, 2, 10), .Atributo1 = "ROJO",
             .Atributo2 = "S"});
        Mov({.Producto = "P3", .Almacen = "ALM", .Tipo = 0, .Unidades = "5", .Lote = "L1", .Caducidad = D(2027, 1, 1),
             .Fecha = D(2026, 3, 10), .Atributo1 = "AZUL", .Atributo2 = "S"});
        Mov({.Producto = "P3", .Almacen = "ALM", .Tipo = 1, .Unidades = "1", .Lote = "L1", .Caducidad = D(2027, 1, 1),
             .Fecha = D(2026, 4, 10), .Atributo1 = "AZUL", .Atributo2 = "S"});
        // This row and the next are dated inside the January range, so a lost warehouse or company
        // condition shows even in the cases limited by date: 110 or 60 in place of 10.
        Mov({.Producto = "P3", .Almacen = "ALM2", .Tipo = 0, .Unidades = "100", .Fecha = D(2026, 1, 15)});
        Mov({.Producto = "P3", .Almacen = "ALM", .Tipo = 0, .Unidades = "50", .Fecha = D(2026, 1, 15), .Empresa = 2});
    }
};

TEST_F(CalcularStock, TheStockUnderFiltersIsSummedFromTheMovements)
{
    // Product and warehouse are set once for the whole table, while the filters, dimensions and
    // attributes are set again for each case.
    TqpCalcularStock calculo(nullptr, conn.get());
    calculo.Producto = QStringLiteral("P3");
    calculo.Almacen = QStringLiteral("ALM");
    // Dates are written day-month-year, and two dots make a range that may lack its start. Up to
    // 10-03-2026 gives 10 - 3 + 5 = 12, with the entry of that same day included; from February to
    // March gives -3 + 5 = 2.
    const struct {
        const char* Caso;
        const char* Fecha;
        const char* Lote;
        const char* Caducidad;
        int Dimensiones;
        const char* A1;
        const char* A2;
        const char* Stock;
    } casos[] = {
        {"no filter", "", "", "", 0, "", "", "11"},
        {"up to a date", "..31-01-2026", "", "", 0, "", "", "10"},
        {"up to and including the day", "..10-03-2026", "", "", 0, "", "", "12"},
        {"between two dates", "01-02-2026..31-03-2026", "", "", 0, "", "", "2"},
        {"a batch", "", "L1", "", 0, "", "", "4"},
        {"an expiry date", "", "", "01-01-2027", 0, "", "", "4"},
        {"one attribute", "", "", "", 1, "ROJO", "", "7"},
        {"two attributes", "", "", "", 2, "AZUL", "S", "4"},
        {"no such variant", "", "", "", 1, "VERDE", "", "0"},
        {"a date and a variant", "..31-03-2026", "", "", 1, "AZUL", "", "5"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        // Empty text removes a filter, so setting them all each time keeps the date of one case
        // from limiting the next.
        calculo.SetFiltroFecha(QString::fromLatin1(c.Fecha));
        calculo.SetFiltroLote(QString::fromLatin1(c.Lote));
        calculo.SetFiltroFechaCaducidad(QString::fromLatin1(c.Caducidad));
        calculo.SetDimVariantes(c.Dimensiones);
        calculo.Atributo1 = QString::fromLatin1(c.A1);
        calculo.Atributo2 = QString::fromLatin1(c.A2);
        calculo.Calcular();
        EXPECT_EQ(calculo.GetStock(), M(c.Stock));
        // The filters' values travel as parameters, never in the text.
        const QString sql = calculo.SQLText();
        // The years appear in this test's filter values alone, so finding one in the statement
        // would mean a date had been written into it.
        EXPECT_FALSE(sql.contains(QStringLiteral("2026")) || sql.contains(QStringLiteral("2027")) ||
                     sql.contains(QStringLiteral("'L1'")))
            << sql.toStdString();
    }
}

TEST_F(CalcularStock, AFilterTheParserRefusesIsReportedAndNothingIsSent)
{
    TqpCalcularStock calculo(nullptr, conn.get());
    calculo.Producto = QStringLiteral("P3");
    calculo.Almacen = QStringLiteral("ALM");
    // Month 13 and the trailing letter make this text impossible to read as a date.
    calculo.SetFiltroFecha(QStringLiteral("..31-13-2026x"));
    try {
        calculo.Calcular();
        ADD_FAILURE() << "a refused filter ran: " << calculo.SQLText().toStdString();
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Filtro "))) << e.Message().toStdString();
    }
    // The refused filter must not leave an empty pair of brackets behind in the statement, which
    // would not be valid SQL.
    EXPECT_FALSE(calculo.SQLText().contains(QStringLiteral("( )")));
    // Mended, the calculator runs again.
    calculo.SetFiltroFecha(QStringLiteral("..31-01-2026"));
    // Uses the same object on purpose: a refusal must not stick, and replacing the filter is
    // enough to get the January stock of 10.
    calculo.Calcular();
    EXPECT_EQ(calculo.GetStock(), M("10"));
}

} // namespace
