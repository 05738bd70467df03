// What a list report adds to its design, once per backend: the lines a
// report supplies itself (no query built or run), the columns a report
// always appends after the user's, and the line counts of the summary
// bands, shown or left out.
#include "framework/reports/kxQueryLineReport.h"

#include "QueryReportTestData.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace queryreporttest;

namespace {

class QueryLineReportSupply : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        FillLineasVenta(*conn);
        Session().CurrentCompany = 1;
    }
    void TearDown() override { conn.reset(); }
    // The report run to a text file: the file's lines.
    QStringList Run(TkxQueryLineReport& report)
    {
        const QString path = dir.filePath(QStringLiteral("salida.txt"));
        QFile::remove(path);
        report.Output = TkxLineReportOutput::lroTextFile;
        report.ExportFileName = path;
        report.Execute();
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
        QStringList lines = QString::fromUtf8(f.readAll()).split(u'\n');
        for (QString& l : lines) l = l.trimmed();
        lines.removeAll(QString());
        return lines;
    }
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QTemporaryDir dir;
};

// A report over the sales lines' table whose lines come from a list of its
// own: three deliveries, name and amount, one per call.
class TqrEntregas : public TqrLineasVenta {
public:
    TqrEntregas(QObject* owner, TkxConnection* conn) : TqrLineasVenta(owner, conn)
    {
        DataFromEvents = true;
        TkxQueryReportCol* nombre = ReportColumns.Add(QStringLiteral("Destino"));
        nombre->ContentsType = TLineContentsType::ctString;
        nombre->OnGetValue = [this](TLineReportCol* c, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) c->SetAsString(kEntregas[m_row].destino);
        };
        TkxQueryReportCol* importe = ReportColumns.Add(QStringLiteral("Portes"));
        importe->ContentsType = TLineContentsType::ctBCD;
        importe->Format = QStringLiteral("0.00");
        importe->OnGetValue = [this](TLineReportCol* c, TLineSummaryLevel level) {
            if (level == TLineSummaryLevel::slNone) c->SetAsCurrency(Money::FromUnits(kEntregas[m_row].centimos * 100));
        };
        DesignColumns.Clear();
        DesignColumns.Add(QStringLiteral("Destino"));
        DesignColumns.Add(QStringLiteral("Portes"))->Total = true;
        GroupBy.Clear();
        GroupByShow.Clear();
        GroupBy2.Clear();
        GroupByShow2.Clear();
    }
    int endAsked = 0, nextAsked = 0, queryDefined = 0;

protected:
    void DefineQuery(TkxQueryMaker*) override { ++queryDefined; }
    void DataQueryEnd(bool& atEnd) override
    {
        ++endAsked;
        atEnd = m_row >= 3;
    }
    void DataGoNext() override
    {
        ++nextAsked;
        ++m_row;
    }
    void BeforeFillReport() override { m_row = 0; }

private:
    struct TEntrega {
        const char* destino;
        int64_t centimos;
    };
    static constexpr TEntrega kEntregas[] = {{"Almería", 1250}, {"Burgos", 875}, {"Cádiz", 2000}};
    int m_row = 0;
};

TEST_F(QueryLineReportSupply, AReportThatSuppliesItsLinesRunsNoQuery)
{
    TqrEntregas report(nullptr, conn.get());
    const QStringList lines = Run(report);
    // Three lines asked for, one step after each, and the end asked once more.
    EXPECT_EQ(report.endAsked, 4);
    EXPECT_EQ(report.nextAsked, 3);
    EXPECT_EQ(report.queryDefined, 0);
    EXPECT_FALSE(report.QueryMaker()->GetQuery()->Active());
    const QString text = lines.join(u'\n');
    // (The text file writes the plain values.)
    for (const char* expected : {"Almería\t12,5", "Burgos\t8,75", "Cádiz\t20"})
        EXPECT_TRUE(lines.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // 12.50 + 8.75 + 20.00, worked out by hand.
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("TOTALES \\(3\\)\\t41,25")))) << text.toStdString();
    // None of the table's rows, which the sources would have given.
    for (const char* cliente : {"Ana", "Luis", "O'Brien"}) EXPECT_FALSE(text.contains(QString::fromLatin1(cliente))) << cliente;

    // The same report reading its sources runs their query instead.
    TqrEntregas fromQuery(nullptr, conn.get());
    fromQuery.DataFromEvents = false;
    fromQuery.DesignColumns.Clear();
    fromQuery.DesignColumns.Add(QStringLiteral("Cliente"), QStringLiteral("LineasVenta"));
    const QString rows = Run(fromQuery).join(u'\n');
    EXPECT_EQ(fromQuery.endAsked, 0);
    EXPECT_EQ(fromQuery.queryDefined, 1);
    EXPECT_TRUE(rows.contains(QStringLiteral("O'Brien"))) << rows.toStdString();
}

