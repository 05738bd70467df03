// The data window over real tables, once per backend: its standard actions,
// the questions before pending changes are lost (every pending dataset
// counts, not only the first), deleting with and without the user's right,
// the refresh rule, the caption, the last record per user, a window on its
// caller's dataset (left to the caller, closed with it), and the rights that
// the data components keep when code goes round the window.
#include "framework/windows/kxModulsDB.h"

#include "framework/data/kxLinkedFiles.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDataSource.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDBZoom.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxWindowsLibrary.h"
#include "framework/data/kxLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestTables.h"

#include <QAction>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QFile>
#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

using T = TFieldType;

// The messages the user reads, worded as the window must word them.
const QString kSavePending = QStringLiteral("¿Desea guardar los cambios pendientes?");
const QString kCannotSaveNow = QStringLiteral(
    "Imposible guardar los cambios ahora.\r\n\r\nSi cierra la ventana ahora, se perderán los cambios que realizó. "
    "¿Desea cerrar la ventana de todas formas?");
const QString kCancelChanges = QStringLiteral("¿Cancelar Cambios?");
// Messages are compared as whole strings, so the blank at the end of the next text counts.
const QString kRefreshNeedsSave =
    QStringLiteral("Para poder Refrescar los datos, es necesario guardar o cancelar los cambios pendientes. ");
const QString kNoDeleteRight = QStringLiteral("No tiene permiso para realizar esta acción");

// The static local gives one declaration with a lasting address, which GetParams hands out as a
// pointer. Rows also carry Empresa, which is not in this column list but is filled by the SQL of
// the tests.
const TkxTableDecl& CabTable()
{
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("PruebaVentanaCab"),
        {NotNull(SchemaColumn("Codigo", T::Integer)), SchemaColumn("Nombre", T::String, 40)}, {QStringLiteral("Codigo")}, true);
    return t;
}

const TkxTableDecl& LinTable()
{
    static const TkxTableDecl t = KxTestTable(
        QStringLiteral("PruebaVentanaLin"),
        {NotNull(SchemaColumn("Codigo", T::Integer)), NotNull(SchemaColumn("Linea", T::Integer)), SchemaColumn("Texto", T::String, 40)},
        {QStringLiteral("Codigo"), QStringLiteral("Linea")}, true);
    return t;
}

class TdcPruebaVentanaCab : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &CabTable(); }
};

class TdcPruebaVentanaLin : public TkxDataComponent {
public:
    using TkxDataComponent::TkxDataComponent;

protected:
    void GetParams(TkxDCParams& p) override { p.Table = &LinTable(); }
};

// A document window: a header and its lines, a grid on the lines.
class TqzTSTDOC : public TkxModuleDBForm {
public:
    using TkxModuleDBForm::TkxModuleDBForm;
    TdcPruebaVentanaCab* cab = nullptr;
    TdcPruebaVentanaLin* lin = nullptr;
    TDataSource* dsLin = nullptr;
    TkxDBGrid* grid = nullptr;
    // "<keep>" is a marker that leaves the window's own question as it is. Any other value
    // replaces it, and so does an empty one, which stands for a question that was emptied.
    QString deleteQuestion = QStringLiteral("<keep>");
    // Counts calls of ReloadData; the first opening goes through OpenData and leaves it at 0.
    int reloads = 0;

