// The detail grids of a product on both backends: a unit's barcode (the
// check digit offered for 12 digits, checked with python-stdnum, and
// "Valor Incorrecto" for anything that is no EAN-13), the sub-categories
// that "Insertar" adds and the duplicate it refuses, the special tariffs
// (a new row's defaults, the price and margin worked out from each other
// with figures from Python's decimal module, the cost-over-tariff question,
// the zero-price warning, the product posted before its rows), the default
// seasons written once, the kit components a user without the
// restricted-area right may see, the warehouse a stock row returns, the
// purchase history's local-currency amount, and the rights that leave the
// windows read-only. A picture of the special tariffs is saved.
#include "productsWindowsFixture.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/windows/kxModulsFactory.h"
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosConjuntos.h"
#include "products/dmProductosDescriptivos.h"
#include "products/dmProductosTarifas.h"
#include "products/pcDetallesProducto.h"
#include "products/productsOptions.h"
#include "products/ui/qzPR003.h"
#include "products/ui/qzPR004.h"
#include "products/ui/qzPR004B.h"
#include "products/ui/qzPR006.h"
#include "products/ui/qzPR007.h"
#include "products/ui/qzPR032.h"
#include "products/ui/qzPR034.h"
#include "products/ui/qzPR036.h"
#include "products/ui/qzPR102.h"
#include "products/ui/qzPR050.h"
#include "products/dmProductosFichaTecnica.h"
#include "stock/dmMovimientos.h"
#include "stock/stockSchema.h"
#include "framework/data/kxSchema.h"

#include <QFile>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Fixture for the product detail windows: it starts each test with product P1, full rights in the
// session and a copy of the product options to restore, and it opens windows by class name on a
// key. Tests that need fewer rights lower the session fields before they open a window.
class ProductDetailWindows : public ProductsWindowsTest {
protected:
    void SetUp() override
    {
        // The base SetUp has to run before Producto, which writes P1 to the database that the base
        // class provides.
        MainWindowSize = QSize(1100, 640);
        ProductsWindowsTest::SetUp();
        savedOptions = ProductsOptions();
        // The widest rights are the starting point: with 0 here and the price right on, both units
        // and tariffs can be edited. A value of 1 makes them read-only, as the rights test below
        // shows.
        Session().UserProductsRight = 0;
        Session().UserCanChangePrices = true;
        Session().UserRestrictedAreaAccess = true;
        Producto(QStringLiteral("P1"), QStringLiteral("Mesa"));
    }
    // The options are global and the tariff tests change the margin kind in place, so the copy is
    // put back once the base class has finished. The three session rights need no restoring here,
    // because SetUp assigns them again before each test.
    void TearDown() override
    {
        ProductsWindowsTest::TearDown();
        ProductsOptions() = savedOptions;
    }
    // Opens a window by class name on a key, as the product card does.
    template <class W>
    W* OpenOn(const QString& className, const Variant& key)
    {
        // A class that is not registered as W gives null here, so callers assert the result before
        // using it.
        auto* w = dynamic_cast<W*>(CreateModule(className));
        if (!w) return nullptr;
        // The key and its kind go into the link before ShowModule, so that the window already has
        // them when it loads its data. Pending events are then processed, so queued work is done
        // before the test looks at the window.
        w->Link().InputValue = key;
        w->Link().SetInputKind(QStringLiteral("PK"));
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }

    // Held by value, since a reference would follow the changes the tests make to the live
    // options.
    TProductsOptions savedOptions;
};

// ------------------------------------------------------------ units

