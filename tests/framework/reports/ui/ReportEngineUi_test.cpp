// Printed and PDF output, the progress window and the viewer of the line
// reports, run on the offscreen platform. PDFs are read back with pdftotext.
#include "framework/data/kxSession.h"
#include "framework/reports/LineReportTestData.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineProgressForm.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/kxApplication.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QPrinterInfo>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace linereporttest;

// Runs line reports over made-up sales and checks each output: PDF, text export, the progress
// window and the viewer. A test sets the data, the columns, the file name and the output on a
// report and then calls Generate, which does the whole run before it returns. OnFillColumns is
// called for the lines as they are filled, so the tests use it to look at a run, slow it down or
// cancel it midway. PDFs are judged through external tools, and the viewer through its model, its
// grid and a grab of its pixels. The application object made here is a TkxApplication, which all
// of these tests run under.
std::unique_ptr<QCoreApplication> KxCreateTestApplication(int& argc, char** argv)
{
    return std::make_unique<TkxApplication>(argc, argv);
}

namespace {

// Sales of three zones, n lines each, amounts 1.5, 2.5, ...
std::vector<TSale> ManySales(int perZone)
{
    std::vector<TSale> rows;
    // The rows come zone by zone, so each zone forms one unbroken group. With perZone 60 the
    // amounts run from 1.5 to 60.5 and there are 180 rows.
    for (const char* zona : {"Norte", "Sur", "Este"})
        for (int i = 0; i < perZone; ++i)
            rows.push_back({zona, QStringLiteral("Cliente %1").arg(i + 1), Money::FromDouble(i + 1.5), i, 0, {}});
    return rows;
}

// Six sales whose amounts are negative on the first and the fourth line.
std::vector<TSale> SignedSales()
{
    std::vector<TSale> rows;
    // With alternate shading, the negative first line falls on a shaded stripe and the negative
    // fourth on a white one, so red is tested on both backgrounds.
    const double amounts[] = {-1.5, 2.5, 3.5, -4.5, 5.5, 6.5};
    for (int i = 0; i < 6; ++i)
        rows.push_back({QStringLiteral("Norte"), QStringLiteral("Cliente %1").arg(i + 1), Money::FromDouble(amounts[i]), i, 0, {}});
    return rows;
}

// A pixel drawn in red (text strokes included), not black, grey or white.
bool IsRed(QRgb p)
{
    // Grey, black and white have equal channels and cannot be above 150 and below 110 at once. The
    // wide limits let the softened edges of letters count.
    return qRed(p) > 150 && qGreen(p) < 110 && qBlue(p) < 110;
}

// Runs of consecutive image rows that hold at least minCount pixels
// accepted by match, as [first, last + 1).
template <class Match>
std::vector<std::pair<int, int>> RowRuns(const QImage& image, int minCount, Match match)
{
    std::vector<std::pair<int, int>> runs;
    for (int y = 0; y < image.height(); ++y) {
        int n = 0;
        for (int x = 0; x < image.width(); ++x) n += match(image.pixel(x, y)) ? 1 : 0;
        if (n < minCount) continue;
        // A row extends the last run only when that run ended exactly here. Rows 4, 5 and 7 give
        // [4, 6) and [7, 8).
        if (!runs.empty() && runs.back().second == y) runs.back().second = y + 1;
        else runs.push_back({y, y + 1});
    }
    return runs;
}

// Searches the top-level windows, since the report does not hand its window to the tests. A hidden
// window counts as absent, so nullptr also means it has closed.
TfrmReportEngineReportProgress* ProgressWindow()
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* f = qobject_cast<TfrmReportEngineReportProgress*>(w); f && f->isVisible()) return f;
    return nullptr;
}