    // The order of the two Add calls matters: the header is item 0 and the lines are item 1, the
    // index the read-only check uses. The header is also the window's main dataset, the one that
    // new, delete and the caption work on unless the grid has the focus.
    void mfOnCreate() override
    {
        cab = CreateDataComponent<TdcPruebaVentanaCab>(this, Connection());
        lin = CreateDataComponent<TdcPruebaVentanaLin>(this, Connection());
        DataSets().Add(cab->Query());
        DataSets().Add(lin->Query());
        SetDataSet(cab->Query());
        SetTitle(QStringLiteral("Documentos"));
        RememberPosition = 1;
        dsLin = new TDataSource(this);
        // The grid reads the lines through its own data source, so with the focus in the grid the
        // commands act on the lines and not on the header.
        dsLin->SetDataSet(lin->Query());
        auto* layout = new QVBoxLayout(ClientArea());
        grid = new TkxDBGrid(ClientArea());
        grid->SetDataSource(dsLin);
        // Multiple selection is added to the options the grid already has; the delete test needs
        // it to mark three rows.
        grid->SetOptions(grid->Options() | dgMultiSelect);
        layout->addWidget(grid);
        resize(500, 300);
    }
    // The lines are not tied to the current header: moving to another header, or deleting header
    // 1, leaves the same lines in the dataset. The sort orders make record numbers predictable, so
    // record 2 of the lines is Linea 2.
    void OpenData() override
    {
        cab->SelectAll(QStringLiteral("Codigo"));
        lin->SelectAll(QStringLiteral("Codigo, Linea"));
    }
    void ReloadData() override
    {
        ++reloads;
        OpenData();
    }
    // Hook for the text asked before deleting; the test changes it through deleteQuestion while
    // the window is open.
    void GetDeleteQuestion(TDataSet*, QString& question) override
    {
        if (deleteQuestion != QStringLiteral("<keep>")) question = deleteQuestion;
    }
    // With linkedFiles on, each header has the folder "Documentos/<Codigo>".
    bool linkedFiles = false;
    // Built from the current header at each call, so it follows the cursor: on Codigo 2 it gives
    // "Documentos/2". The path is relative to CarpetaVinculos, and an empty result means the
    // record has no folder.
    QString LinkedFilesFolder() const override
    {
        if (!linkedFiles) return {};
        return QStringLiteral("Documentos/") + cab->Query()->FieldByName(QStringLiteral("Codigo"))->AsString();
    }
};

// Each test gets a fresh set of tables and a real MDI area, with messages answered from a queue.
// Tests fill answers before the step that asks, then compare asked with the exact texts and read
// the tables back with Column.
class ModuleDBTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        CreateTables(*conn, {CabTable(), LinTable()});
        for (int c = 1; c <= 3; ++c)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaVentanaCab (Empresa, Codigo, Nombre) VALUES (1, %1, 'Cab %1')").arg(c));
        for (int l = 1; l <= 4; ++l)
            conn->ExecuteDirect(
                QStringLiteral("INSERT INTO PruebaVentanaLin (Empresa, Codigo, Linea, Texto) VALUES (1, 1, %1, 'Lin %1')").arg(l));
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzTSTDOC>(QStringLiteral("TqzTSTDOC"));
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        // Windows opened by OpenModule land in this area, which is how the tests find their frames
        // and the active window.
        SetModuleMdiArea(area);
        // Each message takes the next answer from the queue; once it is empty the reply is mrOk.
        // Plain messages use up an answer as well, so a queue must count them in.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            asked << r.message;
            kinds << r.kind;
            return answers.isEmpty() ? mrOk : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // An empty queue would answer mrOk, so a long run of No is laid in for all the questions
        // that closing the windows left by a test may raise.
        answers = QList<int>(50, mrNo);
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        FlushDeletes();
        // Removed after the windows have closed, since they may still ask, and before the fixture
        // goes, since the presenter points to it.
        SetMessagePresenter({});
        SetModuleMdiArea(nullptr);
        main.reset();
        FlushDeletes();
        // The main connection is unset before the object it points to is destroyed, and after the
        // windows using it are gone.
        SetMainConnection(nullptr);
        conn.reset();
        // One test installs a check that denies company 2; without this it would stay in force for
        // later tests.
        SetCompanyRightCheck({});
        Session() = saved;
    }
    static void FlushDeletes()
    {
        // Closed windows wait for a DeferredDelete event, which processEvents alone does not
        // deliver here. Tests that look at a QPointer depend on this call.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
    // The cast is unchecked and holds because SetUp registers this class under this very name.
    TqzTSTDOC* Open() { return static_cast<TqzTSTDOC*>(OpenModule(QStringLiteral("TqzTSTDOC"))); }
    // Returns the first column of every row as text, an empty list when there are none. It runs
    // its own query, so it shows what is stored and not what a window holds in an unsaved edit.
    QStringList Column(const QString& sql)
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList out;
        for (q.First(); !q.Eof(); q.Next()) out << q.Fields()[0]->AsString();
        return out;
    }
    // A window opened from caller (the active window) on the caller's
    // header dataset besides its own lines, shown.
    TqzTSTDOC* ShowOnCallersHeader(TqzTSTDOC* caller)
    {
        // CreateModule does not show the window yet, which leaves room to swap datasets. Its own
        // header, added by mfOnCreate, is taken out of the list and the caller's takes its place
        // at index 0. SetSharedDataSet then marks it as belonging to the caller, and all of this
        // must be done before ShowModule.
        auto* w = static_cast<TqzTSTDOC*>(CreateModule(QStringLiteral("TqzTSTDOC")));
        w->DataSets().Clear();
        w->DataSets().Add(caller->cab->Query());
        w->DataSets().Add(w->lin->Query());
        w->SetDataSet(caller->cab->Query());
        w->SetSharedDataSet(true);
        w->ShowModule();
        return w;
    }
    // Closes the window through its frame, as the user does; true when it closed.
    bool CloseWindow(TqzTSTDOC* w)
    {
        // The pointer turns null when the frame is deleted, which happens in FlushDeletes and not
        // in close(). A frame that refuses to close stays alive, so the result is false.
        QPointer<QMdiSubWindow> sub = w->SubWindow();
        sub->close();
        FlushDeletes();
        return sub.isNull();
    }

    TkxSession saved;
    // Declared before conn, so it outlives the connection when the fixture is destroyed.
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    QStringList asked;
    QList<TMsgDlgType> kinds;
    QList<int> answers;
};

