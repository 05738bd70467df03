// Users, groups and rights, the database properties, the password policy
// after login and the restricted-area checks, on a database prepared as the
// program prepares a new one.
#include "app/usersFixture.h"

#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/kxDlgAvancedUser.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProperties.h"

#include "framework/data/CryptString.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"
#include "framework/data/qmAudit.h"

#include <QTemporaryDir>
#include "support/kxTestTrace.h"
#include <gtest/gtest.h>

#include <memory>

using namespace app;


// ------------------------------------------------------------ database properties

TEST_F(Users, NewDatabaseHasTheVersionRowAndOneAdministratorWhoMustChangeHisPassword)
{
    // Both start at -1, a value ReadVersion would not return here, so a read that left its outputs
    // untouched could not pass for revision 0.
    int version = -1, rev = -1;
    ReadVersion(*conn, version, rev);
    EXPECT_EQ(version, kDatabaseVersion);
    EXPECT_EQ(rev, 0);
    InitializeDatabase(*conn); // a second start adds nothing
    EXPECT_EQ(Scalar("SELECT COUNT(*) FROM _Properties"), "1");
    EXPECT_EQ(Column("SELECT Login FROM Usuarios"), QStringList{"Admin"});
    EXPECT_EQ(Column("SELECT Nombre FROM UsuariosGrupos"), QStringList{"Admin"});

    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(0));
    EXPECT_EQ(users.FieldByName("AccesoAreasRestingidas")->AsInteger(), 1);
    // The empty text stands for the password typed at login. Expired comes back on the very day
    // the database is made, so the first administrator has to choose a password at his first login
    // and not after some days have passed.
    EXPECT_EQ(PasswordDemand(&users, QString(), QDate::currentDate()), TPasswordDemand::Expired);
}

TEST_F(Users, TheFirstAdministratorHoldsEveryRightOfTheUserCardAndASecondStartLeavesUsersAsTheyAre)
{
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(0));
    // LoadCurrentUser copies the rights of the record the dataset stands on into the one shared
    // session. The checks read the session and not the fields, because that is where the rest of
    // the program looks.
    LoadCurrentUser(&users);
    const TkxSession& s = Session();
    EXPECT_TRUE(s.UserCanChangePrices);
    EXPECT_TRUE(s.UserCanChangeCentre);
    EXPECT_TRUE(s.UserCanDelete);
    EXPECT_TRUE(s.UserCanDesign);
    EXPECT_TRUE(s.UserRestrictedAreaAccess);
    // Customers, suppliers and products: 0 is the full right.
    EXPECT_EQ(s.UserCustomersRight, 0);
    EXPECT_EQ(s.UserSuppliersRight, 0);
    EXPECT_EQ(s.UserProductsRight, 0);

    // An existing database keeps its users' rights at the next start.
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET PermisoCambiarPrecios = 0, PermisoCambioCentro = 0"));
    InitializeDatabase(*conn);
    // The sum is 0 only while both columns are still 0. Had the second start granted either right
    // again, it would give 1, or 2 for both.
    EXPECT_EQ(Scalar("SELECT PermisoCambiarPrecios + PermisoCambioCentro FROM Usuarios WHERE ID = 0"), "0");
}

TEST_F(Users, FirstAdministratorPasswordComesFromTheSecretStoreAndIsStoredHashed)
{
    // A database of its own is needed here: the fixture's one already has its administrator, and a
    // second start would not touch him. The secret has to be stored before InitializeDatabase,
    // which makes the administrator.
    TkxTestDatabase other;
    auto c = KxConnectTestDatabase(other);
    SaveSecret(QStringLiteral("InitialAdministratorPassword"), QStringLiteral("Primera-1"));
    InitializeDatabase(*c);
    TdcUsuariosLogin login(nullptr, c.get());
    bool scrambled = false;
    EXPECT_TRUE(login.CheckLogin(QStringLiteral("admin"), QStringLiteral("Primera-1"), scrambled));
    // After a successful CheckLogin the dataset still stands on the user's record, so the stored
    // password can be read from it.
    EXPECT_FALSE(login.FieldByName("Password")->AsString().contains(QStringLiteral("Primera")));
}

TEST_F(Users, EmptyPropertiesGiveVersionZeroAndLeaveThePolicyAsItWas)
{
    // The table stays and only its row goes. That is a different case from a dropped table, which
    // throws in MissingPropertiesTableReachesTheCaller.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Properties"));
    int version = -1, rev = -1;
    ReadVersion(*conn, version, rev);
    // Without a row the outputs are set to 0 and not left at -1, so such a database counts as
    // older than any numbered one.
    EXPECT_EQ(version, 0);
    EXPECT_EQ(rev, 0);
    ReadSecurityPolicy(*conn);
    EXPECT_EQ(Session().MaxLoginAttempts, 5); // the login allows five attempts until the policy is read
    EXPECT_EQ(Session().PasswordStrengthPercent, 80);
    // WriteVersion has to cope with the table just emptied. An UPDATE alone would change no row,
    // and the read below would give 0 again instead of 31 and 2.
    WriteVersion(*conn, 31, 2);
    ReadVersion(*conn, version, rev);
    EXPECT_EQ(version, 31);
    EXPECT_EQ(rev, 2);
}

