// Unit kxModulLinesReportDesign: the windows in which a user with the
// design right changes a list report's design, which the list-report
// window then saves as the active view: the design window ("Personalizar
// Informe"), which edits the report in place, and the column format dialog
// ("Formato Columnas").
#pragma once

#include <QDialog>
#include <QStringList>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTreeWidgetItem;
class TkxDataSheet;
class TkxFormDualList;
class TkxQueryLineReport;
class TkxQueryReportCol;

namespace kxModulLinesReportDesign {
// The engine's own left margin, stored as -1.
constexpr int DefaultMargin = 15;
extern const QStringList FormatSuggestions;
// "Totalizar" of a column: 0 "No", 1 "Sumar", 2 "Promedio".
int TotalizeIndex(const TkxQueryReportCol& column);
void SetTotalize(TkxQueryReportCol& column, int index);
} // namespace kxModulLinesReportDesign

class TkxModuleLinesReportDesign : public QDialog {
    Q_OBJECT
public:
    explicit TkxModuleLinesReportDesign(QWidget* parent = nullptr);
    ~TkxModuleLinesReportDesign() override;

    TkxQueryLineReport* Report = nullptr;

    QTabWidget* Pages = nullptr;
    QPlainTextEdit* TitleMemo = nullptr;
    QListWidget* ColumnsListBox = nullptr;
    QListWidget* FiltersListBox = nullptr;
    QListWidget* OrderListBox = nullptr;
    QListWidget* GroupListBox[2] = {nullptr, nullptr};
    QListWidget* GroupShowListBox[2] = {nullptr, nullptr};
    QCheckBox* NewPageCheck[2] = {nullptr, nullptr};
    QComboBox* OrientationCombo = nullptr;
    QCheckBox* OblongCheck = nullptr;
    QPushButton* ColorButton = nullptr;
    QWidget* Sample = nullptr;
    QSpinBox* MarginEdit = nullptr;
    QCheckBox* ShowFiltersCheck = nullptr;
    TkxFormDualList* DualList = nullptr;

    // Loads the report, shows the window modally, writes back the page
    // settings whatever way it closed. Raises "QueryReport is nil" without
    // a report.
    bool Run();
    // The steps of Run, apart (tests).
    void Load();
    void Store();

    // The column, filter, order and grouping changes, each made on the
    // report at once. The dialogs are replaceable (tests).
    void ModifyColumns();
    void ModifyFilters();
    void ModifyOrder();
    void ModifyGroup(int level);
    void ModifyGroupShow(int level);
    void RefreshLists();
    // Rebuilds the design columns from the chosen nodes of the source tree.
    void SetChosenColumns(const QList<QTreeWidgetItem*>& nodes);
    // The node of a column of the source tree (table, field); nullptr when none.
    QTreeWidgetItem* FindNode(const QString& table, const QString& field) const;
    void BuildSourceTree();

    std::function<bool(QList<QTreeWidgetItem*>& chosen)> RunColumnsDialog;
    std::function<bool()> RunFiltersSelector;
    std::function<bool()> RunOrderSelector;
    std::function<bool(int level, bool show)> RunGroupSelector;
    std::function<bool(QColor& color)> RunColorDialog;

private:
    void UpdateSample();
    QList<QTreeWidgetItem*> m_roots;
};

class TDlgCustomReportCols : public QDialog {
    Q_OBJECT
public:
    explicit TDlgCustomReportCols(QWidget* parent = nullptr);
    ~TDlgCustomReportCols() override;

    TkxQueryLineReport* Report = nullptr;
    QListWidget* ColumnsList = nullptr;   // "Columnas Visibles:"
    TkxDataSheet* Sheet = nullptr;

    bool Run();
    void Load();
    // Shows a column (the one shown before written back first).
    void ShowColumn(int index);
    void WriteBack();
    int ShownColumn() const { return m_shown; }

protected:
    void done(int result) override;

private:
    int m_shown = -1;
};