TEST_F(ProductDetailWindows, AUnitsBarcodeOffersTheCheckDigitAndQuestionsAnyInvalidCode)
{
    auto* w = OpenOn<TqzPR003>(QStringLiteral("TqzPR003"), Variant(QStringLiteral("P1")));
    ASSERT_NE(w, nullptr);
    TdcProductosUnidadesMed* dc = w->dcUnidades;
    TField* ean = dc->FieldByName(QStringLiteral("EAN"));
    // Check digits from python-stdnum (stdnum.ean.calc_check_digit).
    struct Case {
        const char* typed;
        QList<int> answers; // to the questions, in order
        QStringList questions;
        // The field's text after the case. The word "previous" is a marker for whatever the field
        // held before the case, not a value to store.
        const char* stored;
    };
    const QString digit = kCalcularDigitoControl;
    // The warning carries the field's caption in front of the message, so the whole text is
    // compared.
    const QString wrong = QStringLiteral("Cód. Barras (EAN): ") + kValorIncorrecto;
    // The check digit weighs the 12 digits 1, 3, 1, 3 and so on from the left and fills the sum up
    // to a multiple of ten. For 841234500001 the sum is 50, which gives 0; for 400638133393 it is
    // 89, which gives 1.
    const Case cases[] = {
        {"841234500001", {mrYes}, {digit}, "8412345000010"},
        {"400638133393", {mrYes}, {digit}, "4006381333931"},
        // Declined: the 12 digits stay when the warning is accepted.
        {"841234500001", {mrNo, mrOk}, {digit, wrong}, "841234500001"},
        {"8412345000010", {}, {}, "8412345000010"},
        // A wrong check digit, refused: the field keeps what it had.
        {"8412345000011", {mrCancel}, {wrong}, "previous"},
        {"8412345000011", {mrOk}, {wrong}, "8412345000011"},
        {"   ", {}, {}, ""},
    };
    // One new row serves the whole table, so each case starts from the value the case before it
    // left. The refused code therefore has to fall back to 8412345000010, and the order of the
    // cases matters.
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("UnidadMedida"))->SetAsString(QStringLiteral("CAJA"));
    for (const Case& c : cases) {
        const QString before = ean->AsString();
        // The questions are cleared and the answers replaced for each case, so that a question
        // left over from an earlier one cannot satisfy or spoil the comparison.
        asked.clear();
        answers = c.answers;
        // EAbort is the silent way of giving up an input, so it is swallowed and the field is
        // checked afterwards. Any other exception still fails the test.
        try {
            ean->SetText(QString::fromLatin1(c.typed));
        } catch (const EAbort&) {
        }
        const QString expected = QString::fromLatin1(c.stored) == QStringLiteral("previous") ? before : QString::fromLatin1(c.stored);
        EXPECT_EQ(ean->AsString(), expected) << c.typed;
        EXPECT_EQ(asked, c.questions) << c.typed;
        // Blank input has to leave NULL, not an empty or blank string: three spaces end as a field
        // for which IsNull is true.
        EXPECT_EQ(ean->IsNull(), expected.isEmpty()) << c.typed;
    }
    // The last case left the list of answers empty, so no answer is scripted for this code. The
    // weighted sum is 83, so the digit is 7, and the stored row shows that it was appended.
    ean->SetText(QStringLiteral("590123412345"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, UnidadMedida, EAN FROM ProductosUnidadesMed")),
              QStringList{QStringLiteral("P1|CAJA|5901234123457")});
}

TEST_F(ProductDetailWindows, OpenedFromACardTheUnitsFollowTheCardsProduct)
{
    Producto(QStringLiteral("P2"), QStringLiteral("Silla"));
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida) VALUES (1, 'P1', 'CAJA'), "
                        "(1, 'P2', 'PACK'), (1, 'P2', 'PALET')"));
    // The test owns the card and the window only borrows it. The window must therefore be freed
    // before the card goes out of scope at the end of the test.
    std::unique_ptr<TdcProductos> card(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
    ASSERT_TRUE(card->SelectByPK(Variant(QStringLiteral("P1"))));
    auto* w = dynamic_cast<TqzPR003*>(CreateModule(QStringLiteral("TqzPR003"), card.get()));
    ASSERT_NE(w, nullptr);
    w->ShowModule();
    QApplication::processEvents();
    // The same pointer proves that the window works on the card's own component and not on a
    // second one loaded with the same product.
    EXPECT_EQ(w->dcProductos, card.get());
    EXPECT_TRUE(w->SharedDataSet());
    // Each call walks the grid again from the first row, so the second call sees the rows loaded
    // after the card moved.
    const auto units = [&] {
        QStringList list;
        for (w->dcUnidades->First(); !w->dcUnidades->Eof(); w->dcUnidades->Next())
            list << w->dcUnidades->FieldByName(QStringLiteral("UnidadMedida"))->AsString();
        return list;
    };
    EXPECT_EQ(units(), QStringList{"CAJA"});
    // Only the card is moved; the window is neither told nor reopened. Its rows must change from
    // the one of P1 to the two of P2 through the link between the two components.
    card->SelectByPK(Variant(QStringLiteral("P2")));
    EXPECT_EQ(units(), (QStringList{"PACK", "PALET"}));
    // A pending edit of the card's product is not the window's to save.
    card->Edit();
    // The card's product is in edit state here, yet the window must report nothing pending;
    // otherwise closing it could save or question an edit that belongs to the card.
    EXPECT_FALSE(w->HasPendingChanges());
    card->Cancel();
    // FreeModule alone may leave the deletion queued, so FlushDeletes completes it while the card
    // still exists.
    FreeModule(w);
    FlushDeletes();
}

TEST_F(ProductDetailWindows, TheNotesAreThoseOfTheProductTheKeyNames)
{
    Producto(QStringLiteral("P2"), QStringLiteral("Silla"));
    // Only P2 has a note, so the first opening must show it and the second, on P1, must come up
    // empty.
    Exec(QStringLiteral("INSERT INTO ProductosNotas (Empresa, Producto, Notas) VALUES (1, 'P2', 'Tapizada')"));
    auto* w = OpenOn<TqzPR007>(QStringLiteral("TqzPR007"), Variant(QStringLiteral("P2")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->dcNotas->FieldByName(QStringLiteral("Notas"))->AsString(), QStringLiteral("Tapizada"));
    FreeModule(w);
    FlushDeletes();
    w = OpenOn<TqzPR007>(QStringLiteral("TqzPR007"), Variant(QStringLiteral("P1")));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->dcNotas->IsEmpty());
    // The product is not assigned here; the stored row "P1|Roble" shows that the new record took
    // it from the key the window was opened on.
    w->dcNotas->AppendRecord();
    w->dcNotas->FieldByName(QStringLiteral("Notas"))->SetAsString(QStringLiteral("Roble"));
    w->dcNotas->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Notas FROM ProductosNotas ORDER BY Producto")),
              (QStringList{"P1|Roble", "P2|Tapizada"}));
}

