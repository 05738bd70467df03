/*
 * Runs the application's main window: an MDI area for module windows, named actions with a
 * toolbar, and the session from login to closing. The constructor registers the area and the
 * status bar, then builds the actions, then the toolbar, which finds its actions by name. Create
 * takes the profile and mode and restores the placement. The first show queues Start, which logs
 * in, prepares security and the module catalogue, and goes on to the menu, a company or the
 * service modules. Data commands travel as a number to the active module window.
 */
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxMainFrm.h"

#include "framework/data/kxDBTrace.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/windows/kxDebug.h"
#include "framework/windows/kxDlgs.h"
#include "framework/windows/kxFormPlacement.h"
#include "framework/windows/kxModuls.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QProcess>
#include <QScreen>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

namespace {

const char* const kTagProperty = "kxTag";

// Where the main window was left, kept between starts: its place and size
// in normal state, and whether it was maximized.
const QString kPlacementKey = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TkxMainForm");
const QString kMaximized = QStringLiteral("Maximizada");

// The main window as it was left; the first time, the whole available area
// of its screen, which shows the main menu whole. Either way it lies on the
// screen.
void RestoreMainPlacement(QMainWindow* window)
{
    // Stays invalid until a stored place is read; the validity test below uses that to tell a
    // first start from a later one.
    QRect bounds;
    bool maximized = window->isMaximized();
    try {
        TkxApplicationRegistry reg(kPlacementKey);
        if (reg.LoadFormPosition(bounds)) maximized = reg.ReadInteger(kMaximized, maximized ? 1 : 0) != 0;
    } catch (const EkxBase&) {
        // The place may already be read when the flag fails. Clearing it takes the first-start
        // path rather than a half-read placement; maximized still holds the window's own state, as
        // its assignment was not reached.
        bounds = QRect();
    }
    if (!bounds.isValid()) {
        const QScreen* screen = window->screen();
        // With no screen to measure, the window keeps the size it already has.
        if (!screen) return;
        bounds = screen->availableGeometry();
    }
    // The maximized state comes off first so that the bounds become the normal geometry. A window
    // stored as 1024 by 700 and maximized is placed at that size, fitted to the screen, and only
    // then maximized, so restoring it down returns to the fitted size.
    window->setWindowState(window->windowState() & ~Qt::WindowMaximized);
    window->setGeometry(bounds);
    FitFrameToScreen(window);
    if (maximized) window->setWindowState(window->windowState() | Qt::WindowMaximized);
}

void SaveMainPlacement(const QMainWindow* window)
{
    try {
        TkxApplicationRegistry reg(kPlacementKey);
        const bool maximized = window->isMaximized();
        // A maximized window reports the maximized area as its geometry, so the normal one is
        // stored instead; otherwise the size to restore down to would be lost at the next start.
        reg.SaveFormPosition(maximized ? window->normalGeometry() : window->geometry(), false);
        reg.WriteInteger(kMaximized, maximized ? 1 : 0);
    } catch (const EkxBase&) {
        // The place is a convenience: it is not worth an error.
    }
}

} // namespace

// The tag is kept as a dynamic property, so any widget can carry one. A null window and a window
// without a tag both give 0. The closing loops below skip the tag -1.
int WindowTag(const QWidget* window)
{
    return window ? window->property(kTagProperty).toInt() : 0;
}

void SetWindowTag(QWidget* window, int tag)
{
    if (window) window->setProperty(kTagProperty, tag);
}

