// The product explorer over its tables, once per backend: the stock lines
// and the shortfall (stock 10, minimum 4, to serve 8, to receive 1 gives -1,
// drawn red; a positive result shows 0), a lot alone without the stock
// lines, a variant value without the minimum and production lines, the
// movements by origin with their counts, net units, net amounts and last
// date, an origin without a line warned and left out of the totals, and the
// two refusals. The pending units come from test tables standing for the
// open orders.
#include "products/ui/qzPR011.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "productsWindowsFixture.h"
#include "stock/pcExplorarProducto.h"
#include "support/ui/kxTestShots.h"

using namespace products;

namespace {

// Checks the stock explorer at two levels: the result lines that stock::ExplorarProducto returns,
// and the TqzPR011 window that draws them. SetUp builds the pending-order tables, points the two
// pending views at them, creates the views and then seeds one product's stock, minimums and
// movements. The tests add pending rows where they need them, build a filter, go through Run and
// compare lines as text through Line. The view sources and the session are shared beyond a single
// test, so whatever changes them puts the earlier values back.
class ProductExplorer : public ProductsWindowsTest {
protected:
    // Set in the constructor, so the size is already in place when SetUp runs.
    ProductExplorer() { MainWindowSize = QSize(1000, 700); }
    void SetUp() override
    {
        // Must come first: the rest of the method uses the connection and the tables that the base
        // fixture prepares.
        ProductsWindowsTest::SetUp();
        // Open orders of the test: what the sales and purchases areas give.
        for (const char* name : {"ServirPrueba", "RecibirPrueba"})
            CreateTables(*conn, {DeclareTable(name,
                                              {SchemaColumn("Linea", TFieldType::Integer),
                                               SchemaColumn("Almacen", TFieldType::String, 12),
                                               SchemaColumn("Producto", TFieldType::String, 20),
                                               SchemaColumn("Atributo1", TFieldType::String, 12),
                                               SchemaColumn("Atributo2", TFieldType::String, 12),
                                               SchemaColumn("Atributo3", TFieldType::String, 12),
                                               SchemaColumn("Unidades", TFieldType::BCD)},
                                              {QStringLiteral("Linea")}, true)});
        for (const auto& [view, table] : {std::pair{"VistaProductosPdtServir", "ServirPrueba"}, std::pair{"VistaProductosPdtRecibir", "RecibirPrueba"}}) {
            // Keeps the declaration before the next statement replaces its source; taken later, it
            // would hold the test's own SELECT and TearDown would restore nothing.
            saved << stock::View(QString::fromLatin1(view));
            // Pending rows are grouped by company, warehouse, product and variant values, giving
            // the units and the number of rows. Rows without variant values fall in one group,
            // because GROUP BY treats NULLs as equal.
            stock::ContributeViewSource(QString::fromLatin1(view),
                                        QStringLiteral("SELECT Empresa, Almacen, Producto, Atributo1, Atributo2, Atributo3, SUM(Unidades), "
                                                       "COUNT(*) FROM %1 GROUP BY Empresa, Almacen, Producto, Atributo1, Atributo2, "
                                                       "Atributo3")
                                            .arg(QString::fromLatin1(table)));
        }
        // Runs after the loop, so that the views are created from the sources just contributed.
        CreateViews(*conn, stock::StockViews());
        Producto(QStringLiteral("P1"), QStringLiteral("Tornillo"));
        // The final 1 marks the product as restricted; the refusal test depends on it.
        Producto(QStringLiteral("SECRETO"), QStringLiteral("Oculto"), QString(), QStringLiteral("0"), 1);
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Uno'), (1, 'A2', 'Dos')"));
        // The minimum is split over two warehouses, so the expected 4 appears only if the explorer
        // adds them up.
        Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, StockMinimo) VALUES (1, 'P1', 'A1', 3), (1, 'P1', 'A2', 1)"));
        // Two purchases of 5 (50 each), one sale of 3 (30), a regularisation
        // entry of 1 of lot L1 in red, and an origin 6 movement of 1.
        Exec(QStringLiteral(
            "INSERT INTO Movimientos (Empresa, Producto, Almacen, Tipo, Unidades, Importe, Origen, Fecha, NumeroSerie, Atributo1) VALUES "
            "(1, 'P1', 'A1', 0, 5, 50, 4, '2024-03-01 00:00:00.000', NULL, 'ROJO'), "
            "(1, 'P1', 'A1', 0, 5, 50, 4, '2024-03-05 00:00:00.000', NULL, NULL), "
            "(1, 'P1', 'A2', 1, 3, 30, 5, '2024-03-03 00:00:00.000', NULL, NULL), "
            "(1, 'P1', 'A2', 0, 1, 4, 1, '2024-03-04 00:00:00.000', 'L1', 'ROJO'), "
            "(1, 'P1', 'A2', 0, 2, 0, 6, '2024-03-09 00:00:00.000', NULL, NULL)"));
    }
    // Restores the view sources for the tests that follow in the same process.
    void TearDown() override
    {
        for (const TkxViewDecl& v : saved) stock::ContributeViewSource(v.Name, v.Select);
        ProductsWindowsTest::TearDown();
    }
    // Company 1 is the one that the seeded rows carry.
    stock::TResultadoExplorar Run(const stock::TFiltroExplorar& f) { return stock::ExplorarProducto(*conn, 1, f); }
    // Gives a line as "records|units|amount|date". A figure whose Con... flag is off prints as
    // nothing, which keeps it apart from a real 0: the stock line is "|10||", while an origin
    // without movements is "0|0|0|". A missing line gives "none", and an invalid date gives an
    // empty text.
    static QString Line(const stock::TResultadoExplorar& r, int code)
    {
        const stock::TLineaExplorar* l = r.Linea(code);
        if (!l) return QStringLiteral("none");
        return QStringLiteral("%1|%2|%3|%4")
            .arg(l->ConRegistros ? QString::number(l->Registros) : QString(), l->ConUnidades ? l->Unidades.ToSqlText() : QString(),
                 l->ConImporte ? l->Importe.ToSqlText() : QString(), l->Fecha.date().toString(Qt::ISODate));
    }
    QList<TkxViewDecl> saved;
};

