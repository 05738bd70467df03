/*
 * Runs the program's main window: settings, database connection, login, the open company, the menu
 * and the notifications. Login connects through ConnectDatabase when needed, checks the user and
 * opens a company with SetCompany and LoadCompany; AfterLogin then uses up the password that Login
 * left in m_password. ExecuteModule turns a menu code into a window or an action. The shared
 * m_connection is also the main and the audit connection, so Disconnect clears those references
 * when it goes. Several dialogs are function members set in the constructor, so they can be
 * replaced.
 */
#include "app/ui/qzMainForm.h"

#include "app/kxBDScript.h"

#include "app/appSchema.h"
#include "app/dmUsuarios.h"
#include "app/kxDlgAvancedUser.h"
#include "app/qzMenuModules.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProfile.h"
#include "app/qzProperties.h"
#include "app/qzStartup.h"
#include "app/kxNotifications.h"
#include "app/ui/kxAbout.h"
#include "app/ui/kxHelp.h"
#include "app/ui/kxCreateBD.h"
#include "app/ui/kxDlgServerConnect.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/kxNotificationsForm.h"
#include "app/ui/kxPassword.h"
#include "app/ui/qzGN902.h"
#include "app/ui/qzGN906.h"
#include "app/ui/qzPasswordPolicyDialog.h"
#include "app/ui/qzSplash.h"

#include "framework/windows/kxHourglass.h"
#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxModuls.h"
#include "masters/dmEmpresa.h"
#include "masters/pcSeleccionEmpresa.h"
#include "masters/qzParametrosEmpresa.h"
#include "masters/qzRegistroEmpresaActiva.h"
#include "products/productsOptions.h"
#include "masters/ui/qzGN901B.h"

#include <QApplication>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QStatusBar>
#include <QSystemTrayIcon>
#include <QToolBar>

#include <future>
#include <memory>

