// Unit kxModulQry: the query window, base of the two-page search windows.
//
// On the first page the user fills the filter rows of the active saved view
// (kxQueryViews.h) and presses "&Buscar >"; on the second the matching rows
// appear in a read-only grid, with "< &Atras" back to the filters and
// "Selecciona" to act on the current row. A descendant declares the design
// query maker's sources (mfOnCreate), builds and opens the working query
// from the design (BuildQuery) and acts on a row (OpenRecord). Creating,
// saving, deleting and designing views needs the user's design right.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <memory>

class QMenu;
class QPushButton;
class QStackedWidget;
class TDataSet;
class TDataSource;
class TkxDataSheet;
class TkxDBGrid;
class TkxDCFormStore;
class TkxFieldFilters;
class TkxInputFields;
class TkxQuery;
class TkxQueryMaker;
class TkxQueryViews;

namespace kxModulQry {
extern const QString MoreFilters;  // "[Más Filtros...]"
extern const QString HelpText;     // the filter-syntax help of "?"
} // namespace kxModulQry

class TkxModuleQuery : public TkxModuleStoreForm {
    Q_OBJECT
public:
    explicit TkxModuleQuery(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleQuery() override;

    TkxQueryMaker* QueryMaker() const;
    TkxQueryMaker* DesignQueryMaker() const;
    TkxQueryViews& Views() const;
    const QString& ActiveView() const;

    QStackedWidget* Notebook = nullptr;
    TkxDataSheet* Sheet = nullptr;
    TkxDBGrid* gridQuery = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnFiltros = nullptr;
    QPushButton* btnView = nullptr;
    // Blank and hidden: a click empties the filter values (ClearFilters).
    QPushButton* btnUser = nullptr;
    QMenu* ViewsMenu = nullptr;

    // The option fields shown under the filters (owned).
    TkxInputFields& Options() const;
    // The preset field filters (created on first use), written into the
    // design filters when the sheet is built.
    TkxFieldFilters& GetFieldFilters();

    // Pages and result.
    virtual void ExecuteQuery();
    // Binds the result grid to the set (nullptr: none, grid hidden).
    virtual void SetResultDataSet(TDataSet* dataSet);
    virtual void ShowFilterPage();
    virtual void ShowResultPage();
    virtual void RefreshResult();
    // No result, every filter row of the sheet emptied, the filter page shown.
    void ClearFilters();
    bool ResultOpen() const;
    // "Mostrar Columna...": the columns selector over the design maker
    // (design right required); on a change the view is saved, the query run
    // again and the columns rebuilt, those that existed keeping their settings.
    void ChooseColumns();
    // One column per result field; a field that had a column before the
    // change takes its settings, a new one the standard width.
    void RebuildColumns();
    // Runs the columns selector on the design columns; true on a change.
    virtual bool RunColumnsSelector();

    // Views.
    virtual void OpenData();
    void SetActiveView(const QString& name);
    void SelectView(const QString& name);
    void SaveView();
    virtual void LoadViewUserData();
    void SaveViewUserData();
    void RebuildSheet();
    void ReadSheet();
    void NewView();
    void SaveViewAs();
    void DeleteView();
    void DesignView();

    // Hooks.
    virtual void BuildQuery() {}
    virtual void OpenRecord() {}
    virtual void MoreFilters();
    // Inside the sheet's update, before the standard rows (empty here).
    virtual void BeforeSheetRows() {}
    // "Diseñar Consulta" over the design maker; sets the change flags.
    virtual void RunQueryDesign(bool& columnsChanged, bool& filtersChanged);
    // The name dialog; false when cancelled.
    virtual bool AskViewName(const QString& caption, QString& name);

    void ExecuteCommand(uint8_t kind) override;
    void UpdateCaption() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void BeforeShowModule() override;
    void Find() override;

protected:
    // Copies the design maker into the working one (its content dropped
    // first): row limit, sources, filters with their expressions, columns
    // and order. Descendants' BuildQuery starts from it.
    void CopyDesign();
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
