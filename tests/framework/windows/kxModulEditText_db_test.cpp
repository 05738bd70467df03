// The memo window and its routines. It is a store window (its user's
// variables live in a database): the tests run on both backends.
#include "framework/windows/kxModulEditText.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxModulText.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Walks the application's widgets and gives the first visible one of type T, or null. Hidden
// widgets are passed over, so a window that is closed but not yet destroyed does not count as
// open.
template <typename T>
T* OpenWindowOf()
{
    for (QWidget* w : QApplication::allWidgets())
        if (auto* t = qobject_cast<T*>(w); t && t->isVisible()) return t;
    return nullptr;
}

class EditTextTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Session() is shared by the whole process, so it is copied whole here and put back in
        // TearDown; otherwise company 1 and user 5 would leak into later tests.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // EditTextDialog takes no connection argument, so the test's database is made the main
        // connection before a window opens.
        SetMainConnection(conn.get());
    }
    void TearDown() override
    {
        // The order matters: windows waiting for deletion go first, while the connection still
        // exists, and the global pointer is cleared before conn frees the object it points to.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Runs EditTextDialog with driver acting on the open memo window.
    bool Run(const QString& text, QString& newText, bool wantReturns,
             std::function<void(TkxModuleFormEditText*)> driver)
    {
        // EditTextDialog returns when its window closes, so the driver is queued beforehand and
        // runs from the dialog's event loop. The driver has to leave the window closed, or Run
        // does not return.
        QTimer::singleShot(0, [driver] {
            TkxModuleFormEditText* w = OpenWindowOf<TkxModuleFormEditText>();
            ASSERT_NE(w, nullptr);
            w->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            // Keys() names no target widget, so the window must be active and the memo focused
            // before the driver types.
            w->Memo()->setFocus();
            QCoreApplication::processEvents();
            driver(w);
        });
        return EditTextDialog(QStringLiteral("Observaciones"), text, newText, wantReturns);
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
};

} // namespace

TEST_F(EditTextTest, TheMemoWindowAsBuilt)
{
    QString out = QStringLiteral("x");
    // The expectations sit inside the driver; this flag makes the test fail if the driver was not
    // run to its end.
    bool checked = false;
    Run(QStringLiteral("Hola"), out, true, [&](TkxModuleFormEditText* w) {
        EXPECT_EQ(w->Title(), "Observaciones");
        EXPECT_EQ(w->size(), QSize(450, 244));
        EXPECT_EQ(w->Memo()->toPlainText(), "Hola");
        EXPECT_TRUE(w->Memo()->tabChangesFocus());
        EXPECT_EQ(w->Memo()->palette().color(QPalette::Base), QColor(0xFF, 0xFF, 0xC4));
        EXPECT_FALSE(w->EscapeCloses);
        EXPECT_FALSE(w->EnterAsTab);
        QAction* close = w->findChild<QAction*>(QStringLiteral("actCerrar"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->shortcut(), QKeySequence(Qt::Key_F4));
        EXPECT_NE(w->findChild<QMenu*>(QStringLiteral("mnuConforme")), nullptr);
        checked = true;
        close->trigger();
    });
    EXPECT_TRUE(checked);
}

TEST_F(EditTextTest, TheResultSaysWhetherTheTextChanged)
{
    // keys are typed over "Cliente nuevo", accept then runs the window's command 1, changed is the
    // expected return value and newText the expected output.
    struct Case {
        const char* name;
        QString keys;
        bool accept;
        bool changed;
        QString newText;
    };
    const Case cases[] = {
        {"unchanged", QString(), true, false, QStringLiteral("Cliente nuevo")},
        {"changed", QStringLiteral("{End} ya"), true, true, QStringLiteral("Cliente nuevo ya")},
        // A change of letter case alone is kept and reported.
        {"case only", QStringLiteral("{Home}{Shift+End}CLIENTE NUEVO"), true, true, QStringLiteral("CLIENTE NUEVO")},
        {"escape", QStringLiteral("{End} ya{Esc}"), false, false, QString()},
    };
    for (const Case& c : cases) {
        // Starting from "previo" shows that the output is written in each case: an unchanged text
        // still gives "Cliente nuevo", and Escape leaves it empty.
        QString out = QStringLiteral("previo");
        const bool result = Run(QStringLiteral("Cliente nuevo"), out, true, [&](TkxModuleFormEditText* w) {
            if (!c.keys.isEmpty()) Keys(c.keys);
            if (c.accept) w->ExecuteCommand(1);  // Ctrl+G
        });
        EXPECT_EQ(result, c.changed) << c.name;
        EXPECT_EQ(out, c.newText) << c.name;
    }
}

TEST_F(EditTextTest, EnterMakesALineBreakOnlyWhenAsked)
{
    QString out;
    EXPECT_TRUE(Run(QStringLiteral("A"), out, true, [](TkxModuleFormEditText* w) {
        Keys(QStringLiteral("{End}{Enter}B"));
        w->Accept();
    }));
    EXPECT_EQ(out, "A\nB");
    // With wantReturns false the same keys lose their Enter, giving "AB" in place of "A\nB". This
    // run accepts through the menu's action, the first through Accept().
    EXPECT_TRUE(Run(QStringLiteral("A"), out, false, [](TkxModuleFormEditText* w) {
        Keys(QStringLiteral("{End}{Enter}B"));
        w->findChild<QMenu*>(QStringLiteral("mnuConforme"))->menuAction()->trigger();
    }));
    EXPECT_EQ(out, "AB");
}

TEST_F(EditTextTest, ShowTextFormEditsTheFieldOfTheCurrentRecord)
{
    TDataSet ds;
    auto* notas = new TkxMemoField(&ds);
    notas->SetFieldName(QStringLiteral("Notas"));
    notas->SetDataSet(&ds);
    ds.Open();
    ds.Append();
    notas->SetAsString(QStringLiteral("Uno"));
    ds.Post();
    // The record is posted and then put back into edit state, so the window opens on a record
    // whose field can be changed.
    ds.Edit();
    QTimer::singleShot(0, [] {
        auto* w = OpenWindowOf<TkxModuleFormText>();
        ASSERT_NE(w, nullptr);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        w->Edit()->setFocus();
        Keys(QStringLiteral("{End} dos"));
        w->findChild<QAction*>(QStringLiteral("actCerrar"))->trigger();
    });
    // Blocks until the queued lambda triggers actCerrar; the typed text must by then be in the
    // field, with no Post made by the test.
    ShowTextForm(&ds, QStringLiteral("Notas"), true);
    EXPECT_EQ(notas->AsString(), "Uno dos");
    EXPECT_EQ(OpenWindowOf<TkxModuleFormText>(), nullptr);
}