TEST_F(ProductExplorer, TheShortfallOfStockMinimumPendingAndProduction)
{
    // Stock 10 (the origin-6 entry of 2 counts in the stock: 5+5-3+1+2 = 10),
    // minimum 3 + 1 = 4, to serve 8, to receive 1: 10 - 4 - 8 + 1 = -1.
    Exec(QStringLiteral("INSERT INTO ServirPrueba (Empresa, Linea, Almacen, Producto, Unidades) VALUES (1, 1, 'A1', 'P1', 5), (1, 2, 'A2', 'P1', 3)"));
    // One row of 1 unit, which raises the result from -2 to -1.
    Exec(QStringLiteral("INSERT INTO RecibirPrueba (Empresa, Linea, Almacen, Producto, Unidades) VALUES (1, 1, 'A1', 'P1', 1)"));
    stock::TFiltroExplorar f;
    // The spaces around the code are deliberate: the product must still be found.
    f.Producto = QStringLiteral(" P1 ");
    const stock::TResultadoExplorar r = Run(f);
    EXPECT_EQ(r.NombreProducto, QStringLiteral("Tornillo"));
    QList<int> codes;
    for (const stock::TLineaExplorar& l : r.Lineas) codes << l.Codigo;
    // Compares the order as well as the presence of the lines; 108 comes between 102 and 103, not
    // at the end.
    EXPECT_EQ(codes, (QList<int>{10, 11, 12, 13, 14, 15, 16, 17, 0, 99, 100, 101, 102, 108, 103, 104, 105}));
    EXPECT_EQ(Line(r, 11), QStringLiteral("|10||"));
    EXPECT_EQ(Line(r, 12), QStringLiteral("|4||"));
    // Two pending rows, 5 in A1 and 3 in A2: the record count is added up across warehouses just
    // like the units.
    EXPECT_EQ(Line(r, 13), QStringLiteral("2|8||"));
    EXPECT_EQ(Line(r, 14), QStringLiteral("1|1||"));
    EXPECT_EQ(Line(r, 15), QStringLiteral("|0||"));
    EXPECT_EQ(Line(r, 17), QStringLiteral("|-1||"));
    EXPECT_EQ(r.Lineas.at(1).Descripcion, QStringLiteral("     Actual"));
    // Movements: purchases 2 records, 10 units, 100; sales 1, -3, -30;
    // the origin-6 group is warned about and left out of the totals.
    EXPECT_EQ(Line(r, 104), QStringLiteral("2|10|100|2024-03-05"));
    // The sale is stored as 3 units and 30 with Tipo 1; the line shows both as negative.
    EXPECT_EQ(Line(r, 105), QStringLiteral("1|-3|-30|2024-03-03"));
    // A movement's line code is 100 plus its Origen, so origin 1 lands on 101 and origin 6 would
    // need 106.
    EXPECT_EQ(Line(r, 101), QStringLiteral("1|1|4|2024-03-04"));
    // An origin with no movements keeps its line, with zeros and no date.
    EXPECT_EQ(Line(r, 102), QStringLiteral("0|0|0|"));
    // Totals of the lines above: 2 + 1 + 1 = 4 records, 10 - 3 + 1 = 8 units, 100 - 30 + 4 = 74.
    // The date is the purchase of 5 March; the origin 6 movement of 9 March doesn't count here
    // either.
    EXPECT_EQ(Line(r, 99), QStringLiteral("4|8|74|2024-03-05"));
    EXPECT_EQ(r.Avisos, QStringList{QStringLiteral("No se ha definido el Origen: 106")});
    // With 2 to serve the result 10 - 4 - 2 + 1 = 5 shows 0.
    Exec(QStringLiteral("DELETE FROM ServirPrueba WHERE Linea = 1"));
    // Needs no WHERE, since only the row with Linea 2 is left after the delete.
    Exec(QStringLiteral("UPDATE ServirPrueba SET Unidades = 2"));
    EXPECT_EQ(Line(Run(f), 17), QStringLiteral("|0||"));
}

