/*
 * Checks the SQL text and the errors that the query maker produces, without running a statement.
 * The tests add sources, columns, joins, filters or order to the fixture's maker and compare what
 * BuildSQL returns, or the message it throws, with the expected text, line breaks included. The
 * data components supply the declared columns, keys and captions that names are looked up in.
 * Table and field names are checked when the text is built, whereas a null source, blank SQL or a
 * bad expression name is refused as soon as it is added.
 */
#include "framework/data/kxQuery.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSQL.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using T = TFieldType;

// Nine columns in all, Codigo and Nombre plus seven from the loop: enough for two full lines of
// the select list and one column more. The lambda runs once, on first use.
const TkxTableDecl& ClientesTable()
{
    static const TkxTableDecl t = [] {
        QList<TkxColumnDecl> columns{SchemaColumn("Codigo", T::Integer), SchemaColumn("Nombre", T::String, 60)};
        for (const char* name : {"Poblacion", "Provincia", "Pais", "Telefono", "Email", "Web", "Saldo"})
            columns << SchemaColumn(name, T::String, 60);
        return KxTestTable(QStringLiteral("Clientes"), columns, {QStringLiteral("Codigo")}, true);
    }();
    return t;
}

// Only Codigo gets a caption; its accent tells the caption from the field name in the filter's
// error message.
class TdcClientes : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        CustomDefinitions = false;
        p.Table = &ClientesTable();
    }
    void DefineFields() override { DeclaredField(QStringLiteral("Codigo"))->SetDisplayLabel(QStringLiteral("Código")); }
};

class TdcPedidos : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        // Built at the first call and kept, so the pointer stored in p.Table outlives the call.
        static const TkxTableDecl table =
            KxTestTable(QStringLiteral("Pedidos"),
                        {SchemaColumn("Numero", T::Integer), SchemaColumn("Cliente", T::Integer), SchemaColumn("Importe", T::BCD)},
                        {QStringLiteral("Numero")}, true);
        CustomDefinitions = false;
        p.Table = &table;
    }
};

// A table shared by all companies, whose name holds a blank.
class TdcLineas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override
    {
        // Without the closing true the table has no company column. Both of its columns form the
        // key.
        static const TkxTableDecl table =
            KxTestTable(QStringLiteral("Pedidos Lineas"), {SchemaColumn("Numero", T::Integer), SchemaColumn("Linea", T::Integer)},
                        {QStringLiteral("Numero"), QStringLiteral("Linea")});
        CustomDefinitions = false;
        p.Table = &table;
    }
};

// Statements are written for a closed SQLite connection: nothing runs here.
class QueryMakerText : public ::testing::Test {
protected:
    // The backend is chosen before a statement is built; the expected texts use forms that SQLite
    // accepts, such as LIMIT and names in double quotes. The maker's company is the 1 in the
    // expected company conditions.
    void SetUp() override
    {
        conn.SetBackend(TkxBackend::SQLite);
        clientes = CreateDataComponent<TdcClientes>(&owner, &conn);
        pedidos = CreateDataComponent<TdcPedidos>(&owner, &conn);
        lineas = CreateDataComponent<TdcLineas>(&owner, &conn);
        maker.Company = 1;
    }
    QString Sql() { return maker.BuildSQL(); }
    // Runs the build and returns the message it stopped with.
    QString BuildError()
    {
        // Only EkxException is turned into text; an exception of another kind escapes and fails
        // the test. The fixed text at the end makes a build that wrongly succeeds show up as a
        // mismatch.
        try {
            maker.BuildSQL();
        } catch (const EkxException& e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    }

    QObject owner;
    TkxConnection conn;
    TdcClientes* clientes = nullptr;
    TdcPedidos* pedidos = nullptr;
    TdcLineas* lineas = nullptr;
    // Declared last and so destroyed first, before the components and the connection it refers to.
    TkxQueryMaker maker;
};

// The range 1..100 becomes two parameters, both ends included, while the company number is written
// into the text itself. The company condition comes before those of the filters.
TEST_F(QueryMakerText, FilteredOrderedListInNineLines)
{
    maker.Sources.Add(clientes, QStringLiteral("Clientes"));
    maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral("1..100");
    maker.Order.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    EXPECT_EQ(Sql(), QStringLiteral("SELECT\r\n"
                                    "    Clientes.Codigo, Clientes.Nombre\r\n"
                                    "FROM\r\n"
                                    "    Clientes\r\n"
                                    "WHERE\r\n"
                                    "    (Clientes.Empresa = 1) AND\r\n"
                                    "    (Clientes.Codigo >= :kxp1 AND Clientes.Codigo <= :kxp2)\r\n"
                                    "ORDER BY\r\n"
                                    "    Clientes.Nombre\r\n"));

    maker.Top = 50;
    maker.Distinct = true;
    const QStringList lines = Sql().split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines.first(), QStringLiteral("SELECT Distinct "));
    // The text ends with a line break, so split yields an empty last item and the LIMIT line is
    // the last but one.
    EXPECT_EQ(lines[lines.size() - 2], QStringLiteral("LIMIT 50"));
}

