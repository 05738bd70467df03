/*
 * Records reports as page pictures and replays them on a preview, a printer or a PDF, and provides
 * the two preview windows. The Prepare functions point a global page capture at a TkxPreparedPages
 * while a report runs; PaintPages later scales those pictures to whichever device it is given. The
 * list preview shows a live line report in a grid with search, refresh and drill-down tiles, while
 * the page preview shows prepared pages with zoom and printing. Both windows are reached through
 * module registration, and RegisterReportPreviews also fills the hooks by which query reports open
 * and close the list preview.
 */
#include "framework/reports/ui/kxReportPreview.h"

#include "framework/data/kxMessages.h"
#include "framework/reports/kxQueryLineReport.h"
#include "framework/reports/ui/ReportEnginePrint.h"
#include "framework/reports/ui/ReportEngineViewer.h"
#include "framework/windows/GridMenu.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QActionGroup>
#include <QApplication>
#include <QGraphicsView>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace kxpreview {

// Scroll steps of the page preview, in pixels.
constexpr int kScrollStep = 60;
constexpr int kScrollSideStep = 20;
// The two zoom numbers are written to the user's settings by SaveUserSettings and compared in
// LoadUserSettings, so changing them alters how choices already stored are read.
constexpr int kZoomFitWidth = 3;
constexpr int kZoomFitPage = 1;

// The five values are filled in by a single arg call, which replaces all markers in one pass. A
// title that itself contains "%2" therefore stays as typed instead of receiving the author.
QString PdfXmp(const TkxPdfDocumentParams& p)
{
    // The values are placed inside XML, where a bare ampersand or angle bracket would make the
    // packet unreadable.
    const auto x = [](const QString& text) { return text.toHtmlEscaped(); };
    return QStringLiteral(
               "<?xpacket begin=\"\uFEFF\" id=\"W5M0MpCehiHzreSzNTczkc9d\"?>\n"
               "<x:xmpmeta xmlns:x=\"adobe:ns:meta/\">\n"
               " <rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\">\n"
               "  <rdf:Description rdf:about=\"\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\"\n"
               "    xmlns:pdf=\"http://ns.adobe.com/pdf/1.3/\" xmlns:xmp=\"http://ns.adobe.com/xap/1.0/\">\n"
               "   <dc:title><rdf:Alt><rdf:li xml:lang=\"x-default\">%1</rdf:li></rdf:Alt></dc:title>\n"
               "   <dc:creator><rdf:Seq><rdf:li>%2</rdf:li></rdf:Seq></dc:creator>\n"
               "   <dc:description><rdf:Alt><rdf:li xml:lang=\"x-default\">%3</rdf:li></rdf:Alt></dc:description>\n"
               "   <pdf:Keywords>%4</pdf:Keywords>\n"
               "   <xmp:CreatorTool>%5</xmp:CreatorTool>\n"
               "  </rdf:Description>\n"
               " </rdf:RDF>\n"
               "</x:xmpmeta>\n"
               "<?xpacket end=\"w\"?>")
        .arg(x(p.Title), x(p.Author), x(p.Subject), x(p.Keywords), x(p.Creator));
}

// Draws a picture drawn at pictureDpi on a device of another resolution.
// Playing a picture already scales it from the picture's own resolution
// (its logical dpi) to the device's; what is left is the difference between
// the resolution it was drawn at and that one.
void DrawPicture(QPainter& painter, const QPicture& picture, int pictureDpi, int deviceDpi)
{
    painter.save();
    // With a picture drawn at 96 dpi whose own logical dpi is 72, on a 600 dpi device, playing
    // scales by 600/72 = 8.33 and the wanted factor is 600/96 = 6.25, so the painter adds
    // 6.25/8.33 = 0.75. When the target is itself a QPicture, played is 1 and the painter applies
    // the whole ratio.
    const double played = painter.device() && painter.device()->devType() != QInternal::Picture
                              ? static_cast<double>(deviceDpi) / picture.logicalDpiX()
                              : 1.0;
    const double scale = static_cast<double>(deviceDpi) / pictureDpi / played;
    painter.scale(scale, scale);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}

} // namespace kxpreview

