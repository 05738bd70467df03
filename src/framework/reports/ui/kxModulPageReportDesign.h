// Unit kxModulPageReport, the design dialog ("Personalizar Consulta") of a
// page report's view: the design of its pages (the report's designer), the
// fields it filters on and its order. The page-report window and the label
// windows open it from "Diseñar...".
#pragma once

#include <QDialog>

#include <functional>

class QListWidget;
class QPushButton;
class QTabWidget;
class QTreeWidgetItem;
class TkxFormDualList;
class TkxQueryPageReport;

class TkxModulePageReportDesign : public QDialog {
    Q_OBJECT
public:
    explicit TkxModulePageReportDesign(QWidget* parent = nullptr);
    ~TkxModulePageReportDesign() override;

    QPushButton* btnCerrar = nullptr;          // "Cerrar"
    QTabWidget* PageControl = nullptr;
    QWidget* tabFormato = nullptr;             // "Formato"
    QPushButton* btnDesignReport = nullptr;    // "Diseñar Informe"
    QWidget* tabFiltros = nullptr;             // "Filtros"
    QListWidget* FiltersListBox = nullptr;
    QPushButton* btnSelectFilters = nullptr;   // "&Seleccionar..."
    QWidget* tabOrden = nullptr;               // "Orden"
    QListWidget* OrderByListBox = nullptr;
    QPushButton* SelectOrderButton = nullptr;  // "&Seleccionar..."
    // The tree of the report's fields.
    TkxFormDualList* DualList = nullptr;

    void SetReport(TkxQueryPageReport* report) { m_report = report; }
    TkxQueryPageReport* Report() const { return m_report; }

    // Fills the tree and the lists and shows the dialog modally on
    // "Formato". Raises "QueryReport is nil" without a report.
    void Run();
    // The steps of Run before the dialog shows (tests).
    void Load();
    // One node per source (its caption) with one child per visible field
    // that is not calculated ("caption.display name").
    void BuildFieldTree();
    // The node of a field (source by table name, then field by name, letter
    // case ignored); nullptr when either is missing.
    QTreeWidgetItem* FindNode(const QString& table, const QString& field) const;
    // The filter and order lists, each item the caption of its field's node.
    void RefreshLists();

    // The buttons.
    void DesignReport();
    void SelectFilters();
    void SelectOrder();

    // Replaceable (tests): the designer of the report's pages, the filter
    // and order selectors (true when accepted).
    std::function<void(TkxQueryPageReport* report)> RunLayoutDesigner;
    std::function<bool(TkxQueryPageReport* report)> RunFiltersSelector;
    std::function<bool(TkxQueryPageReport* report)> RunOrderSelector;

private:
    TkxQueryPageReport* m_report = nullptr;
};
