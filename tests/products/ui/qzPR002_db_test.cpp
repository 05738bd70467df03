// The product card on both backends, offscreen: it opens on the product
// the user saw last; "Nuevo" proposes the next product number, given back
// on cancel; a code typed over a product moves to that product without
// saving, an unknown one warns; a barcode read with the reader's prefix
// moves to its product; the alias follows the name while equal; the stock
// row of the card's warehouse is made; the information bar; restricted
// products and read-only users; sub-windows opened by class name with the
// card's product component; the statistics window of a product without
// sales. A picture of the card with its information bar is saved.
#include "products/dmProductos.h"
#include "products/pcEdicionConjuntos.h"
#include "products/ui/qzPR101.h"
#include "productsWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExecut.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxIncidences.h"
#include "framework/data/kxMemData.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/data/kxSchema.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModulsFactory.h"
#include "masters/dmContadores.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/dmProductos.h"
#include "products/productsOptions.h"
#include "products/ui/qzPR002.h"
#include "products/ui/qzPR002D.h"
#include "products/ui/qzPR002E.h"
#include "products/ui/qzPR010E.h"
#include "framework/windows/kxDSheet.h"
#include "stock/dmMovimientos.h"
#include "stock/stockSchema.h"
#include "support/kxTestQuestions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <QAction>
#include <QKeyEvent>
#include <QLabel>
#include <QUrl>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QTabBar>
#include <QTest>

namespace {

using products::TqzPR002;

// A stand-in for the windows the card opens by class name: it keeps what
// the card handed it.
class TqzStandIn : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    // The two link values are kept at different moments: the caller here, while the window is
    // being created, and the input value in AfterShowModule, because a window's input is set
    // between its creation and its showing.
    void mfOnCreate() override
    {
        // The latest instance created replaces the one before. SetUp puts it back to null, so a
        // non-null pointer tells a test that a window was opened during its own run.
        last = this;
        caller = Link().Caller.data();
    }
    // An empty input is kept as an empty string, without asking the variant for its text.
    void AfterShowModule() override { value = Link().InputValue.IsEmpty() ? QString() : Link().InputValue.ToString(); }
    // Static, because a window opened by triggering one of the card's actions is not returned to
    // the test, which has no other way to reach it.
    static inline TqzStandIn* last = nullptr;
    QObject* caller = nullptr;
    QString value;
};

// The measures dialog, answered as soon as it shows: the measures 12.5 and
// 3, then "Aceptar".
struct TMedidasRespondidas {
    // The dialog is answered from a timer, so whatever event loop is running while it is up
    // delivers the answer, and the test needs no pointer to the dialog beforehand.
    TMedidasRespondidas()
    {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            // Searching the application's whole widget list finds the dialog whoever its parent
            // is. The visibility check passes over one that is built but not yet shown, or already
            // accepted and hidden.
            for (QWidget* widget : QApplication::allWidgets()) {
                auto* dialog = dynamic_cast<products::TqzPR010E*>(widget);
                if (!dialog || !dialog->isVisible()) continue;
                // Counted before the click, once for each tick that finds a visible dialog.
                // Accepting hides it, so one opening counts as 1, the number the F3 test compares.
                ++opened;
                // The amount is given in SQL form, with a decimal point, whatever the locale. The
                // result of FromSqlText has to be dereferenced, unlike that of FromInt below.
                dialog->OptionSheet->NodeByName(QStringLiteral("Medida1"))->SetValue(Variant(*Money::FromSqlText(QStringLiteral("12.5"))));
                dialog->OptionSheet->NodeByName(QStringLiteral("Medida2"))->SetValue(Variant(Money::FromInt(3)));
                dialog->btnOk->click();
                // Leaves the loop at once: the click may destroy widgets, and the list being
                // walked would still hold their pointers.
                return;
            }
        });
        // Every 10 ms for as long as the object lives, so one object can answer several openings
        // in the same test.
        poll.start(10);
    }
    QTimer poll;
    int opened = 0;
};