using namespace kxpreview;

// ---------------------------------------------------------------- prepared pages

const QPicture* TkxPreparedPages::Page(int number) const
{
    // Page numbers start at 1; 0 or a number past the last page gives null. The pointer leads into
    // m_pages itself, so do not hold it while pages are being added.
    if (number < 1 || number > PageCount()) return nullptr;
    return &m_pages[static_cast<size_t>(number - 1)].Picture;
}

QSizeF TkxPreparedPages::PageSizePoints(int number) const
{
    // An unknown page number yields a default QSizeF, which Qt reports as invalid, rather than an
    // empty page.
    if (number < 1 || number > PageCount()) return QSizeF();
    return m_pages[static_cast<size_t>(number - 1)].SizePoints;
}

void TkxPreparedPages::AddPage(const QPicture& picture, const QSizeF& sizePoints)
{
    m_pages.push_back(TPage{picture, sizePoints});
}

void TkxPreparedPages::PaintPages(QPagedPaintDevice& device) const
{
    // With no pages the device is never opened for painting, and layout(1) below can count on page
    // 1 being there.
    if (m_pages.empty()) return;
    const auto layout = [&](int n) {
        // The size already says which side is longer, so the orientation stays Portrait; Landscape
        // would swap the two. Zero margins put the picture's origin at the corner of the paper.
        device.setPageLayout(QPageLayout(QPageSize(PageSizePoints(n), QPageSize::Point), QPageLayout::Portrait,
                                         QMarginsF(0, 0, 0, 0)));
    };
    // A printer keeps the layout of its first page for the whole job.
    const bool printer = dynamic_cast<QPrinter*>(&device) != nullptr;
    // The first layout has to be in place before the painter begins, because beginning opens page
    // 1 on the device.
    layout(1);
    QPainter painter;
    if (!painter.begin(&device)) return;
    for (int n = 1; n <= PageCount(); ++n) {
        // Page 1 is already open, so three pages call newPage twice. On other devices than a
        // printer the layout is set before newPage, since it takes effect on the page opened next.
        if (n > 1) {
            if (!printer) layout(n);
            device.newPage();
        }
        DrawPicture(painter, *Page(n), m_resolution, device.logicalDpiX());
    }
    painter.end();
}

void PrepareLineReportPages(TCustomLineReport& report, TkxPreparedPages& pages)
{
    // The capture is global state. The previous one is kept and put back, so a preparation started
    // inside another one hands the capture back to the outer run.
    TkxPreparedPages* previous = LineReportPageCapture();
    SetLineReportPageCapture(&pages);
    const bool ask = report.AskPrinterSetup;
    report.AskPrinterSetup = false;
    try {
        report.Generate();
    } catch (...) {
        // Without this the capture would still point at the caller's pages after a failed run, and
        // a later report could write into an object that no longer exists. The exception itself
        // goes on to the caller.
        SetLineReportPageCapture(previous);
        report.AskPrinterSetup = ask;
        throw;
    }
    SetLineReportPageCapture(previous);
    report.AskPrinterSetup = ask;
}

void PrepareQueryReportPages(TkxQueryLineReport& report, TkxPreparedPages& pages)
{
    TkxPreparedPages* previous = LineReportPageCapture();
    SetLineReportPageCapture(&pages);
    // The report's own output choice is set aside: the run is forced to lroPrinter so that it
    // produces pages, and the choice is restored on success and on failure alike.
    const TkxLineReportOutput output = report.Output;
    report.Output = TkxLineReportOutput::lroPrinter;
    try {
        report.Execute();
    } catch (...) {
        SetLineReportPageCapture(previous);
        report.Output = output;
        throw;
    }
    SetLineReportPageCapture(previous);
    report.Output = output;
}

