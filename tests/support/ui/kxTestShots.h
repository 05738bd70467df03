// Checks on a window's screenshot: where a control lies in it and whether
// text is drawn inside it.
#pragma once

#include <QAbstractScrollArea>
#include <QComboBox>
#include <QFontMetrics>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRect>
#include <QString>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QWidget>

#include <cstdlib>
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

// How many pixels inside area stand out from its most common colour: text
// and lines on any ground, white text on a highlighted cell too (a light
// highlight lies some 90 grey levels under white, which antialiased text
// does not quite reach; the bands of a white to silver gradient lie closer).
inline int KxInkPixels(const QImage& shot, const QRect& area, int margin = 3)
{
    QHash<QRgb, int> colours;
    KxCountPixels(shot, area, [&](QRgb p) { return ++colours[p] > 0; }, margin);
    QRgb ground = 0;
    int most = 0;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (it.value() > most) most = it.value(), ground = it.key();
    return KxCountPixels(shot, area, [&](QRgb p) { return std::abs(qGray(p) - qGray(ground)) > 70; }, margin);
}

// What is wrong with how cells of a table show in the shot of window: each
// cell of the rows and columns given not whole inside the window or without
// ink (its text); empty when all is well.
inline QString KxCellsShownProblems(const QImage& shot, const QWidget* window, const QTableView* table,
                                    std::initializer_list<int> rows, std::initializer_list<int> columns)
{
    QString problems;
    const QRect viewport = KxRectIn(table->viewport(), window);
    for (int row : rows)
        for (int column : columns) {
            const QRect cell = table->visualRect(table->model()->index(row, column)).translated(viewport.topLeft());
            const QString name = QStringLiteral("cell %1,%2").arg(row).arg(column);
            if (!table->isVisible() || cell.isEmpty()) problems += name + QStringLiteral(" hidden; ");
            else if (!window->rect().contains(cell) || !viewport.contains(cell))
                problems += name + QStringLiteral(" not whole inside; ");
            else if (KxInkPixels(shot, cell, 1) <= 5) problems += name + QStringLiteral(" without text; ");
        }
    return problems;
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

// What of window is cut, read from the controls themselves (no shot): each
// visible control not whole inside the visible part of every widget that
// holds it (the window's own rectangle among them); each label, button,
// check box, one-line edit or combo box whose text is wider than the room
// it has (a wrapped label: taller); each title of a grid's column whose
// text does not fit its section; each cell of the rows in sight whose text
// is wider than its cell; the rows of a sheet of fields out of sight when
// it shows fewer than 8 of them, and each caption cut. Controls inside a scrolled area are read for their
// text only; those inside a list or a grid (its cell editor) are left out.
// The windows of a workspace (QMdiArea) are read each as a window, not
// whole inside the workspace among the problems. Empty when all is well.
QString KxCutControlsProblems(const QWidget* window);

// What is wrong with the data a window shows in its shot: each list, grid
// or tree whose model holds rows but that shows none of them whole, or
// whose first row in sight holds text that is not drawn; and each of texts
// (the data the test put in) that no control in sight shows: a label, an
// edit, a combo box, a cell of a row in sight, the value of a sheet's row.
// Empty when all is well.
QString KxDataShownProblems(const QImage& shot, const QWidget* window, const QStringList& texts = {});

// Both checks on one shot of window.
QString KxWindowShownProblems(const QImage& shot, const QWidget* window, const QStringList& texts = {});

// The picture of window, checked (KxWindowShownProblems): each problem
// fails the running test, naming the widget and the text cut.
QImage KxCheckedShot(const QWidget* window, const QStringList& texts = {});
// Checks window's picture as KxCheckedShot does and saves it as a PNG at
// file; whether it was saved.
bool KxSaveCheckedShot(const QWidget* window, const QString& file, const QStringList& texts = {});