// Fixture of the card's tests: three products (A, B with a barcode, R restricted), the central
// warehouse CEN, and a helper that opens the card as the program does. Tests may change the global
// product options freely, since they are put back afterwards.
class ProductCard : public ProductsWindowsTest {
protected:
    void RegisterWindows() override
    {
        RegisterModuleClass<TqzStandIn>(QStringLiteral("TqzMF016"));
    }
    // The base's tables come first, because the stock views select from tables that must already
    // exist.
    void MoreTables(TkxConnection& c) const override
    {
        ProductsWindowsTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    // Extended together with MoreTables: a set of tables that also has the stock views must not go
    // by the same name as the base's set.
    QString MoreTablesName() const override { return ProductsWindowsTest::MoreTablesName() + QStringLiteral(" ProductCard"); }
    // The base goes first, since Exec and Producto need the connection it prepares. The options
    // are copied before anything here changes them.
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        savedOptions = products::ProductsOptions();
        // Has to match the warehouse inserted on the next line: a new product's stock row is
        // expected under CEN.
        products::ProductsOptions().AlmacenCentral = QStringLiteral("CEN");
        Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'CEN', 'Central')"));
        Producto(QStringLiteral("A"), QStringLiteral("Aceite"));
        Producto(QStringLiteral("B"), QStringLiteral("Bolsa"), QStringLiteral("8412345000018"));
        // The last argument marks R as restricted, which is what sets it apart from A and B. The
        // restricted access test opens it.
        Producto(QStringLiteral("R"), QStringLiteral("Reservado"), QString(), QStringLiteral("0"), 1);
        TqzStandIn::last = nullptr;
    }
    // Undoes the global state before the base takes down the rest. A reader prefix left behind
    // would make the next test's typed codes be examined as barcodes.
    void TearDown() override
    {
        products::ProductsOptions() = savedOptions;
        masters::RegistroEmpresaActiva().TPVCharLectorOptico.clear();
        ProductsWindowsTest::TearDown();
    }
    // Opens the card and lets its queued work run. With a code, the link gets the value and the
    // kind "PK" before ShowModule, which acts on them; without one the link stays untouched and
    // the card picks the product seen last. Returns null if the factory gives no card, so callers
    // assert on it.
    TqzPR002* Card(const QString& code = QString())
    {
        auto* w = dynamic_cast<TqzPR002*>(CreateModule(QStringLiteral("TqzPR002")));
        if (!w) return nullptr;
        if (!code.isEmpty()) {
            w->Link().InputValue = Variant(code);
            w->Link().SetInputKind(QStringLiteral("PK"));
        }
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Reads the card's dataset, pending changes included. What is really stored has to be asked
    // with Rows, which queries the database.
    static QString Field(TqzPR002* w, const char* name)
    {
        return w->dcProductos->FieldByName(QString::fromLatin1(name))->AsString();
    }
    // Stands for typing in the code box by assigning the field, so the dataset must already be in
    // edit or insert state. The events are run afterwards because the move to another product may
    // be queued.
    void Type(TqzPR002* w, const QString& code)
    {
        w->dcProductos->FieldByName(QStringLiteral("Codigo"))->SetAsString(code);
        QApplication::processEvents();
    }
    products::TProductsOptions savedOptions;
};

// Follows one number through its whole life: drawn by "Nuevo", returned by the cancel, drawn
// again, and finally stored with the product.
TEST_F(ProductCard, NewProductTakesTheNextNumberGivenBackOnCancel)
{
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Producto"));
    w->actNuevo->trigger();
    QApplication::processEvents();
    ASSERT_EQ(w->dcProductos->GetState(), TDataSetState::Insert);
    // The counter decides the number, so it is kept and compared later instead of being written
    // into the test.
    const QString first = Field(w, "Codigo");
    EXPECT_FALSE(first.isEmpty());
    // The card remembers the product it was on when the insertion began, and that is what enables
    // copying from the previous one.
    EXPECT_EQ(w->CodigoAnterior(), QStringLiteral("A"));
    EXPECT_TRUE(w->actCopiarAnterior->isEnabled());
    w->dcProductos->Cancel();
    QApplication::processEvents();
    // The number went back to the counter.
    {
        // Asking the counter itself is the proof: if the cancel had not returned the number, the
        // next one drawn would be different.
        std::unique_ptr<masters::TdcContadores> c(CreateDataComponent<masters::TdcContadores>(nullptr, conn.get()));
        EXPECT_EQ(c->GetNextNumber(2, 0, QDate::currentDate()), first);
        // The check above has drawn the number again. Unless it is returned here, the second
        // "Nuevo" would get the following number and the comparison after it would fail.
        c->ReturnNumber(2, 0, QDate::currentDate(), first);
    }
    // The next new product is offered it again.
    w->actNuevo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Field(w, "Codigo"), first);
    // The alias is not set anywhere in the test, yet the stored row is expected to read
    // "Nuevo|Nuevo": the second value comes from the name while the record is new.
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Nuevo"));
    w->dcProductos->FieldByName(QStringLiteral("GrupoContable"))->SetAsString(QStringLiteral("Mercaderias"));
    w->dcProductos->FieldByName(QStringLiteral("TipoIVA"))->SetAsString(QStringLiteral("General"));
    w->dcProductos->Post();
    QApplication::processEvents();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre, Alias FROM Productos WHERE Codigo = '%1'").arg(first)),
              QStringList{first + QStringLiteral("|Nuevo|Nuevo")});
    // Its stock row in the card's warehouse was made.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Almacen FROM ProductosStocks WHERE Producto = '%1'").arg(first)),
              QStringList{first + QStringLiteral("|CEN")});
    // The first card is closed before the second is opened, so the code shown next has to come
    // from what was remembered and not from a window still open.
    w->close();
    FlushDeletes();
    // Opened again without a code, it shows the product seen last.
    TqzPR002* again = Card();
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Field(again, "Codigo"), first);
}

