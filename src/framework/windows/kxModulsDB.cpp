/*
 * Gives a module window its main data set, a collection of further ones and the rules for editing,
 * saving, deleting, refreshing and closing them. Events of the main data set come in through a
 * link on the main data source and renew the caption or call the hooks of descendants. Numbered
 * commands and menu actions end in the same methods, many of which check the read-only mode and
 * ask for permission before they touch the data. Saving, cancelling and closing walk the window's
 * data sets from last to first, so the first item of the collection comes last. The data is opened
 * once, after the window is first shown.
 */
#include "framework/windows/kxModulsDB.h"

#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBCtrls.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulsStatusBar.h"
#include "framework/windows/kxModuls_p.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace kxModulsDB {
const QString ModuleMenuCaption = QStringLiteral("&Módulo");
const QString RecordMenuCaption = QStringLiteral("&Registro");
const QString ReadingData = QStringLiteral("Leyendo Datos...");
const QString RefreshingData = QStringLiteral("Refrescando Datos...");
const QString RefreshNeedsSave =
    QStringLiteral("Para poder Refrescar los datos, es necesario guardar o cancelar los cambios pendientes. ");
const QString SavePendingChanges = QStringLiteral("¿Desea guardar los cambios pendientes?");
const QString CannotSaveNow = QStringLiteral("Imposible guardar los cambios ahora.\r\n\r\nSi cierra la ventana ahora, se "
                                             "perderán los cambios que realizó. ¿Desea cerrar la ventana de todas formas?");
const QString CancelChangesQuestion = QStringLiteral("¿Cancelar Cambios?");
const QString NoTitle = QStringLiteral("Sin Título");
} // namespace kxModulsDB

namespace {

// True says only that a record is open for changes, not that anything was typed; callers that need
// to know that call UpdateRecord and then look at Modified. Null and closed data sets count as not
// editing.
bool InEditStates(const TDataSet* ds)
{
    if (!ds || !ds->Active()) return false;
    const TDataSetState s = ds->State();
    return s == TDataSetState::Edit || s == TDataSetState::Insert || s == TDataSetState::SetKey;
}

// The status text and the cursor of a long step, put back also on failure.
class TStatusStep {
public:
    explicit TStatusStep(const QString& text) { ModuleStatusBar().SetText(text); }
    // Clears the text instead of putting back an earlier one, so a step inside another step would
    // leave the status bar empty for the rest of the outer one.
    ~TStatusStep() { ModuleStatusBar().SetText(QString()); }
    TStatusStep(const TStatusStep&) = delete;
    TStatusStep& operator=(const TStatusStep&) = delete;

private:
    // As a member it is built before the constructor body and destroyed after the destructor body,
    // so the wait cursor covers the whole time the text is shown.
    kxModuls::THourglass m_hourglass;
};

// The main data source's two events, as a link on it.
class TMainSourceLink : public TDataLink {
public:
    std::function<void(TField*)> OnDataChange;
    std::function<void()> OnStateChange;

protected:
    void ActiveChanged() override
    {
        if (OnStateChange) OnStateChange();
    }
    void EditingChanged() override
    {
        if (OnStateChange) OnStateChange();
    }
    // A null field stands for the record as a whole; MainSourceDataChange tells the two cases
    // apart.
    void RecordChanged(TField* field) override
    {
        if (OnDataChange) OnDataChange(field);
    }
};

} // namespace

// Gives the company that DataActionRefusal is asked about, or -1 when none applies: no data
// component as parent, data not kept per company, a closed or an empty data set.
int RecordCompany(const TDataSet* dataSet)
{
    const auto* dc = dataSet ? dynamic_cast<const TkxDataComponent*>(dataSet->parent()) : nullptr;
    if (!dc || !dc->PerCompany() || !dc->GetCompanyField() || !dataSet->Active()) return -1;
    // Tested before IsEmpty, because the first record being inserted into an empty table already
    // needs a company; it takes the current one rather than the value of the field.
    if (dataSet->State() == TDataSetState::Insert) return CurrentCompany();
    if (dataSet->IsEmpty()) return -1;
    return dc->GetCompanyField()->AsInteger();
}