// ------------------------------------------------------------ categories

TEST_F(ProductDetailWindows, InsertarAddsTheFirstSubCategoryAndRefusesOneThatExists)
{
    // A colon separates the levels of a code. Category 01 has no children, while 02 already has
    // 02:001, the code that Insertar would create first.
    Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, '01', 'Muebles'), "
                        "(1, '02', 'Sillas'), (1, '02:001', 'Sillas de oficina')"));
    auto* w = Open<TqzPR004>(QStringLiteral("TqzPR004"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Categorias Productos"));
    TdcProductosCategorias* dc = w->dcCategorias;
    // Insertar works from the current row, so the cursor is placed on the parent first.
    ASSERT_TRUE(dc->Query()->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("01"))));
    w->Insertar();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("01:001"));
    // The cursor now stands on the row just added, so the second call goes one level deeper:
    // 01:001 becomes 01:001:001 and not 01:002. The description is copied down from the parent
    // each time.
    w->Insertar();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("01:001:001"));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo, Descripcion FROM ProductosCategorias WHERE Codigo LIKE '01%' ORDER BY Codigo")),
              (QStringList{"01|Muebles", "01:001|Muebles", "01:001:001|Muebles"}));

    // 02:001 exists: the duplicate key stops it and nothing is added.
    ASSERT_TRUE(dc->Query()->Locate(QStringLiteral("Codigo"), Variant(QStringLiteral("02"))));
    // The refused insert must also be undone in the component: it is back in browse state, and the
    // count is still 5, the three rows written above plus the two added under 01.
    EXPECT_THROW(w->Insertar(), EDBDuplicateKey);
    EXPECT_EQ(dc->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosCategorias")), QStringList{"5"});

    // Any character is taken in a code here.
    dc->AppendRecord();
    // SetText follows the path of typed input, where a field could filter characters, so this
    // checks that none of them is dropped or replaced.
    dc->FieldByName(QStringLiteral("Codigo"))->SetText(QStringLiteral("a%b*c"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Codigo FROM ProductosCategorias WHERE Codigo LIKE 'a%'")), QStringList{"a%b*c"});
}

TEST_F(ProductDetailWindows, TheCategoryFinderBindsTheTypedTextAndTakesPercentLiterally)
{
    // The outer blanks are trimmed, each inner blank becomes a percent sign and the whole is
    // wrapped in two more. Two blanks in a row give two percent signs, which match the same as
    // one.
    EXPECT_EQ(CategoriasSearchPattern(QStringLiteral(" sillas  oficina ")), QStringLiteral("%sillas%%oficina%"));
    // A typed percent sign or underscore gets a backslash in front, so it is searched for as
    // itself and does not act as a wildcard.
    EXPECT_EQ(CategoriasSearchPattern(QStringLiteral("50%_x")), QStringLiteral("%50\\%\\_x%"));
    // A2 is there to catch an unescaped percent sign, since "50%" as a wildcard would also match
    // "500". C1 holds a single quote, which would end the literal if the typed text were pasted
    // into the SQL instead of bound.
    Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Descuento 50% total'), "
                        "(1, 'A2', 'Descuento 500 total'), (1, 'B1', 'Sillas de oficina'), (1, 'C1', 'x'' OR 1=1 --')"));
    auto* w = Open<TqzPR004B>(QStringLiteral("TqzPR004B"));
    ASSERT_NE(w, nullptr);
    // The codes are collected in the order of the dataset, without sorting, so the expected lists
    // check the order as well as the matches.
    const auto found = [&](const QString& text) {
        w->edtTexto->setText(text);
        w->Search();
        QStringList codes;
        TDataSet* ds = w->QueryMaker()->GetQuery();
        for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        return codes;
    };
    // Ordered by code, descending.
    EXPECT_EQ(found(QStringLiteral("50%")), QStringList{"A1"});
    // The pattern is %descuento%total%, so the words need not be adjacent, and the lower-case text
    // must match the capital in the stored descriptions.
    EXPECT_EQ(found(QStringLiteral("descuento total")), (QStringList{"A2", "A1"}));
    EXPECT_EQ(found(QStringLiteral("SILLAS")), QStringList{"B1"});
    EXPECT_EQ(found(QStringLiteral("' OR 1=1 --")), QStringList{"C1"});
}

// ------------------------------------------------------------ special tariffs

