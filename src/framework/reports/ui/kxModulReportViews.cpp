/*
 * Keeps the named views of a report window: a design stored by window class, view name and view
 * type, and beside it each user's own values for that view. Loading clears the sheet, reads the
 * design into the report, lays the user's values over it, then rebuilds the sheet and selects a
 * row. Saving goes from the sheet through the report to the store. The user's values are keyed by
 * the active view's name, so they have to be saved before another view becomes active. What
 * depends on the kind of report is left to overridable methods.
 */
#include "framework/reports/ui/kxModulReportViews.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxModulesXML.h"
#include "framework/data/kxProcess.h"
#include "framework/data/kxQuery.h"
#include "framework/data/kxViewLookUps.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxDlgAskName.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModInputUtils.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QCloseEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QTimer>

const QString kxModulReportViews::ViewRow = QStringLiteral("Vista");
const QString kxModulReportViews::SheetWidthVar = QStringLiteral("DataSheetWidth");
const QString kxModulReportViews::WaitPrefix = QStringLiteral("Espere a que ");
const QString kxModulReportViews::WaitSuffix = QStringLiteral(" termine.");
const QString kxModulReportViews::DesignSuffix = QStringLiteral(" - Diseñar");
const QString kxModulReportViews::NewViewCaption = QStringLiteral("Nueva Vista");

// State shared by the methods below. The active view's name is part of the key of both the stored
// design and the user's values, so changing it redirects every later read and write.
struct TkxModuleReportViewsForm::Private {
    int viewType = 0;
    QString saveAsCaption;
    TkxDCFormStore* formStore = nullptr;
    // Created by the first GetFieldFilters; HasFieldFilters can therefore ask without creating it.
    std::unique_ptr<TkxFieldFilters> fieldFilters;
    QString activeView = kxQueryViews::DefaultView;
    bool running = false;
    // The sheet row to select after a load; -1 stands for none, and SelectSheetRow ignores it.
    int currentRow = -1;
    // The caption width as it was after the settings were loaded, kept to tell whether the user
    // has changed it.
    int sheetWidth = -1;
};

