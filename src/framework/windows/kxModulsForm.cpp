/*
 * Implements the base window of the modules: its bars and menus, the ways to show it, the lock on
 * its caller, and its closing and freeing. After the constructor, AfterConstruction must run; a
 * show function then calls BeforeShowModule, PrepareShow, the showing itself and AfterShowModule.
 * A window appears as a child of the shared MDI area, as a top-level window or dialog, or docked
 * in another control. closeEvent decides whether it may close and whether it is freed or kept for
 * the caller of a modal show. The flags in Private tie these steps together, and PrepareDestroy
 * saves the settings before the object goes.
 */
#include "framework/windows/kxModulsForm.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/qmAudit.h"
#include "framework/windows/kxFormPlacement.h"
#include "framework/windows/kxModuls_p.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QSizeGrip>
#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QPalette>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// TkxToolBar repeats this grey in its palette and style sheet, so a change here must be made there
// too.
const QColor kBarColour(0xDD, 0xDD, 0xDD);

QPointer<QMdiArea>& MdiAreaRef()
{
    // Becomes null by itself when the area is destroyed; windows shown after that open as
    // top-level ones.
    static QPointer<QMdiArea> area;
    return area;
}

std::function<QIcon()>& IconSourceRef()
{
    static std::function<QIcon()> source;
    return source;
}

// The window that is active for the user: the current module window of the
// MDI area, else the active top-level window.
QWidget* ActiveCustomForm()
{
    if (QMdiArea* area = MdiAreaRef())
        if (QMdiSubWindow* sub = area->currentSubWindow())
            if (auto* form = qobject_cast<TkxModuleForm*>(sub->widget())) return form;
    return QApplication::activeWindow();
}

QWidget* Filled(QWidget* widget, const QColor& colour)
{
    // A child widget does not paint its own background by default, so the palette colour alone
    // would not show.
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    widget->setPalette(pal);
    return widget;
}

QString WithoutFirstAmpersand(QString text)
{
    // "&Registro" gives "Registro". Only the first one goes, so an escaped "A && B" gives "A & B".
    const int at = text.indexOf(QLatin1Char('&'));
    if (at >= 0) text.remove(at, 1);
    return text;
}

} // namespace

// The MDI subwindow of a module window. Its destruction (the main window
// closing, or the window closing to be freed) runs the window's saving
// steps while the window is still whole.
class TkxModuleSubWindow : public QMdiSubWindow {
public:
    using QMdiSubWindow::QMdiSubWindow;
    ~TkxModuleSubWindow() override;

    static void Activated(QMdiSubWindow* sub)
    {
        // The area also signals with null, when no subwindow is left active.
        if (!sub) return;
        if (auto* form = qobject_cast<TkxModuleForm*>(sub->widget())) form->Activated();
    }
};

// ---------------------------------------------------------------------------

struct TkxModuleForm::Private {
    // Empty until SetClassName; ClassName() then answers with Qt's own class name.
    QString className;
    QString title;
    TkxModuleLink link;
    bool embedded = false;
    bool docked = false;
    // Set while the window is being shown and cleared once a close is accepted. The modal
    // functions test it before they start their loop.
    bool shown = false;
    // Set by ShowModuleModal; while it holds, closing hides the window instead of freeing it.
    bool inModalLoop = false;
    bool keepOnClose = false;  // shown as a dialog: the caller frees it
    // Stays true if AfterConstruction fails, and PrepareDestroy then leaves the stored settings
    // untouched.
    bool constructing = true;
    bool closeWithCaller = false;
    bool firstActivated = false;
    // PrepareDestroy is reached from closeEvent, FreeModule and the subwindow's destructor; this
    // makes its work happen once.
    bool destroyPrepared = false;
    // Keeps SetBlockingWindow from moving the focus in a window that is going away.
    bool destroying = false;
    // The subwindow is already being deleted, so the form's destructor must not delete it again.
    bool subDying = false;
    int modalResult = 0;
    // The window active when this one was created, which need not be the Caller object held in the
    // link.
    QPointer<QWidget> callingWindow;
    // This window is locked by that one; lockedCaller is the other end of the same lock, held by
    // the window that locks.
    QPointer<TkxModuleForm> blockingWindow;
    QPointer<TkxModuleForm> lockedCaller;
    // The locked caller's subwindow was maximized: the area restores it when
    // a window that cannot be maximized comes in front, so it is maximized
    // again when the lock ends.
    bool lockedCallerMaximized = false;
    // The control that had the focus when this window was locked; it gets it back on unlocking.
    QPointer<QWidget> savedFocus;
    QMetaObject::Connection blockingDestroyed;
    QMetaObject::Connection callerDestroyed;
    // Points to a local loop of ShowModuleModal or ShowModuleDialog, so it must be cleared before
    // that function returns.
    QEventLoop* loop = nullptr;
    // Null for docked windows, dialogs and windows opened without an MDI area.
    QMdiSubWindow* sub = nullptr;