// Checks the state right after opening, with no field or grid command used yet, so searching, zoom
// and refresh are expected disabled.
TEST_F(ModuleDBTest, StandardActionsWithTheirCaptionsShortcutsAndStates)
{
    TqzTSTDOC* w = Open();
    struct Row {
        QAction* action;
        const char* caption;
        const char* shortcut;
        bool enabled, visible;
    };
    // The captions are compared letter by letter, including the blank that ends "Buscar... " and
    // "Ir a... ". An empty shortcut in the table means the action must have none.
    const Row rows[] = {
        {w->actDesign, "Diseñar ...", "Ctrl+F2", false, true},
        {w->actImportDesign, "Importar Diseño ...", "", false, true},
        {w->actExportDesign, "Exportar Diseño ...", "", false, true},
        {w->actSaveAndClose, "Guardar y Cerrar", "F4", true, true},
        {w->actPrintWindow, "Imprimir Ventana", "", true, true},
        {w->actCopyWindow, "Copiar Ventana al Portapapeles", "", true, true},
        {w->actProperties, "Propiedades", "", true, true},
        {w->actNew, "Nuevo", "Ctrl+N", true, true},
        {w->actDelete, "Eliminar...", "Ctrl+Del", true, true},
        {w->actSave, "Guardar", "Ctrl+G", true, true},
        {w->actEdit, "Modificar", "Ctrl+M", true, true},
        {w->actFind, "Buscar... ", "Ctrl+B", false, true},
        {w->actFindNext, "Buscar Siguiente", "Ctrl+L", false, true},
        {w->actReplace, "Remplazar...", "Ctrl+R", false, false},
        {w->actGoTo, "Ir a... ", "", false, true},
        {w->actZoom, "Zoom", "Ctrl+F8", false, true},
        {w->actChangeAudit, "Auditoria de Cambios", "Ctrl+F9", false, true},
        {w->actRefresh, "Refrescar", "F5", false, true},
        {w->actLinkedFiles, "Archivos Vinculados", "Alt+F6", true, true},
    };
    for (const Row& r : rows) {
        // Names the caption in a failure message, as all rows share the same checks.
        SCOPED_TRACE(r.caption);
        ASSERT_NE(r.action, nullptr);
        EXPECT_EQ(r.action->text(), QString::fromUtf8(r.caption));
        EXPECT_EQ(r.action->shortcut(), QKeySequence(QString::fromUtf8(r.shortcut)));
        EXPECT_EQ(r.action->isEnabled(), r.enabled);
        EXPECT_EQ(r.action->isVisible(), r.visible);
    }
    EXPECT_EQ(w->ModuleMenuItem()->title(), QStringLiteral(" &Módulo"));
    EXPECT_EQ(w->RecordMenuItem()->title(), QStringLiteral(" &Registro"));
    // The record menu exists and has its title, yet it is hidden at this point.
    EXPECT_FALSE(w->RecordMenuItem()->menuAction()->isVisible());
    // actions() of a QMenu counts separators too, so adding one changes this number.
    EXPECT_EQ(w->ModuleMenuItem()->actions().size(), 10);

    // Read-only mode switches the five editing actions off and back on.
    w->SetReadOnly(1);
    for (QAction* a : {w->actNew, w->actDelete, w->actSave, w->actEdit, w->actSaveAndClose}) EXPECT_FALSE(a->isEnabled());
    // Item 1 is the lines: the mode reaches the further datasets as well as the main one.
    EXPECT_TRUE(w->DataSets().GetItem(1)->ReadOnly);
    w->SetReadOnly(0);
    for (QAction* a : {w->actNew, w->actDelete, w->actSave, w->actEdit, w->actSaveAndClose}) EXPECT_TRUE(a->isEnabled());
}

