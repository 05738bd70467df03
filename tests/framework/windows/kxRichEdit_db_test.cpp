// The rich-text editor. A store window reads its user's variables from a
// database: both backends.
#include "framework/windows/kxRichEdit.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QCoreApplication>
#include <QMouseEvent>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

// Each test gets a shown editor of its own, with a fresh database and session. TearDown goes the
// other way round: the editor is deleted first, while the connection and the presenter it may use
// still exist, and the session is restored last.
class RichEditTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        // The main connection has to be in place before the editor is created, since the window
        // reads its user's variables through it.
        SetMainConnection(conn.get());
        // The lambda reads answer at the moment of the question, so a test can change the reply
        // between two calls.
        savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            questions << r.message;
            return answer;
        });
        w = new TkxRichEdit();
        w->SetClassName(QStringLiteral("TkxRichEdit"));
        w->AfterConstruction();
        w->resize(600, 400);
        w->show();
        QCoreApplication::processEvents();
    }
    void TearDown() override
    {
        delete w;
        SetMessagePresenter(savedPresenter);
        // The global pointer is cleared before the connection it points to is freed.
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    void Type(const QString& text)
    {
        // textCursor returns a copy, so the cursor has to be set back for the caret to move.
        // Inserting with the current character format makes a style switched on without a
        // selection apply, as it would when typing.
        QTextCursor c = w->Editor()->textCursor();
        c.insertText(text, w->Editor()->currentCharFormat());
        w->Editor()->setTextCursor(c);
    }
    QTextCharFormat FormatAt(int position)
    {
        // A separate cursor on the document leaves the editor's own caret and selection untouched.
        QTextCursor c(w->Editor()->document());
        c.setPosition(position + 1);  // the format of the character before
        return c.charFormat();
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxMessagePresenter savedPresenter;
    TkxRichEdit* w = nullptr;
    QStringList questions;
    int answer = mrCancel;
};

} // namespace

TEST_F(RichEditTest, TheStatusLineShowsLineAndColumnRightAligned)
{
    EXPECT_EQ(w->StatusPanel()->text(), "Línea:   1   Columna:   1");
    Type(QStringLiteral("ab\ncde"));
    // Both numbers count from 1 and are padded to four places. After "ab", a line break and "cde"
    // the caret is in the second line behind three characters, so the column is 4.
    EXPECT_EQ(w->StatusPanel()->text(), "Línea:   2   Columna:   4");
    EXPECT_EQ(TkxRichEdit::StatusText(12, 345), "Línea:  12   Columna: 345");
}

TEST_F(RichEditTest, StartsInTrebuchetTenPoints)
{
    const QTextCharFormat f = w->CurrentAttributes();
    // value(0) gives an empty text when no family is set, where indexing the list would go out of
    // range.
    EXPECT_EQ(f.fontFamilies().toStringList().value(0), "Trebuchet MS");
    EXPECT_EQ(f.fontPointSize(), 10);
    EXPECT_EQ(w->FontSize()->text(), "10");
}

TEST_F(RichEditTest, BoldWithoutASelectionAppliesToTheTextTypedNext)
{
    Type(QStringLiteral("ab"));
    w->BoldButton->trigger();
    EXPECT_TRUE(w->BoldButton->isChecked());
    Type(QStringLiteral("cd"));
    // Characters 0 and 1 are "ab" and keep their weight; character 2 is the "c" typed after the
    // button was pressed.
    EXPECT_LT(FormatAt(0).fontWeight(), QFont::Bold);
    EXPECT_GE(FormatAt(2).fontWeight(), QFont::Bold);
    // With a selection it applies to the selection.
    QTextCursor c = w->Editor()->textCursor();
    c.setPosition(0);
    // Keeping the anchor at 0 selects just the "a", so the "b" at position 1 must stay upright.
    c.setPosition(1, QTextCursor::KeepAnchor);
    w->Editor()->setTextCursor(c);
    w->ItalicButton->trigger();
    EXPECT_TRUE(FormatAt(0).fontItalic());
    EXPECT_FALSE(FormatAt(1).fontItalic());
    EXPECT_TRUE(w->EditCopyAction->isEnabled());
}

