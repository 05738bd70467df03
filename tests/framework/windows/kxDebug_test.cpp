/*
 * Follows the SQL trace through one full cycle of its monitor window in an MDI area. Switching the
 * trace on opens the window; closing the window switches the trace off and stores its geometry,
 * which the next window takes up.
 */
#include "framework/data/kxDB.h"
#include "framework/windows/kxDebug.h"
#include "framework/data/kxRegist.h"
#include "framework/data/kxSession.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include "support/kxTestTrace.h"
#include <gtest/gtest.h>

TEST(TkxTraceForm, MonitorFollowsTheTraceAndKeepsItsPlace)
{
    QTemporaryDir dir;
    // Set before anything is stored, so that settings kept under the XDG config home land in the
    // temporary directory instead of the user's own.
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    Session().ProfileRegistryKey = ProfileKeyOf(QStringLiteral("Prueba"));
    // Declared before guard, so it is destroyed after it: the trace goes off while the area still
    // exists.
    QMdiArea area;
    area.resize(900, 700);
    area.show();
    InstallTraceMonitor(&area);
    // Off again, with the factory reset, however the test ends.
    TkxTraceCapture guard{TkxTraceCapture::KeepMonitor{}};

    SQLTrace().SetActive(true);
    ASSERT_EQ(area.subWindowList().size(), 1);
    QMdiSubWindow* sub = area.subWindowList().first();
    auto* form = dynamic_cast<TkxTraceForm*>(sub->widget());
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(form->windowTitle(), QStringLiteral("SQL Monitor "));
    EXPECT_TRUE(form->Memo()->isReadOnly());
    SQLTrace().Add(QStringLiteral("SELECT 1"));
    EXPECT_EQ(form->Memo()->toPlainText(), QStringLiteral("SELECT 1"));

    // Closing the window switches the trace off and saves the position.
    sub->setGeometry(30, 40, 400, 300);
    sub->close();
    // The closed window goes through a deferred delete, and no event loop runs here to carry it
    // out. Without this call the area would still list the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(SQLTrace().Active());
    EXPECT_TRUE(area.subWindowList().isEmpty());
    EXPECT_EQ(TkxApplicationRegistry(Session().ProfileRegistryKey + QStringLiteral("\\MonitorSQL"))
                  .ReadString(QStringLiteral("Position")),
              QStringLiteral("30 40 400 300"));

    // Switching it on again opens a new, empty window at the saved place.
    SQLTrace().SetActive(true);
    ASSERT_EQ(area.subWindowList().size(), 1);
    sub = area.subWindowList().first();
    EXPECT_EQ(sub->geometry(), QRect(30, 40, 400, 300));
    EXPECT_TRUE(dynamic_cast<TkxTraceForm*>(sub->widget())->Memo()->toPlainText().isEmpty());
    SQLTrace().SetActive(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(area.subWindowList().isEmpty());
    TkxTrace::MonitorFactory() = nullptr;
}
