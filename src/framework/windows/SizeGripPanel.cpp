/*
 * Draws the grip and runs two kinds of drag, resizing and moving. A left press records the pointer
 * and the geometry and picks at most one of the two modes; each move applies the whole distance
 * since the press, and the release ends the mode in Finish. Presses that start neither go to the
 * base class.
 */
#include "framework/windows/SizeGripPanel.h"

#include <QLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOptionSizeGrip>

TSizeGripPanel::TSizeGripPanel(QWidget* owner) : QFrame(owner)
{
    setFrameShape(QFrame::NoFrame);
    setAutoFillBackground(true);
}

TSizeGripPanel::~TSizeGripPanel() = default;

void TSizeGripPanel::SetShowGrip(bool show)
{
    if (m_showGrip == show) return;
    m_showGrip = show;
    update();
}

void TSizeGripPanel::SetColoredGrip(bool colored)
{
    if (m_coloredGrip == colored) return;
    m_coloredGrip = colored;
    update();
}

QRect TSizeGripPanel::GripRect() const
{
    const QRect r = contentsRect();
    // The + 1 is needed because QRect's right and bottom are the last pixels inside: in a contents
    // width of 100, right is 99 and the grip covers 85 to 99.
    return QRect(r.right() - GripSize + 1, r.bottom() - GripSize + 1, GripSize, GripSize);
}

bool TSizeGripPanel::Aligned() const
{
    const QWidget* parent = parentWidget();
    return parent && parent->layout() && parent->layout()->indexOf(const_cast<TSizeGripPanel*>(this)) >= 0;
}

void TSizeGripPanel::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_showGrip) return;
    QPainter p(this);
    const QRect g = GripRect();
    if (m_coloredGrip) {
        // Six diagonals from the lower left to the upper right, each one pixel
        // further right and down, white and grey in turn.
        for (int i = 0; i < 6; ++i) {
            p.setPen(i % 2 == 0 ? QColor(Qt::white) : QColor(Qt::gray));
            // The offsets come out as 3, 4, 7, 8, 11 and 12: three white lines, each with a grey
            // one beside it.
            const int offset = 3 + i * 2 + (i % 2 == 0 ? 0 : -1);
            p.drawLine(g.left() + offset, g.bottom(), g.right(), g.top() + offset);
        }
    } else {
        QStyleOptionSizeGrip option;
        option.initFrom(this);
        option.rect = g;
        option.corner = Qt::BottomRightCorner;
        style()->drawControl(QStyle::CE_SizeGrip, &option, &p, this);
    }
}

void TSizeGripPanel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        // Global coordinates are used because the panel itself moves during a drag, which would
        // shift local ones.
        m_pressGlobal = event->globalPosition().toPoint();
        m_pressGeometry = geometry();
        // Tested before the move, so a panel placed by a layout can still be resized by its grip.
        if (m_showGrip && GripRect().contains(event->position().toPoint())) {
            m_resizing = true;
            return;
        }
        if (!Aligned()) {
            m_moving = true;
            return;
        }
    }
    QFrame::mousePressEvent(event);
}

void TSizeGripPanel::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint delta = event->globalPosition().toPoint() - m_pressGlobal;
    if (m_resizing) {
        // Never smaller than the grip: a panel 120 wide dragged 110 to the left stops at 15, not
        // 10.
        resize(std::max(GripSize, m_pressGeometry.width() + delta.x()),
               std::max(GripSize, m_pressGeometry.height() + delta.y()));
        if (parentWidget() && parentWidget()->layout()) parentWidget()->layout()->invalidate();
        if (OnSize) OnSize();
        return;
    }
    if (m_moving) {
        move(m_pressGeometry.topLeft() + delta);
        if (OnMove) OnMove();
        return;
    }
    QFrame::mouseMoveEvent(event);
}

void TSizeGripPanel::mouseReleaseEvent(QMouseEvent* event)
{
    if (m_resizing || m_moving) {
        Finish();
        return;
    }
    QFrame::mouseReleaseEvent(event);
}

void TSizeGripPanel::Finish()
{
    m_resizing = false;
    m_moving = false;
    // The top is restored only here, so during the drag the panel follows the pointer vertically
    // too; the new x is kept.
    if (FreezeTop) move(x(), FreezeTopAt);
}
