// The stock calculators that walk the movements, and the batch queries, on
// a real database, once per backend: the valued stock of a product at its
// average cost (restarted when the stock had run out) or its last cost,
// its stock-outs, the raise of its units by a percentage and its values
// with a negative stock; the stock-outs of a period; a history longer than
// one reading of the cursor; the filters' refusal; the batches available
// in expiry order, whether a batch is blocked, and the products of
// restricted access. The expected figures are worked out by hand below.
#include "stock/qmProductos.h"
#include "stock/stockLibrary.h"
#include "stockDatabase.h"

#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

// Midnight on the day, with no time part, so movements given the same day tie on Fecha and their
// order has to come from something else.
QDateTime D(int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); }
// Exact decimal from text, so no expected figure passes through floating point. The parse result
// is dereferenced unchecked, so the text must be a valid number with a decimal point.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// A movement: on a day of January 2026 unless a date is given.
struct TMov {
    // Dia is read only when Fecha is not valid. The rows that carry a full date put 0 here.
    int Dia;
    // 0 is an entry and 1 an exit. The units keep their own sign, so an entry of "-2" is possible
    // and lowers the entries' total.
    int Tipo;
    const char* Unidades;
    const char* Precio = "0";
    const char* Almacen = "ALM";
    // A null pointer is stored as NULL and "" as an empty string, two different ways of having no
    // batch. The batch test uses both.
    const char* Lote = nullptr;
    QDateTime Caducidad = {};
    QDateTime Fecha = {};
};

// Creates the warehouses and writes products and movements through the test's connection. The
// calculators are built without a connection and find the database through the global settings,
// which this fixture redirects for the length of each test. The batch and restricted-product
// queries are handed the test's connection instead.
class StockCalculadores : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        RegisterLibraries({&stock::Library()});
        // The calculators read through connections of their own.
        savedSettings = DBSettings();
        // Must come after the copy just above. The other way round, the copy would hold the test
        // database's settings and TearDown would have nothing older to put back.
        KxPointSettingsAtTestDatabase(db);
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Activo) VALUES (1, 'ALM', 1), (1, 'TPV', 1), (1, 'OFF', 0)"));
    }
    void TearDown() override
    {
        // The settings are global to the process, so they are put back once the base has finished.
        // Otherwise the next test would start with settings aimed at this test's database.
        StockDatabase::TearDown();
        DBSettings() = savedSettings;
    }
    TkxConnectionSettings savedSettings;
    // Company 1 and unrestricted unless told otherwise. The code goes into the SQL text between
    // quotes, unescaped, so it may not contain an apostrophe.
    void Producto(const QString& codigo, int restringido = 0, int empresa = 1)
    {
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, AccesoRestringido) VALUES (%1, '%2', 'P', %3)")
                 .arg(empresa)
                 .arg(codigo)
                 .arg(restringido));
    }
    // The date is written by the backend's own dialect, since the same tests run on more than one.
    // An invalid date becomes an unquoted NULL, which is how a movement without expiry is stored.
    QString Literal(const QDateTime& d) const
    {
        return d.isValid() ? conn->Dialect().DateTimeLiteral(d) : QStringLiteral("NULL");
    }
    // The product and its movements, in the order given (the database
    // numbers them so).
    void Movimientos(const QString& producto, const std::vector<TMov>& movs)
    {
        // Makes the product itself, so a test calls this once per code and does not call Producto
        // for the same code beforehand.
        Producto(producto);
        for (const TMov& m : movs) {
            const QDateTime fecha = m.Fecha.isValid() ? m.Fecha : D(2026, 1, m.Dia);
            // Each arg call fills the lowest placeholders still left: first %1 and %2, then the
            // type in %3, then %4 to %8 together. Changing the order of the calls would shift
            // values into the wrong columns. %4 appears twice, so Unidades and Cantidad are always
            // equal here.
            Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, PrecioNeto, "
                                "Fecha, NumeroSerie, FechaCaducidad) VALUES (1, '%1', '%2', %3, %4, %4, %5, %6, %7, %8)")
                     .arg(producto, QLatin1String(m.Almacen))
                     .arg(m.Tipo)
                     .arg(QLatin1String(m.Unidades), QLatin1String(m.Precio), Literal(fecha),
                          m.Lote ? QStringLiteral("'%1'").arg(QLatin1String(m.Lote)) : QStringLiteral("NULL"),
                          Literal(m.Caducidad)));
        }
    }
};

// ------------------------------------------------------------ valued stock

