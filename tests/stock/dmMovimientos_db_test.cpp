// Stock on a real database, once per backend: the stock of a product in a
// warehouse is its entries less its exits (the movements are written by SQL,
// as the documents write them), read through the kept totals of
// VistaProductosStocks by the
// stock reader and by the calculated fields of ProductosStocks; the checks a
// movement passes before it is posted.
#include "stock/dmMovimientos.h"
#include "stock/qmStock.h"
#include "stock/stockLibrary.h"
#include "stock/stockSchema.h"
#include "stock/stockTotales.h"
#include "stockDatabase.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "masters/mastersSchema.h"
#include "products/productsSchema.h"
#include "support/kxTestConnection.h"

#include <gtest/gtest.h>

using namespace stock;

namespace {

class Stock : public StockDatabase {
protected:
    void SetUp() override
    {
        StockDatabase::SetUp();
        for (int company : {1, 2}) {
            for (const char* code : {"Central", "Norte"})
                Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (%1, '%2')").arg(company).arg(code));
            for (const char* code : {"A", "B", "C"})
                Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (%1, '%2', 'P')").arg(company).arg(code));
        }
    }
    // A movement as the documents write it: kind 0 entry, 1 exit.
    void Move(int company, const char* product, const char* warehouse, int tipo, const char* unidades,
              const char* lote = nullptr)
    {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, NumeroSerie, "
                            "Origen, Recalcular) VALUES (%1, '%2', '%3', %4, %5, %5, %6, 0, 1)")
                 .arg(company)
                 .arg(QString::fromLatin1(product), QString::fromLatin1(warehouse))
                 .arg(tipo)
                 .arg(QString::fromLatin1(unidades))
                 .arg(lote ? QStringLiteral("'%1'").arg(QString::fromLatin1(lote)) : QStringLiteral("NULL")));
    }
};

// Entries less exits of the product in the warehouse, over batches, for the
// company asked; other products, warehouses and companies do not count.
TEST_F(Stock, StockIsEntriesLessExitsOfTheProductInTheWarehouse)
{
    Move(1, "A", "Central", 0, "10");
    Move(1, "A", "Central", 0, "2.5", "L1");
    Move(1, "A", "Central", 1, "4");
    Move(1, "A", "Central", 1, "0.25", "L1");
    Move(1, "A", "Norte", 0, "7");
    Move(1, "B", "Central", 1, "3");
    Move(2, "A", "Central", 0, "100");

    struct Case {
        int Company;
        const char* Producto;
        const char* Almacen;
        const char* Stock;
    } cases[] = {
        {1, "A", "Central", "8.25"}, // 10 + 2.5 - 4 - 0.25
        {1, "A", "Norte", "7"},
        {1, "B", "Central", "-3"},   // exits only
        {1, "B", "Norte", "0"},      // no movements
        {2, "A", "Central", "100"},
        {2, "A", "Norte", "0"},
        {1, "", "Central", "0"},     // blank product
        {1, "  ", "Central", "0"},
    };
    TqzGetStock reader(nullptr, conn.get());
    for (const Case& c : cases) {
        SCOPED_TRACE(QStringLiteral("%1 %2 %3").arg(c.Company).arg(c.Producto, c.Almacen).toStdString());
        EXPECT_EQ(reader.Execute(c.Company, QString::fromLatin1(c.Producto), QString::fromLatin1(c.Almacen)),
                  *Money::FromSqlText(QString::fromLatin1(c.Stock)));
    }
}