// The fault mended: the header is unchanged (in edit) and a line was edited;
// closing must ask, and Yes saves the line.
TEST_F(ModuleDBTest, ClosingAsksWhenAnyDatasetHasChangesNotOnlyTheFirst)
{
    struct Case {
        const char* name;
        int answer;
        bool closes;
        const char* stored;
    };
    const Case cases[] = {
        {"yes saves the line", mrYes, true, "Cambiada"},
        {"no cancels it", mrNo, true, "Lin 1"},
        {"cancel keeps the window", mrCancel, false, "Lin 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case stores "Cambiada"; without this reset the next two would start from that
        // text and their "Lin 1" would fail.
        conn->ExecuteDirect(QStringLiteral("UPDATE PruebaVentanaLin SET Texto = 'Lin 1' WHERE Linea = 1"));
        TqzTSTDOC* w = Open();
        w->cab->Edit(); // the header: in edit, nothing changed
        w->lin->First();
        w->lin->Edit();
        w->lin->FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("Cambiada"));
        asked.clear();
        answers = {c.answer};
        EXPECT_EQ(CloseWindow(w), c.closes);
        // Exactly one question, although two datasets are in edit: the unchanged header adds none
        // of its own.
        EXPECT_EQ(asked, QStringList{kSavePending});
        EXPECT_EQ(Column(QStringLiteral("SELECT Texto FROM PruebaVentanaLin WHERE Linea = 1")), QStringList{c.stored});
        // After Cancel the window is still open with its edit. It is dropped here so that closing
        // asks nothing and the next case starts without an old window.
        if (!c.closes) {
            w->CancelChanges();
            answers.clear();
            EXPECT_TRUE(CloseWindow(w));
        }
    }
    // Nothing changed anywhere: it closes without a question.
    TqzTSTDOC* w = Open();
    // Being in edit without a changed value does not count as a pending change.
    w->cab->Edit();
    asked.clear();
    EXPECT_TRUE(CloseWindow(w));
    EXPECT_TRUE(asked.isEmpty());
}

TEST_F(ModuleDBTest, AFailingSaveAtClosingAsksWhetherToCloseAnyway)
{
    TqzTSTDOC* w = Open();
    w->lin->First();
    w->lin->Edit();
    w->lin->FieldByName(QStringLiteral("Linea"))->SetAsInteger(2); // duplicate key
    // Three replies in order: Yes to saving, OK to the message of the failed save, No to closing
    // anyway.
    answers = {mrYes, mrOk, mrNo};
    EXPECT_FALSE(CloseWindow(w));
    // Only the first and last texts are compared; what the failed save says in between is left
    // open.
    ASSERT_GE(asked.size(), 2);
    EXPECT_EQ(asked.first(), kSavePending);
    EXPECT_EQ(asked.last(), kCannotSaveNow);
    EXPECT_EQ(w->lin->GetState(), TDataSetState::Edit); // the edits are still there
    // The edit that cannot be saved must be dropped, or closing would ask again.
    w->CancelChanges();
    answers.clear();
    EXPECT_TRUE(CloseWindow(w));
}