class LineReportUi : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        FrameworkReportsUiLibrary().Register();
        SetPdfOpenHandler(nullptr); // no PDF viewer in the tests
        // A run that asked for the file name would wait for an answer nobody gives.
        report.ExportFileSettings.AskFileName = false;
        report.ReportTitle = QStringLiteral("Ventas");
        // Several tests call Generate again over the same data, so a run must leave it open.
        report.CloseDataSetAtEnd = false;
    }
    // The hooks are global, so they are cleared to keep one test from affecting the next.
    void TearDown() override { SetLineReportUiHooks({}); }

    void Configure(int perZone)
    {
        report.SetDataSource(MakeSales(&owner, ManySales(perZone)));
        TLineReportTitle* t = report.AddTitle();
        t->Caption = QStringLiteral("Listado de ventas");
        t->ShowDate = true;
        t->ShowPageNumber = true;
        // A fixed date makes the title predictable: it prints as 07-03-2024.
        report.PrintDate = QDateTime(QDate(2024, 3, 7), QTime(0, 0));
        AddCol(report, "Cliente", "Cliente", 160);
        AddCol(report, "Importe", "Importe", 100, TLineSummaryOperation::soSum)->Title().SetAlignment(
            TReportAlignment::Right);
        AddZonaBands(report);
    }

    // The run to the screen shows its viewer in window, 640 x 420.
    void ShowViewerIn(QWidget& window, TLineReportViewer*& viewer)
    {
        window.resize(640, 420);
        // Both references are used later, during Generate, so the window and the pointer must
        // outlive the run. The pointer stays null until the viewer is really asked for.
        report.OnShowViewer = [&window, &viewer](TCustomLineReport* r) {
            // The window owns the viewer; a test may still delete it earlier, which also takes it
            // out of the window.
            viewer = new TLineReportViewer(&window);
            viewer->setGeometry(0, 0, 640, 420);
            viewer->SetReport(r);
            window.show();
        };
    }

    QTemporaryDir dir;
    QObject owner;
    // Declared after its owner, so the report is destroyed first.
    TLineReport report{&owner};
};

TEST_F(LineReportUi, PdfTextReadBackWithPdftotext)
{
    // 180 detail lines, enough to fill at least three pages.
    Configure(60);
    report.Oblong = true;
    Session().CurrentUserName = QStringLiteral("Ana Pérez");
    const QString path = dir.filePath(QStringLiteral("ventas.pdf"));
    report.ExportFileSettings.SetFileName(path);
    report.SetOutput(TLineReportOutput::roPDF);
    report.Generate();
    ASSERT_TRUE(QFileInfo::exists(path));
    // The -layout option keeps a label and its amount on one text line, which the pattern for the
    // totals needs; "-" sends the text to standard output.
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QStringList pages = text.split(u'\f');
    // pdftotext ends each page with a form feed, so the split leaves an empty piece after the last
    // page.
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_GE(pages.size(), 3) << text.toStdString();
    for (int i = 0; i < pages.size(); ++i) {
        SCOPED_TRACE(i + 1);
        const QString& page = pages[i];
        // Every page starts with the titles and the column titles.
        EXPECT_TRUE(page.contains(QStringLiteral("Listado de ventas")));
        EXPECT_TRUE(page.contains(QStringLiteral("07-03-2024")));
        EXPECT_TRUE(page.contains(QStringLiteral("Pág: %1").arg(i + 1))) << page.toStdString();
        EXPECT_TRUE(page.contains(QStringLiteral("Cliente")));
        EXPECT_TRUE(page.contains(QStringLiteral("Importe")));
    }
    // 1.5 + 2.5 + ... + 60.5 = 1,860 per zone; 5,580 in all.
    const QString all = pages.join(u'\n');
    EXPECT_TRUE(all.contains(QStringLiteral("Cliente 60"))) << all.toStdString();
    EXPECT_TRUE(all.contains(QStringLiteral("60,50")));
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("Norte \\(60\\)"))));
    EXPECT_TRUE(all.contains(QStringLiteral("1.860,00")));
    // The count is 3 x 60 lines. The gap before the amount depends on the layout, so any amount of
    // white space is accepted.
    EXPECT_TRUE(all.contains(QRegularExpression(QStringLiteral("TOTALES \\(180\\)\\s+5\\.580,00"))));
    // The document information: title, author (program and user), keywords.
    const QString meta = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-meta"), path});
    const QString program = QCoreApplication::applicationName();
    EXPECT_TRUE(meta.contains(QStringLiteral("<rdf:li>") + program + QStringLiteral(" - Ana Pérez</rdf:li>")))
        << meta.toStdString();
    EXPECT_TRUE(meta.contains(QStringLiteral(">Ventas - ") + program + u'<'));
    EXPECT_TRUE(meta.contains(QStringLiteral("<pdf:Keywords>Listado</pdf:Keywords>")));
    // Headers of the groups appear in order.
    EXPECT_LT(all.indexOf(QStringLiteral("Norte")), all.indexOf(QStringLiteral("Sur")));
    EXPECT_LT(all.indexOf(QStringLiteral("Sur")), all.indexOf(QStringLiteral("Este")));
}

