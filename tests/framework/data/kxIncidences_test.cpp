/*
 * Checks a list of incidences that keeps error and warning counts beside its items. Items are
 * added with a kind, read back by position and dropped together by Clear. Show passes the list to
 * a presenter function that is shared by the process, so the test that installs one has to remove
 * it again.
 */
#include "framework/data/kxIncidences.h"

#include "framework/data/kxExceptions.h"

#include <gtest/gtest.h>

namespace {

TEST(IncidencesTest, KindsCountAsErrorsOrWarnings)
{
    struct Case {
        uint8_t kind;
        int errors;
        int warnings;
    };
    // Only 1 and 2 are counted as errors and warnings; other kinds, up to the uint8_t limit of
    // 255, are still stored.
    const Case cases[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 1}, {3, 0, 0}, {255, 0, 0}};
    for (const Case& c : cases) {
        TkxIncidenceCollection list;
        TkxIncidenceItem& item = list.Add(QStringLiteral("x"), c.kind);
        EXPECT_EQ(item.Text, QStringLiteral("x"));
        EXPECT_EQ(item.Kind, c.kind);
        EXPECT_EQ(list.Count(), 1) << int(c.kind);
        EXPECT_EQ(list.ErrorCount(), c.errors) << int(c.kind);
        EXPECT_EQ(list.WarningCount(), c.warnings) << int(c.kind);
    }
}

TEST(IncidencesTest, ItemsKeepTheirOrderAndClearEmptiesEverything)
{
    TkxIncidenceCollection list;
    TkxIncidenceItem& first = list.Add(QStringLiteral("nota"), 0);
    list.Add(QStringLiteral("fallo"), 1);
    list.Add(QStringLiteral("  "), 2);
    // Enough additions to make a growing array move its elements, which would break the reference
    // taken above.
    for (int i = 0; i < 20; ++i) list.Add(QStringLiteral("más"), 1);
    // An item stays where it is while others are added.
    EXPECT_EQ(&first, &list.GetItem(0));
    EXPECT_EQ(list.Count(), 23);
    EXPECT_EQ(list.GetItem(1).Text, QStringLiteral("fallo"));
    EXPECT_EQ(list.GetItem(2).Kind, 2);
    // One from "fallo" and twenty from the loop.
    EXPECT_EQ(list.ErrorCount(), 21);
    EXPECT_EQ(list.WarningCount(), 1);
    EXPECT_THROW(list.GetItem(23), EkxException);
    EXPECT_THROW(list.GetItem(-1), EkxException);

    list.Clear();
    EXPECT_EQ(list.Count(), 0);
    EXPECT_EQ(list.ErrorCount(), 0);
    EXPECT_EQ(list.WarningCount(), 0);
    list.Add(QStringLiteral("otra"), 2);
    EXPECT_EQ(list.WarningCount(), 1);
}

TEST(IncidencesTest, ShowHandsTheListToThePresenterWithoutPrefix)
{
    TkxIncidenceCollection list;
    list.Add(QStringLiteral("aviso"), 2);
    const TkxIncidenceCollection* shown = nullptr;
    QString prefix = QStringLiteral("<none>");
    IncidencesPresenter() = [&](const TkxIncidenceCollection& l, const QString& p) {
        shown = &l;
        prefix = p;
    };
    list.Show();
    // The lambda holds references to this test's locals, so it must not outlive them.
    IncidencesPresenter() = {};
    EXPECT_EQ(shown, &list);
    EXPECT_EQ(prefix, QString());
    // Without a presenter nothing happens.
    EXPECT_NO_THROW(list.Show());
}

} // namespace