// A blank product reads nothing: with the stock tables gone, the blank
// code still gives 0, a real code fails.
TEST_F(Stock, BlankProductNeverReachesTheDatabase)
{
    TqzGetStock stockReader(nullptr, conn.get());
    TqzTieneMovimientos movesReader(nullptr, conn.get());
    Exec(QStringLiteral("DROP TABLE VistaProductosStocks"));
    EXPECT_TRUE(stockReader.Execute(1, QStringLiteral(" "), QStringLiteral("Central")).IsZero());
    EXPECT_THROW(stockReader.Execute(1, QStringLiteral("A"), QStringLiteral("Central")), EkxBase);
    Exec(QStringLiteral("DROP TABLE Movimientos"));
    EXPECT_FALSE(movesReader.Execute(1, QString()));
    EXPECT_THROW(movesReader.Execute(1, QStringLiteral("A")), EkxBase);
}

// The stock totals are made again from the movements whether they were
// right or not, and a second creation of the tables leaves them as they
// are; the stock reads the same after.
TEST_F(Stock, TheStockTotalsAreRebuiltWhetherRightOrNot)
{
    Move(1, "A", "Central", 0, "5");
    Move(1, "A", "Central", 1, "2");
    TqzGetStock reader(nullptr, conn.get());
    EXPECT_NO_THROW(CreateTables(*conn, StockTables()));
    EXPECT_NO_THROW(RebuildVistaProductosStocks(*conn));
    EXPECT_EQ(reader.Execute(1, QStringLiteral("A"), QStringLiteral("Central")), Money::FromInt(3));
    Exec(QStringLiteral("DELETE FROM VistaProductosStocks"));
    EXPECT_TRUE(reader.Execute(1, QStringLiteral("A"), QStringLiteral("Central")).IsZero());
    EXPECT_NO_THROW(RebuildVistaProductosStocks(*conn));
    EXPECT_EQ(reader.Execute(1, QStringLiteral("A"), QStringLiteral("Central")), Money::FromInt(3));
}

TEST_F(Stock, ProductHasMovementsInItsCompanyOnly)
{
    Move(1, "A", "Central", 1, "1");
    Move(2, "B", "Norte", 0, "1");
    TqzTieneMovimientos reader(nullptr, conn.get());
    EXPECT_TRUE(reader.Execute(1, QStringLiteral("A")));
    EXPECT_FALSE(reader.Execute(1, QStringLiteral("B")));
    EXPECT_TRUE(reader.Execute(2, QStringLiteral("B")));
    EXPECT_FALSE(reader.Execute(2, QStringLiteral("A")));
}

TEST_F(Stock, ProductExistsInTheCurrentCompany)
{
    Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (2, 'Z', 'P')"));
    TqzExisteProducto reader(nullptr, conn.get());
    const struct {
        int Company;
        const char* Codigo;
        bool Exists;
    } cases[] = {{1, "A", true}, {1, "Z", false}, {2, "Z", true}, {1, "", false}, {1, "Nada", false}, {2, "A", true}};
    for (const auto& c : cases) {
        Session().CurrentCompany = c.Company;
        EXPECT_EQ(reader.Execute(QString::fromLatin1(c.Codigo)), c.Exists) << c.Company << " " << c.Codigo;
    }
}

// The two ways an opening of ProductosStocks reads its figures: row by row
// (a few rows) and grouped for the company (many rows, here from the first).
const std::pair<const char*, int> kLecturas[] = {{"row by row", 1000000}, {"grouped", 1}};

// The rows of an open ProductosStocks: product|warehouse|stock|to serve|to
// receive|value.
QStringList StockRows(TdcProductosStocks& stocks)
{
    QStringList rows;
    for (stocks.First(); !stocks.Eof(); stocks.Next())
        rows << QStringLiteral("%1|%2|%3|%4|%5|%6")
                    .arg(stocks.FieldByName(QStringLiteral("Producto"))->AsString(),
                         stocks.FieldByName(QStringLiteral("Almacen"))->AsString(),
                         stocks.FieldByName(QStringLiteral("StockActual"))->AsCurrency().ToSqlText(),
                         stocks.FieldByName(QStringLiteral("StockPdtServir"))->AsCurrency().ToSqlText(),
                         stocks.FieldByName(QStringLiteral("StockPdtRecibir"))->AsCurrency().ToSqlText())
                    .arg(stocks.FieldByName(QStringLiteral("CALValorExistencias"))->AsFloat());
    return rows;
}

