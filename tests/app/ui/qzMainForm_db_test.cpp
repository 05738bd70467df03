// The program's start on a database: the first start of a new database
// (forced new password of the first administrator, the first company, the
// main menu), a window opened from the menu and refused without the
// right, failed logins that lock an account across a restart, the profile
// named on the command line, the service mode and the administrators'
// open-by-name action. Screenshots of the login form and of the main menu
// are saved in the build folder.
#include "app/kxBDScript.h"
#include "app/kxDlgAvancedUser.h"
#include "app/ui/kxCreateBD.h"
#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/kxNotifications.h"
#include "app/qzLogin.h"
#include "app/ui/appProgram.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/qzMainForm.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/usersFixture.h"
#include "app/ui/qzSplash.h"
#include "framework/windows/kxDlgs.h"
#include "masters/ui/qzGN901B.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxApplication.h"
#include "framework/windows/kxGrids.h"
#include "framework/windows/kxModulGrid.h"
#include "framework/windows/kxModuls.h"
#include "framework/data/kxClock.h"
#include "framework/data/kxDCForms.h"
#include "stock/ui/qzPR903.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "support/kxTestDb.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"
#include "support/ui/kxTestShots.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QPointer>
#include <QApplication>
#include <QCloseEvent>
#include <QToolBar>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace app;

// (The widget application of this test program is made in
// kxDlgAvancedUserForm_db_test.cpp.)

namespace {

class MainForm : public ::testing::Test {
protected:
    void SetUp() override
    {
        KxPrepareProgram(config);
        // Stand-ins for the sales windows the program does not have yet.
        for (const QString& name : {QStringLiteral("TqzVE302"), QStringLiteral("TqzVE301")})
            if (!IsModuleClassRegistered(name)) RegisterModuleClass<TqzTstVentas>(name);
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
    }
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        SetErrorLogFile(QString());
        Session() = TkxSession();
        ModulesCollection().Clear();
        masters::RegistroEmpresaActiva() = masters::TqzRegistroEmpresaActiva();
    }

    // A main window on the test database, created with the command line.
    std::unique_ptr<TqzMainForm> NewForm(const QStringList& parameters = {})
    {
        auto form = std::make_unique<TqzMainForm>();
        form->AutoStart = false;
        form->CreateFirstCompany = KxAcceptFirstCompany;
        form->Terminate = [this] { ++terminated; };
        form->ChooseCompany = [this] {
            ++choosers;
            return -1;
        };
        form->Create(parameters);
        KxPointSettingsAtTestDatabase(db);
        return form;
    }
    // Answers the login forms with these logins and passwords in turn;
    // cancels when they run out.
    TLoginDialog Answers(QList<QPair<QString, QString>> answers)
    {
        return [this, answers](QString& user, QString& password) mutable {
            ++forms;
            if (answers.isEmpty()) return false;
            user = answers.first().first;
            password = answers.first().second;
            answers.removeFirst();
            return true;
        };
    }
    // Prepares the database as the first start does and adds a user of the
    // group Ventas with the right to VE302.
    void AddSalesUser()
    {
        auto conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (1, 'EMPRESA 1')"));
        // The group comes first: a user's group must exist.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGrupos (Nombre) VALUES ('Ventas')"));
        TdcUsuarios2 users(nullptr, conn.get());
        users.AppendRecord();
        users.FieldByName("ID")->SetAsInteger(7);
        users.FieldByName("Login")->SetAsString(QStringLiteral("ana"));
        users.FieldByName("Grupo")->SetAsString(QStringLiteral("Ventas"));
        users.SetNewPassword(QStringLiteral("Secreta-2024"));
        users.Post();
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'VE302', 1)"));
    }
    // The service user (9, group Ventas), password "Clave-Servicio-1".
    void AddServiceUser()
    {
        auto conn = KxConnectTestDatabase(db);
        // An Argon2 hash string holds no quote.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Login, Grupo, Password) VALUES (9, 'Servicio', 'Ventas', '%1')")
                                .arg(HashPassword(QStringLiteral("Clave-Servicio-1"))));
    }
    QString Scalar(const QString& sql)
    {
        auto conn = KxConnectTestDatabase(db);
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        return q.IsEmpty() ? QStringLiteral("<none>") : q.Fields()[0]->AsString();
    }
    // Starts the program in a shown main window of the screenshots' size.
    static void StartShown(TqzMainForm& form)
    {
        form.show();
        form.setWindowState(Qt::WindowNoState);
        form.resize(1100, 720);
        form.Start();
    }
    static QImage SaveShot(QWidget* w, const char* name)
    {
        QCoreApplication::processEvents();
        const QImage shot = KxCheckedShot(w);
        EXPECT_TRUE(shot.save(KxTestFilePath(QString::fromLatin1(name)), "PNG"));
        return shot;
    }

    QTemporaryDir config;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    TkxTestDatabase db;
    QStringList messages;
    int forms = 0;
    int terminated = 0;
    int choosers = 0;

private:
    TkxMessagePresenter m_presenter;
};