    QWidget* infoBar = nullptr;
    QLabel* infoLabel = nullptr;
    QWidget* client = nullptr;
    QWidget* bottomBar = nullptr;
    TkxToolBar* toolbar = nullptr;
    QList<QIcon> images;
    QLabel* stateImage = nullptr;
    // In the order they were added, which is also the order of the toolbar's buttons.
    QList<QMenu*> menus;
};

TkxModuleSubWindow::~TkxModuleSubWindow()
{
    if (auto* form = qobject_cast<TkxModuleForm*>(widget())) {
        // Runs before the base destructor deletes the child widgets, so the form is still
        // complete. If the form was detached first, widget() is null and nothing is done here.
        form->d->subDying = true;
        form->PrepareDestroy();
    }
}

TkxModuleForm::TkxModuleForm(QObject* caller, bool embedded) : QWidget(nullptr), d(new Private)
{
    d->embedded = embedded;
    // Read before this window can be shown, or it could find itself as the active one.
    d->callingWindow = ActiveCustomForm();
    if (caller) {
        d->link.Caller = caller;
        // Needs callingWindow, set above, because it connects to that window's destruction.
        if (!embedded) SetCloseWithCaller(true);
    }

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Information bar: hidden until ShowInfoBar; a click shows the properties.
    d->infoBar = Filled(new QWidget(this), QColor(0xDE, 0xBC, 0xBC));
    d->infoBar->setObjectName(QStringLiteral("InfoBar"));
    auto* infoLayout = new QHBoxLayout(d->infoBar);
    infoLayout->setContentsMargins(1, 1, 1, 1);
    d->infoLabel = new QLabel(d->infoBar);
    d->infoLabel->setObjectName(QStringLiteral("InfoLabel"));
    QFont infoFont(QStringLiteral("Arial"));
    infoFont.setPointSize(9);
    d->infoLabel->setFont(infoFont);
    QPalette infoPal = d->infoLabel->palette();
    infoPal.setColor(QPalette::WindowText, QColor(0x80, 0, 0));
    d->infoLabel->setPalette(infoPal);
    d->infoLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The label covers most of the bar, so both are watched for the click.
    d->infoLabel->installEventFilter(this);
    d->infoBar->installEventFilter(this);
    infoLayout->addWidget(d->infoLabel);
    d->infoBar->hide();
    layout->addWidget(d->infoBar);

    d->client = new QWidget(this);
    d->client->setObjectName(QStringLiteral("ClientArea"));
    // The stretch of 1 gives the client area the height that the bars leave free.
    layout->addWidget(d->client, 1);

    // Bottom bar: state picture, the toolbar (right-aligned) and the size grip.
    d->bottomBar = Filled(new QWidget(this), kBarColour);
    d->bottomBar->setObjectName(QStringLiteral("BottomBar"));
    d->bottomBar->setMinimumHeight(22);
    auto* bottomLayout = new QHBoxLayout(d->bottomBar);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    d->stateImage = new QLabel(d->bottomBar);
    d->stateImage->setObjectName(QStringLiteral("StateImage"));
    // As large as the record state's pictures, shown or not: a picture set
    // or taken away (twice for every line a document window posts its
    // header again) lays the bar out again only when the size can change.
    d->stateImage->setFixedSize(16, 16);
    bottomLayout->addWidget(d->stateImage);
    bottomLayout->addStretch(1);
    d->toolbar = new TkxToolBar(d->bottomBar);
    // Stays hidden, like the bottom bar, until BuildToolbarFromMenu finds a visible menu.
    d->toolbar->hide();
    bottomLayout->addWidget(d->toolbar);
    // An embedded window takes its size from its host, so it has no grip.
    if (!embedded) {
        auto* grip = new QSizeGrip(d->bottomBar);
        grip->setObjectName(QStringLiteral("SizeGrip"));
        grip->setFixedWidth(15);
        bottomLayout->addWidget(grip, 0, Qt::AlignBottom);
    }
    d->bottomBar->hide();
    layout->addWidget(d->bottomBar);

    setWindowIcon(ModuleFormIcon());
}

TkxModuleForm::~TkxModuleForm()
{
    d->destroying = true;
    // Ends a modal show still waiting; its guarded pointer is null by then and it returns
    // mrCancel.
    if (d->loop) d->loop->quit();
    UnlockCaller();
    if (d->blockingWindow) QObject::disconnect(d->blockingDestroyed);
    QObject::disconnect(d->callerDestroyed);
    // Freed by its caller (or a failure): take the subwindow along.
    if (QMdiSubWindow* sub = d->sub; sub && !d->subDying) {
        // The form is taken out of the subwindow before that is deleted. As its child it would be
        // deleted a second time.
        d->sub = nullptr;
        sub->setWidget(nullptr);
        if (parentWidget() == sub) setParent(nullptr);
        delete sub;
    }
}