// The order matters: the toolbar and UpdateDataActions look up actions that BuildActions must have
// created. The last call sets the state for an empty area, since no activation signal has come
// yet.
TkxMainForm::TkxMainForm(QWidget* parent) : QMainWindow(parent), m_mdi(new QMdiArea(this))
{
    // A replaceable step: CloseAndTerminate runs it after closing the window and skips it when it
    // is empty.
    Terminate = [] { QCoreApplication::quit(); };
    setWindowTitle(QApplication::applicationDisplayName());
    setCentralWidget(m_mdi);
    m_mdi->setBackground(palette().brush(QPalette::Dark));
    // A window closed gives the keys back to the one used before it (the
    // window that opened it), not to the first window of the area.
    m_mdi->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    resize(1024, 700);
    InstallTraceMonitor(m_mdi);
    SetModuleMdiArea(m_mdi);
    ModuleStatusBar().SetStatusBar(statusBar());
    BuildActions();
    BuildToolbar();
    connect(m_mdi, &QMdiArea::subWindowActivated, this, [this] { UpdateDataActions(); });
    UpdateDataActions();
}

TkxMainForm::~TkxMainForm()
{
    // Closing the window later (in QWidget's destructor) activates no
    // window any more: the actions it would update are gone by then.
    disconnect(m_mdi, nullptr, this, nullptr);
    // The shared area and status bar are cleared only while they are still this window's own, so a
    // registration made since by another window survives.
    if (ModuleMdiArea() == m_mdi) SetModuleMdiArea(nullptr);
    if (ModuleStatusBar().StatusBar() == statusBar()) ModuleStatusBar().SetStatusBar(nullptr);
}

// Creates an action owned by the window and files it under its name, by which the toolbar and the
// enabling code find it later. An empty hint or shortcut is simply not set.
QAction* TkxMainForm::AddAction(const QString& name, const QString& caption, const QString& hint,
                                const QString& shortcut, std::function<void()> handler)
{
    auto* action = new QAction(caption, this);
    action->setObjectName(name);
    if (!hint.isEmpty()) action->setToolTip(hint);
    if (!shortcut.isEmpty()) {
        action->setShortcut(QKeySequence(shortcut));
        // Application-wide, so the key also works while another window of the program is active.
        action->setShortcutContext(Qt::ApplicationShortcut);
    }
    // Standard exceptions from a handler are reported here and go no further, so a failing command
    // does not unwind into Qt's event loop or into code that calls trigger().
    connect(action, &QAction::triggered, this, [this, handler] {
        try {
            handler();
        } catch (const std::exception& e) {
            HandleApplicationException(this, e);
        }
    });
    // Attaching the action to the window itself keeps its shortcut working although the menu bar
    // is hidden and many actions have no button.
    addAction(action);
    m_actions.insert(name, action);
    return action;
}