// QueryEscape returns whether the window may close. With a change pending it asks and returns
// false for both replies: No keeps the edit, Yes cancels it. With nothing pending it returns true
// without asking, so the count stays at 2.
TEST_F(ModuleDBTest, EscapeOnAnMdiWindowCancelsFirstAndClosesOnTheSecond)
{
    TqzTSTDOC* w = Open();
    w->cab->Edit();
    w->cab->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Otro"));
    answers = {mrNo};
    EXPECT_FALSE(w->QueryEscape());
    EXPECT_EQ(w->cab->GetState(), TDataSetState::Edit);
    answers = {mrYes};
    EXPECT_FALSE(w->QueryEscape()); // cancelled, but an MDI window stays open
    EXPECT_EQ(w->cab->GetState(), TDataSetState::Browse);
    EXPECT_EQ(asked, (QStringList{kCancelChanges, kCancelChanges}));
    EXPECT_TRUE(w->QueryEscape());
    EXPECT_EQ(asked.size(), 2);
}

TEST_F(ModuleDBTest, DeleteFollowsTheRightTheQuestionAndTheGridSelection)
{
    TqzTSTDOC* w = Open();
    // Focus on the window and not on its grid makes DeleteRecord act on the header; further down
    // the grid takes the focus and the same call acts on the lines.
    w->setFocus();
    // Without the delete right: the message, nothing deleted, even in mode 0.
    Session().UserCanDelete = false;
    // A Yes is ready on purpose: even so the three headers must remain.
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_EQ(asked, QStringList{kNoDeleteRight});
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaVentanaCab")), QStringList{"3"});
    Session().UserCanDelete = true;

    // An emptied question cancels silently.
    asked.clear();
    // An empty question reaches DeleteRecord through GetDeleteQuestion, which then stops without a
    // message and without deleting.
    w->deleteQuestion.clear();
    w->DeleteRecord();
    EXPECT_TRUE(asked.isEmpty());
    w->deleteQuestion = QStringLiteral("<keep>");

    // "¿Borrar?" as a warning, No by default: No keeps, Yes deletes the current record.
    answers = {mrNo};
    w->DeleteRecord();
    EXPECT_EQ(asked, QStringList{QStringLiteral("¿Borrar?")});
    // The kind is recorded beside the text by the presenter of SetUp.
    EXPECT_EQ(kinds.last(), TMsgDlgType::mtWarning);
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_EQ(Column(QStringLiteral("SELECT Codigo FROM PruebaVentanaCab ORDER BY Codigo")), (QStringList{"2", "3"}));

    // Three rows selected in the grid: the count in the question, exactly those rows.
    w->grid->setFocus();
    // Header 1 is gone by now, but its four lines are still in the dataset, as they are not tied
    // to it.
    TDataSet* ds = w->lin->Query();
    // Records 1, 2 and 4 are marked one at a time by moving the cursor. Leaving out 3 shows that
    // the deletion follows the marks and not a range: Linea 3 must be the one row left.
    for (int rec : {1, 2, 4}) {
        ds->SetRecNo(rec);
        w->grid->SetCurrentRowSelected(true);
    }
    asked.clear();
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_EQ(asked, QStringList{QStringLiteral("ATENCIÓN: ¿Confirma que desea borrar las 3 Filas Seleccionadas?")});
    EXPECT_EQ(Column(QStringLiteral("SELECT Linea FROM PruebaVentanaLin")), QStringList{"3"});

    // A read-only grid deletes nothing.
    w->grid->SetReadOnly(true);
    asked.clear();
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaVentanaLin")), QStringList{"1"});
}