class SpecialTariffs : public ProductDetailWindows {
protected:
    void SetUp() override
    {
        // The base SetUp creates P1, which the UPDATE below needs. Without that row it would
        // change nothing and the tariffs would have no cost to work from.
        ProductDetailWindows::SetUp();
        Exec(QStringLiteral("INSERT INTO Tarifas (Empresa, Codigo) VALUES (1, 'Distribuidor')"));
        Exec(QStringLiteral("UPDATE Productos SET TCCosteEstandard = 10.07, TVBaseCalculo = 1, TVMargen = 50, TVRedondeo = 3 "
                            "WHERE Codigo = 'P1'"));
    }
    TqzPR006* OpenTariffs()
    {
        auto* w = OpenOn<TqzPR006>(QStringLiteral("TqzPR006"), Variant(QStringLiteral("P1")));
        return w;
    }
    // Reads the figure from text so that the expected amounts are exact decimals, never binary
    // fractions. The result is dereferenced directly, so the text must be a valid number.
    static Money M(const char* text) { return *Money::FromSqlText(QString::fromLatin1(text)); }
};

TEST_F(SpecialTariffs, ANewRowTakesTheProductsSettingsAndPriceAndMarginFollowEachOther)
{
    // Figures from Python's decimal: cost 10.07; each intermediate stored to
    // 4 decimals half to even, the tariff rounded half away from zero.
    struct Case {
        int kind;               // margin on cost (1) or on sale (2)
        const char* field;      // the field typed
        const char* value;
        const char* precio;     // the row's price afterwards
        const char* margen;     // and its margin
    };
    // The cases share one row and build on each other. "Redondeo" 0 reuses the 12.5 margin typed
    // just before: 10.07 x 1.125 = 11.32875, stored as 11.3288. The rounding mode stays 0 until
    // the case that sets it to 3, which turns 12.5875 into 12.59. Reordering the table would
    // change the expected figures.
    const Case cases[] = {
        {1, "Margen", "33.3333", "13.43", "33.3333"},  // 13.4267 -> 13.43
        {1, "Margen", "12.5", "11.33", "12.5"},        // 11.3288 -> 11.33
        {1, "Redondeo", "0", "11.3288", "12.5"},       // no rounding
        {1, "PrecioVenta", "12.5", "12.5", "24.1311"}, // (12.5 - 10.07) x 100 / 10.07
        {1, "PrecioVenta", "15", "15", "48.9573"},
        {2, "Margen", "20", "12.5875", "20"},          // 10.07 x 100 / 80, mode 0
        {2, "Redondeo", "3", "12.59", "20"},
        {2, "PrecioVenta", "15", "15", "32.8667"},     // (15 - 10.07) x 100 / 15
    };
    // The kind is set before the row is added, because the defaults already work out a price:
    // margin 50 on cost gives 15.11, whereas on sale it would give 20.14.
    ProductsOptions().TipoCalculoMArgen = 1;
    auto* w = OpenTariffs();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tarifas Especiales"));
    TdcProductosTarifas* dc = w->dcTarifas;
    dc->AppendRecord();
    // The product's rounding, base and margin: 10.07 x 1.5 = 15.105 -> 15.11.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Producto"))->AsString(), QStringLiteral("P1"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Redondeo"))->AsInteger(), 3);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("BaseCalculo"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Margen"))->AsCurrency(), M("50"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency(), M("15.11"));
    dc->FieldByName(QStringLiteral("Tarifa"))->SetAsString(QStringLiteral("Distribuidor"));
    for (const Case& c : cases) {
        // The kind changes while the window is open, so the calculation has to read the option at
        // the moment a field is set and not keep the value it had on opening.
        ProductsOptions().TipoCalculoMArgen = uint8_t(c.kind);
        TField* f = dc->FieldByName(QString::fromLatin1(c.field));
        // The rounding mode is a small integer and the other typed fields are amounts, so the
        // field's own type picks the setter.
        if (f->DataType() == TFieldType::Smallint) f->SetAsInteger(QString::fromLatin1(c.value).toInt());
        else f->SetAsCurrency(M(c.value));
        EXPECT_EQ(dc->FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency(), M(c.precio)) << c.field << " " << c.value;
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Margen"))->AsCurrency(), M(c.margen)) << c.field << " " << c.value;
    }
    // The prices in the table stay above the cost of 10.07, the lowest being 11.3288, so the cost
    // question must not have come up.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString();
    // A margin on sale of 100 is refused as it is typed; the row keeps its figures.
    EXPECT_THROW(dc->FieldByName(QStringLiteral("Margen"))->SetAsCurrency(M("100")), EkxDCError);
    // The last case left the margin on sale in force, where the price is cost x 100 / (100 -
    // margin). A margin of 100 would divide by zero, so the exception must come before either
    // field is changed.
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Margen"))->AsCurrency(), M("32.8667"));
    EXPECT_EQ(dc->FieldByName(QStringLiteral("PrecioVenta"))->AsCurrency(), M("15"));
    dc->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Tarifa, PrecioVenta, Margen FROM ProductosTarifas")),
              QStringList{"P1|Distribuidor|15|32.8667"});
    Screenshot(QStringLiteral("qzPR006_tarifas"));
}