struct TkxModuleDBForm::Private {
    // A guarded pointer, as the data set may be destroyed before the window; it then reads as
    // null, which is why the methods test it.
    QPointer<TDataSet> mainDataSet;
    TDataSource* mainDataSource = nullptr;
    TMainSourceLink mainLink;
    QString captionFieldNames;
    QList<QPointer<TField>> captionFields;
    bool activated = false;
    // Set while RefreshData runs; MainSourceDataChange ignores the events of that time.
    bool refreshing = false;
    // The main data set belongs to the caller; OwnDataSets and CloseQuery take this into account.
    bool sharedDataSet = false;
    TkxDataSetCollection dataSets;
    TkxDataSetCollection extraDataSets;
    bool dataOpened = false;
    QMenu* moduleMenu = nullptr;
    QMenu* recordMenu = nullptr;
    QStringList mainKeyFields;
    // 0 allows editing and any other value refuses it. Above 1, UpdateEditActions also leaves the
    // state of the actions as it is.
    uint8_t readOnlyMode = 0;
    bool deleting = false;
    // The data sets that SetReadOnly itself switched to read-only, so that going back to mode 0
    // releases these and no others.
    QList<QPointer<TDataSet>> madeReadOnly;
};

TkxModuleDBForm::TkxModuleDBForm(QObject* caller, bool embedded)
    : TkxModuleStoreForm(caller, embedded), d(new Private)
{
    d->mainDataSource = new TDataSource(this);
    d->mainDataSource->setObjectName(QStringLiteral("MainDataSource"));
    // The callbacks are in place before the link is attached to the source, so no event of it can
    // go by unhandled.
    d->mainLink.OnDataChange = [this](TField* field) { MainSourceDataChange(field); };
    d->mainLink.OnStateChange = [this] { StateChanged(); };
    d->mainLink.SetDataSource(d->mainDataSource);

    using namespace kxModulsDB;
    d->moduleMenu = AddMenu(ModuleMenuCaption, QStringLiteral("ModuleMenuItem"));
    d->recordMenu = AddMenu(RecordMenuCaption, QStringLiteral("RecordMenuItem"));
    // These actions get no handler of their own; ActionExecute compares the pointers and does the
    // work. actCopyWindow brings its own function instead and is therefore absent there.
    auto add = [this](const QString& caption, QMenu* menu, const QString& name, const QString& shortcut, bool enabled) {
        QAction* a = AddAction(caption, menu, 0, name, shortcut, nullptr);
        a->setEnabled(enabled);
        return a;
    };
    QMenu* m = d->moduleMenu;
    actDesign = add(QStringLiteral("Diseñar ..."), m, QStringLiteral("actDesign"), QStringLiteral("Ctrl+F2"), false);
    actImportDesign = add(QStringLiteral("Importar Diseño ..."), m, QStringLiteral("actImportDesign"), QString(), false);
    actExportDesign = add(QStringLiteral("Exportar Diseño ..."), m, QStringLiteral("actExportDesign"), QString(), false);
    AddMenuSeparator(m);
    actSaveAndClose = add(QStringLiteral("Guardar y Cerrar"), m, QStringLiteral("actSaveAndClose"), QStringLiteral("F4"), false);
    AddMenuSeparator(m);
    actPrintWindow = add(QStringLiteral("Imprimir Ventana"), m, QStringLiteral("actPrintWindow"), QString(), true);
    actCopyWindow = AddAction(QStringLiteral("Copiar Ventana al Portapapeles"), m, 0, QStringLiteral("actCopyWindow"),
                              QString(), [this] { CopyWindowToClipboard(); });
    AddMenuSeparator(m);
    actProperties = add(QStringLiteral("Propiedades"), m, QStringLiteral("actProperties"), QString(), true);
    QMenu* r = d->recordMenu;
    actNew = add(QStringLiteral("Nuevo"), r, QStringLiteral("actNew"), QStringLiteral("Ctrl+N"), false);
    actDelete = add(QStringLiteral("Eliminar..."), r, QStringLiteral("actDelete"), QStringLiteral("Ctrl+Del"), false);
    actSave = add(QStringLiteral("Guardar"), r, QStringLiteral("actSave"), QStringLiteral("Ctrl+G"), false);
    actEdit = add(QStringLiteral("Modificar"), r, QStringLiteral("actEdit"), QStringLiteral("Ctrl+M"), false);
    AddMenuSeparator(r);
    actFind = add(QStringLiteral("Buscar... "), r, QStringLiteral("actFind"), QStringLiteral("Ctrl+B"), false);
    actFindNext = add(QStringLiteral("Buscar Siguiente"), r, QStringLiteral("actFindNext"), QStringLiteral("Ctrl+L"), false);
    actReplace = add(QStringLiteral("Remplazar..."), r, QStringLiteral("actReplace"), QStringLiteral("Ctrl+R"), false);
    actReplace->setVisible(false);
    actGoTo = add(QStringLiteral("Ir a... "), r, QStringLiteral("actGoTo"), QString(), false);
    AddMenuSeparator(r);
    actZoom = add(QStringLiteral("Zoom"), r, QStringLiteral("actZoom"), QStringLiteral("Ctrl+F8"), false);
    actChangeAudit = add(QStringLiteral("Auditoria de Cambios"), r, QStringLiteral("actChangeAudit"), QStringLiteral("Ctrl+F9"), false);
    AddMenuSeparator(r);
    actRefresh = add(QStringLiteral("Refrescar"), r, QStringLiteral("actRefresh"), QStringLiteral("F5"), false);
    actLinkedFiles = add(QStringLiteral("Archivos Vinculados"), r, QStringLiteral("actLinkedFiles"), QStringLiteral("Alt+F6"), true);

    // Descendants show "&Registro" when they want it; the shortcuts work either way.
    d->recordMenu->menuAction()->setVisible(false);
    if (embedded) d->moduleMenu->menuAction()->setVisible(false);
    // Enables the editing actions created disabled above. During construction a virtual call
    // reaches only this class's version, so LoadUserSettings calls it again for descendants.
    UpdateEditActions();
}

