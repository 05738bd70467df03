/*
 * Runs tables of cases through date parsing by format, the module catalogue, field filters and the
 * conversion between delimited text and variant arrays. Most loops attach the input text to a
 * failure, so the broken case can be told from its neighbours. Two pieces of program-wide state
 * are touched: the format settings, which the date fixture replaces and puts back around each
 * test, and the shared module catalogue, which its test must find empty and empties again.
 * Expected years that depend on today are computed by the same window rule, not written down.
 */
#include "framework/data/kxClass.h"

#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

// The two-digit-year window of the program's settings (20 years back), kept
// for the test and restored afterwards.
class DateFmtTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The current settings must be copied before the defaults overwrite them, or TearDown
        // would have nothing to put back for the tests that follow.
        m_saved = FormatSettings();
        SetFormatSettings(TkxFormatSettings{});
    }
    void TearDown() override { SetFormatSettings(m_saved); }

private:
    TkxFormatSettings m_saved;
};

// The year a two-digit year stands for: the first year from `window` years
// before this one that ends in those digits, counted year by year.
int WindowYear(int yy, int window = 20)
{
    // The loop has no upper bound, so yy must lie in 0..99; it then ends within a hundred steps.
    // In 2025 with a window of 20 it starts at 2005: 30 gives 2030, 99 gives 2099 and 4 gives
    // 2104.
    for (int y = QDate::currentDate().year() - window;; ++y)
        if (y % 100 == yy) return y;
}

TEST_F(DateFmtTest, TextsAreReadInTheOrderOfTheFormat)
{
    const int year = QDate::currentDate().year();
    struct Case {
        const char16_t* format;
        const char16_t* text;
        QDate expected; // null: the text does not read
    };
    // With separators, the year may be left out, blanks may pad a number and a time after the date
    // is ignored. Without them, the letters of the format cut the digits by position: "ddmmyyyy"
    // splits 31122024 into 31, 12 and 2024, while "YYMMDD" takes 20, 24 and 12 from 20241231 and
    // fails on the month.
    const std::vector<Case> cases = {
        {u"dd/mm/yy", u"31/12/24", QDate(2024, 12, 31)},
        {u"dd/mm/yyyy", u"15-6", QDate(year, 6, 15)},
        {u"dd/mm/yyyy", u" 5/ 6/2024", QDate(2024, 6, 5)},
        {u"dd/mm/yyyy", u"31/12/2024 10:30", QDate(2024, 12, 31)},
        {u"mm/dd/yyyy", u"12/31/2024", QDate(2024, 12, 31)},
        {u"mm/dd/yyyy", u"12/31", QDate(year, 12, 31)},
        {u"yyyy-mm-dd", u"2024-12-31", QDate(2024, 12, 31)},
        {u"yyyy/mm/dd", u"6/15", QDate(year, 6, 15)},
        {u"EEE", u"2024/1/2", QDate(2024, 1, 2)},
        {u"hh:nn", u"12/31/2024", QDate(2024, 12, 31)}, // no date letter: month first
        {u"YYYYMMDD", u"20241231", QDate(2024, 12, 31)},
        {u"yymmdd", u"241231", QDate(2024, 12, 31)},
        {u"YYMMDD", u"20241231", QDate()}, // year 20, month 24
        {u"ddmmyyyy", u"31122024", QDate(2024, 12, 31)},
        {u"ddmmyy", u"311224", QDate(2024, 12, 31)},
        {u"mmddyyyy", u"12312024", QDate(2024, 12, 31)},
        {u"ddmmyyyy", u"3112", QDate(WindowYear(0), 12, 31)}, // the missing year counts as 0
        {u"ddmmyyyy", u"xx122024", QDate()},
        {u"dd/mm/yy", u"", QDate()},
        {u"dd/mm/yy", u"31/02/2024", QDate()},
        {u"dd/mm/yy", u"12/", QDate()},
        {u"dd/mm/yy", u"/12/2024", QDate()},
        {u"dd/mm/yy", u"1/1/", QDate()},
        {u"dd/mm/yyyy", u"12345/1/1", QDate()}, // at most four digits per number
        {u"dd/mm/yyyy", u"1-1/2024", QDate()},  // "/" is the separator: "1-1" is no number
    };
    for (const Case& c : cases) {
        // Starting from a valid date shows that a failed reading sets the result to null; an
        // untouched variable would still hold 1 January 2000.
        QDate date(2000, 1, 1);
        const bool ok = TextToDateFmt(QString::fromUtf16(c.text), QString::fromUtf16(c.format), date);
        EXPECT_EQ(ok, c.expected.isValid()) << QString::fromUtf16(c.text).toStdString();
        EXPECT_EQ(date, c.expected) << QString::fromUtf16(c.text).toStdString();
    }
}

