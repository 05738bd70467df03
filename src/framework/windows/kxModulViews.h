// Unit kxModulViews: the base of the windows that search one design through
// saved views (kxQueryViews.h): the find window (kxModulFind.h), the query
// window (kxModulQry.h) and the selection wizard (kxModulQryWizard.h).
//
// The base holds the two query makers (the design maker, whose columns,
// filters and order are the active view, and the working maker that the
// descendant fills from it in BuildQuery), the view store of the window
// class, the active view, the option fields and the preset field filters,
// and everything a window does with views: choosing, reading and storing
// the active view, each user's values of a view (filter texts, options,
// the selected row of the filter sheet), the filter sheet with its
// "more filters" row, "Diseñar Consulta", and the new, save-as and delete
// actions, each behind the user's design right. A window says what differs
// (the name of its users' values, where the grid layout is kept, whether the
// sheet shows the "Vista" row) in a TkxViewsStyle, builds its widgets and
// shows its result.
#pragma once

#include "framework/windows/kxModulsStore.h"

#include <memory>

class QMenu;
class TDataSet;
class TDataSource;
class TkxDataSheet;
class TkxDataSheetNode;
class TkxDBGrid;
class TkxDCFormStore;
class TkxFieldFilters;
class TkxInputFields;
class TkxQueryMaker;
class TkxQueryViews;

// What the view handling of a window kind keeps its own way.
struct TkxViewsStyle {
    // Each user's values of a view: the user variable UserDataPrefix + view.
    QString UserDataPrefix;
    // The grid layout: "Grid." + view (one per view), else "Grid".
    bool GridLayoutPerView = false;
    // The filter sheet starts with the "Vista" row (the views, the views
    // menu on its button).
    bool ViewRow = true;
    // The caption of the row that adds filters ("[Más Filtros...]").
    QString MoreFiltersText;
    // The caption of the name dialog of a new view.
    QString NewViewCaption = QStringLiteral("Nueva Vista");
    // After a delete the class's first view opens, the default views
    // imported first when none is left; off: the first view left opens,
    // nothing is imported, and with none left the deleted one stays shown.
    bool DeleteImportsDefaultViews = true;
};

class TkxModuleViewsForm : public TkxModuleStoreForm {
    Q_OBJECT
public:
    ~TkxModuleViewsForm() override;

    // The working query maker and the design query maker.
    TkxQueryMaker* QueryMaker() const;
    TkxQueryMaker* DesignQueryMaker() const;
    TkxQueryViews& Views() const;
    const QString& ActiveView() const;
    // The option fields shown under the filters (owned).
    TkxInputFields& Options() const;
    // The preset field filters, created on first use: a caller fills them
    // before the window is shown; the sheet shows their values.
    TkxFieldFilters& GetFieldFilters();
    bool HasFieldFilters() const;
    // On: the filter texts a user types are kept as his values of the view
    // also while the caller preset filters (off: the preset values never
    // replace his own).
    bool KeepUserDataWithPresetFilters = false;

    // The filter sheet and the result grid (built by the window), and the
    // views menu (CreateViewsMenu, or the window's own).
    TkxDataSheet* Sheet = nullptr;
    TkxDBGrid* gridQuery = nullptr;
    QMenu* ViewsMenu = nullptr;

    // The data source of the result grid and whether it shows an open result.
    TDataSource* ResultSource() const;
    bool ResultOpen() const;

    // Views.
    // Reads the active view (else the class's first view; else
    // NoStoredView), the user's values of it, and fills the sheet; a view
    // that cannot be read is reported and the window stays usable.
    virtual void OpenData();
    // The active view by name, kept as the user's "ActiveModel"; the result
    // is closed.
    void SetActiveView(const QString& name);
    // SetActiveView (blank: the active view again) and OpenData.
    void SelectView(const QString& name);
    // Stores the design maker as the active view.
    void SaveView();
    // The user's values of the active view: the grid layout, the filter
    // texts, the options and the selected sheet row.
    virtual void LoadViewUserData();
    // Reads the sheet and stores the user's values of the active view
    // (nothing while preset filters stand, unless KeepUserDataWithPresetFilters).
    void SaveViewUserData();
    // Refills the sheet: the "Vista" row when the style has it, the design's
    // filters (the preset values when there are any) ending in the row that
    // adds filters, and the option fields.
    virtual void RebuildSheet();
    // Reads the sheet back into the design filters and the option fields.
    void ReadSheet();
    // The filter selector over the design's sources: on a change the sheet
    // is rebuilt (keeping its selected row) and the view stored.
    virtual void MoreFilters();
    // A new view (the name dialog captioned TkxViewsStyle::NewViewCaption):
    // the design stored under the name given and opened in the designer.
    void NewView();
    // "Guardar Vista como": the active view stored under another name.
    void SaveViewAs();
    // "Eliminar": after the question the active view goes and another opens
    // (TkxViewsStyle::DeleteImportsDefaultViews).
    void DeleteView();
    // "Diseñar Consulta" over the design maker: changed columns close the
    // result and drop the grid's columns, changed filters rebuild the sheet;
    // the view is stored.
    virtual void DesignView();

    // Hooks.
    virtual void BuildQuery() {}
    // Inside the sheet's update, before the standard rows (empty here).
    virtual void BeforeSheetRows() {}
    // Whether the filters the user adds may name the design's calculated
    // columns (yes here).
    virtual bool FiltersOnCalculatedColumns() const { return true; }
    // The query design dialog; sets the change flags.
    virtual void RunQueryDesign(bool& columnsChanged, bool& filtersChanged);
    // The name dialog; false when cancelled.
    virtual bool AskViewName(const QString& caption, QString& name);
    // Reads the result again (F5, the refresh command).
    virtual void RefreshResult() {}

    void ExecuteCommand(uint8_t kind) override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;

protected:
    TkxModuleViewsForm(const TkxViewsStyle& style, QObject* caller, bool embedded);

    // The window closes its result (no data set in the grid).
    virtual void CloseResult() = 0;
    // No view of the class is stored (empty here).
    virtual void NoStoredView() {}
    // Whether closing stores the user's values of the view (yes here).
    virtual bool SavesUserDataOnClose() const { return true; }

    // The views menu of the query windows: "Diseñar...", "&Nueva...",
    // "&Guardar Como...", "&Eliminar...", "Importar...", "Exportar..." and
    // "Propiedades", with "Diseñar..." enabled by the design right.
    QMenu* CreateViewsMenu();
    // The read-only result grid (gridQuery) in parent, bound to the result
    // source and hidden until a result is shown; a layout the user changes
    // is stored as his (StoreGridLayout).
    TkxDBGrid* CreateResultGrid(QWidget* parent);
    // The user variable of the grid layout (TkxViewsStyle::GridLayoutPerView).
    QString GridLayoutVariable() const;
    // Stores the grid's layout as the user's (the grid's OnLayoutChanged).
    void StoreGridLayout();
    // Copies the design maker into the working one (its content dropped
    // first): row limit, sources, filters with their expressions, columns
    // and order. Descendants' BuildQuery starts from it.
    void CopyDesign();
    // The search dialog over the result grid, when it has the focus.
    void SearchResultGrid();

    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};