// An output that cannot be opened says in Spanish what failed: the PDF file
// named, or that no printer is installed (then the screen and PDF remain).
TEST_F(LineReportUi, AnOutputThatCannotOpenSaysWhatFailed)
{
    Configure(2);
    // The two folders are never created, so opening the file must fail.
    const QString missing = dir.filePath(QStringLiteral("no/existe/ventas.pdf"));
    struct Case {
        const char* name;
        TLineReportOutput output;
        QString file;
        QString message;
    };
    const Case cases[] = {
        {"PDF in a missing folder", TLineReportOutput::roPDF, missing,
         QStringLiteral("No se puede crear el archivo PDF \"") + QDir::toNativeSeparators(missing) +
             QStringLiteral("\". Compruebe que la carpeta existe y que puede escribir en ella.")},
        {"printer with none installed", TLineReportOutput::roPrinter, QString(),
         QStringLiteral("No hay ninguna impresora instalada. Puede ver el informe en pantalla o guardarlo en PDF.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The message about printers can only appear on a machine without any, so the case is
        // skipped elsewhere.
        if (c.output == TLineReportOutput::roPrinter && !QPrinterInfo::availablePrinterNames().isEmpty()) continue;
        // The chosen printer is global; cleared so that the run starts without one.
        SelectedPrinterName().clear();
        report.AskPrinterSetup = false;
        report.ExportFileSettings.SetFileName(c.file);
        report.SetOutput(c.output);
        try {
            report.Generate();
            // Reached only if Generate returns normally, when the output should have stopped it
            // with an exception.
            ADD_FAILURE() << "the run went on";
        } catch (const ELineReport& e) {
            EXPECT_EQ(e.Message(), c.message);
        }
        // A failed start must not leave the report marked as running; the next case uses the same
        // object.
        EXPECT_FALSE(report.Generating());
    }
}

TEST_F(LineReportUi, PrintedNegativeAmountsAreRedAndDetailLinesAlternateShading)
{
    // Rendered from the PDF by pdftoppm, not by the report's own painter.
    report.SetDataSource(MakeSales(&owner, SignedSales()));
    AddCol(report, "Cliente", "Cliente", 160);
    // With RedValues at 1, this column prints its negative amounts in red.
    AddCol(report, "Importe", "Importe", 100)->RedValues = 1;
    report.Oblong = true;
    report.OblongColor = 0x99CCFF;
    const QString path = dir.filePath(QStringLiteral("signos.pdf"));
    report.ExportFileSettings.SetFileName(path);
    report.SetOutput(TLineReportOutput::roPDF);
    report.Generate();
    const QString stem = dir.filePath(QStringLiteral("signos"));
    // Draws only page 1 at 192 dots per inch. With -singlefile the image is named after the stem,
    // without a page number.
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), path, stem});
    const QImage page(stem + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    page.save(KxScreenshotPath(QStringLiteral("linereport_signed_pdf.png")));

    // Shading: lines 1, 3 and 5 in the chosen colour, each followed by a
    // white line as high as itself.
    const auto stripes = RowRuns(page, 100, [](QRgb p) {
        return std::abs(qRed(p) - 0x99) <= 3 && std::abs(qGreen(p) - 0xCC) <= 3 && std::abs(qBlue(p) - 0xFF) <= 3;
    });
    ASSERT_EQ(stripes.size(), 3u);
    // The first stripe sets the height the others are measured against.
    const int line = stripes[0].second - stripes[0].first;
    EXPECT_GT(line, 10);
    for (size_t i = 0; i < stripes.size(); ++i) {
        // One pixel of difference is allowed because line edges rarely fall on whole pixels.
        EXPECT_NEAR(stripes[i].second - stripes[i].first, line, 1) << i;
        if (i > 0) {
            EXPECT_NEAR(stripes[i].first - stripes[i - 1].second, line, 1) << "one white line between";
        }
    }

    // Red: the amount of line 1 (inside the first shaded line) and that of
    // line 4 (the white line between the second and third); no other.
    const auto red = RowRuns(page, 1, IsRed);
    // One red pixel is enough for a row to count, so two runs mean exactly two separate blocks of
    // red text.
    ASSERT_EQ(red.size(), 2u);
    EXPECT_GE(red[0].first, stripes[0].first);
    EXPECT_LE(red[0].second, stripes[0].second);
    EXPECT_GE(red[1].first, stripes[1].second);
    EXPECT_LE(red[1].second, stripes[2].first);

    // Without shading nothing is filled in the colour.
    report.Oblong = false;
    // The second run writes over the same PDF, and the tool then replaces the same image.
    report.Generate();
    RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("192"), QStringLiteral("-f"),
                                          QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                          QStringLiteral("-png"), QStringLiteral("-singlefile"), path, stem});
    const QImage plain(stem + QStringLiteral(".png"));
    // A looser test than the one for the stripes: the shading colour, with red 153 and blue 255,
    // would still be caught.
    EXPECT_TRUE(RowRuns(plain, 100, [](QRgb p) { return qBlue(p) > 240 && qRed(p) < 170; }).empty());
    // The red amounts do not depend on the shading.
    EXPECT_EQ(RowRuns(plain, 1, IsRed).size(), 2u);
}