TkxModuleDBForm::~TkxModuleDBForm()
{
    // The callbacks hold this, so the link is detached first and no data event can reach a window
    // that is partly destroyed.
    d->mainLink.SetDataSource(nullptr);
}

TDataSet* TkxModuleDBForm::MainDataSet() const { return d->mainDataSet; }
TDataSource* TkxModuleDBForm::MainDataSource() const { return d->mainDataSource; }
const QString& TkxModuleDBForm::CaptionFieldNames() const { return d->captionFieldNames; }
TkxDataSetCollection& TkxModuleDBForm::DataSets() const { return d->dataSets; }
TkxDataSetCollection& TkxModuleDBForm::ExtraDataSets() const { return d->extraDataSets; }
const QStringList& TkxModuleDBForm::MainKeyFields() const { return d->mainKeyFields; }
uint8_t TkxModuleDBForm::ReadOnlyMode() const { return d->readOnlyMode; }
bool TkxModuleDBForm::SharedDataSet() const { return d->sharedDataSet; }
bool TkxModuleDBForm::Activated() const { return d->activated; }
QMenu* TkxModuleDBForm::ModuleMenuItem() const { return d->moduleMenu; }
QMenu* TkxModuleDBForm::RecordMenuItem() const { return d->recordMenu; }
bool TkxModuleDBForm::Deleting() const { return d->deleting; }
bool TkxModuleDBForm::Refreshing() const { return d->refreshing; }

// Fields destroyed in the meantime are left out, so the list can be shorter than the names in
// CaptionFieldNames.
QList<TField*> TkxModuleDBForm::CaptionFields() const
{
    QList<TField*> fields;
    for (const QPointer<TField>& f : d->captionFields)
        if (f) fields << f;
    return fields;
}

// ------------------------------------------------------------ datasets

void TkxModuleDBForm::SetDataSet(TDataSet* dataSet)
{
    d->mainDataSet = dataSet;
    d->mainKeyFields.clear();
    // Only a table query knows its primary key; with another kind of data set the list stays empty
    // and SaveUserSettings finds no position to store. A text such as "A; B" gives the names A and
    // B.
    if (auto* table = dynamic_cast<TkxTableQuery*>(dataSet))
        for (const QString& name : table->PrimaryKeyFieldNames().split(u';', Qt::SkipEmptyParts))
            d->mainKeyFields << name.trimmed();
    d->mainDataSource->SetDataSet(dataSet);
    const QString names = d->captionFieldNames;
    // Cleared before the call because SetCaptionFields returns at once when the names are
    // unchanged, and the fields would then still be those of the previous data set.
    d->captionFieldNames.clear();
    SetCaptionFields(names);
    DataSetChanged();
}

void TkxModuleDBForm::SetCaptionFields(const QString& names)
{
    if (names == d->captionFieldNames && !names.isEmpty()) return;
    d->captionFieldNames = names;
    d->captionFields.clear();
    // Names that the data set does not have are skipped without a message, and without a data set
    // the names are kept until SetDataSet looks them up.
    if (TDataSet* ds = d->mainDataSet)
        for (const QString& name : names.split(u';', Qt::SkipEmptyParts))
            if (TField* f = ds->FindField(name.trimmed())) d->captionFields << f;
    UpdateCaption();
}

