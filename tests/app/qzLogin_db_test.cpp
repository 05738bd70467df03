// The login: failed attempts counted per account in the database (so that
// a restart gives no fresh attempts), audit rows of every attempt, the
// warnings of the dialog loop, the checks after login, the version check
// and the company chosen at login.
#include "usersFixture.h"

#include "app/qzLogin.h"
#include "app/qzProperties.h"
#include "app/qzStartup.h"
#include "framework/data/kxClass.h"
#include "framework/data/qmAudit.h"

using namespace app;

namespace {

// Each test starts with the account ana, number 7, and a working audit writer. Status and Count
// read the account's block and failure count from the database rather than from memory, so they
// show what would survive a restart.
class Login : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        CreateAuditComponent();
        // The writer needs its connection set here for its rows to land in the database the tests
        // query.
        AuditWriter()->SetConnection(conn.get());
        AddUser(7, QStringLiteral("ana"), QStringLiteral("Secreta-2024"));
    }
    void TearDown() override
    {
        // The audit component uses conn, so it goes before the base fixture is torn down.
        FreeAuditComponent();
        Users::TearDown();
    }
    // A new connection to the same database: the program started again.
    void Restart()
    {
        // The writer still points at the old connection, which the next line replaces, so it is
        // freed first and created again on the new one. Resetting Session drops everything held in
        // memory, leaving the database as the only source of the count.
        FreeAuditComponent();
        conn = KxConnectTestDatabase(db);
        Session() = TkxSession();
        CreateAuditComponent();
        AuditWriter()->SetConnection(conn.get());
    }
    QString Status() { return Scalar(QStringLiteral("SELECT Estatus FROM Usuarios WHERE ID = 7")); }
    QString Count() { return Scalar(QStringLiteral("SELECT IntentosFallidos FROM Usuarios WHERE ID = 7")); }
};

TEST_F(Login, CorrectLoginSetsTheUserAndIsAudited)
{
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("Secreta-2024")), TLoginResult::Accepted);
    EXPECT_EQ(CurrentUserNumber(), 7);
    EXPECT_EQ(CurrentUserLogin(), QStringLiteral("ana"));
    EXPECT_EQ(CurrentUserGroup(), QStringLiteral("Ventas"));
    // The one-element list also proves that a successful login leaves a single access row.
    EXPECT_EQ(Column(QStringLiteral("SELECT TableName FROM _Audit WHERE TableId = 1 ORDER BY Id")), QStringList{"Login"});
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Comment FROM _Audit")), QStringLiteral("ana"));
}

TEST_F(Login, FiveFailuresBlockTheAccountAcrossRestarts)
{
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala")), TLoginResult::Refused);
    Restart();
    EXPECT_EQ(Count(), QStringLiteral("2"));
    // The login in capitals counts against the same account: 2 failures before the restart and 2
    // here make 4, one short of the limit, so the status is still 0.
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ANA"), QStringLiteral("mala")), TLoginResult::Refused);
    Restart();
    EXPECT_EQ(Status(), QStringLiteral("0"));
    // The fifth failure returns Blocked instead of Refused and sets Estatus in the same call.
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala")), TLoginResult::Blocked);
    EXPECT_EQ(Status(), QStringLiteral("1"));
    // Every refusal was audited, without the password typed.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM _Audit WHERE TableName = 'Login Denegado'")), QStringLiteral("5"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM _Audit WHERE Comment LIKE '%mala%'")), QStringLiteral("0"));
}

TEST_F(Login, ACorrectLoginResetsTheCount)
{
    // Four failures stop one short of the limit. Had the correct login not cleared the count, the
    // wrong password after it would be the fifth and return Blocked.
    for (int i = 0; i < 4; ++i) CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala"));
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("Secreta-2024")), TLoginResult::Accepted);
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala")), TLoginResult::Refused);
    EXPECT_EQ(Status(), QStringLiteral("0"));
}

TEST_F(Login, TheLimitIsTheDatabasePolicy)
{
    // The limit is taken from Session, so with 2 the second failure already blocks.
    Session().MaxLoginAttempts = 2;
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala")), TLoginResult::Refused);
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala")), TLoginResult::Blocked);
}

TEST_F(Login, UnknownLoginIsRefusedAndAuditedWithoutCounting)
{
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("nadie"), QStringLiteral("x")), TLoginResult::Refused);
    // There is no account row to hold a count, so it reads 0, but the attempt still leaves its
    // audit row.
    EXPECT_EQ(FailedLoginCount(*conn, QStringLiteral("nadie")), 0);
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Comment FROM _Audit WHERE TableName = 'Login Denegado'")), QStringLiteral("nadie"));
}

