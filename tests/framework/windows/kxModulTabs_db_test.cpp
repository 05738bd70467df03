// The tabs window: one docked module window per tab. Record windows read
// their designs and user's variables from a database: both backends.
#include "framework/windows/kxModulTabs.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"
#include "framework/windows/kxDesign.h"
#include "framework/windows/kxModulsFactory.h"
#include "framework/windows/kxWindowsSetup.h"
#include "support/kxTestConnection.h"

#include <QAction>
#include <QApplication>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

// Checks that a tabs window frees the docked module before it builds the next one. The docked
// classes share a counter and a log: construction logs how many instances are already alive and
// then counts the new one, and destruction takes it off again. The fixture registers the classes
// by name, since the tab change asks for its module by name, and supplies the MDI area and
// database the windows work with. The test then switches tabs and reads the log, the counter and
// the recorded changes.
int g_alive = 0;
QStringList g_log;

// A window docked in a tab; it notes how many others are alive when made.
class TqzTSTTABA : public TkxModuleDBForm {
public:
    TqzTSTTABA(QObject* caller, bool embedded) : TkxModuleDBForm(caller, embedded)
    {
        // Logged before the increment, so the new window is not counted: a predecessor still alive
        // during a switch would give "crear con 1 vivas".
        g_log << QStringLiteral("crear con %1 vivas").arg(g_alive);
        ++g_alive;
    }
    ~TqzTSTTABA() override { --g_alive; }
};
class TqzTSTTABB : public TqzTSTTABA {
public:
    using TqzTSTTABA::TqzTSTTABA;
    void mfOnCreate() override
    {
        // This one item is what makes the docked window's toolbar visible; the base class adds
        // none and serves as the opposite case.
        QMenu* menu = AddMenu(QStringLiteral("&Stock"));
        AddAction(QStringLiteral("Ver"), menu, 0, QStringLiteral("actVer"), QString(), [] {});
    }
};

class TqzTSTTABS : public TkxModuleFormTabs {
public:
    using TkxModuleFormTabs::TkxModuleFormTabs;
    QList<int> changes;
    void mfOnCreate() override
    {
        TkxModuleFormTabs::mfOnCreate();
        SetTabs({QStringLiteral("General"), QStringLiteral("Stock")});
    }

protected:
    void TabChanged(int index) override
    {
        // Notes each notified index in order, which also lets the test see that opening the window
        // notifies nothing.
        changes << index;
        ShowTabModule(index == 0 ? QStringLiteral("TqzTSTTABA") : QStringLiteral("TqzTSTTABB"));
    }
};

class TabsWindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The session is global state, so a copy is kept for TearDown to put back.
        saved = Session();
        Session().CurrentCompany = 1;
        Session().CurrentUserNumber = 5;
        Session().CurrentUserGroup = QStringLiteral("ADMIN");
        Session().UserLoggedIn = true;
        conn = KxConnectTestDatabase(db, [](TkxConnection& c) {
            CreateTables(c, FrameworkTables());
        });
        SetMainConnection(conn.get());
        RegisterModuleClass<TqzTSTTABA>(QStringLiteral("TqzTSTTABA"));
        RegisterModuleClass<TqzTSTTABB>(QStringLiteral("TqzTSTTABB"));
        RegisterModuleClass<TqzTSTTABS>(QStringLiteral("TqzTSTTABS"));
        main = std::make_unique<QMainWindow>();
        area = new QMdiArea(main.get());
        main->setCentralWidget(area);
        main->resize(1000, 700);
        main->show();
        SetModuleMdiArea(area);
        // Answers No to every message, so no dialog can block the run.
        SetMessagePresenter([](const TkxMessageRequest&) { return mrNo; });
        g_alive = 0;
        g_log.clear();
    }
    void TearDown() override
    {
        // Windows go first, while the area and the connection still exist; the connection is
        // dropped last.
        for (QMdiSubWindow* sub : area->subWindowList()) sub->close();
        // processEvents alone does not deliver deferred deletes, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        SetMessagePresenter({});
        SetModuleMdiArea(nullptr);
        main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SetMainConnection(nullptr);
        conn.reset();
        Session() = saved;
    }

    TkxSession saved;
    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::unique_ptr<QMainWindow> main;
    // Owned by main as its Qt parent, so it dangles once main is reset.
    QMdiArea* area = nullptr;
};

} // namespace

TEST_F(TabsWindowTest, EachTabDocksItsWindowFreeingThePreviousOneFirst)
{
    auto* w = static_cast<TqzTSTTABS*>(OpenModule(QStringLiteral("TqzTSTTABS")));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->Tabs(), (QStringList{"General", "Stock"}));
    EXPECT_FALSE(w->BottomBar()->isVisibleTo(w));
    EXPECT_EQ(w->FitMode, 1);
    EXPECT_TRUE(w->CloseQuery());
    EXPECT_TRUE(w->changes.isEmpty());

    w->SetTabIndex(1);
    ASSERT_NE(w->DockedModule(), nullptr);
    EXPECT_EQ(w->DockedModule()->ClassName(), "TqzTSTTABB");
    EXPECT_TRUE(w->DockedModule()->Embedded());
    EXPECT_TRUE(w->DockedModule()->Docked());
    EXPECT_TRUE(w->DockPanel()->isAncestorOf(w->DockedModule()));
    EXPECT_TRUE(w->DockedModule()->Toolbar()->isVisibleTo(w->DockedModule()));  // its menu has an item

    // A QPointer turns null when its object is destroyed; no events are processed before the
    // check, so the switch itself must delete the module.
    QPointer<TkxModuleForm> first = w->DockedModule();
    w->SetTabIndex(0);
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(w->DockedModule()->ClassName(), "TqzTSTTABA");
    EXPECT_FALSE(w->DockedModule()->Toolbar()->isVisibleTo(w->DockedModule()));  // no menu item
    EXPECT_EQ(w->changes, (QList<int>{1, 0}));
    // Stock logs 0 and raises the counter to 1, the switch brings it back to 0, then General logs
    // 0 and leaves 1.
    EXPECT_EQ(g_log, (QStringList{"crear con 0 vivas", "crear con 0 vivas"}));
    EXPECT_EQ(g_alive, 1);
}
