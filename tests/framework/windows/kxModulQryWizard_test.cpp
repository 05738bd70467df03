// The selection's sorted list of bookmarks over a memory data set: the
// bisection search's answer and insertion place, ticking and unticking the
// current row, ticking every row without moving the cursor, going back to a
// row by its key after the rows were sorted again, and keys of two fields.
#include "framework/windows/kxModulQryWizard.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxMemData.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

TkxMemoryDataSet* MakeRows(QObject* owner, const QList<std::pair<QString, int>>& rows)
{
    auto* ds = new TkxMemoryDataSet(owner);
    for (auto [name, type] : {std::pair{"Serie", TFieldType::String}, std::pair{"Numero", TFieldType::Integer}}) {
        TField* f = CreateDefaultField(ds, type);
        f->SetFieldName(QString::fromLatin1(name));
        if (type == TFieldType::String) f->SetSize(10);
        f->SetDataSet(ds);
    }
    ds->Open();
    for (const auto& [serie, numero] : rows) {
        ds->Append();
        ds->FieldByName(QStringLiteral("Serie"))->SetValue(serie);
        ds->FieldByName(QStringLiteral("Numero"))->SetValue(numero);
        ds->Post();
    }
    ds->First();
    return ds;
}

TEST(BookmarkList, FindGivesThePlaceOfABookmarkOrWhereItWouldGo)
{
    QObject owner;
    TkxMemoryDataSet* ds = MakeRows(&owner, {{"B", 1}, {"D", 2}, {"F", 3}, {"H", 4}});
    TkxBookmarkList list(ds);
    list.SetKeyFields({QStringLiteral("Serie")});
    list.SelectAll();
    ASSERT_EQ(list.GetCount(), 4);
    struct Case {
        const char* bookmark;
        bool found;
        int index;
    } cases[] = {{"A", false, 0}, {"B", true, 0}, {"C", false, 1}, {"D", true, 1}, {"F", true, 2},
                 {"G", false, 3}, {"H", true, 3}, {"Z", false, 4}, {"", false, 0}};
    for (const Case& c : cases) {
        int index = -1;
        EXPECT_EQ(list.Find(QString::fromLatin1(c.bookmark), index), c.found) << c.bookmark;
        EXPECT_EQ(index, c.index) << c.bookmark;
        // Asked again: the same answer (from the cache).
        index = -1;
        EXPECT_EQ(list.Find(QString::fromLatin1(c.bookmark), index), c.found) << c.bookmark;
        EXPECT_EQ(index, c.index) << c.bookmark;
    }
    TkxBookmarkList empty(ds);
    int index = -1;
    EXPECT_FALSE(empty.Find(QStringLiteral("B"), index));
    EXPECT_EQ(index, 0);
}

TEST(BookmarkList, TicksFollowTheCurrentRowAndTheListStaysSorted)
{
    QObject owner;
    TkxMemoryDataSet* ds = MakeRows(&owner, {{"C", 1}, {"A", 2}, {"B", 3}});
    TkxBookmarkList list(ds);
    list.SetKeyFields({QStringLiteral("Serie")});
    for (ds->First(); !ds->Eof(); ds->Next()) list.SetCurrentSelected(true);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetItem(0), QStringLiteral("A"));
    EXPECT_EQ(list.GetItem(1), QStringLiteral("B"));
    EXPECT_EQ(list.GetItem(2), QStringLiteral("C"));
    ds->First(); // "C"
    EXPECT_TRUE(list.GetCurrentRowSelected());
    list.SetCurrentSelected(true); // already: nothing
    EXPECT_EQ(list.GetCount(), 3);
    list.SetCurrentSelected(false);
    EXPECT_FALSE(list.GetCurrentRowSelected());
    EXPECT_EQ(list.GetCount(), 2);
    // The cached answer does not outlive a change.
    int index = -1;
    EXPECT_FALSE(list.Find(QStringLiteral("C"), index));
    list.SetCurrentSelected(true);
    EXPECT_TRUE(list.Find(QStringLiteral("C"), index));
    EXPECT_EQ(index, 2);
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
    EXPECT_FALSE(list.GetCurrentRowSelected());
}

TEST(BookmarkList, SelectAllReadsTheRowsWithoutMovingAndGotoFindsThemAfterASort)
{
    QObject owner;
    TkxMemoryDataSet* ds = MakeRows(&owner, {{"A", 3}, {"A", 1}, {"B", 1}, {"A", 2}});
    TkxBookmarkList list(ds);
    list.SetKeyFields({QStringLiteral("Serie"), QStringLiteral("Numero")});
    ds->SetRecNo(2);
    int scrolls = 0;
    ds->AfterScroll = [&](TDataSet*) { ++scrolls; };
    QList<int> seen;
    list.SelectAll([&] { seen << ds->FieldByName(QStringLiteral("Numero"))->AsInteger(); });
    EXPECT_EQ(seen, (QList<int>{3, 1, 1, 2})); // every row, in the data set's order
    EXPECT_EQ(ds->RecNo(), 2);
    EXPECT_EQ(scrolls, 0);
    EXPECT_EQ(list.GetCount(), 4);

    ds->SortBy(QStringLiteral("Numero DESC"));
    for (int i = 0; i < list.GetCount(); ++i) {
        ASSERT_TRUE(list.GotoBookmark(list.GetItem(i)));
        EXPECT_EQ(list.CurrentBookmark(), list.GetItem(i));
    }
    EXPECT_FALSE(list.GotoBookmark(QStringLiteral("Z")));
    // The same serie with another number is another row.
    ds->Locate(QStringLiteral("Numero"), 2);
    list.SetCurrentSelected(false);
    EXPECT_EQ(list.GetCount(), 3);
    ds->First();
    QList<int> ticked;
    list.ForEachSelectedRecord([&] { ticked << ds->FieldByName(QStringLiteral("Numero"))->AsInteger(); });
    std::sort(ticked.begin(), ticked.end());
    EXPECT_EQ(ticked, (QList<int>{1, 1, 3}));
}

} // namespace