TEST_F(Login, UnblockingAUserClearsHisCount)
{
    for (int i = 0; i < 5; ++i) CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala"));
    ASSERT_EQ(Status(), QStringLiteral("1"));
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(Variant(7)));
    users.Edit();
    // Only Estatus is changed here, yet IntentosFallidos is 0 after Post: the component clears it
    // on unblocking. If it stayed at 5, the next wrong password would block the account again at
    // once.
    users.FieldByName(QStringLiteral("Estatus"))->SetAsInteger(0);
    users.Post();
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala")), TLoginResult::Refused);
}

TEST_F(Login, DialogLoopWarnsBeforeTheLastTwoAttemptsAndBlocksAfterTheFifth)
{
    QStringList shown;  // what the user saw before each form
    int forms = 0;
    QString user = QStringLiteral("ana"), password;
    // The lambda stands in for the login form: it runs once per attempt, fills in login and
    // password by reference, and returns false to cancel.
    const bool ok = RunLoginDialogs(*conn, user, password, [&](QString& u, QString& p) {
        ++forms;
        // Taking the messages at each form's opening ties every warning to the form it precedes.
        shown << messages.join(u'|');
        messages.clear();
        EXPECT_TRUE(p.isEmpty());
        u = QStringLiteral("ana");
        p = QStringLiteral("mala");
        return true;
    });
    EXPECT_FALSE(ok);
    EXPECT_EQ(forms, 5);
    // Forms 1 to 3 open without a warning. After the third failure 2 of 5 attempts remain, so the
    // fourth form follows one warning and the fifth form the other.
    EXPECT_EQ(shown, (QStringList{"", "", "", kTwoAttemptsLeft, kOneAttemptLeft}));
    // The block message comes after the last form, so it is still in messages when the loop ends.
    EXPECT_EQ(messages, QStringList{kUserBlocked});
    EXPECT_EQ(Status(), QStringLiteral("1"));
}

TEST_F(Login, DialogLoopCountsTheAttemptsOfEarlierRuns)
{
    // Three failures before the restart leave two attempts, so the first warning appears before
    // any form is shown and only two forms follow.
    for (int i = 0; i < 3; ++i) CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("mala"));
    Restart();
    int forms = 0;
    QString user = QStringLiteral("ana"), password;
    RunLoginDialogs(*conn, user, password, [&](QString& u, QString& p) {
        ++forms;
        p = QStringLiteral("mala");
        return true;
    });
    EXPECT_EQ(forms, 2);
    EXPECT_EQ(messages, (QStringList{kTwoAttemptsLeft, kOneAttemptLeft, kUserBlocked}));
}

TEST_F(Login, CancellingTheFormBlocksNobody)
{
    QString user = QStringLiteral("ana"), password;
    // Cancelling ends the loop before any password is checked, so nothing is counted.
    EXPECT_FALSE(RunLoginDialogs(*conn, user, password, [](QString&, QString&) { return false; }));
    EXPECT_EQ(Count(), QStringLiteral("0"));
    EXPECT_EQ(Status(), QStringLiteral("0"));
}

TEST_F(Login, AcceptedLoginReturnsWhatWasTyped)
{
    QString user = QStringLiteral("Admin"), password;
    int forms = 0;
    EXPECT_TRUE(RunLoginDialogs(*conn, user, password, [&](QString& u, QString& p) {
        ++forms;
        // The second form must offer the login typed last, ana, and not the Admin the loop was
        // started with.
        EXPECT_EQ(u, forms == 1 ? QStringLiteral("Admin") : QStringLiteral("ana"));
        u = QStringLiteral("ana");
        p = forms == 1 ? QStringLiteral("mala") : QStringLiteral("Secreta-2024");
        return true;
    }));
    EXPECT_EQ(forms, 2);
    // The caller's variable ends up with the password that was accepted, not the earlier wrong
    // one.
    EXPECT_EQ(password, QStringLiteral("Secreta-2024"));
}

TEST_F(Login, BlockedUserIsStoppedAfterACorrectLogin)
{
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Estatus = 1 WHERE ID = 7"));
    // A correct password is Accepted even on a blocked account; it is CheckLoggedUser that refuses
    // it, by throwing. A login therefore needs both calls, in this order.
    ASSERT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("Secreta-2024")), TLoginResult::Accepted);
    EXPECT_EQ(ErrorOf([&] { CheckLoggedUser(*conn, QStringLiteral("Secreta-2024"), {}); }), QStringLiteral("Usuario Bloqueado: ana"));
}

