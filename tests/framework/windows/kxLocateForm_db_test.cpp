// The pick-list window base over a real table, once per backend: typing
// searches once, 250 ms after the last key is released; Enter searches
// while a search is pending and accepts afterwards; keys in the text box
// move the result; a letter typed on the grid starts a new text; a lookup
// value is searched and shown at once; the row limit keeps to 100..5000 and
// holds for every user once saved.
#include "framework/windows/kxLocateForm.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDBSeaF.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "support/ui/kxTestMainWindow.h"

#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QToolButton>

namespace {

using T = TFieldType;

// The table is built on the first call and the same object is returned afterwards. The inserts and
// the search also name an Empresa column, which is not in this column list, so KxTestTable has to
// supply it.
const TkxTableDecl& LocateTable()
{
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaLocalizar"),
                                              {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Nombre", T::String, 40)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

// Holds the code of the last accepted row. The codes start at 1, so 0 means that nothing has been
// accepted; SetUp puts it back to 0 for each test.
int g_accepted = 0;

// Lists the rows whose name starts with the text; accepting hands back the code.
class TqzTSTLOC : public TkxLocateForm {
public:
    using TkxLocateForm::TkxLocateForm;
    TkxQuery* query = nullptr;
    // One entry per RunSearch call, in order: the size tells how many searches ran and the text
    // tells what each one looked for.
    QStringList searches;
    int refreshes = 0;
    int finds = 0;
    void mfOnCreate() override
    {
        SetTitle(QStringLiteral("Buscar Prueba"));
        query = new TkxQuery(this);
        query->SetConnection(MainConnection());
        SetDataSet(query);
        // Nombre comes first here although the SELECT returns Codigo first; the lookup test checks
        // that the grid follows this order.
        SetDefaultColumns(QStringLiteral("Nombre;Codigo"));
        OptionsSheet->BeginUpdate();
        AddMaxRowsOption();
        OptionsSheet->EndUpdate();
        AddOkMenu();
    }
    // Binds the text as a prefix pattern: "An" becomes "An%" and finds codes 1, 2 and 3. A % or _
    // typed by the user still acts as a wildcard. The row limit is read on each call, so a changed
    // option applies from the next search. ORDER BY Codigo keeps record numbers predictable for
    // the tests that move through the result.
    void RunSearch(const QString& text) override
    {
        // Recorded before the query is touched, so a search counts even if opening it fails.
        searches << text;
        query->Close();
        query->SetSQLText(QStringLiteral("SELECT Codigo, Nombre FROM PruebaLocalizar WHERE Empresa = 1 AND Nombre LIKE :t "
                                         "ORDER BY Codigo LIMIT %1")
                              .arg(GetMaxRows()));
        // The parameter is set after the SQL text that declares it and before Open, which runs
        // with the bound value.
        query->ParamByName(QStringLiteral("t")).SetValue(text + u'%');
        query->Open();
    }
    // Takes the code from the query's current row, so the query must be open and positioned. The
    // result and its kind are stored in the link before the modal result is set.
    void AcceptRecord() override
    {
        Link().ResultValue = query->FieldByName(QStringLiteral("Codigo"))->Value();
        Link().SetResultKind(QStringLiteral("PK"));
        g_accepted = query->FieldByName(QStringLiteral("Codigo"))->AsInteger();
        SetModalResult(mrOk);
    }
    void Find() override
    {
        // Counts the call and then runs the base version, so the real search form still opens.
        ++finds;
        TkxLocateForm::Find();
    }
};

// Fills RefreshResult, which the base leaves empty.
class TqzTSTLOCR : public TqzTSTLOC {
public:
    using TqzTSTLOC::TqzTSTLOC;
    QList<Variant> refreshed;
    void RefreshResult(const Variant& value) override { refreshed << value; }
};

// Walks the whole result and then returns to the record it started on, so a check in mid-test does
// not disturb the position. A null or closed dataset gives an empty list, the same as a result
// without rows.
QStringList Codes(TDataSet* ds)
{
    QStringList codes;
    if (!ds || !ds->Active()) return codes;
    const int keep = ds->RecNo();
    for (ds->First(); !ds->Eof(); ds->Next()) codes << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
    ds->SetRecNo(keep);
    return codes;
}

class LocateWindowDbTest : public TkxMainWindowTest {
protected:
    QList<TkxTableDecl> TestTables() const override { return {LocateTable()}; }
    void RegisterWindows() override
    {
        // Open and CreateModule look the windows up by these names, so they must match the strings
        // used in the tests.
        RegisterModuleClass<TqzTSTLOC>(QStringLiteral("TqzTSTLOC"));
        RegisterModuleClass<TqzTSTLOCR>(QStringLiteral("TqzTSTLOCR"));
    }
    void SetUp() override
    {
        TkxMainWindowTest::SetUp();
        g_accepted = 0;
        // Codes follow the array order: Ana 1, Andrés 2, Antonio 3, Blas 4, Bruno 5. The expected
        // codes in the tests depend on it. Names go into the SQL between plain quotes, so one with
        // an apostrophe would break the insert.
        const char* names[] = {"Ana", "Andrés", "Antonio", "Blas", "Bruno"};
        int code = 1;
        for (const char* n : names)
            Exec(QStringLiteral("INSERT INTO PruebaLocalizar (Empresa, Codigo, Nombre) VALUES (1, %1, '%2')")
                     .arg(code++)
                     .arg(QString::fromUtf8(n)));
    }
    TqzTSTLOC* OpenLoc() { return Open<TqzTSTLOC>(QStringLiteral("TqzTSTLOC")); }
    // qWait keeps processing events, so the search timer can fire during the wait.
    static void Wait(int ms) { QTest::qWait(ms); }
};

TEST_F(LocateWindowDbTest, ThreeQuickKeysGiveOneSearch250msAfterTheLastRelease)
{
    auto* w = OpenLoc();
    ASSERT_NE(w, nullptr);
    w->edtTexto->setFocus();
    QElapsedTimer clock;
    clock.start();
    QTest::keyClicks(w->edtTexto, QStringLiteral("Ant"));
    // The checks below need the 250 ms to be still running; on a slow machine the test stops here
    // instead of reporting a false search failure.
    ASSERT_LT(clock.elapsed(), 200) << "the keys were not quick enough for this check";
    EXPECT_TRUE(w->searches.isEmpty());
    EXPECT_TRUE(w->SearchPending());
    Wait(100);
    EXPECT_TRUE(w->searches.isEmpty());
    // About 500 ms have now passed since the last key, well beyond the 250 ms delay.
    Wait(400);
    EXPECT_EQ(w->searches, QStringList{QStringLiteral("Ant")});
    EXPECT_FALSE(w->SearchPending());
    EXPECT_EQ(Codes(w->GetDataSet()), QStringList{QStringLiteral("3")});
}

TEST_F(LocateWindowDbTest, EnterSearchesFirstAndThenAcceptsTheRow)
{
    QPointer<TqzTSTLOC> w = OpenLoc();
    ASSERT_NE(w, nullptr);
    // A result with rows is open; the new text replaces the selected one.
    w->SetSearchText(QStringLiteral("B"));
    w->edtTexto->setFocus();
    QTest::keyClicks(w->edtTexto, QStringLiteral("An"));
    // Enter arrives before the delay is over, so it runs the pending search and accepts nothing,
    // even though rows are found.
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    EXPECT_EQ(w->searches, (QStringList{QStringLiteral("B"), QStringLiteral("An")}));
    EXPECT_EQ(Codes(w->GetDataSet()), (QStringList{"1", "2", "3"}));
    EXPECT_EQ(g_accepted, 0);
    // The timer does not search again.
    Wait(400);
    EXPECT_EQ(w->searches.size(), 2);
    // Moves from record 1 to record 2, Andrés, so the next Enter, with no search pending, accepts
    // code 2.
    QTest::keyClick(w->edtTexto, Qt::Key_Down);
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    EXPECT_EQ(g_accepted, 2);
    EXPECT_EQ(w->searches.size(), 2);
}

TEST_F(LocateWindowDbTest, EnterOnAnEmptyResultSearchesAgain)
{
    auto* w = OpenLoc();
    ASSERT_NE(w, nullptr);
    QTest::keyClicks(w->edtTexto, QStringLiteral("Zz"));
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    ASSERT_EQ(w->searches.size(), 1);
    EXPECT_TRUE(w->GetDataSet()->IsEmpty());
    // No search is pending now, but there is no row to accept either, so Enter repeats the search.
    QTest::keyClick(w->edtTexto, Qt::Key_Return);
    EXPECT_EQ(w->searches.size(), 2);
    EXPECT_EQ(g_accepted, 0);
}

TEST_F(LocateWindowDbTest, KeysInTheTextBoxMoveTheResultAndKeepTheCaret)
{
    auto* w = OpenLoc();
    ASSERT_NE(w, nullptr);
    // Closed result: the keys do nothing to it.
    w->edtTexto->setFocus();
    QTest::keyClick(w->edtTexto, Qt::Key_Down);
    w->SetSearchText(QStringLiteral("A"));
    TDataSet* ds = w->GetDataSet();
    w->edtTexto->setFocus();
    QApplication::processEvents();
    struct Case {
        Qt::Key key;
        int recNo;
    };
    // Each step starts where the previous one ended. "A" finds three rows and the first is
    // current: Down 2, Down 3, Up 2, End 3, Home 1.
    const Case cases[] = {{Qt::Key_Down, 2}, {Qt::Key_Down, 3}, {Qt::Key_Up, 2}, {Qt::Key_End, 3}, {Qt::Key_Home, 1}};
    for (const Case& c : cases) {
        QTest::keyClick(w->edtTexto, c.key);
        EXPECT_EQ(ds->RecNo(), c.recNo) << c.key;
        EXPECT_TRUE(w->edtTexto->hasFocus());
        EXPECT_EQ(w->edtTexto->text(), QStringLiteral("A"));
    }
    // Paging goes through the grid and the caret comes back.
    QTest::keyClick(w->edtTexto, Qt::Key_PageDown);
    EXPECT_TRUE(w->edtTexto->hasFocus());
    EXPECT_EQ(ds->RecNo(), 3);
}

TEST_F(LocateWindowDbTest, ALetterOnTheGridStartsANewText)
{
    auto* w = OpenLoc();
    ASSERT_NE(w, nullptr);
    w->SetSearchText(QStringLiteral("An"));
    w->gridQuery->setFocus();
    QApplication::processEvents();
    // Without a modifier the key produces a lower-case "b". It replaces "An" rather than extending
    // it, and the caret ends up behind it so that typing can go on.
    QTest::keyClick(w->gridQuery, Qt::Key_B, Qt::NoModifier);
    EXPECT_TRUE(w->edtTexto->hasFocus());
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("b"));
    EXPECT_EQ(w->edtTexto->cursorPosition(), 1);
    Wait(400);
    EXPECT_EQ(w->searches.last(), QStringLiteral("b"));
    // Backspace on the grid empties the text.
    w->gridQuery->setFocus();
    QTest::keyClick(w->gridQuery, Qt::Key_Backspace);
    EXPECT_TRUE(w->edtTexto->text().isEmpty());
    EXPECT_TRUE(w->edtTexto->hasFocus());
}

TEST_F(LocateWindowDbTest, ALookupValueIsSearchedAndShownSelected)
{
    // Created and shown in two steps because the link's mode and input value must be in place
    // before ShowModule uses them.
    auto* w = dynamic_cast<TqzTSTLOC*>(CreateModule(QStringLiteral("TqzTSTLOC")));
    ASSERT_NE(w, nullptr);
    w->Link().SetMode(QStringLiteral("LOOKUP"));
    w->Link().InputValue = QStringLiteral("Br");
    w->ShowModule();
    QApplication::processEvents();
    EXPECT_EQ(w->searches, QStringList{QStringLiteral("Br")});
    EXPECT_EQ(w->edtTexto->text(), QStringLiteral("Br"));
    EXPECT_EQ(w->edtTexto->selectedText(), QStringLiteral("Br"));
    EXPECT_FALSE(w->SearchPending());
    EXPECT_EQ(Codes(w->GetDataSet()), QStringList{QStringLiteral("5")});
    // No stored layout: the default columns in their order.
    ASSERT_EQ(w->gridQuery->Columns().Count(), 2);
    EXPECT_EQ(w->gridQuery->Columns().Item(0)->FieldName(), QStringLiteral("Nombre"));
    Screenshot(QStringLiteral("kxLocateForm"));
    // Waits past the delay to prove that filling in the lookup text did not also start the timer.
    Wait(400);
    EXPECT_EQ(w->searches.size(), 1);
}

TEST_F(LocateWindowDbTest, MaxRowsKeepsTo100To5000AndHoldsForEveryUser)
{
    auto* w = OpenLoc();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetMaxRows(), 500);
    TkxDataSheetNode* row = w->MaxRowsOption();
    ASSERT_NE(row, nullptr);
    struct Case {
        const char* text;
        int expected;
        const char* message;
    };
    // Refused values are checked against the limit in force before the attempt. The last accepted
    // one, 1200, stays set and is what the other user must find at the end.
    const Case cases[] = {{"99", 500, "El número minímo permitido son 100"},
                          {"5001", 500, "El número máximo permitido son 5000"},
                          {"100", 100, nullptr},
                          {"5000", 5000, nullptr},
                          {"1200", 1200, nullptr}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const int before = w->GetMaxRows();
        if (c.message) {
            try {
                row->SetText(QString::fromUtf8(c.text));
                // Reached only if SetText did not throw, which means the value was let through.
                ADD_FAILURE() << "accepted";
            } catch (const EStop& e) {
                EXPECT_EQ(e.Message(), QString::fromUtf8(c.message));
            }
            EXPECT_EQ(w->GetMaxRows(), before);
        } else {
            row->SetText(QString::fromUtf8(c.text));
            EXPECT_EQ(w->GetMaxRows(), c.expected);
        }
    }
    // Unfolding then folding saves the options and searches again.
    w->ToggleOptions();
    EXPECT_TRUE(w->OptionsOpen());
    EXPECT_EQ(w->SpeedButton->text(), kxLocateForm::OpenGlyph);
    w->ToggleOptions();
    EXPECT_FALSE(w->OptionsOpen());
    EXPECT_EQ(w->SpeedButton->text(), kxLocateForm::FoldedGlyph);
    EXPECT_EQ(w->searches.size(), 1);
    w->close();
    // Gets rid of the closed window first, so the limit read below comes from a newly created one.
    FlushDeletes();
    // Another user's new window shows the saved value.
    Session().CurrentUserNumber = 6;
    auto* other = OpenLoc();
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(other->GetMaxRows(), 1200);
}

TEST_F(LocateWindowDbTest, CommandsReachTheirHooksOnce)
{
    auto* w = Open<TqzTSTLOCR>(QStringLiteral("TqzTSTLOCR"));
    ASSERT_NE(w, nullptr);
    w->SetSearchText(QStringLiteral("A"));
    TDataSet* ds = w->GetDataSet();
    w->ExecuteCommand(4);
    ASSERT_EQ(w->refreshed.size(), 1);
    EXPECT_TRUE(w->refreshed[0].IsEmpty());
    // F5 in "&Lista".
    QAction* refrescar = nullptr;
    // The action is found by its exact text; if none matches, the pointer stays null and the
    // assert below stops the test.
    for (QAction* a : w->ListMenu->actions())
        if (a->text() == QStringLiteral("Refrescar")) refrescar = a;
    ASSERT_NE(refrescar, nullptr);
    EXPECT_EQ(refrescar->shortcut(), QKeySequence(Qt::Key_F5));
    refrescar->trigger();
    EXPECT_EQ(w->refreshed.size(), 2);
    struct Case {
        uint8_t kind;
        int recNo;
    };
    // The steps build on each other over three rows, starting at record 1: 10 goes to the last, 8
    // one back to 2, 7 to the first, 9 one on to 2.
    for (const Case& c : {Case{10, 3}, Case{8, 2}, Case{7, 1}, Case{9, 2}}) {
        w->ExecuteCommand(c.kind);
        EXPECT_EQ(ds->RecNo(), c.recNo) << int(c.kind);
    }
    w->gridQuery->setFocus();
    w->ExecuteCommand(3);
    EXPECT_EQ(w->finds, 1);
    ASSERT_NE(ExistingSearchForm(), nullptr);
    EXPECT_TRUE(ExistingSearchForm()->isVisible());
    // The search form is reached through a global lookup, not through the window, so it is closed
    // here and not left open for later tests.
    CloseSearchForm();
}

TEST_F(LocateWindowDbTest, TheBaseRefreshDoesNothingAndF4Accepts)
{
    auto* w = OpenLoc();
    ASSERT_NE(w, nullptr);
    w->SetSearchText(QStringLiteral("Bl"));
    // This window does not override RefreshResult, so the command reaches the base version and the
    // search count stays at 1.
    w->ExecuteCommand(4);
    EXPECT_EQ(w->searches.size(), 1);
    QAction* ok = nullptr;
    for (QMenu* m : w->ModuleMenu())
        for (QAction* a : m->actions())
            if (a->text() == QStringLiteral("   OK   ")) ok = a;
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->shortcut(), QKeySequence(Qt::Key_F4));
    // "Bl" was searched at once and left Blas as the current row, so the action accepts code 4
    // directly.
    ok->trigger();
    EXPECT_EQ(g_accepted, 4);
}

} // namespace