TEST_F(SpecialTariffs, APriceBelowTheCostIsAskedForAndAZeroPriceWarnsAndPosts)
{
    ProductsOptions().TipoCalculoMArgen = 1;
    auto* w = OpenTariffs();
    ASSERT_NE(w, nullptr);
    TdcProductosTarifas* dc = w->dcTarifas;
    dc->AppendRecord();
    // The tariff is chosen before the price because the question quotes its code.
    dc->FieldByName(QStringLiteral("Tarifa"))->SetAsString(QStringLiteral("Distribuidor"));
    TField* precio = dc->FieldByName(QStringLiteral("PrecioVenta"));
    const QString question = QStringLiteral("El Coste Neto es superior a la Tarifa Distribuidor\r\n¿Confirma?");
    // Declined: the price stays as it was.
    answers = {mrNo};
    // A price of 9 lies below the cost of 10.07. Saying no raises EAbort out of the setter, and
    // the row must still hold the default 15.11.
    EXPECT_THROW(precio->SetAsCurrency(M("9")), EAbort);
    EXPECT_EQ(precio->AsCurrency(), M("15.11"));
    EXPECT_EQ(asked, QStringList{question});
    // Accepted: 0, and the margin follows: (0 - 10.07) x 100 / 10.07 = -100.
    asked.clear();
    answers = {mrYes};
    // A default Money is zero, which is also below the cost, so the same question comes first and
    // has to be answered with yes.
    precio->SetAsCurrency(Money());
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Margen"))->AsCurrency(), M("-100"));
    // Cleared so that the next comparison sees just what Post itself reports.
    asked.clear();
    dc->Post();
    // The zero price is only a warning: the message appears and the row is written all the same.
    EXPECT_EQ(asked, QStringList{QStringLiteral("Precio Venta es cero. ")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa, PrecioVenta FROM ProductosTarifas")), QStringList{"Distribuidor|0"});
}

TEST_F(SpecialTariffs, APendingProductEditIsPostedBeforeARowIsAdded)
{
    auto* w = OpenTariffs();
    ASSERT_NE(w, nullptr);
    // Leaves the product in edit state with an unsaved name, the situation in which a tariff row
    // could otherwise be added to a product not yet saved.
    w->dcProductos->Edit();
    w->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Mesa grande"));
    w->dcTarifas->AppendRecord();
    // The test never posts the product itself, so the browse state and the name in the database
    // can only come from adding the row.
    EXPECT_EQ(w->dcProductos->GetState(), TDataSetState::Browse);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'P1'")), QStringList{"Mesa grande"});
    // Drops the unfinished tariff row, so that no pending edit remains when the window is closed.
    w->dcTarifas->Cancel();
}

TEST_F(ProductDetailWindows, AUserWhoMayNotChangeProductsOrPricesOnlyReads)
{
    Exec(QStringLiteral("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida) VALUES (1, 'P1', 'CAJA')"));
    Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'P1', 'T1', 5)"));
    struct Case {
        int productsRight;
        bool prices;
        bool tariffsWritable;
        bool unitsWritable;
    };
    // A products right of 1 closes both windows, even with the price right. Lacking just the price
    // right closes the tariffs and leaves the units open.
    const Case cases[] = {{0, true, true, true}, {1, true, false, false}, {0, false, false, true}};
    for (const Case& c : cases) {
        Session().UserProductsRight = c.productsRight;
        Session().UserCanChangePrices = c.prices;
        // Both windows are opened anew in each round, after the session has been changed, so
        // rights that are read on opening take effect.
        auto* tarifas = OpenOn<TqzPR006>(QStringLiteral("TqzPR006"), Variant(QStringLiteral("P1")));
        auto* unidades = OpenOn<TqzPR003>(QStringLiteral("TqzPR003"), Variant(QStringLiteral("P1")));
        ASSERT_NE(tarifas, nullptr);
        ASSERT_NE(unidades, nullptr);
        // Tries a real edit instead of reading a flag: a read-only component throws from Edit.
        // When it does not, Cancel returns the row to browse state, so the window can be freed
        // without a pending change.
        const auto writable = [](TkxDataComponent* dc) {
            try {
                dc->Edit();
                dc->Cancel();
                return true;
            } catch (const std::exception&) {
                return false;
            }
        };
        // A row must be visible, so that a refused edit is due to the rights and not to an empty
        // grid.
        EXPECT_FALSE(tarifas->dcTarifas->IsEmpty());
        EXPECT_EQ(writable(tarifas->dcTarifas), c.tariffsWritable) << c.productsRight << c.prices;
        EXPECT_EQ(writable(unidades->dcUnidades), c.unitsWritable) << c.productsRight << c.prices;
        FreeModule(tarifas);
        FreeModule(unidades);
        FlushDeletes();
    }
}

// ------------------------------------------------------------ seasons

TEST_F(ProductDetailWindows, TheDefaultSeasonsAreWrittenOnceForACompanyWithoutSeasons)
{
    // The start and end are day and month, two digits each: summer's 0106 to 3108 runs from 1 June
    // to 31 August.
    const QString seasons = QStringLiteral("SELECT Codigo, Descripcion, DiaMesInicio, DiaMesFin FROM ProductosTemporadas ORDER BY Codigo");
    const QStringList defaults = {QStringLiteral("Invierno|Temporada de Invierno|0112|2802"),
                                  QStringLiteral("Otoño|Temporada de Otoño|0109|3011"),
                                  QStringLiteral("Primavera|Temporada de Primavera|0103|3105"),
                                  QStringLiteral("Verano|Temporada de Verano|0106|3108")};
    auto* w = Open<TqzPR036>(QStringLiteral("TqzPR036"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Tabla Temporadas Productos"));
    // Nothing but opening the window has happened so far, so the opening itself wrote the four
    // rows.
    EXPECT_EQ(Rows(seasons), defaults);
    FreeModule(w);
    FlushDeletes();
    // With one season deleted the company still has three, so reopening must not bring it back.
    // The defaults are for an empty table and do not fill gaps.
    Exec(QStringLiteral("DELETE FROM ProductosTemporadas WHERE Codigo = 'Verano'"));
    w = Open<TqzPR036>(QStringLiteral("TqzPR036"));
    ASSERT_NE(w, nullptr);
    // "Verano" sorts last by code, so the first three defaults are exactly the rows that should
    // remain.
    EXPECT_EQ(Rows(seasons), defaults.mid(0, 3));
    EXPECT_EQ(w->dcTemporadas->Query()->RecordCount(), 3);
}

// ------------------------------------------------------------ kit components

TEST_F(ProductDetailWindows, ARestrictedKitAndRestrictedComponentsStayHiddenWithoutTheRight)
{
    Producto(QStringLiteral("K1"), QStringLiteral("Kit abierto"));
    // The final argument of 1 marks the product as restricted. K2 is a restricted kit with an open
    // component, E2 a restricted component of an open kit, so the two rules are tested apart.
    Producto(QStringLiteral("K2"), QStringLiteral("Kit reservado"), QString(), QStringLiteral("0"), 1);
    Producto(QStringLiteral("E1"), QStringLiteral("Tablero"));
    Producto(QStringLiteral("E2"), QStringLiteral("Cerradura"), QString(), QStringLiteral("0"), 1);
    Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES "
                        "(1, 'K1', 1, 'E1', 2), (1, 'K1', 2, 'E2', 1), (1, 'K2', 1, 'E1', 4)"));
    struct Case {
        bool right;
        const char* kit;
        QStringList components;
        QString info;
    };
    // The info bar pads its message with two blanks on each side, and the comparison is exact.
    const QString info = QStringLiteral("  ") + kAccesoRestringidoConjunto + QStringLiteral("  ");
    // Without the right, K1 merely loses the row of E2 and no message tells of it. K2 shows no
    // component at all, not even the open E1, and the info bar explains why.
    const Case cases[] = {
        {true, "K1", {"E1|Tablero", "E2|Cerradura"}, QString()},
        {true, "K2", {"E1|Tablero"}, QString()},
        {false, "K1", {"E1|Tablero"}, QString()},
        {false, "K2", {}, info},
    };
    for (const Case& c : cases) {
        Session().UserRestrictedAreaAccess = c.right;
        auto* w = OpenOn<TqzPR102>(QStringLiteral("TqzPR102"), Variant(QString::fromLatin1(c.kit)));
        ASSERT_NE(w, nullptr);
        QStringList rows;
        TdcProductosConjuntos* dc = w->dcConjuntos;
        for (dc->First(); !dc->Eof(); dc->Next())
            rows << dc->FieldByName(QStringLiteral("Elemento"))->AsString() + u'|' +
                        dc->FieldByName(QStringLiteral("CALNombreProducto"))->AsString();
        EXPECT_EQ(rows, c.components) << c.kit << c.right;
        EXPECT_EQ(w->GetInfoBarText(), c.info) << c.kit << c.right;
        // The kit's components are for viewing here, so an edit is refused in all four cases, even
        // for a user with the right.
        EXPECT_THROW(dc->Edit(), std::exception);
        FreeModule(w);
        FlushDeletes();
    }
}

// ------------------------------------------------------------ stocks

TEST_F(ProductDetailWindows, ChoosingAStockRowReturnsItsWarehouse)
{
    CreateViews(*conn, stock::StockViews());
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo, Descripcion) VALUES (1, 'A1', 'Central'), (1, 'A2', 'Norte')"));
    Exec(QStringLiteral("INSERT INTO ProductosStocks (Empresa, Producto, Almacen, Ubicacion) VALUES (1, 'P1', 'A1', 'R1'), "
                        "(1, 'P1', 'A2', 'R2')"));
    auto* w = dynamic_cast<TqzPR032E*>(CreateModule(QStringLiteral("TqzPR032E")));
    ASSERT_NE(w, nullptr);
    // This window takes a key of two parts, the company and then the product, in that order.
    w->Link().InputValue = VarArrayOf({Variant(1), Variant(QStringLiteral("P1"))});
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Stocks"));
    ASSERT_EQ(w->Stocks()->RecordCount(), 2);
    // Moves off the first row, so that returning A1 by default would be noticed.
    w->Stocks()->Last();
    // Opening a record means choosing it here: the warehouse goes into the window's own field and
    // into the link's result, and the window ends with mrOk so that its opener knows a choice was
    // made.
    w->OpenRecord();
    EXPECT_EQ(w->AlmacenElegido, QStringLiteral("A2"));
    EXPECT_EQ(w->Link().ResultValue.ToString(), QStringLiteral("A2"));
    EXPECT_EQ(w->ModalResult(), mrOk);
}