TEST_F(ProductExplorer, ALotAloneOrAVariantValueNarrowsTheLines)
{
    stock::TFiltroExplorar lote;
    // No product is given; a lot number is enough for a search.
    lote.Lote = QStringLiteral("L1");
    stock::TResultadoExplorar r = Run(lote);
    // Starting at the movement total means that the whole stock block, codes 10 to 17, is gone.
    EXPECT_EQ(r.Lineas.first().Codigo, 99);
    EXPECT_EQ(r.Linea(11), nullptr);
    EXPECT_EQ(Line(r, 99), QStringLiteral("1|1|4|2024-03-04"));
    // The purchases carry no lot number, so their line stays but is empty.
    EXPECT_EQ(Line(r, 104), QStringLiteral("0|0|0|"));

    stock::TFiltroExplorar variante;
    variante.Producto = QStringLiteral("P1");
    variante.Atributo1 = QStringLiteral("ROJO");
    r = Run(variante);
    for (int absent : {12, 15, 16}) EXPECT_EQ(r.Linea(absent), nullptr) << absent;
    // Only the ROJO entries count: 5 bought in A1 plus 1 regularised in A2.
    EXPECT_EQ(Line(r, 11), QStringLiteral("|6||"));
    // Nothing is pending in this test, so the result is 6, which is positive and shows as 0.
    EXPECT_EQ(Line(r, 17), QStringLiteral("|0||"));
    // Units 5 + 1 = 6 and amounts 50 + 4 = 54; the later of the two ROJO dates is that of the lot
    // entry.
    EXPECT_EQ(Line(r, 99), QStringLiteral("2|6|54|2024-03-04"));
}