// Each step sets the code field of a record in edit or insert state and checks where the card ends
// up. The steps run on one card, so each starts from the product the previous one left.
TEST_F(ProductCard, TypedCodesAndBarcodes)
{
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    // Over a product being edited: the other product, the edit not saved.
    w->dcProductos->Edit();
    // A pending change that must be lost: after the move to B the database is still expected to
    // have "Aceite" for A.
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cambiado"));
    Type(w, QStringLiteral("B"));
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("B"));
    EXPECT_EQ(w->dcProductos->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'A'")), QStringList{QStringLiteral("Aceite")});
    // An unknown code warns and stays.
    asked.clear();
    // The move to B left the dataset browsing, so it has to be put in edit again before a code can
    // be assigned.
    w->dcProductos->Edit();
    Type(w, QStringLiteral("NOEXISTE"));
    EXPECT_TRUE(asked.contains(QStringLiteral("Codigo Inexistente: NOEXISTE"))) << asked.join(u'|').toStdString();
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("B"));
    // A new record given an existing code shows that product instead.
    w->actNuevo->trigger();
    QApplication::processEvents();
    // The number drawn for this insertion. Typing A abandons the record, and the next "Nuevo" is
    // expected to draw the same number, which shows that leaving this way returns it just as a
    // cancel does.
    const QString drawn = Field(w, "Codigo");
    Type(w, QStringLiteral("A"));
    EXPECT_EQ(w->dcProductos->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("A"));
    w->actNuevo->trigger();
    QApplication::processEvents();
    EXPECT_EQ(Field(w, "Codigo"), drawn);
    w->dcProductos->Cancel();
    // A barcode read with the reader's prefix: the product of the barcode,
    // by the product's own barcode or a unit's EAN.
    masters::RegistroEmpresaActiva().TPVCharLectorOptico = QStringLiteral("#");
    // This EAN ends in 25 and belongs to a unit of A, while B's own barcode from SetUp ends in 18.
    // The two readings below therefore reach their products by different tables.
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, EAN) VALUES (1, 'A', 'CAJA', '8412345000025')"));
    w->dcProductos->Edit();
    // The prefix is not part of the barcode: "#8412345000018" is looked up as 8412345000018, and
    // the warning for "#999" further down names 999.
    Type(w, QStringLiteral("#8412345000018"));
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("B"));
    w->dcProductos->Edit();
    Type(w, QStringLiteral("#8412345000025"));
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("A"));
    asked.clear();
    w->dcProductos->Edit();
    Type(w, QStringLiteral("#999"));
    EXPECT_TRUE(asked.contains(QStringLiteral("No existe ningun Producto con el Código de Barras: 999"))) << asked.join(u'|').toStdString();
}

TEST_F(ProductCard, AliasFollowsTheNameOnlyWhileEqual)
{
    // The aliases are set directly in the table to have both situations: A's equals its name,
    // while B's differs from "Bolsa" and counts as the user's own.
    Exec(QStringLiteral("UPDATE Productos SET Alias = 'Aceite' WHERE Codigo = 'A'"));
    Exec(QStringLiteral("UPDATE Productos SET Alias = 'Mi bolsa' WHERE Codigo = 'B'"));
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    w->dcProductos->Edit();
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Aceite de oliva"));
    // Checked before Post and without running events: the alias changes during the assignment of
    // the name itself.
    EXPECT_EQ(Field(w, "Alias"), QStringLiteral("Aceite de oliva"));
    w->dcProductos->Post();
    w->dcProductos->SelectByPK(Variant(QStringLiteral("B")));
    QApplication::processEvents();
    w->dcProductos->Edit();
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Bolsa grande"));
    EXPECT_EQ(Field(w, "Alias"), QStringLiteral("Mi bolsa"));
    w->dcProductos->Cancel();
}

// Checks the bar on a product with all three kinds of notice, then on one with none, using the
// same card.
TEST_F(ProductCard, InformationBarAndPicture)
{
    // Each column gives one part of the bar's text, in this order: Estatus gives "BAJA", Bloqueado
    // gives "BLOQUEADO", and MensajeAviso is added as written.
    Exec(QStringLiteral("UPDATE Productos SET Estatus = 1, Bloqueado = 1, MensajeAviso = 'Revisar proveedor' WHERE Codigo = 'A'"));
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetInfoBarText().trimmed(), QStringLiteral("BAJA BLOQUEADO Revisar proveedor"));
    // isHidden looks at the bar's own state. isVisible would also depend on the windows around it
    // being shown.
    EXPECT_FALSE(w->InfoBar()->isHidden());
    // The shipped design shows the product and its stock row.
    QStringList labels;
    for (const QLabel* label : w->findChildren<QLabel*>()) labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Código Producto:"))) << labels.join(u'|').toStdString();
    EXPECT_TRUE(labels.contains(QStringLiteral("Stock Actual:"))) << labels.join(u'|').toStdString();
    Screenshot(QStringLiteral("qzPR002_ficha"));
    // B has no status, block or message, so the bar must disappear when the record changes, not
    // just when the card opens.
    w->dcProductos->SelectByPK(Variant(QStringLiteral("B")));
    QApplication::processEvents();
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("B"));
    EXPECT_TRUE(w->InfoBar()->isHidden());
}

TEST_F(ProductCard, RestrictedProductIsNotShownToAUserWithoutTheRight)
{
    // Taken away before the card opens, since the refusal is expected during the opening.
    Session().UserRestrictedAreaAccess = false;
    asked.clear();
    TqzPR002* w = Card(QStringLiteral("R"));
    ASSERT_NE(w, nullptr);
    QApplication::processEvents();
    // The window itself is still created; it is the dataset that ends up without a record.
    EXPECT_TRUE(w->dcProductos->IsEmpty());
    EXPECT_TRUE(asked.contains(QStringLiteral("Acceso Restringido a este Conjunto"))) << asked.join(u'|').toStdString();
    // Nor may he make one restricted.
    w->dcProductos->SelectByPK(Variant(QStringLiteral("A")));
    w->dcProductos->Edit();
    // The refusal comes at the assignment, before any Post, so the forbidden value does not even
    // reach the pending record.
    EXPECT_THROW(w->dcProductos->FieldByName(QStringLiteral("AccesoRestringido"))->SetAsInteger(1), EStop);
    w->dcProductos->Cancel();
}