// ------------------------------------------------------------ purchase history

TEST_F(ProductDetailWindows, ThePurchaseHistoryShowsEachLinesAmountInTheLocalCurrency)
{
    // Must be off before the window opens, since the line of the restricted product PR is expected
    // to be missing.
    Session().UserRestrictedAreaAccess = false;
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00;-#,##0.00; ");
    Producto(QStringLiteral("PR"), QStringLiteral("Reservado"), QString(), QStringLiteral("0"), 1);
    Producto(QStringLiteral("P3"), QStringLiteral("Banco"));
    Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Maderas Sur'), (1, 8, 'Tableros Norte')"));
    // Cotizacion is the factor that turns a line's amount into local currency; AC3 has 1, so its
    // amount must come out unchanged.
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                        "(1, 'AC1', '2026-03-01', 7, 1.1), (1, 'AC2', '2026-03-02', 7, 1.2345), (1, 'AC3', '2026-03-03', 8, 1)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) VALUES "
                        "(1, 'AC1', 1, 'P1', 4, 100), (1, 'AC2', 1, 'P1', 2, 123.4567), (1, 'AC2', 2, 'PR', 1, 50), "
                        "(1, 'AC3', 1, 'P3', 1, 20)"));
    auto* w = Open<TqzPR034>(QStringLiteral("TqzPR034"));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Histórico Compras Productos"));
    TkxQueryLineReport* r = w->report;
    // The report's own columns are replaced by three known ones, so that a printed row reads
    // number, product, amount, as the line checks below expect.
    r->DesignColumns.Clear();
    r->DesignColumns.Add(QStringLiteral("Numero"), QStringLiteral("AlbaranesComprasCab"));
    r->DesignColumns.Add(QStringLiteral("Producto"), QStringLiteral("AlbaranesComprasLin"));
    // No table is given, since this amount is calculated from the line and the header's rate and
    // is not a stored field.
    r->DesignColumns.Add(QStringLiteral("_ImporteDL"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("compras.pdf"));
    // Stands in for the file dialog: it supplies the name and returns true as if the user had
    // accepted. It must be set before StartRun, which asks for the file.
    w->RunFileDialog = [&](TkxReportFileDialog& dlg) {
        dlg.FileName = pdf;
        return true;
    };
    w->StartRun(int(TkxLineReportOutput::lroPDF));
    ASSERT_TRUE(QFile::exists(pdf)) << asked.join(u'|').toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Finds the first printed row that starts with the number and squeezes the blanks pdftotext
    // uses for layout into single ones. The word boundary keeps AC1 from matching a longer number,
    // and a missing row gives an empty string, which fails the comparison.
    const auto line = [&](const char* numero) {
        const QRegularExpression re(QStringLiteral("^\\s*%1\\b.*$").arg(QString::fromLatin1(numero)), QRegularExpression::MultilineOption);
        return re.match(text).captured(0).simplified();
    };
    // The caption "Importe (DL)", wrapped in its column.
    EXPECT_TRUE(text.contains(QStringLiteral("(DL)"))) << text.toStdString();
    // 100 x 1.1 = 110; 123.4567 x 1.2345 = 152.40729615 -> 152.41 (decimal).
    EXPECT_EQ(line("AC1"), QStringLiteral("AC1 P1 110,00")) << text.toStdString();
    EXPECT_EQ(line("AC2"), QStringLiteral("AC2 P1 152,41")) << text.toStdString();
    // The restricted product's line is left out.
    EXPECT_FALSE(text.contains(QStringLiteral(" PR "))) << text.toStdString();
    EXPECT_EQ(line("AC3"), QStringLiteral("AC3 P3 20,00")) << text.toStdString();
    // The function itself keeps four decimals, 152.4073; the two decimals in the report come from
    // the currency format set above.
    EXPECT_EQ(ImporteMonedaLocal(*Money::FromSqlText(QStringLiteral("123.4567")), 1.2345), *Money::FromSqlText(QStringLiteral("152.4073")));
}