TEST_F(Login, CheckedUserGetsHisGroupsModuleRights)
{
    // The catalogue is shared beyond this test, so it is emptied before use and again at the end.
    TkxModulesCollection& catalogue = ModulesCollection();
    catalogue.Clear();
    catalogue.Add(2, QStringLiteral("VE302"), QStringLiteral("Entrar"), 0, 0, 1);
    catalogue.Add(2, QStringLiteral("VE301"), QStringLiteral("Buscar"), 0, 0, 1);
    // The right is stored as ve302 and the module is VE302, so the match must ignore case. VE301
    // has no row and ends with access 0.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 've302', 1)"));
    ASSERT_EQ(CheckUserLogin(*conn, QStringLiteral("ana"), QStringLiteral("Secreta-2024")), TLoginResult::Accepted);
    CheckLoggedUser(*conn, QStringLiteral("Secreta-2024"), {});
    EXPECT_EQ(catalogue[0]->Access, 1);
    EXPECT_EQ(catalogue[1]->Access, 0);
    catalogue.Clear();
}

TEST_F(Login, VersionMismatchAsksAndOnlyAnAdministratorMayUpdate)
{
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 29, Rev = 5"));
    // The presenter always answers yes, so the refusal below can come only from the user's group.
    SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        return mrYes;
    });
    int updates = 0;
    // The callback writes the program's own version and revision, so the next check finds them
    // equal and does not call it again.
    auto update = [&] {
        ++updates;
        conn->ExecuteDirect(
            QStringLiteral("UPDATE _Properties SET Version = %1, Rev = %2").arg(kDatabaseVersion).arg(kDatabaseRevision));
    };
    Session().CurrentUserGroup = QStringLiteral("Ventas");
    EXPECT_EQ(ErrorOf([&] { CheckDatabaseVersion(*conn, update); }),
              QStringLiteral("No Tiene permisos para actualizar la BBDD. Contacte con el administrador"));
    // The question is asked before the group is checked: a user without rights sees it, answers
    // yes and only then gets the error.
    EXPECT_EQ(messages.value(0), VersionMismatchQuestion(29, 5));
    EXPECT_TRUE(messages.value(0).contains(
        QStringLiteral("Versión Aplicación: %1.%2 Versión BD: 29.5 ¿Desea").arg(kDatabaseVersion).arg(kDatabaseRevision)));
    EXPECT_EQ(updates, 0);

    // The administrators' group is recognised whatever its case: admin here, ADMIN in the company
    // test below.
    Session().CurrentUserGroup = QStringLiteral("admin");
    EXPECT_NO_THROW(CheckDatabaseVersion(*conn, update));
    EXPECT_EQ(updates, 1);
    EXPECT_NO_THROW(CheckDatabaseVersion(*conn, update));
    EXPECT_EQ(updates, 1);
}

TEST_F(Login, NewerDatabaseTakesTheSameQuestionAndNoStops)
{
    // A database one version ahead counts as a mismatch just like an older one; answering no
    // throws, so the program cannot go on with it.
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = %1, Rev = 0").arg(kDatabaseVersion + 1));
    SetMessagePresenter([this](const TkxMessageRequest& r) {
        messages << r.message;
        return mrNo;
    });
    EXPECT_EQ(ErrorOf([&] { CheckDatabaseVersion(*conn, [] {}); }),
              QStringLiteral("Para poder trabajar con esta versión de la aplicación, previamente deberá actualizar la Base de Datos"));
    EXPECT_EQ(messages.value(0), VersionMismatchQuestion(kDatabaseVersion + 1, 0));
}

TEST_F(Login, CompanyOfTheLoginIsTheActiveOneWhenAllowedElseTheFirstNoGroupIsDenied)
{
    for (int id : {1, 2, 3})
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (%1, 'E%1')").arg(id));
    AddGroup(QStringLiteral("Ventas"));
    AddGroup(QStringLiteral("Otros"));
    // A row in this table denies the company to the group; it does not grant it.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Otros', 2)"));
    Session().CurrentUserGroup = QStringLiteral("Ventas");
    EXPECT_EQ(CompanyToOpen(*conn, 2), 2);
    // Company 1 is denied to the group; 2 is denied to another group, so
    // the first company no group is denied is 3.
    EXPECT_EQ(CompanyToOpen(*conn, 1), 3);
    Session().CurrentUserGroup = QStringLiteral("ADMIN");
    // An administrator gets the company asked for without the denials being applied.
    EXPECT_EQ(CompanyToOpen(*conn, 1), 1);
    // Now each of the three companies is denied to some group. The search for a first company
    // skips them all and returns -1, although Ventas itself is denied only company 1.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Otros', 3)"));
    Session().CurrentUserGroup = QStringLiteral("Ventas");
    EXPECT_EQ(FirstAllowedCompany(*conn), -1);
}

TEST_F(Login, NewDatabaseGetsItsFirstCompanyOnce)
{
    EnsureFirstCompany(*conn);
    // The second call finds a company already there and adds nothing, so it can be repeated.
    EnsureFirstCompany(*conn);
    EXPECT_EQ(Column(QStringLiteral("SELECT Nombre FROM Empresa")), QStringList{"EMPRESA 1"});
}

} // namespace
