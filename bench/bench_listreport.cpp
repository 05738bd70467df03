// A query line report over a sales-lines-like table of 200,000 rows, on
// SQLite and PostgreSQL (lines by zone and customer, two group levels, the
// units and the amount totalled per customer, per zone and at the end),
// each case's sides timed in turn in one run (kxBenchAlternate.h):
//
// - pdf/<backend>: "report", the whole report to a PDF of about 4,000 pages
//   (the query built from the design and read, the engine laying the rows
//   out, QPdfWriter); "direct", the same pages written directly: the
//   report's own statement (taken from the report once, before the clock)
//   read straight from the client library into plain rows, the group
//   changes found and the totals added by hand, and every text drawn with
//   QPainter on a QPdfWriter with the report's fonts, column widths,
//   alignments, number formats, titles, group lines, total lines, underlines
//   and page breaks (taken from the engine once, before the clock), without
//   measuring any text. Before timing, both PDFs are checked to have the
//   same pages (their count, and their text as pdftotext gives it when that
//   tool is installed).
// - xlsx/<backend>: "report", the whole report to an .xlsx workbook;
//   "query", its query alone (built from the design and read whole): not the
//   same work, but what the output adds to the query.
//
// The table is built before the clock. The PostgreSQL runs use libpq's
// environment (PGHOST, PGPORT, PGUSER, PGDATABASE) and a schema of their
// own, dropped at the end.
//
//   bench_listreport --pdf=<folder>   writes report.pdf and direct.pdf of the
//                                     SQLite table there and ends
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDriver.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxUtils.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineQt_p.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"
#include "kxBenchDatabase.h"
#include "kxBenchRaw.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <charconv>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace {

const int kRows = BenchSize(200000, 2000);
const QString kTable = QStringLiteral("BenchLineasVenta");

const TkxTableDecl& LineasTable()
{
    static const TkxTableDecl t = [] {
        TkxTableDecl d;
        d.Name = kTable;
        d.Columns = {NotNull(SchemaColumn("Empresa", TFieldType::Smallint)), NotNull(SchemaColumn("Linea", TFieldType::Integer)),
                     SchemaColumn("Zona", TFieldType::String, 20), SchemaColumn("Cliente", TFieldType::String, 40),
                     SchemaColumn("Articulo", TFieldType::String, 20), SchemaColumn("Unidades", TFieldType::Integer),
                     SchemaColumn("Importe", TFieldType::BCD)};
        d.PrimaryKey = {QStringLiteral("Empresa"), QStringLiteral("Linea")};
        d.PerCompany = true;
        return d;
    }();
    return t;
}

class TdcBenchLineasVenta : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;
    const char* ClassName() const override { return "TdcBenchLineasVenta"; }

protected:
    void GetParams(TkxDCParams& p) override
    {
        p.Table = &LineasTable();
        CustomDefinitions = false;
    }
};

// ---------------------------------------------------------------------------
// The layout of the report's pages, as the engine has it once its run has
// started (columns bound, formats in force): what the direct side draws with.

struct TLayout {
    struct Title {
        QString Caption;
        TReportAlignment Alignment;
        TReportFont Font;
        bool ShowDate, ShowPageNumber;
    };
    struct Column {
        QString Caption;
        TReportFont TitleFont, Font;
        TReportAlignment TitleAlignment, Alignment;
        int Width;
        TLineContentsType Type;
        QString Format, SummaryFormat;
        bool Total;
    };
    struct Band {
        TReportFont Font;
        TReportAlignment Alignment;
        int MarginTop, MarginBottom;
        TReportEngineUnderlineStyle Underline;
        TReportEngineUnderlinePos UnderlinePos;
        bool ShowCount;
        QString Caption;
    };
    TReportFont Font, TitleFont;
    int MarginLeft = 15;
    std::vector<Title> Titles;
    std::vector<Column> Columns;
    Band Zone, ZoneTotal, Customer, CustomerTotal, End;
    int TotalWidth = 0, LeadingWidth = 0;
    // The report's statement and its values.
    QString Sql;
    QList<Variant> Values;
    bool Captured = false;
};

