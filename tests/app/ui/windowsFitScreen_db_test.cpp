// Every window of the program opens wholly on a 1280×800 screen: each
// module of the main menu whose window exists, and the windows opened from
// elsewhere (backup, restore, a group's rights editor, the help window), is
// opened as the program opens it, and its frame must lie within the
// screen's available area and the main window's working area (not under
// its tool or status bar), with every visible button of it uncut.
//
// A process's offscreen screen is fixed when its application starts, so
// the driver test runs these cases again in a child process whose screen
// is 1280×800; in a process with another screen they are skipped.
#include "app/kxDlgAvancedUser.h"
#include "app/qzMenuModules.h"
#include "app/ui/kxMainMenu.h"
#include "app/ui/kxMenuAccess.h"
#include "app/ui/mainFormTestSupport.h"
#include "app/ui/qzGN081A.h"
#include "app/ui/qzMainForm.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxModulsForm.h"
#include "support/kxTestDb.h"
#include "support/ui/kxTestShots.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>


namespace {

const QSize kScreen(1280, 800);

bool OnTheScreen()
{
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen && screen->geometry().size() == kScreen;
}

QString Text(const QRect& r)
{
    return QStringLiteral("%1,%2 %3×%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
}

QRect GlobalRect(const QWidget* w)
{
    if (w->isWindow()) return w->frameGeometry();
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// Whether the button lies in a scrolling area (a grid's corner, a list's
// content): those are reached by scrolling and may be partly hidden.
bool InScrollArea(const QWidget* button, const QWidget* window)
{
    for (const QWidget* p = button->parentWidget(); p && p != window; p = p->parentWidget())
        if (qobject_cast<const QAbstractScrollArea*>(p)) return true;
    return false;
}

// What of the window does not fit: its frame outside the screen's available
// area or outside the main window's working area, a visible button cut.
QStringList Misfits(QWidget* window)
{
    QStringList faults;
    QWidget* frame = window;
    if (auto* form = qobject_cast<TkxModuleForm*>(window); form && form->SubWindow()) frame = form->SubWindow();
    const QRect outer = GlobalRect(frame);
    const QRect available = frame->screen()->availableGeometry();
    if (!available.contains(outer))
        faults << QStringLiteral("frame %1 outside the screen %2").arg(Text(outer), Text(available));
    if (!frame->isWindow() && frame->parentWidget()) {
        const QRect working = GlobalRect(frame->parentWidget());
        if (!working.contains(outer))
            faults << QStringLiteral("frame %1 outside the main window's working area %2").arg(Text(outer), Text(working));
    }
    for (QAbstractButton* b : window->findChildren<QAbstractButton*>()) {
        if (!b->isVisible() || b->size().isEmpty() || InScrollArea(b, window)) continue;
        const QRect shown = b->visibleRegion().boundingRect();
        if (shown != b->rect() || !outer.contains(GlobalRect(b)))
            faults << QStringLiteral("button \"%1\" (%2) cut: %3 of %4 shown")
                          .arg(b->text(), b->objectName(), Text(shown), Text(b->rect()));
    }
    return faults;
}

// The program started on a new database as a new user starts it (first
// administrator, first company), its main window maximized as at a first
// start, on a 1280×800 screen.
class WindowsFit : public NewProgramMenu {
protected:
    void SetUp() override
    {
        if (!OnTheScreen()) GTEST_SKIP() << "runs in the child process of WindowsFitTheScreen (a 1280×800 screen)";
        NewProgramMenu::SetUp();
        m_started = true;
        form = std::make_unique<app::TqzMainForm>();
        Start(*form);
        // Maximized, as the program shows it at a first start.
        form->showMaximized();
        QApplication::processEvents();
        // The price windows ask for the right to change prices, which the
        // first administrator's card leaves off.
        Session().UserCanChangePrices = true;
        // The restricted modules ask the user's password: he gives it.
        m_restricted = app::RestrictedAreaDialogHook();
        app::RestrictedAreaDialogHook() = [](const QString&, bool) { return true; };
    }
    void TearDown() override
    {
        if (!m_started) return;
        m_watch.reset();
        form.reset();
        app::RestrictedAreaDialogHook() = m_restricted;
        NewProgramMenu::TearDown();
    }
    // Every tick, the windows shown modally meanwhile (a question, a dialog,
    // a module window in its own loop) are checked as `name` and closed, so
    // that opening goes on; the one of class `shotClass` first saves its
    // picture as `shot`.
    void WatchModals(const QString& name, const char* shotClass = nullptr, const char* shot = nullptr)
    {
        m_watch = std::make_unique<QTimer>();
        m_watch->setInterval(100);
        QObject::connect(m_watch.get(), &QTimer::timeout, [this, name, shotClass, shot] {
            if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != form.get()) {
                Check(modal, name + QStringLiteral(" → ") + QString::fromLatin1(modal->metaObject()->className()));
                if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
                else modal->close();
                return;
            }
            for (QMdiSubWindow* sub : form->MdiArea()->subWindowList()) {
                auto* w = qobject_cast<TkxModuleForm*>(sub->widget());
                if (!w || !w->InModalLoop()) continue;
                Check(w, name + QStringLiteral(" → ") + w->ClassName());
                if (shot && w->ClassName() == QLatin1String(shotClass)) Shot(w, shot);
                w->SetModalResult(mrCancel);
                if (w->Shown()) sub->close();
                return;
            }
        });
        m_watch->start();
    }
    void Check(QWidget* w, const QString& name)
    {
        QApplication::processEvents();
        ++checked;
        for (const QString& f : Misfits(w)) ADD_FAILURE() << name.toStdString() << ": " << f.toStdString();
    }
    // The main window's picture with the window on top, as
    // <name>_<backend>.png.
    void Shot(TkxModuleForm* w, const char* name)
    {
        if (QMdiSubWindow* sub = w->SubWindow()) sub->raise();
        QApplication::processEvents();
        const QString backend = db.Backend() == TkxBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql");
        const QString file = KxScreenshotPath(QString::fromLatin1(name) + u'_' + backend + QStringLiteral(".png"));
        EXPECT_TRUE(KxSaveCheckedShot(form.get(), file)) << file.toStdString();
    }
    // The module windows open besides the main menu.
    QList<TkxModuleForm*> OpenWindows() const
    {
        QList<TkxModuleForm*> open;
        for (QMdiSubWindow* sub : form->MdiArea()->subWindowList())
            if (auto* w = qobject_cast<TkxModuleForm*>(sub->widget()); w && w != form->MainMenu()) open << w;
        return open;
    }
    // Closes every window but the main menu, questions answered as Enter
    // answers them.
    void CloseWindows()
    {
        m_watch.reset();
        for (TkxModuleForm* w : OpenWindows())
            if (QMdiSubWindow* sub = w->SubWindow()) sub->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Runs the catalogue entry as a click on the main menu does, checks
    // every window it opened, and closes them.
    void RunAndCheck(TkxModule* entry, const char* shotClass = nullptr, const char* shot = nullptr)
    {
        const QString name = entry->Code;
        SCOPED_TRACE(name.toStdString());
        WatchModals(name, shotClass, shot);
        try {
            form->ExecuteModule(entry);
        } catch (const EkxBase& e) {
            ADD_FAILURE() << name.toStdString() << " does not open: " << e.Message().toStdString();
        } catch (const std::exception& e) {
            ADD_FAILURE() << name.toStdString() << " does not open: " << e.what();
        }
        QApplication::processEvents();
        for (TkxModuleForm* w : OpenWindows()) {
            Check(w, name + QStringLiteral(" → ") + w->ClassName());
            if (shot && w->ClassName() == QLatin1String(shotClass)) Shot(w, shot);
        }
        CloseWindows();
        messages.clear();
    }

    std::unique_ptr<app::TqzMainForm> form;
    std::unique_ptr<QTimer> m_watch;
    int checked = 0;
    bool m_started = false;
    app::TRestrictedAreaDialog m_restricted;
};

} // namespace

// The driver: runs the cases below in a process whose offscreen screen is
// 1280×800 and passes when they all pass there.
TEST(WindowsFitTheScreen, EveryWindowFitsA1280x800Screen)
{
    if (OnTheScreen()) GTEST_SKIP() << "the cases run in this process";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("screen.json"));
    QFile file(config);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QStringLiteral("{ \"screens\": [ { \"name\": \"screen\", \"x\": 0, \"y\": 0, \"width\": %1, \"height\": %2, "
                              "\"logicalDpi\": 96, \"dpr\": 1 } ] }")
                   .arg(kScreen.width())
                   .arg(kScreen.height())
                   .toUtf8());
    file.close();
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen:configfile=") + config);
    // The child runs every case of the filter, whichever share of the tests this run has.
    env.remove(QStringLiteral("GTEST_TOTAL_SHARDS"));
    env.remove(QStringLiteral("GTEST_SHARD_INDEX"));
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowsFit.*")});
    ASSERT_TRUE(child.waitForStarted());
    ASSERT_TRUE(child.waitForFinished(15 * 60 * 1000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("[  SKIPPED ]"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ]"))) << output.toStdString();
}

TEST_F(WindowsFit, TheMainWindowShowsTheWholeMenuAndEveryMenuWindowFits)
{
    // The main window at its first start: on the screen, the main menu whole
    // in it, its row of areas uncut.
    ASSERT_TRUE(form->CompanyOpen());
    EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry()));
    app::TMainMenuForm* menu = form->MainMenu();
    ASSERT_NE(menu, nullptr);
    Check(menu, QStringLiteral("Menú"));
    auto* areas = menu->findChild<QWidget*>(QStringLiteral("gridAreas"));
    ASSERT_NE(areas, nullptr);
    EXPECT_EQ(areas->visibleRegion().boundingRect(), areas->rect()) << "the row of areas is cut";
    Shot(menu, "windowsFit_menu");