void TkxMainForm::BuildActions()
{
    // Makes a handler that sends a fixed command number to the active module window: 0 inserts, 1
    // saves, 2 deletes, 3 finds, and 7 to 10 move from first to last. The numbers must match what
    // the module forms expect.
    auto command = [this](uint8_t kind) { return [this, kind] { RunModuleCommand(kind); }; };
    AddAction(QStringLiteral("actCloseAllWindows"), QStringLiteral("Cerrar &Todas"), {}, {}, [this] { CloseAllWindows(); });
    AddAction(QStringLiteral("actExitApplication"), QStringLiteral("&Salir"), {}, {}, [this] { close(); });
    AddAction(QStringLiteral("actHelpAbout"), QStringLiteral("Acerca de..."), {}, {}, [this] { ShowAbout(); });
    AddAction(QStringLiteral("actNextWindow"), QStringLiteral("Ventana Siguiente"), QStringLiteral("Ventana Siguiente"), {},
              [this] { m_mdi->activateNextSubWindow(); });
    AddAction(QStringLiteral("actPriorWindow"), QStringLiteral("Ventana Anterior"), QStringLiteral("Ventana Anterior"), {},
              [this] { m_mdi->activatePreviousSubWindow(); });
    AddAction(QStringLiteral("actPrint"), QStringLiteral("Imprimir"), QStringLiteral("Imprimir"), {}, [] {});
    // The key named in the hint is only text here: the shortcut argument is empty, so this action
    // does not claim Ctrl+N itself. The other data commands follow the same pattern.
    AddAction(QStringLiteral("actDataSetInsert"), QStringLiteral("Nuevo"), QStringLiteral("Nuevo (Ctrl+N)"), {}, command(0));
    AddAction(QStringLiteral("actDataSetDelete"), QStringLiteral("Eliminar"), QStringLiteral("Eliminar (Ctrl+Del)"), {}, command(2));
    AddAction(QStringLiteral("actDataSetPost"), QStringLiteral("Guardar"), QStringLiteral("Guardar (Ctrl+G)"), {}, command(1));
    AddAction(QStringLiteral("actFind"), QStringLiteral("Buscar"), QStringLiteral("Buscar (Ctrl+B)"), {}, command(3));
    // The clipboard commands of the edit control that has the focus (a text
    // field, an editable list, a memo); elsewhere they do nothing.
    const auto edit = [](const char* slot) {
        return [slot] {
            if (QWidget* focused = QApplication::focusWidget())
                if (focused->metaObject()->indexOfSlot(QByteArray(slot) + "()") >= 0) QMetaObject::invokeMethod(focused, slot);
        };
    };
    AddAction(QStringLiteral("EditCut1"), QStringLiteral("Cortar"), QStringLiteral("Cortar (Ctrl+X)"), {}, edit("cut"));
    AddAction(QStringLiteral("EditCopy1"), QStringLiteral("Copiar"), QStringLiteral("Copiar (Ctrl+C)"), {}, edit("copy"));
    AddAction(QStringLiteral("EditPaste1"), QStringLiteral("Pegar"), QStringLiteral("Pegar (Ctrl+V)"), {}, edit("paste"));
    AddAction(QStringLiteral("actRefresh"), QStringLiteral("Actualizar Datos"), QStringLiteral("Refrescar Datos (F5)"), {}, command(4));
    AddAction(QStringLiteral("actUndo"), QStringLiteral("Deshacer"), QStringLiteral("Cancelar Cambios (Esc)"), {}, command(5));
    AddAction(QStringLiteral("actGoto"), QStringLiteral("Ir a..."), QStringLiteral("Buscar por Clave(F8)"), {}, command(6));
    AddAction(QStringLiteral("actDataSetFirst"), QString(), QStringLiteral("Primero"), {}, command(7));
    AddAction(QStringLiteral("actDataSetPrior"), QStringLiteral("Previo"), QStringLiteral("Previo"), {}, command(8));
    AddAction(QStringLiteral("actDataSetNext"), QStringLiteral("Siguiente"), QStringLiteral("Siguiente"), {}, command(9));
    AddAction(QStringLiteral("actDataSetLast"), QStringLiteral("Último"), QStringLiteral("Último"), {}, command(10));
    AddAction(QStringLiteral("actAuditoriaCambios"), QString(), QStringLiteral("Auditoria Cambios (Ctrl+F9)"), {}, command(15))
        ->setEnabled(false);
    AddAction(QStringLiteral("actServerConnect"), QStringLiteral("Conectar con Servidor..."), {}, {}, [this] { ServerConnect(); });
    AddAction(QStringLiteral("actServerDesconnect"), QStringLiteral("Desconectarse"), {}, {}, [this] { ServerDisconnect(); });
    // Shared by the menu action with Ctrl+A and the toolbar action, so both make the same
    // connection check.
    auto openCompany = [this] {
        if (!m_connected) RaiseStop(QStringLiteral("No hay ningúna conexión con el servidor"));
        OpenCompany();
    };
    AddAction(QStringLiteral("actOpenCompany"), QStringLiteral("Abrir Empresa..."), {}, QStringLiteral("Ctrl+A"), openCompany);
    AddAction(QStringLiteral("actCompany"), QStringLiteral("Cambiar de Empresa (Ctrl + A)"),
              QStringLiteral("Cambiar de Empresa (Ctrl + A)"), {}, openCompany);
    AddAction(QStringLiteral("actShowMainMenu"), QStringLiteral("Menú Principal"), QStringLiteral("Menú Principal"),
              QStringLiteral("F12"), [this] { ShowMainMenu(); });
    AddAction(QStringLiteral("actMostrarMonitorSQL"), QStringLiteral("Monitor SQL"), {}, QStringLiteral("Ctrl+F5"), [] {
        SQLTrace().SetActive(true);
        SQLTrace().ShowMonitor();
    });
    AddAction(QStringLiteral("actShowQuery"), QStringLiteral("Query Manager"), {}, {}, [this] { ShowQueryTool(); });
    AddAction(QStringLiteral("actBackup"), QStringLiteral("Copia de Seguridad..."), {}, {}, [this] { Backup(); });
    AddAction(QStringLiteral("actRestore"), QStringLiteral("Restaurar Copia..."), {}, {}, [this] { Restore(); });
    AddAction(QStringLiteral("actDateWork"), QStringLiteral("Fecha Trabajo..."), {}, {}, [] {});
    AddAction(QStringLiteral("actSetUser"), QStringLiteral("Cambiar de Usuario..."), {}, QStringLiteral("Ctrl+Alt+C"),
              [this] { ChangeUser(); });
    AddAction(QStringLiteral("actWindowLst"), QStringLiteral("Ventanas"), QStringLiteral("Ventanas"), {}, [this] {
        QMenu* menu = BuildWindowList();
        // The button is read when the action fires, not when it is built, because BuildToolbar
        // fills it in later. The menu opens at the button's lower left corner, or at the mouse if
        // there is no button.
        const QPoint at = m_windowsButton ? m_windowsButton->mapToGlobal(QPoint(0, m_windowsButton->height())) : QCursor::pos();
        menu->popup(at);
    });
    AddAction(QStringLiteral("actCargarFormulario"), QStringLiteral("actCargarFormulario"), {}, QStringLiteral("Ctrl+Alt+F"),
              [this] { OpenByClassName(QStringLiteral("TqzGN099")); });
    AddAction(QStringLiteral("actUtilidades"), QStringLiteral("actUtilidades"), {}, QStringLiteral("Ctrl+Alt+U"),
              [this] { OpenByClassName(QStringLiteral("TqzGN101")); });

    // The hidden menu "Archivo".
    QMenu* file = menuBar()->addMenu(QStringLiteral("Archivo"));
    file->addAction(Action(QStringLiteral("actServerConnect")));
    file->addAction(Action(QStringLiteral("actOpenCompany")));
    file->addSeparator();
    file->addAction(Action(QStringLiteral("actExitApplication")));
    menuBar()->hide();
}

