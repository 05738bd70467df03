// The notes window and the field-list window: record windows, whose user's
// variables live in a database, so the tests run on both backends.
#include "framework/windows/kxModulNotes.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModulFieldList.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <gtest/gtest.h>

namespace {

// Sets up what the two windows need without a main window: a session with company 1 and user 5, a
// test connection with the framework's tables, and a message presenter that answers in the user's
// place and notes down what it was asked.
class SmallWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is shared by the whole program, so the complete value is kept here and put
        // back in TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        // The presenter records the question together with the text the notes field holds at that
        // moment, which lets a test prove what was written before the question came up. It
        // captures this, so it must be taken out again before the fixture goes.
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            // A test that made no record, or has destroyed it, leaves notas null; an empty string
            // is noted then.
            notesAtQuestion << (notas ? notas->AsString() : QString());
            return answer;
        });
    }
    // The order matters: first the presenter that points into this fixture goes, then objects
    // waiting for deletion are destroyed while the main connection is still there, and after that
    // the connection is unset and closed.
    void TearDown() override
    {
        SetMessagePresenter(savedPresenter);
        // Tests run without an event loop, so objects released with deleteLater would otherwise
        // stay alive past the connection.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // A dataset of one record: Codigo, Nombre, Oculto (hidden), Notas.
    std::unique_ptr<TDataSet> MakeRecord()
    {
        auto ds = std::make_unique<TDataSet>();
        // Names a field, attaches it to the set and hands it back, so that the caller can go on
        // with it, as the hidden field and the memo below do.
        auto add = [&](TField* f, const char* name, const char* label) {
            f->SetFieldName(QString::fromLatin1(name));
            f->SetDisplayLabel(QString::fromUtf8(label));
            f->SetDataSet(ds.get());
            return f;
        };
        add(new TkxStringField(ds.get()), "Codigo", "Código");
        add(new TkxStringField(ds.get()), "Nombre", "Nombre");
        add(new TkxStringField(ds.get()), "Oculto", "Oculto")->SetVisible(false);
        // Points into the set that is returned, so it is valid only while the caller keeps that
        // set.
        notas = static_cast<TkxMemoField*>(add(new TkxMemoField(ds.get()), "Notas", "Notas"));
        ds->Open();
        ds->Append();
        ds->FieldByName(QStringLiteral("Codigo"))->SetAsString(QStringLiteral("C1"));
        ds->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Uno"));
        notas->SetAsString(QStringLiteral("Antes"));
        // Leaves the record posted. A test that needs a pending change has to call Edit itself.
        ds->Post();
        return ds;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxMessagePresenter savedPresenter;
    TkxMemoField* notas = nullptr;
    QStringList questions;
    QStringList notesAtQuestion;
    // With Cancel as the default, a question a test did not expect neither saves nor drops
    // anything.
    int answer = mrCancel;
};

} // namespace

TEST_F(SmallWindowTest, TheNotesMemoShowsTheNotesField)
{
    auto ds = MakeRecord();
    auto* w = new TkxModuleFormNotes();
    w->SetClassName(QStringLiteral("TkxModuleFormNotes"));
    w->AfterConstruction();
    // Declared after ds, so the window is destroyed first and does not outlive the set it shows.
    std::unique_ptr<QWidget> owner(w);
    w->SetNotesDataSet(ds.get());
    EXPECT_EQ(w->GetNotesDataSet(), ds.get());
    // No field was named yet, so this text comes from the field the window takes by default,
    // Notas.
    EXPECT_EQ(w->DBMemo()->Text(), "Antes");
    EXPECT_EQ(w->DBMemo()->Color(), QColor(0xFF, 0xFF, 0xC4));
    // Naming another field binds the memo again at once, without setting the dataset a second
    // time.
    w->SetNotesField(QStringLiteral("Nombre"));
    EXPECT_EQ(w->DBMemo()->Text(), "Uno");
}

TEST_F(SmallWindowTest, EscapeWritesTheMemoIntoTheRecordBeforeThePendingQuestion)
{
    auto ds = MakeRecord();
    auto* w = new TkxModuleFormNotes();
    w->SetClassName(QStringLiteral("TkxModuleFormNotes"));
    w->AfterConstruction();
    std::unique_ptr<QWidget> owner(w);
    w->SetNotesDataSet(ds.get());
    // Puts the record into edit state, so that the memo's text has a pending record to go to.
    ds->Edit();
    auto* editor = w->DBMemo()->MultiLineEditor();
    ASSERT_NE(editor, nullptr);
    editor->setPlainText(QStringLiteral("Después"));
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // sendEvent delivers the key directly and returns when it has been handled, so the test needs
    // neither focus nor a visible window.
    QApplication::sendEvent(w->DBMemo()->Editor(), &esc);
    // The text is in the record before any question.
    EXPECT_EQ(notas->AsString(), "Después");
    EXPECT_TRUE(esc.isAccepted());

    // Closing asks about the pending change, with the memo written first.
    editor->setPlainText(QStringLiteral("Otra vez"));
    answer = mrCancel;
    // The answer is Cancel, so the window may not close.
    EXPECT_FALSE(w->CloseQuery());
    ASSERT_FALSE(questions.isEmpty());
    // Compares the text noted while the question was being asked. Reading the field after
    // CloseQuery would not show which of the two came first.
    EXPECT_EQ(notesAtQuestion.last(), "Otra vez");
}

TEST_F(SmallWindowTest, TheFieldListShowsTheVisibleFieldsAndLetsGoOfADestroyedSet)
{
    auto ds = MakeRecord();
    auto* w = new TkxModuleFieldList();
    w->SetClassName(QStringLiteral("TkxModuleFieldList"));
    w->AfterConstruction();
    std::unique_ptr<QWidget> owner(w);
    w->SetDataSet(ds.get());
    // Four fields were made and Oculto is hidden, so three rows remain. The loop below relies on
    // this number.
    ASSERT_EQ(w->Sheet()->RowCount(), 3);
    QStringList captions, names;
    for (int r = 0; r < 3; ++r) {
        captions << w->Sheet()->VisibleNode(r)->GetCaption();
        names << w->Sheet()->VisibleNode(r)->Name();
    }
    // Rows follow the order in which the fields were added. The caption is the accented label,
    // while the node's name is the plain field name.
    EXPECT_EQ(captions, (QStringList{"Código", "Nombre", "Notas"}));
    EXPECT_EQ(names, (QStringList{"Codigo", "Nombre", "Notas"}));
    EXPECT_EQ(w->Sheet()->VisibleNode(1)->GetDisplayText(), "Uno");
    EXPECT_EQ(w->Sheet()->VisibleNode(1)->Kind(), ntString);

    // Another set replaces the rows; a destroyed set empties the list.
    w->SetDataSet(nullptr);
    EXPECT_EQ(w->Sheet()->RowCount(), 0);
    w->SetDataSet(ds.get());
    EXPECT_EQ(w->Sheet()->RowCount(), 3);
    // The field dies with its set, and the presenter would read it through this pointer at the
    // next question, so it is cleared first.
    notas = nullptr;
    ds.reset();
    // Nobody called SetDataSet(nullptr) this time: the window has to notice the destruction and
    // drop its pointer by itself.
    EXPECT_EQ(w->ShownDataSet(), nullptr);
    EXPECT_EQ(w->Sheet()->RowCount(), 0);
    w->grab();  // painting an emptied list does not fail
}
