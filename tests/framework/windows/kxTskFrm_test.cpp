#include "framework/windows/kxTskFrm.h"

#include <QApplication>
#include <QMainWindow>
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
