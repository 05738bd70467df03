// The query line report on both backends: the SQL built from the design
// through the query maker (names checked, filter values bound), and the
// runs to the text file and the .xlsx workbook.
#include "framework/reports/kxQueryLineReport.h"

#include "LineReportTestData.h"
#include "QueryReportTestData.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace queryreporttest;

namespace {

// Runs a query line report against a test database and checks what comes out of it. The fixture
// gives each test its own connection with the sales rows filled in, company 1 in the session and a
// report with the standard design. A test then changes the design, the filters or the output,
// calls Execute, and looks either at the query left open (Lines) or at the file written to the
// temporary folder (Read). Tests that need a subclass or a second report build it on the same
// connection.
class QueryLineReportDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        FillLineasVenta(*conn);
        // The expected rows and sums in these tests are those of company 1. The data also holds a
        // row of another company, "Otra", which must stay out of the results.
        Session().CurrentCompany = 1;
        report = std::make_unique<TqrLineasVenta>(nullptr, conn.get());
        report->StandardDesign();
    }
    void TearDown() override
    {
        // The report was given the connection as a plain pointer, so it goes first, while that
        // connection still exists.
        report.reset();
        conn.reset();
    }
    // The first column of every row of the report's open query.
    QStringList Lines()
    {
        QStringList out;
        TkxQuery* q = report->QueryMaker()->GetQuery();
        // Going back to the first row lets a test call this after each Execute, wherever the
        // cursor was left. It needs a run with lroOwner, which leaves the query open. Field 0 is
        // the line number because the design's first column has ResultIndex 0.
        for (q->First(); !q->Eof(); q->Next()) out << q->Fields()[0]->AsString();
        return out;
    }
    QString Read(const QString& path)
    {
        QFile f(path);
        // A function that returns a value can't use ASSERT_TRUE, so a file that fails to open is
        // reported here and the test goes on with an empty text.
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    // Members are destroyed in reverse order, so the database object outlives the connection and
    // the report declared after it.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TqrLineasVenta> report;
    // Removed with its files when the fixture goes; as the fixture is built anew for each test,
    // file names can't clash between tests.
    QTemporaryDir dir;
};

TEST_F(QueryLineReportDb, OwnerOutputOpensTheQueryOfTheDesignWithoutAnEngine)
{
    // With this output Execute stops at the open query and leaves the reading of it to the caller,
    // which is why Engine() is still null afterwards.
    report->Output = TkxLineReportOutput::lroOwner;
    report->Execute();
    EXPECT_EQ(Lines(), (QStringList{"1", "2", "3", "4", "5"})); // company 1 only, in the design's order
    EXPECT_EQ(report->Engine(), nullptr);
    // Design columns first, then the grouping and drill-down fields already there.
    EXPECT_EQ(report->QueryMaker()->Columns.Count(), 6);
    // ResultIndex is the place of a column's field in the query, so the six design columns map one
    // to one onto fields 0 to 5.
    for (int i = 0; i < report->DesignColumns.Count(); ++i) EXPECT_EQ(report->DesignColumns.GetItem(i)->ResultIndex, i);
}

TEST_F(QueryLineReportDb, UserFiltersAreBoundValuesNeverSQL)
{
    // The apostrophes would close a string literal if the text were pasted into the SQL. As a
    // bound value it is just a customer name that nobody has, so the run succeeds with no rows.
    const QString hostile = QStringLiteral("O'Brien'; DROP TABLE LineasVenta; --");
    struct Case {
        QString field, expression;
        QStringList lines;
    };
    const Case cases[] = {
        {QStringLiteral("Cliente"), QStringLiteral("O'Brien"), {"5"}},
        {QStringLiteral("Cliente"), hostile, {}},
        {QStringLiteral("Zona"), QStringLiteral("Norte"), {"1", "2", "3"}},
        {QStringLiteral("Importe"), QStringLiteral("10..100"), {"1", "3"}},
    };
    report->Output = TkxLineReportOutput::lroOwner;
    for (const Case& c : cases) {
        // All cases run on the same report, so the filter of the case before has to go or the two
        // would apply together.
        report->Filters.Clear();
        report->Filters.Add(QStringLiteral("LineasVenta"), c.field)->Expression = c.expression;
        report->Execute();
        EXPECT_EQ(Lines(), c.lines) << c.expression.toStdString();
        // Two of the cases filter by a text with "Brien" in it. Its absence from the SQL shows
        // that the value travels apart from the statement.
        EXPECT_FALSE(report->QueryMaker()->BuildSQL().contains(QStringLiteral("Brien")));
    }
    // The table is still there.
    report->Filters.Clear();
    report->Execute();
    EXPECT_EQ(Lines().size(), 5);
}