TkxPdfDocumentParams& PdfDocumentParams()
{
    // One set of parameters serves the whole program. Callers get a reference, so what they set
    // stays in force for later exports until it is overwritten.
    static TkxPdfDocumentParams params;
    return params;
}

void ExportPagesToPDF(const QString& fileName, const TkxPreparedPages* pages)
{
    if (!pages) return;
    const TkxPdfDocumentParams& params = PdfDocumentParams();
    QPdfWriter pdf(fileName);
    // The pages' own title is used only when the parameters leave the title empty.
    pdf.setTitle(params.Title.isEmpty() ? pages->Title : params.Title);
    pdf.setCreator(params.Creator);
    pdf.setDocumentXmpMetadata(PdfXmp(params).toUtf8());
    // The resolution of the screen, as the pages were drawn for it.
    const QScreen* screen = QGuiApplication::primaryScreen();
    // This must come before PaintPages, which reads the resolution back as the device's logical
    // dpi when it works out the scale. 96 is used when there is no screen.
    pdf.setResolution(screen ? qRound(screen->logicalDotsPerInchX()) : 96);
    pages->PaintPages(pdf);
}

// ---------------------------------------------------------------- list-report preview

TkxModuleLReportPreview::TkxModuleLReportPreview(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded)
{
}

TkxModuleLReportPreview::~TkxModuleLReportPreview()
{
    // The caller is released only if it is still waiting for this very window; a block set since
    // then by another window is left alone.
    if (auto* c = qobject_cast<TkxModuleForm*>(CallingWindow()); c && c->BlockingWindow() == this)
        c->SetBlockingWindow(nullptr);
}

void TkxModuleLReportPreview::mfOnCreate()
{
    SetTitle(QStringLiteral("Informe"));
    AuditOnShow = false;
    EnterAsTab = false;
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QHBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_panReport = new QWidget(ClientArea());
    m_panReport->setObjectName(QStringLiteral("panReport"));
    auto* reportLayout = new QVBoxLayout(m_panReport);
    reportLayout->setContentsMargins(0, 0, 0, 0);
    m_viewer = new TLineReportViewer(m_panReport);
    reportLayout->addWidget(m_viewer);
    layout->addWidget(m_panReport, 1);
    // The tile panel starts hidden and appears when SetDrillDownMenu receives a menu. The stretch
    // in its layout stays last, as FillTiles inserts the board at position 0.
    m_panDrillDown = new QWidget(ClientArea());
    m_panDrillDown->setObjectName(QStringLiteral("panDrillDown"));
    m_panDrillDown->setFixedWidth(160);
    m_tileLayout = new QVBoxLayout(m_panDrillDown);
    m_tileLayout->setContentsMargins(2, 2, 2, 2);
    m_tileLayout->addStretch();
    m_panDrillDown->hide();
    layout->addWidget(m_panDrillDown);

    // Resizing a column is what marks the design as changed, and that mark makes CloseQuery ask
    // about saving.
    m_viewer->OnColumnsResized = [this](QObject*) { m_designChanged = true; };
    m_viewer->OnGridKeyPress = [this](QKeyEvent* event) {
        const QString text = event->text();
        // Ctrl+B opens an empty search. A single character with a code from 32 to 122 opens one
        // that starts with that character: "a" (97) does, "ñ" (241) does not.
        const bool ctrlB = event->key() == Qt::Key_B && (event->modifiers() & Qt::ControlModifier);
        if (ctrlB) StartSearch(QString());
        else if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() <= 122 &&
                 !(event->modifiers() & Qt::ControlModifier))
            StartSearch(text);
    };
    // The form has to see the grid's key releases, as F5 is handled in eventFilter.
    m_viewer->Grid()->installEventFilter(this);
    m_viewer->Grid()->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_viewer->Grid(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupAt(m_viewer->Grid()->viewport()->mapToGlobal(pos)); });
    // The window that opened the preview waits until it closes.
    if (auto* c = qobject_cast<TkxModuleForm*>(CallingWindow()); c && c != this) c->SetBlockingWindow(this);
}

