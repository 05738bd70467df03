// Unit kxModulQry: the query window, base of the two-page search windows.
//
// On the first page the user fills the filter rows of the active saved view
// (kxQueryViews.h) and presses "&Buscar >"; on the second the matching rows
// appear in a read-only grid, with "< &Atras" back to the filters and
// "Selecciona" to act on the current row. A descendant declares the design
// query maker's sources (mfOnCreate), builds and opens the working query
// from the design (BuildQuery) and acts on a row (OpenRecord). The view
// handling is the shared one of kxModulViews.h: the sheet starts with the
// "Vista" row, the user's values are "UserData." + view, the grid layout is
// the user's "Grid".
#pragma once

#include "framework/windows/kxModulViews.h"

class QPushButton;
class QStackedWidget;
class TDataSet;

namespace kxModulQry {
extern const QString MoreFilters;  // "[Más Filtros...]"
extern const QString HelpText;     // the filter-syntax help of "?"
} // namespace kxModulQry

class TkxModuleQuery : public TkxModuleViewsForm {
    Q_OBJECT
public:
    explicit TkxModuleQuery(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleQuery() override;

    QStackedWidget* Notebook = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnHelp = nullptr;
    QPushButton* btnSelect = nullptr;
    QPushButton* btnFiltros = nullptr;
    QPushButton* btnView = nullptr;
    // Blank and hidden: a click empties the filter values (ClearFilters).
    QPushButton* btnUser = nullptr;

    // Pages and result.
    virtual void ExecuteQuery();
    // Binds the result grid to the set (nullptr: none, grid hidden).
    virtual void SetResultDataSet(TDataSet* dataSet);
    virtual void ShowFilterPage();
    virtual void ShowResultPage();
    void RefreshResult() override;
    // No result, every filter row of the sheet emptied, the filter page shown.
    void ClearFilters();
    // "Mostrar Columna...": the columns selector over the design maker
    // (design right required); on a change the view is saved, the query run
    // again and the columns rebuilt, those that existed keeping their settings.
    void ChooseColumns();
    // One column per result field; a field that had a column before the
    // change takes its settings, a new one the standard width.
    void RebuildColumns();
    // Runs the columns selector on the design columns; true on a change.
    virtual bool RunColumnsSelector();

    // Hooks.
    virtual void OpenRecord() {}

    void UpdateCaption() override;
    void BeforeShowModule() override;
    void Find() override;

protected:
    void CloseResult() override { SetResultDataSet(nullptr); }
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