TEST_F(MainForm, FirstStartChangesTheAdministratorsPasswordOpensTheFirstCompanyAndShowsTheMenu)
{
    auto form = NewForm();
    form->LoginDialog = Answers({{QStringLiteral("Admin"), QString()}});
    int asked = 0;
    form->AskNewPassword = [&](TdcUsuarios2*, const QString& old, QString& chosen) {
        ++asked;
        EXPECT_TRUE(old.isEmpty());
        chosen = QStringLiteral("Primera#Clave-2024");
        return true;
    };
    StartShown(*form);
    EXPECT_EQ(terminated, 0) << messages.join(u'|').toStdString();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(form->Connected());
    EXPECT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZEV sql  -  1   EMPRESA 1"));
    ASSERT_NE(form->MainMenu(), nullptr);
    EXPECT_TRUE(form->MainMenu()->SubWindow()->isVisible());
    EXPECT_EQ(form->MainMenu()->AreaCount(), 15);
    EXPECT_EQ(form->MainMenu()->CompanyCaption(), QStringLiteral("1. EMPRESA 1"));
    // The new password holds at the next login.
    EXPECT_EQ(CheckUserLogin(*form->Connection(), QStringLiteral("admin"), QStringLiteral("Primera#Clave-2024")),
              TLoginResult::Accepted);
    // The audit trail has the login and the company opened.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM _Audit WHERE TableName = 'Login'")), QStringLiteral("2"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM _Audit WHERE Action = 1 AND Company = 1")), QStringLiteral("1"));

    form->MainMenu()->OpenArea(form->MainMenu()->AreaCaptions().indexOf(QStringLiteral("Ventas")));
    form->MainMenu()->OpenSubArea(form->MainMenu()->SubAreaCaptions().indexOf(QStringLiteral("Albaranes")));
    const QImage shot = SaveShot(form.get(), "VURaru_menu.png");
    // The areas, the sub-areas of Ventas and the modules of Albaranes show
    // whole with their captions.
    TMainMenuForm* menu = form->MainMenu();
    EXPECT_EQ(KxControlsShownProblems(shot, form.get(),
                                      {menu->findChild<QWidget*>(QStringLiteral("gridAreas")),
                                       menu->findChild<QWidget*>(QStringLiteral("gridSubAreas")),
                                       menu->findChild<QWidget*>(QStringLiteral("gridModuls"))}).toStdString(), "");
    form->close();
}

// A new database as a new user meets it: the first start loads the basic
// tables the program ships and makes company 1 in the company editor, which
// seeds it; the windows of the masters show them. A start whose editor
// made no company ends, and the next start asks for it again.
TEST_F(MainForm, ANewDatabaseGetsItsBasicTablesAndItsFirstCompanyFromTheCompanyEditor)
{
    SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
    // The restricted masters' windows ask for the password again: given.
    RestrictedAreaDialogHook() = [](const QString&, bool) { return true; };
    struct Restore {
        ~Restore()
        {
            SetProgramDataFolder(QString());
            RestrictedAreaDialogHook() = {};
        }
    } restore;
    {
        // The editor closes without a company: the program ends there.
        auto form = NewForm();
        int editors = 0;
        form->CreateFirstCompany = [&](TkxConnection&) {
            ++editors;
            return false;
        };
        form->LoginDialog = Answers({{QStringLiteral("Admin"), QString()}});
        form->Start();
        EXPECT_EQ(editors, 1);
        EXPECT_EQ(forms, 0); // no login
        EXPECT_FALSE(form->Connected());
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Empresa")), QStringLiteral("0"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM Paises")), QStringLiteral("249"));

    // The next start asks again; the editor's proposal is accepted.
    messages.clear();
    auto form = NewForm();
    int editors = 0;
    form->CreateFirstCompany = [&](TkxConnection& connection) {
        ++editors;
        return KxAcceptFirstCompany(connection);
    };
    form->LoginDialog = Answers({{QStringLiteral("Admin"), QString()}});
    form->AskNewPassword = [](TdcUsuarios2*, const QString&, QString& chosen) {
        chosen = QStringLiteral("Primera#Clave-2024");
        return true;
    };
    StartShown(*form);
    EXPECT_EQ(editors, 1);
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZEV sql  -  1   EMPRESA 1"));
    // Seeded through the editor: the VAT and withholding types of company 1,
    // and, answering yes as Enter does, the chart the program ships.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TiposIVA WHERE Empresa = 1")), QStringLiteral("4"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TiposIRPF WHERE Empresa = 1")), QStringLiteral("4"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Titulo FROM ZEVCuentas WHERE Empresa = 1 AND Cuenta = '70000001'")),
              QStringLiteral("Ventas de mercaderías"));
    // The new database's entry models and report models.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ZEVModelosAsientoCab")), QStringLiteral("5"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM ZEVInformesCab")), QStringLiteral("2"));

    // Each master's window shows its rows: the grid's rows and a value.
    const struct {
        const char* code;
        int rows;
        const char* field;
        const char* value;
    } windows[] = {
        {"GN001", 249, "Descripcion", "España"},  // countries
        {"GN039", 52, "Estado", "Álava"},         // the provinces' postcodes
        {"GN009", 4, "Nombre", "Superreducido"},  // VAT types
        {"GN053", 4, "Codigo", "Agricola"},       // withholding types
        {"GN012", 0, nullptr, nullptr},           // currencies: the euro comes with its fractions
        {"GN031", 0, nullptr, nullptr},           // counters: made as the documents need them
    };
    for (const auto& w : windows) {
        SCOPED_TRACE(w.code);
        form->ExecuteCode(QString::fromLatin1(w.code));
        QApplication::processEvents();
        QMdiSubWindow* sub = form->MdiArea()->activeSubWindow();
        auto* grid = sub ? dynamic_cast<TkxModuleFormGrid*>(sub->widget()) : nullptr;
        ASSERT_NE(grid, nullptr) << messages.join(u'|').toStdString();
        TDataSet* data = grid->GetGridDataSet();
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(data->RecordCount(), w.rows);
        if (w.field) {
            QStringList values;
            for (data->First(); !data->Eof(); data->Next()) values << data->FieldByName(QString::fromLatin1(w.field))->AsString();
            EXPECT_TRUE(values.contains(QString::fromUtf8(w.value))) << values.mid(0, 5).join(u'|').toStdString();
            data->First();
        }
        const QImage shot = SaveShot(form.get(), (QByteArray("VURaru_nueva_") + w.code + ".png").constData());
        if (w.rows > 0) {
            EXPECT_EQ(KxCellsShownProblems(shot, form.get(), grid->Grid(), {0, 1}, {0}).toStdString(), "");
        }
        sub->close();
        QApplication::processEvents();
    }
    form->close();
}

