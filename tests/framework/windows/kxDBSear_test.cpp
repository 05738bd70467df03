/*
 * Checks searching for text in the rows of a dataset, from the plain matching, history and
 * placement functions up to the search object and its dialog. The fixture fills four rows, one
 * field of them hidden, and a search moves the dataset's cursor to the row it finds, so most
 * checks read RecNo. Messages go to a presenter that collects them instead of showing them. The
 * dialog is one object shared by the process and attached to the search that opened it, so its
 * history can hold texts of earlier tests.
 */
#include "framework/windows/kxDBSear.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxDBSeaF.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct TMatchCase {
    const char* display;
    const char* text;
    int mode;
    bool ignoreCase;
    bool expected;
};

TEST(DBSearchMatch, TableOfModes)
{
    // Each row gives the displayed text, the text looked for, the mode, whether case is ignored
    // and the result. In the row marked as the last possible start, "id" is found at index 4 of
    // "Madrid", which is 6 - 2; a loop that stopped one short would miss it.
    const TMatchCase cases[] = {
        {"Madrid", "Mad", kxMatchBeginning, true, true},
        {"Madrid", "mad", kxMatchBeginning, true, true},
        {"Madrid", "mad", kxMatchBeginning, false, false},
        {"Madrid", "rid", kxMatchBeginning, true, false},
        {"", "a", kxMatchBeginning, true, false},  // empty display text, text given
        {"Madrid", "drI", kxMatchAnywhere, true, true},
        {"Madrid", "drI", kxMatchAnywhere, false, false},
        {"Madrid", "Madrid", kxMatchAnywhere, true, true},
        {"Madrid", "id", kxMatchAnywhere, true, true},  // the last possible start
        {"Mad", "Madrid", kxMatchAnywhere, true, false},  // text longer than the display
        {"Madrid", "madrid", kxMatchExact, true, true},
        {"Madrid", "Madri", kxMatchExact, true, false},
        {"Madrid", "madrid", kxMatchExact, false, false},
        {"1.234,50", "1.234", kxMatchBeginning, true, true},
        {"1.234,50", "1234", kxMatchAnywhere, true, false},  // numbers only as displayed
        {"Ávila", "ávila", kxMatchExact, true, true},
    };
    // The strings are UTF-8, which the accented row needs to be read rightly. The streamed values
    // tell which row failed, since all share one line.
    for (const TMatchCase& c : cases)
        EXPECT_EQ(kxSearchTextMatches(QString::fromUtf8(c.display), QString::fromUtf8(c.text), c.mode, c.ignoreCase),
                  c.expected)
            << c.display << " / " << c.text << " mode " << c.mode << " ignoreCase " << c.ignoreCase;
}

TEST(DBSearchHistory, FortyOneTextsAtMostAndRepeatsMoveUp)
{
    QStringList history;
    // An empty text is not worth a place in the history and is dropped.
    kxAddSearchHistory(history, QString());
    EXPECT_TRUE(history.isEmpty());
    // Exactly 41 different texts fill the list without losing one. The newest goes to the front,
    // so t41 is first and t1 last.
    for (int i = 1; i <= 41; ++i) kxAddSearchHistory(history, QStringLiteral("t%1").arg(i));
    ASSERT_EQ(history.size(), 41);
    EXPECT_EQ(history.first(), QStringLiteral("t41"));
    EXPECT_EQ(history.last(), QStringLiteral("t1"));
    // One text more pushes out the oldest, t1, which leaves t2 at the end.
    kxAddSearchHistory(history, QStringLiteral("t42"));  // the 42nd distinct text
    EXPECT_EQ(history.size(), 41);
    EXPECT_EQ(history.first(), QStringLiteral("t42"));
    EXPECT_EQ(history.last(), QStringLiteral("t2"));
    // A text already in the list moves to the front instead of being added, so the size stays at
    // 41 and there is still one t20.
    kxAddSearchHistory(history, QStringLiteral("t20"));
    EXPECT_EQ(history.size(), 41);
    EXPECT_EQ(history.first(), QStringLiteral("t20"));
    EXPECT_EQ(history.count(QStringLiteral("t20")), 1);
    kxAddSearchHistory(history, QStringLiteral("T20"));  // case-sensitive: a new text
    EXPECT_EQ(history.count(QStringLiteral("t20")), 1);
    EXPECT_EQ(history.first(), QStringLiteral("T20"));
}

