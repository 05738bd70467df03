// The product sub-tables on a real database, once per backend: kit lines
// with their refusals and the walk over a kit's structure that a cycle
// cannot hang, the component data of a kit line, the units of a product,
// the indented category tree and its stamps, the special tariffs (dates,
// prices recalculated from the margin and back, the questions they ask,
// their calculated prices, their numbering), the quantity prices, the
// suppliers of a product, and the company tools taking every sub-table.
#include "products/dmProductos.h"
#include "products/dmProductosClasificacion.h"
#include "products/dmProductosConjuntos.h"
#include "products/dmProductosTarifas.h"
#include "products/productsLibrary.h"
#include "products/productsOptions.h"
#include "products/productsSchema.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "masters/mastersContributions.h"
#include "masters/mastersSchema.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "masters/qzZEVEmpresas.h"
#include "support/kxTestConnection.h"
#include "support/kxTestQuestions.h"

#include "productsDbTest.h"

#include <QDateTime>
#include <functional>
#include <gtest/gtest.h>

using namespace products;

namespace {

// Takes amounts as text so that 99.9999 or 12.34 never passes through a double. The text must be a
// valid amount with a decimal point, because the result is dereferenced at once.
Money M(const char* text)
{
    return *Money::FromSqlText(QString::fromLatin1(text));
}

// Gives each test the products A to E in companies 1 and 2, and helpers to write rows past the
// components and to catch their refusals. The second company is there to show that rows do not
// leak between companies.
class Subtablas : public TProductsDbTest {
protected:
    void SetUp() override
    {
        TProductsDbTest::SetUp();
        // The format shows at least two decimals and at most four, the form in which the tariff
        // question is expected to show prices: 90.5 as 90,50.
        masters::RegistroEmpresaActiva().FmtPrecioVenta = QStringLiteral("#,##0.00##;; ");
        for (int company : {1, 2})
            for (const char* code : {"A", "B", "C", "D", "E"})
                Exec(QStringLiteral("INSERT INTO Productos (Empresa, Codigo, Nombre, TipoIVA) VALUES (%1, '%2', 'Producto %2', 'General')")
                         .arg(company)
                         .arg(QLatin1String(code)));
    }
    using TProductsDbTest::Exec;
    // Declaring this overload would hide the base's version for QString, which the using
    // declaration above brings back and this body calls. Literals are read as UTF-8.
    void Exec(const char* sql) { Exec(QString::fromUtf8(sql)); }
    // The message the action raises, cancelling the component's edit; empty
    // when it raises nothing.
    static QString Refusal(TkxDataComponent& dc, const std::function<void()>& action)
    {
        // Only the framework's own exceptions count as refusals. Anything else passes through and
        // fails the test.
        try {
            action();
        } catch (const EkxBase& e) {
            // A refused Post leaves the component inserting or editing. Cancelling returns it to
            // browsing, so the next case of a table-driven test starts clean.
            if (dc.GetState() != TDataSetState::Browse) dc.Cancel();
            return e.Message();
        }
        // An empty text therefore means the action succeeded, which is how the cases below mark
        // what must be accepted.
        return QString();
    }
    // A kit line written straight into the table, as another program or an
    // old database may hold it.
    void Line(int company, const char* kit, int linea, const char* element)
    {
        // Plain SQL skips the component's checks, so it can store the very cycles that the
        // component refuses.
        Exec(QStringLiteral("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (%1, '%2', %3, '%4', 1)")
                 .arg(company)
                 .arg(QLatin1String(kit))
                 .arg(linea)
                 .arg(QLatin1String(element)));
    }
};

// ------------------------------------------------------------ kits

TEST_F(Subtablas, KitLinesAreRefusedForAZeroQuantityTheKitItselfOrAComponentThatHoldsTheKit)
{
    // One text serves cycles of any length: it names the component being added and the kit, not
    // the products in between.
    const QString cycle = QStringLiteral("El producto B contiene ya el conjunto A: no puede ser componente suyo (Objeto:TdcProductosConjuntos)");
    // The cases mark the limits of each rule. A zero quantity is refused only once a component is
    // given. In the diamond, B and C both lead to D, but nothing leads back to A, so it is
    // accepted. A line B to A in company 2 closes no cycle in company 1.
    const struct {
        const char* name;
        QList<std::tuple<int, const char*, const char*>> existing; // company, kit, component
        const char* element;
        double cantidad;
        QString refusal;
    } cases[] = {
        {"quantity 0", {}, "B", 0, QStringLiteral("Cantidad: No puede ser 0 (Conjunto: A)")},
        {"no component, quantity 0", {}, "", 0, QString()},
        {"the kit itself", {}, "A", 1,
         QStringLiteral("Un Conjunto no puede ser elemento de si mismo. El Código Elemento es igual al Código del Conjunto "
                        "(Objeto:TdcProductosConjuntos)")},
        {"A-B-A", {{1, "B", "A"}}, "B", 1, cycle},
        {"A-B-C-A", {{1, "B", "C"}, {1, "C", "A"}}, "B", 1, cycle},
        {"A-B-C-D-A", {{1, "B", "C"}, {1, "C", "D"}, {1, "D", "A"}}, "B", 1, cycle},
        {"a chain", {{1, "B", "C"}, {1, "C", "D"}}, "B", 2, QString()},
        {"the diamond closed", {{1, "B", "D"}, {1, "C", "D"}, {1, "A", "C"}}, "B", 1, QString()},
        {"another company's kit", {{2, "B", "A"}}, "B", 1, QString()},
    };
    // One component serves all the cases, so it depends on Refusal to leave it browsing after
    // each.
    auto dc = Make<TdcProductosConjuntos>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Exec("DELETE FROM ProductosConjuntos");
        int linea = 0;
        // The counter runs on across kits, which keeps every stored line number distinct and well
        // below the 99 used for the line under test.
        for (const auto& [company, kit, element] : c.existing) Line(company, kit, ++linea, element);
        dc->SelectAll();
        const QString refusal = Refusal(*dc, [&] {
            dc->Append();
            dc->FieldByName(QStringLiteral("Conjunto"))->SetAsString(QStringLiteral("A"));
            // The number 99 marks the new line, so the count below can tell it from the lines the
            // case started with.
            dc->FieldByName(QStringLiteral("Linea"))->SetAsInteger(99);
            dc->FieldByName(QStringLiteral("Elemento"))->SetAsString(QString::fromLatin1(c.element));
            dc->FieldByName(QStringLiteral("Cantidad"))->SetAsFloat(c.cantidad);
            dc->Post();
        });
        EXPECT_EQ(refusal, c.refusal);
        // The message alone would not prove that nothing was stored, so the row is counted too: 1
        // when accepted, 0 when refused.
        EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM ProductosConjuntos WHERE Linea = 99")),
                  QStringList{c.refusal.isEmpty() ? "1" : "0"});
    }
}