// Kept apart from the constructor so that virtual calls such as LoadUserSettings reach the derived
// class. Unreadable settings are reported and the window still opens; an error from mfOnCreate
// goes on to the caller.
void TkxModuleForm::AfterConstruction()
{
    mfOnCreate();
    try {
        LoadUserSettings();
    } catch (const EkxBase& e) {
        ShowError(QStringLiteral("Error Leyendo datos en la Tabla \"Datos Usuario\": \"%1\".").arg(e.Message()));
    } catch (const std::exception& e) {
        ShowError(QStringLiteral("Error Leyendo datos en la Tabla \"Datos Usuario\": \"%1\".").arg(QString::fromUtf8(e.what())));
    }
    // Comes last, since it mirrors the menus that exist at this moment.
    BuildToolbarFromMenu();
    d->constructing = false;
}

// Must run while the derived class is still alive, because SaveUserSettings is virtual. A failed
// save is reported and DoneModule still runs.
void TkxModuleForm::PrepareDestroy()
{
    if (d->destroyPrepared) return;
    // Set before the work, so a call that comes back here during the saving returns at once.
    d->destroyPrepared = true;
    kxModuls::THourglass hourglass;
    if (!d->constructing) {
        try {
            SaveUserSettings();
        } catch (const EkxBase& e) {
            ShowError(QStringLiteral("Error Grabando datos en la Tabla \"Datos Usuario\": \"%1\".").arg(e.Message()));
        } catch (const std::exception& e) {
            ShowError(QStringLiteral("Error Grabando datos en la Tabla \"Datos Usuario\": \"%1\".")
                          .arg(QString::fromUtf8(e.what())));
        }
    }
    DoneModule();
}

QString TkxModuleForm::ClassName() const
{
    return d->className.isEmpty() ? QString::fromLatin1(metaObject()->className()) : d->className;
}

void TkxModuleForm::SetClassName(const QString& className)
{
    d->className = className;
}

const QString& TkxModuleForm::Title() const
{
    return d->title;
}

void TkxModuleForm::SetTitle(const QString& text)
{
    d->title = text;
    // A virtual call: a derived window may build a longer caption from the title, so windowTitle()
    // and Title() can differ.
    UpdateCaption();
}

void TkxModuleForm::UpdateCaption()
{
    setWindowTitle(d->title);
}

// Prefers the plain title to the caption, which may carry details of the current record.
QString TkxModuleForm::DisplayTitle() const
{
    return d->title.isEmpty() ? windowTitle() : d->title;
}

TkxModuleLink& TkxModuleForm::Link() const
{
    return d->link;
}

bool TkxModuleForm::Embedded() const { return d->embedded; }
bool TkxModuleForm::Docked() const { return d->docked; }
bool TkxModuleForm::Shown() const { return d->shown; }
bool TkxModuleForm::InModalLoop() const { return d->inModalLoop; }
bool TkxModuleForm::Constructing() const { return d->constructing; }
bool TkxModuleForm::CloseWithCaller() const { return d->closeWithCaller; }
// Null when there was no active window at creation, or when it has been destroyed since.
QWidget* TkxModuleForm::CallingWindow() const { return d->callingWindow; }
TkxModuleForm* TkxModuleForm::BlockingWindow() const { return d->blockingWindow; }
QWidget* TkxModuleForm::ClientArea() const { return d->client; }
QWidget* TkxModuleForm::InfoBar() const { return d->infoBar; }
QWidget* TkxModuleForm::BottomBar() const { return d->bottomBar; }
TkxToolBar* TkxModuleForm::Toolbar() const { return d->toolbar; }
const QList<QIcon>& TkxModuleForm::Images() const { return d->images; }
// AddMenuItem reads this list while creating an item, so set it before adding items; existing ones
// keep their icons.
void TkxModuleForm::SetImages(const QList<QIcon>& images) { d->images = images; }
QMdiSubWindow* TkxModuleForm::SubWindow() const { return d->sub; }
int TkxModuleForm::ModalResult() const { return d->modalResult; }
QList<QMenu*> TkxModuleForm::ModuleMenu() const { return d->menus; }

void TkxModuleForm::SetModalResult(int result)
{
    // Stored before close(), because the modal show returns it as soon as its loop ends. A result
    // of 0 only resets the value and leaves the window open.
    d->modalResult = result;
    if (result != 0) close();
}

// When the calling window is destroyed the window closes with it (and is
// freed, even while shown modally).
void TkxModuleForm::SetCloseWithCaller(bool flag)
{
    // An embedded window is never tied to its caller: its host decides how long it lives.
    if (d->closeWithCaller == flag || d->embedded) return;
    d->closeWithCaller = flag;
    // Drops the earlier connection first, so the caller's end is not answered twice.
    QObject::disconnect(d->callerDestroyed);
    if (flag && d->callingWindow) {
        d->callerDestroyed = connect(d->callingWindow, &QObject::destroyed, this, [this] {
            if (!d->closeWithCaller || QCoreApplication::closingDown()) return;
            // With either flag set closeEvent would only hide the window; clearing both sends it
            // down the path that frees it.
            d->inModalLoop = false;
            d->keepOnClose = false;
            close();
        });
    }
}