TkxModuleReportViewsForm::TkxModuleReportViewsForm(int viewType, const QString& saveAsCaption, QObject* caller,
                                                   bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(std::make_unique<Private>())
{
    d->viewType = viewType;
    d->saveAsCaption = saveAsCaption;
    if (BottomBar()) BottomBar()->hide();
    d->formStore = new TkxDCFormStore(MainConnection(), this);

    ViewsMenu = new QMenu(this);
    ViewsMenu->setObjectName(QStringLiteral("ViewsMenu"));
    QAction* design = ViewsMenu->addAction(QStringLiteral("Diseñar..."), this, [this] { Guarded([this] { Design(); }); });
    design->setObjectName(QStringLiteral("actDesign"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("&Nueva..."), this, [this] { Guarded([this] { NewView(); }); })
        ->setObjectName(QStringLiteral("actNewView"));
    ViewsMenu->addAction(QStringLiteral("&Guardar Como..."), this, [this] { Guarded([this] { SaveViewAs(); }); })
        ->setObjectName(QStringLiteral("actSaveViewAs"));
    ViewsMenu->addAction(QStringLiteral("&Eliminar..."), this, [this] { Guarded([this] { DeleteView(); }); })
        ->setObjectName(QStringLiteral("actDeleteView"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Importar..."), this, [this] {
        Guarded([this] {
            // The right is checked when the command is chosen, before any file is touched; the
            // exception ends the action inside Guarded.
            CheckDesignRight();
            ImportDesign(d->activeView, d->viewType);
        });
    })->setObjectName(QStringLiteral("actImport"));
    ViewsMenu->addAction(QStringLiteral("Exportar..."), this, [this] {
        Guarded([this] {
            CheckDesignRight();
            ExportDesign(d->activeView, d->viewType);
        });
    })->setObjectName(QStringLiteral("actExport"));
    ViewsMenu->addSeparator();
    ViewsMenu->addAction(QStringLiteral("Propiedades"), this, [this] { ShowModuleInfo(); })
        ->setObjectName(QStringLiteral("actProperties"));
    // "Diseñar..." follows the user's right each time the menu opens. The other design commands
    // stay enabled and check the right when they are chosen.
    connect(ViewsMenu, &QMenu::aboutToShow, this, [design] { design->setEnabled(CanDesign()); });
}

TkxModuleReportViewsForm::~TkxModuleReportViewsForm() = default;

int TkxModuleReportViewsForm::ViewType() const { return d->viewType; }
TkxDCFormStore* TkxModuleReportViewsForm::FormStore() const { return d->formStore; }
const QString& TkxModuleReportViewsForm::ActiveView() const { return d->activeView; }
bool TkxModuleReportViewsForm::Running() const { return d->running; }
int TkxModuleReportViewsForm::CurrentRow() const { return d->currentRow; }
void TkxModuleReportViewsForm::SetCurrentRow(int row) { d->currentRow = row; }
void TkxModuleReportViewsForm::SetActiveViewName(const QString& name) { d->activeView = name; }

TkxFieldFilters& TkxModuleReportViewsForm::GetFieldFilters()
{
    if (!d->fieldFilters) d->fieldFilters = std::make_unique<TkxFieldFilters>();
    return *d->fieldFilters;
}

bool TkxModuleReportViewsForm::HasFieldFilters() const { return d->fieldFilters && d->fieldFilters->Count() > 0; }

void TkxModuleReportViewsForm::Guarded(const std::function<void()>& action)
{
    // EAbort is caught first and ends the action silently, whatever its base class. An EkxBase
    // error becomes a message, and any other exception goes on to the caller.
    try {
        action();
    } catch (const EAbort&) {
    } catch (const EkxBase& e) {
        ShowError(e.Message());
    }
}

// The button and the sheet must exist when this is called; the constructor above does not create
// them, so it does not make the call itself.
void TkxModuleReportViewsForm::ConnectViewControls()
{
    connect(btnView, &QPushButton::clicked, this,
            [this] { ViewsMenu->popup(btnView->mapToGlobal(QPoint(btnView->width(), 0))); });
    OptionSheet->installEventFilter(this);
}

// ------------------------------------------------------------ settings

void TkxModuleReportViewsForm::LoadUserSettings()
{
    TkxModuleStoreForm::LoadUserSettings();
    d->activeView = ReadUserString(kxQueryViews::ActiveModelVar, kxQueryViews::DefaultView);
    OptionSheet->SetCaptionWidth(ReadUserInteger(kxModulReportViews::SheetWidthVar, OptionSheet->CaptionWidth()));
    // The width is read back from the sheet and not taken from the setting, so a value the sheet
    // may have adjusted is not mistaken for a change by the user.
    d->sheetWidth = OptionSheet->CaptionWidth();
}

void TkxModuleReportViewsForm::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    if (OptionSheet->CaptionWidth() != d->sheetWidth)
        WriteUserInteger(kxModulReportViews::SheetWidthVar, OptionSheet->CaptionWidth());
}

void TkxModuleReportViewsForm::UpdateCaption() { setWindowTitle(Title()); }

void TkxModuleReportViewsForm::ExecuteCommand(uint8_t kind)
{
    // Kind 1 stores the report's present design under the active view's name; the user's own
    // values are not part of it.
    if (kind == 0) NewRecordCommand();
    else if (kind == 1) SaveActiveView();
    else TkxModuleStoreForm::ExecuteCommand(kind);
}

void TkxModuleReportViewsForm::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    LoadView();
}

void TkxModuleReportViewsForm::AfterShowModule()
{
    TkxModuleStoreForm::AfterShowModule();
    OptionSheet->setFocus();
}

// ------------------------------------------------------------ views

void TkxModuleReportViewsForm::LoadView()
{
    TkxStatusText status(kxQueryViews::ReadingData);
    LoadActiveView();
}

void TkxModuleReportViewsForm::LoadActiveView()
{
    if (!HasReport()) return;
    // The rows stand for the report's filters, which the view replaces.
    OptionSheet->Clear();
    ReadViewDesign();
    // This order matters: filter texts are restored by position, so the view's filters have to be
    // in the report already, and AfterLoadView can then override a restored value before the sheet
    // shows it.
    RestoreUserState();
    AfterLoadView();
    RebuildSheet();
    // Selected last, because the rebuild replaces all rows. The row itself came back with the
    // user's values.
    SelectSheetRow(RowAfterLoad());
}

