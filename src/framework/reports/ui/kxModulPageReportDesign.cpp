/*
 * Shows one report's view in a modal dialog and edits the report object itself, not a copy. Load
 * turns the report's sources into a tree of fields, and RefreshLists then uses that tree to
 * translate each filter and order entry into a caption. The selectors work directly on the
 * report's filters and order, after which the lists are rebuilt. SetReport has to be called before
 * Run. Storing the changed design is left to the code that opens the dialog.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/reports/ui/kxModulPageReportDesign.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxQuery.h"
#include "framework/reports/ui/kxDesignReport.h" // the report's design host
#include "framework/reports/ui/kxQueryPageReport.h"
#include "framework/windows/kxDualList.h"
#include "framework/windows/kxModInputUtils.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

// Roles for the data behind the tree's items. Source and field nodes both carry the table name,
// field nodes also the field name, so a lookup does not depend on the captions shown.
constexpr int kPageDesignTableRole = Qt::UserRole + 21;
constexpr int kPageDesignFieldRole = Qt::UserRole + 22;

bool PageDesignSameText(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

} // namespace

TkxModulePageReportDesign::TkxModulePageReportDesign(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TkxModulePageReportDesign"));
    setWindowTitle(QStringLiteral("Personalizar Consulta"));
    resize(420, 340);
    auto* layout = new QVBoxLayout(this);
    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    layout->addWidget(PageControl, 1);

    tabFormato = new QWidget(PageControl);
    tabFormato->setObjectName(QStringLiteral("tabFormato"));
    {
        auto* l = new QVBoxLayout(tabFormato);
        btnDesignReport = new QPushButton(QStringLiteral("Diseñar Informe"), tabFormato);
        btnDesignReport->setObjectName(QStringLiteral("btnDesignReport"));
        l->addWidget(btnDesignReport, 0, Qt::AlignLeft);
        l->addStretch(1);
    }
    PageControl->addTab(tabFormato, QStringLiteral("Formato"));

    // Builds a tab with a list and its button and hands both back through the reference
    // parameters. Tabs are appended, so the order of the two calls below is the order on screen.
    auto listTab = [this](const QString& title, const char* name, QListWidget*& list, const char* listName,
                          QPushButton*& button, const char* buttonName) -> QWidget* {
        auto* tab = new QWidget(PageControl);
        tab->setObjectName(QString::fromLatin1(name));
        auto* l = new QVBoxLayout(tab);
        list = new QListWidget(tab);
        list->setObjectName(QString::fromLatin1(listName));
        l->addWidget(list, 1);
        button = new QPushButton(QStringLiteral("&Seleccionar..."), tab);
        button->setObjectName(QString::fromLatin1(buttonName));
        l->addWidget(button, 0, Qt::AlignLeft);
        PageControl->addTab(tab, title);
        return tab;
    };
    tabFiltros = listTab(QStringLiteral("Filtros"), "tabFiltros", FiltersListBox, "FiltersListBox", btnSelectFilters,
                         "btnSelectFilters");
    tabOrden = listTab(QStringLiteral("Orden"), "tabOrden", OrderByListBox, "OrderByListBox", SelectOrderButton,
                       "SelectOrderButton");

    auto* foot = new QHBoxLayout;
    foot->addStretch(1);
    btnCerrar = new QPushButton(QStringLiteral("Cerrar"), this);
    btnCerrar->setObjectName(QStringLiteral("btnCerrar"));
    foot->addWidget(btnCerrar);
    layout->addLayout(foot);

    // Escape (the dialog's reject) closes as "Cerrar" does.
    connect(btnCerrar, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnDesignReport, &QPushButton::clicked, this, [this] { DesignReport(); });
    connect(btnSelectFilters, &QPushButton::clicked, this, [this] { SelectFilters(); });
    connect(SelectOrderButton, &QPushButton::clicked, this, [this] { SelectOrder(); });
    // The dialog is its Qt parent and deletes it. Here it serves only as the holder of the field
    // tree in its SourceList; the selectors are separate objects.
    DualList = new TkxFormDualList(this);
}

TkxModulePageReportDesign::~TkxModulePageReportDesign() = default;

void TkxModulePageReportDesign::BuildFieldTree()
{
    // Without this a second Load would add each source to the tree again.
    DualList->Clear();
    QTreeWidget* tree = DualList->SourceList;
    TkxQuerySources& sources = m_report->GetSources();
    for (int i = 0; i < sources.Count(); ++i) {
        TkxDataComponent* dc = sources.Items(i)->DataComponent();
        // A source with no data component or data set has no fields to list and gets no node, so
        // FindNode cannot find its fields either.
        if (!dc || !dc->DataSet()) continue;
        const QString caption = sources.Items(i)->GetCaption();
        auto* root = new QTreeWidgetItem(tree, QStringList{caption});
        root->setData(0, kPageDesignTableRole, dc->TableName());
        for (TField* f : dc->DataSet()->Fields()) {
            if (!f->Visible() || f->Calculated()) continue;
            // For example, the source "Clientes" and the display name "Ciudad" give
            // "Clientes.Ciudad", the text RefreshLists later copies into the lists.
            auto* child = new QTreeWidgetItem(root, QStringList{caption + u'.' + f->DisplayName()});
            child->setData(0, kPageDesignTableRole, dc->TableName());
            child->setData(0, kPageDesignFieldRole, f->FieldName());
        }
    }
}

QTreeWidgetItem* TkxModulePageReportDesign::FindNode(const QString& table, const QString& field) const
{
    QTreeWidget* tree = DualList->SourceList;
    for (int r = 0; r < tree->topLevelItemCount(); ++r) {
        QTreeWidgetItem* root = tree->topLevelItem(r);
        // The first source with this table name decides the result: if it lacks the field the
        // answer is nullptr, and later sources are not searched.
        if (!PageDesignSameText(root->data(0, kPageDesignTableRole).toString(), table)) continue;
        for (int i = 0; i < root->childCount(); ++i)
            if (PageDesignSameText(root->child(i)->data(0, kPageDesignFieldRole).toString(), field)) return root->child(i);
        return nullptr;
    }
    return nullptr;
}

void TkxModulePageReportDesign::RefreshLists()
{
    // An entry whose field has no node, such as a hidden or calculated one, stays in the report
    // but is not listed. A row number is therefore not an index into the report's filters: with
    // three filters and the second one hidden, row 1 shows filter 2. The same holds for the order
    // list.
    FiltersListBox->clear();
    const TkxQueryFilters& filters = m_report->Filters;
    for (int i = 0; i < filters.Count(); ++i)
        if (QTreeWidgetItem* n = FindNode(filters.Items(i)->TableName, filters.Items(i)->FieldName))
            FiltersListBox->addItem(n->text(0));
    OrderByListBox->clear();
    TkxQueryOrder& order = m_report->GetOrder();
    for (int i = 0; i < order.Count(); ++i)
        if (QTreeWidgetItem* n = FindNode(order.Items(i)->TableName, order.Items(i)->FieldName))
            OrderByListBox->addItem(n->text(0));
}

void TkxModulePageReportDesign::Load()
{
    if (!m_report) throw EkxException(QStringLiteral("QueryReport is nil"));
    // The tree has to be built before the lists, because RefreshLists looks up every caption in
    // it; on a first load the other order would leave both lists empty.
    BuildFieldTree();
    RefreshLists();
    btnDesignReport->setEnabled(m_report->DesignAllowed);
    PageControl->setCurrentWidget(tabFormato);
}

void TkxModulePageReportDesign::Run()
{
    // The result of exec is not used: the selectors have already changed the report by then, so
    // closing the dialog undoes nothing.
    Load();
    exec();
}

void TkxModulePageReportDesign::DesignReport()
{
    if (RunLayoutDesigner) RunLayoutDesigner(m_report);
    else m_report->DesignLayout();
}

void TkxModulePageReportDesign::SelectFilters()
{
    bool accepted;
    {
        // The inner block ends the hourglass before the lists are rebuilt.
        TkxHourglass wait;
        if (RunFiltersSelector) {
            accepted = RunFiltersSelector(m_report);
        } else {
            TkxFiltersSelectorEx selector;
            selector.Sources = &m_report->GetSources();
            // The wait cursor is popped while the user works in the selector and pushed back
            // afterwards, so that the hourglass finds the cursor stack as it left it.
            QApplication::restoreOverrideCursor();
            accepted = selector.Execute(m_report->Filters);
            QApplication::setOverrideCursor(Qt::WaitCursor);
        }
    }
    if (accepted) RefreshLists();
}

void TkxModulePageReportDesign::SelectOrder()
{
    if (RunOrderSelector) {
        RunOrderSelector(m_report);
    } else {
        TkxOrderSelectorEx selector;
        selector.Sources = &m_report->GetSources();
        selector.Execute(m_report->GetOrder());
    }
    // The selector's answer is not looked at; both lists are rebuilt either way, and an unchanged
    // order simply gives the same rows.
    RefreshLists();
}
