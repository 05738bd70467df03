// The line-report engine against the same output written directly: 100,000
// detail lines in two group levels (zone, customer) with sums at each level
// and an end total, each case's sides timed in turn in one run
// (kxBenchAlternate.h):
// - pdf: "direct", QPdfWriter with the same page header (title, page
//   number, column titles and their underline) on every page and the same
//   lines at the same places; "engine", TLineReport fed by events from the
//   same rows, with its page writer and its progress window (offscreen).
// - xlsx: "direct", libxlsxwriter in constant-memory mode with the same
//   cells, title rows, column widths and title formats; "engine", the same
//   report to its workbook.
// - text: the engine to a text file, alone.
// The input rows are built before the clock; both sides walk the same rows,
// detect the same group changes, format the same amounts and write the
// same lines.
//
//   bench_linereport                      the benchmarks
//   bench_linereport --peak-pdf=1000000   one engine run of that many lines to
//                                         PDF, then the process's peak memory
#include "framework/data/kxUtils.h"
#include "framework/reports/ReportEngine.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include "kxBenchSmoke.h"
#include "kxBenchAlternate.h"

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <xlsxwriter.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// One input line. Neighbouring rows with the same zone and customer form a group, so both sides
// depend on the order of the rows and neither sorts them.
struct TRow {
    QString Zona, Cliente, Articulo;
    Money Importe;
    int Unidades;
};

// Ten zones, each of 100 customers, lines of one customer together.
const std::vector<TRow>& Rows(int count)
{
    // One cached set for the whole process. A call with another count refills the same vector,
    // which invalidates references into the earlier rows, so a run has to keep to a single count.
    static std::vector<TRow> rows;
    if (static_cast<int>(rows.size()) != count) {
        rows.clear();
        rows.reserve(count);
        for (int i = 0; i < count; ++i) {
            const int customer = i / 10;
            rows.push_back({QStringLiteral("Zona %1").arg(customer / 100 % 10 + 1, 2, 10, QChar(u'0')),
                            QStringLiteral("Cliente %1").arg(customer, 6, 10, QChar(u'0')),
                            QStringLiteral("Artículo %1").arg(i % 97), Money::FromUnits(1000 + (i * 37) % 900000),
                            1 + i % 12});
        }
    }
    return rows;
}

QString TempPath(const char* name)
{
    // Created on the first call and removed with its files when the process exits, so file sizes
    // must be read before then. The same name gives the same path each time, and a later run
    // overwrites the earlier file.
    static QTemporaryDir dir;
    return dir.filePath(QString::fromLatin1(name));
}

// The engine set up over the rows: three columns, zone and customer
// groups with footers, an end total.
void SetUpReport(TLineReport& r, const std::vector<TRow>& rows, size_t& i)
{
    r.ExportFileSettings.AskFileName = false;
    r.ReportTitle = QStringLiteral("Ventas");
    TLineReportTitle* t = r.AddTitle();
    t->Caption = QStringLiteral("Ventas por zona y cliente");
    t->ShowPageNumber = true;
    TLineReportCol* art = r.AddColumn();
    art->Name = QStringLiteral("Articulo");
    art->Title().SetCaption(QStringLiteral("Artículo"));
    art->SetWidth(220);
    TLineReportCol* uds = r.AddColumn();
    uds->Name = QStringLiteral("Unidades");
    uds->Title().SetCaption(QStringLiteral("Unidades"));
    uds->SetContentsType(TLineContentsType::ctInteger);
    uds->SetAlignment(TReportAlignment::Right);
    uds->SetWidth(90);
    uds->Summary = TLineSummaryOperation::soSum;
    TLineReportCol* imp = r.AddColumn();
    imp->Name = QStringLiteral("Importe");
    imp->Title().SetCaption(QStringLiteral("Importe"));
    imp->SetContentsType(TLineContentsType::ctCurrency);
    imp->SetAlignment(TReportAlignment::Right);
    imp->SetWidth(110);
    imp->Summary = TLineSummaryOperation::soSum;
    struct TLevel {
        const char* header;
        const char* footer;
        TLineSummaryLevel level;
        bool zone;
    };
    // The outer group comes first. Each pass adds a header band and its footer, tied together only
    // by the footer's name, so FooterBand and the footer's Name must stay equal.
    for (const TLevel& l : {TLevel{"GZona", "FZona", TLineSummaryLevel::sl1, true},
                            TLevel{"GCliente", "FCliente", TLineSummaryLevel::sl2, false}}) {
        TLineReportBand* h = r.AddBand();
        h->Name = QString::fromLatin1(l.header);
        h->FooterBand = QString::fromLatin1(l.footer);
        // Copied because l refers to an element of the temporary list, which is gone once the loop
        // ends, while the callbacks run later, from Generate.
        const bool zone = l.zone;
        h->OnGetGroupByExpression = [&rows, &i, zone](TCustomLineReport*, QString& key) {
            key = zone ? rows[i].Zona : rows[i].Cliente;
        };
        h->OnFillBand = [&rows, &i, zone](TLineReportBand*, QString& text) {
            text = zone ? rows[i].Zona : rows[i].Cliente;
        };
        TLineReportBand* f = r.AddBand();
        f->Name = QString::fromLatin1(l.footer);
        f->SetStyle(TLineBandStyle::bsSummary);
        f->SummaryLevel = l.level;
        f->Caption = zone ? QStringLiteral("Total zona") : QStringLiteral("Total cliente");
    }
    TLineReportBand* end = r.AddBand();
    end->Caption = QStringLiteral("TOTALES");
    end->SetStyle(TLineBandStyle::bsSummaryEndReport);
    end->ShowCount = false;
    // The callbacks share i as the cursor: this one tests it, OnDataGoNext alone moves it, and the
    // others read the row it points at. They hold rows and i by reference, so both must outlive
    // the report's run. With no rows the first test already answers done.
    r.OnDataQueryEnd = [&rows, &i](TCustomLineReport*, bool& done) { done = i >= rows.size(); };
    r.OnDataGoNext = [&i](TCustomLineReport*) { ++i; };
    // The column pointers are captured by value, since the local variables holding them end with
    // this function.
    r.OnFillColumns = [&rows, &i, art, uds, imp](TCustomLineReport*) {
        const TRow& row = rows[i];
        art->SetAsString(row.Articulo);
        uds->SetAsInteger(row.Unidades);
        imp->SetAsCurrency(row.Importe);
    };
}