void TkxModuleDBForm::SetReadOnly(uint8_t mode)
{
    d->readOnlyMode = mode;
    for (int i = 0; i < d->dataSets.Count(); ++i) d->dataSets.GetItem(i)->ReadOnly = mode != 0;
    // The datasets refuse changes themselves, so that no path goes round the
    // mode; the caller's shared dataset is his, and a dataset read-only of
    // its own stays so.
    for (TDataSet* ds : OwnDataSets()) {
        if (!ds) continue;
        // Going from mode 1 to 2 adds nothing twice, since the data set is read-only by then.
        // Example: with A writable and B read-only of its own, mode 1 notes only A, and mode 0
        // later releases only A.
        if (mode != 0 && !ds->ReadOnly()) {
            ds->SetReadOnly(true);
            d->madeReadOnly << ds;
        } else if (mode == 0 && d->madeReadOnly.contains(ds)) {
            ds->SetReadOnly(false);
        }
    }
    if (mode == 0) d->madeReadOnly.clear();
    UpdateEditActions();
}

void TkxModuleDBForm::SetSharedDataSet(bool flag)
{
    d->sharedDataSet = flag;
    // A window working on the caller's data set is tied to the caller's life. Calling with false
    // does not undo this.
    if (flag) SetCloseWithCaller(true);
}

QList<TDataSet*> TkxModuleDBForm::OwnDataSets() const
{
    QList<TDataSet*> list;
    const int n = d->dataSets.Count();
    for (int i = 0; i < n; ++i) {
        // Leaves out the caller's data set, expected as item 0, but only when there are others:
        // three items give 1 and 2, a single item is returned even when shared.
        if (i == 0 && d->sharedDataSet && n > 1) continue;
        // A component that is not a data set gives a null entry, so users of the list have to test
        // each one.
        list << dynamic_cast<TDataSet*>(d->dataSets.GetItem(i)->Component());
    }
    return list;
}

// An open edit is enough here, even with nothing typed, so RefreshData also refuses in that case.
bool TkxModuleDBForm::HasPendingChanges() const
{
    for (TDataSet* ds : OwnDataSets())
        if (InEditStates(ds)) return true;
    return false;
}

// Climbs from the focused widget towards the window, and the first grid, edit or sheet met
// decides. A control without a data source falls back to the main data set; no focus at all gives
// null. For a grid the call also ends the editing of the cell, so it is more than a query.
TDataSet* TkxModuleDBForm::GetActiveDataSet()
{
    QWidget* focused = focusWidget();
    if (!focused) return nullptr;
    for (QWidget* w = focused; w && w != this; w = w->parentWidget()) {
        if (auto* grid = dynamic_cast<TkxDBGrid*>(w)) {
            if (!grid->DataSource()) break;
            if (grid->EditorMode()) grid->SetEditorMode(false);
            return grid->DataSet();
        }
        if (auto* edit = dynamic_cast<TkxMaskDBEdit*>(w)) {
            if (edit->DataSource()) return edit->DataSource()->DataSet();
            break;
        }
        if (auto* sheet = dynamic_cast<TkxCustomDataSheet*>(w)) {
            if (sheet->DataSource()) return sheet->DataSource()->DataSet();
            break;
        }
    }
    return d->mainDataSet;
}

// Whether the dataset may be changed by this window: the dataset's own flag
// and the window's read-only flag of its item.
static bool WindowMayModify(const TkxDataSetCollection& sets, TDataSet* ds)
{
    if (!ds || !ds->CanModify()) return false;
    for (int i = 0; i < sets.Count(); ++i)
        if (sets.GetItem(i)->Component() == ds && sets.GetItem(i)->ReadOnly) return false;
    return true;
}

// An empty refusal text means permission. A refusal has already been shown to the user when this
// returns false, so callers simply stop.
bool TkxModuleDBForm::ActionAllowed(TkxDataAction action, TDataSet* dataSet)
{
    const QString refusal = DataActionRefusal(action, dataSet, RecordCompany(dataSet));
    if (refusal.isEmpty()) return true;
    ShowMessageDlgEx(refusal, DisplayTitle(), TMsgDlgType::mtInformation, mbOKOnly, 1, false, 0);
    return false;
}

// ------------------------------------------------------------ events

