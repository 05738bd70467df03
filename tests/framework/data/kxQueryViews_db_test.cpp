// Saved views over a real database, once per backend: a view stored by one
// user is seen by every other user; the text of a view holds names only,
// and a stored view naming a table or field the query does not know is
// refused whole; the first view in name order is the default; a user's
// filter texts come back by position until the first filter that changed;
// the designer's delete takes every user's variables of the view along.
#include "framework/data/kxQueryViews.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestTables.h"

#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// The declaration is a local static, built on the first call and kept until the program ends, so
// the pointer that GetParams gives out stays valid.
const TkxTableDecl& VistasTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaVistas"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)),
                                               SchemaColumn("Nombre", T::String, 40), SchemaColumn("Ciudad", T::String, 30)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaVistas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &VistasTable(); }
};

// One "Table.Field" text per filter, in list order, so that both the names and their order are
// compared.
QStringList Names(const TkxQueryFilters& f)
{
    QStringList l;
    for (int i = 0; i < f.Count(); ++i) l << f.Items(i)->TableName + u'.' + f.Items(i)->FieldName;
    return l;
}

// Gives every test a design over one known table, a store on the test database and the views that
// join the two for one class name. The design starts empty, and tests that need content call
// MakeDesign.
class QueryViewsDbTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole program, so it is copied before the company and user
        // are changed and put back in TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        // The framework's tables are created in the callback passed to the connecting function,
        // and the table of this test afterwards on the connection it returns.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        CreateTables(*conn, {VistasTable()});
        // Created without an owner, so TearDown has to delete it, and does so while the connection
        // still exists.
        dc = CreateDataComponent<TdcPruebaVistas>(nullptr, conn.get());
        // A view is checked against the sources of its maker, so without this one the table's
        // names would be unknown.
        design.Sources.Add(dc);
        store = std::make_unique<TkxDCFormStore>(conn.get());
        views = std::make_unique<TkxQueryViews>(store.get(), QStringLiteral("TqzTSTVISTA"), &design);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of creation: the views use the store, and the store uses
        // the connection.
        views.reset();
        store.reset();
        delete dc;
        conn.reset();
        Session() = saved;
    }
    void MakeDesign()
    {
        design.Columns.Add(QStringLiteral("PruebaVistas"), QStringLiteral("Codigo"));
        // The label differs from the field name, so a load that lost it would be noticed.
        design.Columns.Add(QStringLiteral("PruebaVistas"), QStringLiteral("Nombre"))->DisplayLabel = QStringLiteral("Cliente");
        design.Filters.Add(QStringLiteral("PruebaVistas"), QStringLiteral("Nombre"));
        // Ciudad is used in a filter but not in a column, so tampering with that name later
        // affects the filter alone.
        design.Filters.Add(QStringLiteral("PruebaVistas"), QStringLiteral("Ciudad"));
        design.Order.Add(QStringLiteral("PruebaVistas"), QStringLiteral("Nombre"), true);
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TdcPruebaVistas* dc = nullptr;
    TkxQueryMaker design;
    std::unique_ptr<TkxDCFormStore> store;
    std::unique_ptr<TkxQueryViews> views;
};