TEST_F(MainForm, AWindowOpensFromTheMenuAndIsRefusedWithoutTheRight)
{
    AddSalesUser();
    auto form = NewForm();
    form->LoginDialog = Answers({{QStringLiteral("ana"), QStringLiteral("Secreta-2024")}});
    form->show();
    form->Start();
    ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
    TMainMenuForm* menu = form->MainMenu();
    ASSERT_NE(menu, nullptr);
    menu->OpenArea(menu->AreaCaptions().indexOf(QStringLiteral("Ventas")));
    const int albaranes = menu->SubAreaCaptions().indexOf(QStringLiteral("Albaranes"));
    menu->OpenSubArea(albaranes);
    ASSERT_TRUE(menu->ModulePanelShown());
    // "Entrar" (VE302) may be run, "Buscar" (VE301) is greyed.
    EXPECT_FALSE(menu->GreyedModules().contains(0));
    EXPECT_TRUE(menu->GreyedModules().contains(1));
    // A sub-area without any right is greyed and does not open.
    const int pedidos = menu->SubAreaCaptions().indexOf(QStringLiteral("Pedidos"));
    EXPECT_TRUE(menu->GreyedSubAreas().contains(pedidos));

    const int before = form->MdiArea()->subWindowList().size();
    menu->RunModule(0);
    ASSERT_EQ(form->MdiArea()->subWindowList().size(), before + 1);
    EXPECT_EQ(qobject_cast<TkxModuleForm*>(form->MdiArea()->subWindowList().last()->widget())->ClassName(),
              QStringLiteral("TqzVE302"));
    // From the menu an entry without access does nothing; the class-name
    // factory refuses the window itself.
    menu->RunModule(1);
    EXPECT_EQ(form->MdiArea()->subWindowList().size(), before + 1);
    try {
        OpenModule(QStringLiteral("TqzVE301"));
        ADD_FAILURE() << "VE301 opened without the right";
    } catch (const EStop& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Permiso Denegado para el Módulo: Buscar"))) << e.Message().toStdString();
    }
    // Opening a window by a typed class name is for administrators only
    // (were the name asked, the question is cancelled and the test fails).
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    poll.start(10);
    try {
        form->OpenByClassName(QStringLiteral("TqzVE301"));
        ADD_FAILURE() << "open by name allowed";
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No tiene permisos para realizar esta acción."));
    }
    form->close();
}