TEST_F(StockCalculadores, TheValuedStockFollowsTheMovementsInDateOrder)
{
    // Worked figures: two entries give (10 × 5 + 10 × 8) / 20 = 6.5. With 9.5 of 10 gone, 0.5 is
    // left, below 1, so the next entry's price 8 becomes the cost. Unequal parts give (3 × 1 + 4 ×
    // 2) / 7 = 1.5714. On one date the exit is inserted first, yet the stock must run 5, 0 and
    // count one stock-out; in insertion order it would run -5, 0 and count two. Exit 2, entries 1
    // and 4 run -2, -1, 3: two stock-outs, and the cost restarts at 5.
    const struct {
        const char* Caso;
        std::vector<TMov> Movs;
        TqmProductoStockValorado::TValorarA ValorarA;
        const char* Entradas;
        const char* Salidas;
        const char* Coste;
        int Roturas;
    } casos[] = {
        {"two entries: their average", {{1, 0, "10", "5"}, {2, 0, "10", "8"}}, TqmProductoStockValorado::kCosteMedio,
         "20", "0", "6.5", 0},
        {"an exit of all: stock 0, one stock-out",
         {{1, 0, "10", "5"}, {2, 0, "10", "8"}, {3, 1, "20"}}, TqmProductoStockValorado::kCosteMedio, "20", "20", "6.5", 1},
        {"an entry after the stock ran out starts the average again",
         {{1, 0, "10", "5"}, {2, 0, "10", "8"}, {3, 1, "20"}, {4, 0, "4", "9"}}, TqmProductoStockValorado::kCosteMedio,
         "24", "20", "9", 1},
        {"a stock below 1 before an entry starts it again too",
         {{1, 0, "10", "5"}, {2, 1, "9.5"}, {3, 0, "10", "8"}}, TqmProductoStockValorado::kCosteMedio, "20", "9.5", "8", 0},
        {"an average of unequal parts to four decimals",
         {{1, 0, "3", "1"}, {2, 0, "4", "2"}}, TqmProductoStockValorado::kCosteMedio, "7", "0", "1.5714", 0},
        {"on one date the entries come before the exits",
         {{5, 1, "5"}, {5, 0, "5", "4"}}, TqmProductoStockValorado::kCosteMedio, "5", "5", "4", 1},
        {"a stock-out for each movement at or below 0",
         {{1, 1, "2"}, {2, 0, "1", "3"}, {3, 0, "4", "5"}}, TqmProductoStockValorado::kCosteMedio, "5", "2", "5", 2},
        {"the last cost: the last entry of positive units",
         {{1, 0, "10", "5"}, {2, 0, "5", "7"}, {3, 1, "3", "99"}, {4, 0, "-2", "99"}},
         TqmProductoStockValorado::kCosteUltimo, "13", "3", "7", 0},
    };
    // One calculator serves all the cases, so Calcular has to start its totals, cost and
    // stock-outs afresh each time. Anything left over from one product would show up in the next.
    TqmProductoStockValorado valorado;
    int n = 0;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Caso);
        // A fresh code per case (V1, V2...) keeps the movements of one case out of the sums of
        // another, as they all stay in the same database.
        const QString producto = QStringLiteral("V%1").arg(++n);
        Movimientos(producto, c.Movs);
        valorado.Producto = producto;
        valorado.ValorarA = c.ValorarA;
        valorado.Calcular();
        EXPECT_EQ(valorado.Entradas, M(c.Entradas));
        EXPECT_EQ(valorado.Salidas, M(c.Salidas));
        EXPECT_EQ(valorado.Coste, M(c.Coste));
        EXPECT_EQ(valorado.RoturasStock, c.Roturas);
    }
}