// The component refuses new cycles, but the data may already hold one, so both the search and the
// walk have to end by themselves.
TEST_F(Subtablas, TheWalkOfAKitEndsOnACycleAlreadyInTheData)
{
    // A -> B -> C -> A, written past the component, and A -> D.
    Line(1, "A", 1, "B");
    Line(1, "A", 2, "D");
    Line(1, "B", 1, "C");
    Line(1, "C", 1, "A");
    // No kit holds E, so the search has to go through everything below A, meet A again and still
    // stop with a negative answer.
    EXPECT_FALSE(KitContains(*conn, 1, QStringLiteral("A"), QStringLiteral("E")));
    EXPECT_TRUE(KitContains(*conn, 1, QStringLiteral("A"), QStringLiteral("A")));
    // D is reached only by going round: B holds C, C holds A, and A holds D.
    EXPECT_TRUE(KitContains(*conn, 1, QStringLiteral("B"), QStringLiteral("D")));
    // Containing has a direction: A holds D, but D has no lines of its own.
    EXPECT_FALSE(KitContains(*conn, 1, QStringLiteral("D"), QStringLiteral("A")));
    // Company 2 has products with the same codes but no kit lines, so the structure is read for
    // one company only.
    EXPECT_FALSE(KitContains(*conn, 2, QStringLiteral("A"), QStringLiteral("B")));
    QStringList visited;
    // The callback gets the path of kits from the start down to the one that owns the line, and
    // the line itself. A>B:C thus reads as B, reached through A, holding C.
    TKitStructure(*conn, 1).Walk(QStringLiteral("A"), [&](const QStringList& path, const TKitStructure::Line& line) {
        visited << path.join(u'>') + u':' + line.Elemento;
    });
    // The line back to A is visited but not entered.
    EXPECT_EQ(visited, (QStringList{"A:B", "A>B:C", "A>B>C:A", "A:D"}));
}

// The counterpart of the cycle: what stops the walk is a product already on its own path, not one
// merely seen before. D is met through B and again through C, and its content must appear both
// times.
TEST_F(Subtablas, TheWalkOfADiamondEntersTheSharedComponentByEachWay)
{
    Line(1, "A", 1, "B");
    Line(1, "A", 2, "C");
    Line(1, "B", 1, "D");
    Line(1, "C", 1, "D");
    Line(1, "D", 1, "E");
    QStringList visited;
    TKitStructure(*conn, 1).Walk(QStringLiteral("A"), [&](const QStringList& path, const TKitStructure::Line& line) {
        visited << path.join(u'>') + u':' + line.Elemento;
    });
    // The walk goes down before it goes on: all that lies below B is listed before A's second
    // line.
    EXPECT_EQ(visited, (QStringList{"A:B", "A>B:D", "A>B>D:E", "A:C", "A>C:D", "A>C>D:E"}));
}

// Reading a component's product costs extra work, so these fields stay empty until the flag is
// set.
TEST_F(Subtablas, AKitLineShowsItsComponentsDataOnlyWhenAsked)
{
    // B is given no last cost and no variant dimensions, C both. The two lines so take the
    // opposite branch for the last cost and for the attributes.
    Exec("UPDATE Productos SET Nombre = 'Tornillo', Atributo1 = 'Rojo', Atributo4 = 'M8', TCCosteEstandard = 10, TCDto1 = 10, "
         "TCDto2 = 5, TCRecargo1 = 1, TCRecargo2 = 0.5, UltimoCoste = 0, TVTarifaVenta = 18.5, DimVariantes = 0 WHERE Codigo = 'B'");
    Exec("UPDATE Productos SET Atributo1 = 'Azul', UltimoCoste = 12, TCCosteEstandard = 9, DimVariantes = 2 WHERE Codigo = 'C'");
    auto dc = Make<TdcProductosConjuntos>();
    dc->SelectAll();
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Cantidad"))->AsFloat(), 0.0);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Imprimir"))->AsInteger(), 1);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("Explosionar"))->AsInteger(), 0);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("AccesoRestringido"))->AsInteger(), 0);
    // The appended row served only to show the defaults. It is dropped before the real lines are
    // written by SQL.
    dc->Cancel();
    Exec("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (1, 'A', 1, 'B', 2.5), (1, 'A', 2, 'C', 2)");

    auto line = [&](int n) {
        // Each call selects the row anew, so the calculated fields are worked out with the flag as
        // it stands at that moment.
        EXPECT_TRUE(dc->SelectByPK(VarArrayOf({Variant(QStringLiteral("A")), Variant(n)})));
        QStringList shown;
        for (const char* name : {"CALNombreProducto", "CALAtributo1", "CALAtributo4", "CALCosteNeto", "CALUltimoCoste", "CALTarifaVenta",
                                 "CALTipoIVA", "CALImporteCosteNeto", "CALImporteCosteUltimo"})
            shown << dc->FieldByName(QString::fromLatin1(name))->AsString();
        return shown.join(u'|');
    };
    EXPECT_EQ(line(1), QStringLiteral("||||||||"));
    // Must be set before the row is selected again, as a row already read keeps the fields it was
    // given.
    dc->CalcDatosElemento = true;
    // Net cost (10 - 10 % - 5 %) + 1 + 0.5 = 10.05; no last cost: the net cost.
    EXPECT_EQ(line(1), QStringLiteral("Tornillo|Rojo|M8|10.05|10.05|18.5|General|25.125|25.125"));
    // A product with variant dimensions shows no attributes; its last cost counts.
    EXPECT_EQ(line(2), QStringLiteral("Producto C|||9|12|0|General|18|24"));
}

// ------------------------------------------------------------ units, categories, attributes