void TkxModuleForm::SetBlockingWindow(TkxModuleForm* window)
{
    if (d->blockingWindow == window) return;
    QObject::disconnect(d->blockingDestroyed);
    d->blockingWindow = window;
    // Disabling a direct child disables what is inside it. The window itself stays enabled, so it
    // can still receive activation and close requests and pass them to the blocking window.
    const QList<QWidget*> children = findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    if (window) {
        // Read before the children are disabled, since a control loses the focus when it is
        // disabled.
        d->savedFocus = focusWidget();
        for (QWidget* child : children) child->setEnabled(false);
        // Ends the lock even when the blocking window is deleted without UnlockCaller having run.
        d->blockingDestroyed = connect(window, &QObject::destroyed, this, [this] { SetBlockingWindow(nullptr); });
    } else {
        for (QWidget* child : children) child->setEnabled(true);
        if (!d->destroying) {
            setFocus();
            if (d->savedFocus) d->savedFocus->setFocus();
        }
    }
}

void TkxModuleForm::LockCaller()
{
    // Only another module window can be locked; with any other calling window this does nothing
    // and UnlockCaller has nothing to undo.
    if (auto* caller = qobject_cast<TkxModuleForm*>(d->callingWindow.data()); caller && caller != this) {
        caller->SetBlockingWindow(this);
        d->lockedCaller = caller;
        d->lockedCallerMaximized = caller->d->sub && caller->d->sub->isMaximized();
    }
}

void TkxModuleForm::UnlockCaller()
{
    if (TkxModuleForm* caller = d->lockedCaller) {
        // Cleared first, so the second call, from the destructor after a modal show has ended,
        // does nothing.
        d->lockedCaller = nullptr;
        // The caller may have come under another window's lock meanwhile, and that one must stay.
        if (caller->BlockingWindow() == this) caller->SetBlockingWindow(nullptr);
        if (d->lockedCallerMaximized && caller->d->sub && !caller->d->sub->isMaximized()) caller->d->sub->showMaximized();
        d->lockedCallerMaximized = false;
    }
}

// A blocked window hands its activation to the window that blocks it.
void TkxModuleForm::Activated()
{
    // Activating the blocking window runs its own Activated in turn. If A is blocked by B and B by
    // C, a click on A ends at C.
    if (TkxModuleForm* blocking = d->blockingWindow) {
        if (QMdiSubWindow* sub = blocking->d->sub) {
            if (sub->isMinimized()) sub->showNormal();
            sub->raise();
            if (QMdiArea* area = sub->mdiArea()) area->setActiveSubWindow(sub);
        } else {
            blocking->raise();
            blocking->activateWindow();
        }
        blocking->setFocus();
        QApplication::beep();
        return;
    }
    // While the window is blocked this is not reached, so FirstActivate waits for the first
    // activation that is really its own.
    if (!d->firstActivated) {
        d->firstActivated = true;
        FirstActivate();
    }
}

// The frame shared by the show functions: the preparing steps, the way of showing passed in, then
// the closing steps. If one of them throws, the caller's lock is lifted and the window is deleted
// later, because its own code is still on the call stack.
template <typename Show>
void TkxModuleForm::RunShow(Show show)
{
    kxModuls::THourglass hourglass;
    try {
        BeforeShowModule();
        PrepareShow();
        show();
        AfterShowModule();
        // Whatever place the window was given (kept or by rule), it opens
        // wholly on the screen and, inside the main window, clear of its
        // tool and status bars.
        if (!d->docked) FitFrameToScreen(d->sub ? static_cast<QWidget*>(d->sub) : this);
    } catch (...) {
        // Released after the current event; the error goes on to the caller.
        UnlockCaller();
        d->inModalLoop = false;
        d->keepOnClose = false;
        deleteLater();
        throw;
    }
}