TEST_F(QueryMakerText, SelectListHoldsFourColumnsPerLine)
{
    maker.Sources.Add(clientes);
    const QStringList names{"Codigo", "Nombre", "Poblacion", "Provincia", "Pais", "Telefono", "Email", "Web", "Saldo"};
    // Eight columns fill two lines exactly. The comma and its blank stay at the end of a line, and
    // the last column has neither, so FROM follows directly without an empty third line.
    for (int i = 0; i < 8; ++i) maker.Columns.Add(QStringLiteral("Clientes"), names[i]);
    const QString eight = Sql();
    EXPECT_TRUE(eight.contains(QStringLiteral("Clientes.Provincia, \r\n    Clientes.Pais, ")));
    EXPECT_TRUE(eight.contains(QStringLiteral("Clientes.Web\r\nFROM")));
    maker.Columns.Add(QStringLiteral("Clientes"), names[8]);
    EXPECT_TRUE(Sql().contains(QStringLiteral("Clientes.Web, \r\n    Clientes.Saldo\r\nFROM")));
}

// With true, PrepareQuery adds to the description itself: Numero, ordered by but not selected,
// becomes the third column, and the columns that are not aggregates fill GROUP BY. The sum is then
// per customer and order number, not per customer.
TEST_F(QueryMakerText, PrepareCompletesTheSelectListAndTheGrouping)
{
    maker.SetConnection(&conn);
    maker.Sources.Add(pedidos);
    maker.Columns.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"));
    maker.Columns.AddExpression(QStringLiteral("Total"), QStringLiteral("SUM(Pedidos.Importe)"))->Aggregate = true;
    maker.Order.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"), true);
    maker.PrepareQuery(true);
    ASSERT_EQ(maker.Columns.Count(), 3);
    EXPECT_EQ(maker.Columns.Items(2)->FieldName, QStringLiteral("Numero"));
    EXPECT_EQ(maker.GetQuery()->SQLText(), QStringLiteral("SELECT\r\n"
                                                          "    Pedidos.Cliente, (SUM(Pedidos.Importe)) AS Total, Pedidos.Numero\r\n"
                                                          "FROM\r\n"
                                                          "    Pedidos\r\n"
                                                          "WHERE\r\n"
                                                          "    (Pedidos.Empresa = 1)\r\n"
                                                          "GROUP BY\r\n"
                                                          "    Pedidos.Cliente, Pedidos.Numero\r\n"
                                                          "ORDER BY\r\n"
                                                          "    Pedidos.Numero DESC\r\n"));
    // Preparing succeeds although the connection is closed.
    EXPECT_TRUE(maker.Prepared());
}