TEST_F(Users, SecurityPolicyIsWrittenAsOneStatementAndReadBack)
{
    TkxSession& s = Session();
    // The two audit switches get opposite values and the three numbers all differ, so two columns
    // exchanged in the writing or in the reading would show.
    s.AuditDataChanges = true;
    s.AuditModuleAccess = false;
    s.PasswordRequiredOn = true;
    s.PasswordExpiryDays = 90;
    s.PasswordStrengthPercent = 60;
    s.MaxLoginAttempts = 3;
    QStringList trace;
    {
        // The capture lives in a block of its own, so that it ends before the policy is read back.
        // Its lines are copied out first because they go with it.
        TkxTraceCapture capture;
        WriteSecurityPolicy(*conn);
        trace = capture.Lines;
    }
    // value(0) gives an empty text when nothing was captured, so the test then fails on the
    // comparison and does not stop on an index out of range. The text fixes the order of the
    // columns and that switches are stored as 1 and 0.
    EXPECT_EQ(trace.value(0),
              "UPDATE _Properties SET  AuditDataChanges = 1 , AuditAccessToModules = 0 , PasswordRequired = 1 , "
              "PolicyDaysofChangingPassword = 90 , PasswordStrengthPercentage = 60 , MaxNumberLoginAttempts = 3");

    // s refers to the shared session, so this puts the session itself back to its defaults. What
    // is found below can then come from the database only.
    s = TkxSession();
    ReadSecurityPolicy(*conn);
    EXPECT_TRUE(s.AuditDataChanges);
    EXPECT_FALSE(s.AuditModuleAccess);
    EXPECT_TRUE(s.PasswordRequiredOn);
    EXPECT_EQ(s.PasswordExpiryDays, 90);
    EXPECT_EQ(s.PasswordStrengthPercent, 60);
    EXPECT_EQ(s.MaxLoginAttempts, 3);
}

TEST_F(Users, MissingPropertiesTableReachesTheCaller)
{
    conn->ExecuteDirect(QStringLiteral("DROP TABLE _Properties"));
    int version = 0, rev = 0;
    // A table that is not there is a broken database and not an old one: the error goes up to the
    // caller and is not turned into version 0.
    EXPECT_THROW(ReadVersion(*conn, version, rev), EDBEngineError);
}

// ------------------------------------------------------------ users

TEST_F(Users, ValidationRefusesInOrderWithTheUsersCode)
{
    // The group exists, so the third case can be refused for its login alone.
    AddGroup(QStringLiteral("Ventas"));
    // The first row breaks all three rules at once and must report the code only, which shows that
    // the code is checked first. The other two break one rule each and use spaces where an empty
    // text might be expected, because a text of blanks counts as not filled in.
    struct Case {
        int id;
        QString login, group, message;
    } cases[] = {
        {-1, "", "", "Código: No puede ser Negativo (Código: -1)"},
        {5, "ana", " ", "Grupo: No puede quedarse sin rellenar. (Código: 5)"},
        {5, "  ", "Ventas", "Usuario (Login): No puede quedarse sin rellenar. (Código: 5)"},
    };
    for (const Case& c : cases) {
        // Each case takes a new dataset, since the refused one before it is still in the middle of
        // its insertion.
        TdcUsuarios users(nullptr, conn.get());
        users.AppendRecord();
        users.FieldByName("ID")->SetAsInteger(c.id);
        users.FieldByName("Login")->SetAsString(c.login);
        users.FieldByName("Grupo")->SetAsString(c.group);
        EXPECT_EQ(ErrorOf([&] { users.Post(); }), c.message);
        // The state is still Insert after the refusal, so the user can correct the field and post
        // the same record again.
        EXPECT_EQ(users.GetState(), TDataSetState::Insert); // nothing lost
    }
}

TEST_F(Users, NewUserDefaultsAndStampsOfEveryPost)
{
    AddGroup(QStringLiteral("Ventas"));
    // The number of the current user is what a post writes into Operador, compared below.
    Session().CurrentUserNumber = 0;
    TdcUsuarios2 users(nullptr, conn.get());
    users.AppendRecord();
    // These values are there as soon as the record is appended, before any post, so a form shows
    // them while the new user is being typed.
    EXPECT_EQ(users.FieldByName("Centro")->AsString(), "Central");
    EXPECT_EQ(users.FieldByName("PermisoBorrar")->AsInteger(), 1);
    EXPECT_EQ(users.FieldByName("PermisoDisenyar")->AsInteger(), 0);
    EXPECT_EQ(users.FieldByName("PermisoClientes")->AsInteger(), 0);
    EXPECT_FALSE(users.FieldByName("FechaCreado")->IsNull());
    users.FieldByName("ID")->SetAsInteger(7);
    users.FieldByName("Login")->SetAsString("ana");
    users.FieldByName("Grupo")->SetAsString("Ventas");
    users.SetNewPassword("Secreta#2024");
    users.Post();
    // The record is read again by its key, so the comparisons see what the database holds and not
    // what was left in the fields.
    ASSERT_TRUE(users.SelectByPK(7));
    // Kept for the next step: the date must survive a post that leaves the password alone, or any
    // edit of a user would put off the day his password expires.
    const QDateTime changed = users.FieldByName("UltimoCambioPassword")->AsDateTime();
    EXPECT_TRUE(changed.isValid()); // a new user with a password
    EXPECT_EQ(users.FieldByName("Operador")->AsInteger(), 0);
    // The field holds the hash, as the raw query below shows, and only its display text is masked.
    // With no password stored the display text is empty, as the end of the test checks.
    EXPECT_EQ(users.FieldByName("Password")->DisplayText(), "************");
    EXPECT_TRUE(IsPasswordHash(Scalar("SELECT Password FROM Usuarios WHERE ID = 7")));

    users.Edit();
    users.FieldByName("Nombre")->SetAsString("Ana Pérez");
    users.Post();
    ASSERT_TRUE(users.SelectByPK(7));
    EXPECT_EQ(users.FieldByName("UltimoCambioPassword")->AsDateTime(), changed); // name only: kept

    users.Edit();
    // Clearing the password takes its date away with it. A password that expires and has no date
    // counts as expired, as the table of PasswordDemandsAfterLogin shows.
    users.ClearPassword();
    users.Post();
    ASSERT_TRUE(users.SelectByPK(7));
    EXPECT_TRUE(users.FieldByName("Password")->AsString().isEmpty());
    EXPECT_TRUE(users.FieldByName("UltimoCambioPassword")->IsNull());
    EXPECT_EQ(users.FieldByName("Password")->DisplayText(), "");
}