TEST_F(Subtablas, AUnitHoldsAQuantityOrAPackageNeverBothAndNoNegatives)
{
    // Builds the message for the field at fault, since the three minimum checks differ only in its
    // name.
    const auto minimum = [](const char* field) {
        return QStringLiteral("El valor mínimo permitido para el campo \"%1\" es 0,00 (Objeto:TdcProductosUnidadesMed)").arg(QLatin1String(field));
    };
    // The second case breaks two rules at once, a negative quantity next to a filled package. It
    // expects the message for the minimum, so that check comes before the one on filling both.
    const struct {
        const char* cantidad;
        double envase;
        int palet;
        QString refusal;
        // Tells which kind of exception is due: EStop for the two fields filled together, another
        // kind for a value below its minimum.
        bool stop;
    } cases[] = {
        {"-1", 0, 0, minimum("Cantidad"), false},
        {"-1", 3, 0, minimum("Cantidad"), false},
        {"0", -0.5, 0, minimum("CantPorEnvase"), false},
        {"0", 0, -1, minimum("CantPorPalet"), false},
        {"2", 3, 0, QStringLiteral("Solo puede rellenar uno de estos dos campos: Cant. Por Envase o Cant. por Und. Medida"), true},
        {"2.5", 0, 40, QString(), false},
        {"0", 6, 40, QString(), false},
    };
    auto dc = Make<TdcProductosUnidadesMed>();
    dc->SelectAll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cantidad);
        Exec("DELETE FROM ProductosUnidadesMed");
        bool stopped = false;
        const QString refusal = Refusal(*dc, [&] {
            dc->Append();
            // On a new row the getters must give 0 for fields nobody has filled yet.
            EXPECT_EQ(dc->GetCantidad(), Money());
            EXPECT_EQ(dc->GetCantPorEnvase(), 0.0);
            dc->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("A"));
            dc->FieldByName(QStringLiteral("UnidadMedida"))->SetAsString(QStringLiteral("Caja"));
            dc->FieldByName(QStringLiteral("Cantidad"))->SetAsCurrency(M(c.cantidad));
            dc->FieldByName(QStringLiteral("CantPorEnvase"))->SetAsFloat(c.envase);
            dc->FieldByName(QStringLiteral("CantPorPalet"))->SetAsInteger(c.palet);
            // Refusal keeps only the message, so the type is noted here and the same exception is
            // thrown on for it to catch and cancel the edit.
            try {
                dc->Post();
            } catch (const EStop&) {
                stopped = true;
                throw;
            }
        });
        EXPECT_EQ(refusal, c.refusal);
        EXPECT_EQ(stopped, c.stop);
    }
}

// The list is narrowed by the product in its key, while the unit in the key does not narrow it.
TEST_F(Subtablas, TheUnitsListShowsTheUnitsOfTheEditedProduct)
{
    Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad, CantPorEnvase) VALUES "
         "(1, 'A', 'Pack', 0, 6), (1, 'A', 'Caja', 12, 0), (1, 'B', 'Saco', 25, 0), (2, 'A', 'Palet', 100, 0)");
    TluProductosUnidadesMed list;
    list.SetConnection(conn.get());
    // The key holds the edited row's product and unit. It is set, like the connection, before the
    // list is initialised and refreshed.
    list.SetLookupKey(VarArrayOf({Variant(QStringLiteral("A")), Variant(QStringLiteral("Pack"))}));
    list.InitList();
    list.RefreshList();
    QStringList shown;
    TDataSet* rows = list.GetListDataSet();
    for (rows->First(); !rows->Eof(); rows->Next()) {
        QStringList values;
        for (TField* f : list.ListFields()) values << f->AsString();
        shown << values.join(u'|');
    }
    // Caja appears next to Pack although the key names Pack, and it comes first because the list
    // is sorted by unit. Saco belongs to product B and Palet to company 2, so neither is shown.
    // Each row reads unit, quantity per package, quantity.
    EXPECT_EQ(shown, (QStringList{"Caja|0|12", "Pack|6|0"}));
}

// The level is the number of separators in the code, and the indent is one blank plus four for
// each level: A.1.7 has level 2 and starts after nine blanks.
TEST_F(Subtablas, CategoriesShowAsATreeIndentedFourBlanksALevel)
{
    const struct {
        // The separator is an option. With a colon, the full stop in A.1 is an ordinary character
        // and the code stays at level 0.
        QChar separator;
        const char* codigo;
        const char* descripcion;
        int nivel;
        const char* piramide;
    } cases[] = {
        {u'.', "A", "Alimentación", 0, " A  Alimentación"},
        {u'.', "A.1", "Bebidas", 1, "     A.1  Bebidas"},
        {u'.', "A.1.7", "Zumos", 2, "         A.1.7  Zumos"},
        {u':', "A.1", "Bebidas", 0, " A.1  Bebidas"},
        {u':', "A:1", "Bebidas", 1, "     A:1  Bebidas"},
    };
    auto dc = Make<TdcProductosCategorias>();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codigo);
        // Set before the row is selected, because the indented text is calculated when the row is
        // read.
        ProductsOptions().SepSubCategorias = c.separator;
        Exec("DELETE FROM ProductosCategorias");
        Exec(QStringLiteral("INSERT INTO ProductosCategorias (Empresa, Codigo, Descripcion) VALUES (1, '%1', '%2')")
                 .arg(QLatin1String(c.codigo), QString::fromUtf8(c.descripcion)));
        ASSERT_TRUE(dc->SelectByPK(QString::fromLatin1(c.codigo)));
        EXPECT_EQ(dc->GetNivel(), c.nivel);
        EXPECT_EQ(dc->FieldByName(QStringLiteral("CALPiramide"))->AsString(), QString::fromUtf8(c.piramide));
    }
}

// Covers a first post with no dates given, and then two edits that give both dates, once with the
// flag and once without.
TEST_F(Subtablas, ACategoryIsStampedWhenPostedUnlessItsModificationDateIsKept)
{
    auto dc = Make<TdcProductosCategorias>();
    dc->SelectAll();
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    dc->Append();
    EXPECT_EQ(dc->FieldByName(QStringLiteral("PublicarWeb"))->AsInteger(), 1);
    dc->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("A"));
    dc->Post();
    const QDateTime creada = dc->FieldByName(QStringLiteral("FechaCreada"))->AsDateTime();
    EXPECT_GE(creada, before);
    EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaModificada"))->AsDateTime(), creada);

    // Both dates lie years back, so they cannot be mistaken for a stamp made during the test.
    const QDateTime old(QDate(2020, 5, 4), QTime(10, 0));
    const QDateTime created(QDate(2019, 1, 2), QTime(9, 0));
    // The flag is tried first, so the old modification date is really stored when the second round
    // has to replace it.
    for (bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        dc->MantenerFechaModificada = keep;
        dc->Edit();
        dc->FieldByName(QStringLiteral("FechaModificada"))->SetAsDateTime(old);
        dc->FieldByName(QStringLiteral("FechaCreada"))->SetAsDateTime(created);
        // The description changes in each round. In the second round the two dates already hold
        // the values assigned, so without this the edit would change nothing.
        dc->FieldByName(QStringLiteral("Descripcion"))->SetAsString(keep ? QStringLiteral("Uno") : QStringLiteral("Dos"));
        dc->Post();
        // Selecting by key checks the stored row and not what the component has in memory.
        ASSERT_TRUE(dc->SelectByPK(QStringLiteral("A")));
        if (keep)
            EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaModificada"))->AsDateTime(), old);
        else
            EXPECT_GE(dc->FieldByName(QStringLiteral("FechaModificada"))->AsDateTime(), before);
        // A creation date once set stays.
        EXPECT_EQ(dc->FieldByName(QStringLiteral("FechaCreada"))->AsDateTime(), created);
    }
}