// A record whose linked-files folder holds a file is not deleted; with an
// empty folder the folder goes and the record too. "Archivos Vinculados"
// saves first and offers to create a missing folder.
TEST_F(ModuleDBTest, LinkedFilesKeepTheirRecordAndOpenFromTheWindow)
{
    QTemporaryDir root;
    // LinkedFilesFolder gives a path relative to this root, so Codigo 1 has its files in
    // Documentos/1 below the temporary folder. The option is shared by the process and is emptied
    // again at the end.
    CompanyOptions().CarpetaVinculos = root.path();
    TqzTSTDOC* w = Open();
    // Switched on after opening; the folder is worked out when a command needs it, so this takes
    // effect at once.
    w->linkedFiles = true;
    w->setFocus();
    w->cab->Query()->First(); // Codigo 1
    ASSERT_TRUE(QDir().mkpath(root.filePath(QStringLiteral("Documentos/1"))));
    QFile file(root.filePath(QStringLiteral("Documentos/1/factura.pdf")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    answers = {mrYes};
    // The Yes answers the delete question, yet factura.pdf makes the deletion end in EStop, and
    // the count below shows that the header stayed.
    EXPECT_THROW(w->DeleteRecord(), EStop);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaVentanaCab")), QStringList{"3"});

    // Only the file is removed; the folder stays, empty, so that the next deletion has to take it
    // away.
    ASSERT_TRUE(QFile::remove(file.fileName()));
    answers = {mrYes};
    w->DeleteRecord();
    EXPECT_EQ(Column(QStringLiteral("SELECT Codigo FROM PruebaVentanaCab ORDER BY Codigo")), (QStringList{"2", "3"}));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Documentos/1"))));

    // The command saves the pending edit, then asks to create the missing folder.
    w->cab->Query()->First(); // Codigo 2
    w->cab->Query()->Edit();
    w->cab->Query()->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Cambiado"));
    asked.clear();
    // The one answer is for the folder question, which shows that the edit is saved without
    // asking.
    answers = {mrNo};
    w->actLinkedFiles->trigger();
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaVentanaCab WHERE Codigo = 2")), QStringList{"Cambiado"});
    ASSERT_EQ(asked.size(), 1);
    // The expected text comes from the same function the framework offers, given the relative
    // folder of the current header.
    EXPECT_EQ(asked[0], LinkedFolderMissingQuestion(QStringLiteral("Documentos/2")));
    EXPECT_FALSE(QFileInfo::exists(root.filePath(QStringLiteral("Documentos/2"))));
    CompanyOptions().CarpetaVinculos.clear();
}

TEST_F(ModuleDBTest, RefreshIsRefusedWhileEditingUnlessTheWindowIsReadOnly)
{
    TqzTSTDOC* w = Open();
    // Edit mode is enough to refuse the refresh; no value has been changed. The zero in reloads
    // shows that ReloadData was not reached.
    w->cab->Edit();
    w->RefreshData();
    EXPECT_EQ(asked, QStringList{kRefreshNeedsSave});
    EXPECT_EQ(w->reloads, 0);
    w->cab->Cancel();
    // The edit has to start before SetReadOnly, as a read-only dataset would refuse it.
    w->lin->Edit(); // a read-only window's dataset in edit: the refresh goes on
    w->SetReadOnly(1);
    asked.clear();
    w->RefreshData();
    EXPECT_TRUE(asked.isEmpty());
    EXPECT_EQ(w->reloads, 1);
}

TEST_F(ModuleDBTest, CaptionShowsTheCaptionFieldsOrSinTitulo)
{
    TqzTSTDOC* w = Open();
    // Falta is not a column of the header and is passed over: the caption goes from the code
    // straight to the name, without an empty part between them.
    w->SetCaptionFields(QStringLiteral("Codigo;Falta;Nombre"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Documentos - 1 - Cab 1"));
    w->cab->Next();
    // Moving the cursor updates the caption by itself; UpdateCaption is not called.
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Documentos - 2 - Cab 2"));
    w->cab->Close();
    w->UpdateCaption();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("DocumentosSin Título"));
}

// The window sets RememberPosition, so closing it on the last header stores the key. The second
// window must find 3, the Codigo of that record, in StoredPosition.
TEST_F(ModuleDBTest, TheLastRecordIsRememberedPerUser)
{
    TqzTSTDOC* w = Open();
    w->cab->Last();
    EXPECT_TRUE(CloseWindow(w));
    w = Open();
    EXPECT_EQ(w->StoredPosition.ToString(), QStringLiteral("3"));
}

// Runs the numbered commands on one record through its life: created as Codigo 9, saved, edited
// and cancelled, then deleted. Each step relies on the record left current by the one before.
TEST_F(ModuleDBTest, StandardCommandsOfTheMainWindowToolbar)
{
    TqzTSTDOC* w = Open();
    w->setFocus();
    RunCommand(w, 0); // new
    EXPECT_EQ(w->cab->GetState(), TDataSetState::Insert);
    w->cab->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(9);
    w->cab->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Nueva"));
    RunCommand(w, 1); // save
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaVentanaCab WHERE Codigo = 9")), QStringList{"Nueva"});
    w->EditActiveRecord();
    w->cab->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Tirada"));
    // Cancelling takes no question here, and "Tirada" is dropped.
    RunCommand(w, 5); // cancel
    EXPECT_EQ(w->cab->GetState(), TDataSetState::Browse);
    // Deleting asks first, so one Yes is laid in; the record under the cursor is still Codigo 9.
    answers = {mrYes};
    RunCommand(w, 2); // delete
    EXPECT_TRUE(Column(QStringLiteral("SELECT Nombre FROM PruebaVentanaCab WHERE Codigo = 9")).isEmpty());
    RunCommand(w, 4); // refresh
    EXPECT_EQ(w->reloads, 1);
}

TEST_F(ModuleDBTest, PrintingTheWindowWritesItsImage)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("ventana.pdf"));
    TqzTSTDOC* w = Open();
    // Stands in for the print dialog: it sends the output to a PDF file, and true means that the
    // user accepted.
    w->RunPrintDialog = [&](QPrinter& printer) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        return true;
    };
    w->actPrintWindow->trigger();
    // The content is not looked at; the size tells that the file was written and is more than a
    // bare shell.
    EXPECT_GT(QFileInfo(file).size(), 1000);
}