int TkxModuleReportViewsForm::RowAfterLoad() const { return d->currentRow; }

TkxQueryViews TkxModuleReportViewsForm::Views()
{
    TkxQueryViews views(d->formStore, ClassName(), nullptr, d->viewType);
    views.ImportDefaultViews = [this] {
        // An EkxBase error in the import is dropped and the answer is still true, so a failed
        // import of the default views does not stop the window from loading.
        try {
            TkxModulesXML().ImportModule(TkxModulesXML::DefaultFileName(), d->viewType, MainConnection(), QString(),
                                         ClassName());
        } catch (const EkxBase&) {
        }
        return true;
    };
    return views;
}

QStringList TkxModuleReportViewsForm::ViewNames() { return Views().ViewNames(); }

QString TkxModuleReportViewsForm::GetFirstViewName() { return Views().GetDefaultViewName(); }

void TkxModuleReportViewsForm::ReadViewDesign()
{
    if (d->activeView.isEmpty() || !HasReport()) return;
    ClearReportDesign();
    TkxDCFormStore::Design row;
    bool found = d->formStore->ReadDesign(ClassName(), d->activeView, d->viewType, row);
    // The remembered view may no longer be stored. Then the first view is made active, which also
    // changes the user's setting, and its design is read instead: if "Mensual" is gone and
    // "General" is first, "General" is loaded. With no view at all the active name stays.
    if (!found) {
        const QString first = GetFirstViewName();
        if (!first.isEmpty()) {
            TakeView(first);
            found = d->formStore->ReadDesign(ClassName(), d->activeView, d->viewType, row);
        }
    }
    // Without a stored view the report keeps its own design.
    if (found && !row.Object.trimmed().isEmpty()) ReadReportDesign(row.Object);
}

void TkxModuleReportViewsForm::SaveViewUnder(const QString& name)
{
    if (name.isEmpty() || !HasReport()) return;
    // A failed write raises, so callers do not carry on as if the view had been stored.
    if (!d->formStore->WriteDesign(ClassName(), name, ReportDesignText(), d->viewType))
        throw EkxException(d->formStore->LastError());
}

void TkxModuleReportViewsForm::SaveActiveView() { SaveViewUnder(d->activeView); }

void TkxModuleReportViewsForm::SetActiveView(const QString& name)
{
    d->activeView = name;
    // Written at once and not on closing, so the choice is kept however the window ends.
    WriteUserString(kxQueryViews::ActiveModelVar, name);
    UpdateCaption();
}

void TkxModuleReportViewsForm::TakeView(const QString& name) { SetActiveView(name); }

void TkxModuleReportViewsForm::StoreViewAs(const QString& name)
{
    // The name has to become active first, because SaveActiveView writes under the active name.
    TakeView(name);
    SaveActiveView();
}

void TkxModuleReportViewsForm::SwitchView(const QString& name)
{
    // A blank name reloads the active view, and spaces around a name are dropped: " Mensual "
    // selects "Mensual".
    TakeView(name.trimmed().isEmpty() ? d->activeView : name.trimmed());
    LoadView();
}

void TkxModuleReportViewsForm::RebuildSheet()
{
    OptionSheet->BeginUpdate();
    // The rows are made anew from the report. Anything typed that has not been read into the
    // report is lost here, so callers that want to keep it read the sheet first.
    OptionSheet->Clear();
    FillOptionSheet();
    OptionSheet->EndUpdate();
    OptionSheet->Root()->FullExpand();
}

void TkxModuleReportViewsForm::SelectSheetRow(int row)
{
    try {
        // A remembered row may no longer exist: with 6 rows, 0 to 5 are selected, while -1 or 6
        // leaves the selection alone.
        if (row >= 0 && row < OptionSheet->RowCount()) OptionSheet->SetSelectedIndex(row);
    } catch (const EkxBase&) {
    }
}