// The four components have the same shape, so the test looks for a mix-up between them: caption,
// label, rows, drop-down list and module are checked for each.
TEST_F(Subtablas, EachAttributeTableHasItsOwnRowsAndCaption)
{
    Exec("INSERT INTO ProductosAtributos1 (Empresa, Codigo, Descripcion) VALUES (1, 'R', 'Rojo')");
    // Row S belongs to company 2 and must not appear. Tables 2 and 4 stay empty, so rows showing
    // there would come from another table.
    Exec("INSERT INTO ProductosAtributos3 (Empresa, Codigo, Descripcion) VALUES (1, 'XL', 'Grande'), (2, 'S', 'Otra')");
    const struct {
        const char* component;
        const char* caption;
        const char* label;
        QStringList rows;
        const char* list;
        const char* module;
    } cases[] = {
        {"TdcProductosAtributos1", "Atributos Productos 1", "Descripción Atributo 1", {"R"}, "TluProductosAtributos1", "TqzPR014"},
        {"TdcProductosAtributos2", "Atributos Productos 2", "Descripción Atributo 2", {}, "TluProductosAtributos2", "TqzPR015"},
        {"TdcProductosAtributos3", "Atributos Productos 3", "Descripción Atributo 3", {"XL"}, "TluProductosAtributos3", "TqzPR016"},
        {"TdcProductosAtributos4", "Atributos Productos 4", "Descripción Atributo 4", {}, "TluProductosAtributos4", "TqzPR017"},
    };
    // Creation by name depends on this registration, so it has to come before the loop.
    RegisterProductosClasificacion();
    QObject owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(dc->GetCaption(), QString::fromUtf8(c.caption));
        EXPECT_EQ(dc->FieldByName(QStringLiteral("Descripcion"))->DisplayLabel(), QString::fromUtf8(c.label));
        dc->SelectAll(QStringLiteral("Codigo"));
        QStringList rows;
        for (dc->First(); !dc->Eof(); dc->Next()) rows << dc->FieldByName(QStringLiteral("Codigo"))->AsString();
        EXPECT_EQ(rows, c.rows);
        // Its drop-down lists the same table.
        std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, LookUpListClassByName(QString::fromLatin1(c.list))));
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(list->ModuleName(), QString::fromLatin1(c.module));
        // The general list type does not give access to the connection or the component behind the
        // list, so the cast is needed for both.
        auto* rowsList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
        ASSERT_NE(rowsList, nullptr);
        rowsList->SetConnection(conn.get());
        list->InitList();
        list->RefreshList();
        // Comparing the two table names catches a list wired to its neighbour's table, even where
        // both tables are empty.
        EXPECT_EQ(rowsList->DataComponent()->TableName(), dc->TableName());
        EXPECT_EQ(list->ListFieldNames(), QStringLiteral("Codigo;Descripcion"));
    }
}

// ------------------------------------------------------------ special tariffs

class Tarifas : public Subtablas {
protected:
    void SetUp() override
    {
        Subtablas::SetUp();
        productos.reset(CreateDataComponent<TdcProductos>(nullptr, conn.get()));
        tarifas = Make<TdcProductosTarifas>();
        // A tariff row takes costs, VAT and name from this product component. It is linked here
        // but has no product selected until a test calls Product.
        tarifas->SetProductos(productos.get());
    }
    void TearDown() override
    {
        // The tariffs go first because they refer to the product component, and both go before the
        // base closes down what they were created with.
        tarifas.reset();
        productos.reset();
        Subtablas::TearDown();
    }
    // The product A with the given values, selected.
    void Product(const QString& set)
    {
        // The argument is a list of SQL assignments. The update reaches A in both companies, and
        // the selection after it makes the component see the new values.
        Exec(QStringLiteral("UPDATE Productos SET %1 WHERE Codigo = 'A'").arg(set));
        ASSERT_TRUE(productos->SelectByPK(QStringLiteral("A")));
    }
    // A stored tariff row of A, selected.
    void Row(const QString& columns, const QString& values)
    {
        // Company 1 and product A are fixed, so callers give only the remaining columns. Giving
        // both texts in a single arg call replaces them together, without searching one for the
        // other's marker.
        Exec(QStringLiteral("INSERT INTO ProductosTarifas (Empresa, Producto, %1) VALUES (1, 'A', %2)").arg(columns, values));
        ASSERT_TRUE(tarifas->SelectOfProduct(QStringLiteral("A")));
    }
    // Looks the field up at each call, so the value is that of the row the component stands on at
    // the time.
    TField* T(const char* name) { return tarifas->FieldByName(QString::fromLatin1(name)); }

    std::unique_ptr<TdcProductos> productos;
    std::unique_ptr<TdcProductosTarifas> tarifas;
};