// Code that goes round the window meets the same rights in the data component.
TEST_F(ModuleDBTest, DataComponentsRefuseWritesTheRightsDeny)
{
    // Created without an owner, so the unique_ptr below deletes it.
    TdcPruebaVentanaCab* dc = CreateDataComponent<TdcPruebaVentanaCab>(nullptr, conn.get());
    std::unique_ptr<TdcPruebaVentanaCab> owner(dc);
    ASSERT_TRUE(dc->SelectByPK(1));
    Session().UserCanDelete = false;
    // Caught by hand and not with EXPECT_THROW because the message is compared too.
    try {
        dc->Delete();
        ADD_FAILURE() << "deleted without the right";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), kNoDeleteRight);
    }
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaVentanaCab")), QStringList{"3"});
    Session().UserCanDelete = true;

    // A record of a company the user's group may not work in.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO PruebaVentanaCab (Empresa, Codigo, Nombre) VALUES (2, 7, 'Ajena')"));
    // Refuses company 2 and lets the others through, so the same component can show both outcomes.
    SetCompanyRightCheck([](int company) { return company != 2; });
    // Reading the other company's record works; it is Edit and Delete that must fail.
    ASSERT_TRUE(dc->SelectByPKForCompany(2, 7));
    EXPECT_THROW(dc->Edit(), EkxException);
    EXPECT_THROW(dc->Delete(), EkxException);
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaVentanaCab WHERE Empresa = 2")), QStringList{"Ajena"});
    // The open company's records are written as before.
    ASSERT_TRUE(dc->SelectByPK(1));
    // The check is still installed, so this proves that it does not get in the way of company 1.
    dc->Edit();
    dc->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Propia"));
    dc->Post();
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM PruebaVentanaCab WHERE Empresa = 1 AND Codigo = 1")),
              QStringList{"Propia"});

    // A read-only window's datasets refuse on every path.
    TqzTSTDOC* w = Open();
    w->SetReadOnly(1);
    // Called on the query itself, past DeleteRecord and the data component. Any standard exception
    // will do, as the point is that the four lines remain.
    EXPECT_THROW(w->lin->Query()->Delete(), std::exception);
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM PruebaVentanaLin")), QStringList{"4"});
}

TEST_F(ModuleDBTest, ZoomShowsTheActiveRecordOneRowPerField)
{
    // SetUp registers the test window alone; the framework's own windows are added here so that
    // the zoom form can be opened.
    RegisterLibraries({&FrameworkWindowsLibrary()});
    TqzTSTDOC* w = Open();
    w->grid->setFocus();
    // Record 2 is Linea 2, whose values the zoom must show.
    w->lin->Query()->SetRecNo(2);
    // The action is disabled after opening, and triggering a disabled QAction does nothing.
    w->actZoom->setEnabled(true);
    w->actZoom->trigger();
    // The zoom opens in the MDI area and becomes the active window; the cast gives null if
    // something else is in front.
    auto* zoom = dynamic_cast<TkxDBZoomForm*>(area->activeSubWindow()->widget());
    ASSERT_NE(zoom, nullptr);
    EXPECT_EQ(zoom->windowTitle(), QStringLiteral("Zoom"));
    EXPECT_EQ(zoom->ZoomedDataSet(), w->lin->Query());
    TkxDataSheet* sheet = zoom->Sheet();
    EXPECT_TRUE(sheet->ReadOnly());
    QStringList rows;
    // Item 0 is left out of the comparison; the items after it must match the fields in table
    // order. A node without a field would show up as "?" in a failure.
    for (int i = 1; i < sheet->ItemCount(); ++i) {
        TkxDataSheetNode* node = sheet->Items(i);
        rows << node->GetCaption() + u'=' + (node->Field() ? node->Field()->DisplayText() : QStringLiteral("?"));
    }
    EXPECT_EQ(rows, (QStringList{"Empresa=1", "Codigo=1", "Linea=2", "Texto=Lin 2"}));
    // The zoomed dataset freed: the sheet lets it go.
    answers = QList<int>(5, mrNo);
    // Closing the document frees its lines dataset while the zoom is still open, so the zoom must
    // drop its pointer.
    EXPECT_TRUE(CloseWindow(w));
    EXPECT_EQ(zoom->ZoomedDataSet(), nullptr);
}

