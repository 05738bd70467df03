/*
 * Lets the user manage the saved views of a TkxQueryViews in a dialog without OK or Cancel: each
 * action is stored as soon as it is done. The design buttons load the selected view into the
 * views' design query maker, run an edit function on it and save it under the same name if the
 * function returns true. The list is filled once per Execute and then updated by hand next to each
 * stored change. AskName and the three edit functions are members set in the constructor, so they
 * can be replaced before the dialog is shown.
 */
#include "framework/windows/kxModulViewDesign.h"

#include "framework/data/kxDCForms.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/windows/kxDlgAskName.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModuls_p.h"

#include <QGridLayout>
#include <QListWidget>
#include <QPushButton>

TkxModuleViewDesign::TkxModuleViewDesign(TkxQueryViews& views, QWidget* parent) : QDialog(parent), m_views(views)
{
    setWindowTitle(QStringLiteral("Diseñar Vistas"));
    auto* layout = new QGridLayout(this);
    lstViews = new QListWidget(this);
    lstViews->setObjectName(QStringLiteral("lstViews"));
    auto button = [this](const QString& caption, const QString& name) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(name);
        // Push buttons in a QDialog are auto-default, so without this Enter could press one of
        // them.
        b->setAutoDefault(false);
        return b;
    };
    btnNewView = button(QStringLiteral("Nueva"), QStringLiteral("btnNewView"));
    btnDelete = button(QStringLiteral("Borrar"), QStringLiteral("btnDelete"));
    btnRename = button(QStringLiteral("Renombrar"), QStringLiteral("btnRename"));
    btnColumns = button(QStringLiteral("Columnas"), QStringLiteral("btnColumns"));
    btnFilters = button(QStringLiteral("Filtros"), QStringLiteral("btnFilters"));
    btnOrderBy = button(QStringLiteral("Orden"), QStringLiteral("btnOrderBy"));
    btnClose = button(QStringLiteral("Cerrar"), QStringLiteral("btnClose"));
    layout->addWidget(lstViews, 0, 0, 4, 3);
    layout->addWidget(btnNewView, 4, 0);
    layout->addWidget(btnDelete, 4, 1);
    layout->addWidget(btnRename, 4, 2);
    layout->addWidget(btnColumns, 0, 3);
    layout->addWidget(btnFilters, 1, 3);
    layout->addWidget(btnOrderBy, 2, 3);
    layout->addWidget(btnClose, 4, 3);
    connect(btnNewView, &QPushButton::clicked, this, [this] { btnNewViewClick(); });
    connect(btnDelete, &QPushButton::clicked, this, [this] { btnDeleteClick(); });
    connect(btnRename, &QPushButton::clicked, this, [this] { btnRenameClick(); });
    connect(btnColumns, &QPushButton::clicked, this, [this] { btnColumnsClick(); });
    connect(btnFilters, &QPushButton::clicked, this, [this] { btnFiltersClick(); });
    connect(btnOrderBy, &QPushButton::clicked, this, [this] { btnOrderByClick(); });
    connect(btnClose, &QPushButton::clicked, this, &QDialog::reject);

    // The leading :: reaches the free function; a plain AskName in here would name the member
    // being assigned.
    AskName = [](const QString& caption, QString& name) { return ::AskName(caption, name); };
    // Builds the three edit functions from one body. The type_identity argument only carries the
    // selector class, and a new selector is made at each call. It works directly on the maker it
    // is given: with TkxFiltersSelectorEx, for instance, the branch for maker->Filters is compiled
    // and the other two are dropped.
    auto selector = [](auto kind) {
        return [kind](TkxCustomQueryMaker* maker) {
            using Selector = typename decltype(kind)::type;
            Selector s;
            s.Sources = &maker->Sources;
            s.CalculatedColumns = &maker->CalculatedColumns;
            if constexpr (std::is_same_v<Selector, TkxColumnsSelectorEx>) return s.Execute(maker->Columns);
            else if constexpr (std::is_same_v<Selector, TkxFiltersSelectorEx>) return s.Execute(maker->Filters);
            else return s.Execute(maker->Order);
        };
    };
    EditColumns = selector(std::type_identity<TkxColumnsSelectorEx>{});
    EditFilters = selector(std::type_identity<TkxFiltersSelectorEx>{});
    EditOrder = selector(std::type_identity<TkxOrderSelectorEx>{});
}

