/*
 * Exercises the lookup list without a database, over six rows in memory. Typed characters go
 * through ProcessSearchKey, which extends the search text and moves both the key value and the
 * dataset to the row found, so the tests compare text, key and row. Time comes from a counter in
 * the fixture, which makes the pause that restarts a search exact to the millisecond. The clock,
 * the last key time and the module hook are static, hence SetUp and TearDown set or restore them
 * around each test. The remaining tests cover locating a key, widths, the edit command and
 * closing.
 */
#include "framework/data/kxDBLookUp.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxFields.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

// A list over a memory dataset of (Codigo integer, Nombre string) rows, with
// the search clock in the test's hand.
class LookUpList : public ::testing::Test {
protected:
    void SetUp() override
    {
        code = AddField(new TIntegerField(&ds), "Codigo", 5);
        name = AddField(new TStringField(&ds), "Nombre", 30);
        ds.Open();
        // Longer than the 32 characters a search may hold: a 33rd "a" would still match this row,
        // so only the length limit can stop it.
        const QString longName(40, u'A');
        // Codes 1, 12 and 123 grow digit by digit, so every key typed has a row to land on; "doce"
        // and "Doscientos" part at the third letter.
        for (auto [c, n] : {std::pair{1, QStringLiteral("uno")}, {12, QStringLiteral("doce")},
                            {123, QStringLiteral("ciento veintitrés")}, {200, QStringLiteral("Doscientos")},
                            {3, QStringLiteral("tres")}, {31, longName}}) {
            ds.Append();
            code->SetValue(c);
            name->SetAsString(n);
            ds.Post();
        }
        list.SetListDataSet(&ds);
        list.SetKeyFieldName(QStringLiteral("Codigo"));
        list.SetListFieldNames(QStringLiteral("Codigo;Nombre"));
        savedClock = TkxLookUpList::SearchClock();
        TkxLookUpList::SearchClock() = [this] { return now; };
        // The clock starts at 0 in each test; a tick left by an earlier one could lie ahead of it.
        // This value is far enough back for the first key to begin a new search.
        TkxLookUpList::LastSearchTick() = -100000;
    }
    void TearDown() override
    {
        // The replaced clock captures the fixture, so it must be gone before the fixture is
        // destroyed.
        TkxLookUpList::SearchClock() = savedClock;
        TkxLookUpList::OpenModuleHook() = nullptr;
    }

    template <class F>
    F* AddField(F* f, const char* fieldName, int width)
    {
        f->SetFieldName(QString::fromLatin1(fieldName));
        f->SetDisplayWidth(width);
        f->SetDataSet(&ds);
        return f;
    }
    // Types the characters, `gap` milliseconds apart.
    void Type(const QString& keys, qint64 gap = 100)
    {
        // The clock moves before each key, so the gap also separates the first key from the last
        // one of the previous call.
        for (QChar k : keys) {
            now += gap;
            list.ProcessSearchKey(k);
        }
    }

    // Declared before the list and so destroyed after it, as the list is given a pointer to it.
    TDataSet ds;
    TField *code, *name;
    TkxLookUpList list;
    qint64 now = 0;
    std::function<qint64()> savedClock;
};

} // namespace

TEST_F(LookUpList, SearchesANumericKeyByPrefixAndStartsOverAfterTwoSeconds)
{
    int changes = 0;
    list.OnKeyValueChanged = [&](TkxLookUpList*) { ++changes; };
    Type(QStringLiteral("12"));
    EXPECT_EQ(list.SearchText(), "12");
    EXPECT_EQ(list.KeyValue(), Variant(12));
    Type(QStringLiteral("3"), 2000); // exactly two seconds: still the same search
    EXPECT_EQ(list.SearchText(), "123");
    EXPECT_EQ(list.KeyValue(), Variant(123));
    EXPECT_EQ(code->AsInteger(), 123); // the list dataset moved to the row
    // One change per key typed: 1, then 12, then 123.
    EXPECT_EQ(changes, 3);

    Type(QStringLiteral("3"), 2001); // a pause: the text starts over
    EXPECT_EQ(list.SearchText(), "3");
    EXPECT_EQ(list.KeyValue(), Variant(3));
}