void TkxModuleLReportPreview::SetReport(TCustomLineReport* report) { m_viewer->SetReport(report); }

void TkxModuleLReportPreview::StartSearch(const QString& text)
{
    // The data set is looked up at each search and handed over again, because the search object is
    // created once and reused while the report may have been replaced. Without a report or data
    // table nothing opens.
    TDataSet* data = m_viewer->Report() ? m_viewer->Report()->DataTable() : nullptr;
    if (!data) return;
    if (!m_search) m_search = new TkxDBSearch(this);
    m_search->DataSet = data;
    m_search->SetOwnerForm(this);
    m_search->Text = text;
    m_search->Execute();
}

void TkxModuleLReportPreview::Find() { StartSearch(QString()); }

bool TkxModuleLReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (m_viewer && watched == m_viewer->Grid() && event->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F5) {
        if (TCustomLineReport* r = m_viewer->Report()) {
            // Qt gives -1 when there is no current row or no row at the top edge; both are raised
            // to 0. RefreshView gets the row counted from 1 and its distance from the first
            // visible row: with row index 7 current and index 5 on top, it is called with 8 and 2.
            const int row = std::max(0, m_viewer->Grid()->currentIndex().row());
            const int top = std::max(0, m_viewer->Grid()->rowAt(0));
            r->RefreshView(row + 1, row - top);
        }
        // The F5 release is consumed even when no report is set, so the grid does not see it.
        return true;
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

void TkxModuleLReportPreview::ExecuteCommand(uint8_t kind)
{
    QAbstractItemView* grid = m_viewer->Grid();
    QAbstractItemModel* model = grid->model();
    const int rows = model ? model->rowCount() : 0;
    const int current = grid->currentIndex().row();
    auto go = [&](int row) {
        // Clamping keeps a step past either end on the first or last row. The check for rows comes
        // first because std::clamp needs its upper bound, here rows - 1, not to be below 0.
        if (rows > 0) grid->setCurrentIndex(model->index(std::clamp(row, 0, rows - 1), 0));
    };
    switch (kind) {
    case 3: Find(); break;
    case 4: {
        // Refreshing goes through the same path as the key: the posted release reaches eventFilter
        // once the event loop runs. postEvent takes ownership of the event, so it must come from
        // new and must not be deleted here.
        QKeyEvent* release = new QKeyEvent(QEvent::KeyRelease, Qt::Key_F5, Qt::NoModifier);
        QCoreApplication::postEvent(grid, release);
        break;
    }
    case 7: go(0); break;
    case 8: go(current - 1); break;
    case 9: go(current + 1); break;
    case 10: go(rows - 1); break;
    default: TkxModuleStoreForm::ExecuteCommand(kind);
    }
}

void TkxModuleLReportPreview::SetDrillDownMenu(QMenu* menu)
{
    // A null menu hides the panel and makes PopupAt refuse. FillTiles then returns at once, so the
    // old tiles remain on the hidden board until another menu is set.
    m_drillMenu = menu;
    m_panDrillDown->setVisible(menu != nullptr);
    FillTiles();
}

void TkxModuleLReportPreview::FillTiles()
{
    if (!m_drillMenu) return;
    if (!m_board) {
        m_board = new TTileBoard(m_panDrillDown);
        m_board->setObjectName(QStringLiteral("TileBoard"));
        m_board->SetTileHeight(44);
        m_board->SetTileWidth(m_panDrillDown->width() - 4);
        m_board->CaptionFont = m_panDrillDown->font();
        m_board->SetColor(m_panDrillDown->palette().color(QPalette::Window));
        m_board->OnTileClick = [this](TTileBoard*, TTile* tile) { TileClick(tile); };
        m_tileLayout->insertWidget(0, m_board, 1);
    }
    // The tiles are a copy of the menu as it stands now. Captions and ticks changed later show up
    // only after another fill, whereas TileClick reads the enabled state from the action at the
    // moment of the click.
    m_board->Tiles().Clear();
    for (QAction* item : m_drillMenu->actions()) {
        if (item->isSeparator() || item->text() == QStringLiteral("-")) continue;
        TTile* tile = m_board->Tiles().Add();
        // The ampersand marks the shortcut letter in a menu text and would show on a tile:
        // "&Ventas" becomes "Ventas".
        tile->Caption = QString(item->text()).remove(u'&');
        tile->SetColor(QColor(0xDD, 0xDD, 0xDD));
        tile->FontColor = QColor(0x00, 0x00, 0xFF); // $FF0000 of the class library: blue
        tile->MenuItem = item;
        // A ticked item runs without a line.
        tile->Marker = item->isChecked() ? QString() : QStringLiteral("line");
    }
    m_board->update();
}

bool TkxModuleLReportPreview::DrillLine()
{
    // Drills the grid's current line and reports whether there was one to drill. TileClick and
    // PopupAt both stop on false, so an item that needs a line does not run without it.
    if (m_viewer->DrillCurrentLine()) return true;
    ShowMessageKind(QStringLiteral("Seleccione primero una línea"), QString(), TMsgDlgType::mtInformation);
    return false;
}

void TkxModuleLReportPreview::TileClick(TTile* tile)
{
    if (!tile || !tile->MenuItem || !tile->MenuItem->isEnabled()) return;
    // An empty marker means the item was ticked when the tiles were filled; it skips the drill and
    // runs directly. For the others the line is drilled before the action is triggered.
    if (!tile->Marker.isEmpty() && !DrillLine()) return;
    tile->MenuItem->trigger();
}

bool TkxModuleLReportPreview::PopupAt(const QPoint& globalPos)
{
    if (!m_drillMenu) return false;
    if (!DrillLine()) return false;
    // popup returns without waiting for a choice, so true means that the menu was opened, not that
    // an item was picked.
    m_drillMenu->popup(globalPos);
    return true;
}

bool TkxModuleLReportPreview::CloseQuery()
{
    // Only Cancel keeps the window open. Yes saves the design first, No drops the question, and
    // both clear the mark so that a second close request does not ask again.
    if (!m_designChanged) return true;
    const int answer = ShowMessageDlg(QStringLiteral("¿Desea guardar los cambios del Diseño?"), TMsgDlgType::mtConfirmation,
                                      mbYesNoCancel, 0);
    if (answer == mrCancel) return false;
    if (answer == mrYes)
        if (TCustomLineReport* r = m_viewer->Report()) r->SaveDesign();
    m_designChanged = false;
    return true;
}

// ---------------------------------------------------------------- page preview

std::function<bool(QPrinter&)>& TkxModulePReportPreview::PrintDialogHook()
{
    // The hook is handed out by reference, so assigning another function replaces the print dialog
    // for all page previews. It must return true for PrintPages to go on.
    static std::function<bool(QPrinter&)> hook = [](QPrinter& printer) {
        QPrintDialog dialog(&printer, QApplication::activeWindow());
        return dialog.exec() == QDialog::Accepted;
    };
    return hook;
}

TkxModulePReportPreview::TkxModulePReportPreview(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded)
{
}

TkxModulePReportPreview::~TkxModulePReportPreview()
{
    if (auto* c = qobject_cast<TkxModuleForm*>(CallingWindow()); c && c->BlockingWindow() == this)
        c->SetBlockingWindow(nullptr);
    // The preview widget was built on m_printer and goes first, so that it never outlives the
    // printer it uses. Deleting it here also takes it out of its parent, which will not delete it
    // again.
    delete m_preview;
    delete m_printer;
}

void TkxModulePReportPreview::mfOnCreate()
{
    SetTitle(QStringLiteral("Vista Preliminar"));
    AuditOnShow = false;
    setWindowFlag(Qt::WindowMaximizeButtonHint, true);
    auto* layout = new QVBoxLayout(ClientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    auto* bar = new QToolBar(ClientArea());
    bar->setObjectName(QStringLiteral("ToolBar1"));
    auto add = [&](const QString& name, const QString& hint, std::function<void()> run) {
        QAction* a = bar->addAction(hint, this, std::move(run));
        a->setObjectName(name);
        a->setToolTip(hint);
        return a;
    };
    add(QStringLiteral("ToolButton2"), QStringLiteral("Primer Página"), [this] { FirstPage(); });
    add(QStringLiteral("ToolButton3"), QStringLiteral("Página Anterior"), [this] { PriorPage(); });
    m_pageStatus = new QLabel(bar);
    m_pageStatus->setObjectName(QStringLiteral("PageStatusPanel"));
    m_pageStatus->setMinimumWidth(110);
    m_pageStatus->setAlignment(Qt::AlignCenter);
    bar->addWidget(m_pageStatus);
    add(QStringLiteral("ToolButton4"), QStringLiteral("Página Siguiente"), [this] { NextPage(); });
    add(QStringLiteral("ToolButton5"), QStringLiteral("Última Página"), [this] { LastPage(); });
    bar->addSeparator();
    m_fitPage = add(QStringLiteral("btZoomToFit"), QStringLiteral("Ajustar Pagina"), [this] { SetZoomMode(zmFitPage); });
    m_fitWidth =
        add(QStringLiteral("btZoomToWidth"), QStringLiteral("Ajustar Ancho"), [this] { SetZoomMode(zmFitWidth); });
    auto* group = new QActionGroup(this);
    // The group makes the two zoom buttons exclude each other, so checking one in ApplyZoom
    // unchecks the other.
    group->setExclusive(true);
    for (QAction* a : {m_fitPage, m_fitWidth}) {
        a->setCheckable(true);
        group->addAction(a);
    }
    m_fitPage->setChecked(true);
    bar->addSeparator();
    add(QStringLiteral("ToolButton10"), QStringLiteral("Imprimir"), [this] { PrintPages(); });
    layout->addWidget(bar);

    m_printer = new QPrinter(QPrinter::ScreenResolution);
    m_preview = new QPrintPreviewWidget(m_printer, ClientArea());
    m_preview->setObjectName(QStringLiteral("QRPreview"));
    layout->addWidget(m_preview, 1);
    // The widget asks for its content through this signal whenever it rebuilds the preview; until
    // SetQRPrinter has supplied pages nothing is painted.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter* printer) {
        if (m_pages) m_pages->PaintPages(*printer);
    });
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, [this] { UpdateStatus(); });
    // Mouse and wheel events are delivered to a view's viewport rather than to the view, so the
    // filter is installed there.
    for (QGraphicsView* view : m_preview->findChildren<QGraphicsView*>()) view->viewport()->installEventFilter(this);
    setFocusPolicy(Qt::StrongFocus);
    UpdateStatus();
}

