// The frame of the program's main window: the MDI area every module window
// lives in, the toolbar with the data commands, the actions, the status
// bar with its four panels and the window list, and the order of the
// start-up steps. The program's main window derives from it and fills in
// the steps (settings, login, version check, catalogue, company, dispatch).
#pragma once

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <cstdint>
#include <functional>

class QAction;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TkxModule;

class TkxMainForm : public QMainWindow {
public:
    explicit TkxMainForm(QWidget* parent = nullptr);
    ~TkxMainForm() override;

    QMdiArea* MdiArea() const { return m_mdi; }
    QToolBar* CoolBar() const { return m_coolBar; }
    // An action by its name ("actOpenCompany"); nullptr when there is none.
    QAction* Action(const QString& name) const { return m_actions.value(name); }
    QList<QAction*> Actions() const { return m_actions.values(); }

    bool Connected() const { return m_connected; }
    bool CompanyOpen() const { return m_companyOpen; }
    bool ServiceMode() const { return m_serviceMode; }
    // The profile named on the command line (empty: the default one).
    const QString& CommandLineProfile() const { return m_profile; }

    // The steps of form creation after the frame's own, once the command
    // line is read: the profile it names and whether it asked for the
    // service mode are kept, then LoadSettings reads that profile, then
    // AfterCreate.
    void Create(const QString& profile, bool serviceMode);
    // The start-up of the first showing: login, user in panel 3, version
    // check, security policy, catalogue, AfterLogin; then the service
    // modules, the main menu or the company chooser. A refused login or an
    // error (shown once) closes the window and ends the program. Runs on
    // the first show unless AutoStart is false.
    void Start();
    bool AutoStart = true;
    // Ends the program (QCoreApplication::quit unless replaced).
    std::function<void()> Terminate;

    // Closes every MDI child but the main menu (tag -1), last first; true
    // when at most one child remains.
    bool CloseAllExceptMenu();
    // Closes all module windows after asking them.
    void CloseAllWindows();
    // Runs command `kind` on the active module window (nothing without one).
    void RunModuleCommand(uint8_t kind);
    // Builds the window list popup: one entry per MDI child, then "-" and
    // "Cerrar Todas" when there is more than one.
    QMenu* BuildWindowList();
    // The change of user: close the windows, log in again, AfterLogin and
    // the main menu; a refused login ends the program.
    void ChangeUser();
    // Opens a window by a typed class name (administrators only).
    void OpenByClassName(const QString& defaultClass);

    // The steps the program fills in.
    virtual void LoadSettings() {}
    virtual void BuildModuleCatalogue() {}
    virtual void ServerConnect() {}
    virtual void ServerDisconnect() {}
    virtual void OpenCompany() {}
    virtual void EditCompanies() {}
    virtual void Backup() {}
    virtual void Restore() {}
    virtual void AfterCreate() {}
    virtual void BeforeClose() {}
    virtual void Login(bool& ok) { ok = false; }
    virtual void CheckDatabaseVersion() = 0;
    virtual void AfterLogin() = 0;
    virtual void LoadSecurityPolicy() = 0;
    virtual void ExecuteModule(TkxModule* entry) {}
    virtual void ShowAbout() {}
    virtual void RunServiceModules() {}
    virtual void ShowMainMenu() {}
    // The separate query tool (registry "QueryApp\Path" of the profile).
    virtual void ShowQueryTool();

protected:
    void SetConnected(bool on) { m_connected = on; }
    void SetCompanyOpen(bool on) { m_companyOpen = on; }
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Ends the program after a refused start.
    void CloseAndTerminate();

private:
    QAction* AddAction(const QString& name, const QString& caption, const QString& hint, const QString& shortcut,
                       std::function<void()> handler);
    void BuildActions();
    void BuildToolbar();
    void UpdateDataActions();

    QMdiArea* m_mdi;
    QToolBar* m_coolBar = nullptr;
    QMenu* m_windowMenu = nullptr;
    QToolButton* m_windowsButton = nullptr;
    QHash<QString, QAction*> m_actions;
    bool m_connected = false;
    bool m_companyOpen = false;
    bool m_serviceMode = false;
    QString m_profile;
    bool m_started = false;
    bool m_closing = false;
};

// The tag of a window in the MDI area (the main menu carries -1).
int WindowTag(const QWidget* window);
void SetWindowTag(QWidget* window, int tag);