void TkxModuleDBForm::MainSourceDataChange(TField* field)
{
    // A reload can raise many events; RefreshData renews the caption and calls DataChanged once at
    // the end instead.
    if (d->refreshing) return;
    bool captionField = false;
    for (const QPointer<TField>& f : d->captionFields)
        if (f == field) captionField = true;
    // The caption follows a change of record, or of a field that is part of it; a change in
    // another field only reaches DataChanged.
    if (!field || captionField) UpdateCaption();
    if (!field) {
        ShowInfoBar(QString());
        RecordChanged();
    }
    DataChanged();
}

void TkxModuleDBForm::UpdateCaption()
{
    QString suffix;
    if (!d->captionFields.isEmpty()) {
        try {
            // Example: the title Facturas with two caption fields showing 25 and Norte gives
            // "Facturas - 25 - Norte". If a field fails, a warning is shown and the title is still
            // set with what was gathered so far.
            for (const QPointer<TField>& f : d->captionFields)
                if (f && f->DataSet() && f->DataSet()->Active()) suffix += QStringLiteral(" - ") + f->DisplayText();
            if (suffix.isEmpty()) suffix = kxModulsDB::NoTitle;
        } catch (const std::exception&) {
            ShowWarning(QStringLiteral("Error Setting Form Caption"));
        }
    }
    setWindowTitle(Title() + suffix);
}

void TkxModuleDBForm::UpdateEditActions()
{
    if (d->readOnlyMode > 1) return;
    const bool on = d->readOnlyMode == 0;
    for (QAction* a : {actNew, actDelete, actSave, actEdit, actSaveAndClose})
        if (a) a->setEnabled(on);
}

// ------------------------------------------------------------ actions

void TkxModuleDBForm::AfterShowModule()
{
    TkxModuleStoreForm::AfterShowModule();
    // Later calls leave the data alone. The flag is set before OpenData, so an opening that fails
    // is not repeated by showing the window again.
    if (d->dataOpened) return;
    d->dataOpened = true;
    d->activated = true;
    TStatusStep step(kxModulsDB::ReadingData);
    OpenData();
}

void TkxModuleDBForm::RefreshData()
{
    if (d->refreshing) return;
    // Reloading would lose open edits, so the user has to save or cancel first; in a read-only
    // mode this test does not apply.
    if (HasPendingChanges() && d->readOnlyMode == 0) {
        ShowMessageDlgEx(kxModulsDB::RefreshNeedsSave, DisplayTitle(), TMsgDlgType::mtInformation, mbOKOnly, 1, false, 0);
        return;
    }
    if (!ActionAllowed(TkxDataAction::Refresh, d->mainDataSet)) return;
    // Resets the flag also when ReloadData throws; otherwise further refreshes and the events of
    // the main data set would stay blocked.
    struct TFlag {
        bool& flag;
        explicit TFlag(bool& f) : flag(f) { flag = true; }
        ~TFlag() { flag = false; }
    } flag(d->refreshing);
    TStatusStep step(kxModulsDB::RefreshingData);
    ReloadData();
    UpdateCaption();
    DataChanged();
}

void TkxModuleDBForm::PostPendingChanges()
{
    const QList<TDataSet*> sets = OwnDataSets();
    // With items 0, 1 and 2 the order is 2, 1, 0. An exception from Post leaves the loop: what was
    // posted before stays posted, the rest remains in editing.
    for (auto it = sets.crbegin(); it != sets.crend(); ++it) {
        TDataSet* ds = *it;
        if (!InEditStates(ds)) continue;
        // Brings what is still only in the controls into the record; Modified on the next line
        // would otherwise miss the last value typed.
        ds->UpdateRecord();
        if (ds->Modified()) ds->Post();
        else ds->Cancel();
    }
}

// Only takes over the contents of the controls; the data sets stay in their editing state, unlike
// after PostPendingChanges.
void TkxModuleDBForm::UpdateRecords()
{
    const QList<TDataSet*> sets = OwnDataSets();
    for (auto it = sets.crbegin(); it != sets.crend(); ++it)
        if (InEditStates(*it)) (*it)->UpdateRecord();
}

void TkxModuleDBForm::CancelChanges()
{
    const QList<TDataSet*> sets = OwnDataSets();
    for (auto it = sets.crbegin(); it != sets.crend(); ++it)
        if (InEditStates(*it)) (*it)->Cancel();
}

// Failures are not caught here. They reach the caller, so that SaveAndNavigate does not move and
// actSaveAndClose does not close after a save that failed.
void TkxModuleDBForm::SaveData()
{
    kxModuls::THourglass hourglass;
    PostPendingChanges();
}