// WHERE fixes only the company of Pedidos; Clientes follows it through the pair in the join. A
// condition on Clientes.Empresa in WHERE would drop the orders without a customer, which a left
// join is meant to keep.
TEST_F(QueryMakerText, JoinOfTwoPerCompanyTablesStartsWithTheCompanyPair)
{
    maker.Sources.Add(pedidos);
    maker.Sources.Add(clientes);
    maker.Columns.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"));
    // A last argument of 0 gives LEFT JOIN; the 2 used further down gives INNER JOIN.
    maker.Joins.Add(QStringLiteral("Pedidos"), QStringLiteral("Cliente"), QStringLiteral("Clientes"), QStringLiteral("Codigo"), 0);
    EXPECT_TRUE(Sql().contains(QStringLiteral("FROM\r\n"
                                              "    Pedidos\r\n"
                                              "    LEFT JOIN Clientes ON (Pedidos.Empresa = Clientes.Empresa) AND\r\n"
                                              "         (Pedidos.Cliente = Clientes.Codigo)\r\n"
                                              "WHERE\r\n"
                                              "    (Pedidos.Empresa = 1)\r\n")));

    // Without the company restriction the join keeps its company pair; a
    // table shared by all companies gets none, and its blank is quoted.
    maker.FilterByCompany = false;
    maker.Sources.Add(lineas);
    maker.Joins.Add(QStringLiteral("Pedidos"), QStringLiteral("Numero"), QStringLiteral("Pedidos Lineas"), QStringLiteral("Numero"), 2);
    const QString sql = Sql();
    EXPECT_FALSE(sql.contains(QStringLiteral("WHERE")));
    EXPECT_TRUE(sql.contains(QStringLiteral("(Pedidos.Empresa = Clientes.Empresa)")));
    EXPECT_TRUE(sql.contains(QStringLiteral("    INNER JOIN \"Pedidos Lineas\" ON (Pedidos.Numero = \"Pedidos Lineas\".Numero)\r\n")));
}

// Conditions keep the order in which the filters were added. Parameter numbers count only the
// values the maker binds itself: the empty filter and the SQL one use none, so Garc* gets kxp1.
TEST_F(QueryMakerText, FiltersAddTheirConditionsInOrder)
{
    maker.Sources.Add(clientes);
    maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nombre"));  // empty: no condition
    TkxQueryFilter* sql = maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
    // The text is put after the column as it stands, its own parameter included, instead of being
    // read as a filter expression.
    sql->ExpressionIsSQL = true;
    sql->Expression = QStringLiteral("= :Param_Codigo");
    // Names are found whatever their case, and the statement takes the declared spelling. The star
    // turns the condition into a LIKE, with both sides in lower case.
    maker.Filters.Add(QStringLiteral("clientes"), QStringLiteral("nombre"))->Expression = QStringLiteral("Garc*");
    EXPECT_TRUE(Sql().contains(QStringLiteral("WHERE\r\n"
                                              "    (Clientes.Empresa = 1) AND\r\n"
                                              "    (Clientes.Codigo = :Param_Codigo) AND\r\n"
                                              "    (LOWER(Clientes.Nombre) LIKE LOWER(:kxp1) ESCAPE '\\')\r\n")));

    // Text that is not a filter stops the build, naming the field's caption.
    maker.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"))->Expression = QStringLiteral("abc");
    // Codigo is an Integer, so letters are no value for it. Only the start of the message is
    // compared, up to the caption.
    EXPECT_TRUE(BuildError().startsWith(QStringLiteral("Filtro Código: ")));
}