// Lines by zone and customer, units and amount totalled per customer, per
// zone and at the end.
class TqrBenchVentas : public TkxQueryLineReport {
public:
    TqrBenchVentas(TkxConnection* conn) : TkxQueryLineReport(nullptr)
    {
        GetSources().Add(CreateDataComponent<TdcBenchLineasVenta>(this, conn));
        for (const char* f : {"Linea", "Zona", "Cliente", "Articulo"}) DesignColumns.Add(QString::fromLatin1(f), kTable);
        DesignColumns.Add(QStringLiteral("Unidades"), kTable)->Total = true;
        DesignColumns.Add(QStringLiteral("Importe"), kTable)->Total = true;
        GroupBy.Add(kTable, QStringLiteral("Zona"));
        GroupByShow.Add(kTable, QStringLiteral("Zona"));
        GroupBy2.Add(kTable, QStringLiteral("Cliente"));
        GroupByShow2.Add(kTable, QStringLiteral("Cliente"));
        for (const char* f : {"Zona", "Cliente", "Linea"}) GetOrder().Add(kTable, QString::fromLatin1(f));
        DesignTitle = QStringList{QStringLiteral("Ventas por zona y cliente")};
    }
    // When set, the next run fills it (the run pays for that; no timed run does).
    TLayout* Capture = nullptr;

protected:
    void AfterOpenQuery(TkxQueryMaker* maker) override
    {
        if (!Capture) return;
        TkxQuery* q = maker->GetQuery();
        Capture->Sql = q->SQLText();
        Capture->Values = kxBenchRaw::ValuesOf(*q);
    }
    void BeforeGenerate(TLineReport* e) override
    {
        if (!Capture) return;
        TLayout* layout = Capture;
        auto previous = e->OnFillColumns;
        e->OnFillColumns = [layout, e, previous](TCustomLineReport* r) {
            if (previous) previous(r);
            if (!layout->Captured) Take(*layout, *e);
        };
    }

private:
    static TLayout::Band BandOf(const TLineReportBand& b)
    {
        return {b.Font(), b.Alignment, b.MarginLinesTop, b.MarginLinesBottom, b.UnderlineStyle, b.UnderlinePos, b.ShowCount, b.Caption};
    }
    static void Take(TLayout& l, TLineReport& e)
    {
        l.Captured = true;
        l.Font = e.Font;
        l.TitleFont = e.FontTitleCols;
        l.MarginLeft = e.PrinterSettings.EffectiveMarginLeft();
        for (auto& t : e.Titles())
            if (t->Visible) l.Titles.push_back({t->Caption, t->Alignment, t->Font(), t->ShowDate, t->ShowPageNumber});
        for (TLineReportCol* c : e.VisibleColumns())
            l.Columns.push_back({c->Title().Caption(), c->Title().Font(), c->Font(), c->Title().Alignment(), c->Alignment(), c->Width(),
                                 c->ContentsType(), c->EffectiveFormat(), c->EffectiveSummaryFormat(),
                                 c->Summary != TLineSummaryOperation::soNone});
        // The bands in the order the report makes them: zone, its total,
        // customer, its total, the end total.
        const auto& b = e.Bands();
        l.Zone = BandOf(*b.at(0));
        l.ZoneTotal = BandOf(*b.at(1));
        l.Customer = BandOf(*b.at(2));
        l.CustomerTotal = BandOf(*b.at(3));
        l.End = BandOf(*b.at(4));
        l.TotalWidth = e.TotalWidth();
        l.LeadingWidth = e.LeadingWidth();
    }
};

// Ten zones, 200 customers spread over them, 50 articles.
TBenchDatabase& Database(TkxBackend backend)
{
    static std::map<int, std::unique_ptr<TBenchDatabase>> dbs;
    auto& db = dbs[int(backend)];
    if (db) return *db;
    db = std::make_unique<TBenchDatabase>();
    try {
        auto d = OpenEmptyBenchDatabase(*db, backend, QStringLiteral("listreport"));
        for (const QString& s : CreateTableStatements(d->Dialect(), LineasTable())) d->ExecScript(s);
        const QString values = QStringLiteral(
            "1, x, 'Zona ' || (x % 10), 'Cliente ' || (x % 200), 'ART' || (x % 50), 1 + x % 7, %1");
        QString select;
        if (backend == TkxBackend::PostgreSQL)
            select = QStringLiteral("SELECT ") + values.arg(QStringLiteral("((x % 1000) + 0.25)::numeric(18,4)")) +
                     QStringLiteral(" FROM generate_series(1, %1) AS x").arg(kRows);
        else
            select = QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) SELECT ")
                         .arg(kRows) +
                     values.arg(QStringLiteral("((x % 1000) * 10000 + 2500)")) + QStringLiteral(" FROM c");
        d->Begin();
        d->ExecScript(QStringLiteral("INSERT INTO %1 (Empresa, Linea, Zona, Cliente, Articulo, Unidades, Importe) ").arg(kTable) +
                      select);
        d->Commit();
        d->ExecScript(QStringLiteral("ANALYZE %1").arg(kTable));
        ConnectBenchDatabase(*db);
    } catch (const std::exception& e) {
        db->error = std::string("no database: ") + e.what();
    }
    return *db;
}

