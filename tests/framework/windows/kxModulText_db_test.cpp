// The text window. It is a store window, so it reads its
// user's variables from a database: the tests run on both backends.
#include "framework/windows/kxModulText.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxControlsTestKit.h"
#include "framework/windows/kxDBEdit.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QPlainTextEdit>
#include <QPointer>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Drives the text window with key presses and checks what reaches the memo field. Each test starts
// from one posted record holding "Antes"; RunWindow shows the window modally over that field, lets
// a driver type into it, and returns once it has closed. Messages go to a presenter that notes the
// question and returns the answer member, so a test picks its reply before sending the keys that
// ask. The last test skips RunWindow and reaches the window through a data edit.
class TextWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        notas = new TkxMemoField(&ds);
        notas->SetFieldName(QStringLiteral("Notas"));
        notas->SetDisplayLabel(QStringLiteral("Observaciones"));
        notas->SetDataSet(&ds);
        ds.Open();
        ds.Append();
        notas->SetAsString(QStringLiteral("Antes"));
        ds.Post();
        // The lambda reads answer at the moment of each question, so a driver can change it
        // between two. It captures the fixture, which is why TearDown puts the previous presenter
        // back.
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(savedPresenter);
        // Pending deletes are delivered while the connection is still in place, before it is taken
        // away.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }

    // Opens a text window on the memo and runs driver inside its modal show.
    int RunWindow(bool wantReturns, std::function<void(TkxModuleFormText*)> driver)
    {
        auto* w = new TkxModuleFormText();
        w->SetClassName(QStringLiteral("TkxModuleFormText"));
        w->AfterConstruction();
        w->SetDataSet(&ds);
        w->SetDataField(QStringLiteral("Notas"));
        w->SetWantReturns(wantReturns);
        window = w;
        // ShowModuleModal blocks until the window closes, so the driver is queued beforehand and
        // runs from the modal event loop. It has to end with the window closed, or RunWindow does
        // not return. Passing w as context cancels the call if the window is destroyed first.
        QTimer::singleShot(0, w, [w, driver] {
            w->activateWindow();
            // Keys names no target widget, so the window must be active and the edit focused
            // before the driver types.
            EXPECT_TRUE(QTest::qWaitForWindowActive(w));
            w->Edit()->setFocus();
            QCoreApplication::processEvents();
            driver(w);
        });
        const int result = w->ShowModuleModal();
        FreeModule(w);
        return result;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TDataSet ds;
    TkxMemoField* notas = nullptr;
    QPointer<TkxModuleFormText> window;
    QStringList questions;
    int answer = mrYes;
    TkxMessagePresenter savedPresenter;
};

} // namespace

TEST_F(TextWindowTest, BuiltAroundAMultiLineEditOfTheField)
{
    // An ASSERT inside the driver leaves only the lambda; this flag shows that the driver got
    // through its checks.
    bool checked = false;
    RunWindow(true, [&](TkxModuleFormText* w) {
        // The title comes from the field's display label, not from its name "Notas".
        EXPECT_EQ(w->Title(), "Observaciones");
        EXPECT_EQ(w->Edit()->Text(), "Antes");
        EXPECT_TRUE(w->Edit()->MultiLine());
        EXPECT_TRUE(w->Edit()->WordWrap());
        EXPECT_FALSE(w->Edit()->ArrowKeysMoveFocus);
        EXPECT_EQ(w->Edit()->BorderKind(), 1);
        EXPECT_EQ(w->size(), QSize(450, 244));
        EXPECT_FALSE(w->Shape1()->isVisible());
        QAction* close = w->findChild<QAction*>(QStringLiteral("actCerrar"));
        ASSERT_NE(close, nullptr);
        EXPECT_EQ(close->text(), "Cerrar");
        EXPECT_EQ(close->shortcut(), QKeySequence(Qt::Key_F4));
        checked = true;
        close->trigger();
    });
    EXPECT_TRUE(checked);
}

TEST_F(TextWindowTest, EscapeOnAnUnchangedTextClosesWithoutAQuestion)
{
    // The driver never closes the window itself, so RunWindow returning already shows that Escape
    // did.
    RunWindow(true, [](TkxModuleFormText*) { Keys(QStringLiteral("{Esc}")); });
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(notas->AsString(), "Antes");
}

TEST_F(TextWindowTest, OnlyLineBreaksBecomeEmpty)
{
    RunWindow(true, [](TkxModuleFormText* w) {
        // The first Enter replaces the selected "Antes" with a line break and the second adds
        // another, leaving nothing but breaks.
        Keys(QStringLiteral("{Ctrl+A}{Enter}{Enter}"));
        w->findChild<QAction*>(QStringLiteral("actCerrar"))->trigger();
    });
    // Closing writes the field but does not post the record.
    EXPECT_EQ(ds.State(), TDataSetState::Edit);
    EXPECT_EQ(notas->AsString(), QString());
}