namespace app {

namespace {

const QString kProgramTitle = QStringLiteral("ZEV sql");

// A connection to the server's maintenance database when the profile names
// a PostgreSQL database that the server answers for but does not have.
std::unique_ptr<TkxConnection> ServerWithoutDatabase()
{
    const TkxConnectionSettings& s = DBSettings();
    // SQLite has no server to ask, and a profile that names "postgres" already means the
    // maintenance database itself. Neither can be the case searched for, so nothing is tried.
    if (s.Backend != TkxBackend::PostgreSQL || s.DatabaseName.isEmpty() ||
        s.DatabaseName.compare(QLatin1String("postgres"), Qt::CaseInsensitive) == 0)
        return nullptr;
    auto server = std::make_unique<TkxConnection>();
    server->SetDatabase(QStringLiteral("postgres"));
    server->SetSchema(QString());
    try {
        server->Open();
        TkxQuery q;
        q.SetConnection(server.get());
        q.SetSQLText(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = :PARAM_NOMBRE"));
        q.ParamByName(QStringLiteral("PARAM_NOMBRE")).SetValue(s.DatabaseName);
        q.Open();
        // No row means that the server works but lacks the database, the one case that returns a
        // connection. A database that exists and a server that refuses the connection both end in
        // nullptr, so the caller goes on to its general error dialog.
        if (q.IsEmpty()) return server;
    } catch (const EDBEngineError&) {
    }
    return nullptr;
}

// The service user's new password (of a new database, or the first of its
// own), shown once to the administrator: this desktop keeps it in its
// secret store; other service desktops need it typed into theirs.
void ShowNewServicePassword(const QString& password, bool newUser = true)
{
    ShowMessageKind((newUser ? QStringLiteral("Se ha creado el usuario de servicio \"") + ServiceUserLogin() +
                                   QStringLiteral("\" con la contraseña:\r\n\r\n")
                             : QStringLiteral("El usuario de servicio \"") + ServiceUserLogin() +
                                   QStringLiteral("\" tiene ahora una contraseña propia de esta base de datos:\r\n\r\n")) +
                        password +
                        QStringLiteral("\r\n\r\nEste puesto la guarda en su almacén de secretos. Anótela para configurar "
                                       "otros puestos de servicio: no se volverá a mostrar."),
                    QString(), TMsgDlgType::mtInformation);
}

// The connection OpenDatabaseAhead opens, with the settings it opens with.
struct TOpenedAhead {
    QString Profile;
    TkxConnectionSettings Settings;
    std::unique_ptr<TkxConnection> Connection;
    std::future<void> Opening;
};

TOpenedAhead& OpenedAhead()
{
    static TOpenedAhead ahead;
    return ahead;
}

// Tells whether two settings lead to the same connection. One difference, even in the time-out or
// the application name, makes a connection opened ahead useless, so a new connection setting that
// matters has to be added here too.
bool SameConnection(const TkxConnectionSettings& a, const TkxConnectionSettings& b)
{
    return a.Backend == b.Backend && a.DatabaseName == b.DatabaseName && a.ServerName == b.ServerName &&
           a.Port == b.Port && a.UserName == b.UserName && a.Password == b.Password && a.Schema == b.Schema &&
           a.ConnectTimeout == b.ConnectTimeout && a.SslMode == b.SslMode && a.SslRootCert == b.SslRootCert &&
           a.ApplicationName == b.ApplicationName;
}

// The connection opened ahead, when it is for the present settings, once
// open (its failure is thrown here); null when there is none or it is for
// other settings (then closed and dropped).
std::unique_ptr<TkxConnection> TakeOpenedAhead()
{
    TOpenedAhead& ahead = OpenedAhead();
    if (!ahead.Connection) return nullptr;
    // Both parts are moved out, so the connection opened ahead is handed over at most once; a
    // retry after a failure finds none and opens a new one. The future is declared after the
    // connection, so it is destroyed before it.
    std::unique_ptr<TkxConnection> connection = std::move(ahead.Connection);
    std::future<void> opening = std::move(ahead.Opening);
    if (!SameConnection(ahead.Settings, DBSettings())) {
        try {
            // The settings have changed since the start. The thread still has to finish before its
            // connection can be destroyed, so the result is awaited; whether it succeeded no
            // longer matters.
            opening.get();
        } catch (...) {
        }
        return nullptr;
    }
    opening.get();
    return connection;
}

QString ServerText()
{
    const TkxConnectionSettings& s = DBSettings();
    if (s.Backend == TkxBackend::SQLite) return QStringLiteral("local");
    return s.ServerName.isEmpty() ? QStringLiteral("localhost") : s.ServerName;
}

} // namespace

// Starts opening the database in a second thread while the windows are still being built. The
// profile is loaded and the settings are copied before the thread starts, so that TakeOpenedAhead
// can later compare them with the ones in force. A call while a connection is already waiting does
// nothing.
void OpenDatabaseAhead(const QStringList& parameters)
{
    TOpenedAhead& ahead = OpenedAhead();
    if (ahead.Connection) return;
    ahead.Profile = ParseCommandLine(parameters).Profile;
    LoadDatabaseProfile(ahead.Profile);
    // Read here once: the opening thread reads it too.
    (void)DatabaseFolder();
    ahead.Settings = DBSettings();
    ahead.Connection = std::make_unique<TkxConnection>(nullptr);
    // The thread gets the plain pointer. That stays valid when the unique_ptr is moved elsewhere,
    // since moving it does not move the connection object. std::launch::async makes the opening
    // start now and not at the later get().
    ahead.Opening = std::async(std::launch::async, [connection = ahead.Connection.get()] { connection->Open(); });
}

// Sets the replaceable dialogs and creates the notifier. BuildNotifications has to run here
// because later methods use m_notifier without testing it.
TqzMainForm::TqzMainForm(QWidget* parent) : TkxMainForm(parent)
{
    setWindowTitle(kProgramTitle);
    setWindowState(windowState() | Qt::WindowMaximized);
    LoginDialog = [this](QString& user, QString& password) { return DefaultLoginDialog(user, password); };
    AskNewPassword = &AskOwnNewPassword;
    ChooseCompany = [this] { return DefaultChooseCompany(); };
    ServerDialog = [this] { return ShowServerDialog(); };
    CreateFirstCompany = [this](TkxConnection& connection) {
        masters::TGN901B editor(this, &connection);
        {
            TkxHourglass hourglass;
            editor.PrepareCreate(true);
        }
        // The editor waits for the user with the ordinary cursor; the busy
        // one of a caller, when there is one, comes back afterwards.
        const bool busy = QApplication::overrideCursor() != nullptr;
        if (busy) QApplication::restoreOverrideCursor();
        const bool created = editor.exec() == QDialog::Accepted;
        if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
        return created;
    };
    BuildNotifications();
    InstallHelpCommand(*this);
}

// The menu is freed while the window still exists. The audit writer and the main connection are
// detached only when they point to this window's connection, which goes with the window as its
// child; another connection set there is left alone.
TqzMainForm::~TqzMainForm()
{
    // The menu remembers its place as it goes.
    if (m_menu) FreeModule(m_menu.data());
    if (AuditWriter() && AuditWriter()->Connection() == m_connection) AuditWriter()->SetConnection(nullptr);
    if (MainConnection() == m_connection) SetMainConnection(nullptr);
}

TMainMenuForm* TqzMainForm::MainMenu() const
{
    return m_menu.data();
}

// Writes to the status bar and, as long as the start splash is registered, to the splash as well,
// so that progress shows before the main window does.
void TqzMainForm::SetStatus(const QString& text)
{
    ModuleStatusBar().SetText(text);
    if (TSplashForm* splash = StartSplash()) splash->SetStatus(text);
}

// ------------------------------------------------------------ settings and connection

void TqzMainForm::Create(const QStringList& parameters)
{
    const TCommandLine line = ParseCommandLine(parameters);
    TkxMainForm::Create(line.Profile, line.ServiceMode);
}

// Reads the profile and what the last session left in it: the active company, 1 by default, and
// the last user, "Admin" by default. CurrentCompany is only a starting value here; SetCompany sets
// the real one after the login.
void TqzMainForm::LoadSettings()
{
    setWindowTitle(kProgramTitle);
    SetMessageBoxCaption(kProgramTitle);
    Session().CurrentCentre = QStringLiteral("Central");
    Session().CurrentUserNumber = 0;
    // The profile named on the command line (read before this step); read
    // already when its database is being opened ahead (the opening thread
    // reads its settings).
    if (!OpenedAhead().Connection || OpenedAhead().Profile != CommandLineProfile()) LoadDatabaseProfile(CommandLineProfile());
    // What the preparation of its database would run, worked out while the
    // windows are built (under way already when the start began it for the
    // same backend).
    WorkOutPreparationAhead(DBSettings().Backend);
    TkxApplicationRegistry reg(Session().ProfileRegistryKey);
    m_activeCompany = reg.ReadInteger(QStringLiteral("EmpresaActiva"), 1);
    m_lastUser = reg.ReadString(QStringLiteral("UsuarioActivo"), QStringLiteral("Admin"));
    Session().CurrentCompany = 1;
    if (!AuditWriter()) CreateAuditComponent();
    // The shared pictures, once; their IcoDash is every module window's icon.
    if (!m_images) {
        m_images = new TFrmEVavazImagenes(this);
        // The source looks the form up at each request and captures nothing, so once the pictures
        // form is gone it gives an empty icon instead of using a destroyed form.
        SetModuleFormIconSource([] {
            const TFrmEVavazImagenes* images = FrmEVavazImagenes();
            return images ? images->IcoDash() : QIcon();
        });
    }
}

void TqzMainForm::AfterCreate()
{
    // Unattended: what would be a dialog goes to the error log.
    if (ServiceMode())
        SetMessagePresenter([](const TkxMessageRequest& r) {
            WriteErrorLog(r.message);
            return DefaultAnswer(r.buttons, r.defaultButton);
        });
}

// Drops the shared connection and the references to it in the main connection and the audit
// writer. It may be called without a connection. An error while closing is ignored, because the
// connection is discarded anyway.
void TqzMainForm::Disconnect()
{
    if (m_connection) {
        try {
            m_connection->Close();
        } catch (...) {
        }
        delete m_connection;
        m_connection = nullptr;
    }
    SetConnected(false);
    SetMainConnection(nullptr);
    if (AuditWriter()) AuditWriter()->SetConnection(nullptr);
}

// Connects, or keeps asking the user until it works or the user gives up; false means that there
// is no connection. Only after the loop is the database prepared, given a company and published as
// the main connection, so other code does not get a half-prepared one. An EDBEngineError leads to
// the dialogs, while other exceptions leave the method.
bool TqzMainForm::ConnectDatabase()
{
    Disconnect();
    bool created = false;
    for (;;) {
        std::unique_ptr<TkxConnection> ahead;
        SetStatus(QStringLiteral("Conectando con Servidor ") + ServerText() + QStringLiteral(" ") + DBDatabaseName() +
                  QStringLiteral("..."));
        try {
            try {
                ahead = TakeOpenedAhead();
            } catch (...) {
                // Its failure is this connection's: the same questions follow.
                m_connection = new TkxConnection(this);
                throw;
            }
            if (ahead) {
                m_connection = ahead.release();
                // It was opened without a parent; from here the window owns it, like a connection
                // made directly.
                m_connection->setParent(this);
            } else {
                m_connection = new TkxConnection(this);
                m_connection->Open();
            }
            break;
        } catch (const EDBEngineError& e) {
            // The failed connection is removed before the dialogs, because each round of the loop
            // creates its own.
            delete m_connection;
            m_connection = nullptr;
            SetStatus(QString());
            // The server answers, but without the database: create it?
            if (std::unique_ptr<TkxConnection> server = ServerWithoutDatabase()) {
                TkxOptionsDialog dialog;
                dialog.SetDlgType(TMsgDlgType::mtInformation);
                dialog.SetCaption(kProgramTitle);
                dialog.SetMessage(QStringLiteral("En el servidor \"") + ServerText() +
                                  QStringLiteral("\" no existe la base de datos de ") + DBDatabaseName() +
                                  QStringLiteral("\r\n¿Que desea hacer?"));
                dialog.SetOptions({QStringLiteral("&Crear Nueva Base de Datos"), QStringLiteral("&Conectar con otro servidor"),
                                   QStringLiteral("&Salir")});
                // The default is to leave, so a hasty Enter does not create a database. The
                // options count from 0: create, other server, leave.
                dialog.SetOptionIndex(2);
                if (!dialog.Execute() || dialog.OptionIndex() == 2) return false;
                if (dialog.OptionIndex() == 1) {
                    if (!ServerDialog()) return false;
                    continue;
                }
                // The database, its tables, first administrator and service
                // user; its first company follows below.
                server.reset();
                TfrmCreateBD create(this);
                create.SetScriptFileName(QStringLiteral("DedadIVOREVizari.xml"));
                create.AppVersion = kDatabaseVersion;
                create.AppRevision = kDatabaseRevision;
                if (!create.Execute()) return false;
                ShowNewServicePassword(create.Script().NewServicePassword());
                // Remembered across the next round, which connects to the new database. The basic
                // tables are then loaded even if InitializeDatabase does not report the database
                // as new.
                created = true;
                continue;
            }
            TkxOptionsDialog dialog;
            dialog.SetDlgType(TMsgDlgType::mtError);
            dialog.SetMessage(QStringLiteral("No hay conexión con el Servidor de Base de Datos ") + ServerText() +
                              QStringLiteral("\r\n\r\nMotivo:\r\n") + e.Message() +
                              QStringLiteral("\r\n\r\n¿Que desea hacer?"));
            dialog.SetOptions({QStringLiteral("&Reintentar"), QStringLiteral("&Salir"),
                               QStringLiteral("&Conectar con otro Servidor")});
            // The order differs from the dialog above: 0 tries again, 1 leaves and 2 asks for
            // another server. Trying again needs no code of its own, since the loop simply goes
            // round.
            dialog.SetOptionIndex(0);
            if (!dialog.Execute() || dialog.OptionIndex() == 1) return false;
            if (dialog.OptionIndex() == 2 && !ServerDialog()) return false;
        }
    }
    // A new database gets the program's tables, its first administrator,
    // its basic tables and its first company, made in the company editor;
    // a database left without one asks for it at every start.
    const bool fresh = InitializeDatabase(*m_connection) == TPreparation::New;
    if (fresh || created) LoadBasicTables(*m_connection);
    // The program cannot work without a company. When the user cancels the editor the connection
    // is dropped again, and the database stays without one until the next attempt.
    if (!HasCompany(*m_connection) && !CreateFirstCompany(*m_connection)) {
        Disconnect();
        return false;
    }
    // The database's policy holds from the first login on.
    ReadSecurityPolicy(*m_connection);
    SetMainConnection(m_connection);
    if (!AuditWriter()) CreateAuditComponent();
    // Set again at each connection, because Disconnect has taken the old one away from the audit
    // writer.
    AuditWriter()->SetConnection(m_connection);
    SetConnected(true);
    SetStatus(QString());
    ModuleStatusBar().ShowServerName();
    return true;
}

void TqzMainForm::LoadBasicTables(TkxConnection& connection)
{
    TkxModuleStatusBar& bar = ModuleStatusBar();
    bar.BeginProcess();
    // Ends the progress display also when the loading throws.
    struct End {
        TkxModuleStatusBar& bar;
        ~End() { bar.EndProcess(); }
    } end{bar};
    bar.SetProcessTask(QStringLiteral("Cargando Tablas Básicas..."));
    bar.SetProcessPhase(QString());
    bar.SetProcessCount(5);
    TPredefinedDataProgress progress;
    progress.Task = [&bar](const QString& text) { bar.SetProcessTask(text); };
    progress.Step = [&bar] { bar.StepProcess(); };
    LoadPredefinedData(connection, progress);
}

// Edits the connection settings in force. Nothing is changed or stored when the dialog is
// cancelled. After an acceptance the new values apply at once and are written to the profile,
// before it is known whether they connect.
bool TqzMainForm::ShowServerDialog()
{
    TkxHourglass hourglass;
    TkxConnectionSettings& s = DBSettings();
    TfrmServerConnect dialog(this);
    dialog.SetBackend(s.Backend);
    dialog.SetServer(s.ServerName);
    dialog.SetPort(s.Port);
    dialog.SetUserId(s.UserName);
    dialog.SetPassword(s.Password);
    dialog.SetDatabaseName(s.DatabaseName);
    // The busy cursor is lifted while the user types and put back afterwards, so that the number
    // of override cursors is the same again when the hourglass ends.
    QApplication::restoreOverrideCursor();
    const bool ok = dialog.exec() == QDialog::Accepted;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    if (!ok) return false;
    s.Backend = dialog.Backend();
    s.ServerName = dialog.Server();
    s.Port = dialog.Port();
    s.UserName = dialog.UserId();
    s.Password = dialog.Password();
    // An empty name keeps the previous database; it does not clear it.
    s.DatabaseName = dialog.DatabaseName().isEmpty() ? s.DatabaseName : dialog.DatabaseName();
    TkxApplicationRegistry reg(Session().ProfileRegistryKey);
    reg.WriteString(QStringLiteral("Backend"), s.Backend == TkxBackend::PostgreSQL ? QStringLiteral("postgresql")
                                                                                   : QStringLiteral("sqlite"));
    reg.WriteString(QStringLiteral("ServerName"), s.ServerName);
    reg.WriteInteger(QStringLiteral("Port"), s.Port);
    reg.WriteString(QStringLiteral("Database"), s.DatabaseName);
    reg.WriteString(QStringLiteral("DabaBaseUserID"), s.UserName);
    // The password goes to the password store, never to the settings.
    if (s.Password.isEmpty()) ForgetDatabasePassword(Session().ProfileName);
    else SaveDatabasePassword(Session().ProfileName, s.Password);
    return true;
}

// Changes the server while the program runs. CloseCompany sets the connected state again from the
// real connection, so after a cancelled dialog the old connection can go on being used. ChangeUser
// runs in each case.
void TqzMainForm::ServerConnect()
{
    SetNotificationsPending(false);
    SetConnected(false);
    CloseCompany();
    ModuleStatusBar().ShowServerName();
    if (ServerDialog()) {
        ConnectDatabase();
        ModuleStatusBar().ShowServerName();
    }
    ChangeUser();
}

// ------------------------------------------------------------ login

bool TqzMainForm::DefaultLoginDialog(QString& user, QString& password)
{
    auto* form = new TSplashForm(this);
    form->SetStatus(ServerText());
    const bool ok = form->LoginDialog(user, password);
    delete form;
    return ok;
}

// Connects if needed, checks the user and opens a company. ok becomes true only at the very end,
// so each early return counts as a failed login. A logout is written first for a user whose login
// was recorded, which makes a change of user in a running program work too.
void TqzMainForm::Login(bool& ok)
{
    ok = false;
    // Takes the start splash away on each way out, also by exception. It is unregistered before it
    // is closed, so that SetStatus no longer writes to it.
    struct TFreeSplash {
        ~TFreeSplash()
        {
            if (TSplashForm* s = StartSplash()) {
                SetStartSplash(nullptr);
                s->close();
            }
        }
    } freeSplash;
    if (m_loginAudited) {
        WriteLogout();
        m_loginAudited = false;
    }
    if (!Connected() && !ConnectDatabase()) return;
    if (ServiceMode()) {
        // The service user's password is kept in the user's secret store.
        const QString password = ServiceUserPasswordFor(DBDatabaseName());
        // No stored password counts the same as a wrong one. The reason goes to the log because
        // nobody is there to read a dialog.
        if (password.isEmpty() || CheckUserLogin(*m_connection, ServiceUserLogin(), password) != TLoginResult::Accepted) {
            WriteErrorLog(QStringLiteral("No Existe Usuario \"") + ServiceUserLogin() +
                          QStringLiteral("\" o la Contraseña es Incorrecta"));
            return;
        }
        m_password = password;
    } else {
        QString user = m_lastUser;
        if (!RunLoginDialogs(*m_connection, user, m_password, LoginDialog)) return;
    }
    // Marks that a logout is owed: the next login or BeforeClose writes it.
    m_loginAudited = true;
    if (CurrentUserLogin() != m_lastUser) {
        m_lastUser = CurrentUserLogin();
        TkxApplicationRegistry(Session().ProfileRegistryKey).WriteString(QStringLiteral("UsuarioActivo"), m_lastUser);
    }
    QCoreApplication::processEvents();
    // The company used last is only a wish; CompanyToOpen decides which one this user gets. A
    // negative answer means there is none, and the password is then cleared because the login ends
    // here.
    const int company = CompanyToOpen(*m_connection, m_activeCompany);
    if (company < 0) {
        ShowWarning(QStringLiteral("No tiene permisos para acceder a ninguna empresa. Contacte con el administrador para que "
                                   "le conceda permisos de acceso a una empresa."));
        m_password.clear();
        return;
    }
    SetCompany(company);
    ok = true;
}

// The free function makes the check and gets UpdateDatabase as the step to run when an update is
// wanted.
void TqzMainForm::CheckDatabaseVersion()
{
    app::CheckDatabaseVersion(*m_connection, [this] { UpdateDatabase(); });
}

void TqzMainForm::UpdateDatabase()
{
    TkxHourglass hourglass;
    TkxModuleForm* window = CreateModule(QStringLiteral("TqzActualizarBD"));
    window->ShowModuleModal();
    FreeModule(window);
}

void TqzMainForm::LoadSecurityPolicy()
{
    ReadSecurityPolicy(*m_connection);
}

// The entry returned by the registration is kept in m_workshopEntry, which ApplyCompanyMenu needs;
// hence the order of the two calls.
void TqzMainForm::BuildModuleCatalogue()
{
    m_workshopEntry = RegisterMenuModules(ModulesCollection(), ReadInstallationOptions());
    ApplyCompanyMenu();
}

void TqzMainForm::AfterLogin()
{
    // The password is moved to a local and cleared from the window first, so it does not stay in
    // the member even if one of the checks below throws.
    const QString password = m_password;
    m_password.clear();
    CheckLoggedUser(*m_connection, password, AskNewPassword);
    // A database from before service users had passwords of their own gets
    // one at the first administrator's login.
    if (!ServiceMode() && IsAdministrator()) {
        const QString service = EnsureOwnServicePassword(*m_connection, DBDatabaseName());
        // The text comes back only when a new password was made, so at other logins no box
        // appears. The false selects the wording for a service user that existed before.
        if (!service.isEmpty()) ShowNewServicePassword(service, false);
    }
    SetNotificationsPending(false);
    StartCRMTimer();
    if (m_menu) m_menu->Refresh();
}

// Changes the password of the user logged in. The steps are load, verify, ask, store, record; a
// cancelled dialog or a wrong current password returns false before anything is stored.
bool TqzMainForm::ChangeOwnPassword()
{
    TdcUsuarios2 user(nullptr, m_connection);
    if (!user.SelectByPK(Variant(CurrentUserNumber())))
        RaiseStop(QStringLiteral("Error Usuario Inexistente: ") + QString::number(CurrentUserNumber()));
    QString current;
    // A user without a password has nothing to verify, so the question is skipped and current
    // stays empty for the next dialog.
    if (!user.FieldByName(QStringLiteral("Password"))->AsString().isEmpty()) {
        // Only hashes are stored: the current password is asked and verified first.
        TfrmPassword ask(this);
        ask.setWindowTitle(QStringLiteral("Cambiar Contraseña - ") + kProgramTitle);
        if (!ask.AskPassword(current)) return false;
        if (!user.PasswordMatches(current)) {
            ShowError(QStringLiteral("La contraseña actual no es correcta"));
            return false;
        }
    }
    QString chosen;
    if (!AskNewPassword(&user, current, chosen)) return false;
    StoreNewPassword(&user, chosen);
    if (AuditWriter())
        AuditWriter()->LogModuleAccess(-1, CurrentUserNumber(), false,
                                       QStringLiteral("Cambio de Contraseña del usuario: ") + CurrentUserLogin(), QString(), 0);
    return true;
}

// ------------------------------------------------------------ companies

bool TqzMainForm::SetCompany(int company)
{
    if (company <= 0 || !CloseAllExceptMenu()) return false;
    SetCompanyOpen(false);
    try {
        if (!app::CanOpenCompany(*m_connection, company)) {
            ShowError(QStringLiteral("No Tiene permisos para acceder a esta empresa"));
            return false;
        }
        // Set before LoadCompany, which takes the number of the row to read from the session.
        Session().CurrentCompany = company;
        setWindowTitle(kProgramTitle + QStringLiteral("  -  ") + QString::number(company));
        SetCompanyOpen(LoadCompany(*m_connection));
        if (m_loginAudited && AuditWriter()) AuditWriter()->LogModuleAccess(company, CurrentUserNumber(), false, QString(), QString(), 1);
        return true;
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error abriendo empresa: ") + QString::number(company) + QStringLiteral(". ") +
                  KxExceptionMessage(e));
        return false;
    }
}

// Brings the session, titles, desktop colour and menu in line with the current company's row.
// LoadCompanySettings comes first because the later steps read the values it puts in
// RegistroEmpresaActiva. False means that the row does not exist, and nothing has been changed
// then.
bool TqzMainForm::LoadCompany(TkxConnection& connection)
{
    std::unique_ptr<masters::TdcEmpresa> row(CreateDataComponent<masters::TdcEmpresa>(nullptr, &connection));
    if (!row->SelectByPK(Variant(CurrentCompany()))) return false;
    masters::LoadCompanySettings(*row);
    const QString name = masters::RegistroEmpresaActiva().Nombre;
    Session().CurrentCompanyName = name;
    setWindowTitle(kProgramTitle + QStringLiteral("  -  ") + QString::number(CurrentCompany()) + QStringLiteral("   ") + name);
    if (m_menu) m_menu->SetCompanyCaption(QString::number(CurrentCompany()) + QStringLiteral(". ") + name);
    SetDesktopColour(masters::RegistroEmpresaActiva().ColorEscritorio);
    ApplyCompanyMenu();
    return true;
}

void TqzMainForm::ReloadCompany()
{
    if (!CompanyOpen()) return;
    // The reload uses a connection of its own, which closes when the method ends; the shared one
    // is not touched.
    TkxConnection connection(nullptr);
    connection.Open();
    LoadCompany(connection);
}

// Returns false, with the company still open, when a window refuses to close. Otherwise number 0
// stands for no company. The database connection is kept; only Disconnect ends it.
bool TqzMainForm::CloseCompany()
{
    if (!CloseAllExceptMenu()) return false;
    SetConnected(m_connection && m_connection->GetConnected());
    SetCompanyOpen(false);
    Session().CurrentCompany = 0;
    setWindowTitle(kProgramTitle);
    return true;
}

void TqzMainForm::ServerDisconnect()
{
    CloseCompany();
}

void TqzMainForm::SaveActiveCompany(int company)
{
    masters::SaveActiveCompany(company);
}

// The lowest byte is red: 0x00FF8000 gives red 0, green 128 and blue 255. Since 0 means the
// standard colour, a pure black desktop cannot be stored. The background is set only when it
// differs, which saves a repaint when the same company is loaded again.
void TqzMainForm::SetDesktopColour(int colour)
{
    // The stored colour is 0x00BBGGRR; 0 is the standard workspace colour.
    const QBrush brush = colour == 0 ? palette().brush(QPalette::Dark)
                                     : QBrush(QColor(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
    if (MdiArea()->background() != brush) MdiArea()->setBackground(brush);
}

void TqzMainForm::ApplyCompanyMenu()
{
    app::ApplyCompanyMenu(ModulesCollection(), m_workshopEntry, masters::RegistroEmpresaActiva(), products::ProductsOptions());
}

// A guard for steps that need a company. The user sees the message first, and the EAbort with an
// empty text then only stops the caller.
void TqzMainForm::RequireCompany()
{
    if (CompanyOpen()) return;
    ShowError(kNoActiveCompany);
    throw EAbort(QString());
}

// Returns the chosen number, or -1 when the window was cancelled. The result is read before
// FreeModule, because it belongs to the window.
int TqzMainForm::DefaultChooseCompany()
{
    TkxModuleForm* chooser = CreateModule(QStringLiteral("TqzGN900"), this);
    const int result = chooser->ShowModuleDialog();
    const int company = result == mrOk ? chooser->Link().ResultValue.ToInt() : -1;
    FreeModule(chooser);
    return company;
}

// Asks again as long as the chosen company cannot be opened; cancelling is the way out. The
// company that was opened becomes the one proposed at the next login.
void TqzMainForm::OpenCompany()
{
    for (;;) {
        const int company = ChooseCompany();
        if (company <= 0) return;
        if (SetCompany(company)) {
            ShowMainMenu();
            m_activeCompany = company;
            return;
        }
    }
}

// ------------------------------------------------------------ menu and dispatch

void TqzMainForm::ShowMainMenu()
{
    if (!Connected()) RaiseStop(QStringLiteral("No hay ningúna conexión con el servidor"));
    if (!CompanyOpen()) RaiseStop(QStringLiteral("No hay ningúna Empresa abierta"));
    // The reminders' timer starts with the menu's first showing.
    m_notifier->StartNotificationTimer();
    if (!m_menu) {
        TkxHourglass hourglass;
        auto* menu = new TMainMenuForm(this);
        menu->SetClassName(QStringLiteral("TMainMenuForm"));
        menu->AfterConstruction();
        menu->SetCatalogue(&ModulesCollection());
        menu->OnExecuteModule = [this](TkxModule* entry) { ExecuteModule(entry); };
        menu->OnOpenCompany = [this] { Action(QStringLiteral("actOpenCompany"))->trigger(); };
        menu->OnShowAbout = [this] { ShowAbout(); };
        menu->OnLastClosed = [this] { CloseAndTerminate(); };
        menu->BuildAreas();
        menu->SetCompanyCaption(QString::number(CurrentCompany()) + QStringLiteral(". ") +
                                masters::RegistroEmpresaActiva().Nombre);
        // Assigned only when the menu is complete, so a failure while building does not leave a
        // half-made menu for the next call.
        m_menu = menu;
    }
    m_menu->ShowModule();
    if (QMdiSubWindow* sub = m_menu->SubWindow()) {
        sub->showNormal();
        m_menu->RestoreHeight();
        MdiArea()->setActiveSubWindow(sub);
        sub->raise();
    }
    m_menu->Refresh();
}

// Starts what a menu entry stands for. Codes that do not begin with "SI" name a window class:
// "GN903" opens "TqzGN903", once a company is open. "GN900", the choice of company, is the
// exception, as it must work without one. The "SI" codes are recorded in the audit and run an
// action or a method of this window.
void TqzMainForm::ExecuteModule(TkxModule* entry)
{
    if (!entry) return;
    // The check of restricted entries comes before everything else, so an exception from it stops
    // the start of the module.
    if (entry->Restricted) CheckRestrictedModuleAccess(CurrentUserLogin());
    if (entry->Access == 0) return;
    if (m_menu && m_menu->SubWindow()) {
        try {
            QCoreApplication::processEvents();
            // Lowered so that the new window is not covered by the menu. This is only cosmetic, so
            // an error here must not prevent the module from starting.
            m_menu->SubWindow()->lower();
        } catch (...) {
        }
    }
    const QString code = entry->Code;
    if (!code.startsWith(QLatin1String("SI"))) {
        if (code == QLatin1String("GN900")) {
            Action(QStringLiteral("actOpenCompany"))->trigger();
            return;
        }
        RequireCompany();
        OpenModule(QStringLiteral("Tqz") + code);
        return;
    }
    if (AuditWriter()) AuditWriter()->LogModuleAccess(CurrentCompany(), CurrentUserNumber(), false, entry->Caption, code, 2);
    const auto run = [this](const char* action) { Action(QString::fromLatin1(action))->trigger(); };
    if (code == QLatin1String("SI051")) run("actServerConnect");
    else if (code == QLatin1String("SI052")) run("actMostrarMonitorSQL");
    else if (code == QLatin1String("SI053")) run("actShowQuery");
    else if (code == QLatin1String("SI054")) UpdateDatabase();
    else if (code == QLatin1String("SI101") || code == QLatin1String("SI102")) {
        CloseAllExceptMenu();
        EditCompanyRecord(code == QLatin1String("SI102"));
    } else if (code == QLatin1String("SI104")) run("actBackup");
    else if (code == QLatin1String("SI105")) run("actRestore");
    else if (code == QLatin1String("SI115")) {
        CloseAllExceptMenu();
        TGN902 settings(this, m_connection);
        settings.Execute();
    } else if (code == QLatin1String("SI200")) run("actSetUser");
    else if (code == QLatin1String("SI201")) ChangeOwnPassword();
}

// Edits the current company or creates one. An accepted editor that changed the chart leads to a
// further window, if that class is registered in this program.
void TqzMainForm::EditCompanyRecord(bool create)
{
    masters::TGN901B editor(this);
    editor.Empresa = CurrentCompany();
    editor.OnReloadCompany = [this] { ReloadCompany(); };
    {
        TkxHourglass hourglass;
        if (create) editor.PrepareCreate(false);
        else editor.PrepareEdit();
    }
    if (editor.exec() == QDialog::Accepted) {
        if (editor.ChartChanged() && IsModuleClassRegistered(QStringLiteral("TqzZEV592"))) {
            TkxModuleForm* window = CreateModule(QStringLiteral("TqzZEV592"));
            window->ShowModuleModal();
            FreeModule(window);
        }
    } else if (editor.Deleted()) {
        // The current company no longer exists, so it is closed and the user chooses another one.
        CloseCompany();
        OpenCompany();
    }
}

bool TqzMainForm::IsModuleEnabled(const QString& code) const
{
    return app::IsModuleEnabled(ModulesCollection(), code);
}

// Starts a module by its code alone; ExecuteModule's own test covers a lookup that yields no
// entry.
void TqzMainForm::ExecuteCode(const QString& code)
{
    ExecuteModule(ModulesCollection().Find(code));
}

void TqzMainForm::Backup()
{
    TkxHourglass hourglass;
    TkxModuleForm* window = CreateModule(QStringLiteral("TGN905"));
    window->ShowModuleModal();
    FreeModule(window);
}

void TqzMainForm::Restore()
{
    // A guarded pointer, because closing the company may destroy this window too. It turns null
    // then, and the test before FreeModule avoids freeing it twice.
    QPointer<TkxModuleForm> window;
    {
        TkxHourglass hourglass;
        window = CreateModule(QStringLiteral("TGN906"));
    }
    bool restored = false;
    // Confirmed: the company and its windows close (the restore window with
    // them: its file is read first), the shared connection goes, and the
    // backup replaces the database.
    if (window->ShowModuleModal() == mrOk) {
        const QString file = static_cast<TGN906*>(window.data())->edtFichero->text();
        // If a window refuses to close, nothing is disconnected or restored. When the restore
        // fails the program goes on, but without a connection; the next login makes a new one.
        if (CloseCompany()) {
            Disconnect();
            restored = RestoreBackup(file);
        }
    }
    if (window) FreeModule(window);
    // A restored database is opened by the next start.
    if (restored) CloseAndTerminate();
}

// Runs the entries that have access and a code, one after another in catalogue order. An exception
// that leaves ExecuteModule ends the run.
void TqzMainForm::RunServiceModules()
{
    TkxModulesCollection& catalogue = ModulesCollection();
    for (int i = 0; i < catalogue.Count(); ++i)
        if (catalogue[i]->Access && !catalogue[i]->Code.isEmpty()) ExecuteModule(catalogue[i]);
}

void TqzMainForm::BeforeClose()
{
    if (m_loginAudited) {
        // Cleared before the logout is written, so that it is not written twice if closing is
        // tried again after an error.
        m_loginAudited = false;
        WriteLogout();
    }
}

// ------------------------------------------------------------ notifications

namespace {

// Double clicks on the status bar open the list of notifications.
class TStatusBarDoubleClick : public QObject {
public:
    TStatusBarDoubleClick(QObject* parent, std::function<void()> handler) : QObject(parent), m_handler(std::move(handler)) {}

protected:
    // Exceptions are caught here because they must not pass through Qt's event dispatching. The
    // double click is consumed; other events take their normal way.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonDblClick) {
            try {
                m_handler();
            } catch (const std::exception& e) {
                HandleApplicationException(qobject_cast<QWidget*>(watched), e);
            }
            return true;
        }
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> m_handler;
};

} // namespace

// Creates the notifier and connects its callbacks to the tray icon and the status bar. m_tray
// stays null on a desktop without a system tray, so each use of it is tested first.
void TqzMainForm::BuildNotifications()
{
    m_notifier = new TkxNotifier(this);
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        m_tray = new QSystemTrayIcon(this);
        m_tray->setIcon(QApplication::windowIcon());
        connect(m_tray, &QSystemTrayIcon::messageClicked, this, [this] { TrayClick(); });
        connect(m_tray, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
            if (reason == QSystemTrayIcon::DoubleClick) TrayClick();
        });
    }
    m_notifier->OnTrayVisible = [this](bool visible) {
        if (m_tray) m_tray->setVisible(visible);
    };
    m_notifier->OnTrayHint = [this](const QString& hint) {
        if (m_tray) m_tray->setToolTip(hint);
    };
    // Three things must hold for a balloon: a tray icon, that icon visible, and support for
    // messages. Otherwise the status bar shows it for the same time, so title "Aviso" and text
    // "Hola" become "Aviso: Hola".
    m_notifier->OnShowBalloon = [this](const QString& title, const QString& text, int timeout) {
        if (m_tray && m_tray->isVisible() && QSystemTrayIcon::supportsMessages()) {
            // The program's own icon in the balloon.
            const QIcon icon = QApplication::windowIcon();
            if (icon.isNull()) m_tray->showMessage(title, text, QSystemTrayIcon::Information, timeout);
            else m_tray->showMessage(title, text, icon, timeout);
            return;
        }
        // Without a tray the main window's status bar carries the balloon.
        statusBar()->showMessage(title.isEmpty() ? text : title + QStringLiteral(": ") + text, timeout);
    };
    m_notifier->OnStatusText = [this](const QString& text) {
        // The label is found by its object name at each call; when there is none the text is
        // dropped. An empty text also removes the red style.
        if (auto* panel = statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel2"))) {
            panel->setText(text);
            panel->setStyleSheet(text.isEmpty() ? QString() : QStringLiteral("QLabel { color: #B00000; font-weight: bold; }"));
        }
    };
    statusBar()->installEventFilter(new TStatusBarDoubleClick(this, [this] { ShowNotifications(); }));
}

