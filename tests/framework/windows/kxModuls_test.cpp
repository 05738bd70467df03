/*
 * Drives module windows through their life: creation by class name, the access check, modal and
 * docked display, keyboard handling, closing and destruction, and also the status bar, the
 * progress window and the frame control. The fixture builds a main window with an MDI area and
 * points the global module state (area, status bar, catalogue, user group, message presenter) at
 * it, then undoes this after the test. The test window reports through globals, because the
 * factory creates it and it is often destroyed before the checks run. Destruction after a close is
 * deferred, so tests flush the pending deletions before they ask whether a window is gone.
 */
#include "framework/windows/kxModuls.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/windows/kxExtCtrls.h"
#include "framework/windows/kxMainFrm.h"
#include "framework/data/kxMessages.h"
#include "framework/windows/kxProDlgText.h"
#include "framework/data/kxSession.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProgressBar>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// Counters raised by the overrides of TqzTestWindow. They are shared by all its instances, so a
// test with several windows sees the sum; SetUp puts them back to zero.
int gSaved = 0;
int gDone = 0;
int gEscapeAsked = 0;
bool gAllowEscape = true;
// Status bar text seen by the window created last. SetUp does not reset it, so it only means
// something right after a creation.
QString gStatusWhileCreating;

// A small screen: an edit and a data object owned by the window.
class TqzTestWindow : public TkxModuleForm {
public:
    using TkxModuleForm::TkxModuleForm;
    // Null until mfOnCreate has run. The client area then owns the two edits and the window owns
    // data, so these pointers die with the window.
    QLineEdit* edit = nullptr;
    QLineEdit* second = nullptr;
    QObject* data = nullptr;

    void mfOnCreate() override
    {
        // Read first, while the factory is still at work: the loading text is gone again by the
        // time CreateModule returns.
        gStatusWhileCreating = ModuleStatusBar().GetText();
        SetTitle(QStringLiteral("Ventana de prueba"));
        auto* layout = new QVBoxLayout(ClientArea());
        layout->addWidget(new QLabel(QStringLiteral("Código"), ClientArea()));
        // Created before the second edit and so ahead of it in the tab order, which the Enter and
        // focus tests rely on.
        edit = new QLineEdit(ClientArea());
        edit->setObjectName(QStringLiteral("edtCodigo"));
        layout->addWidget(edit);
        second = new QLineEdit(ClientArea());
        second->setObjectName(QStringLiteral("edtNombre"));
        layout->addWidget(second);
        layout->addStretch(1);
        // Not a widget, so it hangs on the window itself rather than on the client area; the
        // closing test watches it to prove that such children are freed too.
        data = new QObject(this);
        data->setObjectName(QStringLiteral("dcPrueba"));
        QMenu* menu = AddMenu(QStringLiteral("&Acciones"), QStringLiteral("mnuAcciones"));
        AddAction(QStringLiteral("&Recalcular"), menu, 1, QStringLiteral("actRecalcular"), QString(), [] {});
        resize(420, 260);
    }
    void SaveUserSettings() override { ++gSaved; }
    void DoneModule() override { ++gDone; }
    // Counts the question before answering, so a test can tell a refusal (asked once, still open)
    // from an Escape that never got as far as asking.
    bool QueryEscape() override
    {
        ++gEscapeAsked;
        return gAllowEscape;
    }
};

// Two names for one C++ class: tests can open a caller and a called window with different class
// names but the same controls. SetUp runs this before each fixture test, so the same names are
// registered again and again in one run.
void RegisterTestWindows()
{
    RegisterModuleClass<TqzTestWindow>(QStringLiteral("TqzTST01"));
    RegisterModuleClass<TqzTestWindow>(QStringLiteral("TqzTST02"));
}

// Delivers the deletions posted by deleteLater to all objects, then whatever events those
// deletions caused. The explicit DeferredDelete call is needed because processEvents alone leaves
// such deletions pending when no event loop has been entered.
void FlushDeletes()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

// A main window with its MDI area and status bar, as the program has.
class ModulsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterTestWindows();
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(900, 600);
        main->show();
        // From here on OpenModule puts its windows in this area. The setting is global, so
        // TearDown has to withdraw it before the area is destroyed.
        SetModuleMdiArea(area);
        ModuleStatusBar().SetStatusBar(main->statusBar());
        // An empty catalogue denies nothing: as AccessCheck shows, a class that the catalogue does
        // not list opens for any group. Tests can thus open windows without preparing permissions.
        ModulesCollection().Clear();
        Session().CurrentUserGroup = QStringLiteral("VENTAS");
        // Messages are collected instead of shown, and answered with OK, so no message box can
        // stop a test. The lambda holds the fixture's address and must be replaced before the
        // fixture goes.
        SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return mrOk;
        });
        gSaved = gDone = gEscapeAsked = 0;
        gAllowEscape = true;
    }
    void TearDown() override
    {
        // The global references are dropped first, since the presenter, the status bar and the
        // area all belong to this fixture and would dangle in the next test.
        SetMessagePresenter({});
        ModulesCollection().Clear();
        Session().CurrentUserGroup.clear();
        ModuleStatusBar().SetStatusBar(nullptr);
        SetModuleMdiArea(nullptr);
        // Takes along the windows a test left open. A test may have reset it already, in which
        // case this does nothing. The flush keeps late deletions from reaching the counters of the
        // next test.
        main.reset();
        FlushDeletes();
    }

    std::unique_ptr<QMainWindow> main;
    QMdiArea* area = nullptr;
    QStringList messages;
};