void TkxModuleForm::ShowAsMdiChild()
{
    QMdiArea* area = MdiAreaRef();
    if (!area) {
        // Without an MDI area the window is an ordinary top-level one, and sub stays null.
        show();
        return;
    }
    // Taken now, because the subwindow resizes the form when it receives it.
    const QSize wanted = size();
    auto* sub = new TkxModuleSubWindow;
    // Closing the subwindow deletes it, and the form inside it with it. ShowModuleModal turns this
    // off again.
    sub->setAttribute(Qt::WA_DeleteOnClose);
    Qt::WindowFlags flags = Qt::SubWindow | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    // A modal window gets no minimize button, since its caller stays locked while it is open.
    if (!d->inModalLoop) flags |= Qt::WindowMinimizeButtonHint;
    sub->setWindowFlags(flags);
    sub->setWidget(this);
    d->sub = sub;
    // A key of the window's own commands is the window's: the frame's menu
    // gives it up (its "Close" takes Ctrl+W too on some desktops, which
    // would leave both ambiguous and neither run).
    if (QMenu* frameMenu = sub->systemMenu()) {
        QList<QKeySequence> own;
        for (const QAction* a : findChildren<QAction*>()) own += a->shortcuts();
        for (QAction* a : frameMenu->actions()) {
            QList<QKeySequence> keys = a->shortcuts();
            for (const QKeySequence& k : own) keys.removeAll(k);
            if (keys != a->shortcuts()) a->setShortcuts(keys);
        }
    }
    area->addSubWindow(sub);
    sub->show();
    // The space the frame takes is the difference of both sizes. With a subwindow of 408 x 330
    // around a form of 400 x 300 it is 8 x 30, so a wanted 600 x 400 makes the subwindow 608 x
    // 430.
    const QSize frame = sub->size() - size();
    sub->resize(wanted + frame);
    area->setActiveSubWindow(sub);
    // The keys go to the new window even when the control that had them
    // was locked first (a modal window opened from its caller's button):
    // its first control that takes Tab has them.
    const QWidget* focused = QApplication::focusWidget();
    if (!focused || !sub->isAncestorOf(focused)) {
        // Follows the focus chain at most once round, back to the subwindow, which takes the focus
        // itself if no control qualifies.
        QWidget* next = sub->nextInFocusChain();
        while (next && next != sub &&
               !(sub->isAncestorOf(next) && (next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(sub) && next->isEnabled()))
            next = next->nextInFocusChain();
        if (next && next != sub) next->setFocus(Qt::OtherFocusReason);
        else sub->setFocus(Qt::OtherFocusReason);
    }
}

void TkxModuleForm::ShowModule()
{
    // A second call on a shown window does nothing; Reshow is what brings it to the front.
    if (d->shown) return;
    RunShow([this] {
        d->shown = true;
        ShowAsMdiChild();
    });
}

int TkxModuleForm::ShowModuleModal()
{
    // Opened from a dialog (a modal window runs): the main window's area
    // lies blocked behind it, so the window is a dialog of its own.
    if (!d->shown && !d->sub && !d->docked && QApplication::activeModalWidget()) return ShowModuleDialog();
    // Tells after the loop whether the window still exists; no member may be touched before that
    // test.
    QPointer<TkxModuleForm> self(this);
    RunShow([this] {
        d->shown = true;
        d->modalResult = 0;
        // Locks the caller before the window appears. inModalLoop is also set first, because
        // ShowAsMdiChild and showEvent read it.
        LockCaller();
        d->inModalLoop = true;
        if (!d->sub) ShowAsMdiChild();
        else d->sub->show();
        // The subwindow must survive its closing, so that the caller can still read the result and
        // the controls before freeing the window.
        if (d->sub) d->sub->setAttribute(Qt::WA_DeleteOnClose, false);
    });
    QEventLoop loop;
    d->loop = &loop;
    // A window closed during its own showing steps has already passed the point where the loop is
    // quit, so starting it then would wait for ever.
    if (d->shown) loop.exec();
    if (!self) return mrCancel; // freed meanwhile (closed with its caller)
    d->loop = nullptr;
    d->inModalLoop = false;
    UnlockCaller();
    return d->modalResult;
}

// Counterpart of ShowModuleModal without a subwindow. Qt's application modality holds the other
// windows back, so no caller is locked, and keepOnClose does what inModalLoop does there.
int TkxModuleForm::ShowModuleDialog()
{
    QPointer<TkxModuleForm> self(this);
    RunShow([this] {
        d->shown = true;
        d->modalResult = 0;
        d->keepOnClose = true;
        // Set before show(), because changing the flags of a visible window hides it.
        setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
        setWindowModality(Qt::ApplicationModal);
        show();
    });
    QEventLoop loop;
    d->loop = &loop;
    if (d->shown) loop.exec();
    if (!self) return mrCancel;
    d->loop = nullptr;
    d->keepOnClose = false;
    return d->modalResult;
}

void TkxModuleForm::Reshow()
{
    // Does nothing for a window not shown yet or already closed.
    if (!d->shown) return;
    if (d->sub) {
        if (d->sub->isMinimized()) d->sub->showNormal();
        if (QMdiArea* area = d->sub->mdiArea()) area->setActiveSubWindow(d->sub);
    } else {
        raise();
        activateWindow();
    }
}

namespace {

// The keys of a window with windows docked in it: a docked window's commands
// answer their keys while the focus is in it, and the window it is docked
// in gives those same keys up meanwhile (held by both, a key would be
// ambiguous and neither command would run: Ctrl+G saved nothing).
class TkxDockedKeys : public QObject {
public:
    explicit TkxDockedKeys(TkxModuleForm* host) : QObject(host), m_host(host)
    {
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) { Update(now); });
    }
    // One object per host, found again among its children. The class has no Q_OBJECT, so
    // dynamic_cast is needed to recognise it.
    static TkxDockedKeys* Of(TkxModuleForm* host)
    {
        for (QObject* c : host->children())
            if (auto* k = dynamic_cast<TkxDockedKeys*>(c)) return k;
        return new TkxDockedKeys(host);
    }
    void Add(TkxModuleForm* docked)
    {
        m_docked << docked;
        // The default context would answer the key anywhere in the host's window; this one limits
        // it to the docked window and its controls.
        for (QAction* a : docked->actions()) a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        // The focus may be inside the docked window already, so the keys are shared out at once.
        Update(QApplication::focusWidget());
    }

private:
    void Update(QWidget* focus)
    {
        // Not while the window is being destroyed (its focus moves as its
        // controls go).
        if (!qobject_cast<TkxModuleForm*>(static_cast<QObject*>(m_host))) return;
        QList<QKeySequence> taken;
        for (const QPointer<TkxModuleForm>& docked : m_docked) {
            if (!docked) continue;
            // Keys are taken only for the docked window that contains the focus; with the focus
            // elsewhere the list stays empty and the host gets its keys back.
            if (focus && docked->isAncestorOf(focus))
                for (const QAction* a : docked->actions()) taken += a->shortcuts();
        }
        for (QAction* a : m_host->actions()) {
            // The full set is noted the first time an action is seen, and each update starts from
            // it. If both windows hold Ctrl+G, the host's action loses it while the focus is in
            // the docked window and regains it afterwards.
            if (!m_original.contains(a)) {
                m_original.insert(a, a->shortcuts());
                // Forgets a deleted action, whose address a new one could receive.
                connect(a, &QObject::destroyed, this, [this, a] { m_original.remove(a); });
            }
            QList<QKeySequence> keys = m_original.value(a);
            for (const QKeySequence& k : taken) keys.removeAll(k);
            if (keys != a->shortcuts()) a->setShortcuts(keys);
        }
    }

    TkxModuleForm* m_host;
    // Guarded pointers: a docked window that was freed reads as null and is skipped.
    QList<QPointer<TkxModuleForm>> m_docked;
    QHash<QAction*, QList<QKeySequence>> m_original;
};

} // namespace

