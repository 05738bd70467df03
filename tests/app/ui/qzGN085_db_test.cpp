// The administration of users and rights from its windows, end to end: an
// administrator creates a user in the users list, puts him in a group,
// takes one module and one company from the group in the rights editor and
// the company access window; that user then cannot open them, neither from
// the menu nor through the data classes; the audit trail holds the
// changes. Screenshots of the rights editor and of the company access
// window are saved in the build folder.
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/qzLogin.h"
#include "app/ui/appProgram.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/kxMenuAccess.h"
#include "app/ui/qzGN081.h"
#include "app/ui/qzGN081A.h"
#include "app/ui/qzGN085.h"
#include "app/ui/qzGN086.h"
#include "app/ui/qzMainForm.h"
#include "app/ui/mainFormTestSupport.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDSheet.h"
#include "framework/windows/kxModuls.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestConnection.h"
#include "support/kxTestDb.h"
#include "support/kxTestSecrets.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Prepares two companies and a group with two module rights, but logs nobody in. The long test
// enters through the main form's own login; the last one fills the session by hand. The windows'
// dialogs are replaced by hooks, and conn reads the tables directly to check what they saved.
class Administration : public ::testing::Test {
protected:
    void SetUp() override
    {
        KxPrepareProgram(config);
        // Stand-ins for the sales windows the program does not have yet.
        for (const QString& name : {QStringLiteral("TqzVE302"), QStringLiteral("TqzVE301")})
            if (!IsModuleClassRegistered(name)) RegisterModuleClass<TqzTstVentas>(name);
        // The question about saving changes gets a yes, compared by its exact text; without it the
        // rights editor's CloseQuery would get the default answer. All other messages get their
        // default and are collected.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return r.message == QStringLiteral("¿Desea guardar los cambios efectuados?") ? mrYes
                                                                                         : DefaultAnswer(r.buttons, r.defaultButton);
        });
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'PRIMERA')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'SEGUNDA')"));
        // Switched on before any window makes a change, because the test reads those changes back
        // from _Audit.
        conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET AuditDataChanges = 1"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('Ventas')"));
        // The group starts with both sales windows.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'VE302', 1)"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'VE301', 1)"));
    }
    void TearDown() override
    {
        // The presenter captures this fixture and goes first. Session, modules and active company
        // are shared by the whole process, so each is reset for the next test, and the connection
        // is dropped last.
        SetMessagePresenter(m_presenter);
        Session() = TkxSession();
        ModulesCollection().Clear();
        masters::RegistroEmpresaActiva() = masters::TqzRegistroEmpresaActiva();
        conn.reset();
    }
    // Builds a main form that can run without a person: AutoStart is off so that the caller can
    // set LoginDialog and then call Start itself. The settings are pointed at the test database
    // after Create and before that Start.
    std::unique_ptr<TqzMainForm> NewForm()
    {
        auto form = std::make_unique<TqzMainForm>();
        form->AutoStart = false;
        form->CreateFirstCompany = KxAcceptFirstCompany;
        form->Terminate = [] {};
        form->ChooseCompany = [] { return -1; };
        form->Create({});
        KxPointSettingsAtTestDatabase(db);
        form->resize(1100, 720);
        return form;
    }
    static TLoginDialog Login(const QString& user, const QString& password)
    {
        // The answer is given once; a second request returns false, as if cancelled, so a refused
        // login ends and does not repeat. The flag is shared because the function object may be
        // copied.
        auto used = std::make_shared<bool>(false);
        return [=](QString& u, QString& p) {
            if (*used) return false;
            *used = true;
            u = user;
            p = password;
            return true;
        };
    }
    QStringList Column(const QString& sql) { return KxQueryRows(*conn, sql); }
    static QImage SaveShot(QWidget* w, const char* name)
    {
        // Lets pending layout and painting finish, so that the picture shows the window's current
        // state.
        QApplication::processEvents();
        const QImage shot = KxCheckedShot(w);
        EXPECT_TRUE(shot.save(KxTestFilePath(QString::fromLatin1(name)), "PNG"));
        return shot;
    }
    static void Flush()
    {
        // Deferred deletes are sent explicitly, as processEvents alone does not run them when no
        // event loop is active. Closed windows are thus really gone before the test goes on.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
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

TEST_F(Administration, AUserPutInAGroupCannotOpenTheModuleAndCompanyTakenFromIt)
{
    // Lives outside the block because the audit check needs it after the administrator's form is
    // gone.
    int newId = 0;
    {
        auto form = NewForm();
        // The administrator enters with an empty password; the AskNewPassword hook supplies one
        // when the form asks for it.
        form->LoginDialog = Login(QStringLiteral("Admin"), QString());
        form->AskNewPassword = [](TdcUsuarios2*, const QString&, QString& chosen) {
            chosen = QStringLiteral("Primera#Clave-2024");
            return true;
        };
        form->show();
        form->Start();
        ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
        ASSERT_TRUE(IsAdministrator());

        // The users list: a new user through his card.
        auto* users = dynamic_cast<TqzGN081*>(OpenModule(QStringLiteral("TqzGN081")));
        ASSERT_NE(users, nullptr);
        QApplication::processEvents();
        // Takes the place of showing the card and runs inside NewUser, so it must be set before
        // that call. It does what the user would do, up to saving.
        users->ShowCard = [&](TqzGN081A* card) {
            EXPECT_TRUE(card->IsNew());
            newId = card->OptionSheet->NodeByName("ID")->GetValue().ToInt();
            card->OptionSheet->NodeByName("Login")->SetValue(Variant(QStringLiteral("marta")));
            card->OptionSheet->NodeByName("Nombre")->SetValue(Variant(QStringLiteral("Marta Gil")));
            card->OptionSheet->NodeByName("Grupo")->SetValue(Variant(QStringLiteral("Ventas")));
            card->AskNewPassword = [](QString& p) {
                p = QStringLiteral("Zafiro#Lento-2026");
                return true;
            };
            card->AskPassword();
            EXPECT_EQ(card->OptionSheet->NodeByName("Password")->GetValue().ToString(), QStringLiteral("************"));
            card->Execute();
        };
        users->NewUser();
        EXPECT_EQ(newId, 1); // the first administrator is 0
        // After the card is saved, the list already stands on the new record.
        EXPECT_EQ(users->dcUsuarios->FieldByName("Login")->AsString(), QStringLiteral("marta"));

        // The groups window: VE301 taken from the group, company 2 denied.
        auto* groups = dynamic_cast<TqzGN085*>(OpenModule(QStringLiteral("TqzGN085")));
        ASSERT_NE(groups, nullptr);
        QApplication::processEvents();
        // Both editors work on the group where this list stands, so Locate decides whose rights
        // are changed.
        ASSERT_TRUE(groups->dcGrupos->Query()->Locate(QStringLiteral("Nombre"), Variant(QStringLiteral("Ventas"))));
        EXPECT_EQ(groups->dcGrupos->FieldByName("Nombre")->AsString(), QStringLiteral("Ventas"));
        EXPECT_EQ(groups->dcGrupos->FieldByName("CALPermisos")->AsString(), QStringLiteral("Permisos"));
        bool editorShown = false;
        // Runs inside EditModuleAccess. editorShown is checked afterwards, since the expectations
        // in here would be skipped without a sound if the hook were never called. A failed ASSERT
        // leaves just this lambda.
        groups->ShowModuleEditor = [&](TMenuAccess* editor) {
            editorShown = true;
            EXPECT_EQ(editor->Title(), QStringLiteral("Permisos de Acceso para: Ventas"));
            editor->ChooseArea(editor->AreaCaptions().indexOf(QStringLiteral("Ventas")));
            // indexOf gives -1 for a missing caption, so the index is checked before the sub-area
            // is opened with it.
            const int albaranes = editor->SubAreaCaptions().indexOf(QStringLiteral("Albaranes"));
            ASSERT_GE(albaranes, 0);
            EXPECT_TRUE(editor->SubAreaTicked(albaranes));
            editor->OpenSubArea(albaranes);
            const int buscar = editor->ModuleCaptions().indexOf(QStringLiteral("Buscar"));
            const int entrar = editor->ModuleCaptions().indexOf(QStringLiteral("Entrar"));
            EXPECT_TRUE(editor->ModuleTicked(buscar));
            EXPECT_TRUE(editor->ModuleTicked(entrar));
            // "Buscar" stands for VE301 and "Entrar" for VE302. The group starts with both, so
            // unticking the first must leave VE302 as its single row.
            editor->FlipModule(buscar);
            EXPECT_FALSE(editor->ModuleTicked(buscar));
            editor->show();
            editor->resize(std::max(editor->width(), 900), std::max(editor->height(), 480));
            const QImage shot = SaveShot(editor, "VURaru_permisos.png");
            // The module list shows its captions; the tick of "Entrar" is
            // drawn, the box of "Buscar" left empty.
            const int imprimir = editor->ModuleCaptions().indexOf(QStringLiteral("Imprimir"));
            auto* modules = editor->findChild<QTableWidget*>(QStringLiteral("gridModules"));
            ASSERT_NE(modules, nullptr);
            EXPECT_EQ(KxCellsShownProblems(shot, editor, modules, {buscar, imprimir}, {1}).toStdString(), "");
            // visualRect counts from the table's viewport while the picture covers the whole
            // editor, so cell positions are shifted by the viewport's place in it.
            const QPoint list = KxRectIn(modules->viewport(), editor).topLeft();
            const auto tick = [&](int row) {
                return KxDarkPixels(shot, modules->visualRect(modules->model()->index(row, 0)).translated(list), 1);
            };
            // Compares the dark pixels of the two check cells in the same picture; the margin of 5
            // keeps a small drawing difference from passing as a tick.
            EXPECT_GT(tick(entrar), tick(buscar) + 5);
            // Closing asks whether to save, and the yes from SetUp's presenter is what sends the
            // change to the table read below.
            EXPECT_TRUE(editor->CloseQuery());
        };
        groups->EditModuleAccess();
        EXPECT_TRUE(editorShown);
        EXPECT_EQ(Column("SELECT Modulo FROM UsuariosGruposPermisos WHERE Grupo = 'Ventas'"), QStringList{"VE302"});

        groups->ShowCompanyAccess = [&](TqzGN086* window) {
            EXPECT_EQ(window->Title(), QStringLiteral("Acceso a Empresas - Ventas"));
            // Both companies start ticked because the group has no rows in UsuariosGruposEmpresa:
            // that table lists the denied companies. Unticking 2 therefore adds a row, and the
            // query below finds "2".
            EXPECT_TRUE(window->OptionSheet->NodeByName("ID_1")->GetValue().ToBool());
            EXPECT_TRUE(window->OptionSheet->NodeByName("ID_2")->GetValue().ToBool());
            EXPECT_EQ(window->OptionSheet->NodeByName("ID_2")->Caption(), QStringLiteral("2 - SEGUNDA"));
            window->OptionSheet->NodeByName("ID_2")->SetValue(Variant(false));
            window->show();
            const QImage shot = SaveShot(window, "VURaru_acceso_empresas.png");
            // The row of company 2 shows its caption inside the sheet, the
            // buttons show whole with their captions.
            const int row = window->OptionSheet->GridRowOf(window->OptionSheet->NodeByName("ID_2"));
            const QRect sheet = KxRectIn(window->OptionSheet->viewport(), window);
            // CaptionRect is relative to the sheet as well, so it is moved to window coordinates
            // before the picture is measured.
            const QRect caption = window->OptionSheet->CaptionRect(row).translated(sheet.topLeft());
            EXPECT_TRUE(sheet.contains(caption));
            EXPECT_GT(KxDarkPixels(shot, caption, 1), 10);
            EXPECT_EQ(KxControlsShownProblems(shot, window, {window->btnOk, window->btnCancel}).toStdString(), "");
            window->Execute();
        };
        groups->EditCompanyAccess();
        EXPECT_EQ(Column("SELECT Empresa FROM UsuariosGruposEmpresa WHERE Grupo = 'Ventas'"), QStringList{"2"});

        // The administrators' group never reaches either editor.
        messages.clear();
        // These also replace the earlier hooks, so opening either editor for this group fails the
        // test.
        groups->ShowModuleEditor = [](TMenuAccess*) { ADD_FAILURE() << "editor opened for admin"; };
        groups->ShowCompanyAccess = [](TqzGN086*) { ADD_FAILURE() << "companies opened for admin"; };
        ASSERT_TRUE(groups->dcGrupos->Query()->Locate(QStringLiteral("Nombre"), Variant(QStringLiteral("Admin"))));
        EXPECT_EQ(groups->dcGrupos->FieldByName("CALPermisos")->AsString(), QStringLiteral("Todos"));
        groups->EditModuleAccess();
        groups->EditCompanyAccess();
        ASSERT_EQ(messages.size(), 2);
        EXPECT_TRUE(messages[0].startsWith(QStringLiteral("No es posible modificar los permisos del grupo \"admin\"")));
        EXPECT_TRUE(messages[1].endsWith(QStringLiteral("todas las Empresas")));
        // The form closes and its deferred deletes run before it goes out of scope, so the second
        // login starts with none of its windows left.
        form->close();
        Flush();
    }

    // The audit trail has the changes.
    EXPECT_EQ(Column(QStringLiteral("SELECT Action FROM _Audit WHERE TableName = 'Usuarios' AND KeyId = '%1'").arg(newId)),
              QStringList{"0"});
    EXPECT_EQ(Column("SELECT Action FROM _Audit WHERE TableName = 'UsuariosGruposPermisos' AND KeyId = 'Ventas;VE301'"),
              QStringList{"2"});
    EXPECT_EQ(Column("SELECT Action FROM _Audit WHERE TableName = 'UsuariosGruposEmpresa' AND KeyId = 'Ventas;2'"),
              QStringList{"0"});

    // The new user logs in.
    Session() = TkxSession();
    ModulesCollection().Clear();
    messages.clear();
    auto form = NewForm();
    form->LoginDialog = Login(QStringLiteral("marta"), QStringLiteral("Zafiro#Lento-2026"));
    form->show();
    form->Start();
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    EXPECT_EQ(CurrentUserLogin(), QStringLiteral("marta"));
    EXPECT_EQ(CurrentCompany(), 1);
    // From the menu: VE302 runs, VE301 is greyed and does not open.
    TMainMenuForm* menu = form->MainMenu();
    ASSERT_NE(menu, nullptr);
    menu->OpenArea(menu->AreaCaptions().indexOf(QStringLiteral("Ventas")));
    menu->OpenSubArea(menu->SubAreaCaptions().indexOf(QStringLiteral("Albaranes")));
    const int entrar = menu->ModuleCaptions().indexOf(QStringLiteral("Entrar"));
    const int buscar = menu->ModuleCaptions().indexOf(QStringLiteral("Buscar"));
    EXPECT_FALSE(menu->GreyedModules().contains(entrar));
    EXPECT_TRUE(menu->GreyedModules().contains(buscar));
    // Windows are counted, so a refused module shows as no change and the permitted one as exactly
    // one more.
    const int before = form->MdiArea()->subWindowList().size();
    menu->RunModule(buscar);
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), before);
    menu->RunModule(entrar);
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), before + 1);
    // Through the classes: the window factory and the rights of the data.
    EXPECT_THROW(OpenModule(QStringLiteral("TqzVE301")), EStop);
    EXPECT_FALSE(CanOpenCompany(*form->Connection(), 2));
    EXPECT_TRUE(CanOpenCompany(*form->Connection(), 1));
    // The data layer answers with the refusal text, here for an edit in company 2.
    EXPECT_EQ(DataActionRefusal(TkxDataAction::Edit, nullptr, 2), kxNoPermissionMessage);
    // Company 2 does not open.
    EXPECT_FALSE(form->SetCompany(2));
    EXPECT_TRUE(messages.contains(QStringLiteral("No Tiene permisos para acceder a esta empresa")));
    // Nor do the administration's windows, and their data refuses her.
    EXPECT_THROW(CreateModule(QStringLiteral("TqzGN085")), EkxBase);
    EXPECT_THROW(CreateModule(QStringLiteral("TqzGN081")), EkxBase);
    // An empty list would lift every denial of her group. The call must throw, and the query after
    // it shows that the row for company 2 is still there.
    EXPECT_THROW(SaveGroupDeniedCompanies(*form->Connection(), QStringLiteral("Ventas"), {}), EkxException);
    EXPECT_EQ(Column("SELECT Empresa FROM UsuariosGruposEmpresa WHERE Grupo = 'Ventas'"), QStringList{"2"});
    form->close();
    Flush();
}

