// The product's quantity prices (PR009) and supplier tariffs (PR019), once
// per backend: opened by class name with a code they read that product's
// rows; handed the card's product component they share it and post its
// pending edit before a row of theirs is inserted or posted; a supplier row
// new or edited takes today's date and posts the product again first; a
// user without the price right, or whose products right is not 0, changes
// nothing in them.
#include "products/ui/qzPR009.h"
#include "products/ui/qzPR019.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "productsWindowsFixture.h"

using namespace products;

namespace {

// Seeds two products with supplier and quantity price rows, and opens the windows under test on
// them. Rows go in out of order (supplier 7 before 3, quantity 10 before 5), so an ordered result
// can't come from insertion order.
class ProductDetailGrids : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Producto(QStringLiteral("P1"), QStringLiteral("Tornillo"));
        Producto(QStringLiteral("P2"), QStringLiteral("Tuerca"));
        // Backdates the stamp, so that today's date found there later can only come from a post
        // made during the test.
        Exec(QStringLiteral("UPDATE Productos SET Actualizado = '2020-01-01 00:00:00.000'"));
        Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Siete'), (1, 3, 'Tres')"));
        Exec(QStringLiteral("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, Referencia, FechaActualizacion) VALUES "
                            "(1, 'P1', 7, 'R7', '2020-01-01 00:00:00.000'), (1, 'P1', 3, 'R3', '2020-01-01 00:00:00.000'), "
                            "(1, 'P2', 7, 'X', '2020-01-01 00:00:00.000')"));
        Exec(QStringLiteral("INSERT INTO ProductosDtosVenta (Empresa, Producto, CantMinima, PrecioVenta, Dto) VALUES "
                            "(1, 'P1', 10, 9, 0), (1, 'P1', 5, 9.5, 0), (1, 'P2', 1, 1, 0)"));
        // Copied before the price right is granted, so that TearDown takes the grant back along
        // with whatever a test changes.
        saved = Session();
        Session().UserCanChangePrices = true;
    }
    void TearDown() override
    {
        Session() = saved;
        ProductsWindowsTest::TearDown();
    }
    // Creates the window by its registered name and casts it to W. With no code the link stays
    // untouched and the window depends on its caller for the product, as in the shared card test.
    template <class W>
    W* OpenFor(const QString& className, QObject* caller, const QString& codigo = QString())
    {
        auto* w = dynamic_cast<W*>(CreateModule(className, caller));
        if (!codigo.isEmpty()) {
            // Key and kind must be in the link before ShowModule, as the tests read the product's
            // rows as soon as this returns.
            w->Link().InputValue = Variant(codigo);
            w->Link().SetInputKind(QStringLiteral("PK"));
        }
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Reads one field of every row as text, in dataset order. It moves the cursor and leaves it at
    // the end, so position the dataset again before editing a row.
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList out;
        for (ds->First(); !ds->Eof(); ds->Next()) out << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return out;
    }
    TkxSession saved;
};

TEST_F(ProductDetailGrids, OpenedByCodeTheyReadThatProductsRowsInOrder)
{
    auto* precios = OpenFor<TqzPR009>(QStringLiteral("TqzPR009"), nullptr, QStringLiteral("P1"));
    ASSERT_NE(precios, nullptr);
    EXPECT_EQ(precios->Title(), QStringLiteral("Precios/Dtos. por Cantidad"));
    // The order is numeric: sorted as text, "10" would come before "5".
    EXPECT_EQ(Column(precios->Detalle()->Query(), "CantMinima"), (QStringList{"5", "10"}));
    auto* tarifas = OpenFor<TqzPR019>(QStringLiteral("TqzPR019"), nullptr, QStringLiteral("P1"));
    ASSERT_NE(tarifas, nullptr);
    EXPECT_EQ(tarifas->Title(), QStringLiteral("Tarifas Proveedores"));
    EXPECT_EQ(Column(tarifas->Detalle()->Query(), "Proveedor"), (QStringList{"3", "7"}));
    // Moving the product moves the rows.
    tarifas->Navigate(2);
    EXPECT_EQ(tarifas->Codigo(), QStringLiteral("P2"));
    // Supplier 7 has a row under both products, so the reference is compared: "X" exists only
    // under P2.
    EXPECT_EQ(Column(tarifas->Detalle()->Query(), "Referencia"), QStringList{"X"});
}

