// What the windows that run a page report share: the page-report window
// (kxModulPageReport), the label window (kxModulPageLabels) and the
// free-label window (kxModulPrintFreeLabel). Each shows one options sheet
// over the bound report, runs it to the screen, the printer or (page
// reports) a PDF file, and keeps named page designs ("vistas") per window
// class in _Modules (Type 4) and each user's last values of a view
// ("UserData." + view). The three differ in what the sheet shows, in what a
// user's values of a view hold and in how a view is chosen; those steps are
// the virtual operations each window gives.
#pragma once

#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxModulsStore.h"

#include <functional>
#include <memory>

class QMenu;
class QPrinter;
class QPushButton;
class TkxDataSheet;
class TkxDCFormStore;
class TkxFieldFilters;
class TkxQueryPageReport;
class TkxQueryPageReportStore;

// Design type of page-report and label views in _Modules.
constexpr int kPageReportViewType = 4;

namespace kxModulPageBase {
extern const QString ViewRow;          // "Vista"
extern const QString SheetWidthVar;    // "DataSheetWidth"
extern const QString WaitPrefix;       // "Espere a que "
extern const QString WaitSuffix;       // " termine."
extern const QString DesignSuffix;     // " - Diseñar"
extern const QString NewViewCaption;   // "Nueva Vista"
extern const QString SaveAsCaption;    // "Guardar Vista Como"
} // namespace kxModulPageBase

// A user's values of one view: the filter texts, the options, the selected
// sheet row and the last output kind (a TkxPageReportOutput value). The
// label windows use only the options and the output.
class TkxModulePageReportUserStore : public TkxModuleQueryUserStore {
    Q_OBJECT
    Q_PROPERTY(int Output READ Output WRITE SetOutput)
public:
    explicit TkxModulePageReportUserStore(QObject* parent = nullptr);
    int Output() const { return m_output; }
    void SetOutput(int output) { m_output = output; }

private:
    int m_output = 0;
};
// Makes the user store a class of the object text (once is enough).
void RegisterPageReportUserStore();

class TkxModulePageBase : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModulePageBase(QObject* caller = nullptr, bool embedded = false);
    ~TkxModulePageBase() override;

    // Form components.
    QWidget* DesignPanel = nullptr;          // panDesign
    QWidget* FootPanel = nullptr;            // panFoot
    QWidget* DataSheetPanel = nullptr;       // panDataSheet1
    TkxDataSheet* OptionSheet = nullptr;
    QPushButton* btnView = nullptr;          // "Vista"
    QPushButton* btnStart = nullptr;         // "&Visualizar"
    QPushButton* btnPrint = nullptr;         // "&Imprimir"
    QMenu* ViewsMenu = nullptr;

    // The report the window runs (not owned).
    void SetReport(TkxQueryPageReport* report);
    TkxQueryPageReport* Report() const;
    TkxQueryPageReportStore* ViewStore() const;
    TkxDCFormStore* FormStore() const;
    // Preset filter values (created on first use).
    TkxFieldFilters& GetFieldFilters();
    bool HasFieldFilters() const;

    const QString& ActiveView() const;
    // A TkxPageReportOutput value: the output of the next run.
    int RunMode = 0;
    bool Running() const;
    // Whether a run to the printer shows the print dialog.
    bool AskPrinter = true;
    int CurrentRow() const;

    // --- views
    virtual void AfterLoadView() {}
    virtual void SaveActiveView();
    virtual void LoadActiveView() = 0;
    // Makes the view the active one (the page-report window only when it exists).
    virtual void SelectView(const QString& name) = 0;
    // The view's name becomes the active view: "ActiveModel" and the caption.
    void SetActiveView(const QString& name);
    // SelectView with the name (or the active name when blank), then LoadView.
    void SwitchView(const QString& name);
    // LoadActiveView with "Leyendo Datos..." in the status bar.
    void LoadView();
    // Reads the active view's design into the report (the first view of the
    // class, importing the class's default views when it has none, when the
    // active one is missing).
    void ReadViewDesign();
    QString GetFirstViewName();
    QStringList ViewNames();
    // Stores the report's design, order and filters as the view (nothing
    // for an empty name).
    void SaveViewUnder(const QString& name);
    virtual void SaveUserState() = 0;
    virtual void RestoreUserState() = 0;
    // The views menu.
    void Design();
    virtual void NewView() = 0;
    virtual void SaveViewAs() = 0;
    void DeleteView();

    // --- running
    virtual void NewRecordCommand() {}
    virtual void Run() = 0;
    virtual void BuildOptionsSheet() = 0;
    virtual void ReadOptionsSheet() = 0;
    virtual void BeforeRun() {}
    virtual void AfterRun() {}
    // The run of a button: the sheet focused, RunMode from the sender's tag,
    // ReadOptionsSheet, BeforeRun, Run, AfterRun. Nothing while running.
    virtual void StartRun(int tag) = 0;
    // Clears and refills the sheet inside one update, every group expanded.
    void RebuildSheet();
    // Selects a sheet row; a row that is not there is ignored.
    void SelectSheetRow(int row);

    // --- replaceable dialogs (tests, other front ends)
    // The print dialog on the printer; true when accepted.
    std::function<bool(QPrinter& printer)> RunPrintDialog;
    std::function<bool(const QString& caption, QString& name)> AskViewName;
    // The design dialog ("Personalizar Consulta") for the report.
    std::function<void(TkxQueryPageReport* report, const QString& caption)> RunDesignDialog;
    // "[Más Filtros...]" over the report's filters; true when accepted.
    std::function<bool(TkxQueryPageReport* report)> RunFiltersSelector;

    bool CloseQuery() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void UpdateCaption() override;
    void ExecuteCommand(uint8_t kind) override;
    void BeforeShowModule() override;
    void AfterShowModule() override;

