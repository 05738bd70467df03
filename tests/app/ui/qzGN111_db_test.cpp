// The audit windows: the history of one record (its rows only, or the rows
// of the whole set of a detail), and the purge of old history with its
// questions. A screenshot of the history window is saved in the build
// folder.
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/kxDlgAvancedUser.h"
#include "app/qzAuditoriaDataComponent.h"
#include "app/ui/appProgram.h"
#include "app/ui/qzGN111.h"
#include "app/ui/qzGN112.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestSecrets.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTabBar>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Each test gets a new database built by InitializeDatabase, with the global Session() set up as
// an administrator whose data changes are audited. Records posted through the data components
// therefore leave rows in _Audit, which the history window shows and the purge deletes. Messages
// go to a presenter that notes them in messages and replies from answers, so no box waits for a
// user. The windows come from CreateModule, and the tests give them back with FreeModule.
class AuditWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before anything else in the set-up, so that whatever looks up the configuration
        // folder later finds the temporary one and not the user's own.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        // Session() outlives the test, so values from a previous one are wiped before the new ones
        // are set.
        Session() = TkxSession();
        RegisterLibraries(ProgramLibraries());
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
        SetMainConnection(conn.get());
        Session().CurrentUserNumber = 0;
        Session().CurrentUserLogin = QStringLiteral("Admin");
        Session().CurrentUserGroup = QStringLiteral("Admin");
        Session().UserLoggedIn = true;
        Session().UserCanDelete = true;
        Session().AuditDataChanges = true;
        CreateAuditComponent();
        // The writer uses the tests' own connection, so that what it writes can be read at once by
        // Column and by the windows.
        AuditWriter()->SetConnection(conn.get());
        // Answers are taken from the front, one for each message and not only for questions; with
        // none left, the box's default answer is given. The presenter that was in place is kept
        // for TearDown.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return answers.isEmpty() ? DefaultAnswer(r.buttons, r.defaultButton) : answers.takeFirst();
        });
    }
    void TearDown() override
    {
        // The order matters: the presenter's lambda holds this fixture, and the audit component
        // and the main connection refer to conn, so all three let go before conn is closed.
        SetMessagePresenter(m_presenter);
        FreeAuditComponent();
        SetMainConnection(nullptr);
        conn.reset();
        Session() = TkxSession();
        // The hook of the purge test captures a local variable by reference, and must not outlive
        // that test.
        RestrictedAreaDialogHook() = nullptr;
    }
    QStringList Column(const QString& sql) { return KxQueryRows(*conn, sql); }
    // The values of a column of the history window's rows.
    static QStringList Values(TqzGN111* w, const char* field)
    {
        QStringList values;
        TDataSet* t = w->Table()->DataSet();
        // Reads the text as displayed, in the data set's order, and leaves the cursor after the
        // last row.
        for (t->First(); !t->Eof(); t->Next()) values << t->FieldByName(QString::fromLatin1(field))->DisplayText();
        return values;
    }
    void AddRight(TdcUsuariosGruposPermisos& rows, const QString& group, const QString& module)
    {
        // Posted through the component and not by SQL, so that each right added leaves its audit
        // row, which the detail's history needs.
        rows.AppendRecord();
        rows.FieldByName("Grupo")->SetAsString(group);
        rows.FieldByName("Modulo")->SetAsString(module);
        rows.FieldByName("Permiso")->SetAsInteger(1);
        rows.Post();
    }

    QTemporaryDir config;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    // Declared after db, so that members destroyed in reverse order would drop the connection
    // before its database.
    std::unique_ptr<TkxConnection> conn;
    QStringList messages;
    // The replies still to be given, the next one first. A test must queue them in the order in
    // which the boxes appear.
    QList<int> answers;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(AuditWindows, TheHistoryOfAUserShowsItsChangesNewestFirst)
{
    // The users' group must exist before they name it.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('Ventas')"));
    // Inserting user 12 and then editing it gives two audit rows, "Insertar" and "Modificar",
    // which the window must list with the edit first.
    TdcUsuarios2 users(nullptr, conn.get());
    users.AppendRecord();
    users.FieldByName("ID")->SetAsInteger(12);
    users.FieldByName("Login")->SetAsString("pablo");
    users.FieldByName("Grupo")->SetAsString("Ventas");
    users.Post();
    users.Edit();
    users.FieldByName("Nombre")->SetAsString("Pablo Ruiz");
    users.Post();
    // Users 120 and 121 share the first digits.
    for (int id : {120, 121}) {
        // If the key were matched by its beginning, the insertions of these two would turn up in
        // the history of 12.
        users.AppendRecord();
        users.FieldByName("ID")->SetAsInteger(id);
        users.FieldByName("Login")->SetAsString(QStringLiteral("u%1").arg(id));
        users.FieldByName("Grupo")->SetAsString("Ventas");
        users.Post();
    }
    // The window shows the record the component stands on, which after the loop is no longer 12.
    ASSERT_TRUE(users.SelectByPK(12));

    auto* w = dynamic_cast<TqzGN111*>(CreateModule(QStringLiteral("TqzGN111"), &users));
    ASSERT_NE(w, nullptr);
    w->OpenData();
    EXPECT_FALSE(w->mfTabSet->isVisibleTo(w)); // not a detail: no tabs
    EXPECT_EQ(w->Title(), QStringLiteral("Auditoria cambios - Usuarios: 12"));
    EXPECT_EQ(Values(w, "Action"), (QStringList{"Modificar", "Insertar"}));
    EXPECT_EQ(Values(w, "Periode"), (QStringList{"Hoy", "Hoy"}));
    EXPECT_EQ(Values(w, "User"), (QStringList{"Admin", "Admin"}));
    EXPECT_EQ(Values(w, "KeyId"), (QStringList{"12", "12"}));
    // The edit's comment names the field by its label, "Nombre Usuario", and not by its column,
    // Nombre.
    EXPECT_TRUE(Values(w, "Comment").first().startsWith(QStringLiteral("Nombre Usuario=")));
    EXPECT_TRUE(messages.isEmpty());
    EXPECT_TRUE(w->Table()->DataSet()->ReadOnly());
    w->resize(900, 300);
    w->show();
    // Lets the window be laid out and painted before its picture is taken.
    QApplication::processEvents();
    const QImage shot = KxCheckedShot(w);
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("VURaru_auditoria.png")), "PNG"));
    // Both changes show their action and user in the grid.
    int action = -1, user = -1;
    // The columns are looked up by field, so the test holds when their order changes. A field that
    // is not found leaves -1, which the assertions below stop before it is used as an index.
    for (int i = 0; i < w->Grid()->Columns().Count(); ++i) {
        if (w->Grid()->Columns()[i]->FieldName() == QStringLiteral("Action")) action = i;
        if (w->Grid()->Columns()[i]->FieldName() == QStringLiteral("User")) user = i;
    }
    ASSERT_GE(action, 0);
    ASSERT_GE(user, 0);
    // Checks rows 0 and 1 in the two columns, four cells in all. The result describes what is
    // wrong and is empty when nothing is.
    EXPECT_EQ(KxCellsShownProblems(shot, w, w->Grid(), {0, 1}, {action, user}).toStdString(), "");

    // A deleted record's history is still found by its key.
    users.Delete();
    // User 120 is deleted too, so that a second "Borrar" row exists that must stay out of the
    // history of 12.
    ASSERT_TRUE(users.SelectByPK(120));
    users.Delete();
    // No record is left for the component to stand on, so the filter is written by hand. Loading
    // into the same table replaces its rows: it held 2 and then holds 3, not 5.
    TRecordHistoryFilter f;
    f.TableName = QStringLiteral("Usuarios");
    f.KeyText = QStringLiteral("12");
    LoadRecordHistory(*conn, f, *w->Table());
    EXPECT_EQ(Values(w, "Action"), (QStringList{"Borrar", "Modificar", "Insertar"}));
    // Freed while users, the component the window was made for, still exists.
    FreeModule(w);
}

