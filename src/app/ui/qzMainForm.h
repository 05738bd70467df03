// The program's MDI main window: the frame of kxMainFrm.h with the
// program's settings, connection, login, version check, catalogue, company
// opening and dispatch of the menu's entries.
#pragma once

#include "app/qzLogin.h"
#include "app/ui/qzImages.h"
#include "framework/windows/kxMainFrm.h"

#include <QPointer>
#include <functional>

class QSystemTrayIcon;
class TkxConnection;
class TkxModule;

namespace app {

class TMainMenuForm;
class TkxNotifier;

// Opens the database of the profile the command line names (without the
// program's name) on a thread of its own, while the start builds its
// windows: the login's connection (TqzMainForm::ConnectDatabase) takes it
// when the connection settings are still the same, and waits for it there;
// a failure to open shows there as the failure of that connection.
void OpenDatabaseAhead(const QStringList& parameters);

class TqzMainForm : public TkxMainForm {
public:
    explicit TqzMainForm(QWidget* parent = nullptr);
    ~TqzMainForm() override;

    // The questions of the start, replaceable (tests, the benchmark): the
    // login form (default: the splash form in login mode), the user's new
    // password, the company chooser (default: TqzGN900 as a dialog; -1
    // when cancelled), the server dialog and the creation of the first
    // company of a new database (default: the company editor, creating;
    // false when it was not created).
    TLoginDialog LoginDialog;
    TAskNewPassword AskNewPassword;
    std::function<int()> ChooseCompany;
    std::function<bool()> ServerDialog;
    std::function<bool(TkxConnection& connection)> CreateFirstCompany;

    // Form creation with the command line (without the program's name),
    // read before anything else: the profile it names is the one loaded.
    void Create(const QStringList& parameters);

    TkxConnection* Connection() const { return m_connection; }
    TMainMenuForm* MainMenu() const;
    // The shared pictures, made by LoadSettings.
    TFrmEVavazImagenes* Images() const { return m_images.data(); }
    int ActiveCompany() const { return m_activeCompany; }
    const QString& LastUser() const { return m_lastUser; }
    bool LoginAudited() const { return m_loginAudited; }

    // Connects to the profile's database (creating an embedded one and the
    // program's tables when missing), offering to retry or to choose
    // another server when it fails; false when the user gives up. A new
    // database gets its basic tables (LoadBasicTables); a database without
    // a company gets its first one (CreateFirstCompany), or the start ends.
    bool ConnectDatabase();
    // The basic tables of a new database under the progress window, task
    // "Cargando Tablas Básicas..." (LoadPredefinedData).
    void LoadBasicTables(TkxConnection& connection);
    void Disconnect();
    bool ShowServerDialog();

    bool SetCompany(int company);
    bool LoadCompany(TkxConnection& connection);
    void ReloadCompany();
    // The company editor: the open company (and its deletion), or a new one.
    void EditCompanyRecord(bool create);
    bool CloseCompany();
    void SaveActiveCompany(int company);
    void SetDesktopColour(int colour);
    // Stops silently, after "No hay ninguna empresa activa. ...", without a company.
    void RequireCompany();
    bool ChangeOwnPassword();
    void UpdateDatabase();
    // Whether a module may be offered as a link from another window.
    bool IsModuleEnabled(const QString& code) const;
    // Runs the catalogue entry with this code (as the menu does).
    void ExecuteCode(const QString& code);

    // Notifications: a tray balloon where the desktop has a tray, else a
    // message in the status bar; the pending state shows in status panel 2
    // (see kxNotifications.h).
    void AddNotification(const QString& title, const QString& text, bool store, bool force,
                         const QString& moduleClass = QString(), int company = 0);
    void SetNotificationsPending(bool on);
    // Opens the list of notifications unless it is the active window.
    void ShowNotifications();
    // A click on a balloon or a double click on the tray icon: the program
    // to the front, the balloon hidden, the list of notifications.
    void TrayClick();
    TkxNotifier* Notifier() const { return m_notifier; }
    // The tray icon; nullptr when the desktop has no tray.
    QSystemTrayIcon* TrayIcon() const { return m_tray; }
    // The CRM check of a salesperson's overdue activities (after login).
    void StartCRMTimer();

    void LoadSettings() override;
    void AfterCreate() override;
    void Login(bool& ok) override;
    void CheckDatabaseVersion() override;
    void LoadSecurityPolicy() override;
    void BuildModuleCatalogue() override;
    void AfterLogin() override;
    void ServerConnect() override;
    void ServerDisconnect() override;
    void OpenCompany() override;
    void Backup() override;
    void Restore() override;
    void BeforeClose() override;
    void ExecuteModule(TkxModule* entry) override;
    void ShowAbout() override;
    void RunServiceModules() override;
    void ShowMainMenu() override;

private:
    bool DefaultLoginDialog(QString& user, QString& password);
    int DefaultChooseCompany();
    void ApplyCompanyMenu();
    void SetStatus(const QString& text);
    void BuildNotifications();

    TkxConnection* m_connection = nullptr;
    QPointer<TMainMenuForm> m_menu;
    QPointer<TFrmEVavazImagenes> m_images;
    TkxModule* m_workshopEntry = nullptr;
    int m_activeCompany = 1;
    QString m_lastUser;
    // The password typed at login, until the checks after login are done.
    QString m_password;
    bool m_loginAudited = false;
    TkxNotifier* m_notifier = nullptr;
    QSystemTrayIcon* m_tray = nullptr;
};

} // namespace app