TEST_F(LineReportUi, ForceNewPageStartsEachLaterGroupOnItsOwnPage)
{
    Configure(3);
    // The first band is the header of the zone group, so the break comes before a zone and not
    // before each line.
    report.Bands()[0]->ForceNewPage = true;
    report.Bands()[0]->MarginLinesTop = 1;
    const QString path = dir.filePath(QStringLiteral("groups.pdf"));
    report.ExportFileSettings.SetFileName(path);
    report.SetOutput(TLineReportOutput::roPDF);
    report.Generate();
    const QString text = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    QStringList pages = text.split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    // The first group does not leave an empty page; each later one starts
    // a page of its own.
    ASSERT_EQ(pages.size(), 3) << text.toStdString();
    EXPECT_TRUE(pages[0].contains(QStringLiteral("Norte")));
    EXPECT_FALSE(pages[0].contains(QStringLiteral("Sur")));
    EXPECT_TRUE(pages[1].contains(QStringLiteral("Sur")));
    EXPECT_TRUE(pages[2].contains(QStringLiteral("Este")));
    // The totals, over 3 x 3 lines, follow the last group on its page instead of taking a fourth
    // one.
    EXPECT_TRUE(pages[2].contains(QStringLiteral("TOTALES (9)")));
}

TEST_F(LineReportUi, CancelReachesALongRunThroughTheEventLoop)
{
    // Each line takes a little time; the Cancel button is pressed by a timer,
    // so it works only when the run yields to the event loop on its own.
    report.SetDataSource(MakeSales(&owner, ManySales(20000)));
    AddCol(report, "Cliente", "Cliente", 100);
    report.ExportFileSettings.SetFileName(dir.filePath(QStringLiteral("long.txt")));
    report.SetOutput(TLineReportOutput::roExport);
    report.OnFillColumns = [](TCustomLineReport*) {
        QElapsedTimer t;
        t.start();
        // Waits 0.1 ms per line by spinning, as a sleep this short could last much longer. Over
        // 60,000 lines that makes the 6 s named below.
        while (t.nsecsElapsed() < 100000) {
        }
    };
    // The timer is started before Generate, which blocks this function; it can fire only from
    // inside the run.
    QTimer::singleShot(200, [] {
        if (TfrmReportEngineReportProgress* p = ProgressWindow()) p->CancelButton->click();
    });
    QElapsedTimer clock;
    clock.start();
    report.Generate();
    EXPECT_TRUE(report.Cancelled());
    // The click comes at about 200 ms, so 2 s leaves room for a slow machine and is still well
    // below a full run.
    EXPECT_LT(clock.elapsed(), 2000) << "the whole run would take 6 s";
    EXPECT_LT(report.RecordCount(), 60000);
}