TEST_F(MainForm, FiveFailedLoginsLockTheAccountAcrossARestart)
{
    AddSalesUser();
    {
        auto form = NewForm();
        form->LoginDialog = Answers({{"ana", "mala1"}, {"ana", "mala2"}, {"ana", "mala3"}});
        form->Start();
        EXPECT_EQ(forms, 4);  // three refused, the fourth cancelled
        EXPECT_EQ(terminated, 1);
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Estatus FROM Usuarios WHERE ID = 7")), QStringLiteral("0"));
    messages.clear();
    forms = 0;
    {
        auto form = NewForm();
        form->LoginDialog = Answers({{"ana", "mala4"}, {"ana", "mala5"}});
        form->Start();
        EXPECT_EQ(forms, 2);
        EXPECT_EQ(terminated, 2);
        // The first form comes with the last login ("Admin"); once "ana" is
        // in it, her one attempt left is announced.
        EXPECT_EQ(messages, (QStringList{kOneAttemptLeft, kUserBlocked}));
    }
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Estatus FROM Usuarios WHERE ID = 7")), QStringLiteral("1"));
    messages.clear();
    {
        // The right password no longer lets the blocked user in.
        auto form = NewForm();
        form->LoginDialog = Answers({{"ana", "Secreta-2024"}});
        form->Start();
        EXPECT_EQ(terminated, 3);
        EXPECT_FALSE(form->CompanyOpen() && form->MainMenu());
        EXPECT_TRUE(messages.contains(QStringLiteral("Usuario Bloqueado: ana"))) << messages.join(u'|').toStdString();
    }
}

TEST_F(MainForm, TheProfileNamedOnTheCommandLineIsTheOneRead)
{
    TkxApplicationRegistry(ProfileKeyOf(QStringLiteral("Y"))).WriteString(QStringLiteral("ServerName"), QStringLiteral("servidor-y"));
    TkxApplicationRegistry(ProfileKeyOf(QStringLiteral("Y"))).WriteInteger(QStringLiteral("EmpresaActiva"), 4);
    TkxApplicationRegistry(ProfileKeyOf(QString())).WriteString(QStringLiteral("ServerName"), QStringLiteral("por-defecto"));
    TqzMainForm form;
    form.AutoStart = false;
    form.Create({QStringLiteral("X"), QStringLiteral("/s"), QStringLiteral("Y")});
    EXPECT_EQ(form.CommandLineProfile(), QStringLiteral("Y"));
    EXPECT_TRUE(form.ServiceMode());
    EXPECT_EQ(Session().ProfileRegistryKey, ProfileKeyOf(QStringLiteral("Y")));
    EXPECT_EQ(DBServerName(), QStringLiteral("servidor-y"));
    EXPECT_EQ(form.ActiveCompany(), 4);
}

TEST_F(MainForm, TheDatabaseOpenedAheadServesTheLoginOnlyUnderTheSameSettings)
{
    AddSalesUser();
    const bool sqlite = db.Params().Backend == TkxBackend::SQLite;
    // The test database's own user (another database has none).
    const auto users = [](TkxConnection& connection) {
        return KxQueryRows(connection, QStringLiteral("SELECT Login FROM Usuarios WHERE ID = 7"));
    };
    TkxApplicationRegistry profile(ProfileKeyOf(QString()));
    profile.WriteString(QStringLiteral("Backend"), sqlite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"));
    // The profile names another database (a new file; a database the
    // server does not have); the settings point at the test database before
    // the login connects: what was opened ahead is dropped.
    profile.WriteString(QStringLiteral("Database"), sqlite ? QDir(config.path()).filePath(QStringLiteral("otra.db"))
                                                           : QStringLiteral("kx_base_que_no_existe"));
    OpenDatabaseAhead({});
    auto form = NewForm();
    ASSERT_TRUE(form->ConnectDatabase());
    EXPECT_EQ(users(*form->Connection()), QStringList{QStringLiteral("ana")});
    form.reset();

    // The profile names the test database and nothing changes: the login
    // connects (SQLite: a PostgreSQL test database is a schema, which no
    // profile names).
    if (!sqlite) return;
    profile.WriteString(QStringLiteral("Database"), db.Params().Database);
    OpenDatabaseAhead({});
    form = NewForm();
    ASSERT_TRUE(form->ConnectDatabase());
    EXPECT_EQ(users(*form->Connection()), QStringList{QStringLiteral("ana")});
}

TEST_F(MainForm, ServiceModeWithoutItsStoredPasswordWritesTheErrorLogAndShowsNothing)
{
    AddSalesUser();
    const QString log = config.filePath(QStringLiteral("errores.log"));
    SetErrorLogFile(log);
    auto form = NewForm({QStringLiteral("/S")});
    form->LoginDialog = Answers({});
    form->Start();
    EXPECT_EQ(forms, 0);
    EXPECT_EQ(terminated, 1);
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(file.readAll()).contains(QStringLiteral("No Existe Usuario \"Servicio\" o la Contraseña es Incorrecta")));
}

TEST_F(MainForm, ServiceModeLogsInTheServiceUserAndRunsHisModules)
{
    AddSalesUser();
    AddServiceUser();
    auto form = NewForm({QStringLiteral("/S")});
    SaveSecret(app::ServiceUserSecretName(DBDatabaseName()), QStringLiteral("Clave-Servicio-1"));
    form->LoginDialog = Answers({});
    form->Start();
    EXPECT_EQ(forms, 0);
    EXPECT_EQ(terminated, 0);
    EXPECT_EQ(CurrentUserLogin(), QStringLiteral("Servicio"));
    EXPECT_FALSE(form->CoolBar()->isVisibleTo(form.get()));
    EXPECT_FALSE(form->Action(QStringLiteral("actShowMainMenu"))->isEnabled());
    // The group's one module (VE302) ran.
    ASSERT_EQ(form->MdiArea()->subWindowList().size(), 1);
    EXPECT_EQ(qobject_cast<TkxModuleForm*>(form->MdiArea()->subWindowList().first()->widget())->ClassName(),
              QStringLiteral("TqzVE302"));
    form->close();
}

// In the unattended service mode the service user's "Recalcular Costes",
// "Programado" at 11:00 as he stored it, schedules its run by itself at
// 10:00 (today at 11:00) and minimises.
TEST_F(MainForm, ServiceModeSchedulesTheStoredCostRecalculationAndMinimisesIt)
{
    AddSalesUser();
    SetCurrentDateTime(QDateTime(QDate(2026, 3, 10), QTime(10, 0)));
    AddServiceUser();
    {
        auto conn = KxConnectTestDatabase(db);
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposPermisos (Grupo, Modulo, Permiso) VALUES ('Ventas', 'PR903', 1)"));
        TdcFormsUser variables(conn.get());
        variables.SelectForCompany(1, QStringLiteral("TqzPR903"), 9);
        ASSERT_TRUE(variables.WriteString(QStringLiteral("Empresas"), QStringLiteral("1")));
        ASSERT_TRUE(variables.WriteInteger(QStringLiteral("Modo"), 1));
        ASSERT_TRUE(variables.WriteString(QStringLiteral("HoraInicio"), QStringLiteral("11:00")));
        ASSERT_TRUE(variables.WriteBool(QStringLiteral("Repetir"), false));
    }
    const QString errores = config.filePath(QStringLiteral("errores.log"));
    SetErrorLogFile(errores);
    const auto leer = [&] {
        QFile f(errores);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).toStdString() : std::string();
    };
    auto form = NewForm({QStringLiteral("/S")});
    SaveSecret(app::ServiceUserSecretName(DBDatabaseName()), QStringLiteral("Clave-Servicio-1"));
    form->LoginDialog = Answers({});
    // Shown, as the program shows it in this mode.
    form->show();
    form->Start();
    stock::TqzPR903* opciones = nullptr;
    stock::TqzPR903L* log = nullptr;
    for (int i = 0; i < 100 && !log; ++i) {
        QApplication::processEvents();
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* o = dynamic_cast<stock::TqzPR903*>(w)) opciones = o;
            if (auto* l = dynamic_cast<stock::TqzPR903L*>(w)) log = l;
        }
    }
    ASSERT_NE(opciones, nullptr) << leer();
    ASSERT_NE(log, nullptr) << leer();
    EXPECT_TRUE(log->Programado());
    EXPECT_EQ(log->ProximoInicio(), QDateTime(QDate(2026, 3, 10), QTime(11, 0)));
    EXPECT_EQ(log->Empresas(), QStringList{QStringLiteral("1")});
    ASSERT_NE(opciones->SubWindow(), nullptr);
    EXPECT_TRUE(opciones->SubWindow()->isMinimized());
    EXPECT_FALSE(form->isMinimized());
    SetCurrentDateTime(QDateTime());
    form->close();
}