TEST(DBSearchForm, PositionBesideTheOwner)
{
    const QRect screen(0, 0, 1024, 768);
    const QSize size(401, 340);
    // The dialog goes 40 pixels right and 60 down from the owner: 100 + 40 and 50 + 60. From x 700
    // it would end at 740 + 401 = 1141, past 1024, so it is moved back to 623. From y 500 it would
    // end at 560 + 340 = 900, past 768, so it is moved up to 428.
    EXPECT_EQ(kxSearchFormPosition(QPoint(100, 50), size, screen), QPoint(140, 110));
    // Near the right edge: the dialog's right edge meets the screen's.
    EXPECT_EQ(kxSearchFormPosition(QPoint(700, 50), size, screen), QPoint(1024 - 401, 110));
    // Near the bottom: its bottom meets the screen's.
    EXPECT_EQ(kxSearchFormPosition(QPoint(100, 500), size, screen), QPoint(140, 768 - 340));
}

// A grid that shows some fields of the dataset as columns.
class TFakeGrid : public TkxSearchGridColumns {
public:
    QList<TField*> columns;
    // Tests fill the list directly, so a search sees whatever columns it holds at that moment.
    QList<TField*> SearchColumnFields() const override { return columns; }
};

class DBSearchTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        codigo = AddField("Codigo", "Código");
        nombre = AddField("Nombre", "Nombre");
        oculto = AddField("Oculto", "Oculto");
        // Its values "secreto" and the "Madrid" of row 4 are there to be missed: a search in all
        // columns that finds them has looked at a hidden field.
        oculto->SetVisible(false);
        ds.Open();
        // RecNo counts from 1, so Madrid is row 1 and Sevilla row 4. The text "ll" appears in the
        // names of rows 3 and 4 only, which gives a first match, a next one and then none.
        const char* rows[][3] = {{"A1", "Madrid", "secreto"},
                                 {"B2", "Barcelona", "x"},
                                 {"C3", "Valladolid", "x"},
                                 {"D4", "Sevilla", "Madrid"}};
        for (const auto& row : rows) {
            ds.Append();
            codigo->SetAsString(QString::fromUtf8(row[0]));
            nombre->SetAsString(QString::fromUtf8(row[1]));
            oculto->SetAsString(QString::fromUtf8(row[2]));
            ds.Post();
        }
        ds.First();
        search.DataSet = &ds;
        // Answers each message with mrOk and keeps it, so a search that finds nothing does not
        // stop the test at a dialog. The lambda captures the fixture, which is why TearDown puts
        // the earlier presenter back.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages.append(r);
            return mrOk;
        });
    }
    void TearDown() override { SetMessagePresenter(saved); }

    // Takes name and label apart because "Codigo" is shown as "Código": the tests can then tell
    // whether a text came from the field's name or from its caption. SetUp adds all the fields
    // before it opens the dataset.
    TField* AddField(const char* name, const char* label)
    {
        auto* field = new TStringField(&ds);
        field->SetFieldName(QString::fromUtf8(name));
        field->SetDisplayLabel(QString::fromUtf8(label));
        field->SetDataSet(&ds);
        return field;
    }

    TDataSet ds;
    TField *codigo = nullptr, *nombre = nullptr, *oculto = nullptr;
    TkxDBSearch search;
    TFakeGrid grid;
    QList<TkxMessageRequest> messages;
    TkxMessagePresenter saved;
};

TEST_F(DBSearchTest, FirstAndNextWalkThroughTheMatchesThenReport)
{
    // From the top, "ll" is first met in Valladolid, row 3; FindAgain goes on from there to
    // Sevilla, row 4.
    ASSERT_TRUE(search.FindFirst(QStringLiteral("Nombre"), QStringLiteral("ll"), true, kxMatchAnywhere));
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(search.FromFirst());
    ASSERT_TRUE(search.FindAgain());
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_FALSE(search.FromFirst());
    EXPECT_TRUE(messages.isEmpty());
    // No row is left after the fourth, so this search fails and is the first to give a message.
    EXPECT_FALSE(search.FindAgain());
    EXPECT_FALSE(search.Found());
    EXPECT_EQ(ds.RecNo(), 4);  // stays on the last row
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].message, QStringLiteral("\"ll\": no hallado en columna Nombre."));
    EXPECT_EQ(messages[0].kind, TMsgDlgType::mtInformation);
}