TEST_F(Users, CheckLoginFindsTheUserAndChecksTheHash)
{
    AddUser(3, "Luis", "Clave.Luis1");
    // A user stored with an empty password has none: the empty text opens for him and any other
    // text does not.
    AddUser(4, "Sin", "");
    struct Case {
        QString login, password;
        bool ok;
        // The record the dataset must stand on after the check, or -1 when no user has that login
        // and there is no record to look at.
        int id;
    } cases[] = {
        {"Luis", "Clave.Luis1", true, 3},
        {"LUIS", "Clave.Luis1", true, 3}, // the login ignores letter case
        {"Luis", "clave.luis1", false, 3},
        {"Luis", "", false, 3},
        {"Sin", "", true, 4},
        {"Sin", "x", false, 4},
        {"Nadie", "", false, -1},
    };
    TdcUsuariosLogin login(nullptr, conn.get());
    for (const Case& c : cases) {
        bool scrambled = false;
        EXPECT_EQ(login.CheckLogin(c.login, c.password, scrambled), c.ok) << c.login.toStdString() << " " << c.password.toStdString();
        // This output tells how the database keeps passwords and not how the login went, so it is
        // true for wrong passwords and for an unknown login as well. The narrow column of an old
        // database gives false.
        EXPECT_TRUE(scrambled);
        // A wrong password still leaves the dataset on the user found, so a caller can see whose
        // login failed.
        if (c.id >= 0) {
            EXPECT_EQ(login.FieldByName("ID")->AsInteger(), c.id);
        }
    }
}

// Logins are unique without regard to letter case: a second "ANA" beside
// "ana" is refused in words and by the database's index; an unknown login
// costs a hash check like a known one.
TEST_F(Users, LoginsAreUniqueIgnoringCaseAndUnknownOnesCostAHash)
{
    AddUser(3, "ana", "Clave.Ana1");
    {
        TdcUsuarios users(nullptr, conn.get());
        users.SelectAll();
        users.Append();
        // Code 5 is free, so the refusal can come from the login only. The same holds for the
        // direct INSERT further down, since the refused post stored nothing.
        users.FieldByName("ID")->SetAsInteger(5);
        users.FieldByName("Login")->SetAsString("ANA");
        users.FieldByName("Grupo")->SetAsString("Ventas");
        try {
            users.Post();
            ADD_FAILURE() << "no exception";
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("Ya existe otro usuario"))) << e.what();
        }
        // The refused record is still being inserted, so it is given up before the dataset goes.
        users.Cancel();
    }
    // This goes past the dataset and its checks, so here it is the unique index that refuses. It
    // covers programs that write to the table directly, and two desktops that post the same login
    // at once.
    EXPECT_THROW(conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Grupo) VALUES (5, 'ANA', 'Ventas')")),
                 EDBDuplicateKey);

    TdcUsuariosLogin login(nullptr, conn.get());
    bool scrambled = false;
    for (const char* name : {"ana", "nadie"}) {
        SCOPED_TRACE(name);
        // The counter is compared before and after the call, so hashes checked earlier do not
        // matter. Both names must add exactly 1. If an unknown login were refused without a hash
        // check, the time of the answer would tell which logins exist.
        const long long before = PasswordHashesChecked();
        EXPECT_FALSE(login.CheckLogin(QString::fromLatin1(name), QStringLiteral("mala"), scrambled));
        EXPECT_EQ(PasswordHashesChecked() - before, 1);
    }
}

