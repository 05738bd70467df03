// Unit kxModulReportViews: what every window that runs a report over named
// views shares, the list-report window (kxModulLinesReport) and the
// page-report and label windows (kxModulPageBase). Each shows one options
// sheet over its bound report and keeps named report designs ("vistas")
// per window class in _Modules under one design type (3 for list reports,
// 4 for page reports) and each user's last values of a view
// ("UserData." + view). This base holds the active view and the sheet's
// caption width among the user's settings, the views menu, the reading and
// storing of a view's design, the new, save-as, design and delete actions,
// the "Vista" row of the sheet, the running flag that refuses closing and
// Enter on the sheet. The steps that differ with the report (its design
// text, its design dialog, its sheet, its lookup list of views) and with
// the window (how a name becomes the active view, how a view is stored
// under a new name) are virtual operations.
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
class TkxInputFields;
class TluVistas;
class TkxQueryFilters;

namespace kxModulReportViews {
extern const QString ViewRow;          // "Vista"
extern const QString SheetWidthVar;    // "DataSheetWidth"
extern const QString WaitPrefix;       // "Espere a que "
extern const QString WaitSuffix;       // " termine."
extern const QString DesignSuffix;     // " - Diseñar"
extern const QString NewViewCaption;   // "Nueva Vista"
} // namespace kxModulReportViews

// A user's values of one report view: those of a query view (filter texts,
// options, selected sheet row) and the last output kind. Each window kind
// stores its own named class of it.
class TkxModuleReportUserStore : public TkxModuleQueryUserStore {
    Q_OBJECT
    Q_PROPERTY(int Output READ Output WRITE SetOutput)
public:
    explicit TkxModuleReportUserStore(QObject* parent = nullptr) : TkxModuleQueryUserStore(parent) {}
    int Output() const { return m_output; }
    void SetOutput(int output) { m_output = output; }

private:
    int m_output = 0;
};

class TkxModuleReportViewsForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    // viewType: the design type of the window's views in _Modules;
    // saveAsCaption: the caption of the name dialog of "&Guardar Como...".
    TkxModuleReportViewsForm(int viewType, const QString& saveAsCaption, QObject* caller = nullptr,
                             bool embedded = false);
    ~TkxModuleReportViewsForm() override;

    // Form components: the descendant builds the sheet and the foot.
    TkxDataSheet* OptionSheet = nullptr;
    QWidget* FootPanel = nullptr;
    QPushButton* btnView = nullptr;          // "Vista"
    QPushButton* btnStart = nullptr;         // "&Visualizar"
    QPushButton* btnPrint = nullptr;         // "&Imprimir"
    QMenu* ViewsMenu = nullptr;

    int ViewType() const;
    TkxDCFormStore* FormStore() const;
    // The window class's views of its design type (the class's default
    // views imported from the program's design file when it has none).
    TkxQueryViews Views();
    // Preset filter values (created on first use).
    TkxFieldFilters& GetFieldFilters();
    bool HasFieldFilters() const;

    const QString& ActiveView() const;
    // The output of the next run (a value of the report's output kinds).
    int RunMode = 0;
    bool Running() const;
    int CurrentRow() const;

    // --- views
    virtual void AfterLoadView() {}
    // Stores the report's design as the active view.
    virtual void SaveActiveView();
    // The view's design read into the report, the user's values restored,
    // AfterLoadView, the sheet rebuilt and a row selected (nothing without
    // a report).
    virtual void LoadActiveView();
    // The view's name becomes the active view: "ActiveModel" and the caption.
    void SetActiveView(const QString& name);
    // The name (or the active name when blank) taken as the active view,
    // then LoadView.
    void SwitchView(const QString& name);
    // LoadActiveView with "Leyendo Datos..." in the status bar.
    void LoadView();
    // Reads the active view's design into the report (the first view of the
    // class, importing the class's default views when it has none, when the
    // active one is missing).
    void ReadViewDesign();
    QString GetFirstViewName();
    QStringList ViewNames();
    // Stores the report's design as the view (nothing for an empty name or
    // without a report).
    void SaveViewUnder(const QString& name);
    virtual void SaveUserState() = 0;
    virtual void RestoreUserState() = 0;
    // The views menu.
    void Design();
    virtual void NewView();
    virtual void SaveViewAs();
    void DeleteView();
    // Clears and refills the sheet inside one update, every group expanded.
    void RebuildSheet();
    // Selects a sheet row; a row that is not there is ignored.
    void SelectSheetRow(int row);

    // --- running
    virtual void NewRecordCommand() {}
    virtual void BeforeRun() {}

    // --- replaceable dialogs (tests, other front ends)
    // The print dialog on the printer; true when accepted.
    std::function<bool(QPrinter& printer)> RunPrintDialog;
    std::function<bool(const QString& caption, QString& name)> AskViewName;

    bool CloseQuery() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void UpdateCaption() override;
    void ExecuteCommand(uint8_t kind) override;
    void BeforeShowModule() override;
    void AfterShowModule() override;

