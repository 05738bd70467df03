/*
 * Carries a window's active view from the view store to the screen and back. LoadView fills the
 * design maker, the user's stored values are laid over its filters and the option fields, and the
 * sheet is then rebuilt from both; ReadSheet brings edits back the other way. The active view's
 * name is the shared state: it forms the variable names of the user's values, so whether values
 * are saved before or after SetActiveView decides which view receives them. Rebuilding clears the
 * sheet, so edits have to be read before it. CopyDesign hands the design to the separate working
 * maker.
 */
#include "framework/windows/kxModulViews.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxQueryViews.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/windows/kxDBSear.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgAskName.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulQryDsg.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"
#include "framework/windows/kxProcessGui.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

namespace {
// Serves as both the key and the caption of the row.
const QString kViewRow = QStringLiteral("Vista");
const QString kDataSheetWidth = QStringLiteral("DataSheetWidth");
} // namespace

struct TkxModuleViewsForm::Private {
    TkxViewsStyle style;
    TkxQueryMaker* query = nullptr;
    TkxQueryMaker* design = nullptr;
    TkxDCFormStore* store = nullptr;
    std::unique_ptr<TkxQueryViews> views;
    TDataSource* source = nullptr;
    TkxInputFields options;
    // Stays null until GetFieldFilters is first called, so HasFieldFilters tests the pointer
    // before the count.
    std::unique_ptr<TkxFieldFilters> fieldFilters;
    TkxDBSearch* search = nullptr;
    QString activeView;
    // The sheet row to select again after a rebuild, taken from the user's stored values; below
    // zero OpenData leaves the selection alone.
    int selectedNode = -1;
    // The caption width as the sheet held it after loading, the mark SaveUserSettings compares
    // with. Loaded at 150 and dragged to 180, the width is written; still 150, nothing is.
    int loadedSheetWidth = -1;
};

TkxModuleViewsForm::TkxModuleViewsForm(const TkxViewsStyle& style, QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    d->style = style;
    EscapeCloses = false;
    d->query = new TkxQueryMaker(this);
    d->query->SetApplyFieldAttributes(true);
    d->design = new TkxQueryMaker(this);
    d->store = new TkxDCFormStore(MainConnection(), this);
    // The view store works on the design maker and the form store, so both are created before it.
    // LoadUserSettings sets the class id again.
    d->views = std::make_unique<TkxQueryViews>(d->store, ClassName(), d->design);
    // Run by the view store when it wants the default views. A framework exception counts as
    // "nothing imported"; other exceptions pass through to the caller.
    d->views->ImportDefaultViews = [this] {
        try {
            return TkxModulesXML().ImportModule(TkxModulesXML::DefaultFileName(), kQueryViewType, MainConnection(),
                                                QString(), ClassName());
        } catch (const EkxBase&) {
            return false;
        }
    };
    d->source = new TDataSource(this);
}

// The body runs before d is released and before QObject deletes the children, so the source drops
// its data set while it still exists itself.
TkxModuleViewsForm::~TkxModuleViewsForm() { d->source->SetDataSet(nullptr); }

TkxQueryMaker* TkxModuleViewsForm::QueryMaker() const { return d->query; }
TkxQueryMaker* TkxModuleViewsForm::DesignQueryMaker() const { return d->design; }
TkxQueryViews& TkxModuleViewsForm::Views() const { return *d->views; }
const QString& TkxModuleViewsForm::ActiveView() const { return d->activeView; }
TkxInputFields& TkxModuleViewsForm::Options() const { return d->options; }
TDataSource* TkxModuleViewsForm::ResultSource() const { return d->source; }
bool TkxModuleViewsForm::HasFieldFilters() const { return d->fieldFilters && d->fieldFilters->Count() > 0; }

TkxFieldFilters& TkxModuleViewsForm::GetFieldFilters()
{
    // Creating the empty list does not yet make HasFieldFilters true; that takes at least one
    // filter in it.
    if (!d->fieldFilters) d->fieldFilters = std::make_unique<TkxFieldFilters>();
    return *d->fieldFilters;
}

bool TkxModuleViewsForm::ResultOpen() const
{
    TDataSet* ds = d->source->DataSet();
    return ds && ds->Active();
}

// ------------------------------------------------------------ settings