// A database whose service user has no password of its own (one from before
// each database had its own) gets one at an administrator's login, shown to
// him once; a plain user's login leaves it alone.
TEST_F(MainForm, AnAdministratorsLoginGivesTheServiceUserAPasswordOfItsOwnShownOnce)
{
    AddSalesUser();
    AddUndatedServiceUser(*KxConnectTestDatabase(db), QStringLiteral("de-siempre"));
    const QString service = QStringLiteral("usuario de servicio");
    const QStringList logins[] = {{QStringLiteral("ana"), QStringLiteral("Secreta-2024")},
                                  {QStringLiteral("Admin"), QString()},
                                  {QStringLiteral("Admin"), QStringLiteral("Primera#Clave-2024")}};
    const int shownAfter[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i) {
        auto form = NewForm();
        form->LoginDialog = Answers({{logins[i][0], logins[i][1]}});
        form->AskNewPassword = [&](TdcUsuarios2*, const QString&, QString& chosen) {
            chosen = QStringLiteral("Primera#Clave-2024");
            return true;
        };
        form->Start();
        EXPECT_TRUE(form->CompanyOpen()) << logins[i][0].toStdString() << messages.join(u'|').toStdString();
        EXPECT_EQ(messages.filter(service).size(), shownAfter[i]) << logins[i][0].toStdString();
        form->close();
    }
    // The password shown is the service user's now, and this desktop keeps it.
    const QString shown = messages.filter(service).value(0);
    const QString kept = app::ServiceUserPasswordFor(DBDatabaseName());
    EXPECT_EQ(kept.size(), 20);
    EXPECT_TRUE(shown.contains(kept)) << shown.toStdString();
    auto conn = KxConnectTestDatabase(db);
    EXPECT_EQ(CheckUserLogin(*conn, QStringLiteral("Servicio"), kept), TLoginResult::Accepted);
    EXPECT_NE(CheckUserLogin(*conn, QStringLiteral("Servicio"), QStringLiteral("de-siempre")), TLoginResult::Accepted);
}

TEST_F(MainForm, MenuAndCompanyNeedAConnectionAndACompany)
{
    auto form = NewForm();
    try {
        form->ShowMainMenu();
        ADD_FAILURE();
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No hay ningúna conexión con el servidor"));
    }
    ASSERT_TRUE(form->ConnectDatabase());
    try {
        form->ShowMainMenu();
        ADD_FAILURE();
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No hay ningúna Empresa abierta"));
    }
    EXPECT_FALSE(form->SetCompany(0));
    EXPECT_FALSE(form->SetCompany(-2));
}

TEST_F(MainForm, ACompanyDeniedToTheGroupIsNotOpened)
{
    AddSalesUser();
    {
        auto conn = KxConnectTestDatabase(db);
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'SEGUNDA')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 2)"));
    }
    auto form = NewForm();
    form->LoginDialog = Answers({{"ana", "Secreta-2024"}});
    form->Start();
    ASSERT_TRUE(form->CompanyOpen());
    EXPECT_FALSE(form->SetCompany(2));
    EXPECT_TRUE(messages.contains(QStringLiteral("No Tiene permisos para acceder a esta empresa")));
    EXPECT_FALSE(form->CompanyOpen());
    form->close();
}

// The first start of a new database as the program shows it: the splash
// from the first moment, the program's own message boxes, the company
// editor and the login form. No question waits under the splash: whenever a
// modal window is up, the splash is closed, hidden or not on top. A new
// database loads its shipped tables without a warning.
TEST_F(MainForm, TheFirstStartShowsNoQuestionUnderTheSplash)
{
    SetProgramDataFolder(QStringLiteral(KX_DATA_FOLDER));
    InstallWidgetMessagePresenter();
    struct Restore {
        ~Restore() { SetProgramDataFolder(QString()); }
    } restore;
    auto form = std::make_unique<TqzMainForm>(); // its own company editor and login form
    form->AutoStart = false;
    form->Terminate = [this] { ++terminated; };
    form->ChooseCompany = [] { return -1; };
    form->AskNewPassword = [](TdcUsuarios2*, const QString&, QString& chosen) {
        chosen = QStringLiteral("Primera#Clave-2024");
        return true;
    };
    // As the program's entry does.
    auto* splash = new TSplashForm;
    SetStartSplash(splash);
    splash->show();
    form->Create({});
    KxPointSettingsAtTestDatabase(db);

    QStringList seen, covered, boxes;
    QList<QPointer<QWidget>> handled;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible() || handled.contains(modal)) return;
        handled << modal;
        const QString name = dynamic_cast<TSplashForm*>(modal) ? QStringLiteral("TSplashForm")
                                                               : QString::fromLatin1(modal->metaObject()->className());
        seen << name;
        const TSplashForm* start = StartSplash();
        if (start && start != modal && start->isVisible() && (start->windowFlags() & Qt::WindowStaysOnTopHint))
            covered << name;
        // Answered as a user would, once the window is up.
        QMetaObject::invokeMethod(
            modal,
            [modal, &boxes] {
                if (auto* box = qobject_cast<TMessageForm*>(modal)) {
                    QStringList texts;
                    for (const QLabel* l : box->findChildren<QLabel*>())
                        if (!l->text().isEmpty()) texts << l->text();
                    boxes << texts.join(u' ');
                    QPushButton* answer = box->Buttons().value(0);
                    for (QPushButton* b : box->Buttons())
                        if (b->isDefault()) answer = b;
                    if (answer) answer->click();
                    else box->reject();
                } else if (auto* editor = qobject_cast<masters::TGN901B*>(modal)) {
                    try {
                        editor->PressOk();
                    } catch (const std::exception& e) {
                        ADD_FAILURE() << e.what();
                        static_cast<QDialog*>(editor)->reject();
                    }
                } else if (auto* login = dynamic_cast<TSplashForm*>(modal)) {
                    login->UserEdit()->setText(QStringLiteral("Admin"));
                    login->PasswordEdit()->clear();
                    login->OkButton()->click();
                } else {
                    ADD_FAILURE() << "unexpected window " << modal->metaObject()->className();
                    modal->close();
                }
            },
            Qt::QueuedConnection);
    });
    watch.start();
    StartShown(*form);
    watch.stop();

    EXPECT_TRUE(form->CompanyOpen()) << boxes.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("masters::TGN901B"))) << seen.join(u'|').toStdString();
    EXPECT_TRUE(seen.contains(QStringLiteral("TSplashForm"))) << seen.join(u'|').toStdString();
    EXPECT_EQ(covered, QStringList()) << "under the splash";
    EXPECT_EQ(StartSplash(), nullptr);
    // Only what the user must answer or act on: no warning about the
    // shipped tables.
    for (const QString& box : boxes) EXPECT_FALSE(box.startsWith(QStringLiteral("No ha sido posible"))) << box.toStdString();
    form->close();
}

