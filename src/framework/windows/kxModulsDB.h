// Unit kxModulsDB: the module window that edits database records. It keeps
// a main dataset and the list of every dataset it edits, offers the standard
// record actions (new, save, modify, delete, find, go to, zoom, change audit,
// refresh, save and close, print and copy the window), asks before pending
// changes are lost, shows key fields of the current record in its caption,
// remembers the last record per user and runs a read-only mode. Grid and
// record windows derive from it. Every action follows the rights of
// kxDataRights.h; the data components refuse the same writes on any other
// path.
#pragma once

#include "framework/data/kxDBProcedure.h"
#include "framework/data/kxDataRights.h"
#include "framework/windows/kxDBEdit.h"
#include "framework/windows/kxModulsStore.h"

#include <QPointer>
#include <QStringList>

class QAction;
class QMenu;
class QPrinter;
class TDataSet;
class TDataSource;
class TField;

// The window's own strings.
namespace kxModulsDB {
extern const QString ModuleMenuCaption;   // "&Módulo"
extern const QString RecordMenuCaption;   // "&Registro"
extern const QString ReadingData;         // "Leyendo Datos..."
extern const QString RefreshingData;      // "Refrescando Datos..."
extern const QString RefreshNeedsSave;    // "Para poder Refrescar los datos, es necesario ..."
extern const QString SavePendingChanges;  // "¿Desea guardar los cambios pendientes?"
extern const QString CannotSaveNow;       // "Imposible guardar los cambios ahora. ..."
extern const QString CancelChangesQuestion; // "¿Cancelar Cambios?"
extern const QString NoTitle;             // "Sin Título"
} // namespace kxModulsDB

class TkxModuleDBForm : public TkxModuleStoreForm, public TkxRecordNavigator {
    Q_OBJECT
public:
    explicit TkxModuleDBForm(QObject* caller = nullptr, bool embedded = false);
    ~TkxModuleDBForm() override;

    TDataSet* MainDataSet() const;
    TDataSource* MainDataSource() const;
    const QString& CaptionFieldNames() const;
    QList<TField*> CaptionFields() const;
    // 1: store and restore the last record ("MasterPos").
    uint8_t RememberPosition = 0;
    // The key values read from "MasterPos" (null when none).
    Variant StoredPosition;
    // Every dataset the window edits, the main one first; each item carries
    // a read-only flag. ExtraDataSets: read-only sources for the design.
    TkxDataSetCollection& DataSets() const;
    TkxDataSetCollection& ExtraDataSets() const;
    const QStringList& MainKeyFields() const;
    uint8_t ReadOnlyMode() const;
    bool SharedDataSet() const;
    bool Activated() const;
    // Given as caller to docked windows and module speed buttons.
    QPointer<QObject> DockCaller;

    QMenu* ModuleMenuItem() const;
    QMenu* RecordMenuItem() const;
    // The standard actions.
    QAction* actDesign = nullptr;
    QAction* actImportDesign = nullptr;
    QAction* actExportDesign = nullptr;
    QAction* actSaveAndClose = nullptr;
    QAction* actPrintWindow = nullptr;
    QAction* actCopyWindow = nullptr;
    QAction* actProperties = nullptr;
    QAction* actNew = nullptr;
    QAction* actDelete = nullptr;
    QAction* actSave = nullptr;
    QAction* actEdit = nullptr;
    QAction* actFind = nullptr;
    QAction* actFindNext = nullptr;
    QAction* actReplace = nullptr;
    QAction* actGoTo = nullptr;
    QAction* actZoom = nullptr;
    QAction* actChangeAudit = nullptr;
    QAction* actRefresh = nullptr;
    // "Archivos Vinculados" (Alt+F6): the record's linked-files folder.
    QAction* actLinkedFiles = nullptr;

    void SetDataSet(TDataSet* dataSet);
    void SetCaptionFields(const QString& names);
    void SetReadOnly(uint8_t mode);
    void SetSharedDataSet(bool flag);

    // A dataset of DataSets is pending when it is open and in edit, insert
    // or set-key state (the caller's shared first dataset not counted when
    // the window has others).
    bool HasPendingChanges() const;
    // The dataset of the focused data control, else MainDataSet; nullptr
    // when nothing has the focus.
    TDataSet* GetActiveDataSet();
    void RefreshData();
    void SaveData();
    // The linked-files folder of the current record, relative to the
    // linked-files root; empty (the base): the window has none. With one,
    // "Archivos Vinculados" saves pending changes and opens it, and deleting
    // a record removes its empty folder and is refused while it holds files.
    virtual QString LinkedFilesFolder() const { return {}; }
    void ExploreLinkedFiles();
    void EditActiveRecord();
    void NewRecord();
    void DeleteRecord();
    void SaveAndNavigate(int kind);
    void ZoomActiveDataSet();
    void ShowChangeAudit();
    void CloseData() override;
    // The window's image on the printer, fitted to the page.
    void PrintWindow(QPrinter& printer);
    // The printer dialog of "Imprimir Ventana" (tests answer it here); empty: shown.
    std::function<bool(QPrinter&)> RunPrintDialog;

    // Virtual operations, in slot order.
    virtual void UpdateEditActions();
    virtual void StateChanged() {}
    virtual void DataSetChanged() {}
    virtual void ReloadData() {}
    virtual void PostPendingChanges();
    virtual void UpdateRecords();
    virtual void CancelChanges();
    virtual void EditMainRecord();
    virtual void OpenData() {}
    virtual void GetDeleteQuestion(TDataSet* dataSet, QString& question) {}
    virtual void DataChanged() {}
    virtual void RecordChanged() {}
    void Navigate(int kind) override {}
    virtual void NewRecordHook();
    virtual void AppendMainRecord();

    // Overrides of the module window.
    void ExecuteCommand(uint8_t kind) override;
    void ActionExecute(QAction* action) override;
    void UpdateCaption() override;
    bool CloseQuery() override;
    bool QueryEscape() override;
    void LoadUserSettings() override;
    void SaveUserSettings() override;
    void AfterShowModule() override;

protected:
    // Whether the rights allow the action on the dataset; shows the refusal
    // when they do not.
    bool ActionAllowed(TkxDataAction action, TDataSet* dataSet);
    // The datasets of DataSets whose changes the window owns (not the
    // caller's shared one when there are others).
    QList<TDataSet*> OwnDataSets() const;
    bool Deleting() const;
    bool Refreshing() const;

private:
    void MainSourceDataChange(TField* field);
    void PrintWindowAction();

    struct Private;
    std::unique_ptr<Private> d;
};

// The company of a dataset's current record when the dataset belongs to a
// data component of a per-company table; -1 otherwise.
int RecordCompany(const TDataSet* dataSet);
