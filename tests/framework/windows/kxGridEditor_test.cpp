// The grid cell editor, in a data sheet and over a grid host.
#include "framework/windows/kxGridEditor.h"

#include "framework/windows/kxDBLookUpGui.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDataEditTestKit.h"
#include "framework/windows/kxPickDateRange.h"

#include <QLineEdit>
#include <QTableWidget>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace kxtest;

namespace {

// Each row gives a key, its modifiers, a context and the action expected from CellEditorKey. A
// context departs from the defaults in a few flags only, so two rows with the same key show which
// flag decides.
TEST(CellEditorRules, KeyTable)
{
    using K = TkxCellKey;
    TkxCellKeyContext plain;
    TkxCellKeyContext dropped;
    dropped.Dropped = dropped.HasListSource = true;
    TkxCellKeyContext handler;
    // The list source is set as well, so the F2 row can show which of the two wins.
    handler.HasButtonHandler = handler.HasEllipsis = true;
    handler.HasListSource = true;
    TkxCellKeyContext list;
    list.HasListSource = true;
    TkxCellKeyContext middle; // caret inside the text
    // Only the two caret flags are turned off. Left with plain goes to the owner and Left with
    // middle stays native, so the caret's place alone makes the difference.
    middle.CaretAtLeftSide = middle.CaretAtRightSide = false;
    TkxCellKeyContext grid;
    grid.GridOwner = true;
    TkxCellKeyContext locked;
    // Delete has to be consumed here: passed on as a native key, it would change the text of a
    // cell that cannot be edited now.
    locked.CanEditNow = false;
    TkxCellKeyContext numeric;
    numeric.NumericField = true;
    using Case = KeyCase<TkxCellKeyContext, K>;
    // The rows for the arrows, Enter, Escape and Tab with plain say that these keys belong to the
    // sheet or grid around the cell. The dropped rows show Enter and Escape going to the list
    // first.
    const Case cases[] = {
        {Qt::Key_Return, Qt::NoModifier, dropped, K::CloseUpAccept},
        {Qt::Key_Escape, Qt::NoModifier, dropped, K::CloseUp},
        {Qt::Key_Down, Qt::AltModifier, plain, K::ToggleList},
        {Qt::Key_F2, Qt::NoModifier, handler, K::ButtonClick}, // the handler before the list
        {Qt::Key_F2, Qt::NoModifier, list, K::ToggleList},
        {Qt::Key_F2, Qt::NoModifier, plain, K::Deselect},
        {Qt::Key_F3, Qt::NoModifier, plain, K::Deselect},
        {Qt::Key_Return, Qt::ControlModifier, plain, K::EllipsisClick},
        {Qt::Key_Space, Qt::ControlModifier, plain, K::DefaultMenuItem},
        {Qt::Key_Delete, Qt::NoModifier, locked, K::Consume},
        {Qt::Key_F8, Qt::NoModifier, grid, K::CopyFromRowAbove},
        {Qt::Key_F8, Qt::NoModifier, plain, K::Native}, // a data sheet has no row above
        {Qt::Key_Period, Qt::KeypadModifier, numeric, K::DecimalKey},
        {Qt::Key_Up, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_Down, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_PageDown, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_Return, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_Escape, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_Tab, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_Left, Qt::NoModifier, plain, K::ToOwner},
        {Qt::Key_Left, Qt::NoModifier, middle, K::Native},
        {Qt::Key_Right, Qt::ControlModifier, middle, K::ToOwner},
        {Qt::Key_End, Qt::NoModifier, middle, K::Native},
        {Qt::Key_Delete, Qt::ControlModifier, plain, K::ToOwner},
        {Qt::Key_A, Qt::NoModifier, plain, K::Native},
    };
    ExpectKeyTable(cases, CellEditorKey);
}

// The second argument is the pick. It replaces the text unless the text ends in something that
// still expects a value: a separator, a comparison or an open range.
TEST(CellEditorRules, PicksJoinAFilterThatWaitsForMore)
{
    EXPECT_EQ(CombinedRowText(QStringLiteral("100|"), QStringLiteral("200")), "100|200");
    EXPECT_EQ(CombinedRowText(QStringLiteral("100"), QStringLiteral("200")), "200");
    EXPECT_EQ(CombinedRowText(QStringLiteral(">="), QStringLiteral("5")), ">=5");
    EXPECT_EQ(CombinedRowText(QStringLiteral("1.."), QStringLiteral("9")), "1..9");
    // With nothing typed there is nothing to join, so the pick stands alone.
    EXPECT_EQ(CombinedRowText(QString(), QStringLiteral("7")), "7");
}

// The codes a filter row picks from.
class TluCodigos : public TCodeList {
public:
    // The tests pick by row number counted from 0, so the order matters: row 1 is 200 and row 2 is
    // 300.
    explicit TluCodigos(QObject* owner = nullptr) : TCodeList(owner, {{100, {}}, {200, {}}, {300, {}}}, false) {}
};

// A lookup window that returns the keys of two selected rows.
class TqzTSTMULTI : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    // Static, so a test can read it through the class without holding a pointer to the window that
    // the editor opens.
    static inline QString seenCallerField;
    // Notes the caller field taken from the link, then answers with an array of two keys, which is
    // what makes the cell join several values.
    void ModuleShown() override
    {
        seenCallerField = Link().CallerField;
        AnswerLookupLater(this, VarArrayOf({Variant(7), Variant(9)}));
    }
};