TEST_F(LineReportUi, PageWriterMarginsAndPageBreaks)
{
    // The writer is used directly here, without a report, so its positions can be followed step by
    // step.
    TReportEnginePDFPrinter w(dir.filePath(QStringLiteral("w.pdf")));
    int pages = 0;
    w.OnNewPage = [&] { ++pages; };
    w.BeginDoc();
    // BeginDoc opens the first page itself and reports it like any later one.
    EXPECT_EQ(pages, 1);
    EXPECT_EQ(w.X, w.ScaleX(15)) << "left margin 15/96 inch by default";
    // Lengths are given in 1/96 inch and turned into units of 1/600: 15 x 600 / 96 = 93.75 before
    // rounding.
    EXPECT_EQ(w.ScaleX(96), 600);
    const int top = w.Y;
    EXPECT_EQ(top, w.ScaleY(20)) << "top margin 20/96 inch by default";
    w.NewLine();
    // The first NewLine after a page starts does not move down; otherwise each page would begin
    // with an empty line.
    EXPECT_EQ(w.Y, top) << "the first line of a page sits at the top margin";
    w.NewLine();
    EXPECT_EQ(w.Y, top + w.LineHeight());
    while (pages == 1) w.NewLine();
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(w.Y, top) << "the line that did not fit starts the next page";
    w.EndDoc();

    // A run takes the report's left margin but keeps the top margin of 20.
    Configure(1);
    report.PrinterSettings.MarginTop = 200;
    report.PrinterSettings.MarginLeft = 30;
    report.SetOutput(TLineReportOutput::roPDF);
    report.ExportFileSettings.SetFileName(dir.filePath(QStringLiteral("m.pdf")));
    // Starting at -1 makes the test fail if the callback never runs.
    int marginTop = -1, marginLeft = -1;
    report.OnFillColumns = [&](TCustomLineReport* r) {
        // The cast holds because a PDF run writes through a page printer. The settings are read
        // during the run, while that writer exists.
        const auto& s = static_cast<TLineReportPagePrinter*>(r->PageWriter())->Writer().Settings;
        marginTop = s.EffectiveMarginTop();
        marginLeft = s.EffectiveMarginLeft();
    };
    report.Generate();
    EXPECT_EQ(marginTop, 20);
    EXPECT_EQ(marginLeft, 30);
}

TEST_F(LineReportUi, ProgressWindowWhilePrintingAndExporting)
{
    QMainWindow main;
    main.show();
    Configure(20);
    // The texts are copied during the run, because the window is gone by the time Generate
    // returns.
    struct TSeen {
        bool shown = false, mainEnabled = true;
        QString caption, title, position, output;
    } seen;
    report.OnFillColumns = [&](TCustomLineReport* r) {
        // Five lines are complete at this moment, so the sixth is being filled.
        if (r->RecordCount() != 5) return;
        // Gives the window a chance to handle its pending events before its texts are read.
        QCoreApplication::processEvents();
        TfrmReportEngineReportProgress* p = ProgressWindow();
        seen.shown = p != nullptr;
        if (!p) return;
        seen.caption = p->windowTitle();
        seen.title = p->ReportTitleLabel->text();
        // The caption and the number are separate labels; together they read "Página:1".
        seen.position = p->PostionLabel->text() + p->CurrentPositionLabel->text();
        seen.output = p->OutputFileLabel->text();
        seen.mainEnabled = main.isEnabled();
    };
    const QString pdf = dir.filePath(QStringLiteral("p.pdf"));
    report.ExportFileSettings.SetFileName(pdf);
    report.SetOutput(TLineReportOutput::roPDF);
    report.Generate();
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("Imprimiendo..."));
    EXPECT_EQ(seen.title, QStringLiteral("Imprimiendo \"Ventas\" en:"));
    EXPECT_EQ(seen.position, QStringLiteral("Página:1"));
    EXPECT_EQ(seen.output, pdf);
    // Noted during the run. The next check shows that the main window is enabled again afterwards.
    EXPECT_FALSE(seen.mainEnabled) << "other windows are disabled while the window is up";
    EXPECT_TRUE(main.isEnabled());
    EXPECT_EQ(ProgressWindow(), nullptr);

    const QString txt = dir.filePath(QStringLiteral("p.txt"));
    report.ExportFileSettings.SetFileName(txt);
    report.SetOutput(TLineReportOutput::roExport);
    // Cleared so that values from the PDF run cannot satisfy the checks on the export.
    seen = {};
    report.Generate();
    EXPECT_EQ(seen.caption, QStringLiteral("Exportando..."));
    EXPECT_EQ(seen.title, QStringLiteral("Exportando \"Ventas\" en:"));
    // It looked while filling the sixth line: the group header and six
    // lines were opened.
    EXPECT_EQ(seen.position, QStringLiteral("Línea:7"));
    EXPECT_EQ(seen.output, txt);
}

