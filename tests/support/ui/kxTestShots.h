// Checks on a window's screenshot: where a control lies in it and whether
// text is drawn inside it.
#pragma once

#include <QImage>
#include <QRect>
#include <QWidget>

// A child control's rectangle in the coordinates of one of its ancestors.
inline QRect KxRectIn(const QWidget* child, const QWidget* ancestor)
{
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

// How many dark pixels (text, lines) the shot holds inside area, keeping
// margin pixels off its edges; area in widget coordinates.
inline int KxDarkPixels(const QImage& shot, const QRect& area, int margin = 3)
{
    const double dpr = shot.devicePixelRatio();
    const QRect inner = area.adjusted(margin, margin, -margin, -margin);
    int dark = 0;
    for (int y = int(inner.top() * dpr); y <= int(inner.bottom() * dpr) && y < shot.height(); ++y)
        for (int x = int(inner.left() * dpr); x <= int(inner.right() * dpr) && x < shot.width(); ++x)
            dark += qGray(shot.pixel(x, y)) < 100 ? 1 : 0;
    return dark;
}
