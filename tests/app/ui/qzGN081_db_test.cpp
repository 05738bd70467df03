// The user card and the plain users grid: the code proposed for a new
// user, the rows of an existing one, what saving does with the password,
// the rights of the logged-in user's own card, and a password typed into
// the grid.
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/ui/appProgram.h"
#include "app/ui/qzGN080.h"
#include "app/ui/qzGN081A.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModuls.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"

#include <QTemporaryDir>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Turns the outcome of f into text that a test can compare: the message of an EkxBase, or "<no
// error>" when f returns normally. An exception of another type passes through to the test.
QString ErrorOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EkxBase& e) {
        return e.Message();
    }
    return QStringLiteral("<no error>");
}

// Each test gets its own database, a fresh session and user 0 logged in. The cards and grids are
// made by class name through CreateModule and freed with FreeModule; results are then read back
// over conn, so that what is checked is what was stored and not what a window still holds.
class UserCard : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set first, so that settings looked up under the XDG folder land in the temporary
        // directory and not in the user's own.
        qputenv("XDG_CONFIG_HOME", config.path().toUtf8());
        Session() = TkxSession();
        RegisterLibraries(ProgramLibraries());
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
        // The group the tests' users belong to: a user's group must exist.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre, Descripcion) VALUES ('Ventas', 'Ventas')"));
        // CreateModule is given no connection, so the test database is offered to the windows as
        // the main one. This is a plain pointer: conn stays the owner.
        SetMainConnection(conn.get());
        LogIn(0);
        // Messages are collected and given their default answer, so no dialog waits for a click.
        // The former presenter is kept for TearDown.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    void TearDown() override
    {
        // The presenter's lambda holds this fixture, so it must go before the fixture does. The
        // main connection is cleared before conn.reset() destroys what it points to.
        SetMessagePresenter(m_presenter);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = TkxSession();
    }
    // Fills the session straight from the user's row, with no password check. It can be called
    // again in a test to change user, as LogIn(1) does after the administrator of SetUp.
    void LogIn(int id)
    {
        TdcUsuarios2 users(nullptr, conn.get());
        ASSERT_TRUE(users.SelectByPK(id));
        Session().CurrentUserNumber = id;
        Session().CurrentUserLogin = users.FieldByName("Login")->AsString();
        Session().CurrentUserGroup = users.FieldByName("Grupo")->AsString();
        LoadCurrentUser(&users);
    }
    TqzGN081A* NewCard() { return dynamic_cast<TqzGN081A*>(CreateModule(QStringLiteral("TqzGN081A"))); }
    // Changes the row in the card's sheet; the database sees the value when the test calls
    // Execute. Rows are found by name, so PrepareNew or LoadUser comes first.
    static void Set(TqzGN081A* card, const char* row, const Variant& value)
    {
        card->OptionSheet->NodeByName(QString::fromLatin1(row))->SetValue(value);
    }
    static Variant Get(TqzGN081A* card, const char* row) { return card->OptionSheet->NodeByName(QString::fromLatin1(row))->GetValue(); }
    // A new user posted through a card.
    void AddThroughCard(const QString& login, const QString& password)
    {
        TqzGN081A* card = NewCard();
        card->PrepareNew();
        Set(card, "Login", Variant(login));
        Set(card, "Grupo", Variant(QStringLiteral("Ventas")));
        card->AskNewPassword = [password](QString& p) {
            p = password;
            return true;
        };
        // With an empty password the dialog step is left out altogether, which makes a user
        // without a password.
        if (!password.isEmpty()) card->AskPassword();
        card->Execute();
        FreeModule(card);
    }
    QString Scalar(const QString& sql)
    {
        const QStringList rows = KxQueryRows(*conn, sql, true);
        return rows.isEmpty() ? QStringLiteral("<none>") : rows.first();
    }

    QTemporaryDir config;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    QStringList messages;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(UserCard, ANewUsersCodeIsTheHighestPlusOneAndTheCardsChoicesAreSaved)
{
    // Must be set before PrepareNew, which proposes the session's centre for the new user.
    Session().CurrentCentre = QStringLiteral("Norte");
    TqzGN081A* card = NewCard();
    card->PrepareNew();
    EXPECT_EQ(Get(card, "ID").ToInt(), 1); // the administrator is 0
    EXPECT_EQ(Get(card, "Centro").ToString(), QStringLiteral("Norte"));
    EXPECT_TRUE(Get(card, "CaducaPassword").ToBool());
    EXPECT_EQ(Get(card, "EmailGestorCorreo").ToInt(), 0);
    Set(card, "Login", Variant(QStringLiteral("rosa")));
    Set(card, "Nombre", Variant(QStringLiteral("Rosa Vidal")));
    Set(card, "Grupo", Variant(QStringLiteral("Ventas")));
    Set(card, "PermisoBorrar", Variant(false));
    Set(card, "AccesoAreasRestingidas", Variant(true));
    Set(card, "PermisoProductos", Variant(1));
    Set(card, "Vendedor", Variant(QStringLiteral("V1")));
    Set(card, "CRMClientes", Variant(1));
    Set(card, "EmailGestorCorreo", Variant(1));
    card->Execute();
    FreeModule(card);
    // The columns come joined by "|". The text ends in "1|" because CaducaPassword is 1 and
    // Password, the last column, is an empty string: this test never asks for one.
    EXPECT_EQ(KxQueryRows(*conn, "SELECT Login, Nombre, Grupo, Centro, PermisoBorrar, AccesoAreasRestingidas, PermisoProductos, "
                                 "Vendedor, CaducaPassword, Password FROM Usuarios WHERE ID = 1",
                          true),
              QStringList{"rosa|Rosa Vidal|Ventas|Norte|0|1|1|V1|1|"});
    // These options share one text column as Name=Value pairs. CRMActividades was not touched on
    // the card and still appears, with 0.
    const QString parameters = Scalar("SELECT Parametros FROM Usuarios WHERE ID = 1");
    EXPECT_TRUE(parameters.contains(QStringLiteral("CRMClientes=1"))) << parameters.toStdString();
    EXPECT_TRUE(parameters.contains(QStringLiteral("EmailGestorCorreo=1"))) << parameters.toStdString();
    EXPECT_TRUE(parameters.contains(QStringLiteral("CRMActividades=0"))) << parameters.toStdString();
}