// CreateModule finds the class whatever the case of the name, and returns a window that is built
// but not shown and that belongs to the caller, hence the unique_ptr.
TEST_F(ModulsTest, FactoryCreatesByClassName)
{
    for (const QString& name : {QStringLiteral("TqzTST01"), QStringLiteral("tqztst02")}) {
        std::unique_ptr<TkxModuleForm> window(CreateModule(name));
        auto* test = dynamic_cast<TqzTestWindow*>(window.get());
        ASSERT_NE(test, nullptr) << name.toStdString();
        EXPECT_EQ(window->ClassName().toUpper(), name.toUpper());
        // The override saw the loading text during creation; the next check shows that the text
        // was taken away afterwards.
        EXPECT_EQ(gStatusWhileCreating, QStringLiteral("Cargando Módulo..."));
        EXPECT_EQ(ModuleStatusBar().GetText(), QString());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Ventana de prueba"));
        EXPECT_FALSE(window->Shown());
        EXPECT_FALSE(window->Constructing());
        // The window's menu is mirrored into the bottom toolbar.
        EXPECT_FALSE(window->BottomBar()->isHidden());
        // The toolbar button keeps the menu's object name and its accelerator, and gets one space
        // on either side of the caption.
        EXPECT_EQ(window->Toolbar()->findChild<QToolButton*>(QStringLiteral("mnuAcciones"))->text(),
                  QStringLiteral(" &Acciones "));
    }

    try {
        CreateModule(QStringLiteral("TqzNOEXISTE"));
        FAIL() << "an unknown class must not open";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se encontró la Clase TqzNOEXISTE"));
    }
    // The failed creation must leave no trace either: the loading text and the wait cursor have to
    // be undone on the error path as well.
    EXPECT_EQ(ModuleStatusBar().GetText(), QString());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// The catalogue code is the class name without its "Tqz" prefix, so TqzTST01 is looked up as
// TST01. Access 0 denies a listed module and 1 allows it; an unlisted one opens. The group "admin"
// passes in any letter case, but only as the whole name, so "ADMINS" is denied.
TEST_F(ModulsTest, AccessCheck)
{
    // Behind the prefix stand 105 letters, five more than are searched. Cut to 100 they match the
    // catalogue entry of 100 letters below, and access 0 denies the window; compared in full they
    // would not match and the window would open.
    const QString longName = QStringLiteral("Tqz") + QString(105, QLatin1Char('L'));
    RegisterModuleClass<TqzTestWindow>(longName);
    struct Case {
        QString group;
        QString className;
        QString catalogueCode; // empty: not in the catalogue
        uint8_t access;
        QString error;         // empty: opens
    };
    const Case cases[] = {
        {"VENTAS", "TqzTST01", "TST01", 1, ""},
        {"VENTAS", "TqzTST01", "TST01", 0, "Permiso Denegado para el Módulo: Ventas de prueba (TqzTST01)"},
        {"VENTAS", "TqzTST01", "", 0, ""},
        {"VENTAS", "TqzTST01", "OTRO", 0, ""},
        {"admin", "TqzTST01", "TST01", 0, ""},
        {"Admin", "TqzTST01", "TST01", 0, ""},
        {"ADMINS", "TqzTST01", "TST01", 0, "Permiso Denegado para el Módulo: Ventas de prueba (TqzTST01)"},
        // The code searched is at most 100 characters long.
        {"VENTAS", longName, QString(100, QLatin1Char('L')), 0,
         "Permiso Denegado para el Módulo: Ventas de prueba (" + longName + ")"},
    };
    for (const Case& c : cases) {
        ModulesCollection().Clear();
        // Present in each case and without a code, so an unlisted module is tested against a
        // catalogue that has entries.
        ModulesCollection().Add(0, QString(), QStringLiteral("Ventas"), 0, 1, 1);
        if (!c.catalogueCode.isEmpty())
            ModulesCollection().Add(2, c.catalogueCode, QStringLiteral("Ventas de prueba"), 0, c.access, 1);
        Session().CurrentUserGroup = c.group;
        // A denied window must leave no widgets behind, so the application's widget count has to
        // be the same after the exception as before the call.
        const int before = QApplication::allWidgets().size();
        // Both directions are covered: a window that opens fails a case with an error text, and a
        // denial fails a case without one, because its message is compared with the empty text.
        try {
            std::unique_ptr<TkxModuleForm> window(CreateModule(c.className));
            EXPECT_TRUE(c.error.isEmpty()) << c.group.toStdString() << " " << c.catalogueCode.toStdString();
        } catch (const EStop& e) {
            EXPECT_EQ(e.Message(), c.error) << c.group.toStdString();
            EXPECT_EQ(QApplication::allWidgets().size(), before);
        }
        EXPECT_EQ(ModuleStatusBar().GetText(), QString());
    }
}

TEST_F(ModulsTest, ModalWindowLocksItsCaller)
{
    // This is the active window when the next one is created, and for that reason becomes its
    // calling window without being named.
    TkxModuleForm* caller = OpenModule(QStringLiteral("TqzTST01"));
    caller->SetTitle(QStringLiteral("Clientes"));
    QPointer<TkxModuleForm> called(CreateModule(QStringLiteral("TqzTST02")));
    called->SetTitle(QStringLiteral("Buscar Cliente"));
    ASSERT_EQ(called->CallingWindow(), caller);
    // Mode and result kind are stored in upper case, whatever the caller writes.
    called->Link().SetMode(QStringLiteral("lookup"));
    EXPECT_EQ(called->Link().Mode(), QStringLiteral("LOOKUP"));

    // Shows that the checks in the timer really ran; without it a modal call that returned at once
    // would pass unnoticed.
    bool checked = false;
    // ShowModuleModal blocks, so the checks on the running state are queued beforehand and run
    // inside its event loop.
    QTimer::singleShot(0, [&] {
        checked = true;
        EXPECT_EQ(caller->BlockingWindow(), called.data());
        EXPECT_FALSE(caller->ClientArea()->isEnabled());
        EXPECT_TRUE(called->InModalLoop());
        // Closing the locked window is refused and says why.
        caller->SubWindow()->close();
        EXPECT_TRUE(caller->Shown());
        EXPECT_EQ(messages, QStringList{QStringLiteral(
                                "No se puede cerrar la ventana \"Clientes\" porque está bloqueada por la ventana "
                                "\"Buscar Cliente\".\n\nPor favor, cierre primero \"Buscar Cliente\" para poder cerrar.")});
        // The answer travels in two parts: the value and its kind stay in the link for the caller
        // to read afterwards, while the modal result ends the loop and is returned by
        // ShowModuleModal.
        called->Link().ResultValue = Variant(42);
        called->Link().SetResultKind(QStringLiteral("pk"));
        called->SetModalResult(mrOk);
    });
    EXPECT_EQ(called->ShowModuleModal(), mrOk);
    EXPECT_TRUE(checked);
    FlushDeletes();
    // The called window stays until its caller frees it; the caller is free again.
    ASSERT_FALSE(called.isNull());
    EXPECT_EQ(called->Link().ResultValue, Variant(42));
    EXPECT_EQ(called->Link().ResultKind(), QStringLiteral("PK"));
    EXPECT_EQ(caller->BlockingWindow(), nullptr);
    EXPECT_TRUE(caller->ClientArea()->isEnabled());
    FreeModule(called.data());
    EXPECT_TRUE(called.isNull());
    // Only the freed window has saved its settings. The caller is still open, and its refused
    // close saved nothing.
    EXPECT_EQ(gSaved, 1);

    // Freeing the modal window while it runs also unlocks its caller.
    QPointer<TkxModuleForm> again(CreateModule(QStringLiteral("TqzTST02")));
    QTimer::singleShot(0, [&] { FreeModule(again.data()); });
    // The window is destroyed while its own modal call is still running; the call must still
    // return, with mrCancel, and only the QPointer may be asked about the window afterwards.
    EXPECT_EQ(again->ShowModuleModal(), mrCancel);
    EXPECT_TRUE(again.isNull());
    EXPECT_EQ(caller->BlockingWindow(), nullptr);
    EXPECT_TRUE(caller->ClientArea()->isEnabled());
}

// Sends press and release straight to the widget, without going through the window system, and
// returns once both are handled. The target must survive the press, as the release goes to the
// same pointer.
void PressKey(QWidget* target, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// Enter moves the focus to the next control (unless the window says
// otherwise).
TEST_F(ModulsTest, EnterMovesToTheNextControl)
{
    // Each pass opens its own window and closes it at the end, so the flag set in one pass cannot
    // affect the other.
    for (const bool enterAsTab : {true, false}) {
        SCOPED_TRACE(enterAsTab);
        auto* window = static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST01")));
        window->EnterAsTab = enterAsTab;
        area->setActiveSubWindow(window->SubWindow());
        window->edit->setFocus();
        // The window's own focusWidget names the child that last took the focus within it, so this
        // check does not depend on the main window being the active one on the desktop.
        ASSERT_EQ(window->focusWidget(), window->edit);
        PressKey(window->edit, Qt::Key_Return);
        // With EnterAsTab on, Enter goes from the first edit to the second; with it off, the focus
        // stays put.
        EXPECT_EQ(window->focusWidget(), enterAsTab ? static_cast<QWidget*>(window->second) : window->edit);
        window->SubWindow()->close();
        FlushDeletes();
    }
}

// A modal window opened from the caller's focused control takes the keys:
// the caller's control is locked first, and the new window's first control
// that shows has them (its first control of all may be hidden), so Esc typed
// next reaches it and closes it; back in the caller, the keys go where they
// were.
TEST_F(ModulsTest, ModalWindowTakesTheKeysFromItsLockedCaller)
{
    // Unlike the window's own focusWidget, QApplication::focusWidget is null unless the
    // application has an active window, so the main window is made active first.
    QApplication::setActiveWindow(main.get());
    auto* caller = static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST01")));
    caller->second->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), caller->second);
    QPointer<TkxModuleForm> called(CreateModule(QStringLiteral("TqzTST02")));
    auto* window = static_cast<TqzTestWindow*>(called.data());
    // With the first control hidden, the focus has to land on the second. A window that simply
    // focused its first child would fail here.
    window->edit->hide();
    QWidget* focused = nullptr;
    // Runs inside the modal loop: notes who has the focus, then types Escape there.
    QTimer::singleShot(0, [&] {
        focused = QApplication::focusWidget();
        if (focused) PressKey(focused, Qt::Key_Escape);
        // A way out in case Escape did not end the loop: the test then fails on its checks instead
        // of hanging.
        if (called && called->InModalLoop()) called->SetModalResult(mrOk);
    });
    called->ShowModuleModal();
    EXPECT_EQ(focused, window->second);
    // One question means that only the called window handled the key; had it also reached the
    // locked caller, the count would be 2.
    EXPECT_EQ(gEscapeAsked, 1);
    FlushDeletes();
    EXPECT_EQ(QApplication::focusWidget(), caller->second);
}