// A tariff without a name is accepted only as a price for a period, which needs both ends. The
// order of the dates is checked whether or not there is a name, and a period of a single day is
// valid.
TEST_F(Tarifas, ABlankTariffNeedsBothDatesAndTheStartMayNotFollowTheEnd)
{
    const QDateTime d1(QDate(2026, 3, 1), QTime(0, 0));
    const QDateTime d10(QDate(2026, 3, 10), QTime(0, 0));
    const QString blank = QStringLiteral("Tarifa: No puede quedarse sin rellenar. (Producto: A)");
    const QString order = QStringLiteral("Fecha Fin inferior Fecha Inicio (Objeto:TdcProductosTarifas)");
    const struct {
        const char* name;
        const char* tarifa;
        QDateTime inicio, fin;
        QString refusal;
    } cases[] = {
        {"blank, start only", "", d1, {}, blank},
        {"blank, end only", "", {}, d10, blank},
        {"blank, no dates", "", {}, {}, blank},
        {"blank, both dates", "", d1, d10, QString()},
        {"named, no dates", "PVP", {}, {}, QString()},
        {"named, start only", "PVP", d1, {}, QString()},
        {"start after end", "PVP", d10, d1, order},
        {"blank, start after end", "", d10, d1, order},
        {"one day", "", d1, d1, QString()},
    };
    // Accepted rows stay in the table from case to case, so this also shows that a product may
    // have several rows with the same tariff name.
    tarifas->SelectOfProduct(QStringLiteral("A"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString refusal = Refusal(*tarifas, [&] {
            tarifas->Append();
            T("Producto")->SetAsString(QStringLiteral("A"));
            T("Tarifa")->SetAsString(QString::fromLatin1(c.tarifa));
            // A missing date is left unassigned, so the field stays empty as it would when the
            // user skips it.
            if (c.inicio.isValid()) T("FechaInicio")->SetAsDateTime(c.inicio);
            if (c.fin.isValid()) T("FechaFin")->SetAsDateTime(c.fin);
            tarifas->Post();
        });
        EXPECT_EQ(refusal, c.refusal);
    }
}

// On sale, the price is the cost divided by 1 - margin/100, so a margin of 100 would divide by 0.
// On cost, the margin is added to the cost and 100 simply doubles it, which is why only one of the
// four combinations is refused.
TEST_F(Tarifas, AMarginOnSaleOfAHundredIsRefusedWithTheMarginKindOnSale)
{
    tarifas->SelectOfProduct(QStringLiteral("A"));
    for (int kind : {1, 2}) {
        // The lower value is one step of the fourth decimal below the limit, so it catches a check
        // that rounds first.
        for (const char* margen : {"99.9999", "100"}) {
            SCOPED_TRACE(margen);
            ProductsOptions().TipoCalculoMArgen = uint8_t(kind);
            Exec("DELETE FROM ProductosTarifas");
            const QString refusal = Refusal(*tarifas, [&] {
                tarifas->Append();
                T("Producto")->SetAsString(QStringLiteral("A"));
                T("Tarifa")->SetAsString(QStringLiteral("PVP"));
                T("Margen")->SetAsCurrency(M(margen));
                tarifas->Post();
            });
            const bool refused = kind == 2 && QLatin1String(margen) == QLatin1String("100");
            EXPECT_EQ(refusal, refused ? QStringLiteral("% Margen: El margen sobre venta no puede ser superior al 100 %") : QString());
        }
    }
}

// Contador, Operador and Actualizado are never assigned here, so all three have to come from the
// component or the database.
TEST_F(Tarifas, RowsAreNumberedStampedAndDeletedOneByOne)
{
    tarifas->SelectOfProduct(QStringLiteral("A"));
    for (const char* name : {"PVP", "Mayor"}) {
        tarifas->Append();
        T("Producto")->SetAsString(QStringLiteral("A"));
        T("Tarifa")->SetAsString(QString::fromLatin1(name));
        tarifas->Post();
    }
    // Rows without a stamp are left out by the condition, so a missing one would lower the count
    // of 2 as well.
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(DISTINCT Contador), MIN(Operador), MAX(Operador) FROM ProductosTarifas "
                                  "WHERE Actualizado IS NOT NULL")),
              QStringList{"2|7|7"});
    // A deletion takes its own row, not the product's other tariffs.
    ASSERT_TRUE(tarifas->SelectOfProduct(QStringLiteral("A")));
    // After the selection the current row is Mayor, though it was added second. Deleting by
    // product alone would have taken PVP too.
    tarifas->Delete();
    EXPECT_EQ(Rows(QStringLiteral("SELECT Tarifa FROM ProductosTarifas")), QStringList{"PVP"});
}