    const TkxModulesCollection& catalogue = ModulesCollection();
    for (int i = 0; i < catalogue.Count(); ++i) {
        TkxModule* entry = catalogue[i];
        if (entry->Code.isEmpty() || entry->Code.startsWith(QLatin1String("SI"))) continue;
        if (!IsModuleClassRegistered(QStringLiteral("Tqz") + entry->Code)) continue;
        RunAndCheck(entry);
    }
}

// The backup and restore windows, from "Sistema", and the windows opened
// from other windows: a group's rights editor and the help window.
TEST_F(WindowsFit, TheBackupTheRightsEditorAndTheHelpWindowFit)
{
    // Places kept from a larger screen: partly off this one, under its
    // status bar.
    const auto keep = [](const char* className, const char* position) {
        TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\") + QLatin1String(className))
            .WriteString(QStringLiteral("Position"), QString::fromLatin1(position));
    };
    keep("TGN905", "1000 700 560 190");
    keep("TMenuAccess", "600 500 1030 420");
    RunAndCheck(ModulesCollection().Find(QStringLiteral("SI104")), "TGN905", "windowsFit_backup");
    RunAndCheck(ModulesCollection().Find(QStringLiteral("SI105")), "TGN906", "windowsFit_restore");

    // The rights editor of a group, as the groups window opens it.
    WatchModals(QStringLiteral("TMenuAccess"), "TMenuAccess", "windowsFit_rights");
    auto* groups = OpenModule(QStringLiteral("TqzGN085"));
    ASSERT_NE(groups, nullptr);
    auto* editor = static_cast<app::TMenuAccess*>(CreateModule(QStringLiteral("TMenuAccess"), groups));
    editor->SetTitle(QStringLiteral("Permisos de Acceso para: Ventas"));
    editor->LoadCatalogue(ModulesCollection());
    editor->BuildAreas();
    editor->ShowModuleModal();
    FreeModule(editor);
    CloseWindows();

    // The user card, as the users window opens it for the administrator.
    WatchModals(QStringLiteral("TqzGN081A"), "TqzGN081A", "windowsFit_user");
    auto* users = OpenModule(QStringLiteral("TqzGN081"));
    ASSERT_NE(users, nullptr);
    auto* card = static_cast<app::TqzGN081A*>(CreateModule(QStringLiteral("TqzGN081A"), users));
    card->LoadUser(0);
    card->ShowModuleModal();
    FreeModule(card);
    CloseWindows();

    // The help window of the server sessions window.
    auto* caller = OpenModule(QStringLiteral("TqzGN907"));
    ASSERT_NE(caller, nullptr);
    auto* help = CreateModule(QStringLiteral("TkxHelpForm"), caller);
    help->ShowModule();
    Check(help, QStringLiteral("TkxHelpForm"));
    Shot(help, "windowsFit_help");
    CloseWindows();
    EXPECT_GE(checked, 5);
}