TEST_F(ProductDetailGrids, ASupplierRowNewOrEditedTakesTodayAfterTheProductIsPostedAgain)
{
    auto* tarifas = OpenFor<TqzPR019>(QStringLiteral("TqzPR019"), nullptr, QStringLiteral("P1"));
    ASSERT_NE(tarifas, nullptr);
    TDataSet* q = tarifas->Detalle()->Query();
    // Rows are ordered by supplier, so the first is supplier 3 with reference R3, the one queried
    // after the post.
    q->First();
    q->Edit();
    // Checked before any field is written: entering edit is enough to replace the seeded 2020
    // date.
    EXPECT_EQ(q->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), QDate::currentDate());
    q->FieldByName(QStringLiteral("Referencia"))->SetAsString(QStringLiteral("R3B"));
    q->Post();
    // The product's own post ran first: its update stamp is now.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Actualizado FROM Productos WHERE Codigo = 'P1'")).value(0).left(10),
              QDate::currentDate().toString(QStringLiteral("dd-MM-yyyy")));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Referencia FROM ProductosProveedores WHERE Producto = 'P1' AND Proveedor = 3")),
              QStringList{"R3B"});
    // A new row gets its date while still unposted. It is cancelled, so supplier 9, not among
    // those seeded, never reaches the table.
    q->Append();
    q->FieldByName(QStringLiteral("Proveedor"))->SetAsInteger(9);
    EXPECT_EQ(q->FieldByName(QStringLiteral("FechaActualizacion"))->AsDateTime().date(), QDate::currentDate());
    q->Cancel();
}

TEST_F(ProductDetailGrids, SharingTheCardsProductItsPendingEditIsPostedFirst)
{
    std::unique_ptr<TdcProductos> card(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
    card->SelectByPK(Variant(QStringLiteral("P1")));
    auto* precios = OpenFor<TqzPR009>(QStringLiteral("TqzPR009"), card.get());
    ASSERT_NE(precios, nullptr);
    // Same pointer, not a second component on the same product: an edit pending in the card is
    // therefore visible to the window.
    EXPECT_EQ(precios->dcProductos, card.get());
    card->Query()->Edit();
    card->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Tornillo largo"));
    TDataSet* q = precios->Detalle()->Query();
    // Append alone posts the card: it is back in Browse with the new name stored before the price
    // row has any values.
    q->Append();
    EXPECT_EQ(card->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'P1'")), QStringList{"Tornillo largo"});
    q->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("P1"));
    q->FieldByName(QStringLiteral("CantMinima"))->SetAsString(QStringLiteral("20"));
    q->FieldByName(QStringLiteral("PrecioVenta"))->SetAsString(QStringLiteral("8"));
    q->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CantMinima FROM ProductosDtosVenta WHERE Producto = 'P1' ORDER BY CantMinima")),
              (QStringList{"5", "10", "20"}));
    // The window goes first, while the card it points to still exists; the unique_ptr destroys the
    // card when the test ends.
    precios->close();
    QApplication::processEvents();
}

TEST_F(ProductDetailGrids, WithoutThePriceOrProductsRightTheyChangeNothing)
{
    Session().UserLoggedIn = true;
    // Expected ReadOnlyMode of each window per pair of rights. Losing the price right locks only
    // the quantity prices (1, 0), while a products right of 1 locks both even with the price right
    // held.
    const struct {
        bool precios;
        int productos;
        int pr009, pr019;
    } cases[] = {{true, 0, 0, 0}, {false, 0, 1, 0}, {true, 1, 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.precios << " " << c.productos);
        // Rights are set before opening, and each case opens new windows, so no mode carries over
        // from the previous case.
        Session().UserCanChangePrices = c.precios;
        Session().UserProductsRight = c.productos;
        auto* precios = OpenFor<TqzPR009>(QStringLiteral("TqzPR009"), nullptr, QStringLiteral("P1"));
        auto* tarifas = OpenFor<TqzPR019>(QStringLiteral("TqzPR019"), nullptr, QStringLiteral("P1"));
        EXPECT_EQ(precios->ReadOnlyMode(), c.pr009);
        EXPECT_EQ(tarifas->ReadOnlyMode(), c.pr019);
        precios->close();
        tarifas->close();
        QApplication::processEvents();
    }
}

} // namespace
