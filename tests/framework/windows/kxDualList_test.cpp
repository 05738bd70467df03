/*
 * Exercises a two-list picker at three levels: the bare list functions, a dialog filled with
 * dataset fields, and a form whose source is a tree. The function tests work on plain item lists
 * and compare texts and the returned row. The dialog and form tests mostly call the click handlers
 * directly and read the lists back. Where a modal loop is needed, a zero timer queued before
 * Execute presses the button from inside that loop. Message boxes go to a presenter installed by
 * the dialog fixture, so no test waits for a user.
 */
#include "framework/windows/kxDualList.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMessages.h"

#include <QApplication>
#include <QButtonGroup>
#include <QGroupBox>
#include <QRadioButton>
#include <QTreeWidget>
#include <QClipboard>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The second member stays null, so these items can be told apart by text only.
QList<TkxDualItem> Items(const QStringList& texts)
{
    QList<TkxDualItem> items;
    for (const QString& text : texts) items.append({text, nullptr});
    return items;
}

QStringList Texts(const QList<TkxDualItem>& items)
{
    QStringList texts;
    for (const TkxDualItem& item : items) texts.append(item.Text);
    return texts;
}

// Rows {1, 3} of a, b, c, d are taken from the end, so d is appended to the target before b. Going
// backwards also keeps the lower row numbers valid while items are removed.
TEST(DualListMoves, SelectedItemsMoveFromTheLastToTheFirst)
{
    struct TCase {
        QStringList source;
        QList<int> rows;
        QStringList sourceAfter, targetAfter;
        // Row to make current in the source afterwards: the first moved row, limited to the last
        // one left. Moving row 3 of four leaves three items, so 3 becomes 2; an emptied list gives
        // -1.
        int current;
    } cases[] = {
        {{"a", "b", "c", "d"}, {1, 3}, {"a", "c"}, {"x", "d", "b"}, 1},
        {{"a", "b", "c", "d"}, {3}, {"a", "b", "c"}, {"x", "d"}, 2},  // clamped to the list
        {{"a", "b"}, {}, {"a", "b"}, {"x"}, 0},                         // none selected: the first
        {{"a", "b"}, {0, 1}, {}, {"x", "b", "a"}, -1},                  // emptied
    };
    for (const TCase& c : cases) {
        QList<TkxDualItem> source = Items(c.source), target = Items({QStringLiteral("x")});
        EXPECT_EQ(kxDualMoveItems(source, target, c.rows), c.current) << c.source.join(',').toStdString();
        EXPECT_EQ(Texts(source), c.sourceAfter);
        EXPECT_EQ(Texts(target), c.targetAfter);
    }
}

TEST(DualListMoves, UpAndDownStopAtTheEnds)
{
    QList<TkxDualItem> list = Items({"a", "b", "c"});
    // A step past either end returns the same row and leaves the order alone.
    EXPECT_EQ(kxDualMoveUpDown(list, 0, -1), 0);
    EXPECT_EQ(kxDualMoveUpDown(list, 2, +1), 2);
    EXPECT_EQ(Texts(list), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(kxDualMoveUpDown(list, 2, -1), 1);
    EXPECT_EQ(Texts(list), (QStringList{"a", "c", "b"}));
    // The target row counts in the list after the item is taken out: a leaves a, c, b, and goes in
    // at 2 behind c and b.
    EXPECT_EQ(kxDualReorder(list, 0, 2), 2);
    EXPECT_EQ(Texts(list), (QStringList{"c", "b", "a"}));
}

// Holds a dialog offering three fields. The dialog is declared after the dataset and is therefore
// destroyed before it, while the fields its items point to still exist.
class DualListDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* name : {"Codigo", "Nombre", "Ciudad"}) {
            auto* field = new TStringField(&ds);
            field->SetFieldName(QString::fromUtf8(name));
            field->SetDataSet(&ds);
            fields.append(field);
        }
        for (TField* field : fields) dialog.AddSource(field->FieldName(), field);
        // The presenter captures this fixture, so TearDown has to put the previous one back before
        // the fixture is destroyed. It records the question and returns whatever the test has put
        // in answer.
        saved = SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked.append(r.message);
            return answer;
        });
    }
    void TearDown() override { SetMessagePresenter(saved); }

    // Accepts the modal dialog once it is up.
    void AcceptLater()
    {
        // Must be called before Execute, which blocks: the timer can fire only once the dialog's
        // own event loop runs.
        QTimer::singleShot(0, &dialog, [this] { dialog.OKBtn->click(); });
    }

    TDataSet ds;
    QList<TField*> fields;
    TDlgDualList dialog;
    TkxMessagePresenter saved;
    QStringList asked;
    int answer = mrYes;
};