// Two-digit years follow the program's window (20 years back from today), so
// a due date of 2030 read today stays in 2030.
TEST_F(DateFmtTest, TwoDigitYearsFollowTheProgramWindow)
{
    struct Case {
        const char16_t* text;
        int year;
    };
    // Only years of one or two digits get a century: "100" has three digits and stays the year
    // 100.
    const std::vector<Case> cases = {{u"1/1/29", 2029}, {u"1/1/30", 2030}, {u"1/1/99", WindowYear(99)},
                                     {u"1/1/00", WindowYear(0)}, {u"1/1/100", 100}};
    for (const Case& c : cases) {
        QDate date;
        ASSERT_TRUE(TextToDateFmt(QString::fromUtf16(c.text), u"dd/mm/yy"_s, date));
        EXPECT_EQ(date.year(), c.year) << QString::fromUtf16(c.text).toStdString();
    }
    // A shorter window moves the years read with it.
    TkxFormatSettings s = FormatSettings();
    // In 2025 a window of 99 starts at 1926, so "30" becomes 1930 instead of 2030. The new value
    // must take effect on the very next reading.
    s.TwoDigitYearCenturyWindow = 99;
    SetFormatSettings(s);
    QDate date;
    ASSERT_TRUE(TextToDateFmt(u"010130"_s, u"ddmmyy"_s, date));
    EXPECT_EQ(date.year(), WindowYear(30, 99));
}

TEST(kxClass, ModuleCatalogueFindsCodesInUpperCase)
{
    TkxModulesCollection modules;
    TkxModule* area = modules.Add(0, QString(), u"&Ventas"_s, 0, 0, 1);
    modules.Add(1, QString(), u"Pedidos"_s, 0, 0, 1);
    TkxModule* entry = modules.Add(2, u"ve302"_s, u"Entrar"_s, 0, 0, 1);
    modules.Add(2, QString(), u"-"_s, 0, 0, 1);
    TkxModule* hidden = modules.Add(2, u"VE032"_s, u"Oculto"_s, 1, 1, 0);
    // A repeated code is accepted and counted, but Find keeps returning the entry added first.
    TkxModule* duplicate = modules.Add(2, u"VE302"_s, u"Otra vez"_s, 0, 1, 1);

    EXPECT_EQ(entry->Code, u"VE302"_s);
    EXPECT_EQ(modules.Count(), 6);
    EXPECT_EQ(modules[2], entry);
    struct Case {
        QString code;
        TkxModule* found;
    };
    // The lookup ignores case but needs the whole code: neither the beginning "VE30" nor a code
    // with a leading blank matches.
    const std::vector<Case> cases = {
        {u"ve302"_s, entry},
        {u"VE302"_s, entry},
        {u"TqzVE302"_s.mid(3), entry}, // the window factory looks up the class name less "Tqz"
        {u"Ve032"_s, hidden},
        {QString(), area}, // entries without a code: the first one
        {u"VE30"_s, nullptr},
        {u" VE302"_s, nullptr},
    };
    for (const Case& c : cases) EXPECT_EQ(modules.Find(c.code), c.found) << c.code.toStdString();
    EXPECT_NE(duplicate, entry);

    EXPECT_EQ(hidden->Level, 2);
    EXPECT_EQ(hidden->Restricted, 1);
    EXPECT_EQ(hidden->Access, 1);
    EXPECT_EQ(hidden->Visible, 0);
    EXPECT_EQ(entry->Access, 0);
    entry->Access = 1; // the access-rights loading grants it
    EXPECT_EQ(modules.Find(u"ve302"_s)->Access, 1);
}

