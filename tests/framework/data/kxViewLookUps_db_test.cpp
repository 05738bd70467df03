/*
 * Checks the view look-up lists and the stored component variables against a test database. The
 * fixture connects, creates the framework tables and stores a few designs, which the list test
 * reads back through drop-downs, taking the window class from a static hook or from the list
 * itself. The variable tests save an object's properties as text through TdcFormsUser and load
 * them into another object. The session and the hook outlive a test, so TearDown puts the session
 * back and clears the hook.
 */
#include "framework/data/kxViewLookUps.h"

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QObject>

#include <gtest/gtest.h>

// A grid layout as a window keeps it in a component variable.
class TViewsTestLayout : public QObject {
    Q_OBJECT
    Q_PROPERTY(int ColumnCount MEMBER ColumnCount)
    Q_PROPERTY(QString SortField MEMBER SortField)

public:
    explicit TViewsTestLayout(QObject* parent = nullptr) : QObject(parent) {}
    // The default 1 differs from the 7 and 3 set by the tests, so a fresh object cannot pass for a
    // loaded or preserved one.
    int ColumnCount = 1;
    QString SortField;
};

namespace {

class ViewsDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        RegisterComponentClass(TViewsTestLayout::staticMetaObject, [](QObject* p) { return new TViewsTestLayout(p); });
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        TkxDCFormStore store(conn.get());
        // Zona norte is stored before Altas, so a list in insertion order fails the check by name.
        // The form design and the other window's query are there to be left out.
        const struct {
            const char* id;
            const char* name;
            int type;
        } designs[] = {
            {"TqzVE302", "Zona norte", kxDesignQuery},  {"TqzVE302", "Altas", kxDesignQuery},
            {"TqzVE302", "Listado", kxDesignLineReport}, {"TqzVE302", "Factura", kxDesignPageReport},
            {"TqzVE302", "Ficha", kxDesignForm},         {"TqzVE303", "Otra ventana", kxDesignQuery},
            {"TqzVE302'--", "Inyectada", kxDesignQuery},
        };
        // A failed ASSERT leaves SetUp; GoogleTest then skips the test body but still runs
        // TearDown.
        for (const auto& d : designs)
            ASSERT_TRUE(store.WriteDesign(QString::fromUtf8(d.id), QString::fromUtf8(d.name), QString(), d.type));
    }
    void TearDown() override
    {
        // The hook may still hold a lambda that refers to a local of the finished test body, so it
        // must not reach the next test.
        TluVistas::ActiveWindowClassHook() = nullptr;
        conn.reset();
        Session() = saved;
    }
    // Walks the list's dataset from first row to last and leaves it at the end. Call
    // PrepareDropDown first, as it decides which rows are there.
    static QStringList Shown(TluVistas& list)
    {
        QStringList names;
        TDataSet* ds = list.GetListDataSet();
        for (ds->First(); !ds->Eof(); ds->Next()) names << list.KeyField()->AsString();
        return names;
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxSession saved;
};

} // namespace

TEST_F(ViewsDb, EachListShowsTheViewsOfItsKindOfTheActiveWindowByName)
{
    QString active = QStringLiteral("TqzVE302");
    // Captured by reference: assigning active later changes the window without setting the hook
    // again.
    TluVistas::ActiveWindowClassHook() = [&] { return active; };
    TluVistasQuery query;
    TluVistasLineReport lines;
    TluVistasPageReport pages;
    const struct {
        TluVistas* list;
        QStringList expected;
    } cases[] = {
        {&query, {QStringLiteral("Altas"), QStringLiteral("Zona norte")}},
        {&lines, {QStringLiteral("Listado")}},
        {&pages, {QStringLiteral("Factura")}},
    };
    for (const auto& c : cases) {
        c.list->SetConnection(conn.get());
        c.list->PrepareDropDown();
        EXPECT_EQ(c.list->KeyFieldName(), "Name");
        EXPECT_EQ(c.list->ListFieldNames(), "Name");
        EXPECT_EQ(Shown(*c.list), c.expected) << c.list->ViewType();
    }

    // Every drop-down reads the views of the window active at that moment,
    // with one query for the list's life.
    TkxQuery* first = query.ListQuery();
    active = QStringLiteral("TqzVE303");
    query.PrepareDropDown();
    EXPECT_EQ(Shown(query), QStringList{QStringLiteral("Otra ventana")});
    EXPECT_EQ(query.ListQuery(), first);

    // A class name is a value, never SQL text.
    active = QStringLiteral("TqzVE302'--");
    // Pasted into SQL text, this name would close the literal after TqzVE302 and turn the rest
    // into a comment. The expected row is the one SetUp stored under the exact name.
    query.PrepareDropDown();
    EXPECT_EQ(Shown(query), QStringList{QStringLiteral("Inyectada")});

    // No active window: nothing listed.
    TluVistas::ActiveWindowClassHook() = nullptr;
    query.PrepareDropDown();
    EXPECT_TRUE(Shown(query).isEmpty());

    // A class given to the list wins over the active window.
    query.SetWindowClass(QStringLiteral("TqzVE302"));
    // The hook is still null, so both rows, Altas and Zona norte, come from the class set on the
    // list.
    query.PrepareDropDown();
    EXPECT_EQ(Shown(query).size(), 2);
}

