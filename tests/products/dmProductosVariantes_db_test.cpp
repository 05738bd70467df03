// The variant tables on a real database, once per backend: the check of a
// variant's values against a product's dimensions, the lists of a
// dimension's values, the predefined templates written once into an empty
// table and shared by every company, and the stamps of a template.
#include "products/dmProductosVariantes.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <algorithm>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Fixture for the tests below. Each test runs with its own connection and a changed global
// session, and both are undone afterwards. The lookup lists are built without a connection
// argument, which is why the fixture also installs its connection as the main one.
class ProductosVariantes : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The whole session is copied before anything is changed, because tests switch company and
        // user freely and those changes would otherwise carry over into later tests.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 1;
        Session().AuditDataChanges = false;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
            CreateTables(c, ProductsTables());
        });
        SetMainConnection(conn.get());
    }
    void TearDown() override
    {
        // The global pointer is cleared before the connection it refers to is destroyed, so
        // nothing can reach a dead object through it. googletest runs TearDown even after a failed
        // ASSERT, so the session is restored then too.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // A row comes back as one string with its columns joined by a bar, such as "1|2|Camisas de
    // vestir"; the expected values are written in that form.
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    // The rows in byte order, one a line.
    std::string SortedRows(const QString& sql)
    {
        QStringList rows = Rows(sql);
        // Sorting here keeps the expected order independent of the database's collation. It
        // compares text, so "1|105" comes before "1|75", and "Tallas+Color|..." before
        // "Tallas|..." because '+' has a lower code than the bar.
        std::sort(rows.begin(), rows.end());
        return rows.join(u'\n').toStdString();
    }
    static std::string Lines(const QStringList& rows) { return rows.join(u'\n').toStdString(); }
    template <class DC>
    std::unique_ptr<DC> Make()
    {
        // The caller owns the component, which works on the fixture's connection and so must be
        // gone before TearDown resets it.
        return std::unique_ptr<DC>(CreateDataComponent<DC>(nullptr, conn.get()));
    }
    // Writes the allowed values of products through the component, in the
    // open company: product, dimension, value.
    void AddValues(std::initializer_list<std::tuple<const char*, int, const char*>> rows)
    {
        // No company is set on the rows here: callers switch Session().CurrentCompany before the
        // call and back afterwards.
        auto dc = Make<TdcProductosVariantes>();
        // The product is looked up for each row, so one that appears several times is inserted
        // only the first time. In the INSERT, '%2' occurs twice and a single arg() fills both,
        // giving the product its code as its name.
        for (const auto& [product, dimension, value] : rows) {
            // A product's variant values need the product.
            if (Rows(QStringLiteral("SELECT Codigo FROM Productos WHERE Empresa = %1 AND Codigo = '%2'")
                         .arg(Session().CurrentCompany)
                         .arg(QString::fromLatin1(product)))
                    .isEmpty())
                conn->ExecuteDirect(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (%1, '%2', '%2', 'General')")
                                        .arg(Session().CurrentCompany)
                                        .arg(QString::fromLatin1(product)));
            dc->AppendRecord();
            dc->FieldByName(QStringLiteral("CodProducto"))->SetAsString(QString::fromLatin1(product));
            dc->FieldByName(QStringLiteral("NumVariante"))->SetAsInteger(dimension);
            dc->FieldByName(QStringLiteral("Atributo"))->SetAsString(QString::fromLatin1(value));
            dc->Post();
        }
    }
    // The texts of a lookup list's key column, in its order.
    static QStringList ListKeys(TkxLookUpList& list)
    {
        // The list must already have been through InitList and RefreshList. KeyField() reads the
        // current record, so the loop moves the dataset itself and leaves it at the end.
        QStringList keys;
        TDataSet* data = list.GetListDataSet();
        for (data->First(); !data->Eof(); data->Next()) keys << list.KeyField()->AsString();
        return keys;
    }

    TkxSession saved;
    TkxTestDatabase db;
    // Declared after db so that it is destroyed first, since members go in reverse order.
    std::unique_ptr<TkxConnection> conn;
};

// One call of the check: the number of dimensions, the three values, where "" means none given,
// and the expected answer.
struct VariantCase {
    int dimensions;
    const char* v1;
    const char* v2;
    const char* v3;
    bool exists;
};