void RunEngine(TLineReportOutput output, const QString& file, int count)
{
    const std::vector<TRow>& rows = Rows(count);
    // Declared before the report because its callbacks refer to it, and starting from zero on each
    // run. The report is also built anew each time, so its set-up counts in the engine's time.
    size_t i = 0;
    TLineReport r;
    SetUpReport(r, rows, i);
    r.ExportFileSettings.SetFileName(file);
    r.SetOutput(output);
    r.Generate();
}

// --- the direct side: the same lines, group changes and sums by hand

struct TDirectLine {
    int kind; // 0 detail, 2 band
    QString text;
    // False for the group headings, which carry text only; details and totals set it and fill both
    // figures.
    bool values = false;
    int64_t uds = 0;
    Money imp;
};

// Hands each output line to out in print order, holding only running sums. 100,000 rows give
// 100,000 details, 10,000 customer groups and 100 zone groups with a heading and a total each, and
// the end total: 120,201 lines.
template <class Emit>
void WalkLines(const std::vector<TRow>& rows, Emit out)
{
    QString zona, cliente;
    Money sumZona, sumCli, sumAll;
    int64_t udsZona = 0, udsCli = 0, udsAll = 0;
    bool first = true;
    auto footer = [&](const QString& caption, int64_t uds, Money imp) {
        out(TDirectLine{2, caption, true, uds, imp});
    };
    for (const TRow& r : rows) {
        const bool zoneChange = first || r.Zona != zona;
        // A new zone always closes the customer too, whatever the customer's text, so no customer
        // total spans two zones.
        const bool cliChange = zoneChange || r.Cliente != cliente;
        // Totals go out from the inner level to the outer, and before the new headings. Only the
        // level being closed is reset; the outer sums run on. The first row has no group to close.
        if (!first && cliChange) {
            footer(QStringLiteral("Total cliente"), udsCli, sumCli);
            udsCli = 0;
            sumCli = Money();
        }
        if (!first && zoneChange) {
            footer(QStringLiteral("Total zona"), udsZona, sumZona);
            udsZona = 0;
            sumZona = Money();
        }
        if (zoneChange) out(TDirectLine{2, r.Zona, false, 0, Money()});
        if (cliChange) out(TDirectLine{2, r.Cliente, false, 0, Money()});
        zona = r.Zona;
        cliente = r.Cliente;
        first = false;
        udsZona += r.Unidades, udsCli += r.Unidades, udsAll += r.Unidades;
        sumZona += r.Importe, sumCli += r.Importe, sumAll += r.Importe;
        out(TDirectLine{0, r.Articulo, true, r.Unidades, r.Importe});
    }
    // No later row triggers the last groups' totals, so they are written here. With no rows at all
    // these three lines still come out, with zero sums.
    footer(QStringLiteral("Total cliente"), udsCli, sumCli);
    footer(QStringLiteral("Total zona"), udsZona, sumZona);
    footer(QStringLiteral("TOTALES"), udsAll, sumAll);
}

