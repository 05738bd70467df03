// The multi-select grid window over a real table, once per backend: the
// keys of the input value come ticked, Space and a click on the check
// column tick, Enter hands back the ticked keys.
#include "framework/windows/kxModulGridMultiSelect.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBGrids.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// The static is built on the first call and then lives to the end of the program. TdcPruebaMarcas
// keeps a pointer to it, so returning a temporary instead would leave that pointer dangling.
const TkxTableDecl& MarcasTable()
{
    // Empresa isn't listed here although SetUp inserts into it, so KxTestTable must be what adds
    // that column.
    static const TkxTableDecl t = KxTestTable(QStringLiteral("PruebaMarcas"),
                                              {NotNull(SchemaColumn("Codigo", T::String, 5)),
                                               SchemaColumn("Nombre", T::String, 40)},
                                              {QStringLiteral("Codigo")}, true);
    return t;
}

class TdcPruebaMarcas : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &MarcasTable(); }
};

// A descendant as the base expects: it ticks the preselected keys after
// the inherited OpenData and returns the ticked keys on Enter.
class TqzTSTMS : public TkxModuleFormGridMultiSelect {
public:
    using TkxModuleFormGridMultiSelect::TkxModuleFormGridMultiSelect;
    // Stays null until mfOnCreate runs, so the tests read it only on a window that came from
    // CreateModule.
    TdcPruebaMarcas* dc = nullptr;
    int changes = 0;
    void mfOnCreate() override
    {
        // The dataset is created, listed and set before the inherited mfOnCreate runs, so the base
        // finds it in place.
        dc = CreateDataComponent<TdcPruebaMarcas>(this, Connection());
        DataSets().Add(dc->Query());
        SetDataSet(dc->Query());
        TkxModuleFormGridMultiSelect::mfOnCreate();
    }
    // The cursor is walked over every row because a tick is set on the current row, not by key.
    // With input "C|A" the walk meets A, B and C, ticks A and C, and keeps A as the first ticked
    // key although C leads the input. An input key that matches no row is passed over.
    void OpenData() override
    {
        dc->SelectAll(QStringLiteral("Codigo"));
        TkxModuleFormGridMultiSelect::OpenData();
        TDataSet* ds = dc->Query();
        QString first;
        for (ds->First(); !ds->Eof(); ds->Next()) {
            const QString key = ds->FieldByName(QStringLiteral("Codigo"))->AsString();
            if (PreselectedKeys().contains(key)) {
                Selection().SetCurrentRowSelected(true);
                if (first.isEmpty()) first = key;
            }
        }
        // The loop leaves the cursor past the last row. First brings it back, and that position
        // stands when nothing was ticked; otherwise Locate moves on to the first ticked row.
        ds->First();
        if (!first.isEmpty()) ds->Locate(QStringLiteral("Codigo"), Variant(first), {});
    }
    // Collects the keys in dataset order, whatever order they were ticked or passed in. No ticks
    // give an empty string. A key must not contain '|', since that character separates the keys in
    // the result.
    void OpenRecord() override
    {
        QStringList keys;
        TDataSet* ds = dc->Query();
        for (ds->First(); !ds->Eof(); ds->Next())
            if (Selection().CurrentRowSelected()) keys << ds->FieldByName(QStringLiteral("Codigo"))->AsString();
        Link().ResultValue = Variant(keys.join(QLatin1Char('|')));
    }
    // Counts the notifications, so a test can tell one tick from several.
    void SelectionChanged() override { ++changes; }
};

class MultiSelectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole process. TearDown puts this copy back so that the
        // values below don't leak into other tests.
        saved = Session();
        // Must equal the Empresa value of the rows inserted below, which is 1.
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        CreateTables(*conn, {MarcasTable()});
        // Both %1 marks take the same argument, so "A" becomes the row (1, 'A', 'Marca A').
        for (const char* k : {"A", "B", "C"})
            conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaMarcas (Empresa, Codigo, Nombre) VALUES (1, '%1', 'Marca %1')")
                                    .arg(QString::fromLatin1(k)));
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzTSTMS>(QStringLiteral("TqzTSTMS"));
        main = std::make_unique<QMainWindow>();
        // Owned by the main window through its Qt parent; the fixture's pointer must not be
        // deleted.
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        SetModuleMdiArea(area);
        // Answers every message with No, so no test hangs on a dialog waiting for a user.
        SetMessagePresenter([](const TkxMessageRequest&) { return mrNo; });
    }
    // Takes things down in reverse: module windows first, while their area and connection still
    // exist, then the main window, and the connection last.
    void TearDown() override
    {
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        // Deferred deletes are sent by hand because no outer event loop is running here that would
        // deliver them.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SetMessagePresenter({});
        SetModuleMdiArea(nullptr);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Cleared before the reset, so the global pointer doesn't refer to a destroyed connection.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    TqzTSTMS* Open(const QString& input)
    {
        auto* w = static_cast<TqzTSTMS*>(CreateModule(QStringLiteral("TqzTSTMS")));
        // The input has to be set before the window is shown, because OpenData reads the
        // preselected keys from it.
        w->Link().InputValue = Variant(input);
        w->ShowModule();
        QApplication::processEvents();
        return w;
    }
    // Delivers the key press straight to the grid and returns once it is handled, so it works
    // whether or not the grid has the focus.
    void Key(TqzTSTMS* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent e(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w->Grid(), &e);
    }
    QString Current(TqzTSTMS* w) { return w->dc->Query()->FieldByName(QStringLiteral("Codigo"))->AsString(); }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
};

} // namespace

