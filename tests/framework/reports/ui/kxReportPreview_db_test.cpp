// The previews of reports on the offscreen platform, over a query line
// report on both backends: the page preview (navigation, zoom modes kept
// per user, printing), the PDF export of prepared pages (read back with
// pdfinfo and pdftotext), and the preview of a list report on screen.
#include "framework/reports/ui/kxReportPreview.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/reports/LineReportTestData.h"
#include "framework/reports/QueryReportTestData.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/reports/ui/kxReportsUiLibrary.h"
#include "framework/windows/GridMenu.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/kxTestConnection.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace queryreporttest;
using linereporttest::RunTool;

// The program's application object is made by kxPDFOptions_db_test.cpp.

namespace {

// Pages of the given sizes in points, each with its number written on it.
void MakePages(TkxPreparedPages& pages, const QList<QSizeF>& sizes)
{
    // Clearing first lets a caller refill the same object. The resolution matches the 96 used
    // below to turn points into drawing units.
    pages.Clear();
    pages.SetResolution(96);
    int n = 0;
    for (const QSizeF& size : sizes) {
        QPicture picture;
        QPainter p(&picture);
        p.setFont(QFont(QStringLiteral("DejaVu Sans"), 14));
        p.drawText(QPointF(60, 80), QStringLiteral("Hoja numero %1").arg(++n));
        // A frame 10 units inside each edge: a width of 595 points is 595 × 96 / 72 = 793.3 units,
        // less 20 for both margins.
        p.drawRect(QRectF(QPointF(10, 10), size * 96.0 / 72.0 - QSizeF(20, 20)));
        // The painter has to finish before the picture is handed over, or the recording would be
        // incomplete.
        p.end();
        pages.AddPage(picture, size);
    }
    pages.Title = QStringLiteral("Prueba de hojas");
}

// Page sizes in points ("w x h") of a PDF, by pdfinfo.
QStringList PdfPageSizes(const QString& path)
{
    // Giving a page range makes pdfinfo list the size of each page; pages past 99 would be left
    // out.
    const QString info = RunTool(QStringLiteral("pdfinfo"), {QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                                                             QStringLiteral("99"), path});
    QStringList sizes;
    static const QRegularExpression re(QStringLiteral("Page +\\d+ size: +([\\d.]+) x ([\\d.]+) pts"));
    for (auto it = re.globalMatch(info); it.hasNext();) {
        const auto m = it.next();
        // Sizes are rounded to whole points, so 595.28 x 841.89 reads as 595x842.
        sizes << QStringLiteral("%1x%2").arg(qRound(m.captured(1).toDouble())).arg(qRound(m.captured(2).toDouble()));
    }
    return sizes;
}

// The smallest rectangle holding the white pixels of the shot inside area
// (the paper of a page preview), in widget coordinates.
QRect WhiteBox(const QImage& shot, const QRect& area)
{
    // The area is in widget coordinates and the image in device pixels: with a ratio of 2, point
    // (10, 5) is read at pixel (20, 10). The area must lie within the shot.
    const double dpr = shot.devicePixelRatio();
    // Starts as a null rectangle and stays so when no white is found. Ink inside the paper does no
    // harm, but white elsewhere in the area would widen the box.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (shot.pixel(int(x * dpr), int(y * dpr)) == qRgb(255, 255, 255)) box |= QRect(x, y, 1, 1);
    return box;
}

// Gives each test its own filled database, a shown main window with an MDI area, and a designed
// report. It also points process-wide settings (session, main connection, module area, message
// presenter) at these objects, and TearDown has to undo that before they go.
class ReportPreviewDb : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The session is global, so its former value is kept here and put back last in TearDown.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentCompanyName = QStringLiteral("Empresa de Prueba");
        Session().CurrentUserNumber = 5;
        Session().CurrentUserLogin = QStringLiteral("pepe");
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        // The framework tables are created in the callback, while the connection is being made;
        // the sales lines go in afterwards.
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        FillLineasVenta(*conn);
        SetMainConnection(conn.get());
        FrameworkReportsUiLibrary().Register();
        SetPdfOpenHandler(nullptr);
        main = std::make_unique<QMainWindow>();
        // The main window owns the area, so resetting main also destroys it and the raw pointer
        // must not be used after that.
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(1000, 700);
        main->show();
        SetModuleMdiArea(area);
        // Messages are recorded and answered at once, so none waits for a user. The lambda reads
        // answer when the message arrives, which lets a test change it beforehand.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answer;
        });
        // The report gets the connection as a raw pointer, so it must be destroyed before conn.
        report = std::make_unique<TqrLineasVenta>(nullptr, conn.get());
        report->StandardDesign();
    }
    // Takes things down from the outside in: windows, report, main window, connection. The flushes
    // between the steps let delayed deletions finish while the objects they may still use exist.
    void TearDown() override
    {
        SetMessagePresenter({});
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        Flush();
        report.reset();
        Flush();
        SetModuleMdiArea(nullptr);
        main.reset();
        Flush();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }
    // Objects released with deleteLater are not destroyed by processEvents alone when no event
    // loop is running, so their delete events are sent explicitly. It repeats three times because
    // handling one event can post further ones.
    static void Flush()
    {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QCoreApplication::processEvents();
        }
    }
    // The module is created from its class name, which needs the registration done in SetUp; the
    // cast relies on that name giving this type. The pages remain the caller's, as the tests pass
    // the address of local objects.
    TkxModulePReportPreview* OpenPagePreview(TkxPreparedPages* pages)
    {
        auto* w = static_cast<TkxModulePReportPreview*>(OpenModule(QStringLiteral("TkxModulePReportPreview")));
        w->SetQRPrinter(pages);
        Flush();
        return w;
    }
    // The event is delivered straight to the widget and handled before the call returns, so
    // neither focus nor a flush is needed before checking the result.
    void Key(QWidget* w, int key, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        QKeyEvent press(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(w, &press);
    }
    QString PdfText(const QString& path)
    {
        return RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    QStringList messages;
    // The button reported for each message; it must be set before the action that asks.
    int answer = mrOk;
    std::unique_ptr<TqrLineasVenta> report;
    QTemporaryDir dir;
};

// Portrait, landscape and a smaller sheet in one document prove that each page keeps its own size
// instead of taking that of the first.
TEST_F(ReportPreviewDb, ThreePreparedPagesGiveAThreePagePdfOfTheirSizes)
{
    TkxPreparedPages pages;
    MakePages(pages, {QSizeF(595, 842), QSizeF(842, 595), QSizeF(420, 595)});
    const QString path = dir.filePath(QStringLiteral("hojas.pdf"));
    ExportPagesToPDF(path, &pages);
    EXPECT_EQ(PdfPageSizes(path), (QStringList{"595x842", "842x595", "420x595"}));
    const QString text = PdfText(path);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(text.contains(QStringLiteral("Hoja numero %1").arg(n))) << n;
    // Without pages nothing is written.
    const QString none = dir.filePath(QStringLiteral("nada.pdf"));
    ExportPagesToPDF(none, nullptr);
    EXPECT_FALSE(QFile::exists(none));
}

TEST_F(ReportPreviewDb, QueryReportToPdfCarriesTheTitlesFiltersAndTotals)
{
    const QString path = dir.filePath(QStringLiteral("ventas.pdf"));
    // The filter has to show in two ways: as the text "Zona: Norte" among the headings, and by
    // leaving the lines of other zones out.
    report->Filters.Add(QStringLiteral("LineasVenta"), QStringLiteral("Zona"))->Expression = QStringLiteral("Norte");
    // The target and the file name are set before Execute, which then writes the PDF without
    // opening a preview for the test to handle.
    report->Output = TkxLineReportOutput::lroPDF;
    report->ExportFileName = path;
    report->Execute();
    Flush();
    const QString text = PdfText(path);
    for (const char* expected : {"1 - Empresa de Prueba", "pepe", "Ventas por zona", "Zona: Norte", "Luis", "TOTALES", "114,75"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Brien"))); // filtered out
}

TEST_F(ReportPreviewDb, PagePreviewNavigatesZoomsAndRemembersTheZoomMode)
{
    TkxPreparedPages pages;
    PrepareQueryReportPages(*report, pages);
    Flush();
    ASSERT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(pages.Title, QStringLiteral("VAVAZ - Ventas por zona - ") + TCustomLineReport::ApplicationTitle());
    TkxModulePReportPreview* w = OpenPagePreview(&pages);
    EXPECT_EQ(w->findChild<QLabel*>(QStringLiteral("PageStatusPanel"))->text(), QStringLiteral("Página 1 de 1"));
    // On a single page there is nowhere to go, so Page Down must leave the status as it was.
    Key(w, Qt::Key_PageDown);
    EXPECT_EQ(w->StatusText(), QStringLiteral("Página 1 de 1"));
    // At 900 by 650 the window fits in the 1000 by 700 main window, so the shot can hold the whole
    // preview.
    w->SubWindow()->resize(900, 650);
    Flush();
    const QImage shot = KxCheckedShot(main.get());
    EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("preview_page.png"))));
    // The page shows whole as white paper of an A4's proportions inside the
    // preview, with ink at its top (the report's title) and in its body.
    const QRect preview = KxRectIn(w->PreviewControl(), main.get());
    const QRect paper = WhiteBox(shot, preview);
    EXPECT_TRUE(preview.contains(paper));
    EXPECT_GT(paper.height(), preview.height() / 2);
    // An A4 sheet is 842 / 595 = 1.415 times as tall as wide; the tolerance of 0.05 absorbs
    // rounding to whole pixels.
    EXPECT_NEAR(double(paper.height()) / paper.width(), 842.0 / 595.0, 0.05);
    EXPECT_GT(KxDarkPixels(shot, QRect(paper.topLeft(), QSize(paper.width(), paper.height() / 8))), 30);
    EXPECT_GT(KxDarkPixels(shot, paper.adjusted(0, paper.height() / 8, 0, 0)), 100);

    // Three pages.
    TkxPreparedPages three;
    MakePages(three, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)});
    // Giving an open window other pages replaces the old ones and goes back to page 1.
    w->SetQRPrinter(&three);
    Flush();
    EXPECT_EQ(w->StatusText(), QStringLiteral("Página 1 de 3"));
    struct Step {
        int key;
        Qt::KeyboardModifiers mods;
        int page;
    };
    // The steps build on each other, each starting from the page the last one reached. The third
    // Page Down finds page 3 already shown and stays; with Control, Page Up jumps from 3 straight
    // to 1 and Page Down back to 3.
    const Step steps[] = {{Qt::Key_PageDown, Qt::NoModifier, 2}, {Qt::Key_PageDown, Qt::NoModifier, 3},
                          {Qt::Key_PageDown, Qt::NoModifier, 3}, {Qt::Key_PageUp, Qt::NoModifier, 2},
                          {Qt::Key_Home, Qt::NoModifier, 1},     {Qt::Key_End, Qt::NoModifier, 3},
                          {Qt::Key_PageUp, Qt::ControlModifier, 1}, {Qt::Key_PageDown, Qt::ControlModifier, 3}};
    for (const Step& s : steps) {
        Key(w, s.key, s.mods);
        EXPECT_EQ(w->CurrentPage(), s.page) << s.key;
        EXPECT_EQ(w->StatusText(), QStringLiteral("Página %1 de 3").arg(s.page));
    }
    EXPECT_EQ(w->ZoomMode(), TkxModulePReportPreview::zmFitPage);
    EXPECT_EQ(w->PreviewControl()->zoomMode(), QPrintPreviewWidget::FitInView);
    // The mode is changed in one window and looked for in a new one, so it has to be stored
    // outside the window.
    w->SetZoomMode(TkxModulePReportPreview::zmFitWidth);
    EXPECT_EQ(w->PreviewControl()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    w->SubWindow()->close();
    Flush();
    TkxModulePReportPreview* again = OpenPagePreview(&three);
    EXPECT_EQ(again->ZoomMode(), TkxModulePReportPreview::zmFitWidth);
    EXPECT_EQ(again->PreviewControl()->zoomMode(), QPrintPreviewWidget::FitToWidth);
    // Going back to the whole page checks that this mode is stored too, and that the last change
    // wins over the earlier one.
    again->SetZoomMode(TkxModulePReportPreview::zmFitPage);
    again->SubWindow()->close();
    Flush();
    EXPECT_EQ(OpenPagePreview(&three)->ZoomMode(), TkxModulePReportPreview::zmFitPage);
}