// ---------------------------------------------------------------------------
// The direct side

// One row of the report's statement: Linea, Zona, Cliente, Articulo,
// Unidades, Importe.
struct TRow {
    int Linea;
    QString Zona, Cliente, Articulo;
    int Unidades;
    Money Importe;
};

// The report's statement, read straight from the client library. Its
// columns are the report's: Linea, Zona, Cliente, Articulo, Unidades,
// Importe (the pages compared once show it).
class RawRows {
public:
    RawRows(TBenchDatabase& db, const TLayout& layout)
        : m_statement(db.params.Backend, db.params.Backend == TkxBackend::SQLite ? db.params.Database : db.params.Schema, layout.Sql,
                      layout.Values)
    {
    }
    void Read(std::vector<TRow>& rows)
    {
        rows.clear();
        const kxBenchRaw::TRawStatement& s = m_statement;
        m_statement.Run([&] { rows.push_back({int(s.Int(0)), s.Text(1), s.Text(2), s.Text(3), int(s.Int(4)), s.Amount(5)}); });
    }

private:
    kxBenchRaw::TRawStatement m_statement;
};

using kxReportsQt::HAlign;
using kxReportsQt::ToQColor;
using kxReportsQt::ToQFont;

// The pages drawn by hand: a page writer as plain as it gets (600 dpi, A4,
// lengths in 1/96 inch scaled), the lines put where the report puts them.
class DirectPages {
public:
    DirectPages(const TLayout& l, const QString& file) : m_l(l), m_writer(file)
    {
        m_writer.setResolution(600);
        m_writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        m_writer.setTitle(QStringLiteral("Ventas por zona y cliente"));
        m_writer.setCreator(QCoreApplication::applicationName());
        m_p.begin(&m_writer);
        m_bottom = m_writer.height() - Scale(20);
        m_date = kxDateNow();
        StartPage();
    }
    int Pages() const { return m_page; }

    void Detail(const TRow& r)
    {
        NewLine();
        ++m_detailLinesOnPage;
        const QString texts[] = {FormatFloat(m_l.Columns[0].Format, r.Linea),   r.Zona, r.Cliente, r.Articulo,
                                 FormatFloat(m_l.Columns[4].Format, r.Unidades), MoneyText(m_l.Columns[5].Format, r.Importe)};
        int x = Scale(m_l.MarginLeft);
        for (size_t c = 0; c < m_l.Columns.size(); ++c) {
            const TLayout::Column& col = m_l.Columns[c];
            Cell(col, x, texts[c]);
            x += Scale(col.Width);
        }
    }
    // A group line (zone or customer) with its text.
    void Group(const TLayout::Band& b, const QString& text)
    {
        Margin(b.MarginTop);
        NewLine();
        BandText(b, text, std::max(Scale(m_l.TotalWidth), 0));
        Margin(b.MarginBottom, false);
    }
    // A total line: its caption and the two totals.
    void Total(const TLayout::Band& b, const QString& caption, int64_t units, Money amount)
    {
        Margin(b.MarginTop);
        NewLine();
        BandText(b, caption, Scale(m_l.LeadingWidth));
        SetFont(m_l.Font);
        int x = Scale(m_l.MarginLeft);
        for (size_t c = 0; c < m_l.Columns.size(); ++c) {
            const TLayout::Column& col = m_l.Columns[c];
            if (col.Total) {
                Cell(col, x, c == 4 ? FormatFloat(col.SummaryFormat, double(units)) : MoneyText(col.SummaryFormat, amount));
                if (b.Underline == TReportEngineUnderlineStyle::usTotal) {
                    m_p.setPen(QPen(ToQColor(m_font.Color), Scale(1)));
                    const int y = b.UnderlinePos == TReportEngineUnderlinePos::upBottom ? m_y + m_lh - 1 : m_y;
                    m_p.drawLine(x + Scale(5), y, x + Scale(col.Width) - 1, y);
                }
            }
            x += Scale(col.Width);
        }
        Margin(b.MarginBottom, false);
    }
    void End() { m_p.end(); }

private:
    static int Scale(int units) { return int((int64_t(units) * 600 + 48) / 96); }
    static QString MoneyText(const QString& format, Money m) { return FormatFloat(format, m.ToDouble()); }