// Goes through the same steps as RunShow but without its cleaning up: an error here leaves the
// window to whoever docked it.
void ShowModuleDocked(TkxModuleForm* window, QWidget* parentControl)
{
    if (window->d->shown) return;
    window->BeforeShowModule();
    window->PrepareShow();
    window->d->docked = true;
    window->d->shown = true;
    // From here parentControl owns the window and deletes it along with itself.
    window->setParent(parentControl, Qt::Widget);
    QLayout* layout = parentControl->layout();
    if (!layout) {
        layout = new QVBoxLayout(parentControl);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(window);
    // Looks outwards for the nearest module window around the control and stops there, so with
    // nested docking only the immediate host gives up its keys.
    for (QWidget* w = parentControl; w; w = w->parentWidget())
        if (auto* host = qobject_cast<TkxModuleForm*>(w)) {
            TkxDockedKeys::Of(host)->Add(window);
            break;
        }
    window->show();
    window->AfterShowModule();
}

void TkxModuleForm::closeEvent(QCloseEvent* event)
{
    // A blocked window refuses to close and brings the window that blocks it to the front.
    if (TkxModuleForm* blocking = d->blockingWindow) {
        event->ignore();
        blocking->Reshow();
        const QString other = blocking->DisplayTitle();
        ShowMessageDlg(QStringLiteral("No se puede cerrar la ventana \"%1\" porque está bloqueada por la ventana "
                                      "\"%2\".\n\nPor favor, cierre primero \"%2\" para poder cerrar.")
                           .arg(DisplayTitle(), other),
                       TMsgDlgType::mtInformation, mbOKOnly, 0);
        return;
    }
    // CloseQuery is the derived window's chance to refuse, for example over pending changes.
    // Nothing has been changed yet, so a refusal leaves the window as it was.
    if (!CloseQuery()) {
        event->ignore();
        return;
    }
    event->accept();
    // Cleared before the loop is quit; the waiting show function goes on only after this event has
    // ended.
    d->shown = false;
    if (d->loop) d->loop->quit();
    // In a modal show the window is hidden, not freed: the caller still needs its result and frees
    // it afterwards.
    if (d->inModalLoop || d->keepOnClose) {
        if (d->sub) d->sub->hide();
        return;
    }
    // Freed with everything it owns.
    PrepareDestroy();
    if (d->sub) {
        // A modal show may have switched this off. The subwindow takes the form with it when it
        // goes.
        d->sub->setAttribute(Qt::WA_DeleteOnClose);
        d->sub->close();
    } else {
        // Qt looks at this attribute after the close event returns, so setting it here is in time
        // to free the window.
        setAttribute(Qt::WA_DeleteOnClose);
    }
}

void TkxModuleForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    ModuleShown();
    // Logs just the windows opened on their own, not those opened modally through ShowModuleModal,
    // embedded, or on behalf of a caller.
    if (AuditOnShow && !d->inModalLoop && !d->embedded && !d->link.Caller)
        if (TAuditComponent* audit = AuditWriter())
            audit->LogModuleAccess(CurrentCompany(), CurrentUserNumber(), false, d->title, ClassName(), 3);
}