TEST_F(ReportPreviewDb, PrintButtonPrintsEveryPageWithTheChosenCopies)
{
    TkxPreparedPages three;
    MakePages(three, {QSizeF(595, 842), QSizeF(595, 842), QSizeF(595, 842)});
    TkxModulePReportPreview* w = OpenPagePreview(&three);
    const QString path = dir.filePath(QStringLiteral("impreso.pdf"));
    // This local hides the fixture's saved session of the same name. It holds the former hook,
    // which must return right after printing because the replacement refers to local variables.
    auto saved = TkxModulePReportPreview::PrintDialogHook();
    int startCopies = -1;
    // Takes the place of the print dialog: it notes the copies offered, sends the output to a PDF
    // file and chooses two copies. Returning true stands for an accepted dialog.
    TkxModulePReportPreview::PrintDialogHook() = [&](QPrinter& printer) {
        startCopies = printer.copyCount();
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(path);
        printer.setCopyCount(2);
        return true;
    };
    w->PrintPages();
    TkxModulePReportPreview::PrintDialogHook() = saved;
    EXPECT_EQ(startCopies, 1);
    // The number chosen in the dialog is written back to the pages, while the file checked below
    // still holds each page once.
    EXPECT_EQ(three.Copies, 2);
    const QString text = PdfText(path);
    for (int n = 1; n <= 3; ++n) EXPECT_TRUE(text.contains(QStringLiteral("Hoja numero %1").arg(n))) << n << text.toStdString();
    EXPECT_EQ(PdfPageSizes(path), (QStringList{"595x842", "595x842", "595x842"}));
}