// A database from before logins were unique may hold two that differ in
// case only: neither opens, and the message says what the administrator
// must do.
TEST_F(Users, TwoLoginsDifferingInCaseOnlyAreRefused)
{
    // The index has to go first, or the second login could not be stored.
    conn->ExecuteDirect(QStringLiteral("DROP INDEX UX_Usuarios_Login"));
    AddUser(3, "ana", "Clave.Ana1");
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Password, Grupo) VALUES (5, 'ANA', '%1', 'Ventas')")
                            .arg(HashPassword(QStringLiteral("Clave.ANA2"))));
    // Such a database still opens.
    EXPECT_NO_THROW(InitializeDatabase(*conn));
    TdcUsuariosLogin login(nullptr, conn.get());
    bool scrambled = false;
    // The exact spelling does not help: "ana" with its right password is refused too, because the
    // search ignores case and finds two users. CheckLogin throws here and does not return false,
    // so the case cannot be taken for a wrong password.
    for (const char* name : {"ana", "ANA", "Ana"}) {
        SCOPED_TRACE(name);
        try {
            login.CheckLogin(QString::fromLatin1(name), QStringLiteral("Clave.Ana1"), scrambled);
            ADD_FAILURE() << "no exception";
        } catch (const EkxException& e) {
            EXPECT_TRUE(e.Message().contains(QStringLiteral("administrador"))) << e.what();
        }
    }
    // Once the administrator renames one, the next start makes the index.
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Login = 'ana2' WHERE ID = 5"));
    InitializeDatabase(*conn);
    // User 3 is still "ana", so "Ana" for user 5 collides with it. The refusal shows that the
    // index dropped at the top is back.
    EXPECT_THROW(conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Login = 'Ana' WHERE ID = 5")), EDBDuplicateKey);
}

TEST_F(Users, OlderStoredFormsAreAcceptedAndAScrambledOneBecomesAHash)
{
    AddGroup(QStringLiteral("Ventas"));
    // The key of the old form depends on the code of the user, so the 9 given here has to be the
    // ID of the row inserted below.
    const QString scrambledForm = EncryptString(QStringLiteral("vieja"), UserPasswordKey(9));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Password, Grupo) VALUES (9, 'Eva', '%1', 'Ventas')").arg(scrambledForm));
    TdcUsuariosLogin login(nullptr, conn.get());
    bool scrambled = false;
    EXPECT_FALSE(login.CheckLogin("Eva", "otra", scrambled));
    // A failed login must leave the stored form alone. It is replaced only once the password typed
    // has proved right, because only then is the plain text known from which the hash is made.
    EXPECT_EQ(Scalar("SELECT Password FROM Usuarios WHERE ID = 9"), scrambledForm);
    EXPECT_TRUE(login.CheckLogin("Eva", "vieja", scrambled));
    const QString stored = Scalar("SELECT Password FROM Usuarios WHERE ID = 9");
    EXPECT_TRUE(IsPasswordHash(stored));
    // The second login is checked against the new hash, so the change of form has not locked the
    // user out.
    EXPECT_TRUE(login.CheckLogin("Eva", "vieja", scrambled));
}

TEST_F(Users, NarrowPasswordColumnOfAnOldDatabaseHoldsPlainPasswords)
{
    TkxTestDatabase old;
    auto c = KxConnectTestDatabase(old);
    // The table is built by hand and InitializeDatabase is not called, so the database keeps the
    // form of an old one, with a Password column of 18 characters that has no room for a hash.
    const QString text = c->Dialect().ColumnType(TFieldType::String, 10);
    c->ExecuteDirect(QStringLiteral("CREATE TABLE Usuarios (ID SMALLINT NOT NULL PRIMARY KEY, Nombre %1, Login %1, "
                                    "Password %2, Grupo %1)")
                         .arg(text, c->Dialect().ColumnType(TFieldType::String, 18)));
    c->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Password, Grupo) VALUES (1, 'Pepe', 'abc', 'Admin')"));
    TdcUsuariosLogin login(nullptr, c.get());
    // It starts as true, so the false expected below must have been written by CheckLogin. It is
    // set to true again before the unknown login for the same reason.
    bool scrambled = true;
    EXPECT_TRUE(login.CheckLogin("Pepe", "abc", scrambled));
    EXPECT_FALSE(scrambled);
    scrambled = true;
    EXPECT_FALSE(login.CheckLogin("Nadie", "abc", scrambled));
    EXPECT_FALSE(scrambled); // reported for an unknown login too
}

TEST_F(Users, UserNameIsTheFullNameElseTheLogin)
{
    AddUser(3, "luis", "", "Ventas", "Luis García");
    AddUser(4, "marta", "");
    TdcUsuarios users(nullptr, conn.get());
    EXPECT_EQ(users.GetUserName(3), "Luis García");
    EXPECT_EQ(users.GetUserName(4), "marta");
    // An unknown code gives an empty text and no exception, so lists can show records whose user
    // has been deleted.
    EXPECT_EQ(users.GetUserName(99), "");
}