// The stock of each row of ProductosStocks, and its value at the row's
// average cost; a product without movements shows 0 and value 0; other
// companies' movements do not count. Read either way, the same figures.
TEST_F(Stock, ProductosStocksShowsStockAndValueOfEachRow)
{
    Move(1, "A", "Central", 0, "12");
    Move(1, "A", "Central", 1, "2");
    Move(1, "A", "Norte", 0, "3");
    Move(2, "C", "Central", 0, "40");
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo, CosteMedio) VALUES "
                        "(1, 'A', 'Central', 5, 1.5), (1, 'A', 'Norte', 0, 2), (1, 'C', 'Central', 0, 4), "
                        "(2, 'A', 'Central', 0, 9)"));
    for (const auto& [name, filas] : kLecturas) {
        SCOPED_TRACE(name);
        auto stocks = Make<TdcProductosStocks>();
        stocks->FilasLecturaAgrupada = filas;
        ASSERT_TRUE(stocks->SelectAll(QStringLiteral("Producto, Almacen")));
        EXPECT_EQ(StockRows(*stocks), (QStringList{"A|Central|10|0|0|15", "A|Norte|3|0|0|6", "C|Central|0|0|0|0"}));
    }
}

// A movement written while the rows are open: the open rows keep what they
// read until the data set is read again (Refresh, or a new select), which
// shows the new stock, whichever way it reads.
TEST_F(Stock, ProductosStocksReadAgainShowsTheMovementsWrittenSince)
{
    Move(1, "A", "Central", 0, "12");
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES "
                        "(1, 'A', 'Central', 2), (1, 'B', 'Norte', 3)"));
    for (const auto& [name, filas] : kLecturas) {
        SCOPED_TRACE(name);
        Exec(QStringLiteral("DELETE FROM Movimientos WHERE Producto = 'B'"));
        auto stocks = Make<TdcProductosStocks>();
        stocks->FilasLecturaAgrupada = filas;
        ASSERT_TRUE(stocks->SelectAll(QStringLiteral("Producto, Almacen")));
        EXPECT_EQ(StockRows(*stocks), (QStringList{"A|Central|12|0|0|24", "B|Norte|0|0|0|0"}));
        Move(1, "B", "Norte", 0, "5");
        Move(1, "A", "Central", 1, "2");
        EXPECT_EQ(StockRows(*stocks), (QStringList{"A|Central|12|0|0|24", "B|Norte|0|0|0|0"}));
        stocks->Refresh();
        EXPECT_EQ(StockRows(*stocks), (QStringList{"A|Central|10|0|0|20", "B|Norte|5|0|0|15"}));
        Move(1, "B", "Norte", 1, "1");
        ASSERT_TRUE(stocks->SelectAll(QStringLiteral("Producto, Almacen")));
        EXPECT_EQ(StockRows(*stocks), (QStringList{"A|Central|10|0|0|20", "B|Norte|4|0|0|12"}));
        Move(1, "A", "Central", 0, "2");
    }
}