TEST_F(StockCalculadores, TheStockIsRaisedByThePercentageAndValuedOnlyWhenNotNegative)
{
    // The raise applies to entries and exits alike, and depends on the stock left. With 16 left,
    // 20 becomes 22 and 4 becomes 4.4, kept whole as 4. With 2 left, 2.5 becomes 2.75 while 0.5,
    // being below 1, is not touched. With 4 in and 4 out nothing is left, and both stay at 4.
    const struct {
        const char* Caso;
        std::vector<TMov> Movs;
        const char* Porcentaje;
        const char* Entradas;
        const char* Salidas;
    } ajustes[] = {
        {"whole figures stay whole", {{1, 0, "20", "1"}, {2, 1, "4"}}, "10", "22", "4"},
        {"a figure with decimals to four decimals; below 1 as it is", {{1, 0, "2.5", "1"}, {2, 1, "0.5"}}, "10", "2.75",
         "0.5"},
        {"no stock left: nothing raised", {{1, 0, "4", "1"}, {2, 1, "4"}}, "10", "4", "4"},
        {"no percentage", {{1, 0, "20", "1"}, {2, 1, "4"}}, "0", "20", "4"},
    };
    TqmProductoStockValorado valorado;
    int n = 0;
    for (const auto& c : ajustes) {
        SCOPED_TRACE(c.Caso);
        const QString producto = QStringLiteral("A%1").arg(++n);
        Movimientos(producto, c.Movs);
        valorado.Producto = producto;
        valorado.PorcAjusteStock = M(c.Porcentaje);
        valorado.Calcular();
        EXPECT_EQ(valorado.Entradas, M(c.Entradas));
        EXPECT_EQ(valorado.Salidas, M(c.Salidas));
    }

    // 2 in at 3, 5 out: stock -3 at cost 3.
    Movimientos(QStringLiteral("NEG"), {{1, 0, "2", "3"}, {2, 1, "5"}});
    valorado.Producto = QStringLiteral("NEG");
    // Clears the percentage explicitly, so that the figures below don't hang on which row comes
    // last in the table above.
    valorado.PorcAjusteStock = Money();
    valorado.Calcular();
    EXPECT_EQ(valorado.Stock(), M("-3"));
    // With a negative stock all three values are zero, the entries' and exits' too, and not just
    // the value of the stock.
    EXPECT_EQ((std::vector<Money>{valorado.ValorStock(), valorado.ValorEntradas(), valorado.ValorSalidas()}),
              (std::vector<Money>{Money(), Money(), Money()}));
    // Set after Calcular and with no second run: the values are worked out when asked for, from
    // the totals and cost already held. At cost 3 they are -3 × 3, 2 × 3 and 5 × 3.
    valorado.ValorarNegativos = true;
    EXPECT_EQ((std::vector<Money>{valorado.ValorStock(), valorado.ValorEntradas(), valorado.ValorSalidas()}),
              (std::vector<Money>{M("-9"), M("6"), M("15")}));
}

TEST_F(StockCalculadores, TheValuedStockTakesItsDateAndWarehouseFilters)
{
    Movimientos(QStringLiteral("F1"), {{1, 0, "10", "5"}, {2, 0, "10", "8"}, {3, 1, "20"}, {4, 0, "4", "9"},
                                       {5, 0, "6", "1", "TPV"}});
    // ValorarA is left at its default, which the first case shows to be the average cost: the last
    // cost would give 1 there, not 4.2.
    TqmProductoStockValorado valorado;
    valorado.Producto = QStringLiteral("F1");
    const struct {
        const char* Fecha;
        const char* Almacen;
        const char* Entradas;
        const char* Salidas;
        const char* Coste;
    } casos[] = {
        {"", "", "30", "20", "4.2"}, // the TPV entry: (4 × 9 + 6 × 1) / 10
        {"..02-01-2026", "", "20", "0", "6.5"},
        {"", "ALM", "24", "20", "9"},
        {"..03-01-2026", "TPV", "0", "0", "0"},
    };
    // Both filters are set in each round, an empty text meaning no limit, so none survives from
    // the round before. The last case matches no movement and must give zeros, not the figures of
    // the third.
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.Fecha), QLatin1String(c.Almacen)).toStdString());
        valorado.SetFiltroFecha(QString::fromLatin1(c.Fecha));
        valorado.SetFiltroAlmacen(QString::fromLatin1(c.Almacen));
        valorado.Calcular();
        EXPECT_EQ(valorado.Entradas, M(c.Entradas));
        EXPECT_EQ(valorado.Salidas, M(c.Salidas));
        EXPECT_EQ(valorado.Coste, M(c.Coste));
    }
    // A filter the parser refuses stops the calculation with its message.
    valorado.SetFiltroFecha(QStringLiteral("..99-99-2026"));
    // The setter accepts the bad text without complaint; the refusal comes only from Calcular.
    // ADD_FAILURE catches the case where no exception is thrown, which the catch block alone would
    // let pass.
    try {
        valorado.Calcular();
        ADD_FAILURE() << "a refused filter ran";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Filtro "))) << e.Message().toStdString();
    }
    // After the refusal the calculator must not report itself as prepared.
    EXPECT_FALSE(valorado.Preparado());
}