TEST_F(ProductosVariantes, ExisteVarianteWantsEveryValueInItsDimension)
{
    // P1 gets values in two dimensions and P3 in three. "Algodon" exists only for P3, so P1 asked
    // with three dimensions must fail even though its first two values are right.
    AddValues({{"P1", 1, "M"}, {"P1", 1, "L"}, {"P1", 2, "Rojo"}, {"P1", 2, "Azul"}, {"P3", 1, "M"}, {"P3", 2, "Rojo"},
               {"P3", 3, "Algodon"}});
    // Company 2 gives the same product code a value that company 1 lacks. Going back to company 1
    // makes "Verde" a value that is in the table but must not be found.
    Session().CurrentCompany = 2;
    AddValues({{"P1", 2, "Verde"}});
    Session().CurrentCompany = 1;
    TqzExisteVariante existe(nullptr, conn.get());
    // The count of filled values must equal the dimensions, which run from 1 to 3. So {1, "M",
    // "Rojo"} fails though both values exist for P1, and 0 and 4 fail whatever the values are.
    const struct {
        const char* product;
        VariantCase c;
    } cases[] = {
        {"P1", {2, "M", "Rojo", "", true}},
        {"P1", {2, "m", "ROJO", "", true}},      // letter case ignored
        {" P1 ", {2, " L ", " Azul ", "", true}}, // trimmed
        {"P1", {2, "M", "Verde", "", false}},    // another company's value
        {"P1", {2, "XL", "Rojo", "", false}},
        {"P1", {2, "Rojo", "M", "", false}},     // each value in its own dimension
        {"P1", {1, "M", "", "", true}},
        {"P1", {1, "M", "Rojo", "", false}},     // one dimension, two values
        {"P1", {2, "M", "", "", false}},
        {"P1", {2, "M", "Rojo", "Algodon", false}},
        {"P1", {3, "M", "Rojo", "Algodon", false}},
        {"P3", {3, "M", "Rojo", "algodon", true}},
        {"P3", {3, "M", "Rojo", "", false}},
        {"P1", {0, "M", "", "", false}},
        {"P1", {4, "M", "Rojo", "Algodon", false}},
        {"P2", {1, "M", "", "", false}},         // a product without values
        {"", {1, "M", "", "", false}},
        {"P1", {1, "", "", "", false}},
    };
    for (const auto& [product, c] : cases)
        EXPECT_EQ(existe.Execute(QString::fromLatin1(product), QString::fromLatin1(c.v1), QString::fromLatin1(c.v2),
                                 QString::fromLatin1(c.v3), c.dimensions),
                  c.exists)
            << product << " " << c.dimensions << " " << c.v1 << ":" << c.v2 << ":" << c.v3;
}

TEST_F(ProductosVariantes, ValuesThatDoNotFitTheDimensionsReadNothing)
{
    // With the table gone, any query on it throws, so a plain false from Execute shows that the
    // refusal came before any reading.
    TkxQuery drop;
    drop.SetConnection(conn.get());
    drop.SetSQLText(QStringLiteral("DROP TABLE ProductosVariantes"));
    drop.ExecSQL();
    TqzExisteVariante existe(nullptr, conn.get());
    const VariantCase refused[] = {
        {1, "M", "Rojo", "", false}, {2, "M", "", "", false},    {2, "M", "Rojo", "Algodon", false},
        {3, "M", "Rojo", "", false}, {0, "M", "", "", false},     {1, "", "", "", false},
    };
    // An exception here would fail the test as well. The EXPECT_THROW after the loop is the
    // counterpart: it proves that the missing table is noticed once the values fit.
    for (const VariantCase& c : refused)
        EXPECT_FALSE(existe.Execute(QStringLiteral("P1"), QString::fromLatin1(c.v1), QString::fromLatin1(c.v2),
                                    QString::fromLatin1(c.v3), c.dimensions))
            << c.dimensions << " " << c.v1 << ":" << c.v2 << ":" << c.v3;
    // Values that fit do read the (missing) table.
    EXPECT_THROW(existe.Execute(QStringLiteral("P1"), QStringLiteral("M"), QStringLiteral("Rojo"), QString(), 2), EkxBase);
}

TEST_F(ProductosVariantes, DimensionListsOfTheCompanyOrOfOneProduct)
{
    // "M" is given to both products, yet the list for the whole company expects it once: L, M, XL.
    AddValues({{"P1", 1, "M"}, {"P1", 1, "L"}, {"P1", 2, "Rojo"}, {"P2", 1, "XL"}, {"P2", 1, "M"}, {"P2", 2, "Azul"}});
    Session().CurrentCompany = 2;
    // "S" belongs to company 2 and must appear in none of the lists read below.
    AddValues({{"P1", 1, "S"}});
    Session().CurrentCompany = 1;
    // An empty product means that no lookup key is set, so the list covers the whole company. The
    // keys are compared unsorted, so the list's own order is tested: "Azul" comes before "Rojo"
    // though it was added later. Dimension 3 has no values and must give an empty list.
    const struct {
        int dimension;
        const char* product;
        QStringList values;
    } cases[] = {
        {1, "", {"L", "M", "XL"}},
        {1, "P1", {"L", "M"}},
        {2, "", {"Azul", "Rojo"}},
        {2, "P2", {"Azul"}},
        {3, "", {}},
    };
    for (const auto& c : cases) {
        // Each dimension has its own list class. A case with a dimension outside 1 to 3 would
        // leave this pointer null and crash below, so a new one needs its own line here.
        std::unique_ptr<TluVarianteBase> list;
        if (c.dimension == 1) list = std::make_unique<TluVariante1>();
        if (c.dimension == 2) list = std::make_unique<TluVariante2>();
        if (c.dimension == 3) list = std::make_unique<TluVariante3>();
        // The key is set before InitList and RefreshList, so that the rows are read with the
        // product already known.
        if (*c.product) list->SetLookupKey(Variant(QString::fromLatin1(c.product)));
        list->InitList();
        list->RefreshList();
        EXPECT_EQ(Lines(ListKeys(*list)), Lines(c.values)) << c.dimension << " " << c.product;
    }
}