TEST_F(AuditWindows, ADetailsWholeSetIsItsMastersRowsOnly)
{
    // "Ventas2" begins like "Ventas", so matching the master by its beginning would wrongly bring
    // VE303 into the set.
    TdcUsuariosGrupos groups(nullptr, conn.get());
    for (const char* name : {"Ventas", "Ventas2"}) {
        groups.AppendRecord();
        groups.FieldByName("Nombre")->SetAsString(QString::fromLatin1(name));
        groups.Post();
    }
    TdcUsuariosGruposPermisos rows(nullptr, conn.get());
    // The rights are added while rows has no master yet, since they belong to two different
    // groups.
    AddRight(rows, "Ventas", "VE301");
    AddRight(rows, "Ventas", "VE302");
    AddRight(rows, "Ventas2", "VE303");
    rows.SetMasterDataSet(groups.Query());
    groups.SelectAll("Nombre");
    // The master is placed on Ventas first, because the selection of the details that follows
    // depends on its current row.
    ASSERT_TRUE(groups.Query()->Locate(QStringLiteral("Nombre"), Variant(QStringLiteral("Ventas"))));
    rows.SelectAll(QStringLiteral("Modulo"));
    // VE302 is not the first row in the order of Modulo, so a window that took the first row
    // instead of the current one would show VE301 and fail.
    ASSERT_TRUE(rows.Query()->Locate(QStringLiteral("Grupo;Modulo"),
                                     Variant(VariantList{Variant(QStringLiteral("Ventas")), Variant(QStringLiteral("VE302"))})));

    auto* w = dynamic_cast<TqzGN111*>(CreateModule(QStringLiteral("TqzGN111"), &rows));
    ASSERT_NE(w, nullptr);
    w->OpenData();
    ASSERT_EQ(w->mfTabSet->count(), 2);
    EXPECT_EQ(w->mfTabSet->tabText(0), QStringLiteral(" Registro Activo "));
    EXPECT_EQ(Values(w, "KeyId"), QStringList{"VE302"});
    // True asks for the rows of the master's whole set, where OpenData had loaded the active
    // record only.
    w->LoadHistory(true);
    QStringList keys = Values(w, "KeyId");
    // Sorted because this test is about which rows come, not about their order.
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"VE301", "VE302"}));
    EXPECT_EQ(w->Title(), QStringLiteral("Auditoria cambios - Permisos Grupos de Usuarios: Ventas"));
    FreeModule(w);
}