// Four rows, each with another source for its button: a list class, a lookup window, the date type
// and a click handler. The tests select one row and drive its editor with keys or the mouse.
class CellEditorSheet : public ::testing::Test, protected MessageCapture {
protected:
    void SetUp() override
    {
        // The clientes row names its window by text only, so the class has to be registered under
        // that same text before a lookup opens it.
        RegisterModuleClass<TqzTSTMULTI>(QStringLiteral("TqzTSTMULTI"));
        auto* layout = new QVBoxLayout(&window);
        sheet = new TkxDataSheet(&window);
        layout->addWidget(sheet);
        window.resize(400, 300);
        filtro = sheet->Add(QStringLiteral("Códigos"), QStringLiteral("Codigos"), ntString);
        // A factory and not a list: the caller passes the owner that the new list is built with.
        filtro->LookupListClass = [](QObject* owner) { return new TluCodigos(owner); };
        clientes = sheet->Add(QStringLiteral("Clientes"), QStringLiteral("Clientes"), ntString);
        clientes->LookupModule = QStringLiteral("TqzTSTMULTI");
        clientes->LookupCallerField = QStringLiteral("Cliente");
        fecha = sheet->Add(QStringLiteral("Fecha"), QStringLiteral("Fecha"), ntDate);
        periodo = sheet->Add(QStringLiteral("Periodo"), QStringLiteral("Periodo"), ntString);
        // The handler needs the node, because the range dialog's result goes into that node's
        // value.
        periodo->OnButtonClick = [this](TkxDataSheetNode* n) { sheet->PickDateRange(n); };
        // Typed keys reach the editor only in an active window, so SetUp stops here if the window
        // does not become active.
        ASSERT_TRUE(ShowActive(&window));
        sheet->setFocus();
        QCoreApplication::processEvents();
    }
    TkxDBGridInplaceEdit* Editor() const { return sheet->Editor(); }

    QWidget window;
    TkxDataSheet* sheet = nullptr;
    // These have no value until SetUp adds the rows. They point at nodes obtained from the sheet,
    // and the fixture does not delete them.
    TkxDataSheetNode *filtro, *clientes, *fecha, *periodo;
};

} // namespace

TEST_F(CellEditorSheet, AFilterRowWaitingForMoreAppendsThePick)
{
    sheet->Select(filtro);
    EXPECT_TRUE(Editor()->Buttons().DropDown);
    // The row has a list and no click handler, so F2 drops the list. The separator typed after 100
    // is what later makes the pick append.
    Keys(QStringLiteral("100|{F2}"));
    ASSERT_TRUE(Editor()->Dropped());
    ASSERT_NE(Editor()->LookupPopup(), nullptr);
    // This only moves the current row of the list; the cell takes the value with the Enter that
    // follows.
    Editor()->LookupPopup()->View()->setCurrentCell(1, 0); // 200
    Keys(QStringLiteral("{Enter}"));
    EXPECT_EQ(filtro->GetValue(), Variant(QStringLiteral("100|200")));
    EXPECT_EQ(Editor()->Text(), "100|200");
    // Ctrl+A makes the typing replace the whole text. The new text ends in a digit, not in a
    // separator, so picking 200 replaces 100.
    Keys(QStringLiteral("{Ctrl+A}100{Alt+Down}"));
    Editor()->LookupPopup()->View()->setCurrentCell(1, 0);
    Keys(QStringLiteral("{Enter}"));
    EXPECT_EQ(filtro->GetValue(), Variant(QStringLiteral("200")));
}