// Read grouped, each row finds its own stock whatever order the rows come
// in (by key, backwards, by another column), with rows of no movements and
// movements of no row among them, and codes that text orders sort apart
// (an accent, a lower case, a full-width letter and a letter beyond
// U+FFFF, which UTF-16 units put before it and code points after it); the
// same figures as row by row.
TEST_F(Stock, ProductosStocksFindsEachRowsStockWhateverTheOrderOfTheRows)
{
    const QString ancho = QString::fromUtf8("\xEF\xBC\xA1");         // U+FF21
    const QString astral = QString::fromUtf8("\xF0\x9D\x94\xB8");    // U+1D538
    const QString acento = QString::fromUtf8("\xC3\x89");             // U+00C9
    for (const QString& code : {QStringLiteral("a"), acento, ancho, astral})
        Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre) VALUES (1, '%1', 'P')").arg(code));
    const auto mover = [&](const QString& producto, const char* almacen, int tipo, int unidades) {
        Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Cantidad, Origen, Recalcular) "
                            "VALUES (1, '%1', '%2', %3, %4, %4, 0, 1)")
                 .arg(producto, QString::fromLatin1(almacen))
                 .arg(tipo)
                 .arg(unidades));
    };
    mover(QStringLiteral("A"), "Central", 0, 12);
    mover(QStringLiteral("A"), "Central", 1, 2);
    mover(QStringLiteral("B"), "Central", 0, 7); // no row
    mover(QStringLiteral("B"), "Norte", 0, 3);
    mover(QStringLiteral("a"), "Central", 0, 4);
    mover(acento, "Norte", 1, 1);
    mover(ancho, "Central", 0, 5);
    mover(astral, "Central", 0, 6);
    mover(astral, "Norte", 0, 8); // no row
    const std::pair<QString, QString> filas[] = {
        {QStringLiteral("A"), QStringLiteral("'Central', 1.5")}, {QStringLiteral("A"), QStringLiteral("'Norte', 2")},
        {QStringLiteral("B"), QStringLiteral("'Norte', 3")},     {QStringLiteral("a"), QStringLiteral("'Central', 0.5")},
        {acento, QStringLiteral("'Norte', 4")},                  {ancho, QStringLiteral("'Central', 1")},
        {astral, QStringLiteral("'Central', 2.5")}};
    for (const auto& [producto, resto] : filas)
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, CosteMedio) VALUES (1, '%1', %2)").arg(producto, resto));
    QStringList esperadas{QStringLiteral("A|Central|10|0|0|15"), QStringLiteral("A|Norte|0|0|0|0"),
                          QStringLiteral("B|Norte|3|0|0|9"),     QStringLiteral("a|Central|4|0|0|2"),
                          acento + QStringLiteral("|Norte|-1|0|0|-4"), ancho + QStringLiteral("|Central|5|0|0|5"),
                          astral + QStringLiteral("|Central|6|0|0|15")};
    esperadas.sort();
    for (const auto& [name, filasAgrupadas] : kLecturas)
        for (const char* orden : {"Producto, Almacen", "Producto DESC, Almacen DESC", "CosteMedio DESC"}) {
            SCOPED_TRACE(std::string(name) + ", " + orden);
            auto stocks = Make<TdcProductosStocks>();
            stocks->FilasLecturaAgrupada = filasAgrupadas;
            ASSERT_TRUE(stocks->SelectAll(QString::fromLatin1(orden)));
            QStringList leidas = StockRows(*stocks);
            leidas.sort();
            EXPECT_EQ(leidas, esperadas);
        }
}

// Without the calculated figures (a reader of the row's own columns) the
// rows read no stock: with the kept totals gone they still open, their own
// columns read and the figures empty.
TEST_F(Stock, ProductosStocksWithoutFiguresReadsOnlyItsRows)
{
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion, CosteMedio) VALUES "
                        "(1, 'A', 'Central', 'P1', 2), (1, 'B', 'Norte', 'P2', 3)"));
    Exec(QStringLiteral("DROP TABLE VistaProductosStocks"));
    for (const auto& [name, filas] : kLecturas) {
        SCOPED_TRACE(name);
        auto stocks = Make<TdcProductosStocks>();
        stocks->FilasLecturaAgrupada = filas;
        stocks->CalcularCifras = false;
        ASSERT_TRUE(stocks->SelectAll(QStringLiteral("Producto, Almacen")));
        QStringList filasLeidas;
        for (stocks->First(); !stocks->Eof(); stocks->Next())
            filasLeidas << stocks->FieldByName(QStringLiteral("Ubicacion"))->AsString() + u'|' +
                               (stocks->FieldByName(QStringLiteral("StockActual"))->IsNull() ? QStringLiteral("vacío") : QStringLiteral("leído"));
        EXPECT_EQ(filasLeidas, (QStringList{QStringLiteral("P1|vacío"), QStringLiteral("P2|vacío")}));
    }
}

