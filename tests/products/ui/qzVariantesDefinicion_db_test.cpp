// The variant definition, the values of each dimension and the templates,
// on both backends: a template chosen in the definition window fills the
// dimension names and values (asking before it replaces one on a product
// with values) and the dimension count is written on close; the value
// grids need the dimension's name and refuse a value in use (S is not part
// of XS:Rojo); the templates window seeds an empty table and docks the
// values of each dimension; the finder matches two words in order.
#include "productsWindowsFixture.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxGrids.h"
#include "products/dmProductos.h"
#include "products/dmProductosVariantes.h"
#include "products/ui/qzPR002VA.h"
#include "products/ui/qzPR002VD.h"
#include "products/ui/qzPR035.h"
#include "products/ui/qzPR035A.h"
#include "products/ui/qzPR035B.h"
#include "stock/qmStockVariantes.h"
#include "stock/stockSchema.h"
#include "support/ui/kxTestShots.h"

#include <QLineEdit>

namespace {

using namespace products;

class VariantDefinition : public ProductsWindowsTest {
protected:
    void MoreTables(TkxConnection& c) const override
    {
        ProductsWindowsTest::MoreTables(c);
        CreateViews(c, stock::StockViews());
    }
    QString MoreTablesName() const override { return ProductsWindowsTest::MoreTablesName() + QStringLiteral(" VariantDefinition"); }
    void SetUp() override
    {
        ProductsWindowsTest::SetUp();
        Session().UserCanChangePrices = true;
        Session().UserProductsRight = 0;
        Producto(QStringLiteral("CAM"), QStringLiteral("Camiseta"));
        card.reset(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
        card->SelectByPK(QStringLiteral("CAM"));
    }
    void TearDown() override
    {
        ProductsWindowsTest::TearDown();
        card.reset();
    }
    TkxModuleForm* Show(const QString& className, QObject* caller, const QString& key = QString())
    {
        TkxModuleForm* w = CreateModule(className, caller);
        if (!key.isEmpty()) {
            w->Link().InputValue = key;
            w->Link().SetInputKind(QStringLiteral("PK"));
        }
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    QStringList Valores(int n)
    {
        return Rows(QStringLiteral("SELECT Atributo FROM ProductosVariantes WHERE CodProducto = 'CAM' AND NumVariante = %1 "
                                   "ORDER BY Atributo")
                        .arg(n));
    }
    static QStringList Column(TDataSet* ds, const char* field)
    {
        QStringList values;
        for (ds->First(); !ds->Eof(); ds->Next()) values << ds->FieldByName(QString::fromLatin1(field))->AsString();
        return values;
    }
    std::unique_ptr<TdcProductos> card;
};

TEST_F(VariantDefinition, ATemplateFillsTheDimensionsAndTheCountIsWrittenOnClose)
{
    CrearPlantillasPredefinidas(conn.get());
    auto* w = dynamic_cast<TqzPR002VD*>(Show(QStringLiteral("TqzPR002VD"), card.get()));
    ASSERT_NE(w, nullptr);
    EXPECT_TRUE(w->SharedDataSet());
    // The values of the three dimensions are docked, sharing the product.
    ASSERT_EQ(w->DockedModules().size(), 3);
    auto* va1 = dynamic_cast<TqzPR002VA*>(w->DockedModules()[0]);
    ASSERT_NE(va1, nullptr);
    EXPECT_EQ(va1->dcProductos, card.get());

    card->Edit();
    card->FieldByName(QStringLiteral("PlantillaVariantes"))->SetAsString(QStringLiteral("Tallas+Color"));
    QApplication::processEvents();
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'|').toStdString(); // no values yet: no question
    EXPECT_EQ(Rows(QStringLiteral("SELECT Atributo1, Atributo2, PlantillaVariantes FROM Productos WHERE Codigo = 'CAM'")),
              (QStringList{"Talla|Color|Tallas+Color"}));
    EXPECT_EQ(Valores(1), (QStringList{"L", "M", "S", "XL", "XS", "XXL"}));
    EXPECT_EQ(Valores(2).size(), 9);
    EXPECT_EQ(Column(va1->dcVariantes->DataSet(), "Atributo"), (QStringList{"L", "M", "S", "XL", "XS", "XXL"}));
    const QImage shot = KxCheckedShot(w);
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("qzPR002VD.png")), "PNG"));

    // Another template on a product with values: asked, and No keeps the old one.
    answers = {mrNo};
    card->Edit();
    EXPECT_THROW(card->FieldByName(QStringLiteral("PlantillaVariantes"))->SetAsString(QStringLiteral("Zapatos H")), EAbort);
    ASSERT_FALSE(asked.isEmpty());
    EXPECT_EQ(asked.last(), QStringLiteral("¿Confirma que desea sustituir la Plantilla?"));
    EXPECT_EQ(card->FieldByName(QStringLiteral("PlantillaVariantes"))->AsString(), QStringLiteral("Tallas+Color"));
    card->Cancel();

    // The product is not deleted here.
    QString question;
    EXPECT_THROW(w->GetDeleteQuestion(card->DataSet(), question), EAbort);

    EXPECT_TRUE(w->close());
    FlushDeletes();
    EXPECT_EQ(Rows(QStringLiteral("SELECT DimVariantes FROM Productos WHERE Codigo = 'CAM'")), (QStringList{"2"}));
    // The card's template field has no handler of the window left.
    EXPECT_FALSE(static_cast<bool>(card->FieldByName(QStringLiteral("PlantillaVariantes"))->OnChange));
}

