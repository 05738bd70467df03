// Unit kxModulFind: the find window, base of the "Buscar ..." windows.
//
// Two ways to search one table: the simple mode, one text box searched as
// the user types (250 ms after the last key is released, and only when the
// text changed; a newer key cancels the pending search), and the advanced
// mode, a sheet of filter rows taken from the active saved view
// (kxQueryViews.h). Matching rows appear in a read-only grid, at most the
// row limit (1001 rows: "Solo se muestran 1000 Registros"); Enter, F4 or a
// double click picks the row.
//
// A descendant declares the sources (mfOnCreate), the default view
// (DefineDefaultView) and the search (BuildQuery). In simple mode the search
// text reaches SQL only as a bound value: AddSimpleSearchFilter writes the
// LIKE conditions with placeholders and OpenQuery binds the pattern, in
// which the user's "%" and "_" stand for themselves. The view handling is
// the shared one of kxModulViews.h: no "Vista" row (the "Vista" button
// lists the views), the user's values are "UserData." + view, the grid
// layout is kept per view ("Grid." + view), and the design dialog is the
// view designer (kxModulViewDesign.h).
#pragma once

#include "framework/windows/kxModulViews.h"

#include "framework/data/kxVariant.h"

#include <memory>

class QAction;
class QFrame;
class QLineEdit;
class QMenu;
class QPushButton;
class QStackedWidget;
class QTimer;
class QToolButton;
class TDataSource;
class TkxDataSheet;
class TkxDBGrid;
class TkxDCFormStore;
class TkxFieldFilters;
class TkxInputFields;
class TkxQuery;
class TkxQueryMaker;
class TkxQueryViews;

namespace kxModulFind {
extern const QString AddFilters;      // "[Añadir Filtros...]"
extern const QString MoreFiltersNode; // "AGREGARMASFILTROS"
extern const QString FiltersGroup;    // "Filtros"
extern const QString MaxRowsPrompt;   // "Nº Máximo de Registros a  Mostrar"
// "Solo se muestran " n " Registros. (Haga clic aquí para ver más)"
QString RowLimitText(int shown);
// The search text as a LIKE pattern: "\", "%" and "_" escaped with "\",
// "*" any text, and any text after it.
QString LikePrefixPattern(const QString& text);
} // namespace kxModulFind

class TkxModuleFind : public TkxModuleViewsForm {
    Q_OBJECT
public:
    explicit TkxModuleFind(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFind() override;

    // Controls.
    QLineEdit* edtTexto = nullptr;
    QStackedWidget* Notebook = nullptr;
    QPushButton* btnExecute = nullptr;
    QPushButton* btnView = nullptr;
    QToolButton* btnViewSimple = nullptr;
    QToolButton* btnViewAvanced = nullptr;
    QTimer* Timer = nullptr;
    QWidget* panView = nullptr;
    // The 2-pixel line at the bottom of the result panel.
    QFrame* BevelBottom = nullptr;

    QToolButton* sbtHelp = nullptr;

    // Switches for descendants.
    bool SimpleSearchAllowed = true;
    bool SearchOnShow = false;

    bool SimpleMode() const;

    // Operations.
    void Search();
    void RefreshSearch(const Variant& value);
    void RefreshResult() override;
    void SetResultDataSet(TkxQuery* query);
    void SetSearchMode(bool simple);
    QString GetSearchPattern() const;
    // Shows the bottom bar and adds the menu " Selecciona " (F4) that runs
    // SelectRecord when a result is open.
    QAction* AddSelectMenu();
    // Shows or hides the bottom bar and the bevel above it (the bar is
    // shown at first, the bevel hidden); a window that hides the bar while
    // it builds itself opens without it.
    void SetBottomBarVisible(bool flag);
    // On: a plain click toggles a selected row of the grid.
    void SetMultiSelect(bool flag);
    bool MultiSelect() const;
    // A double click on the result grid: ignored in multi-select mode while
    // the grid has no column selected; otherwise SelectRecord when a result
    // is open.
    void GridDoubleClick();
    // The key values (ResultFields) of each selected row joined by a tab,
    // rows joined by "|" (the current row when none is selected); also
    // stored as the link's ResultValue.
    QString ReturnSelectedKeys();
    bool HasLinkValue() const;
    // The locate value (Null unless a key search runs).
    const Variant& LocateValue() const;

    // Views.
    QString GetDefaultViewName();
    // The views menu (rebuilt on each click of "Vista").
    QMenu* BuildViewsMenu();
    void ChooseView(const QString& name);
    // The view designer over the class's views (design right required);
    // the view selected in it becomes the active one.
    void DesignViews();
    void DesignView() override { DesignViews(); }

    // Hooks.
    virtual void DoSearch() { Search(); }
    virtual void DefineDefaultView() {}
    virtual void SelectRecord() {}
    // The view designer; false when it was not run.
    virtual bool RunViewDesigner(QString& selected, bool& columnsChanged);

    // For BuildQuery in simple mode: one condition that joins with OR a
    // case-insensitive LIKE of each field (table and field names checked
    // against the design maker's sources) against the bound pattern, and,
    // when the text is a whole number and keyField is given, an equality on
    // that field. Nothing when the text is empty.
    void AddSimpleSearchFilter(const QStringList& tableDotFields, const QString& keyTableDotField = QString());
    // Prepares the working query, binds the simple search values and opens it.
    void OpenQuery();

    void ShowProperties() override;
    void UpdateCaption() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void BeforeShowModule() override;

protected:
    void CloseResult() override { SetResultDataSet(nullptr); }
    // No view stored: the default view (DefineDefaultView) is stored as
    // kxQueryViews::DefaultView.
    void NoStoredView() override;
    // The user's values are kept on closing in the advanced mode only.
    bool SavesUserDataOnClose() const override { return !SimpleMode(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void TimerTimer();
    bool EditKeyPress(QKeyEvent* e);
    bool GridKeyPress(QKeyEvent* e);

    struct Private;
    std::unique_ptr<Private> d;
};