TEST_F(DBSearchTest, NotFoundInAllColumnsUsesTheShortMessageOrNone)
{
    // Starts away from the first row. A failed search leaves the cursor on the last row, wherever
    // it stood before.
    ds.SetRecNo(2);
    EXPECT_FALSE(search.FindFirst(QString(), QStringLiteral("zzz"), true, kxMatchAnywhere));
    EXPECT_EQ(ds.RecNo(), 4);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0].message, QStringLiteral("\"zzz\": no hallado."));
    // Without messages the result is the only sign of failure, and the count stays at the one
    // message from before.
    search.ShowMessages = false;
    EXPECT_FALSE(search.FindFirst(QStringLiteral("Codigo"), QStringLiteral("zzz"), true, kxMatchAnywhere));
    EXPECT_EQ(messages.size(), 1);
}

TEST_F(DBSearchTest, AllColumnsWithoutGridLooksAtVisibleFieldsOnly)
{
    // "Madrid" is in the hidden field of row 4 and the name of row 1.
    ASSERT_TRUE(search.FindFirst(QString(), QStringLiteral("Madrid"), true, kxMatchExact));
    EXPECT_EQ(ds.RecNo(), 1);
    // An empty field name is kept as "-1", which stands for all columns.
    EXPECT_EQ(search.FieldName, QStringLiteral("-1"));
    // Had the hidden field been searched, this would stop at row 4.
    EXPECT_FALSE(search.FindAgain());
    EXPECT_FALSE(search.FindFirst(QString(), QStringLiteral("secreto"), true, kxMatchExact));
}

TEST_F(DBSearchTest, AllColumnsOfAGridLooksAtItsColumnsOnly)
{
    // The grid shows the codes only, so "Sevilla" is not found although its field is visible in
    // the dataset.
    grid.columns = {codigo};
    search.Grid = &grid;
    EXPECT_FALSE(search.FindFirst(QString(), QStringLiteral("Sevilla"), true, kxMatchExact));
    EXPECT_TRUE(search.FindFirst(QString(), QStringLiteral("c3"), true, kxMatchExact));
    EXPECT_EQ(ds.RecNo(), 3);
    // Search fields, when given, replace the grid's columns.
    search.SearchFields = {nombre};
    EXPECT_TRUE(search.FindFirst(QString(), QStringLiteral("Sevilla"), true, kxMatchExact));
    EXPECT_EQ(ds.RecNo(), 4);
    // Captions are known just for the fields being searched: with the names alone in SearchFields,
    // the code field gives an empty caption.
    EXPECT_EQ(search.GetFieldCaption(QStringLiteral("Nombre")), QStringLiteral("Nombre"));
    EXPECT_EQ(search.GetFieldCaption(QStringLiteral("Codigo")), QString());
}

TEST_F(DBSearchTest, EventsAroundEverySearchAndControlsEnabledAfter)
{
    QStringList heard;
    // The flags are written as 0 or 1. OnBeforeSearch comes before the search counts as running,
    // hence "before 0" both times.
    search.OnBeforeSearch = [&](TkxDBSearch* s) { heard << QStringLiteral("before %1").arg(s->Searching()); };
    search.OnAfterSearch = [&](TkxDBSearch* s) { heard << QStringLiteral("after %1").arg(s->Found()); };
    // "B" begins the code B2, so this one ends with "after 1"; no code begins with "Z", so the
    // next ends with "after 0". Both have to leave the dataset's controls enabled.
    search.FindFirst(QStringLiteral("Codigo"), QStringLiteral("B"), true, kxMatchBeginning);
    search.ShowMessages = false;
    search.FindFirst(QStringLiteral("Codigo"), QStringLiteral("Z"), true, kxMatchBeginning);
    EXPECT_EQ(heard, (QStringList{QStringLiteral("before 0"), QStringLiteral("after 1"), QStringLiteral("before 0"),
                                  QStringLiteral("after 0")}));
    EXPECT_FALSE(ds.ControlsDisabled());
    EXPECT_FALSE(search.Searching());
}