TEST_F(LineReportUi, CancelButtonAndEscStopTheExport)
{
    for (const bool useEsc : {false, true}) {
        SCOPED_TRACE(useEsc ? "Esc" : "Cancelar");
        // Each pass gets its own owner and report, so a cancelled run leaves nothing behind for
        // the next.
        QObject local;
        TLineReport r(&local);
        r.ExportFileSettings.AskFileName = false;
        r.CloseDataSetAtEnd = false;
        r.SetDataSource(MakeSales(&local, ManySales(2000)));
        AddCol(r, "Cliente", "Cliente", 100);
        AddZonaBands(r);
        const QString txt = dir.filePath(useEsc ? QStringLiteral("esc.txt") : QStringLiteral("cancel.txt"));
        r.ExportFileSettings.SetFileName(txt);
        r.SetOutput(TLineReportOutput::roExport);
        bool closedAtOnce = false;
        r.OnFillColumns = [&](TCustomLineReport* rep) {
            if (rep->RecordCount() != 100) return;
            TfrmReportEngineReportProgress* p = ProgressWindow();
            // A fatal check inside a lambda leaves only the lambda; the run itself goes on.
            ASSERT_NE(p, nullptr);
            if (useEsc) {
                QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                // sendEvent delivers the key before it returns, so the window can be examined
                // right after.
                QApplication::sendEvent(p, &esc);
            } else {
                p->CancelButton->click();
            }
            // The window must hide on the key or click itself, before the run has come round to
            // stopping.
            closedAtOnce = !p->isVisible();
        };
        r.Generate();
        EXPECT_TRUE(closedAtOnce);
        EXPECT_TRUE(r.Cancelled());
        const QStringList lines = TextLines(txt);
        // The empty line, the column titles, the group header and 101 lines.
        EXPECT_EQ(lines.size(), 2 + 1 + 101);
        EXPECT_FALSE(lines.join(u'\n').contains(QStringLiteral("TOTALES")));
    }
}