void TkxModuleReportViewsForm::AddViewRow()
{
    TkxDataSheetNode* view = OptionSheet->Add(kxModulReportViews::ViewRow, kxModulReportViews::ViewRow, ntString);
    view->SetValue(d->activeView);
    view->EditStyle = 1;
    view->SetPopupMenu(ViewsMenu);
    view->LookupListClass = [this](QObject* owner) -> TkxLookUpList* {
        TluVistas* list = NewViewsList(owner);
        list->SetWindowClass(ClassName());
        list->SetConnection(MainConnection());
        return list;
    };
    view->OnButtonClick = [this](TkxDataSheetNode*) { ViewsMenu->popup(QCursor::pos() - QPoint(25, 0)); };
    view->OnChange = [this](TkxDataSheetNode* node) {
        const QString name = node->GetValue().ToString();
        // Choosing the active view again neither saves nor reloads anything.
        if (name == d->activeView) return;
        // The sheet is rebuilt by the switch: not from inside its own event.
        QTimer::singleShot(0, this, [this, name] {
            // The name is captured by value because the rebuild destroys the node. With the window
            // as the timer's context, Qt drops the call if the window is destroyed first.
            Guarded([this, name] {
                // The old view is still active here, so its values go under its own name; after
                // SwitchView they would overwrite those of the new view.
                SaveUserState();
                SwitchView(name);
            });
        });
    };
}

bool TkxModuleReportViewsForm::AskName(const QString& caption, QString& name)
{
    // The global function is called with its scope because the plain name would mean this method.
    const bool ok = AskViewName ? AskViewName(caption, name) : ::AskName(caption, name);
    name = name.trimmed();
    // A name made only of spaces counts as a cancel.
    return ok && !name.isEmpty();
}

void TkxModuleReportViewsForm::Design()
{
    CheckDesignRight();
    {
        TkxHourglass wait;
        BeforeDesign();
        RunDesign(windowTitle() + kxModulReportViews::DesignSuffix);
    }
    // The design is stored without a question once the designer returns. The sheet is then
    // rebuilt, since the filters behind its rows may have changed.
    SaveActiveView();
    RebuildSheet();
}

void TkxModuleReportViewsForm::NewView()
{
    CheckDesignRight();
    QString name;
    if (!AskName(kxModulReportViews::NewViewCaption, name)) return;
    // Saved before StoreViewAs changes the active name, so the values stay with the view being
    // left. SaveViewAs does it the other way round: there the new view is to take over the values
    // now on the sheet.
    SaveUserState();
    StoreViewAs(name);
    // The active name is used and not the one typed, because an override of StoreViewAs decides
    // which view is active afterwards.
    SwitchView(d->activeView);
    Design();
}

void TkxModuleReportViewsForm::SaveViewAs()
{
    CheckDesignRight();
    QString name = d->activeView;
    if (!AskName(d->saveAsCaption, name)) return;
    StoreViewAs(name);
    SaveUserState();
    SwitchView(d->activeView);
}

void TkxModuleReportViewsForm::DeleteView()
{
    CheckDesignRight();
    if (!ConfirmYesNo(kxQueryViews::DeleteQuestion + d->activeView + u'?')) return;
    // The user's values are not saved on this path, as they would be written for the view just
    // deleted. If no view is left the name passed on is empty, and SwitchView keeps the present
    // one.
    if (Views().DeleteView(d->activeView)) {
        SwitchView(GetFirstViewName());
        OptionSheet->setFocus();
    }
}

void TkxModuleReportViewsForm::RunMoreFilters(const std::function<bool()>& choose)
{
    bool accepted;
    int selected;
    {
        TkxHourglass wait;
        selected = OptionSheet->SelectedIndex();
        // Values on the sheet go into the report before the selector opens, so the rebuild below
        // does not lose them.
        ReadOptionValues();
        accepted = choose();
    }
    if (!accepted) return;
    // The choice of filters belongs to the view's design, so an accepted change is stored straight
    // away.
    SaveActiveView();
    RebuildSheet();
    // The rebuilt sheet can be shorter: if row 7 was selected and 5 rows remain, row 4, the last
    // one, is selected. No earlier selection also leads to the last row.
    if (selected >= 0 && selected < OptionSheet->RowCount()) SelectSheetRow(selected);
    else SelectSheetRow(OptionSheet->RowCount() - 1);
}