void TkxModuleViewDesign::FillList()
{
    lstViews->clear();
    const QStringList names = m_views.ViewNames();
    lstViews->addItems(names);
    // The index is -1 when CurrentView is not among the names; no row is chosen here then.
    const int current = names.indexOf(CurrentView);
    if (current >= 0) lstViews->setCurrentRow(current);
}

bool TkxModuleViewDesign::Execute()
{
    FillList();
    // The result of exec is not needed: the Close button rejects the dialog, and the changes are
    // already stored.
    exec();
    return true;
}

QString TkxModuleViewDesign::GetSelectedView() const
{
    // An empty text stands for no selection, which the callers test for.
    QListWidgetItem* item = lstViews->currentItem();
    return item ? item->text() : QString();
}

bool TkxModuleViewDesign::LoadSelectedView()
{
    const QString name = GetSelectedView();
    if (name.isEmpty()) return false;
    m_views.LoadView(name);
    return true;
}

void TkxModuleViewDesign::DesignSelected(const std::function<bool(TkxCustomQueryMaker*)>& edit, bool columns)
{
    if (GetSelectedView().isEmpty()) {
        ShowWarning(kxQueryViews::SelectViewFirst);
        // Ends the click after the warning; the exception carries no text of its own.
        throw EAbort(QString());
    }
    kxModuls::THourglass wait;
    // Loaded anew for each edit, because the design maker is shared and may still hold another
    // view or changes that were given up.
    LoadSelectedView();
    if (edit && edit(m_views.Design())) {
        m_views.SaveView(GetSelectedView());
        // Only set, never cleared here, so one accepted column edit marks the whole run of the
        // dialog.
        if (columns) ColumnsChanged = true;
    }
}

void TkxModuleViewDesign::btnColumnsClick() { DesignSelected(EditColumns, true); }
void TkxModuleViewDesign::btnFiltersClick() { DesignSelected(EditFilters, false); }
void TkxModuleViewDesign::btnOrderByClick() { DesignSelected(EditOrder, false); }

void TkxModuleViewDesign::btnNewViewClick()
{
    QString name;
    if (!AskName || !AskName(QStringLiteral("Nueva Vista"), name) || name.trimmed().isEmpty()) return;
    // Trimmed before the check for duplicates, so " Ventas " is compared and stored as "Ventas".
    name = name.trimmed();
    if (m_views.ViewExists(name)) {
        ShowWarning(kxQueryViews::NameExists);
        throw EAbort(QString());
    }
    try {
        // With no view selected nothing is loaded, and the copy is taken from whatever the design
        // maker holds.
        LoadSelectedView();
        // The new view starts as a copy of the selected one.
        m_views.InsertView(name, TkxQueryViews::ViewText(m_views.Design()));
    } catch (const EkxBase& e) {
        ShowError(e.Message());
        return;
    }
    // Added only once the view is stored, so a failed insert leaves the list as it was. The new
    // row is the last one: after three views it gets index 3.
    lstViews->addItem(name);
    lstViews->setCurrentRow(lstViews->count() - 1);
}

void TkxModuleViewDesign::btnDeleteClick()
{
    const int row = lstViews->currentRow();
    if (lstViews->count() == 0 || row < 0) return;
    const QString name = lstViews->item(row)->text();
    if (!ConfirmYesNo(kxQueryViews::DeleteQuestion + name + u'?')) return;
    if (m_views.DeleteView(name)) m_views.DeleteViewUserVariables(name);
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete lstViews->takeItem(row);
    // The selection moves to the row that took the place of the deleted one, or to the last:
    // deleting row 2 of three leaves two rows, and min(2, 1) selects row 1.
    if (lstViews->count() > 0) lstViews->setCurrentRow(qMin(row, lstViews->count() - 1));
}

void TkxModuleViewDesign::btnRenameClick()
{
    QListWidgetItem* item = lstViews->currentItem();
    if (!item) return;
    const QString old = item->text();
    // The dialog starts from the present name, for the user to change.
    QString name = old;
    if (!AskName || !AskName(QStringLiteral("Cambiar Nombre de la Vista"), name)) return;
    name = name.trimmed();
    if (m_views.ViewExists(name)) {
        ShowWarning(kxQueryViews::NameExists);
        throw EAbort(QString());
    }
    if (name.isEmpty() || name == old) return;
    try {
        m_views.RenameView(old, name);
    } catch (const EkxBase& e) {
        ShowError(e.Message());
        return;
    }
    // The list shows the new name only after the rename went through; on an error it keeps the old
    // one.
    item->setText(name);
}