// The stock as one SQL expression over a statement's columns reads, row by
// row, what the stock reader reads: entries less exits, 0 without movements.
TEST_F(Stock, TheStockExpressionReadsWhatTheStockReaderReads)
{
    Move(1, "A", "Central", 0, "10");
    Move(1, "A", "Central", 0, "2.5", "L1");
    Move(1, "A", "Central", 1, "4");
    Move(1, "A", "Norte", 0, "7");
    Move(1, "B", "Central", 1, "3");
    Move(2, "A", "Central", 0, "100");
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) VALUES (1, 'A', 'Central'), (1, 'A', 'Norte'), "
                        "(1, 'B', 'Central'), (1, 'C', 'Norte'), (2, 'A', 'Central'), (2, 'B', 'Norte')"));
    TkxQuery q;
    q.SetConnection(conn.get());
    q.SetSQL({QStringLiteral("SELECT PS.Empresa, PS.Producto, PS.Almacen, ") +
                  StockActualSQL(QStringLiteral("PS.Empresa"), QStringLiteral("PS.Producto"), QStringLiteral("PS.Almacen")),
              QStringLiteral("FROM ProductosStocks PS ORDER BY PS.Empresa, PS.Producto, PS.Almacen")});
    q.SetColumnTypes({TFieldType::Unknown, TFieldType::Unknown, TFieldType::Unknown, TFieldType::BCD});
    q.Open();
    TqzGetStock reader(nullptr, conn.get());
    QStringList rows;
    for (q.First(); !q.Eof(); q.Next()) {
        const Money stock = q.Fields()[3]->AsCurrency();
        EXPECT_EQ(stock, reader.Execute(q.Fields()[0]->AsInteger(), q.Fields()[1]->AsString(), q.Fields()[2]->AsString()));
        rows << QStringLiteral("%1|%2|%3|%4").arg(q.Fields()[0]->AsInteger()).arg(q.Fields()[1]->AsString(), q.Fields()[2]->AsString(),
                                                                                 stock.ToSqlText());
    }
    EXPECT_EQ(rows, (QStringList{"1|A|Central|8.5", "1|A|Norte|7", "1|B|Central|-3", "1|C|Norte|0", "2|A|Central|100",
                                 "2|B|Norte|0"}));
}