void TkxMainForm::BuildToolbar()
{
    m_coolBar = addToolBar(QStringLiteral("CoolBar"));
    m_coolBar->setObjectName(QStringLiteral("CoolBar"));
    m_coolBar->setMovable(false);
    m_coolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    m_coolBar->setStyleSheet(QStringLiteral("QToolBar { background: white; min-height: 40px; }"));
    // The toolbar creates the button when the action is added, so it can be looked up only
    // afterwards.
    auto add = [this](const char* name, const QString& text = QString()) {
        QAction* a = Action(QString::fromLatin1(name));
        m_coolBar->addAction(a);
        auto* button = qobject_cast<QToolButton*>(m_coolBar->widgetForAction(a));
        if (button && !text.isEmpty()) button->setText(text);
        else if (button && a->text().isEmpty()) button->setText(a->toolTip());
        return button;
    };
    add("actShowMainMenu", QStringLiteral(" Menú"));
    m_windowsButton = add("actWindowLst");
    m_coolBar->addSeparator();
    add("EditCut1");
    add("EditCopy1");
    add("EditPaste1");
    m_coolBar->addSeparator();
    add("actUndo");
    add("actFind");
    add("actDataSetDelete", QStringLiteral(" Borrar"));
    add("actDataSetPost");
    add("actDataSetInsert");
    add("actDataSetFirst", QStringLiteral("|<"));
    add("actDataSetPrior", QStringLiteral("<"));
    add("actDataSetNext", QStringLiteral(">"));
    add("actDataSetLast", QStringLiteral(">|"));
    add("actRefresh");
    m_coolBar->addSeparator();
    add("actCompany", QStringLiteral(" Empresa"));
    add("actAuditoriaCambios", QStringLiteral("Auditoría"));
}