// Names match without regard to case and keep the order of the text, while the items show the
// field's own spelling. Nada matches no field and is dropped without failing the call.
TEST_F(DualListDialogTest, ExecuteWithFieldsSkipsUnknownNames)
{
    AcceptLater();
    EXPECT_TRUE(dialog.ExecuteWithFields(QStringLiteral("nombre;Nada;CODIGO")));
    EXPECT_EQ(Texts(dialog.ChosenItems()), (QStringList{"Nombre", "Codigo"}));
    EXPECT_EQ(Texts(dialog.SourceItems()), QStringList{"Ciudad"});
    // One field is still available and two are chosen, so both the include and the up button have
    // something to act on.
    EXPECT_TRUE(dialog.IncludeBtn->isEnabled());
    EXPECT_TRUE(dialog.sbtUp->isEnabled());
}

TEST_F(DualListDialogTest, CancelAnswersFalse)
{
    QTimer::singleShot(0, &dialog, [this] { dialog.CancelBtn->click(); });
    EXPECT_FALSE(dialog.Execute());
    EXPECT_FALSE(dialog.ExAllBtn->isEnabled());  // nothing chosen
    EXPECT_FALSE(dialog.sbtDown->isEnabled());
}

// Follows one list through include all, up and exclude, checking order, current row and the
// Changed flag along the way.
TEST_F(DualListDialogTest, ButtonsMoveAndReorderAndMarkChanged)
{
    dialog.SetButtons();
    dialog.IncAllBtnClick();
    EXPECT_TRUE(dialog.Changed);
    EXPECT_EQ(dialog.SourceItems().size(), 0);
    EXPECT_FALSE(dialog.IncludeBtn->isEnabled());
    // The sorted available list gave Ciudad, Codigo, Nombre; moved from the last.
    EXPECT_EQ(Texts(dialog.ChosenItems()), (QStringList{"Nombre", "Codigo", "Ciudad"}));
    // Cleared so that the next check proves that the up button sets the flag, not the earlier
    // include.
    dialog.Changed = false;
    dialog.DstList->setCurrentRow(2);
    dialog.sbtUpClick();
    EXPECT_TRUE(dialog.Changed);
    EXPECT_EQ(Texts(dialog.ChosenItems()), (QStringList{"Nombre", "Ciudad", "Codigo"}));
    EXPECT_EQ(dialog.DstList->currentRow(), 1);
    // Leaves row 0 as the only selected row, since exclude moves the whole selection and not just
    // the current item.
    dialog.DstList->clearSelection();
    dialog.DstList->item(0)->setSelected(true);
    dialog.ExcludeBtnClick();
    EXPECT_EQ(Texts(dialog.SourceItems()), QStringList{"Nombre"});
    EXPECT_EQ(dialog.DstList->currentRow(), 0);  // the first selected row, clamped
    EXPECT_TRUE(dialog.DstList->item(0)->isSelected());
}

// Space goes through a real key event, but the double click is only an emitted signal, so the
// selection that a mouse press would make is set by hand.
TEST_F(DualListDialogTest, DoubleClickAndSpaceMoveToTheOtherList)
{
    dialog.SetButtons();
    dialog.SrcList->setCurrentRow(0);
    QTest::keyClick(dialog.SrcList, Qt::Key_Space);
    EXPECT_EQ(Texts(dialog.ChosenItems()), QStringList{"Ciudad"});
    dialog.DstList->setCurrentRow(0);  // a double click selects the item first
    emit dialog.DstList->itemDoubleClicked(dialog.DstList->item(0));
    EXPECT_TRUE(dialog.ChosenItems().isEmpty());
    EXPECT_EQ(dialog.SourceItems().size(), 3);
}