// The values of a dimension: a value needs the dimension's name; a value
// whose key part has prices or whose variants have stock is refused, S is
// free although XS:Rojo has prices; a pending edit of the product is
// posted before a value is added.
TEST_F(VariantDefinition, ValueGridsNeedTheNameAndRefuseValuesInUse)
{
    Exec(QStringLiteral("UPDATE Productos SET Atributo1 = 'Talla' WHERE Codigo = 'CAM'"));
    for (const char* v : {"S", "XS", "M"})
        Exec(QStringLiteral("INSERT INTO ProductosVariantes (Empresa, CodProducto, NumVariante, Atributo) VALUES (1, 'CAM', 1, '%1')")
                 .arg(QLatin1String(v)));
    Exec(QStringLiteral("INSERT INTO ProductosVariantesPrecios (Empresa, CodProducto, ClaveVariante, PrecioVenta) VALUES "
                        "(1, 'CAM', 'XS:Rojo', 5)"));
    Exec(QStringLiteral("INSERT INTO Almacenes (Empresa, Codigo) VALUES (1, 'Central')"));
    Exec(QStringLiteral("INSERT INTO Movimientos (Empresa, Producto, Almacen, Atributo1, Tipo, Unidades, Cantidad, Origen, "
                        "Recalcular) VALUES (1, 'CAM', 'Central', 'M', 0, 2, 2, 0, 1)"));
    card->SelectByPK(QStringLiteral("CAM"));

    auto* va2 = dynamic_cast<TqzPR002VA*>(Show(QStringLiteral("TqzPR002VA2"), card.get()));
    ASSERT_NE(va2, nullptr);
    try {
        va2->dcVariantes->Append();
        ADD_FAILURE() << "a value without the dimension's name";
    } catch (const EStop& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), QStringLiteral("Primero debe Indicar un nombre en la definición de la variante 2"));
    }
    va2->close();
    FlushDeletes();

    // Opened alone with the product's code.
    auto* va1 = dynamic_cast<TqzPR002VA*>(Show(QStringLiteral("TqzPR002VA1"), nullptr, QStringLiteral("CAM")));
    ASSERT_NE(va1, nullptr);
    EXPECT_NE(va1->dcProductos, card.get());
    TDataSet* ds = va1->dcVariantes->DataSet();
    EXPECT_EQ(Column(ds, "Atributo"), (QStringList{"M", "S", "XS"}));
    struct Case {
        const char* Valor;
        const QString* Refused;
    } cases[] = {{"XS", &stock::kAtributoConPropiedades}, {"M", &stock::kAtributoConStock}, {"S", nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Valor);
        ASSERT_TRUE(ds->Locate(QStringLiteral("Atributo"), QString::fromLatin1(c.Valor)));
        try {
            ds->Delete();
            EXPECT_EQ(c.Refused, nullptr);
        } catch (const EStop& e) {
            ASSERT_NE(c.Refused, nullptr);
            EXPECT_EQ(QString::fromUtf8(e.what()), *c.Refused);
        }
    }
    EXPECT_EQ(Valores(1), (QStringList{"M", "XS"}));

    // A pending edit of the product is saved before a new value.
    va1->dcProductos->Edit();
    va1->dcProductos->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Camiseta nueva"));
    ds->Append();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Nombre FROM Productos WHERE Codigo = 'CAM'")), (QStringList{"Camiseta nueva"}));
    ds->FieldByName(QStringLiteral("Atributo"))->SetAsString(QStringLiteral("XL"));
    ds->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT NumVariante, Atributo FROM ProductosVariantes WHERE Atributo = 'XL'")),
              (QStringList{"1|XL"}));
}

