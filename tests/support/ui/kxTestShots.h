// Checks on a window's screenshot: where a control lies in it and whether
// text is drawn inside it.
#pragma once

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <initializer_list>

// A child control's rectangle in the coordinates of one of its ancestors.
inline QRect KxRectIn(const QWidget* child, const QWidget* ancestor)
{
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

// How many pixels of the shot inside area match, keeping margin pixels
// off its edges; area in widget coordinates.
template <class Match>
int KxCountPixels(const QImage& shot, const QRect& area, Match match, int margin = 3)
{
    const double dpr = shot.devicePixelRatio();
    const QRect inner = area.adjusted(margin, margin, -margin, -margin);
    int count = 0;
    for (int y = int(inner.top() * dpr); y <= int(inner.bottom() * dpr) && y < shot.height(); ++y)
        for (int x = int(inner.left() * dpr); x <= int(inner.right() * dpr) && x < shot.width(); ++x)
            count += match(shot.pixel(x, y)) ? 1 : 0;
    return count;
}

// How many dark pixels (text, lines) the shot holds inside area.
inline int KxDarkPixels(const QImage& shot, const QRect& area, int margin = 3)
{
    return KxCountPixels(shot, area, [](QRgb p) { return qGray(p) < 100; }, margin);
}

// What is wrong with how the controls show in the shot of window: each one
// hidden, not whole inside the window or, with textDrawn, without dark
// pixels (its text); empty when all is well.
inline QString KxControlsShownProblems(const QImage& shot, const QWidget* window,
                                       std::initializer_list<const QWidget*> controls, bool textDrawn = true)
{
    QString problems;
    for (const QWidget* w : controls) {
        const QRect r = KxRectIn(w, window);
        if (!w->isVisible()) problems += w->objectName() + QStringLiteral(" hidden; ");
        else if (!window->rect().contains(r)) problems += w->objectName() + QStringLiteral(" not whole inside; ");
        else if (textDrawn && KxDarkPixels(shot, r) <= 10) problems += w->objectName() + QStringLiteral(" without text; ");
    }
    return problems;
}