TEST_F(ProductCard, ReadOnlyForAUserWithoutTheProductsRight)
{
    // Set before the card opens, because the state of the actions and the making of the stock row
    // are both settled by then.
    Session().UserProductsRight = 1;
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Field(w, "Codigo"), QStringLiteral("A"));
    EXPECT_ANY_THROW(w->dcProductos->Edit());
    // The refused Edit must leave the dataset browsing, not halfway into an edit.
    EXPECT_EQ(w->dcProductos->GetState(), TDataSetState::Browse);
    for (QAction* a : {w->actNuevo, w->actDuplicar, w->actCopiarModelo, w->actCalcularCoste}) EXPECT_FALSE(a->isEnabled());
    // No stock row is made for him.
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Producto FROM ProductosStocks")).isEmpty());
}

TEST_F(ProductCard, SubWindowsOpenByClassNameWithTheCardsProduct)
{
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    w->dcProductos->Edit();
    // Leaves a change pending, so that the query after the trigger can show it was stored before
    // the sub-window opened.
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Aceite virgen"));
    w->findChild<QAction*>(QStringLiteral("actMFS"))->trigger();
    QApplication::processEvents();
    // Saved first, then opened with the component and the code.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'A'")), QStringList{QStringLiteral("Aceite virgen")});
    ASSERT_NE(TqzStandIn::last, nullptr);
    // Compares pointers: the sub-window gets the card's own component, not a second one placed on
    // the same product.
    EXPECT_EQ(TqzStandIn::last->caller, w->dcProductos);
    EXPECT_EQ(TqzStandIn::last->value, QStringLiteral("A"));
    // "Lista Componentes": the kit window on the card's product.
    auto* kit = dynamic_cast<products::TqzPR101*>(w->AbrirVentana(QStringLiteral("TqzPR101"), true, false, true));
    ASSERT_NE(kit, nullptr);
    EXPECT_EQ(kit->pcConjuntos->dcProductos->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("A"));
    // A window that does not exist: the factory's message.
    try {
        w->AbrirVentana(QStringLiteral("TqzPR999"), true, false, true);
        // Without this the test would pass silently if the call returned instead of throwing.
        FAIL() << "opened";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encontró la Clase TqzPR999"));
    }
}

TEST_F(ProductCard, StatisticsOfAProductWithoutSales)
{
    // Two movements that tell the dates apart. The one of 1 June (Origen 0) is the latest of all,
    // but the last purchase must be 4 March (Origen 4). Neither is a sale, so the last sale stays
    // null.
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Fecha, Origen, Unidades) VALUES "
                        "(1, 'A', 'CEN', '2025-03-04', 4, 5), (1, 'A', 'CEN', '2025-06-01', 0, 1)"));
    auto* w = dynamic_cast<products::TqzPR002E*>(CreateModule(QStringLiteral("TqzPR002E")));
    ASSERT_NE(w, nullptr);
    // This window gets the product code alone, without the "PK" kind that the card's helper sets.
    w->Link().InputValue = Variant(QStringLiteral("A"));
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Estadísticas Producto "));
    TDataSet* e = w->Estadisticas->DataSet();
    EXPECT_EQ(e->FieldByName(QStringLiteral("UltimoMovimiento"))->AsDateTime().date(), QDate(2025, 6, 1));
    EXPECT_EQ(e->FieldByName(QStringLiteral("UltimaCompra"))->AsDateTime().date(), QDate(2025, 3, 4));
    EXPECT_TRUE(e->FieldByName(QStringLiteral("UltimaVenta"))->IsNull());
    TDataSet* actual = w->VentasActuales->DataSet();
    // The periods are compared with the current year and the one before, so the test does not
    // depend on the year it is run in.
    EXPECT_EQ(actual->FieldByName(QStringLiteral("Periodo"))->AsInteger(), QDate::currentDate().year());
    EXPECT_EQ(w->VentasAnteriores->DataSet()->FieldByName(QStringLiteral("Periodo"))->AsInteger(), QDate::currentDate().year() - 1);
    // A product without sales still has its row for the year, with the fields Mes1 to Mes12 and
    // the total at zero.
    for (int m = 1; m <= 12; ++m) EXPECT_TRUE(actual->FieldByName(QStringLiteral("Mes%1").arg(m))->AsCurrency().IsZero());
    EXPECT_TRUE(actual->FieldByName(QStringLiteral("Total"))->AsCurrency().IsZero());
}