// The main window opens as it was left at the end of the last run, and on
// the screen even when it was left larger than this screen.
TEST_F(WindowsFit, TheMainWindowOpensWhereItWasLeftAndOnTheScreen)
{
    const QRect available = form->screen()->availableGeometry();
    const auto restart = [this] {
        m_watch.reset();
        form.reset();
        form = std::make_unique<app::TqzMainForm>();
        form->AutoStart = false;
        form->Terminate = [] {};
        form->Create({});
    };
    // The first start: maximized, its normal size the screen's available
    // area less the window's borders.
    restart();
    EXPECT_TRUE(form->isMaximized());
    EXPECT_TRUE(available.contains(form->normalGeometry())) << Text(form->normalGeometry()).toStdString();
    EXPECT_GT(form->normalGeometry().width(), available.width() * 9 / 10);
    EXPECT_GT(form->normalGeometry().height(), available.height() * 9 / 10);
    form->show();
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(60, 50, 900, 600);
    QApplication::processEvents();
    form->close();
    restart();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_EQ(form->geometry(), QRect(60, 50, 900, 600));

    // Maximized when left maximized.
    form->show();
    form->showMaximized();
    QApplication::processEvents();
    form->close();
    restart();
    EXPECT_TRUE(form->isMaximized());

    // Left on a larger screen: brought within this one.
    TkxApplicationRegistry kept(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TkxMainForm"));
    kept.WriteString(QStringLiteral("Position"), QStringLiteral("300 200 1600 1000"));
    kept.WriteInteger(QStringLiteral("Maximizada"), 0);
    restart();
    EXPECT_FALSE(form->isMaximized());
    EXPECT_TRUE(available.contains(form->frameGeometry())) << Text(form->frameGeometry()).toStdString();
}