protected:
    // --- the steps that differ
    // Whether a report is bound.
    virtual bool HasReport() const = 0;
    // The object text of the report's design, and its reading back.
    virtual QString ReportDesignText() = 0;
    virtual void ReadReportDesign(const QString& text) = 0;
    // Done before a view's design is read (nothing by default).
    virtual void ClearReportDesign() {}
    // Fills the options sheet (inside RebuildSheet), and reads its values
    // into the report.
    virtual void FillOptionSheet() = 0;
    virtual void ReadOptionValues() = 0;
    // The design dialog over the report with the caption.
    virtual void RunDesign(const QString& caption) = 0;
    // Done before the design dialog (nothing by default).
    virtual void BeforeDesign() {}
    // The lookup list of the views of the window's design type for the
    // "Vista" row (the window class and connection are set by the caller).
    virtual TluVistas* NewViewsList(QObject* owner) = 0;
    // Makes the name the active view (SetActiveView by default).
    virtual void TakeView(const QString& name);
    // Stores the report's design under a new name that becomes the active
    // view (by default: TakeView, then SaveActiveView).
    virtual void StoreViewAs(const QString& name);
    // The sheet row selected after a view is loaded (the user's row by default).
    virtual int RowAfterLoad() const;
    // What Enter in the options sheet does (a click on btnStart by default).
    virtual void SheetEnter();

    // --- helpers
    // Connects btnView to the views menu and watches the sheet's keys; the
    // descendant calls it once the sheet and the foot buttons exist.
    void ConnectViewControls();
    // The "Vista" row: the active view, the class's views in its list, the
    // views menu on its button; choosing another view saves the user's
    // values and switches to it.
    void AddViewRow();
    // Asks a view name (empty refused, trimmed); false when cancelled.
    bool AskName(const QString& caption, QString& name);
    // The print dialog (or RunPrintDialog); true when accepted.
    bool ShowPrintDialog(QPrinter& printer);
    // Runs the action with the running flag set (cleared whatever happens).
    void RunFlagged(const std::function<void()>& run);
    // The user's values of the active view read into the store (a store
    // that cannot be read is left as it was), and written from it.
    void ReadViewUserData(TkxModuleQueryUserStore& store);
    void WriteViewUserData(TkxModuleQueryUserStore& store);
    // The stored filter texts by position, the stored options by name when
    // they keep their value between runs, the user's sheet row.
    void RestoreViewValues(const TkxModuleQueryUserStore& store, TkxQueryFilters& filters, TkxInputFields& options);
    // The filter texts, the options and the selected sheet row into the store.
    void TakeViewValues(TkxModuleQueryUserStore& store, const TkxQueryFilters& filters, const TkxInputFields& options);
    // "[Más Filtros...]": under the hourglass the sheet's values read and
    // choose run (true: the filters were accepted); when accepted, the view
    // stored, the sheet rebuilt, the row selected before (the last one when
    // it is gone).
    void RunMoreFilters(const std::function<bool()>& choose);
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