TEST(kxClass, TheProgramCatalogueIsOneInstanceThatStartsEmpty)
{
    // The instance is shared by the whole process, so this check relies on other tests leaving it
    // empty, as the Clear at the end does here.
    TkxModulesCollection& catalogue = ModulesCollection();
    EXPECT_EQ(catalogue.Count(), 0);
    catalogue.Add(2, u"gn900"_s, u"Abrir empresa"_s, 0, 1, 1);
    EXPECT_EQ(ModulesCollection().Find(u"GN900"_s)->Caption, u"Abrir empresa"_s);
    catalogue.Clear();
}

TEST(kxClass, FieldFiltersKeepTableFieldAndExpression)
{
    TkxFieldFilters filters;
    TkxFieldFilter* first = filters.Add(u"Clientes"_s, u"Codigo"_s, u"100..200"_s);
    filters.Add(u"Clientes"_s, u"Provincia"_s, u"08|43"_s);
    ASSERT_EQ(filters.Count(), 2);
    EXPECT_EQ(filters.GetItem(0), first);
    EXPECT_EQ(first->Collection(), &filters);
    EXPECT_EQ(filters[1]->Expression, u"08|43"_s);

    TkxFieldFilter copy;
    // The copy is made outside a collection; Assign brings over the three texts.
    copy.Assign(*first);
    EXPECT_EQ(copy.TableName, u"Clientes"_s);
    EXPECT_EQ(copy.FieldName, u"Codigo"_s);
    EXPECT_EQ(copy.Expression, u"100..200"_s);
}

TEST(kxClass, VariantArraysFromTextAndBack)
{
    struct Case {
        QString text;
        Variant expected;
    };
    // Text without a separator stays a single value with its blanks, whereas split parts are
    // trimmed. An empty part in the middle is an empty text, but the one after a final separator
    // is an unassigned variant.
    const std::vector<Case> cases = {
        {QString(), Variant::Null()},
        {u" uno "_s, Variant(u" uno "_s)},
        {u"a, b"_s, VarArrayOf({u"a"_s, u"b"_s})},
        {u"a,,b"_s, VarArrayOf({u"a"_s, u""_s, u"b"_s})},
        {u"a,b,"_s, VarArrayOf({u"a"_s, u"b"_s, Variant()})},
    };
    for (const Case& c : cases) {
        const Variant v = TextToVariantArray(c.text, u',');
        EXPECT_EQ(v.Type(), c.expected.Type()) << c.text.toStdString();
        EXPECT_EQ(v.Elements().size(), c.expected.Elements().size()) << c.text.toStdString();
        // Both sizes bound the loop, so a wrong element count is reported above without reading
        // past the end of the shorter list.
        for (qsizetype i = 0; i < c.expected.Elements().size() && i < v.Elements().size(); ++i) {
            EXPECT_EQ(v.Elements()[i].Type(), c.expected.Elements()[i].Type());
            EXPECT_EQ(v.Elements()[i].ToString(), c.expected.Elements()[i].ToString());
        }
    }
    EXPECT_EQ(VarToStrJoined(VarArrayOf({u"A"_s, 2, u"C"_s}), u";"_s), u"A;2;C"_s);
    EXPECT_EQ(VarToStrJoined(Variant(7), u";"_s), u"7"_s);
    EXPECT_EQ(VarToStrJoined(Variant::Null(), u";"_s), QString());
}

} // namespace
