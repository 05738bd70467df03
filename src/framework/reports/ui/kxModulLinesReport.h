// Unit kxModulLinesReport: the list-report window, base of every window
// that runs a list report (TkxQueryLineReport). A descendant sets its title
// and binds its report in mfOnCreate (SetReport). The window shows the
// active saved view, the report's filters and its options on a sheet; it
// runs the report to the screen, the printer, a workbook or text file, a
// PDF file or the owner's own action; and it keeps named designs ("vistas")
// per window class in _Modules (Type 3) and, per user and view, the last
// filter texts and options ("UserData." + view).
#pragma once

#include "framework/reports/ui/kxModulReportViews.h"
#include "framework/reports/ui/kxReportFileNames.h"

#include <functional>
#include <memory>

class QMenu;
class QPrinter;
class QPushButton;
class TkxQueryLineReport;
class TkxQueryLineReportStore;

// Design type of list-report views in _Modules.
constexpr int kLineReportViewType = 3;

namespace kxModulLinesReport {
extern const QString ExportKey;     // "\Software\VAVAZ\ZIZIZUVI\Exportar"
extern const QString PDFKey;        // "\Software\VAVAZ\PDF"
extern const QString FolderValue;   // "Carpeta"
extern const QString MoreFilters;   // "[Más Filtros...]"
extern const QString MoreFiltersName; // "AGREGARMASFILTROS"
extern const QString ExportTitle;   // "Exportar a Archivo Excel"
extern const QString PDFTitle;      // "Guardar Archivo PDF en"
// The question "&Imprimir" asks when no printer is installed, and its options.
extern const QString NoPrinterText;
extern const QString NoPrinterScreen; // "Ver en pantalla"
extern const QString NoPrinterPDF;    // "Guardar en PDF"
} // namespace kxModulLinesReport

// A user's values of one list-report view: the filter texts, the options,
// the selected sheet row and the last output.
class TkxModuleLineReportUserStore : public TkxModuleReportUserStore {
    Q_OBJECT
public:
    explicit TkxModuleLineReportUserStore(QObject* parent = nullptr);
};

// What the save dialog of a run is asked and answers.
struct TkxReportFileDialog {
    QString Title;
    QString Folder;
    QString ProposedName;
    QString DefaultExtension;
    QString Filter;
    // Out: the chosen file and whether the second (text) filter was chosen.
    QString FileName;
    bool TextFilter = false;
};

// The save dialog of a report's file: opens in the folder given with the
// proposed name, the default extension added to a name without one; tells
// whether a "Texto" filter was chosen. False when cancelled.
bool ReportSaveFileDialog(QWidget* parent, TkxReportFileDialog& dlg);

class TkxModuleLinesReport : public TkxModuleReportViewsForm {
    Q_OBJECT
public:
    explicit TkxModuleLinesReport(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleLinesReport() override;

    QPushButton* btnExport = nullptr;        // "Excel"
    QPushButton* btnExecuteOwner = nullptr;  // hidden and disabled
    QPushButton* sbtHelp = nullptr;          // "?"
    QMenu* PrintMenu = nullptr;

    // The report (not owned); returns the window.
    TkxModuleLinesReport* SetReport(TkxQueryLineReport* report);
    TkxQueryLineReport* Report() const;
    TkxQueryLineReportStore* ViewStore() const;

    // Views: a name becomes the active view as it is; choosing another
    // view saves the user's values of the active one first.
    void SelectView(const QString& name);
    void SaveUserState() override;
    void RestoreUserState() override;
    void MoreFilters();

    // Running.
    virtual void Run();
    virtual void BuildOptionSheet();
    virtual void ReadOptionSheet();
    void StartRun();
    void StartRun(int mode);

    // The save dialogs of the workbook or text export and of the PDF: the
    // stored folder, the proposed name cleaned; the chosen folder stored.
    // An export chosen as text switches RunMode to the text file.
    bool AskExportFileName(QString& fileName);
    bool AskPDFFileName(QString& fileName);

    // Replaceable dialogs (tests, other front ends).
    std::function<bool(TkxReportFileDialog& dialog)> RunFileDialog;
    std::function<bool(TkxQueryLineReport* report, const QString& caption)> RunDesignWindow;
    std::function<bool(TkxQueryLineReport* report)> RunFiltersSelector;
    std::function<void(const QString& fileName)> OpenExportedFile;

protected:
    bool HasReport() const override;
    QString ReportDesignText() override;
    void ReadReportDesign(const QString& text) override;
    void ClearReportDesign() override;
    void FillOptionSheet() override;
    void ReadOptionValues() override;
    void BeforeDesign() override;
    void RunDesign(const QString& caption) override;
    TluVistas* NewViewsList(QObject* owner) override;

private:
    QString ProposedFileName() const;
    // The output "&Imprimir" goes to: the print dialog's printer, or the
    // file its "print to file" names (printFile); with no printer installed
    // the user picks the screen or a PDF instead (RunMode changes). False
    // when cancelled.
    bool ChoosePrintOutput(QString& printFile);

    struct Private;
    std::unique_ptr<Private> d;
};