    void SetFont(const TReportFont& f)
    {
        if (m_lh != 0 && f == m_font) return;
        m_font = f;
        m_p.setFont(ToQFont(f));
        m_lh = QFontMetrics(m_p.font(), &m_writer).height() + Scale(1);
    }
    void NewLine()
    {
        if (m_first) {
            m_first = false;
            return;
        }
        m_y += m_lh;
        if (m_y > m_bottom) {
            const TReportFont font = m_font;
            m_writer.newPage();
            StartPage();
            SetFont(font);
            NewLine();
        }
    }
    // Blank lines before or after a band; the first one before a band is
    // left out at the top of a page.
    void Margin(int lines, bool before = true)
    {
        for (int i = 0; i < lines; ++i) {
            if (before && i == 0 && m_detailLinesOnPage == 0) continue;
            NewLine();
        }
    }
    void Text(QRect rect, TReportAlignment a, const QString& text, int indent = 0, int top = 0)
    {
        if (text.isEmpty()) return;
        m_p.setPen(ToQColor(m_font.Color));
        if (a == TReportAlignment::Left) rect.setLeft(rect.left() + indent);
        else if (a == TReportAlignment::Right) rect.setRight(rect.right() - indent);
        rect.setTop(rect.top() + top);
        m_p.drawText(rect, int(HAlign(a) | Qt::AlignTop | Qt::TextSingleLine | Qt::TextDontClip), text);
    }
    void Cell(const TLayout::Column& col, int x, const QString& text)
    {
        SetFont(col.Font);
        Text(QRect(x, m_y, Scale(col.Width), m_lh), col.Alignment, text, Scale(3), Scale(1));
        SetFont(m_l.Font);
    }
    void BandText(const TLayout::Band& b, const QString& text, int width)
    {
        SetFont(b.Font);
        Text(QRect(Scale(m_l.MarginLeft), m_y, width, m_lh), b.Alignment, text, 0, Scale(1));
        SetFont(m_l.Font);
    }
    void StartPage()
    {
        m_first = true;
        ++m_page;
        m_y = Scale(20);
        m_detailLinesOnPage = 0;
        m_lh = 0;
        SetFont(m_l.Font);
        // The titles: caption, and on the right the date and page.
        for (const TLayout::Title& t : m_l.Titles) {
            SetFont(t.Font);
            NewLine();
            const QRect r(QPoint(Scale(m_l.MarginLeft), m_y), QPoint(m_writer.width() - 1, m_y + m_lh - 1));
            Text(r, t.Alignment, t.Caption);
            QString right;
            if (t.ShowDate) right = m_date;
            if (t.ShowPageNumber) right += QStringLiteral("  Pág: ") + QString::number(m_page);
            if (!right.isEmpty()) Text(r, TReportAlignment::Right, right + QStringLiteral("   "));
        }
        SetFont(m_l.Font);
        NewLine();
        // The column titles, underlined.
        SetFont(m_l.TitleFont);
        NewLine();
        int x = Scale(m_l.MarginLeft);
        for (const TLayout::Column& c : m_l.Columns) {
            SetFont(c.TitleFont);
            const QRect box(QPoint(x + Scale(2), m_y), QPoint(x + Scale(c.Width - 2), m_y + 2 * m_lh));
            m_p.setPen(ToQColor(m_font.Color));
            QRect text = box;
            text.setBottom(text.bottom() - 2);
            m_p.drawText(text, int(HAlign(c.TitleAlignment) | Qt::AlignBottom | Qt::TextDontClip), c.Caption);
            m_p.setPen(QPen(ToQColor(m_font.Color), Scale(1)));
            m_p.drawLine(box.left(), box.bottom(), box.right(), box.bottom());
            x += Scale(c.Width);
        }
        NewLine();
        SetFont(m_l.Font);
        NewLine();
    }

    static QString kxDateNow()
    {
        return QDateTime::currentDateTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
    }

    const TLayout& m_l;
    QPdfWriter m_writer;
    QPainter m_p;
    TReportFont m_font;
    int m_lh = 0, m_y = 0, m_bottom = 0, m_page = 0, m_detailLinesOnPage = 0;
    bool m_first = true;
    QString m_date;
};