TEST_F(Users, CurrentUserValuesComeFromTheRecord)
{
    // In the first row the user has no sales agent, so both CRM limits stay off although the
    // parameters ask for them, while the mail setting counts all the same. The second has blanks
    // around the agent, a key in lower case and no mail line, which gives 0. The third has plain
    // line feeds and a mail value that is not a number, which also gives 0.
    struct Case {
        QString agent, parameters;
        bool crmCustomers, crmActivities;
        int mail;
    } cases[] = {
        {"", "CRMClientes=1\r\nCRMActividades=1\r\nEmailGestorCorreo=1", false, false, 1},
        {" V01 ", "crmclientes=1\r\nCRMActividades=0", true, false, 0},
        {"V01", "CRMActividades=1\nEmailGestorCorreo=x", false, true, 0},
    };
    AddUser(3, "luis", "", "admin");
    TdcUsuarios2 users(nullptr, conn.get());
    for (const Case& c : cases) {
        ASSERT_TRUE(users.SelectByPK(3));
        users.Edit();
        users.FieldByName("Vendedor")->SetAsString(c.agent);
        users.FieldByName("Parametros")->SetAsString(c.parameters);
        users.FieldByName("PermisoCambiarPrecios")->SetAsInteger(1);
        users.Post();
        // The cases share one user and one session, so each load has to overwrite what the one
        // before left: the limit on customers goes from true in the second row back to false in
        // the third.
        LoadCurrentUser(&users);
        const TkxSession& s = Session();
        EXPECT_EQ(s.CRMOwnCustomersOnly, c.crmCustomers) << c.parameters.toStdString();
        EXPECT_EQ(s.CRMOwnActivitiesOnly, c.crmActivities) << c.parameters.toStdString();
        EXPECT_EQ(s.UserUsesOutlook, c.mail);
        EXPECT_EQ(s.UserSalesAgent, c.agent.trimmed());
        EXPECT_TRUE(IsAdministrator()); // "admin" in lower case
        EXPECT_TRUE(s.UserCanChangePrices);
        EXPECT_TRUE(s.UserCanDelete);
        EXPECT_EQ(s.CurrentCentre, "Central");
    }
}

TEST_F(Users, GroupsShowAllRightsForTheAdministratorsGroup)
{
    // The name only begins like that of the administrators' group. It must show "Permisos" like
    // Ventas, so the whole name is compared and not its beginning.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('ADMIN2')"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('Ventas')"));
    TdcUsuariosGrupos groups(nullptr, conn.get());
    groups.SelectAll("Nombre");
    QStringList seen;
    for (groups.First(); !groups.Eof(); groups.Next())
        seen << groups.FieldByName("Nombre")->AsString() + '=' + groups.FieldByName("CALPermisos")->AsString() + '/' +
                    groups.FieldByName("CALPermisosEmpresas")->AsString();
    EXPECT_EQ(seen, (QStringList{"ADMIN2=Permisos/Permisos", "Admin=Todos/Todos", "Ventas=Permisos/Permisos"}));
}

TEST_F(Users, LookupListsReadTheirTables)
{
    AddUser(3, "luis", "");
    // The class is found by its name in lower case. The list is made without a parent, so the
    // unique_ptr is its only owner.
    std::unique_ptr<TkxLookUpList> list(LookUpListClassByName("tluusuarios")(nullptr));
    ASSERT_TRUE(list);
    static_cast<TkxDataComponentLookUpList*>(list.get())->SetConnection(conn.get());
    list->PrepareDropDown();
    // The two rows are the first administrator and luis.
    EXPECT_EQ(list->GetListDataSet()->RecordCount(), 2);
    EXPECT_EQ(list->ListFieldNames(), "ID;Login");
}

// ------------------------------------------------------------ rights

TEST_F(Users, ModuleRightsOfAGroupFollowItsRows)
{
    AddGroup(QStringLiteral("Ventas"));
    // The first argument is the level: 0 for an area, 1 for a sub-area, 2 for a module. VE302
    // stands under both sub-areas, and SI900 is the one entry marked as restricted.
    TkxModulesCollection catalogue;
    catalogue.Add(0, "", "Ventas", 0, 0, 1);
    catalogue.Add(1, "", "Documentos", 0, 0, 1);
    catalogue.Add(2, "VE302", "Albaranes", 0, 0, 1);
    catalogue.Add(2, "VE303", "Facturas", 0, 0, 1);
    catalogue.Add(1, "", "Listados", 0, 0, 1);
    catalogue.Add(2, "VE302", "Albaranes (otra vez)", 0, 0, 1);
    catalogue.Add(2, "SI900", "Restringido", 1, 0, 1);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 've302', 1)"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'XX999', 1)"));
    // Writes the access of the entries as one digit each, in the order they were added, so a whole
    // catalogue can be compared at once.
    auto access = [&] {
        QString bytes;
        for (int i = 0; i < catalogue.Count(); ++i) bytes += QString::number(catalogue[i]->Access);
        return bytes;
    };
    LoadGroupPermissions(*conn, "Ventas", catalogue);
    // The digits set are the third and the sixth, the two places of VE302. The stored code is in
    // lower case and still matches, and the row for XX999, which the catalogue does not have, is
    // passed over.
    EXPECT_EQ(access(), "0010010");
    LoadGroupPermissions(*conn, "aDmIn", catalogue);
    // The administrators' group needs no rows: every entry is opened, headings and the restricted
    // one included.
    EXPECT_EQ(access(), "1111111");
    LoadGroupPermissions(*conn, "Otro", catalogue);
    // A group without rows gets nothing, and the ones left by the load before are cleared. A load
    // sets each entry and does not only add rights.
    EXPECT_EQ(access(), "0000000");

    // Saving: restricted entries never, a code under two sub-areas once.
    for (int i = 0; i < catalogue.Count(); ++i) catalogue[i]->Access = 1;
    SaveGroupPermissions(*conn, "Ventas", catalogue);
    // Saving replaces all the rows of the group: 've302' and 'XX999' from above are gone. The
    // headings have no code and leave no row.
    EXPECT_EQ(Column("SELECT Modulo FROM UsuariosGruposPermisos WHERE Grupo = 'Ventas' ORDER BY Modulo"),
              (QStringList{"VE302", "VE303"}));
}

