#include "framework/windows/kxFormPlacement.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxRegist.h"

#include <QRect>
#include <QScreen>
#include <QWidget>

bool RestoreFramePlacement(QWidget* frame, const QString& key)
{
    QRect bounds = frame->geometry();
    if (!TkxApplicationRegistry(key).LoadFormPosition(bounds)) return false;
    frame->setGeometry(bounds);
    return true;
}

void SaveFramePlacement(const QWidget* frame, const QString& key)
{
    try {
        TkxApplicationRegistry(key).SaveFormPosition(frame->geometry(), frame->isMaximized() || frame->isMinimized());
    } catch (const EkxBase&) {
        // The place is a convenience: it is not worth an error.
    }
}

namespace {

// The frame's outer rectangle in its placing coordinates: a window's with
// its decorations (title bar, borders), a child's as it is.
QRect OuterRect(const QWidget* frame)
{
    return frame->isWindow() ? frame->frameGeometry() : frame->geometry();
}

} // namespace

QRect FrameFitArea(const QWidget* frame)
{
    if (const QWidget* parent = frame->isWindow() ? nullptr : frame->parentWidget()) return parent->rect();
    const QScreen* screen = frame->screen();
    return screen ? screen->availableGeometry() : QRect();
}

void FitFrameToScreen(QWidget* frame)
{
    if (!frame || frame->isMaximized() || frame->isMinimized() || frame->isFullScreen()) return;
    const QRect area = FrameFitArea(frame);
    if (area.isEmpty()) return;
    QRect outer = OuterRect(frame);
    if (outer.width() > area.width() || outer.height() > area.height()) {
        // The decorations stay; the client part gives up the excess, down to
        // what its layout needs. An oversized window keeps the place it was
        // given inside the area (a module window larger than the main
        // window starts 6 pixels from the edge it passes): it shrinks to
        // the room from there, and moves only when its layout needs more.
        const QSize decorations = outer.size() - frame->size();
        const QPoint offset = outer.topLeft() - area.topLeft();
        const QSize room(outer.width() > area.width() ? area.width() - qBound(0, offset.x(), area.width()) : outer.width(),
                         outer.height() > area.height() ? area.height() - qBound(0, offset.y(), area.height()) : outer.height());
        const QSize client = outer.size().boundedTo(room) - decorations;
        frame->resize(client.expandedTo(frame->minimumSizeHint()).expandedTo(frame->minimumSize()));
        outer = OuterRect(frame);
    }
    QPoint at = outer.topLeft();
    if (outer.right() > area.right()) at.rx() -= outer.right() - area.right();
    if (outer.bottom() > area.bottom()) at.ry() -= outer.bottom() - area.bottom();
    at.rx() = qMax(at.x(), area.left());
    at.ry() = qMax(at.y(), area.top());
    if (at != outer.topLeft()) frame->move(at);
}