TEST_F(TextWindowTest, OnlyTheOuterLineBreaksAndTrailingBlanksGo)
{
    RunWindow(true, [](TkxModuleFormText* w) {
        // The edit holds a break, "Uno", a break, "Dos" with two blanks, and a break. Only the
        // inner break survives, stored as CR LF.
        Keys(QStringLiteral("{Ctrl+A}{Enter}Uno{Enter}Dos  {Enter}"));
        w->findChild<QAction*>(QStringLiteral("actCerrar"))->trigger();
    });
    EXPECT_EQ(notas->AsString(), "Uno\r\nDos");
}

TEST_F(TextWindowTest, EnterClosesUnlessTheEditTakesReturns)
{
    // With returns not wanted, the final Enter is what closes the window; it adds no line break to
    // the text.
    RunWindow(false, [](TkxModuleFormText*) { Keys(QStringLiteral("{End} final{Enter}")); });
    EXPECT_EQ(notas->AsString(), "Antes final"); // closed, the text written
}

TEST_F(TextWindowTest, EscapeOverAChangeAsksWhatToDo)
{
    answer = mrCancel;
    bool stayed = false;
    answer = mrCancel;
    RunWindow(true, [&](TkxModuleFormText* w) {
        Keys(QStringLiteral("{End} uno{Esc}"));
        // Read after the first Escape was answered with Cancel, which must leave the window open
        // with the change still pending.
        stayed = w->isVisible();
        answer = mrNo;
        // The change is still unsaved, so this Escape asks again, which makes two questions in
        // all; No then closes the window.
        Keys(QStringLiteral("{Esc}"));
    });
    EXPECT_TRUE(stayed);
    ASSERT_EQ(questions.size(), 2);
    EXPECT_EQ(questions[0], "¿Desea guardar los cambios pendientes?");
    EXPECT_EQ(notas->AsString(), "Antes"); // No: the change is given up

    questions.clear();
    answer = mrYes;
    // The refused " uno" left the field at "Antes", so this run appends to that and Yes stores
    // "Antes dos".
    RunWindow(true, [](TkxModuleFormText*) { Keys(QStringLiteral("{End} dos{Esc}")); });
    EXPECT_EQ(questions.size(), 1);
    EXPECT_EQ(notas->AsString(), "Antes dos");
}

TEST_F(TextWindowTest, SaveCommandPostsTheRecord)
{
    RunWindow(true, [](TkxModuleFormText* w) {
        Keys(QStringLiteral("{End}!"));
        // Brings the typed text into the field first, so that the command after it posts "Antes!"
        // and the edit no longer counts as modified.
        w->Edit()->DataLink()->UpdateRecord();
        w->ExecuteCommand(1);
        EXPECT_FALSE(w->Edit()->IsModified());
        w->close();
    });
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    EXPECT_EQ(notas->AsString(), "Antes!");
}

// The long-text button of a data edit opens the window with line breaks allowed.
TEST_F(TextWindowTest, ADataEditOpensItForALongTextField)
{
    TDataSet rec;
    auto* desc = new TkxStringField(&rec);
    desc->SetFieldName(QStringLiteral("Descripcion"));
    desc->SetSize(200);
    // This flag gives the edit its ellipsis button and makes it offer the text window.
    desc->GetAnnex()->LongText = true;
    desc->SetDataSet(&rec);
    rec.Open();
    rec.Append();
    desc->SetAsString(QStringLiteral("Línea"));
    rec.Post();
    TDataSource source;
    source.SetDataSet(&rec);
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* edit = new TkxDBEdit(&form);
    layout->addWidget(edit);
    edit->SetDataSource(&source);
    edit->SetDataField(QStringLiteral("Descripcion"));
    ASSERT_TRUE(edit->HasLongText());
    ASSERT_TRUE(edit->Buttons().Ellipsis);
    ASSERT_TRUE(ShowActive(&form));
    edit->setFocus();
    QCoreApplication::processEvents();
    bool driven = false;
    // Queued before Ctrl+Enter is sent, because that key opens the window modally and Keys returns
    // only after it closes. The references captured here stay valid for that reason.
    QTimer::singleShot(50, [&] {
        auto* w = qobject_cast<TkxModuleFormText*>(QApplication::activeWindow());
        // The new window may not be the active one yet, so visible top-level windows are searched
        // as well.
        if (!w) {
            for (QWidget* top : QApplication::topLevelWidgets())
                if (auto* t = qobject_cast<TkxModuleFormText*>(top); t && t->isVisible()) w = t;
        }
        ASSERT_NE(w, nullptr);
        EXPECT_TRUE(w->Edit()->WantReturns);
        w->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(w));
        w->Edit()->setFocus();
        QCoreApplication::processEvents();
        Keys(QStringLiteral("{End}{Enter}dos"));
        driven = true;
        w->close();
    });
    Keys(QStringLiteral("{Ctrl+Enter}"));
    // Shows that the window really opened and the driver reached its end; without it, only the
    // text comparison would hint at a window that never appeared.
    EXPECT_TRUE(driven);
    EXPECT_EQ(desc->AsString(), "Línea\r\ndos");
}