TEST_F(Users, CompanyRightsDenyOnlyTheListedCompanies)
{
    AddGroup(QStringLiteral("Ventas"));
    // Company 2 is given twice and must be stored once.
    SaveGroupDeniedCompanies(*conn, "Ventas", {2, 3, 2});
    EXPECT_EQ(Column("SELECT Empresa FROM UsuariosGruposEmpresa ORDER BY Empresa"), (QStringList{"2", "3"}));
    EXPECT_TRUE(GroupMayOpenCompany(*conn, "Ventas", 1));
    EXPECT_FALSE(GroupMayOpenCompany(*conn, "Ventas", 2));
    // The table lists what is denied, so a group without rows may open every company.
    EXPECT_TRUE(GroupMayOpenCompany(*conn, "Otro", 2));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Admin', 2)"));
    EXPECT_TRUE(GroupMayOpenCompany(*conn, "ADMIN", 2)); // the administrators ignore the table
    // CanOpenCompany takes no group: it asks for the group of the user in the session.
    Session().CurrentUserGroup = "Ventas";
    EXPECT_FALSE(CanOpenCompany(*conn, 3));
}

// The group's denied companies keep the data actions out of their records
// once a user is logged in.
TEST_F(Users, DataActionsFollowTheGroupsDeniedCompanies)
{
    AddGroup(QStringLiteral("Ventas"));
    SaveGroupDeniedCompanies(*conn, "Ventas", {2});
    AddUser(4, "eva", "", "Ventas");
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(4));
    EXPECT_FALSE(Session().UserLoggedIn);
    LoadCurrentUser(&users);
    EXPECT_TRUE(Session().UserLoggedIn);
    Session().CurrentCompany = 1;
    // DataActionRefusal gets no connection, so the denied companies have to be reached through the
    // main one. It is taken back at the end, because the connection belongs to the fixture and
    // goes with it.
    SetMainConnection(conn.get());
    // The last argument is the company of the record. Company 2 is denied to the group, 3 is not
    // listed and 1 is the current one. An empty text means that the action may go on.
    EXPECT_EQ(DataActionRefusal(TkxDataAction::Edit, nullptr, 2), kxNoPermissionMessage);
    EXPECT_EQ(DataActionRefusal(TkxDataAction::Edit, nullptr, 3), QString());
    EXPECT_EQ(DataActionRefusal(TkxDataAction::Edit, nullptr, 1), QString());
    SetMainConnection(nullptr);
}

TEST_F(Users, RightsSavedPartWayAreRolledBack)
{
    AddGroup(QStringLiteral("Ventas"));
    SaveGroupDeniedCompanies(*conn, "Ventas", {1, 2});
    TkxModulesCollection catalogue;
    catalogue.Add(2, "VE302", "Albaranes", 0, 1, 1);
    SaveGroupPermissions(*conn, "Ventas", catalogue);

    // From here on the database itself refuses a row with company 9, so the save fails after it
    // has begun.
    RefuseValue(*conn, "UsuariosGruposEmpresa", "Empresa", "9");
    EXPECT_THROW(SaveGroupDeniedCompanies(*conn, "Ventas", {5, 9}), EDBEngineError);
    // The list {5, 9} could be stored half way. Without the rollback, 5 would remain, or 1 and 2
    // would be lost, and the group could then open companies it was denied.
    EXPECT_EQ(Column("SELECT Empresa FROM UsuariosGruposEmpresa ORDER BY Empresa"), (QStringList{"1", "2"}));
    // A transaction left open would take in the statements that follow, and they would be lost
    // with it.
    EXPECT_FALSE(conn->InTransaction());

    // The first trigger has to go before RefuseValue makes another of the same name. PostgreSQL
    // wants the table named in the DROP and keeps the function as an object apart.
    conn->ExecuteDirect(QStringLiteral("DROP TRIGGER refuse%1").arg(conn->Backend() == TkxBackend::SQLite ? "" : " ON UsuariosGruposEmpresa"));
    if (conn->Backend() == TkxBackend::PostgreSQL) conn->ExecuteDirect(QStringLiteral("DROP FUNCTION refuse()"));
    RefuseValue(*conn, "UsuariosGruposPermisos", "Modulo", "'ZZ999'");
    catalogue.Add(2, "VE303", "Facturas", 0, 1, 1);
    // The entry refused comes last, so VE303 before it can be stored and must be undone too.
    catalogue.Add(2, "ZZ999", "Último", 0, 1, 1);
    EXPECT_THROW(SaveGroupPermissions(*conn, "Ventas", catalogue), EDBEngineError);
    EXPECT_EQ(Column("SELECT Modulo FROM UsuariosGruposPermisos"), QStringList{"VE302"});
}

// ------------------------------------------------------------ password policy

