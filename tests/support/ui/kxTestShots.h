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
// and lines on any ground, white text on a highlighted cell too.
inline int KxInkPixels(const QImage& shot, const QRect& area, int margin = 3)
{
    QHash<QRgb, int> colours;
    KxCountPixels(shot, area, [&](QRgb p) { return ++colours[p] > 0; }, margin);
    QRgb ground = 0;
    int most = 0;
    for (auto it = colours.cbegin(); it != colours.cend(); ++it)
        if (it.value() > most) most = it.value(), ground = it.key();
    return KxCountPixels(shot, area, [&](QRgb p) { return std::abs(qGray(p) - qGray(ground)) > 90; }, margin);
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
// holds it (the window's own rectangle among them), each one-line label
// whose text is wider than the label, and each one-line edit or combo box
// whose text is wider than its text area. Controls inside a list, a grid or
// a scrolled area are left out (they scroll). Empty when all is well.
inline QString KxCutControlsProblems(const QWidget* window)
{
    QString problems;
    const auto name = [](const QWidget* w, const QString& text) {
        return (w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName()) +
               QStringLiteral(" \"") + text + u'"';
    };
    const auto advance = [](const QWidget* w, const QString& text) { return w->fontMetrics().horizontalAdvance(text); };
    for (const QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisible() || w->isWindow()) continue;
        // The part of the window that the widgets holding w leave visible.
        QRect visible = window->rect();
        bool scrolled = false;
        for (const QWidget* a = w->parentWidget(); a && a != window; a = a->parentWidget()) {
            if (auto* area = qobject_cast<const QAbstractScrollArea*>(a); area && area->viewport()->isAncestorOf(w))
                scrolled = true;
            visible &= KxRectIn(a, window);
        }
        if (scrolled) continue;
        const QRect r = KxRectIn(w, window);
        QString text;
        int room = -1;
        if (auto* label = qobject_cast<const QLabel*>(w); label && !label->wordWrap() && label->textFormat() != Qt::RichText &&
                                                          !label->text().contains(u'\n')) {
            text = label->text();
            if (label->buddy()) text.remove(u'&');
            room = label->contentsRect().width() - 2 * label->margin() - std::max(0, label->indent());
        } else if (auto* edit = qobject_cast<const QLineEdit*>(w); edit && edit->echoMode() == QLineEdit::Normal) {
            text = edit->text();
            const int frame = edit->hasFrame() ? edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit) : 0;
            room = edit->width() - 2 * frame - 4 - edit->textMargins().left() - edit->textMargins().right();
        } else if (auto* combo = qobject_cast<const QComboBox*>(w); combo && !combo->isEditable()) {
            text = combo->currentText();
            QStyleOptionComboBox option;
            option.initFrom(combo);
            option.editable = false;
            room = combo->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, combo).width();
        }
        if (!visible.contains(r)) problems += name(w, text) + QStringLiteral(" not whole inside; ");
        else if (room >= 0 && !text.isEmpty() && advance(w, text) > room)
            problems += name(w, text) + QStringLiteral(" cut (%1 of %2 px); ").arg(room).arg(advance(w, text));
    }
    return problems;
}