// Each case stores a row at price 7 and recalculates it. A case that expects 7 is one in which the
// calculation must not touch the row.
TEST_F(Tarifas, ThePriceComesFromTheCostBaseAndTheMarginOfTheRow)
{
    // Expected prices worked out by hand from the sale-price formulas.
    const struct {
        const char* name;
        // Kind 2 divides by what the margin leaves, 60 / (1 - 0.40) = 100. Kind 1 adds the margin
        // to the cost, 20 * 1.10 = 22. Kind 0 calculates nothing.
        int kind;
        const char* product;
        // Base 1 is the standard cost, 2 the net cost and 3 the last cost, which falls back on the
        // product's other cost when it is 0. Base 0 leaves the price alone, even if the product
        // has a base of its own.
        int base, redondeo;
        // Rounding comes last. On the last cost, 12.34 * 1.25 = 15.425 goes to 15.43. On the net
        // cost, 50 less 10 % and 5 % is 42.75, plus 1 is 43.75, and times 1.30 is 56.875, which
        // goes to 57.
        const char* margen;
        const char* precio;
    } cases[] = {
        {"on sale, standard cost", 2, "TCCosteEstandard = 60", 1, 0, "40", "100"},
        {"on cost, last cost, 2 decimals", 1, "UltimoCoste = 12.34", 3, 3, "25", "15.43"},
        {"on cost, net cost, 0 decimals", 1, "TCCosteEstandard = 50, TCDto1 = 10, TCDto2 = 5, TCRecargo1 = 1", 2, 1, "30", "57"},
        {"reference cost without a last cost", 1, "TCCosteEstandard = 20, UltimoCoste = 0", 3, 0, "10", "22"},
        {"no base in the row", 2, "TCCosteEstandard = 60, TVBaseCalculo = 1", 0, 0, "40", "7"},
        {"no margin kind", 0, "TCCosteEstandard = 60", 1, 0, "40", "7"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProductsOptions().TipoCalculoMArgen = uint8_t(c.kind);
        Exec("DELETE FROM ProductosTarifas");
        // Clears every cost a case may set, so that nothing is left over from the case before.
        Exec("UPDATE Productos SET TCCosteEstandard = 0, TCDto1 = 0, TCDto2 = 0, TCRecargo1 = 0, UltimoCoste = 0, TVBaseCalculo = 0");
        Product(QString::fromLatin1(c.product));
        Row(QStringLiteral("Tarifa, BaseCalculo, Redondeo, Margen, PrecioVenta"),
            QStringLiteral("'PVP', %1, %2, %3, 7").arg(c.base).arg(c.redondeo).arg(QLatin1String(c.margen)));
        // With false the price is changed without asking, so no scripted answer is needed here.
        tarifas->RecalcPrecioVenta(false);
        EXPECT_EQ(T("PrecioVenta")->AsCurrency(), M(c.precio));
        // Written into the row, which the caller posts.
        EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas")).value(0).toDouble(), 7.0);
        // A row that was left alone is still browsing and has nothing to post.
        if (tarifas->GetState() != TDataSetState::Browse) tarifas->Post();
        EXPECT_EQ(Rows(QStringLiteral("SELECT PrecioVenta FROM ProductosTarifas")).value(0).toDouble(), M(c.precio).ToDouble());
    }
    // Without its product the row is left alone.
    tarifas->SetProductos(nullptr);
    Exec("DELETE FROM ProductosTarifas");
    ProductsOptions().TipoCalculoMArgen = 2;
    // With kind 2 and this base and margin, a product costing 60 would give 100. The price stays
    // at 7 because there is no cost to start from.
    Row(QStringLiteral("Tarifa, BaseCalculo, Margen, PrecioVenta"), QStringLiteral("'PVP', 1, 40, 7"));
    tarifas->RecalcPrecioVenta(false);
    EXPECT_EQ(T("PrecioVenta")->AsCurrency(), Money::FromInt(7));
}

// The user is asked only when a stored price would be replaced, and only the first option changes
// it.
TEST_F(Tarifas, AChangedPriceOfAStoredRowIsAskedForFirst)
{
    ProductsOptions().TipoCalculoMArgen = 2;
    Product(QStringLiteral("TCCosteEstandard = 60, Nombre = 'Aceite'"));
    Row(QStringLiteral("Tarifa, BaseCalculo, Margen, PrecioVenta"), QStringLiteral("'PVP', 1, 40, 90.5"));
    // Takes the place of the dialog: it replies from Answers and records in Asked what would have
    // been shown.
    TkxScriptedQuestions questions;
    // Answer 1 picks the second option, No, and -1 picks neither. Both must leave the price as it
    // was.
    for (int answer : {1, -1}) {
        SCOPED_TRACE(answer);
        questions.Answers = {answer};
        questions.Asked.clear();
        tarifas->RecalcPrecioVenta(true);
        EXPECT_EQ(T("PrecioVenta")->AsCurrency(), M("90.5"));
        // Asserted because the next line takes the first entry.
        ASSERT_EQ(questions.Asked.size(), 1);
        const TkxScriptedQuestions::TAsked& q = questions.Asked[0];
        EXPECT_TRUE(q.Options);
        EXPECT_EQ(q.Message, QStringLiteral("¿Confirma el cambio de la Tarifa\r\n de Venta: PVP?"));
        EXPECT_EQ(q.Caption, QStringLiteral("A Aceite"));
        EXPECT_EQ(q.OptionTexts, (QStringList{"&Si", "&No"}));
        EXPECT_EQ(q.Descriptions.value(0), QStringLiteral("PVP - Actual: 90,50\r\nPVP - Nueva: 100,00"));
        EXPECT_EQ(q.OptionIndex, 0);
    }
    // Index 0 is the option Si, so the calculated price replaces the stored one in the row.
    questions.Answers = {0};
    tarifas->RecalcPrecioVenta(true);
    EXPECT_EQ(T("PrecioVenta")->AsCurrency(), Money::FromInt(100));
    // The new price was written but not posted; cancelling drops it before a new row is appended.
    tarifas->Cancel();
    // A new row is written without asking.
    questions.Asked.clear();
    // The argument below is again true, so it is the row being new that keeps the question away.
    tarifas->Append();
    T("Producto")->SetAsString(QStringLiteral("A"));
    T("BaseCalculo")->SetAsInteger(1);
    T("Margen")->SetAsCurrency(Money::FromInt(40));
    tarifas->RecalcPrecioVenta(true);
    EXPECT_TRUE(questions.Asked.isEmpty());
    EXPECT_EQ(T("PrecioVenta")->AsCurrency(), Money::FromInt(100));
    tarifas->Cancel();
}

// The reverse of the price calculation, starting from a cost of 60 and a price of 100.
TEST_F(Tarifas, TheMarginComesFromThePriceOfTheRow)
{
    Product(QStringLiteral("TCCosteEstandard = 60"));
    Row(QStringLiteral("Tarifa, BaseCalculo, Margen, PrecioVenta"), QStringLiteral("'PVP', 1, 0, 100"));
    const struct {
        // The gain is 40. On sale it is measured against the price, 40/100 = 40 %. On cost it is
        // measured against the cost, 40/60 = 66.6667 % with four decimals. Kind 0 leaves the
        // margin at 0.
        int kind;
        const char* margen;
    } cases[] = {{2, "40"}, {1, "66.6667"}, {0, "0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ProductsOptions().TipoCalculoMArgen = uint8_t(c.kind);
        // The result is written into the row, so the row is put into edit first. Cancelling at the
        // end gives every kind the same starting row.
        tarifas->Edit();
        T("Margen")->SetAsCurrency(Money());
        tarifas->RecalcMargen();
        EXPECT_EQ(T("Margen")->AsCurrency(), M(c.margen));
        tarifas->Cancel();
    }
}

// The tariff is 10 throughout and only the product's costs move. The net cost decides the first
// case and the last cost the second; in the third both are lower and nothing is asked.
TEST_F(Tarifas, APriceBelowTheProductsCostIsAskedAndAbortedUnlessConfirmed)
{
    const struct {
        const char* product;
        // A null pointer stands for no question at all.
        const char* question;
    } cases[] = {
        {"TCCosteEstandard = 12, UltimoCoste = 0", "El Coste Neto es superior a la Tarifa PVP\r\n¿Confirma?"},
        {"TCCosteEstandard = 8, UltimoCoste = 11", "El Ultimo Coste es superior a la Tarifa PVP\r\n¿Confirma?"},
        {"TCCosteEstandard = 8, UltimoCoste = 9", nullptr},
    };
    Row(QStringLiteral("Tarifa, PrecioVenta"), QStringLiteral("'PVP', 10"));
    TkxScriptedQuestions questions;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.product);
        Product(QString::fromLatin1(c.product));
        for (int answer : {mrNo, mrYes}) {
            questions.Answers = {answer};
            questions.Asked.clear();
            bool aborted = false;
            // Saying No ends the action with EAbort rather than with a return value, so a caller's
            // following steps are skipped unless it catches the exception.
            try {
                tarifas->ConfirmCosteSobreTarifa();
            } catch (const EAbort&) {
                aborted = true;
            }
            if (!c.question) {
                EXPECT_TRUE(questions.Asked.isEmpty());
                EXPECT_FALSE(aborted);
                // Without a question the answer plays no part, and there is no entry in Asked to
                // look at.
                continue;
            }
            ASSERT_EQ(questions.Asked.size(), 1);
            EXPECT_EQ(questions.Asked[0].Message, QString::fromUtf8(c.question));
            EXPECT_EQ(questions.Asked[0].DefaultButton, 2); // No
            EXPECT_EQ(aborted, answer == mrNo);
        }
    }
}