TEST_F(ReportPreviewDb, ScreenRunOpensTheListPreviewWithDrillDownTiles)
{
    // The menu is the source of the tiles. Its three entries give two tiles, as the separator is
    // skipped, and the & that marks the shortcut letter is dropped from the caption.
    QMenu menu;
    menu.addAction(QStringLiteral("&Ver documento"));
    menu.addSeparator();
    QAction* all = menu.addAction(QStringLiteral("Resumen"));
    all->setCheckable(true);
    all->setChecked(true);
    int allRuns = 0;
    QObject::connect(all, &QAction::triggered, [&] { ++allRuns; });
    report->ViewerPopupMenu = &menu;
    report->Output = TkxLineReportOutput::lroScreen;
    report->Execute();
    Flush();
    auto* preview = qobject_cast<TkxModuleLReportPreview*>(report->Preview());
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(preview->Title(), QStringLiteral("Ventas por zona"));
    EXPECT_TRUE(report->IsViewing());
    EXPECT_GT(preview->Viewer()->Model()->rowCount(), 5);
    QStringList tiles;
    ASSERT_NE(preview->TileBoard(), nullptr);
    TTilesCollection& board = preview->TileBoard()->Tiles();
    for (int i = 0; i < board.Count(); ++i) tiles << board[i]->Caption;
    EXPECT_EQ(tiles, (QStringList{"Ver documento", "Resumen"}));
    // A tile of a ticked item runs without a line.
    preview->TileClick(board[1]);
    EXPECT_EQ(allRuns, 1);
    EXPECT_TRUE(messages.isEmpty());
    // The popup without a selected line tells so and shows no menu.
    preview->Viewer()->Grid()->setCurrentIndex(QModelIndex());
    EXPECT_FALSE(preview->PopupAt(QPoint(10, 10)));
    EXPECT_EQ(messages, QStringList{"Seleccione primero una línea"});
    preview->SubWindow()->setGeometry(0, 0, 950, 600);
    Flush();
    const QImage shot = KxCheckedShot(main.get());
    EXPECT_TRUE(shot.save(KxTestFilePath(QStringLiteral("preview_list.png"))));
    // The first sales line shows in every column, and both tiles their
    // captions.
    TLineReportGrid* grid = preview->Viewer()->Grid();
    // The line is found by its first column reading 1 rather than by a fixed row, so rows placed
    // above it do not matter.
    int line = 0;
    while (line < grid->model()->rowCount() && grid->model()->index(line, 0).data().toString().trimmed() != QStringLiteral("1"))
        ++line;
    EXPECT_EQ(grid->model()->columnCount(), 6);
    // The helper returns its findings as text, so an empty string means the six cells are shown
    // properly and a failure prints what is wrong.
    EXPECT_EQ(KxCellsShownProblems(shot, main.get(), grid, {line}, {0, 1, 2, 3, 4, 5}).toStdString(), "");
    const TDrawGridBoard* cells = preview->TileBoard()->Grid();
    // Tiles fill the board row by row: with two columns, tile 1 is at column 1 of row 0; with one
    // column, at column 0 of row 1. The cell is then moved to main window coordinates to match the
    // shot.
    for (int i = 0; i < board.Count(); ++i) {
        const QRect tile =
            cells->CellRect(i % cells->ColCount, i / cells->ColCount).translated(KxRectIn(cells, main.get()).topLeft());
        EXPECT_TRUE(main->rect().contains(tile)) << i;
        EXPECT_GT(KxInkPixels(shot, tile), 10) << i;
    }
}