// The company window alone, for an administrator working in company 1.
TEST_F(Administration, EveryCompanyTickedLeavesNoRowsAndANewCompanyIsOpenToTheGroup)
{
    // No main form runs here, so the connection and the administrator's identity are set by hand
    // before a window is created.
    SetMainConnection(conn.get());
    Session().CurrentUserNumber = 0;
    Session().CurrentUserGroup = QStringLiteral("Admin");
    Session().UserLoggedIn = true;
    conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 2)"));
    // A fresh window each time, so its ticks come from the table and not from an earlier edit. The
    // caller frees it.
    auto open = [&] {
        auto* w = dynamic_cast<TqzGN086*>(CreateModule(QStringLiteral("TqzGN086")));
        w->LoadGroup(QStringLiteral("Ventas"));
        return w;
    };
    TqzGN086* w = open();
    EXPECT_FALSE(w->OptionSheet->NodeByName("ID_2")->GetValue().ToBool());
    // Ticking the denied company deletes its row, and with nothing denied the table is left empty.
    w->OptionSheet->NodeByName("ID_2")->SetValue(Variant(true));
    w->Execute();
    FreeModule(w);
    EXPECT_TRUE(Column("SELECT Empresa FROM UsuariosGruposEmpresa").isEmpty());

    // Company 3 is added after the group was saved. It has no row, so it shows ticked; unticking 1
    // then stores just "1" and writes nothing for 2 or 3.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (3, 'TERCERA')"));
    w = open();
    EXPECT_TRUE(w->OptionSheet->NodeByName("ID_3")->GetValue().ToBool());
    w->OptionSheet->NodeByName("ID_1")->SetValue(Variant(false));
    w->Execute();
    FreeModule(w);
    EXPECT_EQ(Column("SELECT Empresa FROM UsuariosGruposEmpresa WHERE Grupo = 'Ventas'"), QStringList{"1"});
    // TearDown does not clear the main connection in this fixture, so it is done here, before conn
    // is destroyed.
    SetMainConnection(nullptr);
}

} // namespace