// Runs at each change of the active window. The service mode test keeps insert and delete disabled
// when a service module opens its window after Start has switched the actions off.
void TkxMainForm::UpdateDataActions()
{
    const bool child = m_mdi->activeSubWindow() != nullptr;
    Action(QStringLiteral("actDataSetInsert"))->setEnabled(child && !m_serviceMode);
    Action(QStringLiteral("actDataSetDelete"))->setEnabled(child && !m_serviceMode);
}

// The profile and the mode are set first so that LoadSettings and AfterCreate can already rely on
// them.
void TkxMainForm::Create(const QString& profile, bool serviceMode)
{
    m_profile = profile;
    m_serviceMode = serviceMode;
    LoadSettings();
    AfterCreate();
    Action(QStringLiteral("actAuditoriaCambios"))->setEnabled(true);
    RestoreMainPlacement(this);
}

void TkxMainForm::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A window hidden and shown again does not log in twice. With AutoStart off, the owner has to
    // call Start itself.
    if (m_started || !AutoStart) return;
    m_started = true;
    // A zero delay leaves the show event first, so the login does not run inside it.
    QTimer::singleShot(0, this, [this] { Start(); });
}

void TkxMainForm::CloseAndTerminate()
{
    close();
    if (Terminate) Terminate();
}

// Takes the session from login to the first window. A refused login or a standard exception closes
// the program; a lost connection after AfterLogin just ends the start and leaves the window open.
void TkxMainForm::Start()
{
    // Set here as well, so that a direct call made before the window is shown keeps showEvent from
    // queuing a second start.
    m_started = true;
    QCoreApplication::processEvents();
    try {
        bool ok = false;
        Login(ok);
        if (!ok) {
            CloseAndTerminate();
            return;
        }
        ModuleStatusBar().ShowUserName();
        CheckDatabaseVersion();
        LoadSecurityPolicy();
        BuildModuleCatalogue();
        AfterLogin();
        if (!m_connected) return;
        if (m_serviceMode) {
            m_coolBar->hide();
            for (QAction* a : m_actions) a->setEnabled(false);
            RunServiceModules();
        } else if (m_companyOpen) {
            ShowMainMenu();
        } else {
            // Going through the action means a standard exception while opening the company is
            // reported by the action's own handler; the catch below, which would end the program,
            // does not see it.
            Action(QStringLiteral("actOpenCompany"))->trigger();
        }
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
        CloseAndTerminate();
    }
}

// Logs in again without repeating the version check, the security policy or the catalogue. If too
// many windows stay open, the current user remains; once the login has begun, a refusal or an
// exception ends the program.
void TkxMainForm::ChangeUser()
{
    if (!CloseAllExceptMenu()) return;
    try {
        bool ok = false;
        Login(ok);
        if (!ok) {
            CloseAndTerminate();
            return;
        }
        ModuleStatusBar().ShowUserName();
        AfterLogin();
        if (m_connected && m_companyOpen) ShowMainMenu();
    } catch (...) {
        CloseAndTerminate();
    }
}

bool TkxMainForm::CloseAllExceptMenu()
{
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    // Goes from the newest window to the oldest, so a window opened from another is asked to close
    // before its opener.
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (WindowTag((*it)->widget()) != -1) (*it)->close();
    // processEvents alone does not handle deferred deletions, so they are sent explicitly;
    // otherwise closed windows awaiting deletion could still be in the list counted below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    int open = 0;
    for (QMdiSubWindow* w : m_mdi->subWindowList())
        if (w->isVisible()) ++open;
    // One visible window may remain, which leaves room for the menu; with two the answer is false
    // and ChangeUser stops.
    return open <= 1;
}