void TkxModuleViewsForm::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    d->views->SetClassId(ClassName());
    d->activeView = ReadUserString(kxQueryViews::ActiveModelVar, kxQueryViews::DefaultView);
    // The sheet's present width is the default, so a user with nothing stored keeps it. The sheet
    // must have been built before the settings are loaded.
    Sheet->SetCaptionWidth(ReadUserInteger(kDataSheetWidth, Sheet->CaptionWidth()));
    // Read back from the sheet instead of from the stored number, so a width the sheet itself
    // adjusts is not taken for a user's change.
    d->loadedSheetWidth = Sheet->CaptionWidth();
}

void TkxModuleViewsForm::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    // Written only when the user changed it.
    if (Sheet->CaptionWidth() != d->loadedSheetWidth) WriteUserInteger(kDataSheetWidth, Sheet->CaptionWidth());
}

QString TkxModuleViewsForm::GridLayoutVariable() const
{
    // The name follows the active view at the moment of the call. With one layout per view, a
    // layout has to be stored before the active view changes if it is to stay with the old view.
    return d->style.GridLayoutPerView ? kxQueryViews::GridPrefix + d->activeView : QStringLiteral("Grid");
}

TkxDBGrid* TkxModuleViewsForm::CreateResultGrid(QWidget* parent)
{
    gridQuery = new TkxDBGrid(parent);
    gridQuery->setObjectName(QStringLiteral("gridQuery"));
    gridQuery->SetReadOnly(true);
    // As the grid of a grid panel, several rows may be marked (Shift with
    // the arrows, Ctrl with a click); a lookup hands back all of them.
    gridQuery->SetOptions((gridQuery->Options() | dgMultiSelect) & ~TDBGridOptions(dgEditing));
    gridQuery->SetDataSource(d->source);
    gridQuery->hide();
    gridQuery->OnLayoutChanged = [this](TkxCustomDBGrid*) { StoreGridLayout(); };
    return gridQuery;
}

void TkxModuleViewsForm::StoreGridLayout()
{
    TkxGridStorage storage(gridQuery);
    WriteUserObject(GridLayoutVariable(), &storage);
}

// ------------------------------------------------------------ views