TEST_F(MainForm, LoginFormScreenshot)
{
    TSplashForm form;
    form.SetStatus(QStringLiteral("local"));
    form.PrepareLogin(QStringLiteral("Admin"), QString());
    form.show();
    EXPECT_TRUE(form.UserEdit()->isVisible());
    EXPECT_EQ(form.UserEdit()->text(), QStringLiteral("Admin"));
    const QImage shot = SaveShot(&form, "VURaru_login.png");
    // The user with "Admin" typed, the status line and "Aceptar" show whole
    // with their text; the password field whole and empty.
    const QLabel* status = form.findChild<QLabel*>(QStringLiteral("lblStatus"));
    EXPECT_EQ(KxControlsShownProblems(shot, &form, {form.UserEdit(), form.OkButton(), status}).toStdString(), "");
    EXPECT_EQ(KxControlsShownProblems(shot, &form, {form.PasswordEdit()}, false).toStdString(), "");
}

} // namespace

namespace {

// A document window that refuses to close while `locked`.
class TqzTstBloqueada : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    static inline bool locked = true;
    void mfOnCreate() override { SetTitle(QStringLiteral("Documento")); }

protected:
    void closeEvent(QCloseEvent* event) override
    {
        if (locked) {
            event->ignore();
            return;
        }
        TkxModuleForm::closeEvent(event);
    }
};

class Dispatch : public MainForm {
protected:
    void SetUp() override
    {
        MainForm::SetUp();
        AddSalesUser();
        auto conn = KxConnectTestDatabase(db);
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (3, 'TERCERA')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Empresa (ID, Nombre) VALUES (2, 'DENEGADA')"));
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UsuariosGruposEmpresa (Grupo, Empresa) VALUES ('Ventas', 2)"));
        RegisterModuleClass<TqzTstBloqueada>(QStringLiteral("TqzTSTLOCK"));
        form = NewForm();
        form->LoginDialog = Answers({{"ana", "Secreta-2024"}});
        form->show();
        form->Start();
        ASSERT_TRUE(form->CompanyOpen()) << messages.join(u'|').toStdString();
        messages.clear();
    }
    void TearDown() override
    {
        TqzTstBloqueada::locked = false;
        form.reset();
        MainForm::TearDown();
        TqzTstBloqueada::locked = true;
    }
    QStringList Column(const QString& sql)
    {
        auto conn = KxConnectTestDatabase(db);
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(sql);
        q.Open();
        QStringList values;
        for (q.First(); !q.Eof(); q.Next()) values << q.Fields()[0]->AsString();
        return values;
    }
    std::unique_ptr<TqzMainForm> form;
};

TEST_F(Dispatch, TheLoginIsRememberedForTheNextStart)
{
    EXPECT_EQ(form->LastUser(), QStringLiteral("ana"));
    EXPECT_EQ(TkxApplicationRegistry(ProfileKeyOf(QString())).ReadString(QStringLiteral("UsuarioActivo")), QStringLiteral("ana"));
}

TEST_F(Dispatch, CompanyChooserOpensTheChosenCompanyAndAsksAgainAfterARefusal)
{
    QList<int> answers{2, 3};
    ModulesCollection().Find(QStringLiteral("GN900"))->Access = 1;
    form->ChooseCompany = [&] { return answers.isEmpty() ? -1 : answers.takeFirst(); };
    form->ExecuteCode(QStringLiteral("GN900"));
    EXPECT_TRUE(answers.isEmpty());
    EXPECT_EQ(messages, QStringList{"No Tiene permisos para acceder a esta empresa"});
    EXPECT_EQ(CurrentCompany(), 3);
    EXPECT_EQ(form->ActiveCompany(), 3);
    EXPECT_TRUE(form->CompanyOpen());
    EXPECT_EQ(form->MainMenu()->CompanyCaption(), QStringLiteral("3. TERCERA"));
}

TEST_F(Dispatch, ACompanyDoesNotChangeWhileAWindowRefusesToClose)
{
    OpenModule(QStringLiteral("TqzTSTLOCK"));
    EXPECT_FALSE(form->SetCompany(3));
    EXPECT_EQ(CurrentCompany(), 1);
    EXPECT_TRUE(form->CompanyOpen());
    EXPECT_EQ(form->windowTitle(), QStringLiteral("ZEV sql  -  1   EMPRESA 1"));
}

TEST_F(Dispatch, WindowListAndDataActionsFollowTheOpenWindows)
{
    QMenu* list = form->BuildWindowList();
    EXPECT_EQ(list->actions().size(), 1); // the menu alone: no "Cerrar Todas"
    OpenModule(QStringLiteral("TqzVE302"));
    list = form->BuildWindowList();
    QStringList texts;
    for (QAction* a : list->actions()) texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
    ASSERT_EQ(texts.size(), 4);
    EXPECT_EQ(texts[0], QStringLiteral("Menú"));
    EXPECT_TRUE(texts[1].startsWith(QStringLiteral("Albarán Venta"))) << texts[1].toStdString();
    EXPECT_EQ(texts.mid(2), (QStringList{"-", "Cerrar Todas"}));
    EXPECT_TRUE(form->Action(QStringLiteral("actDataSetInsert"))->isEnabled());
    form->MdiArea()->setActiveSubWindow(nullptr);
    EXPECT_FALSE(form->Action(QStringLiteral("actDataSetInsert"))->isEnabled());
    EXPECT_FALSE(form->Action(QStringLiteral("actDataSetDelete"))->isEnabled());
}

