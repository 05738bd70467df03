/*
 * Runs a drop-down list popup against a small in-memory list of three warehouses. Dropping down
 * makes the list refill its dataset, shows the rows as a table under an edit control and selects
 * the row of the value handed in. Keys sent to the table then search, move, accept or cancel;
 * accepting passes the key to OnAccept, while Escape and CloseUp(false) only close. The fixture
 * owns the edit, the list and the popup, and the popup works on the list by pointer.
 */
#include "framework/windows/kxDBLookUpGui.h"

#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDataSet.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

// A list of warehouses (Codigo, Nombre) that fills its rows each time it
// drops down, as a subclass's query would.
class TluAlmacenes : public TkxLookUpList {
public:
    TluAlmacenes()
    {
        code = new TIntegerField(&ds);
        code->SetFieldName(QStringLiteral("Codigo"));
        // The display widths 5 and 30 add up to the 35 digits that the width check of the first
        // test counts on.
        code->SetDisplayWidth(5);
        code->SetDataSet(&ds);
        name = new TStringField(&ds);
        name->SetFieldName(QStringLiteral("Nombre"));
        name->SetDisplayWidth(30);
        name->SetDataSet(&ds);
    }
    void InitList() override
    {
        TkxLookUpList::InitList();
        SetListDataSet(&ds);
        SetKeyFieldName(QStringLiteral("Codigo"));
        SetListFieldNames(QStringLiteral("Codigo;Nombre"));
    }
    void RefreshList() override
    {
        ++refreshes;
        // Accepting leaves the dataset inactive, so a refresh has to open it again before it can
        // append.
        ds.Close();
        ds.Open();
        // Each code begins with the one before it, so typing 1 and then 2 has to move on from the
        // row of 1 to the row of 12.
        for (auto [c, n] : {std::pair{1, "Central"}, {12, "Norte"}, {123, "Sur"}}) {
            ds.Append();
            code->SetValue(c);
            name->SetAsString(QString::fromLatin1(n));
            ds.Post();
        }
    }

    TDataSet ds;
    TField *code, *name;
    int refreshes = 0;
};

void Press(QWidget* w, int key, const QString& text = QString())
{
    // The event goes straight to the widget and is handled before sendEvent returns, so its
    // effects can be checked at once. Printable keys need their text too; keys such as Down leave
    // it empty.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(w, &press);
}

class LookUpPopup : public ::testing::Test {
protected:
    LookUpPopup()
    {
        edit.resize(400, 24);
        edit.show();
    }
    int Digit() const { return popup.View()->fontMetrics().horizontalAdvance(u'0'); }

    QLineEdit edit;
    TluAlmacenes list;
    // Declared after the list it points to, so it is destroyed first.
    TkxLookUpListPopup popup{&list};
};

} // namespace

TEST_F(LookUpPopup, DropsDownUnderTheControlWithTheListsColumns)
{
    popup.DropDown(&edit, Variant(12));
    EXPECT_TRUE(popup.isVisible());
    EXPECT_EQ(list.refreshes, 1);
    QTableWidget* view = popup.View();
    ASSERT_EQ(view->rowCount(), 3);
    ASSERT_EQ(view->columnCount(), 2);
    EXPECT_EQ(view->item(2, 0)->text(), "123");
    EXPECT_EQ(view->item(2, 1)->text(), "Sur");
    EXPECT_EQ(view->currentRow(), 1); // positioned on the value handed in
    EXPECT_EQ(popup.width(), 400);    // never narrower than the control

    popup.CloseUp(false);
    edit.resize(50, 24);
    popup.DropDown(&edit);
    EXPECT_EQ(list.refreshes, 2); // current data on every drop-down
    // With a control of 50 pixels the columns set the width: at 7 pixels a digit it is 35 * 7 + 14
    // = 259.
    EXPECT_EQ(popup.width(), 35 * Digit() + 14);
    // Dropped down without a value, the list has no key even though it has rows.
    EXPECT_TRUE(list.KeyValue().IsNull());
}

TEST_F(LookUpPopup, TypedDigitsSearchAndEnterAccepts)
{
    Variant accepted;
    popup.OnAccept = [&](const Variant& v) { accepted = v; };
    popup.DropDown(&edit);
    // The key code is counted from Key_1: '2' - '1' is 1, which gives Key_2.
    for (const char* k : {"1", "2"}) Press(popup.View(), Qt::Key_1 + (k[0] - '1'), QString::fromLatin1(k));
    EXPECT_EQ(list.SearchText(), "12");
    EXPECT_EQ(popup.View()->currentRow(), 1);
    Press(popup.View(), Qt::Key_Down); // arrows move through the table
    EXPECT_EQ(list.KeyValue(), Variant(123));
    Press(popup.View(), Qt::Key_Return);
    EXPECT_EQ(accepted, Variant(123));
    EXPECT_FALSE(popup.isVisible());
    EXPECT_FALSE(list.ds.Active()); // the list closed its data
}

TEST_F(LookUpPopup, EscapeClosesWithoutAccepting)
{
    bool accepted = false;
    popup.OnAccept = [&](const Variant&) { accepted = true; };
    popup.DropDown(&edit, Variant(1));
    Press(popup.View(), Qt::Key_Escape);
    EXPECT_FALSE(accepted);
    EXPECT_FALSE(popup.isVisible());
}

TEST_F(LookUpPopup, EditItemOpensTheModule)
{
    popup.DropDown(&edit);
    EXPECT_EQ(popup.PopupMenu(), nullptr); // no module name: no menu
    EXPECT_TRUE(IsOutsideList(&popup, &edit));
    EXPECT_FALSE(IsOutsideList(&popup, nullptr));
    popup.CloseUp(false);

    QString opened;
    // The hook is shared by the process and this lambda captures a local by reference, so it is
    // cleared before the test ends.
    TkxLookUpList::OpenModuleHook() = [&](const QString& cls, const std::optional<Variant>&) { opened = cls; };
    list.SetModuleName(QStringLiteral("TqzAlmacenes"));
    popup.DropDown(&edit);
    ASSERT_NE(popup.PopupMenu(), nullptr);
    const QList<QAction*> actions = popup.PopupMenu()->actions();
    ASSERT_EQ(actions.size(), 1);
    EXPECT_EQ(actions[0]->text(), "Editar...");
    // The popup's own menu counts as part of the list, unlike the edit control above.
    EXPECT_FALSE(IsOutsideList(&popup, popup.PopupMenu()));
    actions[0]->trigger();
    EXPECT_EQ(opened, "TqzAlmacenes");
    EXPECT_FALSE(popup.isVisible());
    TkxLookUpList::OpenModuleHook() = nullptr;
}