void TkxModuleViewsForm::OpenData()
{
    if (d->activeView.isEmpty()) return;
    try {
        // When the remembered view cannot be loaded, the class's default one replaces it through
        // SetActiveView, so the replacement is also what the user gets next time. With no name to
        // fall back on, NoStoredView runs and the sheet is still built from the design maker as it
        // stands.
        if (!d->views->LoadView(d->activeView)) {
            const QString name = d->views->GetDefaultViewName();
            if (!name.isEmpty()) {
                SetActiveView(name);
                d->views->LoadView(name);
            } else {
                NoStoredView();
            }
        }
        // The order matters: the user's values go into the filters LoadView has just read, the
        // sheet then shows them, and a row can be selected once the rows exist.
        LoadViewUserData();
        RebuildSheet();
        // The design may have lost rows since the index was stored. A framework exception from the
        // selection is dropped here so that it is not reported as a failure to open the view.
        if (d->selectedNode >= 0) {
            try {
                Sheet->SetSelectedIndex(d->selectedNode);
            } catch (const EkxBase&) {
            }
        }
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TkxModuleViewsForm::SetActiveView(const QString& name)
{
    // Changes the name and closes the result but loads nothing: the design maker and the sheet
    // still hold the previous content until OpenData runs. SaveView between the two therefore
    // stores the current design under the new name.
    d->activeView = name;
    WriteUserString(kxQueryViews::ActiveModelVar, name);
    CloseResult();
    UpdateCaption();
}

void TkxModuleViewsForm::SelectView(const QString& name)
{
    // Trimming serves the blank test alone; the name is passed on as given, which is why NewView
    // and SaveViewAs trim it themselves.
    SetActiveView(name.trimmed().isEmpty() ? d->activeView : name);
    TkxStatusText status(kxQueryViews::ReadingData);
    OpenData();
}

void TkxModuleViewsForm::SaveView() { d->views->SaveView(d->activeView); }

void TkxModuleViewsForm::LoadViewUserData()
{
    {
        TkxGridStorage storage(gridQuery);
        // The same variable that StoreGridLayout writes, so the active view must already be set.
        ReadUserObject(GridLayoutVariable(), &storage);
        // One column stored: none.
        if (gridQuery->Columns().Count() == 1) gridQuery->Columns().Clear();
    }
    TkxModuleQueryUserStore store;
    ReadUserObject(d->style.UserDataPrefix + d->activeView, &store);
    // Works on the filters already in the design maker, hence after LoadView.
    store.ApplyTo(d->design->Filters);
    store.ApplyOptionsTo(d->options);
    // Only remembered here, because the sheet has not been rebuilt yet; OpenData selects the row
    // afterwards.
    d->selectedNode = store.CurrentNode();
}

void TkxModuleViewsForm::SaveViewUserData()
{
    kxModuls::THourglass wait;
    // Comes before the test for preset filters, so the sheet's edits reach the design and the
    // options even when nothing is stored.
    ReadSheet();
    // Leaves the whole stored object untouched: not just the filter texts but also the options and
    // the selected row keep their earlier values.
    if (HasFieldFilters() && !KeepUserDataWithPresetFilters) return;
    TkxModuleQueryUserStore store;
    store.TakeFilters(d->design->Filters);
    store.TakeOptions(d->options);
    store.SetCurrentNode(Sheet->SelectedIndex());
    WriteUserObject(d->style.UserDataPrefix + d->activeView, &store);
}

void TkxModuleViewsForm::RebuildSheet()
{
    Sheet->BeginUpdate();
    // Edits not yet read from the sheet are lost here, so MoreFilters and DesignView call
    // ReadSheet before they come to this method.
    Sheet->Clear();
    BeforeSheetRows();
    TkxDataSheetNode* view = nullptr;
    if (d->style.ViewRow) {
        view = Sheet->Add(kViewRow, kViewRow, ntString);
        view->SetValue(d->activeView);
        view->EditStyle = 1;
        view->SetPopupMenu(ViewsMenu);
        // The class name is copied when the row is built, so the lookup list does not go back to
        // the form for it.
        view->LookupListClass = [windowClass = ClassName()](QObject* owner) -> TkxLookUpList* {
            auto* list = new TluVistasQuery(owner);
            list->SetWindowClass(windowClass);
            list->SetConnection(MainConnection());
            return list;
        };
        view->OnButtonClick = [this](TkxDataSheetNode*) {
            // The menu is looked up at the click, so one assigned after the sheet was built still
            // opens.
            if (ViewsMenu) ViewsMenu->popup(QCursor::pos());
        };
    }
    ShowFiltersInSheet(Sheet, &d->design->Sources, &d->design->Filters, &d->design->CalculatedColumns,
                       HasFieldFilters() ? d->fieldFilters.get() : nullptr);
    // The group is looked up after the filters have been shown, and the extra row is added then so
    // that it follows them.
    TkxDataSheetNode* group = Sheet->FindNode(kxModInputUtils::FiltersRow);
    TkxDataSheetNode* more = Sheet->AddChild(group, d->style.MoreFiltersText, ntText);
    more->EditStyle = 1;
    more->OnButtonClick = [this](TkxDataSheetNode*) { MoreFilters(); };
    ShowInputFieldsInSheet(Sheet, &d->options);
    Sheet->Root()->FullExpand();
    Sheet->EndUpdate();
    // The change handler is attached last, after SetValue has put the active view into the row, so
    // filling the sheet cannot start a switch of views.
    if (!view) return;
    // A view typed or picked in the "Vista" row is chosen when the row changes.
    view->OnChange = [this](TkxDataSheetNode* node) {
        const QString name = node->GetValue().ToString();
        if (name == d->activeView) return;
        // Put off until the event loop runs again, because SelectView clears the sheet and with it
        // the node whose handler is still running. Going from view A to view B, the active view is
        // still A when the values are saved, so they land under A; B is opened after that. The
        // timer is bound to the form and lapses if the form is destroyed first.
        QTimer::singleShot(0, this, [this, name] {
            SaveViewUserData();
            SelectView(name);
        });
    };
}

void TkxModuleViewsForm::ReadSheet()
{
    ReadFiltersFromSheet(Sheet);
    ReadInputFieldsFromSheet(Sheet);
}

void TkxModuleViewsForm::MoreFilters()
{
    kxModuls::THourglass wait;
    // Typed texts go into the design filters first, so the selector starts from them and the
    // rebuild shows them again.
    ReadSheet();
    TkxFiltersSelectorEx selector;
    selector.Sources = &d->design->Sources;
    if (FiltersOnCalculatedColumns()) selector.CalculatedColumns = &d->design->CalculatedColumns;
    if (!selector.Execute(d->design->Filters)) return;
    // Taken before the rebuild, which clears the rows. If the selector removed filters the index
    // may no longer fit, and a framework exception from setting it is ignored.
    const int selected = Sheet->SelectedIndex();
    RebuildSheet();
    SaveView();
    try {
        Sheet->SetSelectedIndex(selected);
    } catch (const EkxBase&) {
    }
}

void TkxModuleViewsForm::NewView()
{
    CheckDesignRight();
    QString name;
    if (!AskViewName(d->style.NewViewCaption, name) || name.trimmed().isEmpty()) return;
    // The values are saved while the old view is still active. The design must then be stored
    // under the new name before SelectView, or OpenData would not find it and would fall back to
    // the default view.
    SaveViewUserData();
    SetActiveView(name.trimmed());
    SaveView();
    SelectView(name.trimmed());
    DesignView();
}

void TkxModuleViewsForm::SaveViewAs()
{
    CheckDesignRight();
    QString name = d->activeView;
    if (!AskViewName(QStringLiteral("Guardar Vista como"), name) || name.trimmed().isEmpty()) return;
    // Here the name changes before the user's values are saved, the reverse of NewView, so the
    // current filter texts and options go to the copy.
    SetActiveView(name.trimmed());
    SaveView();
    SaveViewUserData();
    SelectView(name.trimmed());
}

void TkxModuleViewsForm::DeleteView()
{
    CheckDesignRight();
    const QString active = d->activeView;
    if (!ConfirmYesNo(kxQueryViews::DeleteQuestion + active + u'?')) return;
    // When the store reports that nothing was deleted, the window stays on the active view.
    if (!d->views->DeleteView(active)) return;
    if (d->style.DeleteImportsDefaultViews) {
        // An empty name makes SelectView keep the deleted one; OpenData then fails to load it,
        // finds no default either and ends in NoStoredView.
        SelectView(d->views->GetDefaultViewName());
    } else {
        const QStringList left = d->views->ViewNames();
        if (!left.isEmpty()) SelectView(left.first());
    }
    Sheet->setFocus();
}

void TkxModuleViewsForm::RunQueryDesign(bool& columnsChanged, bool& filtersChanged)
{
    TkxModuleQueryDesign dialog(this);
    // The dialog edits the design maker itself, so its changes are already in place when Execute
    // returns; the flags just tell DesignView what to refresh.
    dialog.QueryMaker = d->design;
    dialog.Execute();
    columnsChanged = dialog.ColumnsChanged;
    filtersChanged = dialog.FiltersChanged;
}

bool TkxModuleViewsForm::AskViewName(const QString& caption, QString& name) { return AskName(caption, name); }

void TkxModuleViewsForm::DesignView()
{
    CheckDesignRight();
    {
        kxModuls::THourglass wait;
        ReadSheet();
        bool columnsChanged = false, filtersChanged = false;
        RunQueryDesign(columnsChanged, filtersChanged);
        if (columnsChanged) {
            // The result and the grid's columns belong to the old design, so both go; the result
            // is closed first.
            CloseResult();
            gridQuery->Columns().Clear();
        }
        if (filtersChanged) RebuildSheet();
    }
    // Runs whatever the flags say, since a change that sets neither of them, such as one to the
    // order, would otherwise not be stored.
    SaveView();
}

QMenu* TkxModuleViewsForm::CreateViewsMenu()
{
    ViewsMenu = new QMenu(this);
    ViewsMenu->setObjectName(QStringLiteral("ViewsMenu"));
    QAction* design = ViewsMenu->addAction(QStringLiteral("Diseñar..."), this, [this] { DesignView(); });
    design->setObjectName(QStringLiteral("actDesignView"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("&Nueva..."), this, [this] { NewView(); })->setObjectName(QStringLiteral("actNewView"));
    ViewsMenu->addAction(QStringLiteral("&Guardar Como..."), this, [this] { SaveViewAs(); })
        ->setObjectName(QStringLiteral("actSaveViewAs"));
    ViewsMenu->addAction(QStringLiteral("&Eliminar..."), this, [this] { DeleteView(); })
        ->setObjectName(QStringLiteral("actDeleteView"));
    ViewsMenu->addSeparator();
    // The active view is read when the action is triggered, so one menu serves whichever view is
    // open by then.
    ViewsMenu->addAction(QStringLiteral("Importar..."), this, [this] { ImportDesign(d->activeView, kQueryViewType); });
    ViewsMenu->addAction(QStringLiteral("Exportar..."), this, [this] { ExportDesign(d->activeView, kQueryViewType); });
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Propiedades"), this, [this] { ShowModuleInfo(); });
    // The right is asked for at each opening of the menu. New, save-as and delete stay enabled and
    // check it when they run.
    connect(ViewsMenu, &QMenu::aboutToShow, this, [design] { design->setEnabled(CanDesign()); });
    return ViewsMenu;
}

void TkxModuleViewsForm::CopyDesign()
{
    // Copies item by item, so a descendant can add to the working query without altering the
    // design that SaveView stores.
    const TkxQueryMaker* from = d->design;
    TkxQueryMaker* to = d->query;
    // The working query's row limit (a find window's 1,001, or the user's
    // own) stays unless the design gives one.
    const int top = to->Top;
    to->Clear();
    // The limit was saved before Clear. With 1001 in the working query, a design limit of 0 leaves
    // 1001, while a design limit of 50 gives 50.
    to->Top = from->Top > 0 ? from->Top : top;
    for (int i = 0; i < from->Sources.Count(); ++i) {
        const TkxQuerySource* s = from->Sources.Items(i);
        to->Sources.Add(s->DataComponent(), s->Caption);
    }
    for (int i = 0; i < from->Filters.Count(); ++i) {
        const TkxQueryFilter* f = from->Filters.Items(i);
        // Add makes the item from its table and field; Assign then brings over the remaining
        // settings.
        to->Filters.Add(f->TableName, f->FieldName)->Assign(*f);
    }
    for (int i = 0; i < from->Columns.Count(); ++i) {
        const TkxQueryCol* c = from->Columns.Items(i);
        // An expression column is created from its name and expression, the others from table and
        // field.
        TkxQueryCol* copy = c->ColType() == TkxQueryColType::qcExpression
                                ? to->Columns.AddExpression(c->FieldName, c->Expression())
                                : to->Columns.Add(c->TableName, c->FieldName);
        copy->Assign(*c);
    }
    for (int i = 0; i < from->Order.Count(); ++i) {
        const TkxQueryOrderItem* o = from->Order.Items(i);
        to->Order.Add(o->TableName, o->FieldName, o->Descendent)->Assign(*o);
    }
}

// ------------------------------------------------------------ result

void TkxModuleViewsForm::ExecuteCommand(uint8_t kind)
{
    // Without an open result the navigation commands 7 to 10 do nothing, yet they still return
    // here and do not reach the base class. Command 4 needs no open result.
    TDataSet* ds = ResultOpen() ? d->source->DataSet() : nullptr;
    switch (kind) {
    case 4: RefreshResult(); return;
    case 7: if (ds) ds->First(); return;
    case 8: if (ds) ds->Prior(); return;
    case 9: if (ds) ds->Next(); return;
    case 10: if (ds) ds->Last(); return;
    default: TkxModuleStoreForm::ExecuteCommand(kind);
    }
}

void TkxModuleViewsForm::SearchResultGrid()
{
    if (QApplication::focusWidget() != gridQuery) return;
    // Cell editing ends before the check for an open result, so it ends even when there is nothing
    // to search.
    gridQuery->SetEditorMode(false);
    if (!ResultOpen()) return;
    if (!d->search) {
        d->search = new TkxDBSearch(this);
        d->search->IgnoreCase = true;
        d->search->SetOwnerForm(this);
    }
    // The search object is kept between calls, but the result may be another data set by now, so
    // the data set and grid are set every time.
    d->search->DataSet = d->source->DataSet();
    d->search->Grid = gridQuery;
    d->search->Execute();
}

// ------------------------------------------------------------ keys

void TkxModuleViewsForm::keyPressEvent(QKeyEvent* event)
{
    // Escape closes the window unless the grid has the focus; there the key goes to the base
    // class, for which EscapeCloses was turned off in the constructor.
    if (event->key() == Qt::Key_Escape && QApplication::focusWidget() != gridQuery) {
        close();
        return;
    }
    TkxModuleStoreForm::keyPressEvent(event);
}

void TkxModuleViewsForm::closeEvent(QCloseEvent* event)
{
    if (SavesUserDataOnClose()) {
        // A framework exception while storing is dropped so that it cannot keep the window from
        // closing.
        try {
            SaveViewUserData();
        } catch (const EkxBase&) {
        }
    }
    TkxModuleStoreForm::closeEvent(event);
}