protected:
    // What Enter in the options sheet does.
    virtual void SheetEnter() = 0;
    // The "Vista" row: the active view, the page views of the class in its
    // list, the views menu on its button; choosing another view saves the
    // user's values and switches to it.
    void AddViewRow();
    // Asks a view name (empty refused); false when cancelled.
    bool AskName(const QString& caption, QString& name);
    // The printer part of a run: the print dialog starting with the
    // report's copies; shown only when AskPrinter, its printer and copies
    // then going to the report. False when cancelled.
    bool ChoosePrinter();
    // Executes the report with the running flag set (cleared whatever happens).
    void ExecuteReport();
    // The number of a button or menu item (its "tag" property).
    static int TagOf(QObject* sender);
    void SetActiveViewName(const QString& name);
    void SetCurrentRow(int row);
    // Runs an action, showing its errors; a silent abort shows nothing.
    void Guarded(const std::function<void()>& action);
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// What the two label windows (kxModulPageLabels, kxModulPrintFreeLabel)
// share beyond the page-report window: a view is chosen by name without a
// look-up, a user's values of a view are the options and the output kind
// only, the print dialog is not shown unless a descendant asks for it, and
// a run to the printer closes the window.
class TkxModuleLabelBase : public TkxModulePageBase {
    Q_OBJECT
public:
    explicit TkxModuleLabelBase(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleLabelBase() override;

    // The name becomes the active view at once.
    void SelectView(const QString& name) override;
    // The view's design; the options and output kind of the user's values;
    // AfterLoadView; the sheet rebuilt; sheet row 3 selected.
    void LoadActiveView() override;
    // Every filter text cleared, each stored option by name, the output kind.
    void RestoreUserState() override;
    // The options and the output kind as the user's values of the view.
    void SaveUserState() override;
    void NewView() override;
    void SaveViewAs() override;
    // Screen for tag 1, printer for any other; after a run to the printer
    // the window closes.
    void StartRun(int tag) override;

    // The total of copies of the selected records to print.
    int TotalCopies() const;

protected:
    // The run: "No hay nada para imprimir" (EStop) when there are no
    // copies; above 100 labels, when confirmLarge, the question whether to
    // print them (No: a silent abort); then the report runs.
    void RunLabels(bool confirmLarge);
    // The filter rows of the preset filters applied to the report, then the
    // sheet cleared again (the label windows show no filter rows).
    void ApplyPresetFilters();
    // The report collects its records and prints from them.
    void CollectRecords();
    void SheetEnter() override;
};