TEST_F(Users, StrengthTestAddsTheUsersLoginAndName)
{
    AddUser(3, "pedro", "", "Ventas", "Martínez");
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(3));
    // The share of 80 is set here because the last case is chosen to fall just under it.
    Session().PasswordStrengthPercent = 80;
    EXPECT_TRUE(MeetsStrength(&users, "Xq9!vb#Lz 2"));
    // The first password passes. With the login or the name inside, in other letter case and with
    // an accent, it no longer does.
    EXPECT_FALSE(MeetsStrength(&users, "PEDRO-Xq9!vb#Lz 2"));
    EXPECT_FALSE(MeetsStrength(&users, "martínez Xq9!vb#L"));
    EXPECT_FALSE(MeetsStrength(&users, "   "));
    EXPECT_FALSE(MeetsStrength(&users, "Xq9!vb")); // 72 < 80
}

TEST_F(Users, PasswordDemandsAfterLogin)
{
    AddUser(3, "pedro", "Xq9!vb#Lz 2");
    AddUser(4, "vacio", "");
    TdcUsuarios2 users(nullptr, conn.get());
    // The day is taken once, so the dates stored and the day asked about agree even if midnight
    // passes during the test.
    const QDate today = QDate::currentDate();
    // The first two rows mark the limit: 60 days old still serves, 61 does not. Dates are stored
    // at 23:00, so 61 days ago is only 60 days and one hour before today's midnight, and calendar
    // days are what counts. With expiry off a missing date does not matter. The last three rows
    // share the requirement: 100 refuses the short password, and 0 turns the strength rule off.
    struct Case {
        int user;
        int expires;
        int daysAgo; // -1: never changed
        bool required;
        int strength;
        QString typed;
        TPasswordDemand demand;
    } cases[] = {
        {3, 1, 61, false, 80, "Xq9!vb#Lz 2", TPasswordDemand::Expired},
        {3, 1, 60, false, 80, "Xq9!vb#Lz 2", TPasswordDemand::None},
        {3, 1, -1, false, 80, "Xq9!vb#Lz 2", TPasswordDemand::Expired},
        {3, 0, -1, false, 80, "Xq9!vb#Lz 2", TPasswordDemand::None},
        {4, 0, 0, true, 80, "", TPasswordDemand::Required},
        {4, 0, 0, false, 80, "", TPasswordDemand::None},
        {3, 0, 0, true, 100, "Xq9!vb#Lz 2", TPasswordDemand::None},
        {3, 0, 0, true, 100, "Xq9!vb", TPasswordDemand::TooWeak},
        {3, 0, 0, true, 0, "Xq9!vb", TPasswordDemand::None},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(users.SelectByPK(c.user));
        users.Edit();
        users.FieldByName("CaducaPassword")->SetAsInteger(c.expires);
        users.Post();
        // The stamp of the post is replaced by the date of the case.
        conn->ExecuteDirect(c.daysAgo < 0 ? QStringLiteral("UPDATE Usuarios SET UltimoCambioPassword = NULL")
                                          : QStringLiteral("UPDATE Usuarios SET UltimoCambioPassword = %1")
                                                .arg(conn->Dialect().DateTimeLiteral(QDateTime(today.addDays(-c.daysAgo), QTime(23, 0)))));
        // The UPDATE went past the dataset, so the record has to be read again or PasswordDemand
        // would judge the old date.
        ASSERT_TRUE(users.SelectByPK(c.user));
        Session().PasswordRequiredOn = c.required;
        Session().PasswordStrengthPercent = quint16(c.strength);
        EXPECT_EQ(PasswordDemand(&users, c.typed, today), c.demand) << c.user << " " << c.daysAgo << " " << c.typed.toStdString();
    }
}

TEST_F(Users, PolicyAsksEachDemandInTurnAndStoresTheNewPassword)
{
    AddUser(4, "vacio", "");
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(4));
    users.Edit();
    users.FieldByName("CaducaPassword")->SetAsInteger(1);
    users.Post();
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET UltimoCambioPassword = NULL"));
    ASSERT_TRUE(users.SelectByPK(4));
    Session().PasswordRequiredOn = true;
    Session().PasswordStrengthPercent = 80;

    QStringList asked;
    // Exactly two answers are ready, so a third question would find the list empty and the test
    // would fail.
    QStringList answers{"debil", "Fu3rte!Clave 9"};
    // The question receives the user, the password in force and a place for the new one. Returning
    // true means that the user chose one.
    const bool ok = ApplyPasswordPolicy(&users, "", [&](TdcUsuarios2* u, const QString& old, QString& chosen) {
        asked << old;
        EXPECT_EQ(u->FieldByName("ID")->AsInteger(), 4);
        chosen = answers.takeFirst();
        return true;
    });
    EXPECT_TRUE(ok);
    // Expired first; then the weak password chosen is refused by the strength rule.
    EXPECT_EQ(asked, (QStringList{"", "debil"}));
    // One message for each question, telling the user why he is asked.
    EXPECT_EQ(messages.size(), 2);
    EXPECT_TRUE(messages.value(0).startsWith("Por motivos de seguridad"));
    TdcUsuariosLogin login(nullptr, conn.get());
    bool scrambled = false;
    EXPECT_TRUE(login.CheckLogin("vacio", "Fu3rte!Clave 9", scrambled));
    ASSERT_TRUE(users.SelectByPK(4));
    EXPECT_EQ(PasswordDemand(&users, "Fu3rte!Clave 9", QDate::currentDate()), TPasswordDemand::None);

    // Cancelled: the login is abandoned and nothing changes.
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET UltimoCambioPassword = NULL"));
    ASSERT_TRUE(users.SelectByPK(4));
    // Returning false is the user closing the question. ApplyPasswordPolicy passes this on as
    // false, and the password before it still opens below.
    EXPECT_FALSE(ApplyPasswordPolicy(&users, "Fu3rte!Clave 9", [](TdcUsuarios2*, const QString&, QString&) { return false; }));
    EXPECT_TRUE(login.CheckLogin("vacio", "Fu3rte!Clave 9", scrambled));
}