// Two questions at two moments: changing a cost asks about the product's own tariff, and saving
// asks about its special tariffs.
TEST_F(ProductCard, CostChangeOffersTheTariffAndSavingTheSpecialTariffs)
{
    // Margins on cost; the tariff from the net cost.
    products::ProductsOptions().TipoCalculoMArgen = 1;
    // The start is consistent: a cost of 10 with a margin of 50 % on cost gives 15. With a 10 %
    // discount the net cost is 9, which would give 13.5; the test asks just that 15 has changed.
    Exec(QStringLiteral("UPDATE Productos SET TVBaseCalculo = 2, TCCosteEstandard = 10, TVMargen = 50, TVTarifaVenta = 15 "
                        "WHERE Codigo = 'A'"));
    // The price of 1 is far from what a 20 % margin gives on a cost near 10 (12 on 10, 10.8 on 9),
    // so a recalculation is sure to show.
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, Margen, BaseCalculo, PrecioVenta) VALUES "
                        "(1, 'A', 'MAYOR', 20, 2, 1)"));
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    TkxScriptedQuestions q;
    // Used in the order of asking: 0 answers the question with options raised by the discount,
    // mrYes the one raised by Post.
    q.Answers = {0, mrYes};
    w->dcProductos->Edit();
    w->dcProductos->FieldByName(QStringLiteral("TCDto1"))->SetAsInteger(10);
    QApplication::processEvents();
    // An assertion that ends the test, because the next line reads the first question by its
    // index.
    ASSERT_EQ(q.Asked.size(), 1);
    EXPECT_TRUE(q.Asked[0].Options);
    EXPECT_NE(w->dcProductos->FieldByName(QStringLiteral("TVTarifaVenta"))->AsCurrency(), Money::FromInt(15));
    w->dcProductos->Post();
    QApplication::processEvents();
    ASSERT_EQ(q.Asked.size(), 2);
    EXPECT_EQ(q.Asked[1].Message, QStringLiteral("¿Recalcular Tarifas Especiales?"));
    EXPECT_NE(Rows(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas WHERE Producto = 'A'")).value(0).toDouble(), 1.0);
}

// Takes the SQL form with a decimal point, "1234.56", whereas the typed texts of the tests use
// "1.234,56". The text must be a valid amount, as the result is dereferenced unchecked.
Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }

// The card's edit of a field, its page brought to the front with a click
// on its tab.
TkxMaskDBEdit* EditOf(QWidget* window, const QString& field)
{
    TkxMaskDBEdit* edit = nullptr;
    // If several edits show the same field, the last one found is used.
    for (TkxMaskDBEdit* e : window->findChildren<TkxMaskDBEdit*>())
        if (e->DataField() == field) edit = e;
    if (!edit) return nullptr;
    // Climbs from the edit to the window. QTabWidget keeps its pages inside an internal stacked
    // widget, so a page's tab widget is its grandparent; this is why two parents are taken, with a
    // guard for the first being null. Going on to the top also handles tabs nested in tabs.
    for (QWidget* w = edit; w && w != window; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget() ? w->parentWidget()->parentWidget() : nullptr)) {
            // Gives -1 when the widget is not a page of that tab widget, and then nothing is
            // clicked.
            const int i = tabs->indexOf(w);
            if (i >= 0 && tabs->currentIndex() != i)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
        }
    // The page just brought forward has to be shown and laid out before its edit can take a click.
    QApplication::processEvents();
    return edit;
}

// A field typed as a user types it: a click in its edit, what it held
// selected, the text, Tab; then whatever the card left queued runs.
void TypeInto(QWidget* window, const QString& field, const QString& text)
{
    // Null means the card has no edit for the field. The assertion leaves this function only, and
    // its message names the field.
    TkxMaskDBEdit* edit = EditOf(window, field);
    ASSERT_NE(edit, nullptr) << field.toStdString();
    QTest::mouseClick(edit->Editor(), Qt::LeftButton);
    // End followed by Shift+Home selects the whole content, so the text replaces what was there
    // instead of being added to it.
    QTest::keyClick(edit->Editor(), Qt::Key_End);
    QTest::keyClick(edit->Editor(), Qt::Key_Home, Qt::ShiftModifier);
    // The keys go to the widget that has the focus after the click, as they would from a keyboard,
    // so a click that did not give the edit the focus would show up as a wrong value.
    QTest::keyClicks(QApplication::focusWidget(), text);
    // Leaving the edit is what hands the typed text to the field, and with it starts the
    // calculation of price or margin.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::qWait(20);
}

