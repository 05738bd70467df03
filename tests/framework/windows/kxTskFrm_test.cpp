#include "framework/windows/kxTskFrm.h"

#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTest>
#include <gtest/gtest.h>

// Shown on its own (no caller waits for it), the task form disables the
// program's other windows and returns at once; ending the task enables them
// again and hides the form; a close request from the system ends it too; a
// form freed while shown leaves nothing disabled.
TEST(TaskFormTest, ShownOnItsOwnDisablesTheOtherWindowsUntilItEnds)
{
    enum class End { EndTask, CloseTask, SystemClose, Destroyed };
    for (const End end : {End::EndTask, End::CloseTask, End::SystemClose, End::Destroyed}) {
        SCOPED_TRACE(static_cast<int>(end));
        QMainWindow main;
        main.show();
        QWidget other;
        other.show();
        QWidget hidden; // not shown: left as it is
        auto form = std::make_unique<TkxTaskForm>();
        EXPECT_EQ(form->ShowModal(), 0);
        EXPECT_TRUE(form->isVisible());
        EXPECT_TRUE(form->isEnabled());
        EXPECT_FALSE(main.isEnabled());
        EXPECT_FALSE(other.isEnabled());
        EXPECT_TRUE(hidden.isEnabled());
        switch (end) {
        case End::EndTask: form->EndTask(); break;
        case End::CloseTask: form->CloseTask(); break;
        case End::SystemClose: form->close(); break;
        case End::Destroyed: form.reset(); break;
        }
        if (form) {
            EXPECT_FALSE(form->isVisible());
        }
        EXPECT_TRUE(main.isEnabled());
        EXPECT_TRUE(other.isEnabled());
        EXPECT_TRUE(hidden.isEnabled());
    }
}

// A window already disabled before the task stays disabled after it.
TEST(TaskFormTest, WindowDisabledBeforeStaysDisabled)
{
    QWidget off;
    off.show();
    off.setEnabled(false);
    TkxTaskForm form;
    form.ShowModal();
    form.EndTask();
    EXPECT_FALSE(off.isEnabled());
}

// The keys go back where they were once the task ends: disabling the
// windows took the focus from the control that had it, and the main window
// activated again gives it back to that control, not to the first window of
// its area.
TEST(TaskFormTest, EndingGivesTheKeysBackToTheControlThatHadThem)
{
    QMainWindow main;
    auto* area = new QMdiArea(&main);
    main.setCentralWidget(area);
    QLineEdit* edits[2] = {};
    for (QLineEdit*& edit : edits) {
        edit = new QLineEdit;
        area->addSubWindow(edit)->show();
    }
    main.resize(600, 400);
    main.show();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    area->setActiveSubWindow(edits[1]->parentWidget() ? qobject_cast<QMdiSubWindow*>(edits[1]->parentWidget()) : nullptr);
    edits[1]->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edits[1]);

    TkxTaskForm form;
    form.ShowModal();
    QTest::qWait(20);
    form.EndTask();
    main.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&main));
    QTest::qWait(20);
    EXPECT_EQ(QApplication::focusWidget(), edits[1]);
    EXPECT_EQ(area->activeSubWindow(), edits[1]->parentWidget());
}