// WHERE repeats the whole expression in brackets, because standard SQL does not let it use a name
// given in the select list. ORDER BY may use that name, so it holds just Deuda.
TEST_F(QueryMakerText, ComputedColumnsStandInForMissingFields)
{
    maker.Sources.Add(clientes);
    TkxQueryCol* calc = maker.CalculatedColumns.AddExpression(QStringLiteral("Deuda"), QStringLiteral("0 - 1"),
                                                              QStringLiteral("Deuda pendiente"), TFieldType::Float);
    // Ties the expression to Clientes, so that the column and the order by Clientes.Deuda find it
    // although the table declares no such field.
    calc->TableName = QStringLiteral("Clientes");
    maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Deuda"));
    maker.Order.Add(QStringLiteral("Clientes"), QStringLiteral("Deuda"));
    TkxQueryFilter* f = maker.Filters.Add(QString(), QStringLiteral("Deuda"));
    // The filter names no table; it points to its column directly and takes the expression from
    // there.
    f->Column = calc;
    f->Expression = QStringLiteral(">5");
    const QString sql = Sql();
    EXPECT_TRUE(sql.contains(QStringLiteral("    (0 - 1) AS Deuda\r\n")));
    EXPECT_TRUE(sql.contains(QStringLiteral("((0 - 1) > :kxp1)")));
    EXPECT_TRUE(sql.contains(QStringLiteral("ORDER BY\r\n    Deuda\r\n")));
}

// Names cannot be passed as parameters, so they have to match a declared table or column before
// they go into the text. The message names the table when one was given and otherwise speaks of
// the whole query.
TEST_F(QueryMakerText, UnknownNamesAreRefusedInSpanish)
{
    const QString inject = QStringLiteral("Nombre FROM Clientes; DROP TABLE Clientes; --");
    struct Case {
        const char* what;
        std::function<void(TkxQueryMaker&)> describe;
        QString message;
    };
    // The join field case is a near miss: Pedidos has a column Cliente, but none called Clientes.
    const std::vector<Case> cases = {
        {"column field", [](TkxQueryMaker& m) { m.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Nombr")); },
         QStringLiteral("El campo \"Nombr\" no existe en la tabla \"Clientes\".")},
        {"column injected", [&](TkxQueryMaker& m) { m.Columns.Add(QStringLiteral("Clientes"), inject); },
         QStringLiteral("El campo \"%1\" no existe en la tabla \"Clientes\".").arg(inject)},
        {"column table", [](TkxQueryMaker& m) { m.Columns.Add(QStringLiteral("Usuarios"), QStringLiteral("Nombre")); },
         QStringLiteral("La tabla \"Usuarios\" no forma parte de la consulta.")},
        {"column without table", [&](TkxQueryMaker& m) { m.Columns.Add(QString(), inject); },
         QStringLiteral("El campo \"%1\" no existe en la consulta.").arg(inject)},
        {"order", [](TkxQueryMaker& m) { m.Order.Add(QStringLiteral("Clientes"), QStringLiteral("1; DELETE FROM Clientes")); },
         QStringLiteral("El campo \"1; DELETE FROM Clientes\" no existe en la tabla \"Clientes\".")},
        {"group", [](TkxQueryMaker& m) { m.GroupBy.Add(QString(), QStringLiteral("Nada")); },
         QStringLiteral("El campo \"Nada\" no existe en la consulta.")},
        {"filter", [](TkxQueryMaker& m) { m.Filters.Add(QStringLiteral("Clientes"), QStringLiteral("Nada"))->Expression = QStringLiteral("1"); },
         QStringLiteral("El campo \"Nada\" no existe en la tabla \"Clientes\".")},
        {"join table", [](TkxQueryMaker& m) { m.Joins.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("Usuarios"), QStringLiteral("Codigo"), 0); },
         QStringLiteral("La tabla \"Usuarios\" no forma parte de la consulta.")},
        {"join field", [](TkxQueryMaker& m) { m.Joins.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"), QStringLiteral("Pedidos"), QStringLiteral("Clientes"), 0); },
         QStringLiteral("El campo \"Clientes\" no existe en la tabla \"Pedidos\".")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts again from a valid description, so the one item added is the only
        // reason for the error. describe runs outside BuildError: adding an unknown name has to
        // succeed, and the build has to refuse it.
        maker.Clear();
        maker.Sources.Add(clientes);
        maker.Sources.Add(pedidos);
        maker.Columns.Add(QStringLiteral("Clientes"), QStringLiteral("Codigo"));
        c.describe(maker);
        EXPECT_EQ(BuildError(), c.message);
    }
}

TEST_F(QueryMakerText, CollectionsRefuseWhatTheyCannotHold)
{
    // Catches EkxBase, which also covers the EComponentError thrown for a bad expression name.
    auto message = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const EkxBase& e) {
            return e.Message();
        }
        return QStringLiteral("(no error)");
    };
    EXPECT_EQ(message([&] { maker.Sources.Add(nullptr); }), QStringLiteral("TkxQuerySources: ADataComponent is nil in Add Method"));
    EXPECT_EQ(message([&] { maker.Joins.AddSQLDirect(QStringLiteral("  ")); }), QStringLiteral("TkxQueryJoins- AddSQLDirect: sql is empty"));
    // The name is written into the statement as the alias after AS, so it has to be an identifier;
    // this one would carry SQL of its own into the select list.
    EXPECT_EQ(message([&] { maker.Columns.AddExpression(QStringLiteral("Total) FROM x --"), QStringLiteral("1")); }),
              QStringLiteral("'Total) FROM x --' no es un nombre de Componente válido"));
    EXPECT_EQ(message([&] { maker.GroupBy.AddExpression(QStringLiteral("1a"), QStringLiteral("1")); }),
              QStringLiteral("'1a' no es un nombre de Componente válido"));
    // A name that is not an identifier is a component error.
    EXPECT_THROW(maker.Columns.AddExpression(QStringLiteral("a b"), QStringLiteral("1")), EComponentError);
    EXPECT_THROW(maker.GroupBy.AddExpression(QStringLiteral("1a"), QStringLiteral("1")), EComponentError);
    // The null source refused above was not added, so the maker still has none.
    EXPECT_EQ(message([&] { maker.Prepare(); }), QStringLiteral("No Query Maker Table Sources defined"));
    // Requery repeats an open result and does not open one itself.
    EXPECT_EQ(message([&] { maker.Requery(); }), QStringLiteral("TkxQueryMaker: Requery error Dataset is not active"));
}