void TqzMainForm::AddNotification(const QString& title, const QString& text, bool store, bool force,
                                  const QString& moduleClass, int company)
{
    m_notifier->AddNotification(title, text, store, force, moduleClass, company);
}

void TqzMainForm::SetNotificationsPending(bool on)
{
    m_notifier->SetNotificationsPending(on);
}

void TqzMainForm::ShowNotifications()
{
    // When the list is already the active window, a second one is not created.
    if (QMdiSubWindow* active = MdiArea()->activeSubWindow())
        if (qobject_cast<TfrmNotifications*>(active->widget())) return;
    TkxModuleForm* window = CreateModule(QStringLiteral("TfrmNotifications"), m_notifier->Notifications());
    window->ShowModule();
}

// Brings the window back from the taskbar and to the front, clears the message from both places
// where it can be shown, and opens the list.
void TqzMainForm::TrayClick()
{
    if (isMinimized()) showNormal();
    raise();
    activateWindow();
    // A balloon goes away with a new, empty one that ends at once.
    if (m_tray && m_tray->isVisible()) m_tray->showMessage(QString(), QString(), QSystemTrayIcon::NoIcon, 1);
    statusBar()->clearMessage();
    ShowNotifications();
}

void TqzMainForm::StartCRMTimer()
{
    m_notifier->StartCRMTimer(Session().UserSalesAgent);
}

void TqzMainForm::ShowAbout()
{
    TkxfrmAbout about(this);
    about.exec();
}

} // namespace app