TEST_F(QueryViewsDbTest, AViewSavedByOneUserIsReadByAnother)
{
    MakeDesign();
    views->SaveView(QStringLiteral("Por nombre"));

    Session().CurrentUserNumber = 9; // another user, another maker
    // The second maker shares only the source and the database with the first, so its columns,
    // filters and order can have come from nowhere but the stored view.
    TkxQueryMaker other;
    other.Sources.Add(dc);
    TkxDCFormStore otherStore(conn.get());
    TkxQueryViews otherViews(&otherStore, QStringLiteral("TqzTSTVISTA"), &other);
    EXPECT_EQ(otherViews.ViewNames(), QStringList{QStringLiteral("Por nombre")});
    ASSERT_TRUE(otherViews.LoadView(QStringLiteral("Por nombre")));
    ASSERT_EQ(other.Columns.Count(), 2);
    EXPECT_EQ(other.Columns.Items(1)->FieldName, QStringLiteral("Nombre"));
    EXPECT_EQ(other.Columns.Items(1)->DisplayLabel, QStringLiteral("Cliente"));
    EXPECT_EQ(Names(other.Filters), (QStringList{"PruebaVistas.Nombre", "PruebaVistas.Ciudad"}));
    ASSERT_EQ(other.Order.Count(), 1);
    EXPECT_TRUE(other.Order.Items(0)->Descendent);
    // Another class does not see it.
    TkxQueryViews foreign(&otherStore, QStringLiteral("TqzOTRA"), &other);
    EXPECT_TRUE(foreign.ViewNames().isEmpty());
    // A view that does not exist gives false, whereas a stored one with unknown names raises an
    // exception.
    EXPECT_FALSE(foreign.LoadView(QStringLiteral("Por nombre")));
}