TEST_F(ProductosVariantes, PredefinedTemplatesAreWrittenOnceAndSharedByEveryCompany)
{
    // The first pass finds the table empty and causes the templates to be written; the second
    // opens the list as another company and must see the same eight, without a second set.
    for (int company : {1, 2}) {
        Session().CurrentCompany = company;
        TluProductosVariantesPlantillas list;
        list.InitList();
        list.RefreshList();
        EXPECT_EQ(Lines(ListKeys(list)), Lines({"Colores", "Pantalones H", "Pantalones M", "Sujetadores", "Tallas",
                                              "Tallas+Color", "Zapatos H", "Zapatos M"}))
            << company;
    }
    // The query has no company filter, so a copy per company would show up as sixteen rows instead
    // of eight. A dimension the template does not use reads as an empty column, as in "Color||".
    EXPECT_EQ(SortedRows(QStringLiteral("SELECT Codigo, Descripcion, Variante1Definicion, Variante2Definicion, "
                                        "Variante3Definicion FROM ProductosVariantesPlantillas")),
              Lines({QString::fromUtf8("Colores|Colores B\xC3\xA1sicos|Color||"), "Pantalones H|Pantalones Hombre|Talla|Color|",
                           "Pantalones M|Pantalones Mujer|Talla|Color|", "Sujetadores|Sujetadores|Talla|Copa|Color",
                           QString::fromUtf8("Tallas+Color|Tallas y Colores B\xC3\xA1sicos|Talla|Color|"),
                           QString::fromUtf8("Tallas|Tallas B\xC3\xA1sicas|Talla||"),
                           QString::fromUtf8("Zapatos H|Zapatos Hombre|N\xC3\xBAmero|Color|"),
                           QString::fromUtf8("Zapatos M|Zapatos Mujer|N\xC3\xBAmero|Color|")}));
    // How many values each template proposes in each dimension.
    EXPECT_EQ(SortedRows(QStringLiteral("SELECT CodPlantilla, NumVariante, COUNT(*) FROM ProductosVariantesPlantillasAtributos "
                                        "GROUP BY CodPlantilla, NumVariante")),
              Lines({"Colores|1|9", "Pantalones H|1|8", "Pantalones H|2|5", "Pantalones M|1|6", "Pantalones M|2|6",
                           "Sujetadores|1|7", "Sujetadores|2|5", "Sujetadores|3|5", "Tallas+Color|1|6", "Tallas+Color|2|9",
                           "Tallas|1|6", "Zapatos H|1|11", "Zapatos H|2|5", "Zapatos M|1|12", "Zapatos M|2|6"}));
    // Five cups, no empty one; no size 100.
    EXPECT_EQ(SortedRows(QStringLiteral("SELECT NumVariante, Atributo FROM ProductosVariantesPlantillasAtributos "
                                        "WHERE CodPlantilla = 'Sujetadores' AND NumVariante < 3")),
              Lines({"1|105", "1|110", "1|75", "1|80", "1|85", "1|90", "1|95", "2|A", "2|B", "2|C", "2|D", "2|E"}));
}

TEST_F(ProductosVariantes, ATemplateKeepsWhoCreatedIt)
{
    auto dc = Make<TdcProductosVariantesPlantillas>();
    dc->AppendRecord();
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("Camisas"));
    dc->FieldByName(QStringLiteral("Variante1Definicion"))->SetAsString(QStringLiteral("Talla"));
    dc->Post();
    // Both operator stamps must be user 1 right after creation. They are expected even though the
    // fixture turns AuditDataChanges off.
    const QStringList created = Rows(QStringLiteral("SELECT OperadorCreado, OperadorModificado, FechaCreado FROM "
                                                    "ProductosVariantesPlantillas"));
    // ASSERT rather than EXPECT, because created[0] is read next and again at the end of the test.
    ASSERT_EQ(created.size(), 1);
    EXPECT_TRUE(created[0].startsWith(QStringLiteral("1|1|"))) << created[0].toStdString();

    Session().CurrentUserNumber = 2;
    // A second component loads the template from the database by its code, so the edit by user 2
    // starts from the stored row and not from the first component's state.
    auto other = Make<TdcProductosVariantesPlantillas>();
    ASSERT_TRUE(other->SelectByPK(Variant(QStringLiteral("Camisas"))));
    other->Edit();
    other->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Camisas de vestir"));
    other->Post();
    // Only the modifying operator moves to 2. The date check that follows takes the text from the
    // third column on with section(u'|', 2), so "1|1|X" gives "X".
    EXPECT_EQ(Rows(QStringLiteral("SELECT OperadorCreado, OperadorModificado, Descripcion FROM ProductosVariantesPlantillas")),
              QStringList{"1|2|Camisas de vestir"});
    // The creation date stays as it was written.
    EXPECT_EQ(Rows(QStringLiteral("SELECT FechaCreado FROM ProductosVariantesPlantillas")),
              QStringList{created[0].section(u'|', 2)});
}

} // namespace