TEST_F(LookUpList, TheLastKeyTimeIsSharedByAllLists)
{
    TkxLookUpList other;
    other.SetListDataSet(&ds);
    other.SetKeyFieldName(QStringLiteral("Codigo"));
    other.SetListFieldNames(QStringLiteral("Codigo"));
    Type(QStringLiteral("1"));
    // The keys fall at 100, 1600 and 3100 ms. The "2" comes 3000 ms after this list's own last key
    // but only 1500 ms after the other list's, so the text goes on to "12" instead of starting
    // over.
    now += 1500;
    other.ProcessSearchKey(u'2'); // a key in another list counts as the last key
    Type(QStringLiteral("2"), 1500);
    EXPECT_EQ(list.SearchText(), "12");
}

TEST_F(LookUpList, BackspaceAndEscapeEmptyTheWholeText)
{
    for (QChar clear : {QChar(8), QChar(27)}) {
        Type(QStringLiteral("12"));
        ASSERT_EQ(list.SearchText(), "12");
        list.ProcessSearchKey(clear);
        EXPECT_EQ(list.SearchText(), "");
    }
}

TEST_F(LookUpList, ANumberNotInTheListKeepsTheTextAndTheRow)
{
    Type(QStringLiteral("12"));
    // 129 is not a code, so the 9 is dropped and the search stays at 12.
    Type(QStringLiteral("9"));
    EXPECT_EQ(list.SearchText(), "12");
    EXPECT_EQ(list.KeyValue(), Variant(12));
}

TEST_F(LookUpList, ATextFirstColumnSearchesThatColumn)
{
    // The first field listed decides which column is searched, while the key value still comes
    // from Codigo. "DO" fits both 12 and 200 and stops at the earlier row; the "s" leaves only
    // 200.
    list.SetListFieldNames(QStringLiteral("Nombre;Codigo"));
    Type(QStringLiteral("DO"));
    EXPECT_EQ(list.SearchText(), "DO"); // letter case ignored
    EXPECT_EQ(list.KeyValue(), Variant(12));
    Type(QStringLiteral("s"));
    EXPECT_EQ(list.KeyValue(), Variant(200));
    Type(QStringLiteral("x")); // no row: the text stays
    EXPECT_EQ(list.SearchText(), "DOs");
}

TEST_F(LookUpList, TheThirtyThirdCharacterIsIgnored)
{
    list.SetListFieldNames(QStringLiteral("Nombre"));
    Type(QString(33, u'a'));
    EXPECT_EQ(list.SearchText(), QString(32, u'a'));
    EXPECT_EQ(list.KeyValue(), Variant(31));
}

TEST_F(LookUpList, TypingIsIgnoredWhileTheListCannotBeModified)
{
    list.SetReadOnly(true);
    Type(QStringLiteral("1"));
    EXPECT_EQ(list.SearchText(), "");
    // Read-only is lifted first, so that the closed dataset alone blocks the second attempt.
    list.SetReadOnly(false);
    ds.Close();
    EXPECT_FALSE(list.CanModify());
    Type(QStringLiteral("1"));
    EXPECT_EQ(list.SearchText(), "");
}

TEST_F(LookUpList, LocatesTheKeyValue)
{
    list.SetKeyFieldName(QStringLiteral("Nombre"));
    // Row is compared only when Found is true.
    struct Case {
        Variant Key;
        bool Found;
        int Row;
    };
    const std::vector<Case> cases = {
        {Variant(QStringLiteral("DOCE")), true, 12}, // a text key ignores letter case
        {Variant(QStringLiteral("nadie")), false, 0},
        {Variant(QString()), false, 0},
        {Variant::Null(), false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Key.ToString().toStdString());
        list.SetKeyValue(c.Key);
        EXPECT_EQ(list.LocateKey(), c.Found);
        if (c.Found) {
            EXPECT_EQ(code->AsInteger(), c.Row);
        }
    }
    list.SetKeyValue(QStringLiteral("doce"));
    // The value would still match a row; a key field that does not exist must give false, not an
    // exception.
    list.SetKeyFieldName(QStringLiteral("NoExiste"));
    EXPECT_FALSE(list.LocateKey());
}