TEST_F(UserCard, TheCodeFollowsTheHighestEvenWithGapsAndAnUnknownUserIsNotFound)
{
    // The codes in use are now 0 and 40, so the next is 40 + 1 = 41; the free codes from 1 to 39
    // are not filled.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Grupo) VALUES (40, 'x', 'Ventas')"));
    TqzGN081A* card = NewCard();
    card->PrepareNew();
    EXPECT_EQ(Get(card, "ID").ToInt(), 41);
    FreeModule(card);
    card = NewCard();
    EXPECT_THROW(card->LoadUser(77), EkxBase);
    FreeModule(card);
}

TEST_F(UserCard, AKeyTypedOnThePasswordRowGoesThroughThePasswordDialog)
{
    // On the sheet itself (0) and on its in-place editor (1) alike.
    for (int t : {0, 1}) {
        SCOPED_TRACE(t);
        TqzGN081A* card = NewCard();
        card->PrepareNew();
        // Both passes save into the same database, so each needs a login of its own: teclea0, then
        // teclea1.
        Set(card, "Login", Variant(QStringLiteral("teclea%1").arg(t)));
        Set(card, "Grupo", Variant(QStringLiteral("Ventas")));
        int asked = 0;
        card->AskNewPassword = [&asked](QString& p) {
            ++asked;
            p = QStringLiteral("Marea#Alta-55");
            return true;
        };
        TkxCustomDataSheet* sheet = card->OptionSheet;
        // Down the rows to the password's, as the user goes.
        for (int row = 0; row < sheet->RowCount() && (!sheet->CurrentNode() || sheet->CurrentNode()->Name() != QLatin1String("Password")); ++row)
            QTest::keyClick(sheet, Qt::Key_Down);
        ASSERT_EQ(sheet->CurrentNode()->Name(), QStringLiteral("Password"));
        // value(0) gives null when the sheet has no line edit, which the next ASSERT reports
        // before the key is sent.
        QWidget* target = t == 0 ? static_cast<QWidget*>(sheet) : sheet->findChildren<QLineEdit*>().value(0);
        ASSERT_NE(target, nullptr);
        // The typed letter just opens the dialog, once; the password is what the hook returns, and
        // the row shows a mask in its place.
        QTest::keyClick(target, Qt::Key_M);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(Get(card, "Password").ToString(), QStringLiteral("************"));
        card->Execute();
        // Read while the card lives, since dcUsuarios is reached through it.
        const int id = card->dcUsuarios->FieldByName("ID")->AsInteger();
        FreeModule(card);
        TdcUsuarios2 users(nullptr, conn.get());
        ASSERT_TRUE(users.SelectByPK(id));
        EXPECT_TRUE(users.PasswordMatches(QStringLiteral("Marea#Alta-55")));
    }
}

TEST_F(UserCard, SavingWithoutTouchingThePasswordKeepsItAndItsDate)
{
    AddThroughCard(QStringLiteral("leo"), QStringLiteral("Cometa#Azul-88"));
    const QString stamp = Scalar("SELECT UltimoCambioPassword FROM Usuarios WHERE ID = 1");
    const QString hash = Scalar("SELECT Password FROM Usuarios WHERE ID = 1");
    EXPECT_NE(stamp, QStringLiteral("<null>"));
    EXPECT_TRUE(IsPasswordHash(hash));
    // The date is blanked behind the card's back. Comparing with the old stamp could miss a
    // rewrite within the same moment; a NULL that is still NULL afterwards proves the save left it
    // alone.
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET UltimoCambioPassword = NULL WHERE ID = 1"));

    TqzGN081A* card = NewCard();
    card->LoadUser(1);
    EXPECT_EQ(Get(card, "Login").ToString(), QStringLiteral("leo"));
    // The loaded card holds the mask, not the password, so saving must not take these asterisks
    // for a new one. The unchanged hash below shows that.
    EXPECT_EQ(Get(card, "Password").ToString(), QStringLiteral("************"));
    EXPECT_FALSE(card->IsNew());
    Set(card, "Nombre", Variant(QStringLiteral("Leo Martín")));
    card->Execute();
    FreeModule(card);
    EXPECT_EQ(Scalar("SELECT Nombre FROM Usuarios WHERE ID = 1"), QStringLiteral("Leo Martín"));
    EXPECT_EQ(Scalar("SELECT Password FROM Usuarios WHERE ID = 1"), hash);
    EXPECT_EQ(Scalar("SELECT UltimoCambioPassword FROM Usuarios WHERE ID = 1"), QStringLiteral("<null>"));
}