TEST_F(ProductDetailWindows, OnePurchaseHistoryShowsOnlyTheProductItsOpenerSets)
{
    masters::RegistroEmpresaActiva().FmtMoneda = QStringLiteral("#,##0.00;-#,##0.00; ");
    Producto(QStringLiteral("P3"), QStringLiteral("Banco"));
    Exec(QStringLiteral("INSERT INTO Proveedores (Empresa, Codigo, Nombre) VALUES (1, 7, 'Maderas Sur'), (1, 8, 'Tableros Norte')"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasCab (Empresa, Numero, Fecha, ComProveedor, Cotizacion) VALUES "
                        "(1, 'AC1', '2026-03-01', 7, 2), (1, 'AC3', '2026-03-03', 8, 1)"));
    Exec(QStringLiteral("INSERT INTO AlbaranesComprasLin (Empresa, Numero, Linea, Producto, Cantidad, Importe) VALUES "
                        "(1, 'AC1', 1, 'P1', 4, 100), (1, 'AC3', 1, 'P3', 1, 20)"));
    auto* w = dynamic_cast<TqzPR002HC*>(CreateModule(QStringLiteral("TqzPR002HC")));
    ASSERT_NE(w, nullptr);
    // The product is set on the window before it is shown, in place of a key in the link, because
    // it restricts what the report reads.
    w->Producto = QStringLiteral("P1");
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->Title(), QStringLiteral("Histórico Compras Producto"));
    TkxQueryLineReport* r = w->report;
    r->DesignColumns.Clear();
    r->DesignColumns.Add(QStringLiteral("Numero"), QStringLiteral("AlbaranesComprasCab"));
    r->DesignColumns.Add(QStringLiteral("Producto"), QStringLiteral("AlbaranesComprasLin"));
    r->DesignColumns.Add(QStringLiteral("_ImporteDL"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("compras.pdf"));
    w->RunFileDialog = [&](TkxReportFileDialog& dlg) {
        dlg.FileName = pdf;
        return true;
    };
    w->StartRun(int(TkxLineReportOutput::lroPDF));
    ASSERT_TRUE(QFile::exists(pdf)) << asked.join(u'|').toStdString();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // The amount of AC1 at a rate of 2 is 100 x 2 = 200. AC3 belongs to P3 and must not be
    // printed, though it lies in the same tables.
    EXPECT_TRUE(text.contains(QStringLiteral("200,00"))) << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("AC3"))) << text.toStdString();
}

} // namespace