// Prices typed on a new product keep what was typed; margin and cost give
// the price and the price the margin (margin on the sale price, two
// decimals): cost 60 and margin 40 give 60 / (1 - 0.40) = 100; a price of
// 120 over 60 gives (120 - 60) / 120 = 50 %.
TEST_F(ProductCard, TypedPricesMarginsAndCostsOfANewProduct)
{
    // With 2 the margin is taken on the sale price. With 1, on cost, the same cost of 60 and
    // margin of 40 would give 84 instead of 100.
    products::ProductsOptions().TipoCalculoMArgen = 2;
    // One field typed and the two values expected after it. The typed text has a decimal comma and
    // thousands points; the expected ones are in the form M takes.
    struct Step {
        const char* field;
        const char* typed;
        const char* precio; // TVTarifaVenta afterwards
        const char* margen; // TVMargen afterwards
    };
    const struct {
        const char* name;
        int base; // the company's base of new products
        // Run in order on one new record, each step building on the one before. In the last case,
        // cost 60 with margin 0 gives 60 / (1 - 0) = 60, margin 40 raises it to 100, and price 120
        // turns the margin into 50.
        QList<Step> steps;
    } cases[] = {
        // No cost: the typed price stays (its margin over nothing is none).
        {"no cost, standard cost base", 1, {{"TVTarifaVenta", "12,50", "12.5", "0"}}},
        {"no cost, last cost base", 3, {{"TVTarifaVenta", "12,50", "12.5", "0"}}},
        {"no base", 0, {{"TVTarifaVenta", "12,50", "12.5", "0"}}},
        // A margin typed first, then the price: the margin goes to 0 and
        // offers no price back.
        {"margin then price, no cost", 1, {{"TVMargen", "30", "0", "30"}, {"TVTarifaVenta", "12,50", "12.5", "0"}}},
        {"cost, margin, price", 1,
         {{"TCCosteEstandard", "60", "60", "0"},
          {"TVMargen", "40", "100", "40"},
          {"TVTarifaVenta", "120", "120", "50"},
          {"TVTarifaVenta", "1.234,56", "1234.56", "95.14"}}}, // (1234.56 - 60) / 1234.56 = 95.13997 %
    };
    // Has no answers prepared and lives through all the cases. It is there to record questions,
    // since a new product must raise none.
    TkxScriptedQuestions questions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before "Nuevo", so that the new record starts with this calculation base.
        products::ProductsOptions().BaseCalculoTarifas = uint8_t(c.base);
        // Product A merely gives the card something to open on; the steps work on the record that
        // "Nuevo" inserts.
        TqzPR002* w = Card(QStringLiteral("A"));
        ASSERT_NE(w, nullptr);
        w->actNuevo->trigger();
        QApplication::processEvents();
        ASSERT_EQ(w->dcProductos->GetState(), TDataSetState::Insert);
        for (const Step& step : c.steps) {
            TypeInto(w, QString::fromLatin1(step.field), QString::fromLatin1(step.typed));
            SCOPED_TRACE(step.typed);
            EXPECT_EQ(w->dcProductos->FieldByName(QStringLiteral("TVTarifaVenta"))->AsCurrency(), M(step.precio));
            EXPECT_EQ(w->dcProductos->FieldByName(QStringLiteral("TVMargen"))->AsCurrency(), M(step.margen));
        }
        EXPECT_TRUE(questions.Asked.isEmpty()); // a new product is not asked
        // The number drawn for the new product, needed after Post to find its row.
        const QString codigo = Field(w, "Codigo");
        w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Nuevo"));
        w->dcProductos->FieldByName(QStringLiteral("GrupoContable"))->SetAsString(QStringLiteral("Mercaderias"));
        w->dcProductos->FieldByName(QStringLiteral("TipoIVA"))->SetAsString(QStringLiteral("General"));
        w->dcProductos->Post();
        QApplication::processEvents();
        // The stored price must be that of the last step: saving does not work it out again. For
        // the last case this is 1234.56.
        EXPECT_EQ(Rows(QStringLiteral("SELECT TVTarifaVenta FROM Productos WHERE Codigo = '%1'").arg(codigo)).value(0).toDouble(),
                  M(c.steps.back().precio).ToDouble());
        w->close();
        FlushDeletes();
    }
}

// The same deletion is tried twice, with a file in the product's folder and without it, so the
// file is the sole difference between the refusal and the success.
TEST_F(ProductCard, DeletingRemovesTheLinkedFilesFolderAndIsRefusedWhileItHoldsFiles)
{
    QTemporaryDir root;
    const QString saved = CompanyOptions().CarpetaVinculos;
    // The linked files' root is moved to a temporary directory, which QTemporaryDir removes at the
    // end of the test.
    CompanyOptions().CarpetaVinculos = root.path();
    // The folder is named relative to the root and with a backslash; LinkedFolderPath turns it
    // into the real path used on disk.
    const QString folder = LinkedFolderPath(QStringLiteral("Productos\\A"));
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile file(folder + QStringLiteral("/ficha.pdf"));
    // An empty file is enough, since it is the presence of a file that stops the deletion.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    TqzPR002* w = Card(QStringLiteral("A"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->LinkedFilesFolder(), QStringLiteral("Productos\\A"));
    EXPECT_THROW(w->DeleteRecord(), EStop);
    // The refusal must come before anything is deleted, so the product's row is still there.
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Codigo = 'A'")).size(), 1);
    ASSERT_TRUE(QFile::remove(folder + QStringLiteral("/ficha.pdf")));
    w->DeleteRecord();
    QApplication::processEvents();
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Codigo = 'A'")).isEmpty());
    EXPECT_FALSE(QDir(folder).exists());
    CompanyOptions().CarpetaVinculos = saved;
}