TEST_F(LookUpList, DropDownWidthFollowsListWidth)
{
    // Display widths 5 and 30, "0" 8 pixels wide: 35 x 8 + 2 x 7.
    constexpr int digit = 8, fit = 35 * digit + 14;
    EXPECT_EQ(list.GetListWidth(digit), fit);
    struct Case {
        int ListWidth, ParentWidth, Expected;
    };
    // The fit is 294 pixels, so a parent of 100 leaves it alone and one of 400 replaces it. A
    // positive ListWidth is taken as it is, even under a wider parent.
    const std::vector<Case> cases = {
        {-1, -1, fit},  {-1, 100, fit}, {-1, 400, 400}, // never narrower than the parent
        {0, 250, 250},  {0, -1, 120},                   // the parent's width, or 120 without one
        {300, 500, 300},
    };
    for (const Case& c : cases) {
        list.ListWidth = c.ListWidth;
        EXPECT_EQ(list.DropDownWidth(digit, c.ParentWidth), c.Expected) << c.ListWidth << " " << c.ParentWidth;
    }
    // With no fields there are no widths to add up, and the result is the same 120 used when there
    // is no parent.
    list.SetListFieldNames(QString());
    EXPECT_EQ(list.GetListWidth(digit), 120);
}

TEST_F(LookUpList, PopupMenuExistsOnlyWithAModuleName)
{
    list.PrepareDropDown();
    EXPECT_FALSE(list.HasPopupMenu());
    list.SetModuleName(QStringLiteral("TqzClientes"));
    list.PrepareDropDown();
    EXPECT_EQ(list.PopupMenuItems(), QStringList{QStringLiteral("Editar...")});
    // Preparing again must not add the entry a second time.
    list.PrepareDropDown();
    EXPECT_EQ(list.PopupMenuItems().size(), 1);
}

TEST_F(LookUpList, EditOpensTheModulePositionedOnTheFieldsValue)
{
    std::optional<QString> opened;
    std::optional<Variant> link;
    // Stands in for opening the window and records what it would receive; the optional value tells
    // "no value" from a value. It captures locals of this test, so TearDown has to clear it.
    TkxLookUpList::OpenModuleHook() = [&](const QString& cls, const std::optional<Variant>& value) {
        opened = cls;
        link = value;
    };
    list.EditClick(); // no module name: nothing opens
    EXPECT_FALSE(opened);

    list.SetModuleName(QStringLiteral("TqzClientes"));
    list.EditClick();
    EXPECT_EQ(opened, QStringLiteral("TqzClientes"));
    EXPECT_FALSE(link); // no annex: the window opens without a value

    // The field being edited: a customer code 123 in the record of another dataset.
    TDataSet doc;
    auto* customer = new TkxIntegerField(&doc);
    customer->SetFieldName(QStringLiteral("Cliente"));
    customer->SetDataSet(&doc);
    doc.Open();
    doc.Append();
    customer->SetValue(123);
    // The list's own key was never set and its dataset stands on another row, so the 123 can only
    // come from the record being edited.
    list.FieldAnnex = customer->GetAnnex();
    list.EditClick();
    ASSERT_TRUE(link);
    EXPECT_EQ(*link, Variant(123));
}

TEST_F(LookUpList, PrepareClearsTheKeyAndDoneClosesTheList)
{
    // A key set before PrepareDropDown is lost, so code that needs one selected must set it
    // afterwards.
    list.SetKeyValue(12);
    list.PrepareDropDown();
    EXPECT_TRUE(list.KeyValue().IsNull());
    DoneListOf(&list);
    EXPECT_FALSE(ds.Active());
    EXPECT_EQ(list.GetListDataSet(), nullptr);
    DoneListOf(nullptr);
}