void TkxModulePReportPreview::SetQRPrinter(TkxPreparedPages* pages)
{
    // Only the pointer is kept, and both the preview and PrintPages read from it later, so the
    // pages must outlive their use here. It is set before updatePreview because that call triggers
    // the painting; zoom and page number follow, as they apply to the rebuilt preview.
    m_pages = pages;
    if (pages && !pages->Title.isEmpty()) SetTitle(pages->Title);
    m_preview->updatePreview();
    ApplyZoom();
    m_preview->setCurrentPage(1);
    UpdateStatus();
}

// Both this and PageCount give at least 1, so an empty preview reads "Página 1 de 1" and GoToPage
// has a valid range to clamp to.
int TkxModulePReportPreview::CurrentPage() const { return m_pages ? std::max(1, m_preview->currentPage()) : 1; }

int TkxModulePReportPreview::PageCount() const { return m_pages ? std::max(1, m_preview->pageCount()) : 1; }

QString TkxModulePReportPreview::StatusText() const
{
    return QStringLiteral("Página %1 de %2").arg(CurrentPage()).arg(PageCount());
}

void TkxModulePReportPreview::UpdateStatus()
{
    if (m_pageStatus) m_pageStatus->setText(StatusText());
}

void TkxModulePReportPreview::GoToPage(int page)
{
    // The step methods rely on this clamp: PriorPage on page 1 asks for page 0 and stays on 1, and
    // NextPage on the last page stays there.
    m_preview->setCurrentPage(std::clamp(page, 1, PageCount()));
    UpdateStatus();
}