// ------------------------------------------------------------ restricted areas

TEST_F(Users, RestrictedAreaUnlocksOnlyForAPermittedUsersPassword)
{
    // The last argument is the permission for restricted areas. jefa has it with a password, luis
    // has a password without it, and libre has it with no password.
    AddUser(3, "jefa", "Jefa#2024", "Ventas", "", 1);
    AddUser(4, "luis", "Luis#2024", "Ventas", "", 0);
    AddUser(5, "libre", "", "Ventas", "", 1);
    TdcUsuarios users(nullptr, conn.get());
    EXPECT_TRUE(RestrictedAreaUnlocks(&users, "jefa", "Jefa#2024"));
    EXPECT_TRUE(RestrictedAreaUnlocks(&users, "JEFA", "Jefa#2024"));
    EXPECT_FALSE(RestrictedAreaUnlocks(&users, "jefa", "jefa#2024"));
    EXPECT_FALSE(RestrictedAreaUnlocks(&users, "luis", "Luis#2024")); // right password, no permission
    // A permitted user without a password unlocks with the empty text. An unknown login with the
    // empty text does not, so "no such user" is not taken for "no password".
    EXPECT_TRUE(RestrictedAreaUnlocks(&users, "libre", ""));
    EXPECT_FALSE(RestrictedAreaUnlocks(&users, "libre", "x"));
    EXPECT_FALSE(RestrictedAreaUnlocks(&users, "nadie", ""));
}

TEST_F(Users, RestrictedChecksAskOnlyWhenTheyMust)
{
    QStringList shown;
    bool answer = true;
    // The hook is shared by the whole program. The replacement refers to local variables, so the
    // saved one has to be back before the test returns.
    const TRestrictedAreaDialog saved = RestrictedAreaDialogHook();
    RestrictedAreaDialogHook() = [&](const QString& login, bool fixed) {
        shown << login + (fixed ? "/fijo" : "/libre");
        return answer;
    };
    Session().UserRestrictedAreaAccess = true;
    EXPECT_NO_THROW(CheckRestrictedAreaAccess());
    EXPECT_NO_THROW(CheckRestrictedModuleAccess("jefa"));
    EXPECT_EQ(shown, QStringList{"jefa/fijo"}); // the permitted user types his password again

    Session().UserRestrictedAreaAccess = false;
    EXPECT_NO_THROW(CheckRestrictedAreaAccess());
    // The user of the module lacks the permission, so the check ends with the message and shows no
    // dialog: no password could help him.
    EXPECT_EQ(ErrorOf([] { CheckRestrictedModuleAccess("luis"); }),
              "El usuario luis no tiene activado el permiso para acceder en areas restringidas");
    answer = false;
    // A dialog that is not confirmed ends the action with EAbort, and the code behind the check is
    // not reached.
    EXPECT_THROW(CheckRestrictedAreaAccess(), EAbort);
    Session().UserRestrictedAreaAccess = true;
    EXPECT_THROW(CheckRestrictedModuleAccess("jefa"), EAbort);
    // Four dialogs for six checks: the first area check, made with the permission, and the refusal
    // for luis add none. The area check leaves the login free, and the module check fixes it.
    EXPECT_EQ(shown, (QStringList{"jefa/fijo", "/libre", "/libre", "jefa/fijo"}));
    RestrictedAreaDialogHook() = saved;
}

TEST_F(Users, AuditTrailSaysThatThePasswordChangedButNotWhatItWas)
{
    AddGroup(QStringLiteral("Ventas"));
    CreateAuditComponent();
    AuditWriter()->SetConnection(conn.get());
    Session().AuditDataChanges = true;
    // The password is stored in plain text on purpose: if the trail copied the old value, its
    // words would be found below.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Password, Grupo) VALUES (9, 'Eva', 'clave-en-claro', 'Ventas')"));
    TdcUsuarios2 users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(9));
    users.Edit();
    users.SetNewPassword("Nueva#Clave1");
    users.Post();
    // The deletion comes after the change, when the record holds the hash, so the old plain text
    // and the new hash both have a chance to reach the trail.
    users.Delete();
    // The writer outlives the test and the connection does not, so it is detached before the
    // fixture ends.
    AuditWriter()->SetConnection(nullptr);
    const QString trail = Column("SELECT Comment FROM _Audit").join('\n');
    EXPECT_TRUE(trail.contains("Contraseña='***'")) << trail.toStdString();
    EXPECT_FALSE(trail.contains("clave")) << trail.toStdString();
    // The text of a stored hash names its method, so this word would show that a hash was written
    // to the trail.
    EXPECT_FALSE(trail.contains("argon")) << trail.toStdString();
}