// The pending figures of a product in a warehouse come from stock's views,
// whose rows the test gives from a table of its own (what sales, purchases
// and production give): summed over the variants, for the row's company,
// product and warehouse only. The production switch: never set, the two
// production figures are shown and empty; off, hidden and empty; on, shown
// and holding what
// the launched orders still produce (needed less produced, the rejected
// not counting) and still consume (needed less consumed). The company's
// grouped read gives the same figures, and so do the rows of an opening
// that reads them grouped.
TEST_F(Stock, ThePendingFiguresComeFromTheViewsAndTheProductionSwitchShowsTheProductionExpected)
{
    CreateTables(*conn, {DeclareTable("PendientesPrueba",
                                      {SchemaColumn("Linea", TFieldType::Integer), SchemaColumn("Vista", TFieldType::Smallint),
                                       SchemaColumn("Almacen", TFieldType::String, 30), SchemaColumn("Producto", TFieldType::String, 30),
                                       SchemaColumn("Atributo1", TFieldType::String, 20), SchemaColumn("Atributo2", TFieldType::String, 20),
                                       SchemaColumn("Atributo3", TFieldType::String, 20), SchemaColumn("A", TFieldType::BCD),
                                       SchemaColumn("B", TFieldType::BCD), SchemaColumn("C", TFieldType::BCD)},
                                      {QStringLiteral("Linea")}, true)});
    const std::pair<const char*, const char*> sources[] = {
        {"VistaProductosPdtServir", "SELECT Empresa, Almacen, Producto, Atributo1, Atributo2, Atributo3, A, 1 FROM PendientesPrueba "
                                    "WHERE Vista = 0"},
        {"VistaProductosPdtRecibir", "SELECT Empresa, Almacen, Producto, Atributo1, Atributo2, Atributo3, A, 1 FROM PendientesPrueba "
                                     "WHERE Vista = 1"},
        {"VistaProductosOPLanzadasEntrada", "SELECT Empresa, Producto, Almacen, A, B, C, 1 FROM PendientesPrueba WHERE Vista = 2"},
        {"VistaProductosOPLanzadasConsumo", "SELECT Empresa, Producto, Almacen, A, B, 1 FROM PendientesPrueba WHERE Vista = 3"},
    };
    // The views' own sources come back however the test ends.
    struct TRestore {
        QList<TkxViewDecl> Saved;
        ~TRestore()
        {
            for (const TkxViewDecl& v : Saved) ContributeViewSource(v.Name, v.Select);
        }
    } restore;
    for (const auto& [view, select] : sources) {
        restore.Saved << View(QString::fromLatin1(view));
        ContributeViewSource(QString::fromLatin1(view), QString::fromLatin1(select));
        RebuildView(*conn, View(QString::fromLatin1(view)));
    }
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen) VALUES (1, 'A', 'Central'), (1, 'B', 'Norte')"));
    // Lines: view, company, warehouse, product, first attribute, A, B, C.
    Exec(QStringLiteral(
        "INSERT INTO PendientesPrueba (Linea, Vista, Empresa, Almacen, Producto, Atributo1, A, B, C) VALUES "
        "(1, 0, 1, 'Central', 'A', 'ROJO', 3, NULL, NULL), (2, 0, 1, 'Central', 'A', 'AZUL', 2, NULL, NULL), "
        "(3, 0, 2, 'Central', 'A', NULL, 100, NULL, NULL), (4, 0, 1, 'Norte', 'A', NULL, 50, NULL, NULL), "
        "(5, 0, 1, 'Norte', 'B', NULL, 4, NULL, NULL), (6, 1, 1, 'Central', 'A', NULL, 6, NULL, NULL), "
        "(7, 1, 1, 'Central', 'B', NULL, 70, NULL, NULL), "
        "(8, 2, 1, 'Central', 'A', NULL, 10, 4, 3), (9, 2, 1, 'Central', 'A', NULL, 5, 0, 0), "
        "(10, 3, 1, 'Central', 'A', NULL, 8, 3, NULL), (11, 3, 2, 'Central', 'A', NULL, 9, 0, NULL)"));
    // The production fields are shown until the switch is first set, and
    // then as it is set; they are calculated only with it on.
    struct Case {
        const char* Name;
        int Set; // -1 never set, else the switch
        QStringList Rows; // product|warehouse|to serve|to receive|in|out, "-" for empty
    } cases[] = {
        {"never set", -1, {"A|Central|5|6|-|-", "B|Norte|4|0|-|-"}},
        {"off", 0, {"A|Central|5|6|-|-", "B|Norte|4|0|-|-"}},
        // In: needed less made and rejected, (10 - 4 - 3) + (5 - 0 - 0).
        {"on", 1, {"A|Central|5|6|8|5", "B|Norte|4|0|0|0"}},
    };
    for (const auto& [lectura, filas] : kLecturas) {
        for (const Case& c : cases) {
            SCOPED_TRACE(c.Name);
            SCOPED_TRACE(lectura);
            auto stocks = Make<TdcProductosStocks>();
            stocks->FilasLecturaAgrupada = filas;
            const bool on = c.Set == 1;
            if (c.Set >= 0) stocks->SetMostrarProduccion(on);
            EXPECT_EQ(stocks->MostrarProduccion(), on);
            ASSERT_TRUE(stocks->SelectAll(QStringLiteral("Producto, Almacen")));
            const TPendientesStocks empresa = stocks->PendientesEmpresa(1);
            QStringList rows, grouped;
            for (stocks->First(); !stocks->Eof(); stocks->Next()) {
                const QString producto = stocks->FieldByName(QStringLiteral("Producto"))->AsString();
                const QString almacen = stocks->FieldByName(QStringLiteral("Almacen"))->AsString();
                QStringList row{producto, almacen};
                for (const char* name : {"StockPdtServir", "StockPdtRecibir", "CALPdteEntradaProduccion", "CALPdteSalidaProduccion"}) {
                    const TField* f = stocks->FieldByName(QString::fromLatin1(name));
                    if (QByteArray(name).startsWith("CAL")) {
                        EXPECT_EQ(f->Visible(), c.Set != 0) << name;
                    }
                    row << (f->IsNull() ? QStringLiteral("-") : f->AsCurrency().ToSqlText());
                }
                rows << row.join(u'|');
                const TPendientesStock p = empresa.value({producto, almacen});
                QStringList g{producto, almacen, p.PdtServir.ToSqlText(), p.PdtRecibir.ToSqlText()};
                for (const Money& m : {p.PdteEntradaProduccion, p.PdteSalidaProduccion}) g << (on ? m.ToSqlText() : QStringLiteral("-"));
                grouped << g.join(u'|');
            }
            EXPECT_EQ(rows, c.Rows);
            EXPECT_EQ(grouped, c.Rows);
        }
    }
}