void TkxMainForm::CloseAllWindows()
{
    TkxHourglass hourglass;
    // A window that refuses (one locked by another) stays open.
    const QList<QMdiSubWindow*> windows = m_mdi->subWindowList(QMdiArea::CreationOrder);
    for (auto it = windows.crbegin(); it != windows.crend(); ++it)
        if (WindowTag((*it)->widget()) != -1) (*it)->close();
}

void TkxMainForm::RunModuleCommand(uint8_t kind)
{
    QMdiSubWindow* active = m_mdi->activeSubWindow();
    auto* form = active ? qobject_cast<TkxModuleForm*>(active->widget()) : nullptr;
    // With no active window, or one that is not a module form, the command is dropped silently.
    if (!form) return;
    TkxHourglass hourglass;
    RunCommand(form, kind);
}

QMenu* TkxMainForm::BuildWindowList()
{
    if (!m_windowMenu) m_windowMenu = new QMenu(this);
    // The menu object is reused, so the entries of the last call must go before the current
    // windows are listed.
    m_windowMenu->clear();
    QList<QPointer<QMdiSubWindow>> windows;
    for (QMdiSubWindow* w : m_mdi->subWindowList(QMdiArea::CreationOrder)) {
        if (!w->isVisible() && !w->isMinimized()) continue;
        windows << w;
        QAction* entry = m_windowMenu->addAction(w->windowTitle());
        // A window can be closed while the menu is open; the guarded pointer then turns null and
        // the entry does nothing.
        const QPointer<QMdiSubWindow> target(w);
        connect(entry, &QAction::triggered, this, [this, target] {
            if (target) {
                target->showNormal();
                m_mdi->setActiveSubWindow(target);
            }
        });
    }
    // Closing all is offered from two listed windows on; a single window gets only its own entry.
    if (windows.size() > 1) {
        m_windowMenu->addSeparator();
        QAction* all = m_windowMenu->addAction(QStringLiteral("Cerrar Todas"));
        all->setData(-1);
        connect(all, &QAction::triggered, this, [this] { CloseAllWindows(); });
    }
    return m_windowMenu;
}

void TkxMainForm::OpenByClassName(const QString& defaultClass)
{
    // Opening any window by a typed name passes by the menu: administrators only.
    if (!IsAdministrator()) RaiseStop(QStringLiteral("No tiene permisos para realizar esta acción."));
    // The dialog edits this copy in place, so accepting it unchanged opens the default class.
    QString name = defaultClass;
    if (!InputTextDialog(QStringLiteral("Formulario"), QStringLiteral("Formulario"), name)) return;
    OpenModule(name.trimmed());
}

void TkxMainForm::ShowQueryTool()
{
    TkxApplicationRegistry reg(Session().ProfileRegistryKey + QStringLiteral("\\QueryApp"));
    QString path = reg.ReadString(QStringLiteral("Path"));
    if (path.isEmpty()) path = QStringLiteral("sqlitebrowser");
    // The program runs on its own and outlives this one. The stored path is passed whole as the
    // program name, so it may contain spaces but cannot carry arguments.
    if (!QProcess::startDetached(path, {}))
        ShowError(QStringLiteral("No se ha podido ejecutar el programa: ") + path);
}

void TkxMainForm::closeEvent(QCloseEvent* event)
{
    // Several close requests can arrive, for instance when Terminate follows close(). The flag
    // lets only the first one store the placement and run BeforeClose.
    if (!m_closing) {
        m_closing = true;
        SaveMainPlacement(this);
        try {
            BeforeClose();
        } catch (...) {
            // Closing goes on.
        }
    }
    QMainWindow::closeEvent(event);
}