TEST_F(Dispatch, TheMenuStaysWhileOtherWindowsAreOpen)
{
    OpenModule(QStringLiteral("TqzVE302"));
    QMdiSubWindow* menu = form->MainMenu()->SubWindow();
    menu->close();
    QCoreApplication::processEvents();
    EXPECT_NE(form->MainMenu(), nullptr);
    EXPECT_EQ(terminated, 0);
    EXPECT_NE(form->MdiArea()->activeSubWindow(), menu);
}

TEST_F(Dispatch, ModulesNeedACompanyAndRestrictedOnesThePermission)
{
    ASSERT_TRUE(form->CloseCompany());
    // The message, then a silent stop.
    EXPECT_THROW(form->ExecuteCode(QStringLiteral("VE302")), EAbort);
    EXPECT_EQ(messages, QStringList{"No hay ninguna empresa activa.  Pulsar Ctrl+A para seleccionar una empresa"});
    // GN081 is restricted: ana lacks the restricted-area permission.
    ModulesCollection().Find(QStringLiteral("GN081"))->Access = 1;
    try {
        form->ExecuteCode(QStringLiteral("GN081"));
        ADD_FAILURE();
    } catch (const EStop& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("El usuario ana no tiene activado el permiso para acceder en areas restringidas"));
    }
}

TEST_F(Dispatch, TheCompanyEditorOpensForAdministratorsOnly)
{
    ModulesCollection().Find(QStringLiteral("SI102"))->Access = 1;
    // ana is no administrator: refused before any window shows.
    try {
        form->ExecuteCode(QStringLiteral("SI102"));
        ADD_FAILURE() << "the company editor opened for ana";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), kxNoPermissionMessage);
    }
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // An administrator gets the editor of a new company.
    Session().CurrentUserGroup = QStringLiteral("Admin");
    QString title;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        poll.stop();
        title = dialog->windowTitle();
        dialog->findChild<QPushButton*>("btnCancelar")->click();
    });
    poll.start(10);
    form->ExecuteCode(QStringLiteral("SI102"));
    EXPECT_EQ(title, QStringLiteral("Crear Empresa"));
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM Empresa")), QStringList{QStringLiteral("3")});
}

TEST_F(Dispatch, SystemCommandsAreAuditedAndTheOwnPasswordChanges)
{
    ModulesCollection().Find(QStringLiteral("SI201"))->Access = 1;
    // ana has a password: it is asked first and must be right.
    int asked = 0;
    form->AskNewPassword = [&](TdcUsuarios2*, const QString& old, QString& chosen) {
        ++asked;
        EXPECT_EQ(old, QStringLiteral("Secreta-2024"));
        chosen = QStringLiteral("Otra#Clave-2025");
        return true;
    };
    // The dialog that asks the current password, answered once it shows.
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (!dialog) return;
        poll.stop();
        dialog->findChild<QLineEdit*>("edtNew")->setText(QStringLiteral("Secreta-2024"));
        if (auto* confirm = dialog->findChild<QLineEdit*>("edtConfirm")) confirm->setText(QStringLiteral("Secreta-2024"));
        dialog->findChild<QPushButton*>("btnAceptar")->click();
    });
    poll.start(10);
    form->ExecuteCode(QStringLiteral("SI201"));
    EXPECT_EQ(asked, 1) << messages.join(u'|').toStdString();
    EXPECT_EQ(CheckUserLogin(*form->Connection(), QStringLiteral("ana"), QStringLiteral("Otra#Clave-2025")), TLoginResult::Accepted);
    EXPECT_EQ(Column(QStringLiteral("SELECT TableName FROM _Audit WHERE Action = 2")), QStringList{"SI201"});
    EXPECT_EQ(Column(QStringLiteral("SELECT Comment FROM _Audit WHERE Action = 2")), QStringList{"Cambiar Contraseña"});
    EXPECT_EQ(Column(QStringLiteral("SELECT Comment FROM _Audit WHERE Comment LIKE 'Cambio de Contrase%'")),
              QStringList{"Cambio de Contraseña del usuario: ana"});
}

TEST_F(Dispatch, ClosingTheProgramWritesTheLogout)
{
    form->close();
    EXPECT_EQ(Column(QStringLiteral("SELECT COUNT(*) FROM _Audit WHERE TableName = 'Logout'")), QStringList{"1"});
}

TEST_F(Dispatch, AFailedChangeOfUserEndsTheProgram)
{
    form->LoginDialog = Answers({});
    form->ChangeUser();
    EXPECT_EQ(terminated, 1);
}

} // namespace

namespace {

TEST_F(MainForm, AServerThatDoesNotAnswerOffersToRetryOrToGiveUp)
{
    auto form = NewForm();
    TkxConnectionSettings& s = DBSettings();
    s.Backend = TkxBackend::PostgreSQL;
    s.ServerName = config.filePath(QStringLiteral("no-server")); // a socket folder nobody listens in
    s.Port = 5999;
    QStringList shown;
    QList<int> choices{0, 1}; // "&Reintentar", then "&Salir"
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || choices.isEmpty()) return;
        shown << dialog->findChild<QLabel*>(QStringLiteral("Message"))->text();
        dialog->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(choices.takeFirst()))->setChecked(true);
        dialog->findChild<QPushButton*>(QStringLiteral("OK"))->click();
    });
    poll.start(10);
    form->LoginDialog = Answers({});
    form->Start();
    EXPECT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown.value(0).startsWith(QStringLiteral("No hay conexión con el Servidor de Base de Datos "))) << shown.value(0).toStdString();
    EXPECT_TRUE(shown.value(0).contains(QStringLiteral("Motivo:")));
    EXPECT_EQ(forms, 0);
    EXPECT_EQ(terminated, 1);
    EXPECT_FALSE(form->Connected());
}