void TkxModulePReportPreview::FirstPage() { GoToPage(1); }
void TkxModulePReportPreview::PriorPage() { GoToPage(CurrentPage() - 1); }
void TkxModulePReportPreview::NextPage() { GoToPage(CurrentPage() + 1); }

void TkxModulePReportPreview::LastPage()
{
    try {
        GoToPage(PageCount());
    } catch (const std::exception&) {
        UpdateStatus();
    }
}

void TkxModulePReportPreview::SetZoomMode(TZoomMode mode)
{
    // The mode is stored first because ApplyZoom reads it, and SaveUserSettings later writes it.
    m_zoomMode = mode;
    ApplyZoom();
}

void TkxModulePReportPreview::ApplyZoom()
{
    // setChecked does not emit triggered, so updating the buttons here does not lead back into
    // SetZoomMode.
    if (m_zoomMode == zmFitWidth) {
        m_preview->fitToWidth();
        m_fitWidth->setChecked(true);
    } else {
        m_preview->fitInView();
        m_fitPage->setChecked(true);
    }
}

void TkxModulePReportPreview::Scroll(int dx, int dy)
{
    for (QGraphicsView* view : m_preview->findChildren<QGraphicsView*>()) {
        // Positive values move down and right. A scroll bar limits the value to its own range, so
        // scrolling beyond an edge simply stops there.
        if (dy) view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() + dy);
        if (dx) view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->value() + dx);
    }
    UpdateStatus();
}

