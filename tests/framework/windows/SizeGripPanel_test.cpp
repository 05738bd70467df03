/*
 * Drags a panel with synthetic mouse events and compares its geometry before and after. Drag sends
 * the press, the move and the release, and both tests go through it. The first test runs a free
 * panel through grip and body drags, with and without a frozen top; the second holds the panel in
 * a layout, where a body drag must change nothing.
 */
#include "framework/windows/SizeGripPanel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A drag from `from` to `to` (panel coordinates at the press).
void Drag(TSizeGripPanel& panel, QPoint from, QPoint to)
{
    // Both global points are fixed before the press, since the panel may move during the drag and
    // would then map the same local point elsewhere.
    const QPoint globalFrom = panel.mapToGlobal(from);
    const QPoint globalTo = globalFrom + (to - from);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(from), QPointF(globalFrom), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &press);
    QMouseEvent move(QEvent::MouseMove, QPointF(to), QPointF(globalTo), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(to), QPointF(globalTo), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&panel, &release);
}

} // namespace

// The grip resizes, the rest of a free panel moves it; with FreezeTop the
// top goes back to FreezeTopAt after either.
TEST(SizeGripPanelTest, GripResizesBodyMovesAndFreezeTopKeepsTheTop)
{
    struct Case {
        const char* name;
        bool onGrip;
        bool freezeTop;
        QRect expected;
    };
    const QRect start(20, 30, 200, 100);
    const QPoint delta(40, 25);
    // The drag adds 40 and 25: a resize turns 200 x 100 into 240 x 125, a move turns (20, 30) into
    // (60, 55). A frozen top replaces only the y value, by 12.
    const std::vector<Case> cases = {
        {"resize", true, false, QRect(20, 30, 240, 125)},
        {"move", false, false, QRect(60, 55, 200, 100)},
        {"move, top frozen", false, true, QRect(60, 12, 200, 100)},
        {"resize, top frozen", true, true, QRect(20, 12, 240, 125)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget parent;
        parent.resize(600, 400);
        auto* panel = new TSizeGripPanel(&parent);
        panel->setGeometry(start);
        panel->FreezeTop = c.freezeTop;
        panel->FreezeTopAt = 12;
        int moves = 0, sizes = 0;
        panel->OnMove = [&] { ++moves; };
        panel->OnSize = [&] { ++sizes; };
        parent.show();
        const QPoint from = c.onGrip ? panel->GripRect().center() : QPoint(50, 40);
        Drag(*panel, from, from + delta);
        EXPECT_EQ(panel->geometry(), c.expected);
        // One drag gives exactly one notification, and only of its own sort.
        EXPECT_EQ(sizes, c.onGrip ? 1 : 0);
        EXPECT_EQ(moves, c.onGrip ? 0 : 1);
    }
}

// A panel its parent's layout places is not moved by a drag of its body.
TEST(SizeGripPanelTest, PanelInALayoutDoesNotMove)
{
    QWidget parent;
    auto* layout = new QVBoxLayout(&parent);
    auto* panel = new TSizeGripPanel(&parent);
    layout->addWidget(panel);
    parent.resize(300, 200);
    parent.show();
    // The layout places the panel while events are processed, so its geometry is read only
    // afterwards.
    QApplication::processEvents();
    ASSERT_TRUE(panel->Aligned());
    const QRect before = panel->geometry();
    Drag(*panel, QPoint(20, 20), QPoint(60, 70));
    EXPECT_EQ(panel->geometry(), before);
}