// TextDontClip lets a text wider than its column run on past the rectangle instead of being cut.
constexpr int kLeft = Qt::AlignLeft | Qt::TextSingleLine | Qt::TextDontClip;
constexpr int kRight = Qt::AlignRight | Qt::TextSingleLine | Qt::TextDontClip;

void DirectPdf(const QString& file, int count)
{
    QPdfWriter writer(file);
    // Set before anything is measured: the line height and the page's width and height below are
    // in dots of this resolution.
    writer.setResolution(600);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
    QPainter p(&writer);
    QFont font(QStringLiteral("Verdana"));
    font.setPointSize(8);
    QFont bold = font;
    bold.setBold(true);
    // From 96 units an inch to 600 dots an inch. Multiplying first keeps the fraction: 220 becomes
    // 1375, where 600 / 96 taken first would give 6 and 1320. The remainder is dropped, so 90
    // becomes 562.
    const auto scale = [](int u) { return u * 600 / 96; };
    p.setFont(font);
    // Measured against the writer, since metrics for the screen would give a height in screen
    // pixels, far too small at 600 dots an inch.
    const int lh = QFontMetrics(font, &writer).height() + scale(1);
    const int left = scale(15), top = scale(20), bottom = writer.height() - scale(20);
    int y = top, page = 1;
    const int w0 = scale(220), w1 = scale(90), w2 = scale(110);
    // Starts a page: sets y back to the top, draws the titles and leaves y five line heights
    // lower, one line below the rule. It must end on the normal font, because the lines drawn
    // afterwards set none.
    auto header = [&] {
        y = top;
        p.setFont(font);
        p.drawText(QRect(left, y, scale(420), lh), kLeft, QStringLiteral("Ventas por zona y cliente"));
        p.drawText(QRect(left, y, writer.width() - left, lh), kRight, QStringLiteral("  Pág: %1   ").arg(page));
        y += 2 * lh;
        p.setFont(bold);
        p.drawText(QRect(left, y, w0, 2 * lh), Qt::AlignLeft | Qt::AlignBottom, QStringLiteral("Artículo"));
        p.drawText(QRect(left + w0, y, w1, 2 * lh), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Unidades"));
        p.drawText(QRect(left + w0 + w1, y, w2, 2 * lh), Qt::AlignRight | Qt::AlignBottom, QStringLiteral("Importe"));
        p.drawLine(left, y + 2 * lh, left + w0 + w1 + w2, y + 2 * lh);
        p.setFont(font);
        y += 3 * lh;
    };
    // The first page needs its header by hand; the walk below draws one only when a page is full.
    header();
    WalkLines(Rows(count), [&](const TDirectLine& l) {
        // Tests the top of the line about to be drawn, so the last line on a page may reach into
        // the bottom margin. The page number goes up before header() reads it.
        if (y > bottom) {
            writer.newPage();
            ++page;
            header();
        }
        p.drawText(QRect(left, y, w0, lh), kLeft, l.text);
        if (l.values) {
            p.drawText(QRect(left + w0, y, w1, lh), kRight, QString::number(l.uds));
            p.drawText(QRect(left + w0 + w1, y, w2, lh), kRight, l.imp.Format(2, true));
        }
        y += lh;
    });
    // Ending the painter completes the PDF, which keeps that work inside the timed call.
    p.end();
}

void DirectXlsx(const QString& file, int count)
{
    lxw_workbook_options options{};
    // In this mode the library keeps only the current row and flushes it when a later one begins,
    // so cells must be written in row order. That is why row only ever increases here.
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
    const QByteArray path = QFile::encodeName(file);
    lxw_workbook* wb = workbook_new_opt(path.constData(), &options);
    lxw_worksheet* ws = workbook_add_worksheet(wb, nullptr);
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format* title = workbook_add_format(wb);
    format_set_bold(title);
    format_set_text_wrap(title);
    format_set_bottom(title, LXW_BORDER_THIN);
    // Rows count from zero: the report title goes on row 1, row 2 stays empty and the column
    // titles stand on row 3.
    int row = 1;
    worksheet_write_string(ws, row++, 0, "Ventas por zona y cliente", nullptr);
    ++row;
    worksheet_set_row_pixels(ws, row, 40, nullptr);
    worksheet_set_column_pixels(ws, 0, 0, 220, nullptr);
    worksheet_set_column_pixels(ws, 1, 1, 90, nullptr);
    worksheet_set_column_pixels(ws, 2, 2, 110, nullptr);
    worksheet_write_string(ws, row, 0, "Artículo", title);
    worksheet_write_string(ws, row, 1, "Unidades", title);
    worksheet_write_string(ws, row, 2, "Importe", title);
    const std::vector<TRow>& rows = Rows(count);
    WalkLines(rows, [&](const TDirectLine& l) {
        ++row;
        // Leaves an empty row above each band. The first zone heading lands on row 5, its customer
        // on row 7 and the first detail on row 8. 100,000 lines end at row 140,405, well within a
        // sheet's 1,048,576.
        if (l.kind == 2) ++row;
        const QByteArray text = l.text.toUtf8();
        worksheet_write_string(ws, row, 0, text.constData(), l.kind == 2 ? bold : nullptr);
        if (l.values) {
            worksheet_write_number(ws, row, 1, static_cast<double>(l.uds), nullptr);
            worksheet_write_number(ws, row, 2, l.imp.ToDouble(), nullptr);
        }
    });
    // Assembles and writes the file, then frees the workbook with its sheet and formats, so none
    // of them may be used afterwards.
    workbook_close(wb);
}

void Pdf(benchmark::State& state)
{
    // Fills the cache before timing. The count must match the one in both lambdas, or the rows
    // would be rebuilt inside the clock.
    Rows(100000);
    RunAlternating(state, TimedSide("direct", [] { DirectPdf(TempPath("direct.pdf"), 100000); }),
                   TimedSide("engine", [] { RunEngine(TLineReportOutput::roPDF, TempPath("engine.pdf"), 100000); }));
    // Sizes of the files left by each side's last run.
    state.counters["engine_bytes"] = static_cast<double>(QFileInfo(TempPath("engine.pdf")).size());
    state.counters["direct_bytes"] = static_cast<double>(QFileInfo(TempPath("direct.pdf")).size());
}

void Xlsx(benchmark::State& state)
{
    Rows(100000);
    RunAlternating(state, TimedSide("direct", [] { DirectXlsx(TempPath("direct.xlsx"), 100000); }),
                   TimedSide("engine", [] { RunEngine(TLineReportOutput::roXLS, TempPath("engine.xlsx"), 100000); }));
}

void Text(benchmark::State& state)
{
    Rows(100000);
    for (auto _ : state) RunEngine(TLineReportOutput::roExport, TempPath("engine.txt"), 100000);
    state.counters["file_bytes"] = static_cast<double>(QFileInfo(TempPath("engine.txt")).size());
}

BENCHMARK(Pdf)->Name("pdf")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6))->UseManualTime();
BENCHMARK(Xlsx)->Name("xlsx")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(6))->UseManualTime();
// Timed by the ordinary state loop, so unlike the two above it must not ask for manual time.
BENCHMARK(Text)->Name("text")->Unit(benchmark::kMillisecond)->Iterations(BenchIterations(3));