void TkxModulePReportPreview::keyPressEvent(QKeyEvent* event)
{
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    switch (event->key()) {
    case Qt::Key_PageUp: ctrl ? FirstPage() : PriorPage(); break;
    case Qt::Key_PageDown: ctrl ? LastPage() : NextPage(); break;
    case Qt::Key_Home: FirstPage(); break;
    case Qt::Key_End: LastPage(); break;
    case Qt::Key_Up: Scroll(0, -kScrollStep); break;
    case Qt::Key_Down: Scroll(0, kScrollStep); break;
    case Qt::Key_Left: Scroll(-kScrollSideStep, 0); break;
    case Qt::Key_Right: Scroll(kScrollSideStep, 0); break;
    // Keys not handled here go to the base form, which decides whether to accept them; returning
    // skips the accept below. eventFilter uses that accepted state to tell whether the key is used
    // up.
    default: TkxModuleStoreForm::keyPressEvent(event); return;
    }
    event->accept();
}

bool TkxModulePReportPreview::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_preview && m_preview->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        keyPressEvent(static_cast<QKeyEvent*>(event));
        return event->isAccepted();
    }
    if (event->type() == QEvent::MouseButtonPress && m_preview && m_preview->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        m_preview->setFocus();
        // A press of any mouse button on the page switches between the two fits and is consumed,
        // so the view does not act on it.
        SetZoomMode(m_zoomMode == zmFitPage ? zmFitWidth : zmFitPage);
        return true;
    }
    if (event->type() == QEvent::Wheel && m_preview && m_preview->isAncestorOf(qobject_cast<QWidget*>(watched))) {
        // One notch of a common wheel reports 120. Turning two notches away from the user gives
        // 240, hence 2 steps and a scroll of -120 pixels, which moves up.
        const int steps = static_cast<QWheelEvent*>(event)->angleDelta().y() / 120;
        Scroll(0, -steps * kScrollStep);
        return true;
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}