// Restore rebuilds both lists from DefaultFields: listed names become chosen in that order, Falta
// is skipped, and Ciudad returns to the available side.
TEST_F(DualListDialogTest, RestoreGoesBackToTheDefaultFields)
{
    dialog.SetButtons();
    dialog.IncAllBtnClick();
    dialog.Changed = false;
    dialog.btnRestoreClick();  // no default fields: nothing
    EXPECT_FALSE(dialog.Changed);
    EXPECT_EQ(dialog.ChosenItems().size(), 3);
    dialog.DefaultFields = QStringLiteral("nombre;Falta;Codigo");
    dialog.btnRestoreClick();
    EXPECT_EQ(Texts(dialog.ChosenItems()), (QStringList{"Nombre", "Codigo"}));
    EXPECT_EQ(Texts(dialog.SourceItems()), QStringList{"Ciudad"});
}

// Dropped takes the origin list and row, then the destination list and row. Between the lists it
// inserts at the given row; within the chosen list it reorders.
TEST_F(DualListDialogTest, DropsInsertAndReorder)
{
    dialog.AddChosen(QStringLiteral("X"), nullptr);
    dialog.SetButtons();
    // Ciudad (row 0 of the sorted list) dropped on the first chosen row.
    dialog.Dropped(dialog.SrcList, 0, dialog.DstList, 0);
    EXPECT_EQ(Texts(dialog.ChosenItems()), (QStringList{"Ciudad", "X"}));
    EXPECT_EQ(Texts(dialog.SourceItems()), (QStringList{"Codigo", "Nombre"}));
    EXPECT_TRUE(dialog.Changed);
    dialog.Changed = false;
    dialog.Dropped(dialog.DstList, 0, dialog.DstList, 1);
    EXPECT_EQ(Texts(dialog.ChosenItems()), (QStringList{"X", "Ciudad"}));
    EXPECT_TRUE(dialog.Changed);
    // A target row of -1 means that no row was hit. The item still returns to the available list,
    // bringing it back to three.
    dialog.Dropped(dialog.DstList, 1, dialog.SrcList, -1);
    EXPECT_EQ(Texts(dialog.ChosenItems()), QStringList{"X"});
    EXPECT_EQ(dialog.SourceItems().size(), 3);
}

// The question is asked on each click and only Yes touches the clipboard. Every name is followed
// by a semicolon, the last one included.
TEST_F(DualListDialogTest, LabelCopiesFieldNamesOnYes)
{
    dialog.SrcList->setCurrentRow(0);
    dialog.IncAllBtnClick();
    QApplication::clipboard()->setText(QStringLiteral("antes"));
    answer = mrNo;
    dialog.DstLabelClick();
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Copiar al Portapapeles?")});
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("antes"));
    answer = mrYes;
    dialog.DstLabelClick();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Nombre;Codigo;Ciudad;"));
}

}  // namespace

namespace {

// Tree nodes stand in for fields here: the parent is a component and its children are the leaves
// that can be chosen.
class FormDualListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // One data component with three fields.
        component = new QTreeWidgetItem(form.SourceList, QStringList{QStringLiteral("Clientes")});
        for (const char* name : {"Codigo", "Nombre", "Ciudad"})
            fields.append(new QTreeWidgetItem(component, QStringList{QString::fromUtf8(name)}));
        form.SetOptions(QStringLiteral("Orden"), {QStringLiteral("Ascendente"), QStringLiteral("Descendente")});
    }

    // Reads the first column of the chosen nodes in list order, so a repeated node appears twice.
    QStringList Chosen() const
    {
        QStringList texts;
        for (QTreeWidgetItem* node : form.ChosenNodes()) texts.append(node->text(0));
        return texts;
    }

    TkxFormDualList form;
    QTreeWidgetItem* component;
    QList<QTreeWidgetItem*> fields;
};

TEST_F(FormDualListTest, ExecuteExpandsASingleParentAndSelectsTheTop)
{
    // The state is checked inside the timer because Execute prepares the tree before it enters the
    // modal loop and returns only after the click.
    QTimer::singleShot(0, &form, [this] {
        EXPECT_TRUE(component->isExpanded());
        EXPECT_EQ(form.SourceList->currentItem(), component);
        form.OKBtn->click();
    });
    EXPECT_TRUE(form.Execute());
    // With two parents the tree stays as it is; the given node is selected.
    auto* other = new QTreeWidgetItem(form.SourceList, QStringList{QStringLiteral("Ventas")});
    new QTreeWidgetItem(other, QStringList{QStringLiteral("Fecha")});
    component->setExpanded(false);
    // Capturing by reference works because Execute does not return until this has run, so other is
    // still in scope.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_FALSE(component->isExpanded());
        EXPECT_EQ(form.SourceList->currentItem(), other);
        form.CancelBtn->click();
    });
    EXPECT_FALSE(form.Execute(other));
}