TEST_F(ViewsDb, ComponentVariableIsWrittenOnlyWhenChangedAndReadBack)
{
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzVE302"), 5);
    TViewsTestLayout layout;
    layout.setObjectName(QStringLiteral("Grid"));
    layout.ColumnCount = 7;
    layout.SortField = QStringLiteral("Código");
    ASSERT_TRUE(vars.WriteObject(QStringLiteral("Grid"), &layout));
    // A lookup that minded case would not find Grid under GRID, and would write a second variable
    // and return true.
    EXPECT_FALSE(vars.WriteObject(QStringLiteral("GRID"), &layout)); // same text: nothing written

    // A second reader, so that nothing held in vars can satisfy the checks.
    TdcFormsUser reread(conn.get());
    reread.Select(QStringLiteral("TqzVE302"), 5);
    EXPECT_EQ(reread.ReadMemo(QStringLiteral("grid"), QString()), ComponentToText(&layout));
    TViewsTestLayout loaded;
    loaded.setObjectName(QStringLiteral("Grid"));
    ASSERT_TRUE(reread.ReadObject(QStringLiteral("grid"), &loaded));
    EXPECT_EQ(loaded.ColumnCount, 7);
    EXPECT_EQ(loaded.SortField, QStringLiteral("Código"));

    // Another user and company see nothing.
    TdcFormsUser other(conn.get());
    other.SelectForCompany(2, QStringLiteral("TqzVE302"), 5);
    // Only the result is checked: loaded still holds the 7 from the read above.
    EXPECT_FALSE(other.ReadObject(QStringLiteral("Grid"), &loaded));
}

TEST_F(ViewsDb, ComponentKeepsWhatItHadWhenTheVariableCannotBeRead)
{
    TdcFormsUser vars(conn.get());
    vars.Select(QStringLiteral("TqzVE302"), 5);
    ASSERT_TRUE(vars.WriteMemo(QStringLiteral("Empty"), QString()));
    ASSERT_TRUE(vars.WriteMemo(QStringLiteral("Broken"), QStringLiteral("object Grid: TViewsTestLayout\r\n  ColumnCount = ")));
    // ColumnCount = 9 is valid and comes before the unknown property, so a reader that applied
    // values as it went would leave 9 behind instead of 3.
    ASSERT_TRUE(vars.WriteMemo(QStringLiteral("Unknown"),
                               QStringLiteral("object Grid: TViewsTestLayout\r\n  ColumnCount = 9\r\n"
                                              "  NoSuchProperty = 1\r\nend\r\n")));
    for (const char* name : {"Missing", "Empty", "Broken", "Unknown"}) {
        // A new object for each name, so a value changed by one failed read cannot affect the
        // next.
        TViewsTestLayout layout;
        layout.setObjectName(QStringLiteral("Grid"));
        layout.ColumnCount = 3;
        EXPECT_FALSE(vars.ReadObject(QString::fromLatin1(name), &layout)) << name;
        EXPECT_EQ(layout.ColumnCount, 3) << name;
    }
}

#include "kxViewLookUps_db_test.moc"