// More movements than one reading of the cursor takes: every one counts,
// in order (an entry of 1 at its day's number of cents, then the exits).
TEST_F(StockCalculadores, ALongHistoryIsReadToItsEnd)
{
    // The history is 2500 entries of 1 unit at price 2, one a day from 1 January 2020, and then
    // one of 500 units at 8 on the day after the last. Reading that stopped short of the final row
    // would give at most 2500 units and a cost of 2.
    Producto(QStringLiteral("LARGO"));
    const int n = 2500;
    // One transaction around the 2501 inserts. It has to be committed before Calcular, which reads
    // through another connection and could not count on seeing uncommitted rows.
    conn->BeginTrans();
    for (int i = 0; i < n; ++i)
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, PrecioNeto, Fecha) "
                            "VALUES (1, 'LARGO', 'ALM', 0, 1, 1, 2, %1)")
                 .arg(Literal(D(2020, 1, 1).addDays(i))));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, PrecioNeto, Fecha) "
                        "VALUES (1, 'LARGO', 'ALM', 0, 500, 500, 8, %1)")
             .arg(Literal(D(2020, 1, 1).addDays(n))));
    conn->CommitTrans();
    TqmProductoStockValorado valorado;
    valorado.Producto = QStringLiteral("LARGO");
    valorado.Calcular();
    EXPECT_EQ(valorado.Entradas, M("3000"));
    // (2500 × 2 + 500 × 8) / 3000
    EXPECT_EQ(valorado.Coste, M("3"));
}

// ------------------------------------------------------------ stock-outs

TEST_F(StockCalculadores, StockOutsCountInThePeriodOnlyButTheStockRunsFromTheStart)
{
    // After each movement the stock runs 5, 0, 3, -1, 0, 9, -10. February holds two figures at or
    // below 0 (-1 and 0). With no period all four count, and up to 10 February the 0 of January
    // and the -1 do. An entry can count as a stock-out too, as the one of 15 February does by only
    // bringing the stock up to 0.
    Movimientos(QStringLiteral("R1"), {{20, 0, "5"},
                                       {20, 1, "5"}, // before the period: 0, not counted
                                       {0, 0, "3", "0", "ALM", nullptr, {}, D(2026, 2, 5)},
                                       {0, 1, "4", "0", "ALM", nullptr, {}, D(2026, 2, 10)},  // -1
                                       {0, 0, "1", "0", "ALM", nullptr, {}, D(2026, 2, 15)},  // 0
                                       {0, 0, "9", "0", "ALM", nullptr, {}, D(2026, 2, 20)},  // 9
                                       {0, 1, "19", "0", "ALM", nullptr, {}, D(2026, 3, 1)}}); // after it
    TqmProductoRoturasStock roturas;
    roturas.Producto = QStringLiteral("R1");
    const struct {
        const char* Periodo;
        const char* Almacen;
        int Roturas;
    } casos[] = {
        {"01-02-2026..28-02-2026", "", 2},
        {"", "", 4},
        {"..10-02-2026", "", 2},
        {"01-02-2026..28-02-2026", "TPV", 0},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.Periodo), QLatin1String(c.Almacen)).toStdString());
        roturas.SetPeriodo(QString::fromLatin1(c.Periodo));
        roturas.SetFiltroAlmacen(QString::fromLatin1(c.Almacen));
        roturas.Calcular();
        EXPECT_EQ(roturas.Roturas, c.Roturas);
    }
    // These dates come from the period of the last case, so a new case added at the end with
    // another period would change them. They are set even though that case finds no movement.
    EXPECT_EQ(roturas.FechaDesde, QDate(2026, 2, 1));
    EXPECT_EQ(roturas.FechaHasta, QDate(2026, 2, 28));
}

// ------------------------------------------------------------ batches