TEST_F(CellEditorSheet, ALookupWindowsSeveralKeysAreJoinedAndTheNextRowFollows)
{
    sheet->Select(clientes);
    EXPECT_TRUE(Editor()->Buttons().Ellipsis);
    // The lookup has been opened and answered by the time Keys returns, so the checks below need
    // no wait.
    Keys(QStringLiteral("{F2}"));
    EXPECT_EQ(TqzTSTMULTI::seenCallerField, "Cliente");
    EXPECT_EQ(clientes->GetValue(), Variant(QStringLiteral("7;9")));
    // Accepting the lookup also moves the selection on, from clientes to the row added after it.
    EXPECT_EQ(sheet->CurrentNode(), fecha);
}

TEST_F(CellEditorSheet, ADateCellWithoutTextOpensTheCalendarOnToday)
{
    sheet->Select(fecha);
    EXPECT_TRUE(Editor()->Buttons().Ellipsis);
    QDate shown;
    // The answer is arranged before the click, because the calendar opens and is answered while
    // the mouse release is still being handled.
    auto answered = AnswerCalendar(&shown, QDate(2024, 7, 1), &window);
    // The button handler runs on the release, like every handler of the cell.
    const QRect button = Editor()->Buttons().EllipsisRect(Editor()->rect());
    QTest::mousePress(Editor(), Qt::LeftButton, Qt::NoModifier, button.center());
    // The press alone must not open the calendar.
    EXPECT_FALSE(*answered);
    QTest::mouseRelease(Editor(), Qt::LeftButton, Qt::NoModifier, button.center());
    EXPECT_TRUE(*answered);
    EXPECT_EQ(shown, QDate::currentDate());
    // The cell holds a date with a time, set to midnight, and not a bare date.
    EXPECT_EQ(fecha->GetValue(), Variant(QDateTime(QDate(2024, 7, 1), QTime(0, 0))));
    // An unreadable text starts at today too, without an error.
    Keys(QStringLiteral("{Ctrl+A}nunca"));
    // An invalid date stands for a cancelled calendar.
    answered = AnswerCalendar(&shown, QDate(), &window); // cancelled
    Keys(QStringLiteral("{Ctrl+Enter}"));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(shown, QDate::currentDate());
    // The unreadable text must not have raised a message on its way to the calendar.
    EXPECT_TRUE(messages.isEmpty());
}

TEST_F(CellEditorSheet, ThePeriodButtonFillsTheRowFromTheRangeDialog)
{
    sheet->Select(periodo);
    // The range is left open at its end, so the dialog should start with the first date filled and
    // the second empty.
    Keys(QStringLiteral("01-01-2024.."));
    // The lambda is set up before the keys that open the dialog, and it plays the user: it checks
    // both dates, fills the second and accepts.
    auto answered = AnswerNextModal(
        [&](QWidget* w) {
            auto* dialog = qobject_cast<TkxPickDateRangeForm*>(w);
            ASSERT_NE(dialog, nullptr);
            EXPECT_EQ(dialog->EdtFrom()->text(), "01-01-2024");
            EXPECT_EQ(dialog->EdtTo()->text(), QString());
            dialog->EdtTo()->setText(QStringLiteral("31-01-2024"));
            dialog->accept();
        },
        &window);
    // Ctrl+Enter acts as a click on the ellipsis button, which runs the handler given in SetUp.
    Keys(QStringLiteral("{Ctrl+Enter}"));
    EXPECT_TRUE(*answered);
    EXPECT_EQ(periodo->GetValue(), Variant(QStringLiteral("01-01-2024..31-01-2024")));
    EXPECT_EQ(Editor()->Text(), "01-01-2024..31-01-2024");
    // The whole text is selected: 10 characters for each date and 2 for the dots make 22.
    EXPECT_EQ(Editor()->SelectionLength(), 22);
}