// ------------------------------------------------------------ technical-sheet revisions

TEST_F(ProductDetailWindows, SheetRevisionsListNewestFirstOnTheOneInForceAndRefuseInput)
{
    Producto(QStringLiteral("F1"), QStringLiteral("Zumo"));
    Producto(QStringLiteral("F2"), QStringLiteral("Batido"));
    // The date is written by the connection's dialect, so the same INSERT is valid on both
    // backends.
    const QString fecha = conn->Dialect().DateTimeLiteral(QDateTime(QDate(2026, 1, 10), QTime(0, 0)));
    // The revision in force is the second one, in state 3, with a newer one after it, so neither
    // end of the list is the right place to open. The chained arg calls fill the lowest marker
    // left each time: the state goes to %3 although %4 stands before it in the text, and the date
    // fills %4 in three places.
    for (const auto& [cod, revision, estado] :
         {std::tuple{"F1", 1, 4}, std::tuple{"F1", 2, 3}, std::tuple{"F1", 3, 0}, std::tuple{"F2", 1, 0}})
        Exec(QStringLiteral("INSERT INTO ProductosFichaTecnica (Empresa, CodProducto, Revision, FechaRevision, Estado, "
                            "FechaCreado, FechaModificado, Operador) VALUES (1, '%1', %2, %4, %3, %4, %4, 1)")
                 .arg(QString::fromLatin1(cod))
                 .arg(revision)
                 .arg(estado)
                 .arg(fecha));
    auto* w = OpenOn<TqzPR050>(QStringLiteral("TqzPR050"), Variant(QStringLiteral("F1")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Title(), QStringLiteral("Ficha Técnica"));
    TDataSet* ds = w->dcFicha->DataSet();
    // Checked before the loop below, which moves the cursor away from the row the window opened
    // on.
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Revision"))->AsInteger(), 2);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Estado"))->DisplayText(), QStringLiteral("Vigente"));
    QStringList revisions;
    for (ds->First(); !ds->Eof(); ds->Next()) revisions << ds->FieldByName(QStringLiteral("Revision"))->AsString();
    EXPECT_EQ(revisions, (QStringList{"3", "2", "1"}));
    // Revisions are only listed here, so trying to edit one must throw, whatever its state.
    EXPECT_THROW(w->dcFicha->Edit(), std::exception);
    FreeModule(w);
    FlushDeletes();
    // Without a revision in force: on the newest.
    w = OpenOn<TqzPR050>(QStringLiteral("TqzPR050"), Variant(QStringLiteral("F2")));
    ASSERT_NE(w, nullptr);
    // The single revision of F2 is in state 0, so there is none in force to look for and the
    // window falls back to the first row of the newest-first list.
    EXPECT_EQ(w->dcFicha->FieldByName(QStringLiteral("Revision"))->AsInteger(), 1);
    FreeModule(w);
    FlushDeletes();
}