// Choosing does not use up a leaf, so the same node can be included twice. Parents are ignored by
// both the button and the drop, and Changed stays false for them.
TEST_F(FormDualListTest, OnlyLeavesAreAddedAndMayRepeat)
{
    form.SourceList->setCurrentItem(component);
    form.IncludeBtnClick();
    EXPECT_TRUE(Chosen().isEmpty());
    EXPECT_FALSE(form.Changed);
    form.SourceList->setCurrentItem(fields[1]);
    form.IncludeBtnClick();
    form.IncludeBtnClick();
    EXPECT_EQ(Chosen(), (QStringList{"Nombre", "Nombre"}));
    EXPECT_TRUE(form.Changed);
    EXPECT_EQ(TkxFormDualList::OptionOf(fields[1]), 0);
    form.DropNode(fields[2], 1);
    EXPECT_EQ(Chosen(), (QStringList{"Nombre", "Ciudad", "Nombre"}));
    form.DropNode(component, 0);  // not a leaf
    EXPECT_EQ(Chosen().size(), 3);
}

// Ciudad climbs from row 2 to row 0 in two steps and the third has no effect. Deleting the last of
// three rows then moves the current row from 2 to 1.
TEST_F(FormDualListTest, RemoveReorderAndEmpty)
{
    for (QTreeWidgetItem* node : fields) form.AddChosen(node);
    form.DstList->setCurrentRow(2);
    form.UpDown(-1);
    EXPECT_EQ(Chosen(), (QStringList{"Codigo", "Ciudad", "Nombre"}));
    EXPECT_EQ(form.DstList->currentRow(), 1);
    form.UpDown(-1);
    form.UpDown(-1);  // stops at the top
    EXPECT_EQ(Chosen(), (QStringList{"Ciudad", "Codigo", "Nombre"}));
    form.DstList->setCurrentRow(2);
    QTest::keyClick(form.DstList, Qt::Key_Delete);
    EXPECT_EQ(Chosen(), (QStringList{"Ciudad", "Codigo"}));
    EXPECT_EQ(form.DstList->currentRow(), 1);  // clamped to the list
    form.ReorderChosen(0, 1);
    EXPECT_EQ(Chosen(), (QStringList{"Codigo", "Ciudad"}));
    form.Changed = false;
    form.ExAllBtnClick();
    EXPECT_TRUE(Chosen().isEmpty());
    EXPECT_TRUE(form.Changed);
}

TEST_F(FormDualListTest, OptionsAreKeptInTheNodes)
{
    const int height = form.DstList->height();
    form.ShowOptions(true);
    EXPECT_TRUE(form.RadioGroup->isVisibleTo(&form));
    // The list gives up the height of the radio group plus a gap of 10 pixels.
    EXPECT_EQ(form.DstList->height(), height - form.RadioGroup->height() - 10);
    for (QTreeWidgetItem* node : fields) form.AddChosen(node);
    form.DstList->setCurrentRow(1);
    form.DstListClick();
    EXPECT_TRUE(form.RadioGroup->isEnabled());
    auto radios = form.RadioGroup->findChildren<QRadioButton*>();
    ASSERT_EQ(radios.size(), 2);
    EXPECT_TRUE(radios[0]->isChecked());
    form.Changed = false;
    // The click writes to the node of the current chosen row, so fields[1] changes and fields[0]
    // keeps its option.
    radios[1]->click();
    EXPECT_EQ(TkxFormDualList::OptionOf(fields[1]), 1);
    EXPECT_EQ(TkxFormDualList::OptionOf(fields[0]), 0);
    EXPECT_TRUE(form.Changed);
    TkxFormDualList::SetOptionOf(fields[0], -1);  // a negative state shows the first option
    form.DstList->setCurrentRow(0);
    form.DstListClick();
    EXPECT_TRUE(radios[0]->isChecked());
}

}  // namespace

namespace {

TEST_F(DualListDialogTest, LeavingAListClearsItsCurrentItem)
{
    dialog.SrcList->setCurrentRow(1);
    // The event is sent directly, so the test does not depend on the window having real keyboard
    // focus.
    QFocusEvent leave(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(dialog.SrcList, &leave);
    EXPECT_EQ(dialog.SrcList->currentRow(), -1);
}

}  // namespace
