// Report previews: the preview window of a list report shown on screen (the
// line-report viewer with incremental search, refresh in place, drill-down
// tiles and the question whether to keep a changed design), the page
// preview of prepared pages (page navigation, two zoom modes remembered per
// user, printing), and the PDF export of prepared pages.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <QPageSize>
#include <QPicture>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPagedPaintDevice;
class QPrinter;
class QPrintPreviewWidget;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class TTile;
class TTileBoard;
class TCustomLineReport;
class TkxDBSearch;
class TkxQueryLineReport;
class TLineReportViewer;

// Pages ready to be printed: one picture per page and the size of its page.
class TkxPreparedPages {
public:
    QString Title;
    // The printer and copies of the last print (empty: the default printer).
    QString PrinterName;
    int Copies = 1;

    int PageCount() const { return static_cast<int>(m_pages.size()); }
    // The picture of a page (1-based), nullptr outside the pages.
    const QPicture* Page(int number) const;
    // The page's size in points.
    QSizeF PageSizePoints(int number) const;
    // Resolution (dots per inch) the pictures were drawn at.
    int Resolution() const { return m_resolution; }
    void SetResolution(int dpi) { m_resolution = dpi; }
    void AddPage(const QPicture& picture, const QSizeF& sizePoints);
    void Clear() { m_pages.clear(); }
    // Draws every page on a paged device (a printer, a PDF writer), each
    // page sized as its picture's page.
    void PaintPages(QPagedPaintDevice& device) const;

private:
    struct TPage {
        QPicture Picture;
        QSizeF SizePoints;
    };
    std::vector<TPage> m_pages;
    int m_resolution = 96;
};

// Runs a line report's printed output into prepared pages instead of the
// printer (the report's Output must be the printer).
void PrepareLineReportPages(TCustomLineReport& report, TkxPreparedPages& pages);
// Runs a query line report to prepared pages.
void PrepareQueryReportPages(TkxQueryLineReport& report, TkxPreparedPages& pages);

// The document settings of every PDF the export writes (one record for the
// whole process).
struct TkxPdfDocumentParams {
    bool AutoLaunch = false;
    bool Compression = true;
    QString Author, Creator, Keywords, Subject, Title;
    int PageLayout = 0, PageMode = 0;
    bool ProtectionEnabled = false;
    int ProtectionOptions = 0;
    QString OwnerPassword, UserPassword;
    int JPEGQuality = 80;
};
TkxPdfDocumentParams& PdfDocumentParams();

// Writes every prepared page into a PDF document; nothing without pages.
void ExportPagesToPDF(const QString& fileName, const TkxPreparedPages* pages);

// The preview of a list report shown on screen.
class TkxModuleLReportPreview : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleLReportPreview(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleLReportPreview() override;

    TLineReportViewer* Viewer() const { return m_viewer; }
    // Binds the viewer to the engine of the run.
    void SetReport(TCustomLineReport* report);
    // The report's drill-down menu: the viewer's popup menu and the tiles
    // of the drill-down panel.
    void SetDrillDownMenu(QMenu* menu);
    QWidget* DrillDownPanel() const { return m_panDrillDown; }
    // The tile board of the drill-down panel (nullptr until a drill-down
    // menu is given).
    TTileBoard* TileBoard() const { return m_board; }
    bool DesignChanged() const { return m_designChanged; }
    void SetDesignChanged(bool changed) { m_designChanged = changed; }
    void ExecuteCommand(uint8_t kind) override;
    void Find() override;
    // Shows the popup menu of the current line (what a right click does);
    // false when it was not shown.
    bool PopupAt(const QPoint& globalPos);
    // Runs the click of a tile.
    void TileClick(TTile* tile);

protected:
    void mfOnCreate() override;
    bool CloseQuery() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillTiles();
    bool DrillLine();
    void StartSearch(const QString& text);

    QWidget* m_panReport = nullptr;
    QWidget* m_panDrillDown = nullptr;
    QVBoxLayout* m_tileLayout = nullptr;
    TTileBoard* m_board = nullptr;
    TLineReportViewer* m_viewer = nullptr;
    QPointer<QMenu> m_drillMenu;
    TkxDBSearch* m_search = nullptr;
    bool m_designChanged = false;
};

// The page preview of prepared pages.
class TkxModulePReportPreview : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModulePReportPreview(QObject* caller = nullptr, bool embedded = false);
    ~TkxModulePReportPreview() override;

    enum TZoomMode { zmFitPage, zmFitWidth };
    // Shows the pages (not owned); their title becomes the caption.
    void SetQRPrinter(TkxPreparedPages* pages);
    TkxPreparedPages* QRPrinter() const { return m_pages; }
    int CurrentPage() const;
    int PageCount() const;
    void GoToPage(int page);
    void FirstPage();
    void PriorPage();
    void NextPage();
    void LastPage();
    TZoomMode ZoomMode() const { return m_zoomMode; }
    void SetZoomMode(TZoomMode mode);
    QString StatusText() const;
    QPrintPreviewWidget* PreviewControl() const { return m_preview; }
    // The print button.
    void PrintPages();
    // The dialog of the print button: true when accepted; it may change the
    // printer and the copies. The program's is the print dialog.
    static std::function<bool(QPrinter& printer)>& PrintDialogHook();

protected:
    void mfOnCreate() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void UpdateStatus();
    void ApplyZoom();
    void Scroll(int dx, int dy);

    QPrintPreviewWidget* m_preview = nullptr;
    QPrinter* m_printer = nullptr;
    QLabel* m_pageStatus = nullptr;
    QAction* m_fitPage = nullptr;
    QAction* m_fitWidth = nullptr;
    TkxPreparedPages* m_pages = nullptr;
    TZoomMode m_zoomMode = zmFitPage;
};

// Registers the preview windows and installs the query line report's hooks
// (the library registration calls it).
void RegisterReportPreviews();