TEST_F(ReportPreviewDb, ClosingAfterADesignChangeAsksWhetherToKeepIt)
{
    report->Output = TkxLineReportOutput::lroScreen;
    int viewChanges = 0;
    report->OnViewChanged = [&] { ++viewChanges; };
    report->Execute();
    Flush();
    // A QPointer turns null when its object is destroyed, which is how the loop tells a closed
    // preview from one still open.
    QPointer<TkxModuleLReportPreview> preview = qobject_cast<TkxModuleLReportPreview*>(report->Preview());
    ASSERT_TRUE(preview);
    struct Case {
        int answer;
        bool open;
        int saves;
    };
    // Both cases use the same window, so Cancel has to come first: it leaves the preview open for
    // Yes to close. The counter is not reset between them, so it reads 0 after Cancel and 1 after
    // Yes.
    for (const Case& c : {Case{mrCancel, true, 0}, Case{mrYes, false, 1}}) {
        preview->Viewer()->Report()->Columns().at(2)->SetWidth(222);
        preview->SetDesignChanged(true);
        messages.clear();
        // Set before closing, because the question is asked and answered during the close.
        answer = c.answer;
        preview->SubWindow()->close();
        Flush();
        EXPECT_EQ(messages, QStringList{"¿Desea guardar los cambios del Diseño?"});
        EXPECT_EQ(static_cast<bool>(preview), c.open);
        EXPECT_EQ(viewChanges, c.saves);
    }
    // The width went back into the design column.
    EXPECT_EQ(report->DesignColumns.GetItem(2)->Width, 222);
    EXPECT_FALSE(report->IsViewing());
}