TEST_F(QueryLineReportDb, NamesFromTheDesignAreCheckedNotSpliced)
{
    report->Output = TkxLineReportOutput::lroOwner;
    // The double quote would end a quoted identifier and let the rest be read as SQL.
    const QString bad = QStringLiteral("Linea\" FROM LineasVenta; --");
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    // The lambdas work on the fixture's report by reference and run only when the loop calls set,
    // after the design has been laid down again.
    const Case cases[] = {
        {"column", [&] { report->DesignColumns.Add(bad, QStringLiteral("LineasVenta")); }},
        {"filter", [&] { report->Filters.Add(QStringLiteral("LineasVenta"), bad)->Expression = QStringLiteral("1"); }},
        {"order", [&] { report->GetOrder().Add(QStringLiteral("LineasVenta"), bad); }},
        {"group", [&] { report->GroupBy.Add(QStringLiteral("LineasVenta"), bad); }},
    };
    for (const Case& c : cases) {
        // The cases share one report, so the design is renewed and the filters emptied before each
        // bad name goes in. Otherwise a name left by an earlier case could be the one that throws.
        report->StandardDesign();
        report->Filters.Clear();
        c.set();
        // Adding the name raises nothing, since set runs outside this check; the refusal comes
        // when Execute builds the query.
        EXPECT_THROW(report->Execute(), std::exception) << c.what;
    }
}

TEST_F(QueryLineReportDb, TextOutputWritesATextFileWithTheChosenExtension)
{
    const QString path = dir.filePath(QStringLiteral("ventas.csv"));
    report->Output = TkxLineReportOutput::lroTextFile;
    report->ExportFileName = path;
    report->Execute();
    ASSERT_TRUE(QFile::exists(path));
    // The name is used as given: no workbook extension is added to a file that already has its
    // own.
    EXPECT_FALSE(QFile::exists(path + QStringLiteral(".xlsx")));
    const QString text = Read(path);
    EXPECT_FALSE(text.startsWith(QStringLiteral("PK"))); // not a zip (.xlsx) container
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien")));
    EXPECT_TRUE(text.contains(QStringLiteral("Nombre del cliente"))); // the field's label as title
    EXPECT_FALSE(text.contains(QStringLiteral("Otra")));              // another company's row
}

TEST_F(QueryLineReportDb, ExcelOutputHoldsTheGroupsAndTotals)
{
    const QString path = dir.filePath(QStringLiteral("ventas.xlsx"));
    report->Output = TkxLineReportOutput::lroExcel;
    report->ExportFileName = path;
    report->Execute();
    // XlsxRows gives the cells of a row set apart by "|", with texts quoted, numbers bare and
    // empty cells as None. The expected pieces therefore check the order of the columns and that
    // amounts are stored as numbers, 1000.1 and not '1000.1'.
    const QString cells = linereporttest::XlsxRows(path).join(u'\n');
    // Sums worked out by hand from the rows: Norte 6 units, 114.75;
    // Sur 9 units, 1,007.10; all 15 units, 1,121.85.
    for (const char* expected : {"|'Linea'|'Zona'|'Nombre del cliente'|'Estado'|'Unidades'|'Importe'",
                                 "|5|'Sur'|\"O'Brien\"|0|5|1000.1", "Norte (3) ", "|6|114.75", "Sur (2) ",
                                 "|9|1007.1", "|'TOTALES (5)'|None|None|None|15|1121.85"})
        EXPECT_TRUE(cells.contains(QString::fromUtf8(expected))) << expected << "\n" << cells.toStdString();
    EXPECT_FALSE(cells.contains(QStringLiteral("Otra")));
}

TEST_F(QueryLineReportDb, WithoutTotalsThereIsNoTotalsBand)
{
    const QString path = dir.filePath(QStringLiteral("sin.txt"));
    // The total band depends on the columns: once none of them asks for a total, the band is left
    // out altogether.
    for (int i = 0; i < report->DesignColumns.Count(); ++i) report->DesignColumns.GetItem(i)->Total = false;
    report->Output = TkxLineReportOutput::lroTextFile;
    report->ExportFileName = path;
    report->Execute();
    const QString text = Read(path);
    // Shows that the lines themselves were written, so the missing TOTALES is not just the result
    // of an empty file.
    EXPECT_TRUE(text.contains(QStringLiteral("Luis")));
    EXPECT_FALSE(text.contains(QStringLiteral("TOTALES")));
}