void TkxModuleDBForm::SaveAndNavigate(int kind)
{
    SaveData();
    // Asked after saving, so the changes are stored even when moving to another record is then
    // refused.
    if (!ActionAllowed(TkxDataAction::Navigate, d->mainDataSet)) return;
    Navigate(kind);
}

void TkxModuleDBForm::EditMainRecord()
{
    TDataSet* ds = d->mainDataSet;
    if (ds && ds->Active() && ActionAllowed(TkxDataAction::Edit, ds)) ds->Edit();
}

// Acts on the data set of the focused control, which can be a detail grid, whereas EditMainRecord
// takes the main one wherever the focus is.
void TkxModuleDBForm::EditActiveRecord()
{
    if (d->readOnlyMode != 0) return;
    TDataSet* ds = GetActiveDataSet();
    if (!WindowMayModify(d->dataSets, ds)) return;
    if (ActionAllowed(TkxDataAction::Edit, ds)) ds->Edit();
}

void TkxModuleDBForm::NewRecord()
{
    if (d->readOnlyMode == 0) NewRecordHook();
}

void TkxModuleDBForm::NewRecordHook()
{
    // Tested again although NewRecord has done so, which also covers a call that comes straight to
    // the hook.
    if (d->readOnlyMode != 0) return;
    TDataSet* ds = GetActiveDataSet();
    if (!WindowMayModify(d->dataSets, ds)) return;
    if (auto* grid = dynamic_cast<TkxDBGrid*>(focusWidget()); grid && grid->ReadOnly()) return;
    if (!ActionAllowed(TkxDataAction::New, ds)) return;
    ds->Last();
    ds->Append();
}

// Adds to the main data set regardless of the focus, unlike NewRecordHook, and without moving to
// the last row first.
void TkxModuleDBForm::AppendMainRecord()
{
    TDataSet* ds = d->mainDataSet;
    if (d->readOnlyMode != 0 || !ds) return;
    if (ActionAllowed(TkxDataAction::New, ds)) ds->Append();
}

void TkxModuleDBForm::DeleteRecord()
{
    if (d->readOnlyMode != 0) return;
    TDataSet* ds = GetActiveDataSet();
    if (!WindowMayModify(d->dataSets, ds)) return;
    if (!ActionAllowed(TkxDataAction::Delete, ds)) return;
    // Keeps a deletion from starting inside another one. The flag is set only after the user has
    // confirmed, and TFlag resets it also on failure.
    if (d->deleting) return;
    TkxDBGrid* grid = nullptr;
    // Climbs through the parents because the focus may be on a child of the grid rather than on
    // the grid itself.
    for (QWidget* w = focusWidget(); w && w != this && !grid; w = w->parentWidget()) grid = dynamic_cast<TkxDBGrid*>(w);
    if (grid) {
        if (grid->ReadOnly()) return;
        const int n = grid->SelectedRows().Count();
        if (n > 0) {
            const QString q = QStringLiteral("ATENCIÓN: ¿Confirma que desea borrar las ") + QString::number(n) +
                              QStringLiteral(" Filas Seleccionadas?");
            if (ShowMessageDlgEx(q, DisplayTitle(), TMsgDlgType::mtConfirmation, mbYesNo, 1, false, 0) != mrYes) return;
            struct TFlag {
                bool& flag;
                explicit TFlag(bool& f) : flag(f) { flag = true; }
                ~TFlag() { flag = false; }
            } flag(d->deleting);
            kxModuls::THourglass hourglass;
            // Bookmarks first: deleting renumbers nothing, but the list is the grid's.
            std::vector<uint32_t> marks;
            for (int i = 0; i < n; ++i) marks.push_back(grid->SelectedRows().Item(i));
            for (uint32_t mark : marks)
                if (grid->SelectedRows().GotoBookmark(mark)) {
                    if (const QString folder = LinkedFilesFolder(); !folder.isEmpty()) RemoveLinkedFilesFolder(folder);
                    ds->Delete();
                }
            grid->SelectedRows().Clear();
            return;
        }
    }
    QString question = QStringLiteral("¿Borrar?");
    // A descendant can replace the question, or empty it to give up the deletion without any
    // message.
    GetDeleteQuestion(ds, question);
    if (question.isEmpty()) return;
    if (ShowMessageDlgEx(question, DisplayTitle(), TMsgDlgType::mtWarning, mbYesNo, 2, true, 0) != mrYes) return;
    struct TFlag {
        bool& flag;
        explicit TFlag(bool& f) : flag(f) { flag = true; }
        ~TFlag() { flag = false; }
    } flag(d->deleting);
    kxModuls::THourglass hourglass;
    if (const QString folder = LinkedFilesFolder(); !folder.isEmpty()) RemoveLinkedFilesFolder(folder);
    ds->Delete();
}