TEST_F(AuditWindows, WithoutChangeAuditingTheHistoryWarnsAndStillOpens)
{
    // Switched off before the window opens, since the warning is expected from OpenData.
    Session().AuditDataChanges = false;
    TdcUsuarios users(nullptr, conn.get());
    // User 0 comes with the new database and is not changed here, so its history is empty.
    ASSERT_TRUE(users.SelectByPK(0));
    auto* w = dynamic_cast<TqzGN111*>(CreateModule(QStringLiteral("TqzGN111"), &users));
    ASSERT_NE(w, nullptr);
    w->OpenData();
    EXPECT_EQ(messages, QStringList{"No esta activada la auditoria de cambios"});
    EXPECT_EQ(w->Table()->DataSet()->RecordCount(), 0);
    FreeModule(w);
}

TEST_F(AuditWindows, ThePurgeAsksTwiceForARecentDateAndOnceForAnOldOne)
{
    // The user has the restricted-area right and types his password again.
    int passwordsAsked = 0;
    // Stands in for the password dialog: it counts the calls, and returning true means that the
    // password was accepted.
    RestrictedAreaDialogHook() = [&](const QString& login, bool fixed) {
        ++passwordsAsked;
        EXPECT_EQ(login, QStringLiteral("Admin"));
        EXPECT_TRUE(fixed);
        return true;
    };
    Session().UserRestrictedAreaAccess = true;
    // Five years back is before the limit date of every case, so a row that stays was kept by the
    // answers or the options, not by its age.
    const QDateTime old(QDate::currentDate().addYears(-5), QTime(9, 0));
    auto addRow = [&](int tableId) {
        TkxDBCommand c;
        c.SetConnection(conn.get());
        // The name 'X' marks the test's rows, so that the count for TableId 0 below leaves out any
        // row written by the purge itself.
        c.SetCommandText(QStringLiteral("INSERT INTO _Audit (Date, TableId, Action, TableName, KeyId, Lock) VALUES (:D, :T, 1, 'X', '1', 0)"));
        c.ParamByName(QStringLiteral("D")).SetValue(old);
        c.ParamByName(QStringLiteral("T")).SetValue(tableId);
        c.Execute();
    };
    // With a limit four years back one yes is enough; one year back needs two, and a no to the
    // second (third case) deletes nothing. With neither kind of row chosen (last case) nothing is
    // asked.
    const struct {
        QDate date;
        bool accesses, changes;
        QList<int> answers;
        int questions;
        bool purged;
    } cases[] = {
        {QDate::currentDate().addYears(-4), true, false, {mrYes}, 1, true},
        {QDate::currentDate().addYears(-1), true, true, {mrYes, mrYes}, 2, true},
        {QDate::currentDate().addYears(-1), true, true, {mrYes, mrNo}, 2, false},
        {QDate::currentDate().addYears(-4), true, false, {mrNo}, 1, false},
        {QDate::currentDate().addYears(-4), false, false, {}, 0, false},
    };
    for (const auto& k : cases) {
        // Every case starts with exactly two rows, whatever the one before left: TableId 0 counts
        // as a change, TableId 1 as an access.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM _Audit"));
        addRow(0);
        addRow(1);
        messages.clear();
        answers = k.answers;
        passwordsAsked = 0;
        auto* w = dynamic_cast<TqzGN112*>(CreateModule(QStringLiteral("TqzGN112")));
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->btnStart->text(), QStringLiteral("B O R R A R"));
        // A valid date with an empty QTime gives midnight at the start of that day.
        w->OptionSheet->NodeByName("FechaBorrado")->SetValue(Variant(QDateTime(k.date, QTime())));
        w->OptionSheet->NodeByName("AuditoriaAccesos")->SetValue(Variant(k.accesses));
        w->OptionSheet->NodeByName("AuditoriaTablas")->SetValue(Variant(k.changes));
        w->Execute();
        // Other messages, such as the closing "Borrado Finalizado", are noted in the same list, so
        // the questions are told by how they begin.
        const int questions = static_cast<int>(std::count_if(messages.begin(), messages.end(), [](const QString& m) {
            return m.startsWith(QStringLiteral("ATENCIÓN")) || m.startsWith(QStringLiteral("Es recomandable"));
        }));
        EXPECT_EQ(questions, k.questions) << messages.join(u'|').toStdString();
        // The password is asked once, and only when every question was answered yes.
        EXPECT_EQ(passwordsAsked, k.purged ? 1 : 0);
        EXPECT_EQ(messages.contains(QStringLiteral("Borrado Finalizado")), k.purged);
        // A kind of row goes only if the purge ran and that kind was chosen: the first case leaves
        // 0 accesses and 1 change.
        const QString accessesLeft = k.purged && k.accesses ? "0" : "1";
        const QString changesLeft = k.purged && k.changes ? "0" : "1";
        EXPECT_EQ(Column("SELECT COUNT(*) FROM _Audit WHERE TableId = 1"), QStringList{accessesLeft});
        EXPECT_EQ(Column("SELECT COUNT(*) FROM _Audit WHERE TableId = 0 AND TableName = 'X'"), QStringList{changesLeft});
        // The last case leaves no question to look at, and first() must not be called on an empty
        // list.
        if (k.questions > 0) {
            EXPECT_TRUE(messages.first().contains(QStringLiteral("Hasta la Fecha: ") + k.date.toString(QStringLiteral("dd/MM/yyyy"))));
        }
        FreeModule(w);
    }
}

TEST_F(AuditWindows, ThePurgeStopsForAUserWithoutTheRestrictedAreaRight)
{
    Session().UserRestrictedAreaAccess = false;
    auto* w = dynamic_cast<TqzGN112*>(CreateModule(QStringLiteral("TqzGN112")));
    ASSERT_NE(w, nullptr);
    w->OptionSheet->NodeByName("FechaBorrado")->SetValue(Variant(QDateTime(QDate::currentDate().addYears(-4), QTime())));
    w->OptionSheet->NodeByName("AuditoriaAccesos")->SetValue(Variant(true));
    // A date four years back brings a single question, so one yes leads on to the check of the
    // right.
    answers = {mrYes};
    EXPECT_THROW(w->Execute(), EkxBase);
    // The refused purge must not leave an entry of its own in the history either.
    EXPECT_EQ(Column("SELECT COUNT(*) FROM _Audit WHERE TableName = 'Auditoría'"), QStringList{"0"});
    FreeModule(w);
}

} // namespace