// The amount doubled, a column the report always appends after the
// design's, with its own title, format, width and total.
class TqrConColumnas : public TqrLineasVenta {
public:
    using TqrLineasVenta::TqrLineasVenta;
    // The engine's columns as filled: name and width.
    QStringList engineColumns;

protected:
    void AfterFillReport() override
    {
        for (const auto& c : Engine()->Columns())
            engineColumns << c->Name + u'=' + QString::number(c->Width()) + u'=' + c->DisplayFormat();
    }
};

TEST_F(QueryLineReportSupply, ExtraColumnsFollowTheDesignColumnsWithTheirOwnSettings)
{
    TqrConColumnas report(nullptr, conn.get());
    report.StandardDesign(false);
    TkxQueryReportCol* doble = report.ExtraColumns.Add(QStringLiteral("_Doble"));
    doble->Title().SetCaption(QStringLiteral("Importe doble"));
    doble->ContentsType = TLineContentsType::ctBCD;
    doble->Format = QStringLiteral("0.000");
    doble->Total = true;
    doble->Width = 91;
    doble->OnGetValue = [&report](TLineReportCol* c, TLineSummaryLevel level) {
        if (level != TLineSummaryLevel::slNone) return;
        const TField* importe = report.QueryMaker()->GetQuery()->FieldByName(QStringLiteral("Importe"));
        c->SetAsCurrency(importe->AsCurrency() * 2);
    };
    const QStringList lines = Run(report);
    const QString text = lines.join(u'\n');
    // The design's six columns, then the extra one.
    EXPECT_EQ(lines.value(lines.indexOf(QRegularExpression(QStringLiteral("^Linea\\t.*")))),
              QStringLiteral("Linea\tZona\tNombre del cliente\tEstado\tUnidades\tImporte\tImporte doble"))
        << text.toStdString();
    // Line 5: 1,000.10 doubled; the zone totals and the end total doubled
    // too (Norte 114.75, Sur 1,007.10, all 1,121.85); the text file writes
    // the plain values.
    for (const char* expected : {"5\tSur\tO'Brien\tAbierta\t5\t1000,1\t2000,2", "\t114,75\t229,5",
                                 "\t1007,1\t2014,2", "\t1121,85\t2243,7"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    // The engine's last column is the extra one, at its width and format.
    ASSERT_EQ(report.engineColumns.size(), 7) << report.engineColumns.join(u' ').toStdString();
    EXPECT_EQ(report.engineColumns.last(), QStringLiteral("_Doble=91=0.000"));
}

// The summary bands show the number of lines they total unless the report
// says not to.
TEST_F(QueryLineReportSupply, TheSummaryBandsCountTheirLinesOnlyWhenAsked)
{
    const struct {
        bool show;
        QStringList expected, absent;
    } cases[] = {
        {true, {"Norte (3) ", "Sur (2) ", "TOTALES (5)"}, {}},
        {false, {"Norte  ", "Sur  ", "TOTALES\t"}, {"(3)", "(2)", "(5)"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.show);
        TqrLineasVenta report(nullptr, conn.get());
        report.StandardDesign(false);
        report.ShowRecordCount = c.show;
        const QString text = Run(report).join(u'\n');
        for (const QString& e : c.expected) EXPECT_TRUE(text.contains(e)) << e.toStdString() << "\n" << text.toStdString();
        for (const QString& a : c.absent) EXPECT_FALSE(text.contains(a)) << a.toStdString() << "\n" << text.toStdString();
        // The totals are there either way: 15 units, 1,121.85.
        EXPECT_TRUE(text.contains(QStringLiteral("\t15\t1121,85"))) << text.toStdString();
    }
}

} // namespace
