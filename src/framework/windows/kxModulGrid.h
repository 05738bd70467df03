// Unit kxModulGrid: the data window whose content is one data grid filling
// it (master tables edited in place, lists to pick from, results of
// processes). Over the data window it adds the grid panel with its grid, a
// browse and an edit mode, the "&Lista" menu copied from the grid's popup
// menu, the grid layout kept per user (the user object "Grid", written at
// each change of the layout), search in the grid, a requery of the window's
// queries on refresh, an automatic size rule, an optional totals bar and an
// optional "OK" pick.
#pragma once

#include "framework/windows/kxModulsDB.h"

#include <QRect>

class QFrame;
class QMenu;
class QStatusBar;
class QTabBar;
class TkxDBGrid;
class TkxDBSearch;
class TkxGridPanel;

class TkxModuleFormGrid : public TkxModuleDBForm {
    Q_OBJECT
public:
    explicit TkxModuleFormGrid(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleFormGrid() override;

    // The stored layout's components.
    QWidget* Panel2 = nullptr;
    QFrame* bevBotonesMenu = nullptr;
    QWidget* panTotales = nullptr;
    QStatusBar* TotalsBar = nullptr;
    QTabBar* mfTabSet = nullptr;

    TkxDBGrid* Grid() const;
    TkxGridPanel* GridPanel() const;
    TDataSource* GridDataSource() const;
    TDataSource* MainChangeDataSource() const;
    TkxDBSearch* Search() const;
    QMenu* ListMenuItem() const;
    uint8_t GridMode() const;

    void SetGridDataSet(TDataSet* dataSet);
    TDataSet* GetGridDataSet() const;
    void SetDefaultColumns(const QString& text);
    QString GetDefaultColumns() const;
    // 0 edit, 1 browse.
    void SetGridMode(uint8_t mode);
    void SetTotalsVisible(bool flag);
    // A top-level menu "  OK  " that runs OpenRecord (not on a docked window).
    void AddOkMenu();
    void btnOkClick();
    void btnCancelClick();

    // Virtual operations, in slot order.
    virtual void OpenRecord() {}
    virtual void AppendGridRecord();
    virtual void GridDblClick();
    virtual void MainDataChange() {}
    virtual void ResizeTotals() {}

    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;
    void LoadUserSettings() override;
    void FitToContent() override;
    void DataSetChanged() override;
    void ReloadData() override;
    void Find() override;
    void FindNext() override;
    bool CloseQuery() override;
    void ModuleShown() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void StoreGridLayout();
    void BuildListMenu();

    struct Private;
    std::unique_ptr<Private> d;
};

// The bounds FitToContent gives a grid window: `current` is the window's
// frame, `columnsWidth` the sum of the grid's column widths, `thumb` the
// scroll-thumb width, `panelClientWidth` the grid panel's client width,
// `mainClient` the size of the main window's client area.
QRect GridWindowFitBounds(const QRect& current, int columnsWidth, int thumb, int panelClientWidth,
                          const QSize& mainClient, uint8_t fitMode);