TEST_F(LineReportUi, ViewerShowsTheFirstLinesBeforeTheEndAndSavesAScreenshot)
{
    Configure(400);
    TLineReportCol* units = AddCol(report, "Unidades", "Unidades", 64, TLineSummaryOperation::soSum);
    units->RedValues = 2;
    AddCol(report, "Zona", "Zona", 80);
    report.Bands()[1]->UnderlineStyle = TReportEngineUnderlineStyle::usTotal;
    report.Bands()[0]->UnderlineStyle = TReportEngineUnderlineStyle::usSingle;
    report.Bands()[0]->UnderlinePos = TReportEngineUnderlinePos::upBottom;
    report.DrillDown.Enabled = true;
    // Two fields make the drill-down value an array in this order: 0 is the zone, 1 the customer.
    report.DrillDown.Fields = QStringLiteral("Zona;Cliente");
    Variant drilled;
    report.OnDrillDown = [&](TCustomLineReport*, TLineReportCol*, TLineReportBand*, const Variant& v) { drilled = v; };
    QWidget window;
    TLineReportViewer* viewer = nullptr;
    ShowViewerIn(window, viewer);
    int rowsSeenEarly = -1;
    QString statusEarly;
    report.OnFillColumns = [&](TCustomLineReport* r) {
        if (r->RecordCount() == 1000) {
            // Without this the viewer could not show the rows and status gathered so far, since
            // Generate still holds the thread.
            QCoreApplication::processEvents();
            rowsSeenEarly = viewer->Model()->rowCount();
            statusEarly = viewer->StatusLabel()->text();
        }
    };
    report.SetOutput(TLineReportOutput::roScreen);
    report.Generate();
    ASSERT_NE(viewer, nullptr);
    EXPECT_GT(rowsSeenEarly, 30) << "the first lines show before the run ends";
    EXPECT_EQ(statusEarly, QStringLiteral(" Generando... "));
    QCoreApplication::processEvents();
    EXPECT_TRUE(viewer->StatusLabel()->text().isEmpty());
    // The model has a row for each record of the report's table, which includes group headers,
    // footers and blank lines.
    EXPECT_EQ(viewer->Model()->rowCount(), report.DataTable()->RecordCount());
    EXPECT_EQ(viewer->Grid()->columnWidth(2), 65) << "a width of 64 shows as 65";

    // Drill-down: a blank line gives nothing, a detail line its key.
    const int last = viewer->Model()->rowCount() - 1; // the final blank line
    EXPECT_FALSE(viewer->Grid()->DrillAt(0, last));
    EXPECT_FALSE(viewer->Grid()->DrillAt(0, 0)) << "a group header without drill-down";
    // Row 0 is the header of the first group, so row 1 is its first detail line, that of Cliente
    // 1.
    EXPECT_TRUE(viewer->Grid()->DrillAt(0, 1));
    ASSERT_TRUE(drilled.IsArray());
    EXPECT_EQ(drilled.ToArray().at(1).ToString(), QStringLiteral("Cliente 1"));

    // Resizing a column goes back into the report.
    viewer->Grid()->setColumnWidth(0, 200);
    EXPECT_EQ(report.Columns()[0]->Width(), 200);

    // Dropping the lock marker on the border after the second data column
    // locks the first two: scrolling right then hides the third, not them.
    TLineReportGrid* grid = viewer->Grid();
    // The position is the left margin plus both column widths, and 4 pixels more, so the drop need
    // not hit the border exactly.
    viewer->LockColumnsAt(viewer->LeftMargin + grid->columnWidth(0) + grid->columnWidth(1) + 4);
    EXPECT_EQ(grid->LockedColumns(), 2);
    QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
    QApplication::sendEvent(grid, &right);
    EXPECT_FALSE(grid->isColumnHidden(0));
    EXPECT_FALSE(grid->isColumnHidden(1));
    // Scrolling right hides the first column that is not locked, here the third.
    EXPECT_TRUE(grid->isColumnHidden(2));
    EXPECT_FALSE(grid->isColumnHidden(3)) << "the last column never scrolls away";
    viewer->LockColumnsAt(0);
    EXPECT_EQ(grid->LockedColumns(), 0);
    // Unlocking also brings back the column that the scrolling had hidden.
    EXPECT_FALSE(grid->isColumnHidden(2));

    // The screenshot of the viewer with groups and totals (looked at).
    viewer->Grid()->scrollTo(viewer->Model()->index(viewer->Model()->rowCount() - 20, 0),
                             QAbstractItemView::PositionAtTop);
    QCoreApplication::processEvents();
    const QString shot = KxScreenshotPath(QStringLiteral("linereport_viewer.png"));
    EXPECT_TRUE(KxSaveCheckedShot(&window, shot));

    // Closing the viewer releases the report.
    bool released = false;
    // Set after Generate has returned and still called: a run to the screen ends only when its
    // viewer goes away.
    report.AfterGenerate = [&](TCustomLineReport*) { released = true; };
    delete viewer;
    EXPECT_TRUE(released);
    EXPECT_FALSE(report.Viewing());
}