TEST_F(StockCalculadores, TheAvailableBatchesComeByExpiryBatchAndWarehouse)
{
    const QDateTime marzo = D(2027, 3, 1);
    // Stock is summed per batch, so L4 nets to 2 - 2 = 0 and drops out, while a negative sum stays
    // in. L3 expires on the very day asked for and still counts as available.
    Movimientos(QStringLiteral("PL"), {
                                          {1, 0, "5", "0", "ALM", "L2", marzo},
                                          {1, 1, "2", "0", "ALM", "L1", marzo},      // -2: listed
                                          {1, 0, "4", "0", "ALM", "L3", D(2027, 1, 1)},
                                          {1, 0, "3", "0", "ALM", "L0", D(2026, 12, 1)}, // expires before the date
                                          {1, 0, "6", "0", "ALM", nullptr, marzo},       // no batch
                                          {1, 0, "6", "0", "ALM", "", marzo},            // no batch
                                          {1, 0, "2", "0", "ALM", "L4", D(2027, 2, 1)},
                                          {1, 1, "2", "0", "ALM", "L4", D(2027, 2, 1)},  // stock 0
                                          {1, 0, "8", "0", "OFF", "L5", marzo},          // inactive warehouse
                                      });
    TqpLotesDisponibles lotes(nullptr, conn.get());
    const auto filas = [&](const char* almacen) {
        QStringList rows;
        // Each call opens the same object again for another warehouse, and the rows are copied
        // into strings before returning, so nothing keeps hold of the query between calls.
        TkxQuery* q = lotes.Open(QString::fromLatin1(almacen), QStringLiteral("PL"), D(2027, 1, 1));
        for (q->First(); !q->Eof(); q->Next())
            rows << QStringLiteral("%1|%2|%3|%4")
                        .arg(q->FieldByName(QStringLiteral("Almacen"))->AsString(),
                             q->FieldByName(QStringLiteral("NumeroSerie"))->AsString(),
                             q->FieldByName(QStringLiteral("FechaCaducidad"))->AsDateTime().date().toString(Qt::ISODate),
                             q->FieldByName(QStringLiteral("Stock"))->AsCurrency().ToSqlText());
        return rows;
    };
    // L3 comes first for its earlier expiry. L1 and L2 share theirs and go by batch, although L2
    // was inserted first.
    EXPECT_EQ(filas("ALM"), (QStringList{"ALM|L3|2027-01-01|4", "ALM|L1|2027-03-01|-2", "ALM|L2|2027-03-01|5"}));
    // L5 has 8 units in OFF, so it is the warehouse being inactive that leaves the list empty, not
    // a lack of stock.
    EXPECT_EQ(filas("OFF"), QStringList());
}

TEST_F(StockCalculadores, ABlockedBatchGivesItsReason)
{
    Producto(QStringLiteral("PL"));
    // The single date argument fills %1 in both rows, so L1 and L2 have the same expiry and differ
    // in the blocked flag.
    Exec(QStringLiteral("INSERT INTO ProductosLotes (Empresa, Producto, Lote, FechaCaducidad, Bloqueado, Motivo) VALUES "
                        "(1, 'PL', 'L1', %1, 1, 'Humedad'), (1, 'PL', 'L2', %1, 0, 'Nada')")
             .arg(Literal(D(2027, 3, 1))));
    TqpLotesBloqueado bloqueado(nullptr, conn.get());
    // A batch is identified by its code together with its expiry: L1 with an expiry of 1 April is
    // not the blocked one. L2 has a reason written down but its flag is 0, so the reason must not
    // come out.
    const struct {
        const char* Lote;
        QDateTime Caducidad;
        bool Bloqueado;
        const char* Mensaje;
    } casos[] = {
        {"L1", D(2027, 3, 1), true, "LOTE BLOQUEADO. Motivo: Humedad\r\nLote: L1 Fecha Caducidad: 01-03-2027"},
        {"L1", D(2027, 4, 1), false, ""},
        {"L2", D(2027, 3, 1), false, ""},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.Lote);
        // Starts with some text so that the unblocked cases prove Check empties the message, and
        // doesn't merely leave it as it was.
        QString mensaje = QStringLiteral("antes");
        EXPECT_EQ(bloqueado.Check(QStringLiteral("PL"), QString::fromLatin1(c.Lote), c.Caducidad, mensaje), c.Bloqueado);
        EXPECT_EQ(mensaje, QString::fromLatin1(c.Mensaje));
    }
}

TEST_F(StockCalculadores, TheRestrictedProductsOfACompany)
{
    Producto(QStringLiteral("R1"), 1);
    Producto(QStringLiteral("R2"), 1);
    Producto(QStringLiteral("LIBRE"), 0);
    // Restricted as well, but in company 2, so it must be missing when company 1 is opened.
    Producto(QStringLiteral("R3"), 1, 2);
    TqpProductosRestringidos2 restringidos(nullptr, conn.get());
    QStringList codigos;
    TkxQuery* q = restringidos.Open(1);
    for (q->First(); !q->Eof(); q->Next()) codigos << q->Fields()[0]->AsString();
    // Sorted here because the test sets no requirement on the order in which the query returns the
    // codes.
    codigos.sort();
    EXPECT_EQ(codigos, (QStringList{"R1", "R2"}));
}

} // namespace