TEST_F(DBSearchTest, ConversionErrorIsSilentFromTheTopAndReportedOnNext)
{
    search.ShowMessages = false;
    // Every reading of this field's text now fails, which stops the search in the middle of its
    // walk over the rows.
    nombre->OnGetText = [](TField*, QString&, bool) { throw EConvertError(QStringLiteral("mal")); };
    EXPECT_THROW(search.FindFirst(QStringLiteral("Nombre"), QStringLiteral("x"), true, kxMatchAnywhere), EAbort);
    // Back to the top, so that FindNext has rows ahead of it to read. Unlike FindFirst, it lets
    // the conversion error itself through.
    ds.First();
    EXPECT_THROW(search.FindNext(QStringLiteral("Nombre"), QStringLiteral("x"), true, kxMatchAnywhere), EConvertError);
    // The controls must be enabled again even when the search is left by an exception.
    EXPECT_FALSE(ds.ControlsDisabled());
}

TEST_F(DBSearchTest, NoDataSetNoSearch)
{
    TkxDBSearch empty;
    EXPECT_FALSE(empty.FindFirst(QString(), QStringLiteral("a"), true, kxMatchAnywhere));
    empty.Execute();
    // An earlier test may have created the shared dialog, so it is enough that it does not belong
    // to this search.
    EXPECT_TRUE(ExistingSearchForm() == nullptr || ExistingSearchForm()->Search() != &empty);
}

TEST_F(DBSearchTest, DialogOffersSortedColumnsAndWalksWithItsButtons)
{
    // The field is given but no text, so the dialog opens with that column chosen and nothing to
    // look for yet.
    search.SetSearch(QStringLiteral("Nombre"), QString(), true, kxMatchAnywhere);
    search.Execute();
    TkxDBSearchForm* form = ExistingSearchForm();
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Buscar"));
    // Two visible fields and the entry for all columns; the hidden field is not offered. That
    // entry comes first and the captions follow in order, which puts "Nombre" at index 2.
    ASSERT_EQ(form->cmbFields->count(), 3);
    EXPECT_EQ(form->cmbFields->itemText(0), QStringLiteral(" (Todas las columnas) "));
    EXPECT_EQ(form->cmbFields->itemText(1), QStringLiteral("Código"));
    EXPECT_EQ(form->cmbFields->itemText(2), QStringLiteral("Nombre"));
    EXPECT_EQ(form->cmbFields->currentIndex(), 2);
    EXPECT_FALSE(form->btnOk->isEnabled());
    EXPECT_FALSE(form->btnNext->isEnabled());

    QTest::keyClicks(form->edtText, QStringLiteral("ll"));
    EXPECT_TRUE(form->btnOk->isEnabled());
    EXPECT_TRUE(form->btnOk->isDefault());
    // Finds the first match and makes the Next button the default one, so that Enter goes on
    // through the matches.
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_EQ(ds.RecNo(), 3);
    EXPECT_TRUE(form->btnNext->isDefault());
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    EXPECT_EQ(ds.RecNo(), 4);
    EXPECT_TRUE(messages.isEmpty());
    // The third search finds nothing more: it gives the message, and the default goes back to the
    // button that starts from the top.
    QTest::mouseClick(form->btnNext, Qt::LeftButton);
    EXPECT_EQ(messages.size(), 1);
    EXPECT_TRUE(form->btnOk->isDefault());
    EXPECT_FALSE(form->btnNext->isDefault());
    // Both buttons added the same text once (the dialog is shared: earlier
    // texts may follow).
    EXPECT_EQ(form->History().first(), QStringLiteral("ll"));
    EXPECT_EQ(form->History().count(QStringLiteral("ll")), 1);
    EXPECT_TRUE(form->isVisible());  // the buttons keep it open

    // The mode and case of the dialog reach the search.
    form->rbtExact->setChecked(true);
    form->chkCaseInsensitive->setChecked(false);
    // In lower case on purpose: ignoring case it would match "Sevilla" exactly, so not finding it
    // shows that the check box reached the search.
    form->edtText->setText(QStringLiteral("sevilla"));
    QTest::mouseClick(form->btnOk, Qt::LeftButton);
    EXPECT_FALSE(search.Found());
    EXPECT_EQ(search.MatchMode, kxMatchExact);
    form->edtText->clear();
    EXPECT_FALSE(form->btnOk->isEnabled());

    QTest::mouseClick(form->btnCancel, Qt::LeftButton);
    EXPECT_FALSE(form->isVisible());
}