// The VAT rate comes from the product, so a tariff row by itself cannot show these prices.
TEST_F(Tarifas, RowsShowTheirPricesWithVatAndDiscountOnlyBesideTheirProduct)
{
    Row(QStringLiteral("Tarifa, PrecioVenta, Dto"), QStringLiteral("'PVP', 10, 15"));
    // The product component has been linked since the set-up but has no product selected yet, and
    // the field is null rather than 0.
    EXPECT_TRUE(T("CALPrecioConIVA")->IsNull());
    Product(QStringLiteral("TipoIVA = 'General'"));
    // Selecting the product does not by itself update the tariff row; the refresh works out its
    // calculated fields again.
    tarifas->Refresh();
    // 10 + 21 %; 10 - 15 % = 8.5; 8.5 + 21 % = 10.285, to 10.29.
    EXPECT_EQ(T("CALPrecioConIVA")->AsCurrency(), M("12.10"));
    EXPECT_EQ(T("CALPrecioNeto")->AsCurrency(), M("8.5"));
    EXPECT_EQ(T("CALPrecioNetoConIVA")->AsCurrency(), M("10.29"));
}

// The product goes through its own tariffs, and its return value tells whether it recalculated
// them.
TEST_F(Tarifas, TheProductRecalculatesEachOfItsSpecialTariffs)
{
    ProductsOptions().TipoCalculoMArgen = 2;
    Product(QStringLiteral("TCCosteEstandard = 60"));
    // There are no tariffs yet, so there is nothing to recalculate and the answer is false.
    EXPECT_FALSE(productos->RecalcTarifasEspeciales(false));
    // Fija has no calculation base and the last row belongs to product B. Both must keep their
    // price through the recalculation.
    Exec("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, BaseCalculo, Margen, PrecioVenta) VALUES "
         "(1, 'A', 'PVP', 1, 40, 1), (1, 'A', 'Mayor', 1, 25, 1), (1, 'A', 'Fija', 0, 25, 3), (1, 'B', 'PVP', 1, 40, 1)");
    TkxScriptedQuestions questions;
    questions.Answers = {mrNo};
    EXPECT_FALSE(productos->RecalcTarifasEspeciales(true));
    EXPECT_EQ(questions.Asked.value(0).Message, QStringLiteral("¿Recalcular Tarifas Especiales?"));
    // The stored prices 1 + 1 + 3 + 1 add up to 6, so the sum shows that answering No changed none
    // of them.
    EXPECT_EQ(Rows(QStringLiteral("SELECT SUM(PrecioVenta) FROM ProductosTarifas")).value(0).toDouble(), 6.0);
    // No Post follows here, so the method itself must store the rows. Mayor becomes 60 / (1 -
    // 0.25) = 80 and PVP 60 / (1 - 0.40) = 100.
    EXPECT_TRUE(productos->RecalcTarifasEspeciales(false));
    EXPECT_EQ(Rows(QStringLiteral("SELECT Producto, Tarifa, PrecioVenta FROM ProductosTarifas ORDER BY Producto, Tarifa")),
              (QStringList{"A|Fija|3", "A|Mayor|80", "A|PVP|100", "B|PVP|1"}));
}

// ------------------------------------------------------------ quantity prices and suppliers

TEST_F(Subtablas, AQuantityPriceStartsAtOneUnitAtLeast)
{
    // The message names the field by its caption and writes the limit with two decimals and a
    // comma, so it changes if either of them does.
    const QString refusal =
        QStringLiteral("El valor mínimo permitido para el campo \"Cant. Mínima\" es 1,00 (Objeto:TdcProductosDtosVenta)");
    // The value 0.9999 lies one step of the fourth decimal below the limit and 1 lies on it, so
    // the limit itself is accepted. The accepted quantities differ, so the rows left in the table
    // do not repeat one another.
    const struct {
        const char* minima;
        QString refusal;
    } cases[] = {{"0.5", refusal}, {"0", refusal}, {"0.9999", refusal}, {"1", QString()}, {"2.5", QString()}};
    auto dc = Make<TdcProductosDtosVenta>();
    dc->SelectAll();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.minima);
        EXPECT_EQ(Refusal(*dc,
                          [&] {
                              dc->Append();
                              dc->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("A"));
                              dc->FieldByName(QStringLiteral("CantMinima"))->SetAsCurrency(M(c.minima));
                              dc->FieldByName(QStringLiteral("Dto"))->SetAsCurrency(Money::FromInt(5));
                              dc->Post();
                          }),
                  c.refusal);
    }
}

TEST_F(Subtablas, ASupplierRowShowsItsNetCostAlwaysAndTheNamesWhenAsked)
{
    // What is registered is a factory: given an owner and a connection, it returns the function
    // that turns a supplier number into a name. This one knows only supplier 40 and gives an empty
    // name for the others.
    masters::RegisterSupplierNameReader([](QObject*, TkxConnection*) -> masters::TLectorNombreProveedor {
        return [](int proveedor) { return proveedor == 40 ? QStringLiteral("Suministros Norte") : QString(); };
    });
    Exec("UPDATE Productos SET Nombre = 'Harina' WHERE Codigo = 'A'");
    auto dc = Make<TdcProductosProveedores>();
    dc->SelectAll();
    dc->Append();
    dc->FieldByName(QStringLiteral("Producto"))->SetAsString(QStringLiteral("A"));
    dc->FieldByName(QStringLiteral("Proveedor"))->SetAsInteger(40);
    dc->FieldByName(QStringLiteral("TCCosteEstandard"))->SetAsCurrency(Money::FromInt(80));
    dc->FieldByName(QStringLiteral("TCDto1"))->SetAsCurrency(M("12.5"));
    dc->FieldByName(QStringLiteral("TCDto2"))->SetAsCurrency(Money::FromInt(3));
    dc->Post();
    // The registration is global and is withdrawn so that it does not reach other tests. The name
    // still appears at the end, so the component must have obtained its reader before this point.
    masters::RegisterSupplierNameReader(nullptr);
    EXPECT_EQ(Rows(QStringLiteral("SELECT Operador FROM ProductosProveedores")), QStringList{"7"});
    auto shown = [&] {
        // The flags act only when the fields are calculated, so each reading refreshes the row
        // first.
        dc->Refresh();
        QStringList values;
        for (const char* name : {"CALNombreProveedor", "CALNombreProducto", "CALCosteNeto"})
            values << dc->FieldByName(QString::fromLatin1(name))->AsString();
        return values.join(u'|');
    };
    // 80 - 12.5 % = 70; 70 - 3 % = 67.9.
    EXPECT_EQ(shown(), QStringLiteral("||67.9"));
    // The flags are set one after the other to show that each fills its own name and that the net
    // cost needs neither.
    dc->CalcNombreProducto = true;
    EXPECT_EQ(shown(), QStringLiteral("|Harina|67.9"));
    dc->CalcNombreProveedor = true;
    EXPECT_EQ(shown(), QStringLiteral("Suministros Norte|Harina|67.9"));
}