TEST_F(ProductExplorer, ItRefusesNoProductNorLotAndAnUnknownOrHiddenProduct)
{
    // Turns a refusal into its text, so that refused and accepted filters are compared in the same
    // way.
    const auto message = [this](const stock::TFiltroExplorar& f) {
        try {
            Run(f);
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QStringLiteral("no error");
    };
    stock::TFiltroExplorar f;
    // A warehouse narrows a search but can't start one.
    f.Almacen = QStringLiteral("A1");
    EXPECT_EQ(message(f), QStringLiteral("Debe rellenar el Código del Producto o el Número de Lote"));
    f.Producto = QStringLiteral("NOHAY");
    EXPECT_EQ(message(f), QStringLiteral("No existe este Producto"));
    // A copy of the whole session, put back at the end of the test.
    const TkxSession kept = Session();
    Session().UserLoggedIn = true;
    Session().UserRestrictedAreaAccess = false;
    f.Producto = QStringLiteral("SECRETO");
    // The same text as for a code that doesn't exist, so the user isn't told that the product is
    // there.
    EXPECT_EQ(message(f), QStringLiteral("No existe este Producto"));
    Session().UserRestrictedAreaAccess = true;
    EXPECT_EQ(message(f), QStringLiteral("no error"));
    // EXPECT failures don't leave the test, so the session is restored even after one.
    Session() = kept;
}

TEST_F(ProductExplorer, TheWindowShowsTheShortfallInRed)
{
    Exec(QStringLiteral("INSERT INTO ServirPrueba (Empresa, Linea, Almacen, Producto, Unidades) VALUES (1, 1, 'A1', 'P1', 8)"));
    Exec(QStringLiteral("INSERT INTO RecibirPrueba (Empresa, Linea, Almacen, Producto, Unidades) VALUES (1, 1, 'A1', 'P1', 1)"));
    // The colour depends on the line as well as the sign: a negative shortfall is red and a zero
    // one grey, but negative sales are normal, and so is the heading with all its figures at zero.
    EXPECT_EQ(stock::ColorLineaExplorar(17, QStringLiteral("     Faltas"), 0, Money(), Money::FromInt(-1)), stock::TColorExplorar::Rojo);
    EXPECT_EQ(stock::ColorLineaExplorar(17, QStringLiteral("     Faltas"), 0, Money(), Money()), stock::TColorExplorar::Gris);
    EXPECT_EQ(stock::ColorLineaExplorar(105, QStringLiteral("     Ventas"), 1, Money(), Money::FromInt(-3)), stock::TColorExplorar::Normal);
    EXPECT_EQ(stock::ColorLineaExplorar(10, QStringLiteral(" STOCK"), 0, Money(), Money()), stock::TColorExplorar::Normal);
    auto* w = Open<TqzPR011>(QStringLiteral("TqzPR011"));
    ASSERT_NE(w, nullptr);
    w->SetProducto(QStringLiteral("P1"));
    w->RefreshData();
    QApplication::processEvents();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Tornillo"));
    // The window passes the explorer's warning on to the user.
    EXPECT_EQ(asked, QStringList{QStringLiteral("No se ha definido el Origen: 106")});
    TDataSet* t = w->Table();
    ASSERT_TRUE(t->Locate(QStringLiteral("Codigo"), Variant(17)));
    // The table holds the signed figure.
    EXPECT_EQ(t->FieldByName(QStringLiteral("Unidades"))->AsCurrency(), Money::FromInt(-1));
    w->parentWidget()->showMaximized();
    QApplication::processEvents();
    // Taken before the product changes below, because that hides the grid.
    const QImage shot = KxCheckedShot(w);
    // Another product hides the figures until the next run.
    EXPECT_FALSE(w->gridQuery->isHidden());
    // Setting the option is enough to hide the grid; RefreshData isn't called again.
    w->OptionSheet->FindNode(QStringLiteral("Producto"))->SetValue(Variant(QStringLiteral("P2")));
    EXPECT_TRUE(w->gridQuery->isHidden());
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("qzPR011_faltas.png")), "PNG"));
    // The shortfall's text is drawn in red.
    int red = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x) {
            const QColor c = shot.pixelColor(x, y);
            // The limits leave room for the softened edges of drawn text instead of asking for
            // pure red.
            if (c.red() > 200 && c.green() < 80 && c.blue() < 80) ++red;
        }
    // Asks for more than 10 pixels, so a few stray ones can't pass for a drawn figure.
    EXPECT_GT(red, 10);
    Screenshot(QStringLiteral("qzPR011"));
}

} // namespace