// The checks of a movement posted through its component, each on its field
// and naming the movement's number.
TEST_F(Stock, MovementChecksBeforePosting)
{
    struct Case {
        const char* PrecioNeto;
        const char* CosteMedio;
        const char* Unidades;
        const char* Error; // empty: posts
    } cases[] = {
        {"1.5", "2", "3", ""},
        {"0", "0", "-3", ""},  // an exit written as a negative quantity still moves
        {"-0.0001", "2", "3", "Precio Neto: No puede ser Negativo"},
        {"1", "-1", "3", "P. Coste Medio: No puede ser Negativo"},
        {"1", "1", "0", "Cantidad: Valor Incorrecto"},
        {"-1", "1", "0", "Precio Neto: No puede ser Negativo"}, // in this order
    };
    auto moves = Make<TdcMovimientos>();
    moves->SelectAll();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error);
        moves->Append();
        EXPECT_FALSE(moves->FieldByName(QStringLiteral("FechaActualizado"))->IsNull());
        moves->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("A"));
        moves->FieldByName(QStringLiteral("Almacen"))->SetAsString(QStringLiteral("Central"));
        moves->FieldByName(QStringLiteral("Origen"))->SetAsInteger(0);
        moves->FieldByName(QStringLiteral("Recalcular"))->SetAsInteger(1);
        moves->FieldByName(QStringLiteral("PrecioNeto"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(c.PrecioNeto)));
        moves->FieldByName(QStringLiteral("CosteMedio"))->SetAsFloat(QString::fromLatin1(c.CosteMedio).toDouble());
        moves->FieldByName(QStringLiteral("Unidades"))->SetAsCurrency(*Money::FromSqlText(QString::fromLatin1(c.Unidades)));
        if (*c.Error == 0) {
            EXPECT_NO_THROW(moves->Post());
            continue;
        }
        try {
            moves->Post();
            ADD_FAILURE() << "posted";
        } catch (const EkxDCError& e) {
            EXPECT_TRUE(e.Message().startsWith(QString::fromUtf8(c.Error) + QStringLiteral(" (Número:")))
                << e.Message().toStdString();
        }
        moves->Cancel();
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM Movimientos")), QStringList{"2"});
}

} // namespace
