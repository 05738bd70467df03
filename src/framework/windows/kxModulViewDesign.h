// Unit kxModulViewDesign: "Diseñar Vistas", the find window's view designer:
// the list of the class's views, with "Nueva" (a copy of the selected view),
// "Borrar" (the view and every user's "Grid." and "UserData." values of it)
// and "Renombrar" (users' values stay under the old name), and the
// selectors of the selected view's columns, filters and order, each change
// stored at once.
#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;
class TkxCustomQueryMaker;
class TkxQueryViews;

class TkxModuleViewDesign : public QDialog {
    Q_OBJECT
public:
    explicit TkxModuleViewDesign(TkxQueryViews& views, QWidget* parent = nullptr);

    // The view selected when the dialog opens.
    QString CurrentView;
    bool ColumnsChanged = false;

    QListWidget* lstViews = nullptr;
    QPushButton* btnNewView = nullptr;
    QPushButton* btnDelete = nullptr;
    QPushButton* btnRename = nullptr;
    QPushButton* btnColumns = nullptr;
    QPushButton* btnFilters = nullptr;
    QPushButton* btnOrderBy = nullptr;
    QPushButton* btnClose = nullptr;

    // The name dialog (caption, name in and out); false when cancelled.
    std::function<bool(const QString& caption, QString& name)> AskName;
    // The selectors; true when the design changed. By default the
    // selectors over the design maker's sources and calculated columns.
    std::function<bool(TkxCustomQueryMaker*)> EditColumns, EditFilters, EditOrder;

    // Fills the list and shows the dialog modally; true.
    bool Execute();
    // Fills the list (in name order) and selects the current view.
    void FillList();
    QString GetSelectedView() const;

    void btnNewViewClick();
    void btnDeleteClick();
    void btnRenameClick();
    void btnColumnsClick();
    void btnFiltersClick();
    void btnOrderByClick();

private:
    bool LoadSelectedView();
    void DesignSelected(const std::function<bool(TkxCustomQueryMaker*)>& edit, bool columns);
    TkxQueryViews& m_views;
};