bool TkxModuleForm::event(QEvent* event)
{
    // Inside the MDI area activation arrives through the area's signal; this covers top-level
    // windows and dialogs, which have no subwindow.
    if (event->type() == QEvent::WindowActivate && !d->sub && isWindow()) Activated();
    return QWidget::event(event);
}

bool TkxModuleForm::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == d->infoBar || watched == d->infoLabel) && event->type() == QEvent::MouseButtonRelease)
        ShowProperties();
    // Passes the event on, so the click is observed but not consumed.
    return QWidget::eventFilter(watched, event);
}

void TkxModuleForm::keyPressEvent(QKeyEvent* event)
{
    // The keypad modifier is not among these, so Enter on the numeric keypad counts as plain too.
    const bool plain = (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0;
    if (plain && event->key() == Qt::Key_Escape && EscapeCloses) {
        event->accept();
        // A false answer means that Escape was used for something else or refused: the key is
        // spent and the window stays open.
        if (!QueryEscape()) return;
        // A docked window never closes itself: the key goes on to the window
        // it is docked in, which closes by its own rule.
        if (d->docked) {
            event->ignore();
            return;
        }
        // Queued, so the window closes, and may be freed, after this key event has been dealt
        // with.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        return;
    }
    if (plain && (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && EnterAsTab) {
        event->accept();
        QWidget* focused = focusWidget();
        if (auto* button = qobject_cast<QAbstractButton*>(focused)) {
            // Enter presses a push button; on a check box or radio button it does nothing.
            if (qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)) button->click();
            return;
        }
        // Reached when the focused control did not use Enter itself; the focus moves as with Tab.
        focusNextChild();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TkxModuleForm::ExecuteCommand(uint8_t kind)
{
    // Other kinds do nothing here; a derived window overrides this to answer more of them.
    if (kind == 3) Find();
    else if (kind == 6) GoTo();
}

QMenu* TkxModuleForm::AddMenu(const QString& caption, const QString& name)
{
    // The leading blank becomes part of the title, and the toolbar adds one at the end:
    // "&Registro" shows as " &Registro ".
    auto* menu = new QMenu(QStringLiteral(" ") + caption, this);
    if (!name.isEmpty()) menu->setObjectName(name);
    d->menus << menu;
    return menu;
}

void TkxModuleForm::AddMenuSeparator(QMenu* item)
{
    if (item) item->addSeparator();
}

// Creates the item without connecting it to anything; AddAction adds the connection, and other
// callers make their own.
QAction* TkxModuleForm::AddMenuItem(const QString& caption, QMenu* parentItem, int tag, int imageIndex, const QString& name,
                                    const QString& shortCutText)
{
    auto* action = new QAction(caption, this);
    action->setProperty("ImageIndex", imageIndex);
    // An index outside the list, such as -1, gives an item without an icon; the number is kept in
    // the property either way.
    if (imageIndex >= 0 && imageIndex < d->images.size()) action->setIcon(d->images[imageIndex]);
    if (!name.isEmpty()) action->setObjectName(name);
    const QString hint = WithoutFirstAmpersand(caption);
    action->setToolTip(hint);
    action->setStatusTip(hint);
    action->setData(tag);
    if (!shortCutText.isEmpty()) action->setShortcut(QKeySequence::fromString(shortCutText));
    // Without a parent menu the action can still be run by its shortcut, through addAction below.
    if (parentItem) parentItem->addAction(action);
    addAction(action); // shortcuts work wherever the focus is in the window
    return action;
}

QAction* TkxModuleForm::AddAction(const QString& caption, QMenu* parentItem, int tag, int imageIndex, const QString& name,
                                  const QString& shortCutText, std::function<void()> onExecute)
{
    QAction* action = AddMenuItem(caption, parentItem, tag, imageIndex, name, shortCutText);
    // A function given here replaces ActionExecute for this item; without one, the window's
    // ActionExecute receives the action and can tell it by its name or tag.
    connect(action, &QAction::triggered, this, [this, action, onExecute] {
        if (onExecute) onExecute();
        else ActionExecute(action);
    });
    return action;
}

QAction* TkxModuleForm::AddPopupMenuItem(const QString& caption, QMenu* popupMenu, int tag, int imageIndex,
                                         const QString& name, const QString& shortCutText)
{
    return AddMenuItem(caption, popupMenu, tag, imageIndex, name, shortCutText);
}

void TkxModuleForm::AddPopupSeparator(QMenu* popupMenu)
{
    if (popupMenu) popupMenu->addSeparator();
}

void TkxModuleForm::CopyWindowToClipboard()
{
    // In the MDI area the picture includes the subwindow's title bar and border.
    QWidget* frame = d->sub ? static_cast<QWidget*>(d->sub) : this;
    QGuiApplication::clipboard()->setImage(frame->grab().toImage());
}

// ------------------------------------------------------------ TkxToolBar

TkxToolBar::TkxToolBar(QWidget* parent) : QToolBar(parent)
{
    setObjectName(QStringLiteral("Toolbar"));
    QFont barFont(QStringLiteral("Arial"));
    barFont.setPointSize(9);
    setFont(barFont);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setMovable(false);
    setFloatable(false);
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(0xDD, 0xDD, 0xDD));
    setPalette(palette);
    // The style would paint its own toolbar background over the palette.
    setStyleSheet(QStringLiteral("QToolBar { background: #DDDDDD; border: none; }"));
}

// The window's menu mirrored into the bottom toolbar: a submenu per top-level
// menu with items, a plain item for one without, every caption ending in a
// blank, a separator after each.
void TkxModuleForm::BuildToolbarFromMenu()
{
    // An embedded window whose menus are all hidden shows no bar.
    bool anyVisible = false;
    // One visible menu is enough to show the bar; with none, both the toolbar and the bottom bar
    // stay hidden.
    for (QMenu* menu : std::as_const(d->menus)) anyVisible = anyVisible || menu->menuAction()->isVisible();
    if (!anyVisible) return;
    d->toolbar->show();
    for (QMenu* menu : std::as_const(d->menus)) {
        if (!menu->menuAction()->isVisible()) continue;
        auto* button = new QToolButton(d->toolbar);
        button->setObjectName(menu->objectName());
        // Trimmed because AddMenu puts a blank in front. A menu titled "-" becomes a button
        // without text or action.
        if (menu->title().trimmed() == QLatin1String("-")) {
            button->setText(QString());
        } else if (!menu->isEmpty()) {
            button->setText(menu->title() + QStringLiteral(" "));
            button->setMenu(menu);
            // One click opens the menu. Items added to it later appear too, as the button holds
            // the menu itself.
            button->setPopupMode(QToolButton::InstantPopup);
        } else {
            button->setText(menu->title() + QStringLiteral(" "));
            // Whether a menu is empty is judged now. An empty one works as a plain button whose
            // click triggers the menu's own action, so that is the action to connect to.
            connect(button, &QToolButton::clicked, menu->menuAction(), &QAction::trigger);
        }
        d->toolbar->addWidget(button);
        d->toolbar->addSeparator();
    }
    d->bottomBar->show();
}

void TkxModuleForm::ShowInfoBar(const QString& text)
{
    if (text.isEmpty()) {
        // Tests isHidden and not isVisible, which is also false while the window itself has not
        // been shown. The label keeps its last text when the bar is hidden.
        if (!d->infoBar->isHidden()) d->infoBar->hide();
        return;
    }
    const QString shown = QStringLiteral("  ") + text + QStringLiteral("  ");
    d->infoLabel->setText(shown);
    d->infoLabel->setToolTip(shown);
    d->infoBar->setFixedHeight(24);
    d->infoBar->show();
}

QString TkxModuleForm::GetInfoBarText() const
{
    // Returns the text as displayed, with the two blanks on each side: "Aviso" comes back as "
    // Aviso  ".
    return d->infoLabel->text();
}

void TkxModuleForm::ShowModuleInfo()
{
    ShowMessageDlg(QStringLiteral("Módulo: \t") + ClassName(), TMsgDlgType::mtInformation, mbOKOnly, 0);
}

// ---------------------------------------------------------------------------
// The MDI area

void SetModuleMdiArea(QMdiArea* area)
{
    // Kept between calls so that a new area replaces the old one; otherwise the old area would go
    // on activating windows.
    static QMetaObject::Connection activation;
    QPointer<QMdiArea>& ref = MdiAreaRef();
    if (ref == area) return;
    QObject::disconnect(activation);
    ref = area;
    // The area is also the context object, so the connection ends with it. With a null area
    // nothing is connected, and new windows open as top-level ones.
    if (area) activation = QObject::connect(area, &QMdiArea::subWindowActivated, area, &TkxModuleSubWindow::Activated);
}

QMdiArea* ModuleMdiArea()
{
    return MdiAreaRef();
}

void SetModuleFormIconSource(std::function<QIcon()> source)
{
    IconSourceRef() = std::move(source);
}

QIcon ModuleFormIcon()
{
    // Asked by each window in its constructor, so a new source affects windows created afterwards.
    // No source, or a null icon from it, leads to the application's icon.
    if (const auto& source = IconSourceRef()) {
        QIcon icon = source();
        if (!icon.isNull()) return icon;
    }
    return QApplication::windowIcon();
}
