// Unit kxModulWizard: the wizard window, base of the step-by-step process
// windows. Page "Filters" asks for the process's input values in a sheet,
// "&Siguiente >" computes the rows the process will work on (LoadData) and
// shows them on page "Grid", and "&Finalizar" runs the process
// (ExecuteSelection), collecting problems in an incidence list shown at the
// end. The values typed on the first page are stored per user and come back
// the next time the window opens.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <memory>

class QPushButton;
class QStackedWidget;
class TDataSet;
class TDataSource;
class TkxDataSheet;
class TkxDBGrid;
class TkxDBSearch;
class TkxGridPanel;
class TkxIncidenceCollection;
class TkxInputFields;

namespace kxModulWizard {
extern const QString UserQueryVar; // "UserQuery"
} // namespace kxModulWizard

class TkxModuleWizard : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleWizard(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleWizard() override;

    // The input fields of the first page and the option fields of the last
    // page (owned).
    TkxInputFields& InputFields() const;
    TkxInputFields& OptionFields() const;
    TkxIncidenceCollection& Incidences() const;
    // The data set bound to the result grid (nullptr when none).
    TDataSet* ResultDataSet() const;

    QStackedWidget* Notebook = nullptr;
    TkxDataSheet* Sheet = nullptr;        // panDataSheet: the input fields
    TkxDataSheet* SheetOptions = nullptr; // panDataSheetOptions: the options
    TkxGridPanel* DBGrid = nullptr;
    TkxDBGrid* Grid = nullptr;
    QPushButton* btnPrior = nullptr;
    QPushButton* btnNext = nullptr;
    QPushButton* btnFinish = nullptr;

    // Binds a data set (or none) to the result grid; a grid with fewer than
    // two columns gets one column per field.
    void SetResultDataSet(TDataSet* dataSet);
    // The incidences window over the list, with the wizard's caption.
    void ShowIncidences();
    void ShowFinishPage();
    // The buttons.
    void btnNextClick();
    void btnPriorClick();
    void btnFinishClick();

    // Virtual hooks for descendants.
    virtual void AddFilterRows();
    virtual void ReadFilterSheet();
    virtual void BeforeLoad() {}
    virtual void LoadData() {}
    virtual void ExecuteSelection() {}
    // Dynamic hooks.
    virtual void GridActivate() {}
    virtual void ShowFiltersPage();
    virtual void ShowGridPage();

    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void UpdateCaption() override;
    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;
    void BeforeShowModule() override;
    void Find() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void SaveUserQuery();

    struct Private;
    std::unique_ptr<Private> d;
};