void TkxModulePReportPreview::PrintPages()
{
    if (!m_pages) return;
    // At the resolution the pages were drawn for: their texts keep their size.
    QPrinter printer(QPrinter::ScreenResolution);
    // The printer accepted last time for these pages is offered again, while the copy count starts
    // at 1 on each call.
    if (!m_pages->PrinterName.isEmpty()) printer.setPrinterName(m_pages->PrinterName);
    printer.setCopyCount(1);
    printer.setDocName(m_pages->Title);
    if (!PrintDialogHook()(printer)) return;
    // The choices are recorded only after the dialog is accepted; cancelling leaves the pages'
    // printer and copies as they were.
    m_pages->PrinterName = printer.printerName();
    m_pages->Copies = printer.copyCount();
    // Full page moves the origin to the corner of the paper, in keeping with the zero margins
    // PaintPages sets.
    printer.setFullPage(true);
    m_pages->PaintPages(printer);
}

void TkxModulePReportPreview::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    // Any stored number other than kZoomFitWidth, or none at all, means fitting the page.
    m_zoomMode = ReadUserInteger(QStringLiteral("ZoomSate"), kZoomFitPage) == kZoomFitWidth ? zmFitWidth : zmFitPage;
    // If the settings arrive before mfOnCreate has built the preview, the mode is just remembered
    // and SetQRPrinter applies it later.
    if (m_preview) ApplyZoom();
}

void TkxModulePReportPreview::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // The key must stay spelled exactly as in LoadUserSettings, or the saved zoom would no longer
    // be found.
    WriteUserInteger(QStringLiteral("ZoomSate"), m_zoomMode == zmFitWidth ? kZoomFitWidth : kZoomFitPage);
}

// ---------------------------------------------------------------- registration

void RegisterReportPreviews()
{
    // The classes are registered first because ShowPreview below creates its window by class name
    // through CreateModule.
    RegisterModuleClass<TkxModuleLReportPreview>();
    RegisterModuleClass<TkxModulePReportPreview>();
    TkxQueryLineReportHooks& hooks = QueryLineReportHooks();
    hooks.ShowPreview = [](TkxQueryLineReport& report, TLineReport& engine) -> QObject* {
        // The cast is unchecked and relies on that name being registered for this very class.
        // Report, menu and title are set before ShowModule, so the window opens already filled.
        auto* preview = static_cast<TkxModuleLReportPreview*>(CreateModule(QStringLiteral("TkxModuleLReportPreview")));
        preview->SetReport(&engine);
        if (auto* menu = qobject_cast<QMenu*>(report.ViewerPopupMenu.data())) preview->SetDrillDownMenu(menu);
        if (!report.DesignTitle.isEmpty()) preview->SetTitle(report.DesignTitle.first());
        preview->ShowModule();
        return preview;
    };
    // Deleting the window runs its destructor, which releases the caller it was blocking.
    hooks.ClosePreview = [](QObject* preview) { delete preview; };
    hooks.Busy = [](const QString& text) {
        ModuleStatusBar().SetText(text);
        // Qt stacks override cursors: each non-empty text pushes one and each empty text pops one.
        // Callers must pair them, as two texts followed by one empty text leave the wait cursor
        // showing.
        if (!text.isEmpty()) QApplication::setOverrideCursor(Qt::WaitCursor);
        else QApplication::restoreOverrideCursor();
    };
    hooks.TextWidth = [](const TReportFont& font, const QString& text) {
        QFont f(font.Name);
        f.setPointSize(font.Size);
        f.setBold(font.Bold);
        f.setItalic(font.Italic);
        // The font is sized in points and measured without a device, so the width is in pixels at
        // the screen's resolution.
        return QFontMetrics(f).horizontalAdvance(text);
    };
}