TEST_F(DBSearchTest, DestroyingASearchClosesTheDialog)
{
    // The dialog still refers to this search when it is destroyed, so the search has to close it.
    // The dialog object itself lives on, hidden, for the next search.
    auto other = std::make_unique<TkxDBSearch>();
    other->DataSet = &ds;
    other->Execute();
    ASSERT_NE(ExistingSearchForm(), nullptr);
    EXPECT_TRUE(ExistingSearchForm()->isVisible());
    other.reset();
    EXPECT_FALSE(ExistingSearchForm()->isVisible());
}

}  // namespace

namespace {

TEST_F(DBSearchTest, HistoryTextGoesBackIntoTheTextBox)
{
    search.Execute();
    TkxDBSearchForm* form = ExistingSearchForm();
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->cmbFields->currentIndex(), 0);  // no field: all columns
    for (const char* text : {"uno", "dos"}) {
        form->edtText->setText(QString::fromUtf8(text));
        // Calls the handler directly; each call puts its text at the front, so "uno" ends up
        // second.
        form->btnOkClick();
    }
    // The dialog is shared by the process: earlier texts may follow.
    EXPECT_EQ(form->History().mid(0, 2), (QStringList{QStringLiteral("dos"), QStringLiteral("uno")}));
    // Index 1 is "uno". Choosing it copies it to the text box and selects it, ready to be typed
    // over.
    form->cmbTextChange(1);
    EXPECT_EQ(form->edtText->text(), QStringLiteral("uno"));
    EXPECT_EQ(form->edtText->selectedText(), QStringLiteral("uno"));
    form->close();
}

}  // namespace

namespace {

TEST_F(DBSearchTest, ShowSelectsALongTextAndPutsTheCaretAfterOneCharacter)
{
    // A single character is left unselected with the caret behind it, so typing goes on after it;
    // from two characters on the whole text is selected and typing replaces it.
    struct TCase {
        const char* text;
        const char* selected;
        int caret;
    } cases[] = {{"a", "", 1}, {"ab", "ab", 2}};
    for (const TCase& c : cases) {
        search.Text = QString::fromUtf8(c.text);
        // The selection is made as the dialog shows, so it is closed first to make Execute show it
        // anew.
        CloseSearchForm();
        search.Execute();
        TkxDBSearchForm* form = ExistingSearchForm();
        EXPECT_EQ(form->edtText->selectedText(), QString::fromUtf8(c.selected)) << c.text;
        EXPECT_EQ(form->edtText->cursorPosition(), c.caret) << c.text;
    }
    CloseSearchForm();
}

TEST_F(DBSearchTest, KeysOfTheHistoryList)
{
    search.Text = QStringLiteral("uno");
    search.Execute();
    TkxDBSearchForm* form = ExistingSearchForm();
    form->btnOkClick();  // "uno" in the history
    // Differs from the history's "uno", so the last check can tell the text box's own text from
    // one taken out of the list.
    form->edtText->setText(QStringLiteral("otro"));
    // Starts without a selection, so the one found at the end can only come from Escape.
    form->edtText->deselect();
    QTest::keyClick(form->edtText, Qt::Key_Down, Qt::AltModifier);
    EXPECT_TRUE(form->cmbText->view()->isVisible());
    // Escape is swallowed and goes back to the text box with its text selected.
    QTest::keyClick(form->cmbText->view(), Qt::Key_Escape);
    EXPECT_FALSE(form->cmbText->view()->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->edtText->selectedText(), QStringLiteral("otro"));
    form->close();
}

}  // namespace