TEST_F(MultiSelectTest, TheInputKeysComeTickedAndEnterReturnsTheTickedKeys)
{
    TqzTSTMS* w = Open(QStringLiteral("C|A"));
    // The keys keep the order of the input here; only the result follows the dataset.
    EXPECT_EQ(w->PreselectedKeys(), (QStringList{"C", "A"}));
    ASSERT_NE(w->CheckColumn(), nullptr);
    EXPECT_EQ(w->Grid()->Columns().Item(0), w->CheckColumn());
    EXPECT_EQ(w->CheckColumn()->Title().Caption(), " ");
    EXPECT_EQ(w->CheckColumn()->Width(), 32);
    EXPECT_TRUE(w->CheckColumn()->ReadOnly());
    EXPECT_TRUE(w->Grid()->ReadOnly());
    EXPECT_EQ(w->Selection().Count(), 2);
    // A is current, not C, since the window stops on the first ticked row in dataset order.
    EXPECT_EQ(Current(w), "A");
    Key(w, Qt::Key_Return);
    EXPECT_EQ(w->Link().ResultValue.ToString(), "A|C");  // the dataset's order
}

TEST_F(MultiSelectTest, SpaceTicksAndMovesOnAndStaysOnTheLastRow)
{
    TqzTSTMS* w = Open(QString());
    EXPECT_EQ(w->Selection().Count(), 0);
    w->dc->Query()->First();
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Current(w), "B");
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Current(w), "C");
    Key(w, Qt::Key_Space);
    EXPECT_EQ(Current(w), "C");  // the last row is ticked and stays current
    EXPECT_EQ(w->Selection().Count(), 3);
    EXPECT_EQ(w->changes, 3);
    // Space again unticks.
    Key(w, Qt::Key_Space);
    EXPECT_EQ(w->Selection().Count(), 2);
    // The keypad's Enter; the test above sends Key_Return, so both keys are covered.
    Key(w, Qt::Key_Enter);
    EXPECT_EQ(w->Link().ResultValue.ToString(), "A|B");
}

TEST_F(MultiSelectTest, AClickOnTheCheckColumnTicksOtherColumnsDoNot)
{
    TqzTSTMS* w = Open(QString());
    // The click handler gets a column and no row, so the row it ticks is the current one. Last
    // makes that C.
    w->dc->Query()->Last();
    ASSERT_TRUE(w->Grid()->OnCellClick);
    w->Grid()->OnCellClick(w->Grid()->Columns().Item(1));
    EXPECT_EQ(w->Selection().Count(), 0);
    w->Grid()->OnCellClick(w->CheckColumn());
    EXPECT_EQ(w->Selection().Count(), 1);
    EXPECT_EQ(Current(w), "C");
    EXPECT_EQ(w->changes, 1);
    // Only the ticked row shows the tick: count the dark pixels of the check
    // cell of each row.
    QApplication::processEvents();
    const QImage shot = w->Grid()->viewport()->grab().toImage();
    KxSaveCheckedShot(w->Grid(), KxScreenshotPath(QStringLiteral("kxModulGridMultiSelect.png")));
    // visualRect gives viewport coordinates and the picture was grabbed from the viewport, so the
    // cell's points index the image directly.
    auto dark = [&](int row) {
        const QRect cell = w->Grid()->visualRect(w->Grid()->model()->index(row, 0));
        int n = 0;
        // QRect's bottom and right are the last points inside the rectangle, hence <= in both
        // loops.
        for (int y = cell.top(); y <= cell.bottom(); ++y)
            for (int x = cell.left(); x <= cell.right(); ++x)
                if (qGray(shot.pixel(x, y)) < 0x40) ++n;
        return n;
    };
    // The margin of 5 keeps a few stray dark pixels from passing as a tick: if row 0 has none, row
    // 2 needs at least 6.
    EXPECT_GT(dark(2), dark(0) + 5);
    EXPECT_EQ(dark(0), dark(1));
}