// ------------------------------------------------------------ audit

TEST_F(Subtablas, ADeletionIsAuditedWithTheFieldsThatNameTheRow)
{
    // One row for each table, with values in the fields its audit comment is expected to quote.
    Exec("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (1, 'A', 1, 'B', 2)");
    Exec("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'A', 'PVP', 3)");
    Exec("INSERT INTO ProductosDtosVenta (Empresa, Producto, CantMinima, PrecioVenta, Dto) VALUES (1, 'A', 10, 2, 5)");
    Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor, Referencia) VALUES (1, 'A', 40, 'REF-9')");
    const struct {
        const char* component;
        const char* table;
        // Texts are quoted and amounts written with two decimals and a comma, so a price stored as
        // 3 is logged as 3,00.
        const char* comment;
    } cases[] = {
        {"TdcProductosConjuntos", "ProductosConjuntos", "Componente='B'"},
        {"TdcProductosTarifas", "ProductosTarifas", "Tarifa='PVP';Precio Venta=3,00"},
        {"TdcProductosDtosVenta", "ProductosDtosVenta", "Precio Venta=2,00;% Dto.=5,00"},
        {"TdcProductosProveedores", "ProductosProveedores", "Referencia Proveedor='REF-9'"},
    };
    // The writer has to exist, have a connection and be switched on in the session before the
    // first deletion, or that deletion would leave no entry.
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    // The components are created by name below, which needs both registrations first.
    RegisterProductosConjuntos();
    RegisterProductosTarifas();
    QObject owner;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.component);
        TkxDataComponent* dc = CreateDataComponentByName(QString::fromLatin1(c.component), &owner, conn.get());
        ASSERT_NE(dc, nullptr);
        dc->SelectAll();
        // Each table holds a single row, so the selection leaves the component on the one to
        // delete.
        dc->Delete();
        EXPECT_EQ(Rows(QStringLiteral("SELECT Comment FROM _Audit WHERE TableName = '%1' AND Action = 2").arg(QLatin1String(c.table))),
                  QStringList{QString::fromUtf8(c.comment)});
    }
    // The writer is reached globally and the connection belongs to the test, so the link is cut
    // before the fixture goes away.
    AuditWriter()->SetConnection(nullptr);
}

// ------------------------------------------------------------ the company tools

TEST_F(Subtablas, ACompanyIsCopiedAndDeletedWithEverySubTable)
{
    // The tables to create come from the registered libraries, so the registration has to precede
    // DeclaredTables.
    RegisterLibraries({&products::Library()});
    CreateTables(*conn, DeclaredTables());
    Exec("INSERT INTO Empresa (ID, Nombre, NIF) VALUES (1, 'Uno', 'B11111111')");
    Exec("INSERT INTO ProductosConjuntos (Empresa, Conjunto, Linea, Elemento, Cantidad) VALUES (1, 'A', 1, 'B', 2)");
    Exec("INSERT INTO ProductosUnidadesMed (Empresa, Producto, UnidadMedida, Cantidad) VALUES (1, 'A', 'Caja', 12)");
    Exec("INSERT INTO ProductosCategorias (Empresa, Codigo) VALUES (1, 'Bebidas')");
    for (int n = 1; n <= 4; ++n) Exec(QStringLiteral("INSERT INTO ProductosAtributos%1 (Empresa, Codigo) VALUES (1, 'X')").arg(n));
    // Two tariffs make this table's count differ from the others, so the expected text has one
    // place that is not 1.
    Exec("INSERT INTO ProductosTarifas (Empresa, Producto, Tarifa, PrecioVenta) VALUES (1, 'A', 'PVP', 3), (1, 'B', 'PVP', 4)");
    Exec("INSERT INTO ProductosDtosVenta (Empresa, Producto, CantMinima, Dto) VALUES (1, 'A', 10, 5)");
    Exec("INSERT INTO ProductosProveedores (Empresa, Producto, Proveedor) VALUES (1, 'A', 40)");
    // The order of this list is the order of the figures in the expected texts: the 2 in eighth
    // place is ProductosTarifas.
    const QStringList tables{"ProductosConjuntos", "ProductosUnidadesMed", "ProductosCategorias", "ProductosAtributos1",
                             "ProductosAtributos2", "ProductosAtributos3", "ProductosAtributos4", "ProductosTarifas",
                             "ProductosDtosVenta", "ProductosProveedores"};
    auto counts = [&](int company) {
        QStringList n;
        for (const QString& t : tables) n << Rows(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE Empresa = %2").arg(t).arg(company)).value(0);
        return n.join(u' ');
    };
    const QString original = counts(1);
    // Each table must start with at least one row; otherwise a copy that skipped it would still
    // match, 0 against 0.
    EXPECT_EQ(original, QStringLiteral("1 1 1 1 1 1 1 2 1 1"));
    masters::TNUREmpresas tool(conn.get());
    // Company 3 has no rows in these tables, so what is counted there afterwards comes from the
    // copy.
    tool.CopyCompany(1, 3, QStringLiteral("Copia"));
    EXPECT_EQ(counts(3), original);
    tool.EmptyCompany(3);
    EXPECT_EQ(counts(3), QStringLiteral("0 0 0 0 0 0 0 0 0 0"));
    // Emptying the copy must be limited to its own company, so the source is counted once more.
    EXPECT_EQ(counts(1), original);
}

} // namespace