// A window working on its caller's dataset neither posts, cancels nor
// counts it when it has datasets of its own.
TEST_F(ModuleDBTest, SharedDataSetOfTheCallerIsLeftToTheCaller)
{
    TqzTSTDOC* caller = Open();
    // The caller's header has a real change, not just edit mode, so it would count as pending if
    // the second window looked at it.
    caller->cab->Edit();
    caller->cab->FieldByName(QStringLiteral("Nombre"))->SetAsString(QStringLiteral("Del llamador"));
    TqzTSTDOC* w = ShowOnCallersHeader(caller);
    EXPECT_FALSE(w->HasPendingChanges());
    // From here the second window has a change of its own, and that one does count.
    w->lin->Edit();
    w->lin->FieldByName(QStringLiteral("Texto")) ->SetAsString(QStringLiteral("Propia"));
    EXPECT_TRUE(w->HasPendingChanges());
    // Posts the line and leaves the header in edit; the caller decides what becomes of "Del
    // llamador".
    w->SaveData();
    EXPECT_EQ(caller->cab->GetState(), TDataSetState::Edit);
    EXPECT_EQ(Column(QStringLiteral("SELECT Texto FROM PruebaVentanaLin WHERE Linea = 1")), QStringList{"Propia"});
    // The second round does the same for cancelling: the line's edit goes and the header's stays.
    w->lin->Edit();
    w->CancelChanges();
    EXPECT_EQ(caller->cab->GetState(), TDataSetState::Edit);
    w->SetReadOnly(1); // the caller's dataset is not made read-only
    EXPECT_FALSE(caller->cab->Query()->ReadOnly());
    asked.clear();
    EXPECT_TRUE(CloseWindow(w)); // no question: the header's changes are the caller's
    EXPECT_TRUE(asked.isEmpty());
    // Drops the caller's own edit, so TearDown closes the window without a question.
    caller->cab->Cancel();
}

// A window on its caller's dataset closes when the caller goes; a window
// the caller opened on data of its own stays.
TEST_F(ModuleDBTest, AWindowOnItsCallersDataSetClosesWithTheCaller)
{
    // The window active at the time of creation becomes the calling window, so the order of
    // opening matters in this test.
    TqzTSTDOC* caller = Open();
    QPointer<TkxModuleForm> own(CreateModule(QStringLiteral("TqzTSTDOC")));
    ASSERT_EQ(own->CallingWindow(), caller);
    own->ShowModule();
    // Showing the first child made it the active window. The caller is brought back to the front
    // so that the second child is attached to it and not to its sibling.
    area->setActiveSubWindow(caller->SubWindow());
    TqzTSTDOC* w = ShowOnCallersHeader(caller);
    QPointer<TkxModuleForm> shared(w);
    ASSERT_EQ(w->CallingWindow(), caller);
    EXPECT_TRUE(w->CloseWithCaller());

    // FlushDeletes inside CloseWindow also removes children closed along with the caller, which is
    // why the two pointers can be checked straight away.
    EXPECT_TRUE(CloseWindow(caller));
    EXPECT_TRUE(shared.isNull());
    EXPECT_FALSE(own.isNull());
    // On failure the questions that came up are printed.
    EXPECT_TRUE(asked.isEmpty()) << asked.join(u'\n').toStdString();
}

} // namespace