TEST_F(QueryViewsDbTest, AStoredViewNamingWhatTheQueryDoesNotKnowIsRefusedWhole)
{
    MakeDesign();
    // The tampered texts start from a valid one, so the changed name is the only reason for a
    // refusal.
    const QString text = TkxQueryViews::ViewText(&design);
    struct Case {
        const char* what;
        QString from, to;
    } cases[] = {
        {"SQL in a field name", QStringLiteral("'Ciudad'"), QStringLiteral("'Ciudad) OR (1=1'")},
        {"an unknown field", QStringLiteral("'Ciudad'"), QStringLiteral("'Provincia'")},
        {"an unknown table", QStringLiteral("'PruebaVistas'"), QStringLiteral("'Usuarios'")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a match the replacement would change nothing, and the case would not test what
        // it says.
        ASSERT_TRUE(text.contains(c.from));
        QString hostile = text;
        // Changes the last occurrence only, so what comes before it is still valid and a load that
        // applied entries as it read them would leave traces.
        hostile.replace(hostile.lastIndexOf(c.from), c.from.size(), c.to);
        // Written directly to the store, because SaveView would produce a text from the design.
        // Each case overwrites the same view.
        ASSERT_TRUE(store->WriteDesign(QStringLiteral("TqzTSTVISTA"), QStringLiteral("Mala"), hostile, kQueryViewType));
        TkxQueryMaker fresh;
        fresh.Sources.Add(dc);
        // The stored filters do not include Codigo, so finding it alone afterwards proves that
        // nothing was replaced or added.
        fresh.Filters.Add(QStringLiteral("PruebaVistas"), QStringLiteral("Codigo"));
        TkxQueryViews v(store.get(), QStringLiteral("TqzTSTVISTA"), &fresh);
        EXPECT_THROW(v.LoadView(QStringLiteral("Mala")), EkxException);
        // The design stays as it was.
        EXPECT_EQ(Names(fresh.Filters), QStringList{QStringLiteral("PruebaVistas.Codigo")});
        EXPECT_EQ(fresh.Columns.Count(), 0);
    }
    // Names typed in another letter case come back as declared.
    QString lower = text;
    // This time every occurrence is changed, so no correctly spelled copy of the name is left to
    // help the load.
    lower.replace(QStringLiteral("'PruebaVistas'"), QStringLiteral("'pruebavistas'"));
    lower.replace(QStringLiteral("'Ciudad'"), QStringLiteral("'CIUDAD'"));
    ASSERT_TRUE(store->WriteDesign(QStringLiteral("TqzTSTVISTA"), QStringLiteral("Mala"), lower, kQueryViewType));
    TkxQueryMaker fresh;
    fresh.Sources.Add(dc);
    TkxQueryViews v(store.get(), QStringLiteral("TqzTSTVISTA"), &fresh);
    ASSERT_TRUE(v.LoadView(QStringLiteral("Mala")));
    EXPECT_EQ(Names(fresh.Filters), (QStringList{"PruebaVistas.Nombre", "PruebaVistas.Ciudad"}));
}

TEST_F(QueryViewsDbTest, TheDefaultViewIsTheFirstByNameAndAnEmptyClassImports)
{
    int imports = 0;
    // An import that brings nothing returns false, and the default name is then empty. The class
    // still has no views, so the next request tries again, which takes the counter to 2.
    views->ImportDefaultViews = [&] {
        ++imports;
        return false;
    };
    EXPECT_EQ(views->GetDefaultViewName(), QString());
    EXPECT_EQ(imports, 1);
    views->ImportDefaultViews = [&] {
        ++imports;
        // Returns whether the view was stored. The default name is looked up after the import, so
        // the new view is found in the same call.
        return store->WriteDesign(QStringLiteral("TqzTSTVISTA"), QStringLiteral("Importada"), QString(), kQueryViewType);
    };
    EXPECT_EQ(views->GetDefaultViewName(), QStringLiteral("Importada"));
    EXPECT_EQ(imports, 2);
    // Saved out of alphabetical order on purpose: Beta comes before Importada and Zeta, although
    // it was stored last.
    views->SaveView(QStringLiteral("Zeta"));
    views->SaveView(QStringLiteral("Beta"));
    EXPECT_EQ(views->GetDefaultViewName(), QStringLiteral("Beta"));
    EXPECT_EQ(imports, 2); // views exist: no import
}

TEST_F(QueryViewsDbTest, TheViewsOfAnotherDesignTypeAreKeptApart)
{
    const QString cls = QStringLiteral("TqzTSTVISTA");
    // Has to differ from the query view type, or both sets of views would be one.
    constexpr int otherType = 4;
    views->SaveView(QStringLiteral("Consulta"));
    ASSERT_TRUE(store->WriteDesign(cls, QStringLiteral("Pagina"), QStringLiteral("texto"), otherType));
    // The same class and view name under a second type is a record of its own and does not
    // overwrite the query view.
    ASSERT_TRUE(store->WriteDesign(cls, QStringLiteral("Consulta"), QStringLiteral("texto"), otherType));
    // No maker is given: listing, finding and deleting views work on the store alone.
    TkxQueryViews pages(store.get(), cls, nullptr, otherType);
    EXPECT_EQ(pages.ViewType(), otherType);
    EXPECT_EQ(pages.ViewNames(), (QStringList{QStringLiteral("Consulta"), QStringLiteral("Pagina")}));
    EXPECT_TRUE(pages.ViewExists(QStringLiteral("Pagina")));
    EXPECT_FALSE(views->ViewExists(QStringLiteral("Pagina")));
    // Deleting one type's view leaves the other type's view of the same name.
    EXPECT_TRUE(pages.DeleteView(QStringLiteral("Consulta")));
    // A second delete finds nothing and returns false, although a query view of that name still
    // exists.
    EXPECT_FALSE(pages.DeleteView(QStringLiteral("Consulta")));
    EXPECT_EQ(pages.GetDefaultViewName(), QStringLiteral("Pagina"));
    EXPECT_EQ(views->ViewNames(), QStringList{QStringLiteral("Consulta")});
}

TEST_F(QueryViewsDbTest, UserValuesComeBackByPositionUntilTheFirstChangedFilter)
{
    TkxModuleQueryUserStore stored;
    stored.Filters = {{"PruebaVistas", "Nombre", "Ana*"}, {"PruebaVistas", "Ciudad", "Vigo"},
                      {"PruebaVistas", "Codigo", "1..5"}};
    stored.SetCurrentNode(3);
    // Through the object text, as the window variable keeps it.
    TkxModuleQueryUserStore read;
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzTSTVISTA"), 5);
    ASSERT_TRUE(vars.WriteObject(QStringLiteral("UserData.Estandard"), &stored));
    // Read back through a second object, so the values come from what was stored and not from the
    // state of the writer.
    TdcFormsUser again(conn.get());
    again.Select(QStringLiteral("TqzTSTVISTA"), 5);
    ASSERT_TRUE(again.ReadObject(QStringLiteral("UserData.Estandard"), &read));
    EXPECT_EQ(read.CurrentNode(), 3);

    // Position decides, not the name: with Nombre, Codigo, Ciudad against the stored Nombre,
    // Ciudad, Codigo, the first filter gets Ana* and the second differs, so the third stays empty
    // even though a value for Ciudad is stored.
    struct Case {
        const char* what;
        QStringList fields;
        QStringList expected;
    } cases[] = {
        {"same filters", {"Nombre", "Ciudad", "Codigo"}, {"Ana*", "Vigo", "1..5"}},
        {"a filter added at the end", {"Nombre", "Ciudad", "Codigo", "Nombre"}, {"Ana*", "Vigo", "1..5", ""}},
        {"second filter changed", {"Nombre", "Codigo", "Ciudad"}, {"Ana*", "", ""}},
        {"first filter changed", {"Ciudad", "Nombre"}, {"", ""}},
        {"letter case ignored", {"NOMBRE", "ciudad"}, {"Ana*", "Vigo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TkxQueryFilters filters;
        // Every filter starts with an old expression, so the expected empty texts show that
        // ApplyTo blanks the filters it does not match.
        for (const QString& f : c.fields) filters.Add(QStringLiteral("PruebaVistas"), f)->Expression = QStringLiteral("viejo");
        read.ApplyTo(filters);
        QStringList got;
        for (int i = 0; i < filters.Count(); ++i) got << filters.Items(i)->Expression;
        EXPECT_EQ(got, c.expected);
    }
}

TEST_F(QueryViewsDbTest, DesignerDeleteTakesEveryUsersVariablesRenameKeepsThem)
{
    views->SaveView(QStringLiteral("Vieja"));
    views->SaveView(QStringLiteral("Otra"));
    // User 7 is not the user of the session, so the delete has to reach further than the current
    // user. Two variables under different prefixes belong to Vieja, and the one of Otra must
    // survive.
    for (int usr : {5, 7}) {
        TdcFormsUser vars(conn.get());
        vars.Select(QStringLiteral("TqzTSTVISTA"), usr);
        vars.WriteMemo(QStringLiteral("UserData.Vieja"), QStringLiteral("x"));
        vars.WriteMemo(QStringLiteral("Grid.Vieja"), QStringLiteral("x"));
        vars.WriteMemo(QStringLiteral("UserData.Otra"), QStringLiteral("x"));
    }
    // Reads the rows anew at each call and sorts the names, so the order in which they come back
    // does not matter.
    auto vars = [&](int usr) {
        TdcFormsUser v(conn.get());
        v.Select(QStringLiteral("TqzTSTVISTA"), usr);
        QStringList names;
        for (const auto& r : v.Rows()) names << r.VarName;
        names.sort();
        return names;
    };
    EXPECT_FALSE(views->RenameView(QStringLiteral("Vieja"), QStringLiteral("Otra"))); // name taken
    EXPECT_TRUE(views->RenameView(QStringLiteral("Otra"), QStringLiteral("Nueva")));
    EXPECT_EQ(views->ViewNames(), (QStringList{"Nueva", "Vieja"}));
    EXPECT_EQ(vars(7), (QStringList{"Grid.Vieja", "UserData.Otra", "UserData.Vieja"})); // rename keeps the old names

    EXPECT_TRUE(views->DeleteView(QStringLiteral("Vieja")));
    // Deleting the view and deleting its variables are separate calls, and the second works by
    // view name after the view itself is gone.
    views->DeleteViewUserVariables(QStringLiteral("Vieja"));
    EXPECT_FALSE(views->DeleteView(QStringLiteral("Vieja")));
    EXPECT_EQ(views->ViewNames(), QStringList{QStringLiteral("Nueva")});
    // Checked for both users: the two variables of Vieja are gone, and that of Otra remains under
    // its old name although the view is now called Nueva.
    for (int usr : {5, 7}) EXPECT_EQ(vars(usr), QStringList{QStringLiteral("UserData.Otra")});
}

} // namespace