// ------------------------------------------------------------ a user's values of a view

void TkxModuleReportViewsForm::ReadViewUserData(TkxModuleQueryUserStore& store)
{
    // Values that cannot be read are no obstacle to opening the view; the EkxBase error is dropped
    // and loading continues.
    try {
        ReadUserObject(kxQueryViews::UserDataPrefix + d->activeView, &store);
    } catch (const EkxBase&) {
    }
}

void TkxModuleReportViewsForm::WriteViewUserData(TkxModuleQueryUserStore& store)
{
    WriteUserObject(kxQueryViews::UserDataPrefix + d->activeView, &store);
}

void TkxModuleReportViewsForm::RestoreViewValues(const TkxModuleQueryUserStore& store, TkxQueryFilters& filters,
                                                 TkxInputFields& options)
{
    // Filters by position (every text cleared first), options by name when
    // they keep their value between runs.
    store.ApplyTo(filters);
    for (const auto& [name, value] : store.Options) {
        TkxInputField* field = options.FindByName(name);
        // An option the report no longer has, or one that does not keep its value, is skipped and
        // retains what the design gave it.
        if (!field || !field->StoredInView) continue;
        try {
            // An empty stored text becomes an empty Variant and not an empty string. A value the
            // field refuses is skipped without stopping the options after it.
            field->SetValue(value.isEmpty() ? Variant() : Variant(value));
        } catch (const EkxBase&) {
        }
    }
    d->currentRow = store.CurrentNode();
}

void TkxModuleReportViewsForm::TakeViewValues(TkxModuleQueryUserStore& store, const TkxQueryFilters& filters,
                                              const TkxInputFields& options)
{
    store.TakeFilters(filters);
    store.TakeOptions(options);
    // Filters and options come from the report, but the row comes from the sheet, so this has to
    // run before the sheet is cleared.
    d->currentRow = OptionSheet->SelectedIndex();
    store.SetCurrentNode(d->currentRow);
}

// ------------------------------------------------------------ running

bool TkxModuleReportViewsForm::ShowPrintDialog(QPrinter& printer)
{
    if (RunPrintDialog) return RunPrintDialog(printer);
    QPrintDialog dialog(&printer, this);
    return dialog.exec() == QDialog::Accepted;
}

void TkxModuleReportViewsForm::RunFlagged(const std::function<void()>& run)
{
    d->running = true;
    try {
        run();
    } catch (...) {
        // The flag has to drop on a failure as well, or CloseQuery would refuse to close the
        // window from then on. The exception then goes on to the caller.
        d->running = false;
        throw;
    }
    d->running = false;
}

// ------------------------------------------------------------ closing and keys

bool TkxModuleReportViewsForm::CloseQuery()
{
    if (!TkxModuleStoreForm::CloseQuery()) return false;
    if (d->running) {
        // Brought to the front so the user sees which window is busy; one titled "Ventas" says
        // "Espere a que Ventas termine."
        raise();
        ShowMessageKind(kxModulReportViews::WaitPrefix + windowTitle() + kxModulReportViews::WaitSuffix, QString(),
                        TMsgDlgType::mtInformation);
        return false;
    }
    return true;
}

void TkxModuleReportViewsForm::closeEvent(QCloseEvent* event)
{
    // Values are not saved while a run is in progress. Otherwise an EkxBase error in saving is
    // dropped, so it cannot keep the window open.
    if (!d->running && HasReport()) {
        TkxHourglass wait;
        try {
            SaveUserState();
        } catch (const EkxBase&) {
        }
    }
    TkxModuleStoreForm::closeEvent(event);
}

// A click, unlike a direct call, does nothing while the button is disabled, so Enter obeys the
// same limits as the mouse.
void TkxModuleReportViewsForm::SheetEnter() { btnStart->click(); }

bool TkxModuleReportViewsForm::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == OptionSheet && event->type() == QEvent::KeyPress) {
        auto* e = static_cast<QKeyEvent*>(event);
        // Qt reports the main key as Key_Return and the keypad's as Key_Enter. Returning true
        // keeps the key from reaching the sheet.
        if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
            SheetEnter();
            return true;
        }
    }
    return TkxModuleStoreForm::eventFilter(watched, event);
}