// Without a folder nothing is saved or opened. After saving, the folder is asked for again, so the
// one opened belongs to the record as it stands then.
void TkxModuleDBForm::ExploreLinkedFiles()
{
    const QString folder = LinkedFilesFolder();
    if (folder.isEmpty()) return;
    SaveData();
    ExploreLinkedFilesFolder(LinkedFilesFolder());
}

void TkxModuleDBForm::ZoomActiveDataSet()
{
    TDataSet* ds = GetActiveDataSet();
    if (!ds) return;
    kxModuls::THourglass hourglass;
    TkxModuleForm* zoom = CreateModule(QStringLiteral("TkxDBZoomForm"), ds, false);
    zoom->SetTitle(QStringLiteral("Zoom"));
    zoom->ShowModule();
}

void TkxModuleDBForm::ShowChangeAudit()
{
    TDataSet* ds = GetActiveDataSet();
    // The audit window is given the data component that is the parent of the data set, not the
    // data set itself; a data set without such a parent has no audit to show.
    auto* dc = ds ? dynamic_cast<TkxDataComponent*>(ds->parent()) : nullptr;
    if (!dc) return;
    TkxModuleForm* window = nullptr;
    {
        kxModuls::THourglass hourglass;
        window = CreateModule(QStringLiteral("TqzGN111"), dc, false);
    }
    window->ShowModuleModal();
    FreeModule(window);
}

// An error is reported here and not passed on; it ends the loop, so data sets not reached yet are
// left as they are.
void TkxModuleDBForm::CloseData()
{
    try {
        const QList<TDataSet*> sets = OwnDataSets();
        for (auto it = sets.crbegin(); it != sets.crend(); ++it)
            if (*it) (*it)->Close();
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
    }
}

void TkxModuleDBForm::PrintWindow(QPrinter& printer)
{
    const QPixmap image = grab();
    QPainter painter(&printer);
    const QRect page = painter.viewport();
    QSize size = image.size();
    // Takes the largest size that fits the page with the proportions kept. Example: a window of
    // 800 x 600 on a page of 2400 x 3000 can grow by 3 in width and 5 in height, so it is drawn at
    // 2400 x 1800 from the top left corner.
    size.scale(page.size(), Qt::KeepAspectRatio);
    painter.drawPixmap(QRect(page.topLeft(), size), image);
}

void TkxModuleDBForm::PrintWindowAction()
{
    if (!ActionAllowed(TkxDataAction::Print, d->mainDataSet)) return;
    QPrinter printer;
    bool ok = false;
    // When this function is set it takes the place of the Qt dialog, and its result decides
    // whether anything is printed.
    if (RunPrintDialog) {
        ok = RunPrintDialog(printer);
    } else {
        QPrintDialog dialog(&printer, this);
        ok = dialog.exec() == QDialog::Accepted;
    }
    if (ok) PrintWindow(printer);
}

void TkxModuleDBForm::ExecuteCommand(uint8_t kind)
{
    switch (kind) {
    case 0: NewRecord(); break;
    case 1: SaveData(); break;
    case 2: DeleteRecord(); break;
    case 4: RefreshData(); break;
    case 5: CancelChanges(); break;
    case 7:
    case 8:
    case 9:
    // The numbers 7 to 10 become the directions 0 to 3 that Navigate expects; unlike in the wizard
    // window, pending changes are saved first.
    case 10: SaveAndNavigate(kind - 7); break;
    case 15: actChangeAudit->trigger(); break;
    default: TkxModuleStoreForm::ExecuteCommand(kind); break;
    }
}

void TkxModuleDBForm::ActionExecute(QAction* action)
{
    if (action == actSave) SaveData();
    else if (action == actEdit) EditActiveRecord();
    else if (action == actSaveAndClose) {
        // An exception from saving skips close(). After a successful save no edits are left open,
        // so CloseQuery has nothing to ask.
        SaveData();
        close();
    } else if (action == actNew) NewRecord();
    else if (action == actDelete) DeleteRecord();
    else if (action == actFind) Find();
    else if (action == actFindNext) FindNext();
    else if (action == actGoTo) GoTo();
    else if (action == actZoom) ZoomActiveDataSet();
    else if (action == actChangeAudit) ShowChangeAudit();
    else if (action == actRefresh) RefreshData();
    else if (action == actLinkedFiles) ExploreLinkedFiles();
    else if (action == actPrintWindow) PrintWindowAction();
    else if (action == actProperties) ShowModuleInfo();
}