TEST_F(UserCard, ARemovedPasswordFollowedByANewOneKeepsTheNewOne)
{
    AddThroughCard(QStringLiteral("leo"), QStringLiteral("Cometa#Azul-88"));
    const struct {
        QStringList typed; // in turn; an empty one removes the password
        const char* works; // the password that opens afterwards, or none
    } cases[] = {
        {{QString()}, nullptr},
        {{QString(), QStringLiteral("Nube#Roja-77")}, "Nube#Roja-77"},
    };
    // The cases build on each other. The first removes leo's password; the second starts from that
    // user without one, removes again and then types a new one in the same card, and the last
    // answer has to win.
    for (const auto& c : cases) {
        TqzGN081A* card = NewCard();
        card->LoadUser(1);
        for (const QString& t : c.typed) {
            card->AskNewPassword = [t](QString& p) {
                p = t;
                return true;
            };
            card->AskPassword();
        }
        card->Execute();
        FreeModule(card);
        TdcUsuarios2 users(nullptr, conn.get());
        ASSERT_TRUE(users.SelectByPK(1));
        if (c.works) {
            EXPECT_TRUE(users.PasswordMatches(QString::fromUtf8(c.works)));
            // The date follows the password: set when a new one is saved, NULL once it is removed.
            EXPECT_FALSE(users.FieldByName("UltimoCambioPassword")->IsNull());
        } else {
            EXPECT_TRUE(users.FieldByName("Password")->AsString().isEmpty());
            EXPECT_TRUE(users.FieldByName("UltimoCambioPassword")->IsNull());
        }
    }
}

TEST_F(UserCard, TheLoggedInUsersOwnCardChangesHisRightsAtOnce)
{
    EXPECT_TRUE(Session().UserRestrictedAreaAccess); // the first administrator has it
    TqzGN081A* card = NewCard();
    card->LoadUser(0);
    Set(card, "AccesoAreasRestingidas", Variant(false));
    // User 0 is also the one in the session, so saving must update the session's right with no new
    // LogIn.
    card->Execute();
    FreeModule(card);
    EXPECT_FALSE(Session().UserRestrictedAreaAccess);
}

TEST_F(UserCard, TheWindowsAreForAdministratorsOnly)
{
    // leo gets code 1 and belongs to Ventas, so LogIn(1) leaves the administrator's rights behind.
    AddThroughCard(QStringLiteral("leo"), QString());
    LogIn(1);
    ASSERT_FALSE(IsAdministrator());
    for (const char* name : {"TqzGN080", "TqzGN081", "TqzGN081A", "TqzGN085", "TqzGN086"})
        EXPECT_EQ(ErrorOf([&] { CreateModule(QString::fromLatin1(name)); }), kxNoPermissionMessage) << name;
}

TEST_F(UserCard, APasswordTypedIntoThePlainGridIsStoredAsItsHash)
{
    AddThroughCard(QStringLiteral("leo"), QString());
    auto* grid = dynamic_cast<TqzGN080*>(CreateModule(QStringLiteral("TqzGN080")));
    ASSERT_NE(grid, nullptr);
    grid->OpenData();
    // Edit works on the current record, so the grid must stand on leo first.
    ASSERT_TRUE(grid->dcUsuarios->Query()->Locate(QStringLiteral("ID"), Variant(1)));
    grid->dcUsuarios->Edit();
    // SetText takes the path of typed text. The mask shows before Post, and after it the table
    // holds a hash with no part of the typed word.
    grid->dcUsuarios->FieldByName("Password")->SetText(QStringLiteral("Marea#Alta-55"));
    EXPECT_EQ(grid->dcUsuarios->FieldByName("Password")->DisplayText(), QStringLiteral("************"));
    grid->dcUsuarios->Post();
    FreeModule(grid);
    const QString stored = Scalar("SELECT Password FROM Usuarios WHERE ID = 1");
    EXPECT_TRUE(IsPasswordHash(stored));
    EXPECT_FALSE(stored.contains(QStringLiteral("Marea")));
    TdcUsuarios users(nullptr, conn.get());
    ASSERT_TRUE(users.SelectByPK(1));
    EXPECT_TRUE(users.PasswordMatches(QStringLiteral("Marea#Alta-55")));
}

} // namespace