TEST_F(LineReportUi, TheViewerDrawsNegativeAmountsRedAndADraggedColumnMovesTheReportColumn)
{
    report.SetDataSource(MakeSales(&owner, SignedSales()));
    AddCol(report, "Cliente", "Cliente", 160);
    AddCol(report, "Importe", "Importe", 100, TLineSummaryOperation::soSum)->RedValues = 1;
    AddCol(report, "Zona", "Zona", 80);
    QWidget window;
    TLineReportViewer* viewer = nullptr;
    ShowViewerIn(window, viewer);
    report.SetOutput(TLineReportOutput::roScreen);
    report.Generate();
    ASSERT_NE(viewer, nullptr);
    QCoreApplication::processEvents();
    TLineReportGrid* grid = viewer->Grid();
    grid->setCurrentIndex({}); // no focus lines over the cells
    QCoreApplication::processEvents();

    // Red values: each amount cell holds red pixels exactly when negative.
    const QImage shot = grid->viewport()->grab().toImage();
    shot.save(KxScreenshotPath(QStringLiteral("linereport_viewer_signed.png")));
    // The grab is in device pixels and the cell rectangles in logical ones; at a ratio of 2, a
    // cell that starts at 20 is read from pixel 40.
    const double dpr = shot.devicePixelRatio();
    const bool negative[] = {true, false, false, true, false, false};
    for (int row = 0; row < 6; ++row) {
        SCOPED_TRACE(row + 1);
        // Without group bands, model row and sale correspond one to one. Fatal, as the colours
        // would otherwise be checked against the wrong amount.
        ASSERT_EQ(viewer->Model()->index(row, 0).data().toString(), QStringLiteral("Cliente %1").arg(row + 1));
        const QRect cell = grid->visualRect(viewer->Model()->index(row, 1));
        int red = 0, dark = 0;
        // QRect::bottom is the last row inside the cell, so 1 is added to get the end of the
        // range.
        for (int y = int(cell.top() * dpr); y < int((cell.bottom() + 1) * dpr); ++y)
            for (int x = int(cell.left() * dpr); x < int((cell.right() + 1) * dpr); ++x) {
                const QRgb p = shot.pixel(x, y);
                red += IsRed(p) ? 1 : 0;
                dark += qGray(p) < 100 ? 1 : 0;
            }
        if (negative[row]) {
            EXPECT_GT(red, 5);
        } else {
            EXPECT_EQ(red, 0);
            EXPECT_GT(dark, 5) << "the amount is drawn in its own colour";
        }
    }

    // Dragging the first column to the end moves the report column: the
    // summed column becomes the first summarised one and the next run
    // lays the columns out in the new order.
    EXPECT_EQ(grid->FirstSummaryColumn(), 1);
    viewer->LockColumnsAt(viewer->LeftMargin + grid->columnWidth(0) + 4);
    // Shows that locking moved the marker away from 5, without which its return there later would
    // prove nothing.
    ASSERT_NE(viewer->LockMarker()->x(), 5);
    // Moves the header section from visual place 0 to 2, which leaves Importe, Zona, Cliente.
    grid->horizontalHeader()->moveSection(0, 2);
    QStringList order;
    for (TLineReportCol* c : report.VisibleColumns()) order << c->Name;
    EXPECT_EQ(order, (QStringList{"Importe", "Zona", "Cliente"}));
    EXPECT_EQ(grid->FirstSummaryColumn(), 0);
    EXPECT_EQ(viewer->LockMarker()->x(), 5) << "the lock marker returns home";
    delete viewer;

    const QString txt = dir.filePath(QStringLiteral("movida.txt"));
    report.ExportFileSettings.SetFileName(txt);
    report.SetOutput(TLineReportOutput::roExport);
    // The callback refers to the viewer just deleted and is not wanted for a run that writes a
    // file.
    report.OnShowViewer = nullptr;
    report.Generate();
    const QStringList lines = TextLines(txt);
    ASSERT_GE(lines.size(), 3);
    const QString titles = lines[1];
    EXPECT_LT(titles.indexOf(QStringLiteral("Importe")), titles.indexOf(QStringLiteral("Zona"))) << titles.toStdString();
    EXPECT_LT(titles.indexOf(QStringLiteral("Zona")), titles.indexOf(QStringLiteral("Cliente"))) << titles.toStdString();
    const QStringList first = lines[2].split(u'\t');
    ASSERT_GE(first.size(), 3) << lines[2].toStdString();
    // Only the start is compared, so the number of decimals does not matter.
    EXPECT_TRUE(first[0].startsWith(QStringLiteral("-1,5"))) << lines[2].toStdString();
    EXPECT_EQ(first.mid(1, 2), (QStringList{"Norte", "Cliente 1"}));
}

} // namespace