// The highest resident size so far, in KiB on Linux. It never goes down, so a run that stays under
// an earlier peak leaves it unchanged.
long PeakKiB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

} // namespace

int main(int argc, char** argv)
{
    InitTimeZone();
    InitMemoryAllocator();
    // A platform given in the environment is kept. It has to be set before QApplication is
    // constructed, which is when Qt loads the platform plugin.
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    FrameworkReportsUiLibrary().Register();
    SetPdfOpenHandler(nullptr);
    // Looked for before the benchmark library parses the arguments, as this option is not one of
    // its own; when found, no benchmark runs.
    for (int a = 1; a < argc; ++a) {
        if (std::strncmp(argv[a], "--peak-pdf=", 11) == 0) {
            // 11 is the length of "--peak-pdf=". Text that is not a number gives 0, and the report
            // then runs over no rows.
            const int lines = std::atoi(argv[a] + 11);
            Rows(lines);
            // Taken once the rows exist, so that their memory is already in the first figure and
            // the rise to the second comes from the engine's run.
            const long before = PeakKiB();
            // An argument after the option names the PDF to keep; otherwise it goes to the
            // temporary directory and disappears at exit.
            const QString file = argc > a + 1 ? QString::fromLocal8Bit(argv[a + 1]) : TempPath("peak.pdf");
            RunEngine(TLineReportOutput::roPDF, file, lines);
            std::printf("lines %d: peak RSS before the run %ld KiB (input rows built), after %ld KiB; PDF %lld bytes\n",
                        lines, before, PeakKiB(), static_cast<long long>(QFileInfo(file).size()));
            return 0;
        }
    }
    BenchInitialize(&argc, argv);
    BenchRunSpecified();
    benchmark::Shutdown();
    return BenchExitCode();
}