TEST_F(ReportPreviewDb, RefreshRunsAgainAndComesBackToTheSameLine)
{
    report->Output = TkxLineReportOutput::lroScreen;
    report->Execute();
    Flush();
    auto* preview = qobject_cast<TkxModuleLReportPreview*>(report->Preview());
    ASSERT_NE(preview, nullptr);
    TLineReportGrid* grid = preview->Viewer()->Grid();
    // A row other than the first is chosen, so that a refreshed list merely starting at its top
    // could not pass.
    grid->setCurrentIndex(grid->model()->index(4, 0));
    const QString line = grid->model()->index(4, 1).data().toString();
    // The refresh reacts to the release of F5, so no key press is sent.
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
    Flush();
    // The refresh opens a new preview. From here the old pointer is only compared, since its
    // object may already be gone.
    auto* again = qobject_cast<TkxModuleLReportPreview*>(report->Preview());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again, preview);
    Flush();
    // Both the row number and its text are compared, so landing on row 4 with different content
    // would fail.
    EXPECT_EQ(again->Viewer()->Grid()->currentIndex().row(), 4);
    EXPECT_EQ(again->Viewer()->Grid()->model()->index(4, 1).data().toString(), line);
}

} // namespace

namespace {

TEST_F(ReportPreviewDb, ListPreviewCommandsMoveThroughTheLines)
{
    report->Output = TkxLineReportOutput::lroScreen;
    report->Execute();
    Flush();
    auto* preview = qobject_cast<TkxModuleLReportPreview*>(report->Preview());
    ASSERT_NE(preview, nullptr);
    const int last = preview->Viewer()->Model()->rowCount() - 1;
    // With at least seven rows, the places near the end cannot be confused with rows 0 to 2.
    ASSERT_GT(last, 5);
    struct Step {
        uint8_t command;
        int row;
    };
    // The steps are cumulative. By the rows expected, 10 goes to the last line, 8 back one, 7 to
    // the first and 9 forward one, so the walk is last, last - 1, 0, 1, 2, 1.
    for (const Step& s : {Step{10, last}, Step{8, last - 1}, Step{7, 0}, Step{9, 1}, Step{9, 2}, Step{8, 1}}) {
        preview->ExecuteCommand(s.command);
        EXPECT_EQ(preview->Viewer()->Grid()->currentIndex().row(), s.row) << int(s.command);
    }
}

} // namespace