TEST_F(Dispatch, TheMenuShrinksWhileAnotherWindowIsActiveAndComesBackWhole)
{
    TMainMenuForm* menu = form->MainMenu();
    QMdiSubWindow* sub = menu->SubWindow();
    OpenModule(QStringLiteral("TqzVE302"));
    QCoreApplication::processEvents();
    EXPECT_EQ(sub->height(), 30);
    // Its title bar alone: the areas and panels wait hidden, none under the bar.
    EXPECT_EQ(KxCutControlsProblems(sub), QString());
    form->MdiArea()->setActiveSubWindow(sub);
    QCoreApplication::processEvents();
    EXPECT_GE(menu->height(), 470);
    EXPECT_TRUE(menu->ClientArea()->isVisible());
}

} // namespace

namespace {

// A connection to the maintenance database of the test server.
std::unique_ptr<TkxConnection> MaintenanceConnection(const TkxConnectParams& p)
{
    auto server = std::make_unique<TkxConnection>();
    server->SetBackend(TkxBackend::PostgreSQL);
    server->SetServer(p.Server);
    server->SetPort(p.Port);
    server->SetUserName(p.UserName);
    server->SetDatabase(QStringLiteral("postgres"));
    server->SetSchema(QString());
    server->OnWillConnect = [pw = p.Password](QString& password) { password = pw; };
    server->Open();
    return server;
}

// Whether the PostgreSQL server has the database.
bool DatabaseExists(const TkxConnectParams& p, const QString& name)
{
    auto server = MaintenanceConnection(p);
    TkxQuery q;
    q.SetConnection(server.get());
    q.SetSQLText(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :PARAM_NOMBRE"));
    q.ParamByName(QStringLiteral("PARAM_NOMBRE")).SetValue(name);
    q.Open();
    return !q.IsEmpty();
}

void DropDatabase(const TkxConnectParams& p, const QString& name)
{
    MaintenanceConnection(p)->ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + TkxDialect::QuoteIdentifier(name));
}

TEST_F(MainForm, AServerWithoutTheDatabaseOffersToCreateIt)
{
    if (db.Backend() != TkxBackend::PostgreSQL) GTEST_SKIP() << "a database of its own only on a server";
    const QString name = QStringLiteral("kx_nueva_%1").arg(QCoreApplication::applicationPid());
    DropDatabase(db.Params(), name);
    struct Case {
        int choice;
        bool created;
    } cases[] = {{2, false}, {0, true}}; // "&Salir", "&Crear Nueva Base de Datos"
    for (const Case& c : cases) {
        messages.clear();
        auto form = NewForm();
        DBSettings().DatabaseName = name;
        DBSettings().Schema.clear();
        QStringList shown, createShown;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            // The create-database dialog: its name is the profile's, "Crear BD".
            if (auto* create = qobject_cast<app::TfrmCreateBD*>(dialog)) {
                createShown << create->edtBDName()->text();
                create->Button1()->click();
                return;
            }
            shown << dialog->findChild<QLabel*>(QStringLiteral("Message"))->text();
            dialog->findChild<QRadioButton*>(QStringLiteral("rbt%1").arg(c.choice))->setChecked(true);
            dialog->findChild<QPushButton*>(QStringLiteral("OK"))->click();
        });
        poll.start(10);
        EXPECT_EQ(form->ConnectDatabase(), c.created);
        poll.stop();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].contains(QStringLiteral("\" no existe la base de datos de ") + name)) << shown[0].toStdString();
        EXPECT_EQ(createShown, c.created ? QStringList{name} : QStringList());
        EXPECT_EQ(DatabaseExists(db.Params(), name), c.created);
        if (c.created) {
            // The new database has the program's tables and its first company.
            TkxQuery q;
            q.SetConnection(form->Connection());
            q.SetSQLText(QStringLiteral("SELECT Nombre FROM Empresa"));
            q.Open();
            EXPECT_EQ(q.Fields()[0]->AsString(), QStringLiteral("EMPRESA 1"));
            // The service user's new password is shown once, and this
            // desktop keeps it for the service mode on this database.
            const QString kept = LoadSecret(app::ServiceUserSecretName(name));
            EXPECT_EQ(kept.size(), 20);
            const QStringList shownPassword = messages.filter(QStringLiteral("usuario de servicio"));
            ASSERT_EQ(shownPassword.size(), 1) << messages.join(u'|').toStdString();
            EXPECT_TRUE(shownPassword[0].contains(kept));
            EXPECT_EQ(app::ServiceUserPasswordFor(name), kept);
        }
        form.reset();
    }
    DropDatabase(db.Params(), name);
}

TEST_F(Dispatch, TheMenuStartsTheRemindersAndEachLoginEndsThePendingStateAndStartsTheCRMCheckOfASalesperson)
{
    TkxNotifier* n = form->Notifier();
    // The main menu showed: the reminders' first tick is due in 5 s. Ana
    // has no salesperson code: no CRM check.
    EXPECT_TRUE(n->NotificationTimer()->isActive());
    EXPECT_EQ(n->NotificationTimer()->interval(), 5000);
    EXPECT_FALSE(n->CRMTimer()->isActive());

    form->AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false,
                          QStringLiteral("TqzVE302"), 1);
    EXPECT_TRUE(n->NotificationsPending());
    auto conn = KxConnectTestDatabase(db);
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Vendedor = ' V01 ' WHERE Login = 'ana'"));
    form->LoginDialog = Answers({{"ana", "Secreta-2024"}});
    form->ChangeUser();
    EXPECT_FALSE(n->NotificationsPending());
    EXPECT_TRUE(n->Notifications()->DataSet()->IsEmpty());
    EXPECT_TRUE(n->CRMTimer()->isActive());
    EXPECT_EQ(n->CRMTimer()->interval(), 10000);

    // Back without the code: the check stops.
    conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Vendedor = NULL WHERE Login = 'ana'"));
    form->LoginDialog = Answers({{"ana", "Secreta-2024"}});
    form->ChangeUser();
    EXPECT_FALSE(n->CRMTimer()->isActive());
}

} // namespace