// A window opened modally from a dialog (the company editor's buttons) is
// a dialog of its own, in front and taking the keys: in the main window's
// area it would lie behind the dialog, which blocks the area.
TEST_F(ModulsTest, ModalWindowOpenedFromADialogIsADialogOfItsOwn)
{
    QApplication::setActiveWindow(main.get());
    QDialog dialog(main.get());
    QPointer<TkxModuleForm> called;
    QWidget* modal = nullptr;
    bool ownWindow = false;
    int result = -1;
    // Two loops are nested here. This timer fires inside dialog.exec and the inner one inside
    // ShowModuleModal, so each must be queued before the call that blocks.
    QTimer::singleShot(0, [&] {
        called = CreateModule(QStringLiteral("TqzTST02"));
        QTimer::singleShot(0, [&] {
            modal = QApplication::activeModalWidget();
            // A window of its own is a top-level widget without an MDI subwindow around it; both
            // are checked, as either one alone would not rule out the area.
            ownWindow = called && called->isWindow() && !called->SubWindow();
            if (called) called->SetModalResult(mrOk);
        });
        result = called->ShowModuleModal();
        // Freed before the dialog is accepted, so the called window is gone when exec returns.
        FreeModule(called.data());
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(result, int(mrOk));
    EXPECT_TRUE(ownWindow);
    EXPECT_NE(modal, nullptr);
    EXPECT_NE(modal, &dialog) << "the window opened from the dialog is not in front";
}

// In the program's main window, a window closed gives the keys back to the
// window used before it (the one that opened it), not to the area's first.
TEST_F(ModulsTest, ClosingAWindowGoesBackToTheOneUsedBeforeIt)
{
    // The three virtuals are emptied and AutoStart is switched off before show, so the form serves
    // here only for its MDI area and its handling of windows.
    struct TProgram : TkxMainForm {
        void CheckDatabaseVersion() override {}
        void AfterLogin() override {}
        void LoadSecurityPolicy() override {}
    } program;
    program.AutoStart = false;
    program.show();
    QApplication::setActiveWindow(&program);
    // Three windows make the expected answer unique: the first is the area's first, the third was
    // opened last, and the second is the one in use when the fourth opens. Only going back to the
    // one used before gives the second.
    QList<QPointer<TqzTestWindow>> windows;
    for (int i = 0; i < 3; ++i) windows << static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST01")));
    // The user goes to the second and opens a fourth from it.
    program.MdiArea()->setActiveSubWindow(windows[1]->SubWindow());
    auto* fourth = static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST02")));
    ASSERT_EQ(program.MdiArea()->activeSubWindow(), fourth->SubWindow());
    PressKey(fourth->edit, Qt::Key_Escape);
    FlushDeletes();
    ASSERT_NE(program.MdiArea()->activeSubWindow(), nullptr);
    EXPECT_EQ(program.MdiArea()->activeSubWindow(), windows[1]->SubWindow());
    // OpenModule put its windows in the program's area, so the global area is no longer the
    // fixture's. Area and status bar are handed back before the local program is destroyed at the
    // end of the test.
    SetModuleMdiArea(area);
    ModuleStatusBar().SetStatusBar(main->statusBar());
}

// Escape closes the window when QueryEscape allows it; a docked window stays
// in its host, and a module window it is docked in closes by its own rule.
TEST_F(ModulsTest, EscapeAsksTheWindowAndLeavesADockedOneInPlace)
{
    // The field asked counts the questions of both windows together, the docked one and its host.
    // For a window docked in a module only hostClosed is compared; in the other cases only closed
    // is.
    struct Case {
        const char* name;
        bool allow, docked, escapeCloses;
        bool closed;
        int asked;
        bool inModule = false; // docked in a module window rather than a bare widget
        bool hostClosed = false;
    };
    // Escape first looks at EscapeCloses, and with it off nobody is asked. Otherwise the window is
    // asked once. If it agrees but is docked, it stays and the key goes on to the host, which asks
    // for itself: two questions and a closed host. If it refuses, the key ends there, so the host
    // is not asked and stays open.
    const std::vector<Case> cases = {
        {"allowed", true, false, true, true, 1},
        {"refused by QueryEscape", false, false, true, false, 1},
        {"docked", true, true, true, false, 1},
        {"Escape switched off", true, false, false, false, 0},
        // The key goes on to the window it is docked in, which closes.
        {"docked in a window", true, true, true, false, 2, true, true},
        {"docked, refused by QueryEscape", false, true, true, false, 1, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gAllowEscape = c.allow;
        gEscapeAsked = 0;
        QWidget host;
        host.resize(400, 300);
        new QVBoxLayout(&host);
        QPointer<TkxModuleForm> window;
        QPointer<TkxModuleForm> hostWindow;
        if (c.inModule) {
            hostWindow = OpenModule(QStringLiteral("TqzTST02"));
            window = CreateModule(QStringLiteral("TqzTST01"));
            ShowModuleDocked(window.data(), hostWindow->ClientArea());
        } else if (c.docked) {
            window = CreateModule(QStringLiteral("TqzTST01"));
            ShowModuleDocked(window.data(), &host);
            host.show();
        } else {
            window = OpenModule(QStringLiteral("TqzTST01"));
        }
        // Set on the tested window only; a host module keeps its default, under which Escape
        // closes.
        window->EscapeCloses = c.escapeCloses;
        auto* edit = static_cast<TqzTestWindow*>(window.data())->edit;
        PressKey(edit, Qt::Key_Escape);
        FlushDeletes();
        EXPECT_EQ(gEscapeAsked, c.asked);
        if (c.inModule) {
            // Closed means either already destroyed or no longer visible, so the check does not
            // depend on how far the deletion has got.
            EXPECT_EQ(hostWindow.isNull() || !hostWindow->isVisible(), c.hostClosed);
            // A window that stayed open is closed here, so the next case starts without it.
            if (hostWindow && hostWindow->SubWindow()) hostWindow->SubWindow()->close();
            FlushDeletes();
            continue;
        }
        EXPECT_EQ(window.isNull() || !window->isVisible(), c.closed);
        if (window && window->SubWindow()) window->SubWindow()->close();
        FlushDeletes();
    }
}

// A key that a window and a window docked in it both hold (Ctrl+G, save)
// runs the command of the one the focus is in, and only that one; a key
// only the host holds (F6) still runs from the docked window.
TEST_F(ModulsTest, AKeyOfADockedWindowAndItsHostRunsTheOneWithTheFocus)
{
    QPointer<TkxModuleForm> host = OpenModule(QStringLiteral("TqzTST02"));
    QPointer<TkxModuleForm> docked = CreateModule(QStringLiteral("TqzTST01"));
    ASSERT_TRUE(host && docked);
    QStringList ran;
    // Gives a window an action with a shortcut whose only effect is to note its name, so ran
    // records which commands were run and in what order.
    const auto command = [&ran](TkxModuleForm* w, const char* name, Qt::Key key, Qt::KeyboardModifiers mods) {
        auto* a = new QAction(w);
        a->setShortcut(QKeySequence(key | mods));
        w->addAction(a);
        QObject::connect(a, &QAction::triggered, [&ran, name] { ran << QString::fromLatin1(name); });
    };
    // After docking, both Ctrl+G actions live in one top-level window, where plain Qt shortcuts
    // with the same key are ambiguous and neither runs. The framework has to choose by focus.
    command(host, "host save", Qt::Key_G, Qt::ControlModifier);
    command(host, "host new", Qt::Key_F6, Qt::NoModifier);
    command(docked, "docked save", Qt::Key_G, Qt::ControlModifier);
    ShowModuleDocked(docked.data(), host->ClientArea());
    QApplication::processEvents();
    // Sets the focus and lets the change be processed before the key is sent, because the focus
    // decides whose command runs.
    const auto press = [](QWidget* target, Qt::Key key, Qt::KeyboardModifiers mods) {
        target->setFocus();
        QApplication::processEvents();
        QKeyEvent down(QEvent::KeyPress, key, mods);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, key, mods);
        QApplication::sendEvent(target, &up);
    };
    QLineEdit* enHost = static_cast<TqzTestWindow*>(host.data())->edit;
    QLineEdit* enDocked = static_cast<TqzTestWindow*>(docked.data())->edit;
    // The host's Ctrl+G is pressed again at the end to show that serving the docked window has not
    // left the host's own command switched off.
    press(enHost, Qt::Key_G, Qt::ControlModifier);
    press(enDocked, Qt::Key_G, Qt::ControlModifier);
    press(enDocked, Qt::Key_F6, Qt::NoModifier);
    press(enHost, Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(ran.join(u'|'), QStringLiteral("host save|docked save|host new|host save"));
    if (host->SubWindow()) host->SubWindow()->close();
    FlushDeletes();
}

// A window called with a caller closes when its calling window goes, unless
// that was switched off.
TEST_F(ModulsTest, WindowClosesWithItsCallerUnlessSwitchedOff)
{
    for (const bool closeWithCaller : {true, false}) {
        SCOPED_TRACE(closeWithCaller);
        QPointer<TkxModuleForm> caller(OpenModule(QStringLiteral("TqzTST01")));
        area->setActiveSubWindow(caller->SubWindow());
        // Passed as the caller's field, which is what makes this a call with a caller. The calling
        // window itself is still the active one, as the check below shows.
        QObject callerField;
        QPointer<TkxModuleForm> called(CreateModule(QStringLiteral("TqzTST02"), &callerField));
        ASSERT_EQ(called->CallingWindow(), caller.data());
        // On by default for a window with a caller, so the false pass has to switch it off.
        EXPECT_TRUE(called->CloseWithCaller());
        called->SetCloseWithCaller(closeWithCaller);
        called->ShowModule();
        caller->SubWindow()->close();
        FlushDeletes();
        ASSERT_TRUE(caller.isNull());
        // The called window goes together with its caller only in the first pass. In the second it
        // outlives the caller and is closed by hand below.
        EXPECT_EQ(called.isNull(), closeWithCaller);
        if (called) {
            called->SubWindow()->close();
            FlushDeletes();
        }
    }
}

// Menu items and actions take their image from the window's image list by
// index; popup menus get items and separators by the same rules; the
// toolbar is the window's own class.
TEST_F(ModulsTest, ImagesPopupItemsAndTheToolbar)
{
    auto* window = static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST01")));
    QPixmap red(16, 16), blue(16, 16);
    red.fill(Qt::red);
    blue.fill(Qt::blue);
    // The position in the list is the image index: 0 is red and 1 is blue. Solid colours let a
    // single pixel in the middle tell which one was used.
    window->SetImages({QIcon(red), QIcon(blue)});
    QMenu* menu = window->AddMenu(QStringLiteral("&Otros"), QStringLiteral("mnuOtros"));
    int runs = 0;
    QAction* action = window->AddAction(QStringLiteral("&Imprimir"), menu, 4, 1, QStringLiteral("actImprimir"), QStringLiteral("Ctrl+P"),
                                        [&] { ++runs; });
    EXPECT_EQ(action->property("ImageIndex").toInt(), 1);
    EXPECT_EQ(action->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::blue));
    // The tooltip is the caption without its accelerator mark, and the number 4 given to AddAction
    // comes back as the action's data.
    EXPECT_EQ(action->toolTip(), QStringLiteral("Imprimir"));
    EXPECT_EQ(action->data().toInt(), 4);
    EXPECT_EQ(action->shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    action->trigger();
    EXPECT_EQ(runs, 1);
    // An index of -1 asks for no image; 7 lies beyond the two images of the list and gives an
    // empty icon too, rather than an error.
    EXPECT_TRUE(window->AddMenuItem(QStringLiteral("Sin imagen"), menu, 0, -1, QString(), QString())->icon().isNull());
    EXPECT_TRUE(window->AddMenuItem(QStringLiteral("Fuera"), menu, 0, 7, QString(), QString())->icon().isNull());

    QMenu popup;
    QAction* item = window->AddPopupMenuItem(QStringLiteral("&Copiar"), &popup, 2, 0, QStringLiteral("popCopiar"), QString());
    window->AddPopupSeparator(&popup);
    window->AddPopupMenuItem(QStringLiteral("Pegar"), &popup, 3, -1, QStringLiteral("popPegar"), QString());
    ASSERT_EQ(popup.actions().size(), 3);
    EXPECT_EQ(popup.actions()[0], item);
    EXPECT_TRUE(popup.actions()[1]->isSeparator());
    EXPECT_EQ(item->objectName(), QStringLiteral("popCopiar"));
    EXPECT_EQ(item->toolTip(), QStringLiteral("Copiar"));
    EXPECT_EQ(item->data().toInt(), 2);
    EXPECT_EQ(item->icon().pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));

    TkxToolBar* toolbar = window->Toolbar();
    ASSERT_NE(toolbar, nullptr);
    EXPECT_EQ(toolbar->font().family(), QStringLiteral("Arial"));
    EXPECT_EQ(toolbar->palette().color(QPalette::Window), QColor(0xDD, 0xDD, 0xDD));
    window->SubWindow()->close();
    FlushDeletes();
}

// The window's image, frame and all, goes to the clipboard.
TEST_F(ModulsTest, CopyWindowToClipboardPutsTheWindowsImageThere)
{
    auto* window = static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST01")));
    // Emptied first, so that an image found afterwards can only come from the call.
    QGuiApplication::clipboard()->clear();
    window->CopyWindowToClipboard();
    const QImage image = QGuiApplication::clipboard()->image();
    EXPECT_FALSE(image.isNull());
    // The image is measured in device pixels: at a ratio of 2, a 420 by 260 window gives 840 by
    // 520. Dividing makes it comparable with the subwindow, whose size includes the frame.
    EXPECT_EQ(image.size() / image.devicePixelRatio(), window->SubWindow()->size());
    window->SubWindow()->close();
    FlushDeletes();
}

TEST_F(ModulsTest, ClosingFreesTheWindowAndWhatItOwns)
{
    auto* window = static_cast<TqzTestWindow*>(OpenModule(QStringLiteral("TqzTST01")));
    ASSERT_NE(window->SubWindow(), nullptr);
    EXPECT_EQ(area->subWindowList().size(), 1);
    QStringList destroyed;
    // The name is captured by value because the object is already being torn down when the signal
    // arrives and should not be asked for anything.
    auto watch = [&destroyed](QObject* object, const QString& name) {
        QObject::connect(object, &QObject::destroyed, [&destroyed, name] { destroyed << name; });
    };
    watch(window, "window");
    watch(window->edit, "edit");
    watch(window->data, "data");
    watch(window->SubWindow(), "subwindow");
    window->ShowModule(); // already shown: nothing happens
    EXPECT_EQ(area->subWindowList().size(), 1);

    window->SubWindow()->close();
    FlushDeletes();
    // Sorted because the order in which the four objects die is not part of the rule, only that
    // each dies exactly once.
    destroyed.sort();
    EXPECT_EQ(destroyed, (QStringList{"data", "edit", "subwindow", "window"}));
    EXPECT_TRUE(area->subWindowList().isEmpty());
    EXPECT_EQ(gSaved, 1);
    EXPECT_EQ(gDone, 1);

    // Escape closes a window; one whose caller goes away closes with it.
    QPointer<TkxModuleForm> escaped(OpenModule(QStringLiteral("TqzTST01")));
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Sent to the window itself rather than to one of its edits, so the key is also handled when
    // no child passes it up.
    QApplication::sendEvent(escaped.data(), &escape);
    FlushDeletes();
    // A second pass for deletions that were only posted while the first one ran.
    FlushDeletes();
    EXPECT_TRUE(escaped.isNull());

    // Closing the main window's area frees every open window, settings saved.
    QPointer<TkxModuleForm> open(OpenModule(QStringLiteral("TqzTST01")));
    main.reset();
    EXPECT_TRUE(open.isNull());
    // One save each for the window closed by its subwindow, the one closed by Escape and the one
    // destroyed with the main window. The last is freed within reset, so no flush is needed before
    // the checks.
    EXPECT_EQ(gSaved, 3);
}

TEST_F(ModulsTest, StatusBarPanels)
{
    // ShowServerName and ShowUserName take their texts from these globals, so they are set before
    // the calls and cleared at the end of the test.
    DBServerName() = QStringLiteral("servidor1");
    Session().CurrentUserLogin = QStringLiteral("maria");
    TkxModuleStatusBar& bar = ModuleStatusBar();
    bar.SetText(QStringLiteral("Leyendo Datos..."));
    bar.ShowServerName();
    bar.ShowUserName();
    // Panels are found by object name, counted from 0: the text is in 0, the server in 1 and the
    // user in 3.
    auto panel = [this](int i) {
        return main->statusBar()->findChild<QLabel*>(QStringLiteral("StatusPanel%1").arg(i))->text();
    };
    EXPECT_EQ(panel(0), QStringLiteral("Leyendo Datos..."));
    EXPECT_EQ(bar.GetText(), QStringLiteral("Leyendo Datos..."));
    EXPECT_EQ(panel(1), QStringLiteral("servidor1"));
    EXPECT_EQ(panel(3), QStringLiteral("maria"));
    bar.SetText(QString());
    EXPECT_EQ(panel(0), QString());
    DBServerName().clear();
    Session().CurrentUserLogin.clear();
}

TEST_F(ModulsTest, ProgressWindowThroughTheStatusBar)
{
    TkxModuleStatusBar& bar = ModuleStatusBar();
    // Without an open window every call does nothing.
    bar.SetProcessTask(QStringLiteral("x"));
    bar.StepProcess();
    EXPECT_EQ(bar.GetProcessCount(), 0);

    bar.BeginProcess();
    TkxProcessDialog* dialog = bar.ProcessDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_FALSE(main->isEnabled()); // the other windows wait for the progress window
    EXPECT_EQ(dialog->size(), QSize(377, 163));
    bar.SetProcessTask(QStringLiteral("Recalculando existencias"));
    bar.SetProcessPhase(QStringLiteral("Almacén 1"));
    EXPECT_EQ(dialog->GetTask(), QStringLiteral("Recalculando existencias"));
    EXPECT_EQ(bar.GetProcessPhase(), QStringLiteral("Almacén 1"));

    // The positions are the bar's values after each call of StepProcess, on a fixed scale of 0 to
    // 1000.
    struct Case {
        int steps;
        int calls;
        QList<int> positions;
    };
    // The value is 1000 times the steps done over the count, rounded: of 3 steps the second gives
    // 666.7, shown as 667, and a fourth call stays at 1000. With a count of zero or less the bar
    // is hidden and does not move. With 8, each step adds 125.
    const Case cases[] = {
        {3, 4, {333, 667, 1000, 1000}},
        {0, 3, {0, 0, 0}},
        {-2, 1, {0}},
        {8, 2, {125, 250}},
    };
    for (const Case& c : cases) {
        // Setting the count also starts the bar again from zero, since the cases share one dialog
        // and each expects its first step to count from there.
        bar.SetProcessCount(c.steps);
        EXPECT_EQ(bar.GetProcessCount(), c.steps);
        EXPECT_EQ(dialog->Bar()->isVisible(), c.steps > 0);
        EXPECT_EQ(dialog->Bar()->maximum(), 1000);
        QList<int> positions;
        for (int i = 0; i < c.calls; ++i) {
            bar.StepProcess();
            positions << dialog->Bar()->value();
        }
        EXPECT_EQ(positions, c.positions) << c.steps;
    }
    // The second bar follows the same rule on its own count: one step of 2 is 500, and a count of
    // 0 hides it.
    bar.SetSubProcessCount(2);
    EXPECT_TRUE(dialog->Bar2()->isVisible());
    bar.StepSubProcess();
    EXPECT_EQ(dialog->Bar2()->value(), 500);
    bar.SetSubProcessCount(0);
    EXPECT_FALSE(dialog->Bar2()->isVisible());

    QPointer<TkxProcessDialog> watch(dialog);
    // Destroys the dialog at once, without waiting for the event loop, and lets the other windows
    // work again.
    bar.EndProcess();
    EXPECT_TRUE(watch.isNull());
    EXPECT_EQ(bar.ProcessDialog(), nullptr);
    EXPECT_TRUE(main->isEnabled());
}

TEST(ExtCtrlsTest, FrameKeepsChildrenInsideTheBand)
{
    TkxFrame frame;
    // The left side adds up to 12: one pixel of outer edge, 10 of frame and one of inner edge. The
    // top has only its outer edge, so the child starts at 1. Nothing is taken on the right, so
    // only those 12 are missing from the width.
    frame.FrameSizes().SetSize(TkxFrameSizes::Left, 10);
    frame.SetOuterEdges(TkxEdge::Left | TkxEdge::Top);
    frame.SetInnerEdges(TkxEdge::Left);
    auto* layout = new QVBoxLayout(&frame);
    // Without margins of its own the layout adds no offset, so the child's position comes from the
    // frame alone.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* child = new QWidget(&frame);
    layout->addWidget(child);
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(child->x(), 12);
    EXPECT_EQ(child->y(), 1);
    EXPECT_EQ(child->width(), frame.width() - 12);
}

// What a user sees: a window opened by class name inside the main window.
TEST_F(ModulsTest, Screenshot)
{
    main->setWindowTitle(QStringLiteral("ZEV sql"));
    ModuleStatusBar().SetText(QStringLiteral("Listo"));
    TkxModuleForm* window = OpenModule(QStringLiteral("TqzTST01"));
    window->ShowInfoBar(QStringLiteral("Ventana abierta por su nombre de clase"));
    // The bar pads its text with two spaces on each side, and the text read back includes them.
    EXPECT_EQ(window->GetInfoBarText(), QStringLiteral("  Ventana abierta por su nombre de clase  "));
    QApplication::processEvents();
    const QString path = KxScreenshotPath(QStringLiteral("kxModuls_screenshot.png"));
    const QImage shot = KxCheckedShot(main.get());
    EXPECT_TRUE(shot.save(path));
    ModuleStatusBar().SetText(QString());
    // The information bar: 24 pixels high inside the window, its colour
    // $BCBCDE (blue BC, green BC, red DE) behind the text, which is drawn
    // in maroon.
    QWidget* bar = window->InfoBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(bar->height(), 24);
    // The bar's place in the coordinates of the main window, which is what the picture shows, so
    // pixels can be counted within it.
    const QRect r = KxRectIn(bar, main.get());
    EXPECT_TRUE(KxRectIn(window, main.get()).contains(r));
    // The background is a flat fill and must match exactly; the text is smoothed at its edges, so
    // maroon is accepted as a range of dark reds.
    const auto ground = [](QRgb p) { return qRed(p) == 0xDE && qGreen(p) == 0xBC && qBlue(p) == 0xBC; };
    const auto maroon = [](QRgb p) { return qRed(p) > 90 && qGreen(p) < 60 && qBlue(p) < 60; };
    // More than four full rows of background out of the 24 are enough to prove the fill while
    // leaving room for the text.
    EXPECT_GT(KxCountPixels(shot, r, ground), r.width() * 4);
    EXPECT_GT(KxCountPixels(shot, r, maroon), 20);
}

} // namespace