TEST_F(QueryLineReportDb, ABrokenColumnBindingIsReported)
{
    class TqrBroken : public TqrLineasVenta {
    public:
        using TqrLineasVenta::TqrLineasVenta;
        // Index 99 is far past the six fields of the query. The hook runs late enough for the
        // value to stand, as Execute does not put the right index back before using it.
        void QueryReady() override { DesignColumns.GetItem(0)->ResultIndex = 99; }
    };
    TqrBroken broken(nullptr, conn.get());
    broken.StandardDesign();
    broken.Output = TkxLineReportOutput::lroTextFile;
    broken.ExportFileName = dir.filePath(QStringLiteral("x.txt"));
    try {
        broken.Execute();
        FAIL() << "no error";
    } catch (const std::exception& e) {
        // The message is compared whole, so any change to its wording or spelling in the report
        // code has to be made here too.
        EXPECT_STREQ(e.what(), "TkxQueryReportColumns: Error Maping Query Fields");
    }
}

} // namespace

namespace {

TEST_F(QueryLineReportDb, AStoredDesignReadIntoAnotherReportGivesTheSameReport)
{
    // From here to ShowFilters the report gets settings for the filter, order, columns, fonts,
    // title and page that can be told apart later. A setting lost on the way through the stored
    // text would show up in the other report.
    report->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Zona"))->Expression = QStringLiteral("Sur");
    report->GetOrder().Items(2)->Descendent = true;
    TkxQueryReportCol* cliente = report->DesignColumns.GetItem(2);
    cliente->Title().SetCaption(QStringLiteral("Cliente final"));
    cliente->Width = 150;
    report->DesignColumns.GetItem(5)->TotalOperation = TkxQueryReportTotalOperation::lptAverage;
    report->DesignFont.Size = 10;
    report->DesignFontTitleCols.Italic = true;
    report->DesignTitle << QStringLiteral("Segunda línea");
    report->Orientation = TkxPrinterOrientation::lpoLandscape;
    report->Oblong = true;
    report->MarginLeft = 30;
    report->ShowFilters = false;
    TkxQueryLineReportStore store;
    // With false, Bind leaves the report's design as it is, ready to be written out; with true, as
    // used below for reading, it empties the report first.
    store.Bind(report.get(), false);
    const QString text = store.DesignText();
    // "Segunda l" stops before the accented letter, so the check holds however the stored text
    // writes it.
    for (const char* expected : {"Cliente final", "lptAverage", "lpoLandscape", "Segunda l", "'Sur'"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();

    TqrLineasVenta other(nullptr, conn.get());
    // A filter the stored design doesn't have: if it survived Bind or ReadDesign, the count of
    // filters below would give it away.
    other.Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Cliente"))->Expression = QStringLiteral("Ana");
    TkxQueryLineReportStore into;
    into.Bind(&other, true);
    EXPECT_EQ(other.Filters.Count(), 0); // cleared before reading
    into.ReadDesign(text);
    EXPECT_EQ(other.DesignColumns.Count(), 6);
    EXPECT_EQ(other.DesignColumns.GetItem(2)->Title().Caption(), QStringLiteral("Cliente final"));
    EXPECT_EQ(other.DesignColumns.GetItem(2)->Width, 150);
    EXPECT_EQ(other.DesignColumns.GetItem(5)->TotalOperation, TkxQueryReportTotalOperation::lptAverage);
    EXPECT_EQ(other.DesignFont.Size, 10);
    EXPECT_TRUE(other.DesignFontTitleCols.Italic);
    EXPECT_EQ(other.DesignTitle, report->DesignTitle);
    EXPECT_EQ(other.Orientation, TkxPrinterOrientation::lpoLandscape);
    EXPECT_TRUE(other.Oblong);
    EXPECT_EQ(other.MarginLeft, 30);
    EXPECT_FALSE(other.ShowFilters);
    ASSERT_EQ(other.Filters.Count(), 1);
    EXPECT_EQ(other.GetOrder().Count(), 3);
    EXPECT_TRUE(other.GetOrder().Items(2)->Descendent);
    EXPECT_EQ(other.GroupBy2.Count(), 1);
    // Both give the same text file.
    const QString a = dir.filePath(QStringLiteral("a.txt")), b = dir.filePath(QStringLiteral("b.txt"));
    // The first pair names its type and the bare braces of the second take it from there. Both
    // reports are handled through the base class pointer.
    for (auto [r, path] : {std::pair<TkxQueryLineReport*, QString>{report.get(), a}, {&other, b}}) {
        r->Output = TkxLineReportOutput::lroTextFile;
        r->ExportFileName = path;
        r->Execute();
    }
    // Comparing the whole files covers lines, groups and totals that the checks above don't look
    // at one by one.
    EXPECT_EQ(Read(a), Read(b));
    EXPECT_TRUE(Read(b).contains(QStringLiteral("Cliente final")));
    EXPECT_FALSE(Read(b).contains(QStringLiteral("Luis"))); // the stored filter holds
}

TEST_F(QueryLineReportDb, NamesOfAStoredDesignAreCheckedWhenTheReportRuns)
{
    TkxQueryLineReportStore store;
    store.Bind(report.get(), false);
    QString text = store.DesignText();
    // The stored text writes names between single quotes, so the pattern hits the field name and
    // not the title "Nombre del cliente". If nothing were replaced, the run below would not throw
    // and the test would fail.
    text.replace(QStringLiteral("'Cliente'"), QStringLiteral("'Cliente FROM LineasVenta; --'"));
    TqrLineasVenta other(nullptr, conn.get());
    TkxQueryLineReportStore into;
    into.Bind(&other, true);
    // Reading accepts the altered name without an error; it is only refused when the report runs.
    into.ReadDesign(text);
    other.Output = TkxLineReportOutput::lroOwner;
    EXPECT_THROW(other.Execute(), std::exception);
}

} // namespace

namespace {

TEST_F(QueryLineReportDb, ComputedAndExpressionColumnsJoinTheDesign)
{
    // An expression column is worked out by the database and so has a place in the query,
    // ResultIndex 1. Marca is filled by its callback and has none, which -1 stands for.
    report->ExpressionCols.AddExpression(QStringLiteral("Doble"), QStringLiteral("LineasVenta.Unidades * 2"),
                                         QStringLiteral("Unidades por dos"), TFieldType::Integer);
    TkxQueryReportCol* calc = report->ReportColumns.Add(QStringLiteral("Marca"));
    calc->ContentsType = TLineContentsType::ctString;
    int calls = 0;
    calc->OnGetValue = [&](TLineReportCol* c, TLineSummaryLevel level) {
        // Only calls for a line count and set a text. A call for a summary level changes nothing,
        // so calls ends at 5, one for each line of the company.
        if (level == TLineSummaryLevel::slNone) c->SetAsString(QStringLiteral("marca%1").arg(++calls));
    };
    report->DesignColumns.Clear();
    report->DesignColumns.Add(QStringLiteral("Linea"), QStringLiteral("LineasVenta"));
    report->DesignColumns.Add(QStringLiteral("Doble"));
    report->DesignColumns.Add(QStringLiteral("Marca"));
    report->DesignColumns.Add(QStringLiteral("Ninguna")); // neither: an empty column
    report->GroupBy.Clear();
    report->GroupByShow.Clear();
    report->GroupBy2.Clear();
    report->GroupByShow2.Clear();
    const QString path = dir.filePath(QStringLiteral("calc.txt"));
    report->Output = TkxLineReportOutput::lroTextFile;
    report->ExportFileName = path;
    report->Execute();
    EXPECT_EQ(report->DesignColumns.GetItem(1)->ResultIndex, 1);
    EXPECT_EQ(report->DesignColumns.GetItem(2)->ResultIndex, -1);
    EXPECT_EQ(report->DesignColumns.GetItem(3)->ResultIndex, -1);
    EXPECT_EQ(calls, 5);
    const QString text = Read(path);
    // Line 5 has 5 units: the expression gives 10.
    static const QRegularExpression line5(QStringLiteral("(^|\\n)5\\t10\\tmarca5"));
    // The fifth line carries the fifth text, so the callback is called once per line and in order.
    // The pattern must start at the beginning of a row, so a 5 that ends a longer number can't
    // match.
    EXPECT_TRUE(text.contains(line5)) << text.toStdString();
}

} // namespace

namespace {

TEST_F(QueryLineReportDb, TheFiltersLineWritesDatesLongAndRangesAsTyped)
{
    // The locale is fixed to Spanish of Spain, so the names of day and month don't depend on the
    // machine that runs the test.
    const QString hoy = QLocale(QLocale::Spanish, QLocale::Spain).toString(QDate::currentDate(), QStringLiteral("dddd, dd-MMMM-yyyy"));
    struct Case {
        QString field, expression, expected;
    };
    // A single date is written long, with its weekday: 1 March 2024 was a Friday, "viernes". Open
    // ranges stay as typed, the word "Hoy" becomes today's date, and a filter with an empty
    // expression adds nothing.
    const Case cases[] = {
        {QStringLiteral("Fecha"), QStringLiteral("01-03-2024"), QStringLiteral("Fecha de venta: viernes, 01-marzo-2024")},
        {QStringLiteral("Fecha"), QStringLiteral("01-03-2024.."), QStringLiteral("Fecha de venta: 01-03-2024..")},
        {QStringLiteral("Fecha"), QStringLiteral("..05-03-2024"), QStringLiteral("Fecha de venta: ..05-03-2024")},
        {QStringLiteral("Fecha"), QStringLiteral("Hoy"), QStringLiteral("Fecha de venta: ") + hoy},
        {QStringLiteral("Cliente"), QStringLiteral("Ana*"), QStringLiteral("Nombre del cliente: Ana*")},
        {QStringLiteral("Cliente"), QString(), QString()},
    };
    for (const Case& c : cases) {
        report->Filters.Clear();
        report->Filters.Add(QStringLiteral("LineasVenta"), c.field)->Expression = c.expression;
        // The title is taken from the filters alone; the report has not been run at this point.
        EXPECT_EQ(report->FiltersTitle(), c.expected) << c.expression.toStdString();
    }
    // The last case left its empty filter on the customer in the list. The title must skip it
    // without a stray separator and join the two added here with "; ".
    report->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Zona"))->Expression = QStringLiteral("Sur");
    report->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Linea"))->Expression = QStringLiteral("4..5");
    EXPECT_EQ(report->FiltersTitle(), QStringLiteral("Zona: Sur; Linea: 4..5"));
}

} // namespace

namespace {

// A report that keeps only the lines with an odd number of units: its row
// filter reads the query maker's result field of the units.
class TqrLineasImpares : public TqrLineasVenta {
public:
    // FilterRecord is only called while UseRowFilter is on; the test switches it off later on the
    // same object.
    TqrLineasImpares(QObject* owner, TkxConnection* conn) : TqrLineasVenta(owner, conn) { UseRowFilter = true; }
    // The units offered to the filter, in order and with the rejected ones included, as they are
    // noted before the decision.
    QList<int> seen;

protected:
    void DefineQuery(TkxQueryMaker* maker) override
    {
        // The test runs the same report twice, so the field is added only if it isn't there yet.
        if (!maker->ResultFields.Find(QStringLiteral("LineasVenta"), QStringLiteral("Unidades")))
            maker->ResultFields.Add(QStringLiteral("LineasVenta"), QStringLiteral("Unidades"));
    }
    void FilterRecord(const Variant& values, bool& reject) override
    {
        // The units are the only result field this class asks for, so the value can be read
        // directly as a number.
        const int units = values.ToInt();
        seen << units;
        reject = units % 2 == 0;
    }
};

TEST_F(QueryLineReportDb, TheRowFilterDropsTheLinesItRejectsFromLinesAndTotals)
{
    const QString path = dir.filePath(QStringLiteral("impares.txt"));
    TqrLineasImpares odd(nullptr, conn.get());
    odd.StandardDesign(false);
    odd.Output = TkxLineReportOutput::lroTextFile;
    odd.ExportFileName = path;
    odd.Execute();
    // Every line of the company is offered to the filter, in the design's order.
    EXPECT_EQ(odd.seen, (QList<int>{1, 2, 3, 4, 5}));
    const QString text = Read(path);
    // Kept: lines 1 (Ana, 1 unit), 3 (Luis, 3) and 5 (O'Brien, 5);
    // 1 + 3 + 5 = 9 units in all.
    EXPECT_TRUE(text.contains(QStringLiteral("Luis")));
    EXPECT_TRUE(text.contains(QStringLiteral("O'Brien")));
    const QStringList lines = text.split(u'\n');
    EXPECT_EQ(lines.filter(QStringLiteral("Ana")).size(), 1) << text.toStdString();
    // The count in brackets leaves out the rejected lines as well. \D* passes over the empty cells
    // up to the units, and the closing \D keeps 9 from matching the start of a longer number.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTALES \\(3\\)\\D*9\\D"))))
        << text.toStdString();

    // Without the row filter the same design lists the five lines.
    odd.UseRowFilter = false;
    // Emptied so that the check after the run proves that the filter wasn't called at all. The
    // units then add up to 1 + 2 + 3 + 4 + 5 = 15.
    odd.seen.clear();
    odd.Execute();
    EXPECT_TRUE(odd.seen.isEmpty());
    EXPECT_TRUE(Read(path).contains(QRegularExpression(QStringLiteral("TOTALES \\(5\\)\\D*15\\D"))))
        << Read(path).toStdString();
}

} // namespace