// The rows to pages: group changes, totals and lines as the report has them.
int DirectPdf(const TLayout& l, const std::vector<TRow>& rows, const QString& file)
{
    DirectPages pages(l, file);
    const TRow* previous = nullptr;
    int64_t customerUnits = 0, zoneUnits = 0, allUnits = 0, customerLines = 0, zoneLines = 0;
    Money customerAmount, zoneAmount, allAmount;
    QString zone, customer;
    int groupChanges = 0;
    auto dots = [](bool zoneLevel) {
        return zoneLevel ? QString(8, u' ') + QString(50, u'.') : QString(14, u' ') + QString(20, u'.');
    };
    auto customerTotal = [&] {
        QString caption = QStringLiteral("  ") + customer;
        if (l.CustomerTotal.ShowCount) caption += QStringLiteral(" (%1)").arg(customerLines);
        pages.Total(l.CustomerTotal, caption + QStringLiteral("  ") + dots(false), customerUnits, customerAmount);
        customerUnits = 0, customerAmount = Money(), customerLines = 0;
    };
    auto zoneTotal = [&] {
        QString caption = QStringLiteral("  ") + zone;
        if (l.ZoneTotal.ShowCount) caption += QStringLiteral(" (%1)").arg(zoneLines);
        pages.Total(l.ZoneTotal, caption + QStringLiteral("  ") + dots(true), zoneUnits, zoneAmount);
        zoneUnits = 0, zoneAmount = Money(), zoneLines = 0;
    };
    for (const TRow& r : rows) {
        const bool zoneChange = !previous || r.Zona.compare(zone, Qt::CaseInsensitive) != 0;
        const bool customerChange = zoneChange || r.Cliente.compare(customer, Qt::CaseInsensitive) != 0;
        if (customerChange) {
            ++groupChanges;
            if (previous) customerTotal();
            if (previous && zoneChange) zoneTotal();
            if (zoneChange) {
                zone = r.Zona;
                pages.Group(l.Zone, zone);
            }
            customer = r.Cliente;
            pages.Group(l.Customer, customer);
        }
        pages.Detail(r);
        ++customerLines, ++zoneLines;
        customerUnits += r.Unidades, zoneUnits += r.Unidades, allUnits += r.Unidades;
        customerAmount += r.Importe, zoneAmount += r.Importe, allAmount += r.Importe;
        previous = &r;
    }
    if (previous) {
        customerTotal();
        zoneTotal();
    }
    if (groupChanges != 1) {
        QString caption = l.End.Caption;
        if (l.End.ShowCount) caption += QStringLiteral(" (%1)").arg(rows.size());
        pages.Total(l.End, caption, allUnits, allAmount);
    }
    pages.End();
    return pages.Pages();
}

// ---------------------------------------------------------------------------
// Checks

int PdfPageCount(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray bytes = f.readAll();
    int count = 0;
    for (qsizetype at = bytes.indexOf("/Type /Page"); at >= 0; at = bytes.indexOf("/Type /Page", at + 1))
        if (at + 11 < bytes.size() && bytes[at + 11] != 's') ++count;
    return count;
}

// The text of some pages as pdftotext lays it out, the lines with the date
// (the minute may differ) left out; empty when the tool is not installed.
QString PdfText(const QString& file, int first, int last)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty()) return {};
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(first), QStringLiteral("-l"), QString::number(last),
                   file, QStringLiteral("-")});
    p.waitForFinished(120000);
    QStringList lines = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n');
    lines.removeIf([](const QString& line) { return line.contains(QStringLiteral("Pág:")); });
    return lines.join(u'\n');
}

// "" when both PDFs have the same pages, else what differs.
std::string SamePages(const QString& report, const QString& direct)
{
    const int a = PdfPageCount(report), b = PdfPageCount(direct);
    if (a != b || a <= 0) return "page counts differ: " + std::to_string(a) + " / " + std::to_string(b);
    for (int page : {1, a / 2, a}) {
        if (PdfText(report, page, page) != PdfText(direct, page, page)) return "the text of page " + std::to_string(page) + " differs";
    }
    return {};
}

// The layout and statement of a report run, taken once.
const TLayout& LayoutOf(TBenchDatabase& db, TkxBackend backend)
{
    static std::map<int, TLayout> layouts;
    TLayout& l = layouts[int(backend)];
    if (l.Captured) return l;
    TqrBenchVentas report(db.conn.get());
    report.Output = TkxLineReportOutput::lroPDF;
    report.ExportFileName = BenchFolder().filePath(QStringLiteral("layout.pdf"));
    report.Capture = &l;
    report.Execute();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return l;
}