// A user who may not change products only looks at the values.
TEST_F(VariantDefinition, ValueGridsAreReadOnlyWithoutTheProductsRight)
{
    Session().UserProductsRight = 1;
    auto* va1 = dynamic_cast<TqzPR002VA*>(Show(QStringLiteral("TqzPR002VA1"), nullptr, QStringLiteral("CAM")));
    ASSERT_NE(va1, nullptr);
    EXPECT_NE(va1->ReadOnlyMode(), 0);
}

// The templates window on an empty table: the eight predefined templates
// are made and the first by code is shown, with the values of its
// dimensions docked; a typed unknown code warns.
TEST_F(VariantDefinition, TemplatesWindowSeedsAnEmptyTableAndDocksTheValues)
{
    auto* w = dynamic_cast<TqzPR035*>(Show(QStringLiteral("TqzPR035"), nullptr));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosVariantesPlantillas")), (QStringList{"8"}));
    EXPECT_EQ(w->dcPlantillas->FieldByName(QStringLiteral("Codigo"))->AsString(), QStringLiteral("Colores"));
    ASSERT_EQ(w->DockedModules().size(), 3);
    auto* d1 = dynamic_cast<TqzPR035A*>(w->DockedModules()[0]);
    ASSERT_NE(d1, nullptr);
    EXPECT_EQ(d1->dcPlantillas, w->dcPlantillas);
    EXPECT_EQ(d1->dcAtributos->DataSet()->RecordCount(), 9);

    // Moving to "Sujetadores" moves the docked values: five cups in dimension 2.
    w->MostrarPlantilla(QStringLiteral("Sujetadores"));
    QApplication::processEvents();
    auto* d2 = dynamic_cast<TqzPR035A*>(w->DockedModules()[1]);
    ASSERT_NE(d2, nullptr);
    EXPECT_EQ(Column(d2->dcAtributos->DataSet(), "Atributo"), (QStringList{"A", "B", "C", "D", "E"}));
    // A new value goes to the template and the dimension of its grid.
    d2->dcAtributos->Append();
    d2->dcAtributos->FieldByName(QStringLiteral("Atributo"))->SetAsString(QStringLiteral("F"));
    d2->dcAtributos->Post();
    EXPECT_EQ(Rows(QStringLiteral("SELECT CodPlantilla, NumVariante FROM ProductosVariantesPlantillasAtributos WHERE Atributo = 'F'")),
              (QStringList{"Sujetadores|2"}));

    w->dcPlantillas->Edit();
    w->dcPlantillas->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("Nada"));
    QApplication::processEvents();
    EXPECT_TRUE(asked.contains(QStringLiteral("Codigo Inexistente: Nada"))) << asked.join(u'|').toStdString();
    w->close();
    FlushDeletes();

    // A second opening makes nothing more.
    Show(QStringLiteral("TqzPR035"), nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosVariantesPlantillas")), (QStringList{"8"}));
}

// The finder: two words in order anywhere in the code or description
// ("Tallas y Colores Básicos"), not in the other order; the pattern keeps
// "*" as any text and takes "_" literally.
TEST_F(VariantDefinition, FinderMatchesTwoWordsInOrder)
{
    EXPECT_EQ(PatronPlantillas(QStringLiteral("  tallas  col*es ")), QStringLiteral("%tallas%%col%es%"));
    EXPECT_EQ(PatronPlantillas(QStringLiteral("a_b")), QStringLiteral("%a\\_b%"));
    CrearPlantillasPredefinidas(conn.get());
    auto* w = dynamic_cast<TqzPR035B*>(Show(QStringLiteral("TqzPR035B"), nullptr));
    ASSERT_NE(w, nullptr);
    const auto search = [w](const QString& text) {
        w->SetSearchMode(true);
        w->edtTexto->setText(text);
        w->Search();
        QApplication::processEvents();
        QStringList rows;
        TDataSet* ds = w->gridQuery->DataSet();
        if (!ds) return rows;
        for (ds->First(); !ds->Eof(); ds->Next()) rows << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        rows.sort();
        return rows;
    };
    EXPECT_EQ(search(QStringLiteral("tallas colores")), (QStringList{"Tallas+Color"}));
    EXPECT_TRUE(search(QStringLiteral("colores tallas")).isEmpty());
    EXPECT_EQ(search(QStringLiteral("hombre")), (QStringList{"Pantalones H", "Zapatos H"}));
}

} // namespace
