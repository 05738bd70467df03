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

#include "framework/reports/ui/kxModulReportViews.h"

#include <functional>
#include <memory>

class QMenu;
class QPrinter;
class QPushButton;
class TkxQueryPageReport;
class TkxQueryPageReportStore;

// Design type of page-report and label views in _Modules.
constexpr int kPageReportViewType = 4;

namespace kxModulPageBase {
extern const QString& ViewRow;         // "Vista"
extern const QString& SheetWidthVar;   // "DataSheetWidth"
extern const QString& WaitPrefix;      // "Espere a que "
extern const QString& WaitSuffix;      // " termine."
extern const QString& DesignSuffix;    // " - Diseñar"
extern const QString& NewViewCaption;  // "Nueva Vista"
extern const QString SaveAsCaption;    // "Guardar Vista Como"
} // namespace kxModulPageBase

// A user's values of one view: the filter texts, the options, the selected
// sheet row and the last output kind (a TkxPageReportOutput value). The
// label windows use only the options and the output.
class TkxModulePageReportUserStore : public TkxModuleReportUserStore {
    Q_OBJECT
public:
    explicit TkxModulePageReportUserStore(QObject* parent = nullptr);
};
// Makes the user store a class of the object text (once is enough).
void RegisterPageReportUserStore();

class TkxModulePageBase : public TkxModuleReportViewsForm {
    Q_OBJECT
public:
    explicit TkxModulePageBase(QObject* caller = nullptr, bool embedded = false);
    ~TkxModulePageBase() override;

    // Form components.
    QWidget* DesignPanel = nullptr;          // panDesign
    QWidget* DataSheetPanel = nullptr;       // panDataSheet1

    // The report the window runs (not owned).
    void SetReport(TkxQueryPageReport* report);
    TkxQueryPageReport* Report() const;
    TkxQueryPageReportStore* ViewStore() const;

    // Whether a run to the printer shows the print dialog.
    bool AskPrinter = true;

    // --- views
    // Makes the view the active one (the page-report window only when it exists).
    virtual void SelectView(const QString& name) = 0;

    // --- running
    virtual void Run() = 0;
    virtual void BuildOptionsSheet() = 0;
    virtual void ReadOptionsSheet() = 0;
    virtual void AfterRun() {}
    // The run of a button: the sheet focused, RunMode from the sender's tag,
    // ReadOptionsSheet, BeforeRun, Run, AfterRun. Nothing while running.
    virtual void StartRun(int tag) = 0;

    // --- replaceable dialogs (tests, other front ends)
    // The design dialog ("Personalizar Consulta") for the report.
    std::function<void(TkxQueryPageReport* report, const QString& caption)> RunDesignDialog;
    // "[Más Filtros...]" over the report's filters; true when accepted.
    std::function<bool(TkxQueryPageReport* report)> RunFiltersSelector;

protected:
    bool HasReport() const override;
    QString ReportDesignText() override;
    // The stored order and filters take the place of the report's.
    void ReadReportDesign(const QString& text) override;
    void FillOptionSheet() override;
    void ReadOptionValues() override;
    void RunDesign(const QString& caption) override;
    TluVistas* NewViewsList(QObject* owner) override;
    // A name becomes the active view through SelectView.
    void TakeView(const QString& name) override;
    // The printer part of a run: the print dialog starting with the
    // report's copies; shown only when AskPrinter, its printer and copies
    // then going to the report. False when cancelled.
    bool ChoosePrinter();
    // Executes the report with the running flag set (cleared whatever happens).
    void ExecuteReport();
    // The number of a button or menu item (its "tag" property).
    static int TagOf(QObject* sender);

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
    // Every filter text cleared, each stored option by name, the output kind.
    void RestoreUserState() override;
    // The options and the output kind as the user's values of the view.
    void SaveUserState() override;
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
    // After a view is loaded, sheet row 3 is selected.
    int RowAfterLoad() const override;
};