void Pdf(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    const TLayout& layout = LayoutOf(db, backend);
    if (!layout.Captured || layout.Columns.size() != 6) return state.SkipWithError("the report's layout was not taken");
    TqrBenchVentas report(db.conn.get());
    report.Output = TkxLineReportOutput::lroPDF;
    report.ExportFileName = BenchFolder().filePath(QStringLiteral("report.pdf"));
    const QString directFile = BenchFolder().filePath(QStringLiteral("direct.pdf"));
    RawRows raw(db, layout);
    std::vector<TRow> rows;
    auto direct = [&] {
        raw.Read(rows);
        DirectPdf(layout, rows, directFile);
    };
    auto engine = [&] {
        report.Execute();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };
    direct();
    engine();
    if (rows.size() != size_t(kRows)) return state.SkipWithError("the statement read other rows");
    const std::string differs = SamePages(report.ExportFileName, directFile);
    if (!differs.empty()) return state.SkipWithError(("the pages differ: " + differs).c_str());
    RunAlternating(state, TimedSide("direct", direct), TimedSide("report", engine), false);
    state.counters["pages"] = PdfPageCount(directFile);
}

void Xlsx(benchmark::State& state, TkxBackend backend)
{
    TBenchDatabase& db = Database(backend);
    if (!db.error.empty()) return state.SkipWithError(db.error.c_str());
    TqrBenchVentas query(db.conn.get());
    query.Output = TkxLineReportOutput::lroOwner;
    TqrBenchVentas report(db.conn.get());
    report.Output = TkxLineReportOutput::lroExcel;
    report.ExportFileName = BenchFolder().filePath(QStringLiteral("ventas.xlsx"));
    int64_t rows = 0;
    RunAlternating(state, TimedSide("query",
                                    [&] {
                                        query.Execute();
                                        TkxQuery* q = query.QueryMaker()->GetQuery();
                                        rows = 0;
                                        for (q->First(); !q->Eof(); q->Next()) ++rows;
                                        query.QueryMaker()->Close();
                                    }),
                   TimedSide("report", [&] {
                       report.Execute();
                       QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                   }));
    if (rows != kRows) return state.SkipWithError("wrong row count");
    state.counters["bytes"] = double(QFileInfo(report.ExportFileName).size());
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    InitTimeZone();
    InitMemoryAllocator();
    QApplication app(argc, argv);
    FrameworkReportsUiLibrary().Register();
    SetPdfOpenHandler(nullptr);
    Session().CurrentCompany = 1;
    Session().CurrentCompanyName = QStringLiteral("Empresa de pruebas");
    for (int a = 1; a < argc; ++a)
        if (std::strncmp(argv[a], "--pdf=", 6) == 0) {
            const QDir folder(QString::fromLocal8Bit(argv[a] + 6));
            TBenchDatabase& db = Database(TkxBackend::SQLite);
            const TLayout& layout = LayoutOf(db, TkxBackend::SQLite);
            TqrBenchVentas report(db.conn.get());
            report.Output = TkxLineReportOutput::lroPDF;
            report.ExportFileName = folder.filePath(QStringLiteral("report.pdf"));
            report.Execute();
            RawRows raw(db, layout);
            std::vector<TRow> rows;
            raw.Read(rows);
            DirectPdf(layout, rows, folder.filePath(QStringLiteral("direct.pdf")));
            const std::string differs = SamePages(report.ExportFileName, folder.filePath(QStringLiteral("direct.pdf")));
            std::printf("%s\n", differs.empty() ? "same pages" : differs.c_str());
            return 0;
        }
    for (TkxBackend backend : {TkxBackend::SQLite, TkxBackend::PostgreSQL}) {
        if (backend == TkxBackend::PostgreSQL && !HasPostgreSQL()) continue;
        const std::string b = backend == TkxBackend::SQLite ? "sqlite" : "postgresql";
        benchmark::RegisterBenchmark(("pdf/" + b).c_str(), Pdf, backend)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(4))->UseManualTime();
        benchmark::RegisterBenchmark(("xlsx/" + b).c_str(), Xlsx, backend)->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(4))->UseManualTime();
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    ::benchmark::Shutdown();
    return BenchExitCode();
}