// ------------------------------------------------------------ closing

bool TkxModuleDBForm::CloseQuery()
{
    if (!TkxModuleStoreForm::CloseQuery()) return false;
    // Every pending dataset counts: edited lines under an unchanged header
    // are asked about too.
    QList<TDataSet*> pending;
    const int n = d->dataSets.Count();
    for (int i = 0; i < n; ++i) {
        auto* ds = dynamic_cast<TDataSet*>(d->dataSets.GetItem(i)->Component());
        // The caller's data set is recognised here as the main one, whatever the number of items;
        // its pending changes are for the caller to settle.
        if (d->sharedDataSet && ds == d->mainDataSet) continue;
        if (InEditStates(ds)) pending << ds;
    }
    if (pending.isEmpty()) return true;
    try {
        bool modified = false;
        for (TDataSet* ds : pending) {
            // As in PostPendingChanges, the controls are read before Modified is trusted. If
            // nothing was changed, the window closes without a question.
            ds->UpdateRecord();
            if (ds->Modified()) modified = true;
        }
        if (!modified) return true;
        const int answer = ShowMessageDlgEx(kxModulsDB::SavePendingChanges, DisplayTitle(), TMsgDlgType::mtConfirmation,
                                            mbYesNoCancel, 1, false, 0);
        if (answer == mrYes) {
            SaveData();
            return true;
        }
        if (answer == mrNo) {
            CancelChanges();
            return true;
        }
        return false;
    } catch (const std::exception& e) {
        // Reached when taking over or saving the values fails. The error is shown first, then the
        // user chooses between losing the changes by closing (true) and staying in the window
        // (false).
        HandleApplicationException(this, e);
        return ShowMessageDlgEx(kxModulsDB::CannotSaveNow, DisplayTitle(), TMsgDlgType::mtConfirmation, mbYesNo, 1, false,
                                0) == mrYes;
    }
}

// Without real changes the open edits are cancelled and the answer is true, with no question.
// Otherwise the user must confirm before anything is dropped.
bool TkxModuleDBForm::QueryEscape()
{
    bool modified = false;
    for (TDataSet* ds : OwnDataSets()) {
        if (!InEditStates(ds)) continue;
        ds->UpdateRecord();
        if (ds->Modified()) modified = true;
    }
    if (!modified) {
        CancelChanges();
        return true;
    }
    if (ShowMessageDlgEx(kxModulsDB::CancelChangesQuestion, DisplayTitle(), TMsgDlgType::mtConfirmation, mbYesNo, 1, false,
                         0) != mrYes)
        return false;
    CancelChanges();
    // After a confirmed cancel the answer is true only in a modal window; elsewhere this Escape
    // drops the changes and returns false.
    return InModalLoop();
}

// ------------------------------------------------------------ settings

void TkxModuleDBForm::LoadUserSettings()
{
    // The first step after mfOnCreate: the editing actions follow the mode
    // that the descendant may have set (its own UpdateEditActions runs).
    UpdateEditActions();
    TkxModuleStoreForm::LoadUserSettings();
    // Reads back the key values that SaveUserSettings joined with tabs, in the same order; an
    // absent setting gives an empty text.
    if (RememberPosition == 1)
        StoredPosition = TextToVariantArray(ReadUserString(QStringLiteral("MasterPos"), QString()), u'\t');
}

void TkxModuleDBForm::SaveUserSettings()
{
    TkxModuleStoreForm::SaveUserSettings();
    if (RememberPosition != 1 || !d->mainDataSet) return;
    QStringList values;
    auto* table = dynamic_cast<TkxTableQuery*>(d->mainDataSet.data());
    if (table && table->Active() && !table->IsEmpty())
        for (const QString& name : d->mainKeyFields)
            if (TField* f = table->FindField(name)) values << f->AsString();
    const QString text = values.join(u'\t');
    // A window opened with an input value and left without a current record keeps the position
    // stored earlier. Without an input value the empty text is written and clears it.
    if (text.isEmpty() && !Link().InputValue.IsEmpty()) return;
    WriteUserString(QStringLiteral("MasterPos"), text);
}
