// Unit kxModulLinesReport: the list-report window, base of every window
// that runs a list report (TkxQueryLineReport). A descendant sets its title
// and binds its report in mfOnCreate (SetReport). The window shows the
// active saved view, the report's filters and its options on a sheet; it
// runs the report to the screen, the printer, a workbook or text file, a
// PDF file or the owner's own action; and it keeps named designs ("vistas")
// per window class in _Modules (Type 3) and, per user and view, the last
// filter texts and options ("UserData." + view).
#pragma once

#include "framework/data/kxQueryViews.h"
#include "framework/reports/ui/kxReportFileNames.h"
#include "framework/windows/kxModulsStore.h"

#include <functional>
#include <memory>

class QMenu;
class QPrinter;
class QPushButton;
class TkxDataSheet;
class TkxDCFormStore;
class TkxFieldFilters;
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
} // namespace kxModulLinesReport

// A user's values of one view: the filter texts, the options, the selected
// sheet row and the last output.
class TkxModuleLineReportUserStore : public TkxModuleQueryUserStore {
    Q_OBJECT
    Q_PROPERTY(int Output READ Output WRITE SetOutput)
public:
    explicit TkxModuleLineReportUserStore(QObject* parent = nullptr);
    int Output() const { return m_output; }
    void SetOutput(int output) { m_output = output; }

private:
    int m_output = 0;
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

class TkxModuleLinesReport : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleLinesReport(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleLinesReport() override;

    TkxDataSheet* OptionSheet = nullptr;
    QWidget* FootPanel = nullptr;
    QPushButton* btnView = nullptr;          // "Vista"
    QPushButton* btnStart = nullptr;         // "&Visualizar"
    QPushButton* btnExport = nullptr;        // "Excel"
    QPushButton* btnPrint = nullptr;         // "&Imprimir"
    QPushButton* btnExecuteOwner = nullptr;  // hidden and disabled
    QPushButton* sbtHelp = nullptr;          // "?"
    QMenu* ViewsMenu = nullptr;
    QMenu* PrintMenu = nullptr;

    // The report (not owned); returns the window.
    TkxModuleLinesReport* SetReport(TkxQueryLineReport* report);
    TkxQueryLineReport* Report() const;
    TkxQueryLineReportStore* ViewStore() const;
    TkxDCFormStore* FormStore() const;
    TkxFieldFilters& GetFieldFilters();

    const QString& ActiveView() const;
    int RunMode = 0;  // a TkxLineReportOutput value
    bool Running() const;
    int CurrentRow() const;

    // Views.
    virtual void SaveActiveView();
    virtual void LoadActiveView();
    void SetActiveView(const QString& name);
    void SwitchView(const QString& name);
    void SelectView(const QString& name);
    void LoadView();
    QString GetFirstViewName();
    QStringList ViewNames();
    void SaveUserState();
    void RestoreUserState();
    void Design();
    void NewView();
    void SaveViewAs();
    void DeleteView();
    void MoreFilters();

    // Running.
    virtual void NewRecordCommand() {}
    virtual void Run();
    virtual void BuildOptionSheet();
    virtual void ReadOptionSheet();
    virtual void BeforeRun() {}
    virtual void AfterLoadView() {}
    void StartRun();
    void StartRun(int mode);

    // The save dialogs of the workbook or text export and of the PDF: the
    // stored folder, the proposed name cleaned; the chosen folder stored.
    // An export chosen as text switches RunMode to the text file.
    bool AskExportFileName(QString& fileName);
    bool AskPDFFileName(QString& fileName);

    // Replaceable dialogs (tests, other front ends).
    std::function<bool(TkxReportFileDialog& dialog)> RunFileDialog;
    std::function<bool(QPrinter& printer)> RunPrintDialog;
    std::function<bool(const QString& caption, QString& name)> AskViewName;
    std::function<bool(TkxQueryLineReport* report, const QString& caption)> RunDesignWindow;
    std::function<bool(TkxQueryLineReport* report)> RunFiltersSelector;
    std::function<void(const QString& fileName)> OpenExportedFile;

    bool CloseQuery() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void UpdateCaption() override;
    void ExecuteCommand(uint8_t kind) override;
    void BeforeShowModule() override;
    void AfterShowModule() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QString ViewText() const;
    void ReadViewText(const QString& text);
    void ClearReportDesign();
    QString ProposedFileName() const;

    struct Private;
    std::unique_ptr<Private> d;
};