// The two new rows set no list or button of their own. What the editor offers comes from the bound
// fields: display format options for one, the annex's list for the other.
TEST_F(CellEditorSheet, BoundRowsTakeTheirButtonsFromTheFieldsAnnex)
{
    TDataSet ds;
    auto* tipo = new TkxSmallintField(&ds);
    tipo->SetFieldName(QStringLiteral("Tipo"));
    // The options count from 0 after the leading bar, so 0 is Normal, 1 is Urgente and 2 is
    // Diferido.
    tipo->SetDisplayFormat(QStringLiteral("|Normal|Urgente|Diferido"));
    tipo->SetDataSet(&ds);
    auto* almacen = new TkxIntegerField(&ds);
    almacen->SetFieldName(QStringLiteral("Almacen"));
    almacen->SetDataSet(&ds);
    TkxLookUpList* prepared = nullptr;
    almacen->GetAnnex()->LookupListClass = [](QObject* owner) { return new TluCodigos(owner); };
    almacen->GetAnnex()->OnPrepareLookup = [&](TkxLookUpList* list) { prepared = list; };
    ds.Open();
    ds.Append();
    tipo->SetAsInteger(0);
    ds.Post();
    TDataSource source;
    source.SetDataSet(&ds);
    // Both rows are added inside one update, before the sheet gets its data source.
    sheet->BeginUpdate();
    sheet->Add(QStringLiteral("Tipo"), QStringLiteral("Tipo"), ntInteger); // its texts are the field's options
    sheet->Add(QStringLiteral("Almacén"), QStringLiteral("Almacen"), ntInteger);
    sheet->EndUpdate();
    sheet->SetDataSource(&source);
    sheet->Select(sheet->NodeByName(QStringLiteral("Tipo")));
    EXPECT_EQ(Editor()->PickList(), (QStringList{"Normal", "Urgente", "Diferido"}));
    EXPECT_EQ(Editor()->Text(), "Normal");
    // One double click moves the value on by one option, from 0 (Normal) to 1 (Urgente).
    QTest::mouseDClick(Editor()->Editor(), Qt::LeftButton); // cycles the options
    QCoreApplication::processEvents();
    EXPECT_EQ(tipo->Value(), Variant(1));
    sheet->Select(sheet->NodeByName(QStringLiteral("Almacen")));
    Keys(QStringLiteral("{F2}"));
    EXPECT_NE(prepared, nullptr); // the annex saw the list before it dropped down
    // Row 2 of the list is the third code, 300.
    Editor()->LookupPopup()->View()->setCurrentCell(2, 0);
    Keys(QStringLiteral("{Enter}"));
    EXPECT_EQ(almacen->Value(), Variant(300));
    ds.Post();
    EXPECT_EQ(ds.State(), TDataSetState::Browse);
    // The earlier change to the other bound row has to survive both the lookup and the post.
    EXPECT_EQ(tipo->Value(), Variant(1));
}

namespace {

// A grid's side of the cell editor.
class FakeGrid : public QWidget, public TkxGridEditorHost {
public:
    // May be null: a FakeGrid starts without a field, and the second grid in the test below stays
    // that way.
    TField* CurrentColumnField() override { return field; }
    QFont CurrentColumnFont() override { return font(); }
    bool CurrentColumnHasEllipsis() override { return ellipsisStyle; }
    // The two counters let a test see that the editor passed the action to its host, and how many
    // times.
    void EditButtonClick() override { ++buttonClicks; }
    void CopyValueFromRowAbove() override { ++copies; }
    bool AlwaysShowEditor() override { return true; }
    bool ShowsColAndRowLines() override { return lines; }
    bool CanEditModify() override { return true; }
    // Without a field the text is empty, so the editor can refresh its contents on a grid that has
    // no current field.
    QString CurrentEditText() override { return field ? field->Text() : QString(); }
    TField* field = nullptr;
    bool ellipsisStyle = false;
    bool lines = true;
    int buttonClicks = 0;
    int copies = 0;
};

} // namespace

TEST(CellEditorGrid, TheColumnsEllipsisStyleAndTheFrame)
{
    TDataSet ds;
    auto* name = new TkxStringField(&ds);
    name->SetFieldName(QStringLiteral("Nombre"));
    name->SetDataSet(&ds);
    ds.Open();
    ds.Append();
    FakeGrid grid;
    grid.field = name;
    grid.ellipsisStyle = true;
    // Set before the editor is built, because its frame is checked straight after construction.
    grid.lines = false;
    // The grid is passed twice, as parent widget and as host. The editor is declared after it and
    // so is destroyed first, which takes it off the parent's list of children before the grid
    // goes.
    TkxDBGridInplaceEdit editor(&grid, &grid);
    EXPECT_TRUE(editor.DrawFrame()); // no lines in the grid: the editor draws its frame
    // The ellipsis is checked only after this call, which refreshes the editor from its host.
    editor.UpdateContents();
    EXPECT_TRUE(editor.Buttons().Ellipsis);
    editor.ButtonClick();
    EXPECT_EQ(grid.buttonClicks, 1);
    grid.show();
    editor.show();
    editor.setFocus();
    QCoreApplication::processEvents();
    // The key goes to the inner text editor, where the focus is. With a grid as host, F8 means
    // copying from the row above.
    QTest::keyClick(editor.Editor(), Qt::Key_F8);
    EXPECT_EQ(grid.copies, 1);

    // The opposite case with the default flags: lines on, no ellipsis and no field.
    FakeGrid lined;
    TkxDBGridInplaceEdit other(&lined, &lined);
    EXPECT_FALSE(other.DrawFrame());
    other.UpdateContents();
    EXPECT_FALSE(other.Buttons().Ellipsis);
}
