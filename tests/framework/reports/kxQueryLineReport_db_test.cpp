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
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace queryreporttest;

namespace {

class QueryLineReportDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        FillLineasVenta(*conn);
        Session().CurrentCompany = 1;
        report = std::make_unique<TqrLineasVenta>(nullptr, conn.get());
        report->StandardDesign();
    }
    void TearDown() override
    {
        report.reset();
        conn.reset();
    }
    // The first column of every row of the report's open query.
    QStringList Lines()
    {
        QStringList out;
        TkxQuery* q = report->QueryMaker()->GetQuery();
        for (q->First(); !q->Eof(); q->Next()) out << q->Fields()[0]->AsString();
        return out;
    }
    QString Read(const QString& path)
    {
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        return QString::fromUtf8(f.readAll());
    }
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<TqrLineasVenta> report;
    QTemporaryDir dir;
};

TEST_F(QueryLineReportDb, OwnerOutputOpensTheQueryOfTheDesignWithoutAnEngine)
{
    report->Output = TkxLineReportOutput::lroOwner;
    report->Execute();
    EXPECT_EQ(Lines(), (QStringList{"1", "2", "3", "4", "5"})); // company 1 only, in the design's order
    EXPECT_EQ(report->Engine(), nullptr);
    // Design columns first, then the grouping and drill-down fields already there.
    EXPECT_EQ(report->QueryMaker()->Columns.Count(), 6);
    for (int i = 0; i < report->DesignColumns.Count(); ++i) EXPECT_EQ(report->DesignColumns.GetItem(i)->ResultIndex, i);
}

TEST_F(QueryLineReportDb, UserFiltersAreBoundValuesNeverSQL)
{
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
        report->Filters.Clear();
        report->Filters.Add(QStringLiteral("LineasVenta"), c.field)->Expression = c.expression;
        report->Execute();
        EXPECT_EQ(Lines(), c.lines) << c.expression.toStdString();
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
    const QString bad = QStringLiteral("Linea\" FROM LineasVenta; --");
    struct Case {
        const char* what;
        std::function<void()> set;
    };
    const Case cases[] = {
        {"column", [&] { report->DesignColumns.Add(bad, QStringLiteral("LineasVenta")); }},
        {"filter", [&] { report->Filters.Add(QStringLiteral("LineasVenta"), bad)->Expression = QStringLiteral("1"); }},
        {"order", [&] { report->GetOrder().Add(QStringLiteral("LineasVenta"), bad); }},
        {"group", [&] { report->GroupBy.Add(QStringLiteral("LineasVenta"), bad); }},
    };
    for (const Case& c : cases) {
        report->StandardDesign();
        report->Filters.Clear();
        c.set();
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
    for (int i = 0; i < report->DesignColumns.Count(); ++i) report->DesignColumns.GetItem(i)->Total = false;
    report->Output = TkxLineReportOutput::lroTextFile;
    report->ExportFileName = path;
    report->Execute();
    const QString text = Read(path);
    EXPECT_TRUE(text.contains(QStringLiteral("Luis")));
    EXPECT_FALSE(text.contains(QStringLiteral("TOTALES")));
}

TEST_F(QueryLineReportDb, ABrokenColumnBindingIsReported)
{
    class TqrBroken : public TqrLineasVenta {
    public:
        using TqrLineasVenta::TqrLineasVenta;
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
        EXPECT_STREQ(e.what(), "TkxQueryReportColumns: Error Maping Query Fields");
    }
}

} // namespace
