/*
 * Sends simulated keys to a form with two line edits and checks that they reach the focused one
 * and that Tab and Shift+Tab move the focus.
 */
#include "framework/windows/kxUtilsGui.h"

#include <QApplication>
#include <QLineEdit>
#include <QVBoxLayout>
#include <QWidget>
#include <gtest/gtest.h>

TEST(SimulatedKeys, ReachTheFocusedWidgetAndMoveTheFocus)
{
    QWidget form;
    auto* layout = new QVBoxLayout(&form);
    auto* first = new QLineEdit(&form);
    auto* second = new QLineEdit(&form);
    layout->addWidget(first);
    layout->addWidget(second);
    form.show();
    // hasFocus() is true only within the active window, so the form is activated first.
    QApplication::setActiveWindow(&form);
    first->setFocus();
    SimulateKey(Qt::Key_A);
    EXPECT_EQ(first->text(), QStringLiteral("a"));
    SimulateKey(Qt::Key_Tab);
    EXPECT_TRUE(second->hasFocus());
    SendShiftTab();
    EXPECT_TRUE(first->hasFocus());
    SimulateKey(Qt::Key_End);
    ReleaseKey(Qt::Key_End);
    EXPECT_EQ(first->cursorPosition(), 1);
}