TEST_F(RichEditTest, ASizeThatIsNotAWholeNumberIsRefused)
{
    w->FontSize()->setText(QStringLiteral("10,5"));
    // Setting the text from code is not an edit by the user, so the handler is called directly.
    w->FontSizeChange();
    ASSERT_EQ(questions.size(), 1);
    // One message is shown, and both the edit and the text format stay at the last good size.
    EXPECT_EQ(w->FontSize()->text(), "10");
    EXPECT_EQ(w->CurrentAttributes().fontPointSize(), 10);
    w->FontSize()->setText(QStringLiteral("14"));
    w->FontSizeChange();
    EXPECT_EQ(w->CurrentAttributes().fontPointSize(), 14);
}

TEST_F(RichEditTest, TheMarkersFollowTheParagraphIndents)
{
    // First indent 10 pt, the other lines 5 pt further, right 3 pt.
    QTextCursor c = w->Editor()->textCursor();
    QTextBlockFormat bf = c.blockFormat();
    // Qt keeps the margins in pixels, and 96/72 converts from points. The left margin of 15 pt
    // becomes 20 px, and the text indent of -5 pt is relative to it, which puts the first line at
    // 10 pt.
    bf.setLeftMargin(15 * 96.0 / 72.0);
    bf.setTextIndent(-5 * 96.0 / 72.0);
    bf.setRightMargin(3 * 96.0 / 72.0);
    c.setBlockFormat(bf);
    w->Editor()->setTextCursor(c);
    w->SelectionChange();
    EXPECT_EQ(w->FirstInd()->x(), 15);  // round(10 x 4/3) + 2
    EXPECT_EQ(w->LeftInd()->x(), 22);   // round(15 x 4/3) + 2
    EXPECT_EQ(w->RightInd()->x(), w->Ruler()->contentsRect().width() - 12 - 6);  // round(9 x 4/3) = 12

    // Releasing the first-indent marker at 40 (offset: half its width, 5).
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w->FirstInd(), &press);
    // Moving the marker between press and release stands for the drag.
    w->FirstInd()->move(40, 0);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    // The release happens where the marker now is.
    QCoreApplication::sendEvent(w->FirstInd(), &release);
    const QTextBlockFormat after = w->Editor()->textCursor().blockFormat();
    // first = round((40 + 5 - 6) / (4/3)) = 29; left = round((22 + 5 - 6) / (4/3)) - 29 = 16 - 29
    EXPECT_NEAR((after.leftMargin() + after.textIndent()) * 72.0 / 96.0, 29, 1e-6);
    // The text indent counts from the left margin, so its negative is left minus first. Moving one
    // marker keeps the left indent at 16 pt and turns the hanging indent into a first line set 13
    // pt further in.
    EXPECT_NEAR(-after.textIndent() * 72.0 / 96.0, 16 - 29, 1e-6);
}

TEST_F(RichEditTest, ClosingAChangedTextAsks)
{
    Type(QStringLiteral("texto"));
    answer = mrCancel;
    EXPECT_FALSE(w->CloseQuery());
    EXPECT_EQ(questions, QStringList{QStringLiteral("¿Guardar los cambios?")});
    // Answering no closes the window without mrOk, and the text still counts as changed, so the
    // next call asks again.
    answer = mrNo;
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_NE(w->ModalResult(), mrOk);
    answer = mrYes;
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_EQ(w->ModalResult(), mrOk);
    // An unchanged text closes without a question.
    w->Editor()->document()->setModified(false);
    questions.clear();
    // The yes above left mrOk behind, so the result is reset before the closing without a
    // question.
    w->SetModalResult(0);
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_TRUE(questions.isEmpty());
}