TEST_F(ProductCard, DuplicationIntoAnotherCompanyKeepsTheCodeAndSaysWhere)
{
    Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'Dos')"));
    // The copy needs the accounting group that the product refers to. The next test leaves this
    // row out to make the copy fail.
    Exec(QStringLiteral("INSERT INTO GruposContablesProductos (Empresa, Codigo) VALUES (1, 'Mercaderias')"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'A', 'PVP', 3)"));
    auto* d = dynamic_cast<products::TqzPR002D*>(CreateModule(QStringLiteral("TqzPR002D")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->Title(), QStringLiteral("Duplicar Producto"));
    d->SetOrigen(QStringLiteral("A"));
    // Called by hand after SetOrigen, because this test does not show the window with ShowModule.
    d->ModuleShown();
    EXPECT_EQ(d->OptionSheet->NodeByName(QStringLiteral("Codigo"))->GetValue().ToString(), QStringLiteral("[Automatico]"));
    // Choosing another company changes the proposed code from "[Automatico]" to the source's own,
    // A, which is free there.
    d->OptionSheet->NodeByName(QStringLiteral("EmpresaDestino"))->SetValue(Variant(2));
    EXPECT_EQ(d->OptionSheet->NodeByName(QStringLiteral("Codigo"))->GetValue().ToString(), QStringLiteral("A"));
    asked.clear();
    d->Execute();
    // The whole list is compared, so any further message would also fail the test.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Se ha creado/modificado el Producto: A en la Empresa: 2")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Nombre FROM Productos WHERE Empresa = 2")), QStringList{QStringLiteral("A|Aceite")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa FROM ProductosTarifas WHERE Empresa = 2")), QStringList{QStringLiteral("PVP")});
    FreeModule(d);
}

// A copy that fails half-way (the accounting group is missing after the
// category was copied) writes nothing, and the run ends with its incidence
// list naming the failure instead of the information or the card.
TEST_F(ProductCard, FailedDuplicationWritesNothingAndListsWhatFailed)
{
    Exec(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'Dos')"));
    // The category is there to be copied successfully before the failure. Finding none in company
    // 2 at the end shows that the copy is undone as a whole.
    Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'CAT', 'Uno')"));
    Exec(QStringLiteral("UPDATE Productos SET Categoria = 'CAT' WHERE Empresa = 1 AND Codigo = 'A'"));
    QStringList shown;
    // Takes the place of the window that presents the incidences and keeps each as "kind|text". It
    // refers to a local list, so it has to be removed before the function ends.
    IncidencesPresenter() = [&](const TkxIncidenceCollection& list, const QString&) {
        for (int i = 0; i < list.Count(); ++i) shown << QString::number(list.GetItem(i).Kind) + u'|' + list.GetItem(i).Text;
    };
    auto* d = dynamic_cast<products::TqzPR002D*>(CreateModule(QStringLiteral("TqzPR002D")));
    ASSERT_NE(d, nullptr);
    d->SetOrigen(QStringLiteral("A"));
    d->ModuleShown();
    d->OptionSheet->NodeByName(QStringLiteral("EmpresaDestino"))->SetValue(Variant(2));
    asked.clear();
    // The failure is reported through the incidence list; it must not come out of Execute as an
    // exception.
    EXPECT_NO_THROW(d->Execute());
    IncidencesPresenter() = {};
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u';').toStdString();
    ASSERT_EQ(shown.size(), 1);
    // The code appears twice because the source and the target have the same one, the copy going
    // to another company.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("1|No se ha copiado el Producto A en A de la Empresa 2: "))) << shown[0].toStdString();
    EXPECT_TRUE(shown[0].contains(QStringLiteral("Mercaderias"))) << shown[0].toStdString();
    // The window ends accepted even though nothing was copied.
    EXPECT_EQ(d->ModalResult(), mrOk);
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM ProductosCategorias WHERE Empresa = 2")).isEmpty());
    EXPECT_TRUE(Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Empresa = 2")).isEmpty());
    FreeModule(d);
}