TEST_F(QueryMakerText, ColumnsFromTheKeyAndCopies)
{
    // The unknown table is accepted here, and the column is then replaced: AddFromDataComponent
    // empties the list before it adds Numero and Linea, in the order of the key.
    maker.Columns.Add(QStringLiteral("X"), QStringLiteral("Y"));
    maker.Columns.AddFromDataComponent(lineas);
    ASSERT_EQ(maker.Columns.Count(), 2);
    EXPECT_EQ(maker.Columns.Items(1)->TableName, QStringLiteral("Pedidos Lineas"));
    EXPECT_EQ(maker.Columns.Items(1)->FieldName, QStringLiteral("Linea"));
    EXPECT_EQ(maker.Columns.Find(QStringLiteral("pedidos lineas"), QStringLiteral("NUMERO")), maker.Columns.Items(0));
    // Without a caption the label is the column's SQL reference, with the table quoted because of
    // its blank.
    EXPECT_EQ(maker.Columns.Items(0)->GetDisplayLabel(), QStringLiteral("\"Pedidos Lineas\".Numero"));

    TkxQueryGroup group;
    group.AddExpression(QStringLiteral("Mes"), QStringLiteral("1"));
    TkxQueryGroupItem copy;
    // After Assign the copy holds the expression's name as its FieldName and reports qcField as
    // its type.
    copy.Assign(*group.Items(0));
    EXPECT_EQ(copy.ColType(), TkxQueryColType::qcField);
    EXPECT_EQ(copy.FieldName, QStringLiteral("Mes"));
}

} // namespace