// The installation's name entry by measures: off, F3 is "Extracto" and the
// name stays; on, "Extracto" loses F3 and F3 in the name (only there) opens
// the measures dialog, whose text without ">=" becomes the name.
TEST_F(ProductCard, F3InTheNameEntersMeasuresOnlyWhenTheInstallationSaysSo)
{
    struct Case {
        int setting;
        const char* shortcut;
        // How many times the dialog must open. With the setting on, the expected name is the two
        // measures with two decimals, padded with blanks, so the comparison also fixes the
        // spacing.
        int opened;
        const char* name;
    } cases[] = {{0, "F3", 0, "Aceite"}, {1, "", 1, "  12.50    3.00"}};
    // Runs during both cases: with the setting off, a dialog opened by mistake would be answered
    // and counted too.
    TMedidasRespondidas medidas;
    TkxApplicationRegistry installation(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Instalacion"));
    for (const Case& c : cases) {
        // Written before the card is created, since the shortcut is checked as soon as the card
        // has opened.
        installation.WriteInteger(QStringLiteral("NombrePorMedidas"), c.setting);
        medidas.opened = 0;
        TqzPR002* w = Card(QStringLiteral("A"));
        ASSERT_NE(w, nullptr);
        auto* extracto = w->findChild<QAction*>(QStringLiteral("actExtracto"));
        ASSERT_NE(extracto, nullptr);
        EXPECT_EQ(extracto->shortcut().toString(), QString::fromLatin1(c.shortcut)) << c.setting;
        TkxMaskDBEdit* nombre = nullptr;
        TkxMaskDBEdit* otra = nullptr;
        for (TkxMaskDBEdit* e : w->findChildren<TkxMaskDBEdit*>()) {
            // Edits without a field are skipped. Otherwise a null field would match the null that
            // FindField returns for a name it does not find.
            if (!e->Field()) continue;
            if (e->Field() == w->dcProductos->FindField(QStringLiteral("Nombre"))) nombre = e;
            else if (e->Field() == w->dcProductos->FindField(QStringLiteral("Referencia"))) otra = e;
        }
        ASSERT_NE(nombre, nullptr);
        ASSERT_NE(otra, nullptr);
        // F3 elsewhere never opens the dialog.
        QKeyEvent f3(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        // Sent straight to the edit, the key does not pass through Qt's shortcut handling, so
        // "Extracto" is not started and just the edit's own response is tested.
        QApplication::sendEvent(otra, &f3);
        EXPECT_EQ(medidas.opened, 0) << c.setting;
        // A fresh event, since the first one carries the accepted state its handling left.
        QKeyEvent f3Nombre(QEvent::KeyPress, Qt::Key_F3, Qt::NoModifier);
        QApplication::sendEvent(nombre, &f3Nombre);
        QApplication::processEvents();
        EXPECT_EQ(medidas.opened, c.opened) << c.setting;
        EXPECT_EQ(Field(w, "Nombre"), QString::fromLatin1(c.name)) << c.setting;
        // Drops the name made from the measures, so that A is still called "Aceite" in the
        // database.
        w->dcProductos->Cancel();
        FreeModule(w);
    }
    // The setting outlives the test, so it is put back to off, which the other tests of F3 and
    // "Extracto" count on.
    installation.WriteInteger(QStringLiteral("NombrePorMedidas"), 0);
}

// "eCommerce" (Ctrl+Y) with each shop: none, it is off; PrestaShop, only
// for a product the shop knows, whose page it opens; Vumo, the item page of
// the product's code. The product is saved first.
TEST_F(ProductCard, ECommerceOpensTheProductInTheShopsBackOffice)
{
    // The whole company record is copied, because both shops' parameters are replaced in every
    // case.
    const masters::TqzRegistroEmpresaActiva saved = masters::RegistroEmpresaActiva();
    const auto previous = DesktopOpenHook();
    QStringList opened;
    // Takes the place of opening a browser; returning true reports the page as opened. The address
    // is kept fully encoded so that it can be compared as exact text.
    DesktopOpenHook() = [&](const QUrl& url) {
        opened << url.toString(QUrl::FullyEncoded);
        return true;
    };
    // B alone gets a shop number, 27, the one that appears as id_product in the expected page. A
    // has none, which is why PrestaShop is off for it.
    Exec(QStringLiteral("UPDATE Productos SET eCommerceId = 27 WHERE Codigo = 'B'"));
    // PrestaShop goes before Vumo: the second case has both configured and a product PrestaShop
    // does not know, and the action stays off instead of falling back to Vumo. Vumo is used when
    // the PrestaShop address is empty.
    const struct {
        const char* shop;
        const char* database;
        const char* code;
        bool enabled;
        const char* page;
    } cases[] = {
        {"", "", "B", false, ""},
        {"https://tienda.example/admin", "vumo_db", "A", false, ""},
        {"https://tienda.example/admin", "vumo_db", "B", true,
         "https://tienda.example/admin?controller=AdminProducts&id_product=27&updateproduct"},
        {"", "vumo_db", "A", true, "http://vumo.example/bo/index.html?msg=ItemEdit&CODART=A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.shop) + "|" + c.database + "|" + c.code);
        // Both shops are set before the card opens, because its action is checked right after the
        // opening.
        masters::RegistroEmpresaActiva().PrestaShopParams = masters::TPrestaShopParams{QString::fromLatin1(c.shop), {}, {}, {}};
        masters::RegistroEmpresaActiva().VumoParams =
            masters::TVumoParams{QString::fromLatin1(c.database), QStringLiteral("http://vumo.example/bo/index.html?")};
        opened.clear();
        TqzPR002* w = Card(QString::fromLatin1(c.code));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->actECommerce->shortcut().toString(), QStringLiteral("Ctrl+Y"));
        EXPECT_EQ(w->actECommerce->isEnabled(), c.enabled);
        // A pending change is saved before the page opens.
        w->dcProductos->Edit();
        w->dcProductos->FieldByName(QStringLiteral("Referencia"))->SetAsString(QStringLiteral("REF"));
        if (c.enabled) w->actECommerce->trigger();
        QApplication::processEvents();
        // An empty page in the table means that nothing may have been opened.
        EXPECT_EQ(opened, *c.page ? QStringList{QString::fromLatin1(c.page)} : QStringList());
        if (c.enabled)
            EXPECT_EQ(Rows(QStringLiteral("SELECT Referencia FROM Productos WHERE Codigo = '") + QString::fromLatin1(c.code) + u'\''),
                      QStringList{QStringLiteral("REF")});
        // Where the action is off nothing has saved the change, so it is still pending and is
        // dropped before the window is freed.
        if (w->dcProductos->GetState() != TDataSetState::Browse) w->dcProductos->Cancel();
        FreeModule(w);
    }
    // The hook refers to the local list, so the previous one has to be back before the function
    // ends.
    DesktopOpenHook() = previous;
    masters::RegistroEmpresaActiva() = saved;
}

} // namespace
