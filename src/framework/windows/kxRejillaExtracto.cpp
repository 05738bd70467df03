/*
 * Makes a grid read-only, colours it while it has the focus and offers key presses to a callback
 * before the grid handles them. The filter object is a child of the grid, so the grid deletes it.
 */
#include "framework/windows/kxRejillaExtracto.h"

#include "framework/windows/kxGrids.h"

#include <QChildEvent>
#include <QKeyEvent>

namespace {
// The grid's colour while it has the focus.
const QColor kRejillaEnfocada(255, 255, 196);
} // namespace

TkxRejillaExtracto::TkxRejillaExtracto(TkxDBGrid* grid, std::function<bool(QKeyEvent*)> tecla)
    : QObject(grid), m_grid(grid), m_tecla(std::move(tecla))
{
    grid->SetReadOnly(true);
    grid->SetOptions(grid->Options() & ~dgEditing);
    grid->viewport()->setCursor(Qt::PointingHandCursor);
    Color(grid->hasFocus());
    grid->installEventFilter(this);
    // Key presses go to the widget that has the focus, so those inside the grid are watched too;
    // children added to the grid later are caught by ChildAdded.
    for (QWidget* child : grid->findChildren<QWidget*>()) child->installEventFilter(this);
}

void TkxRejillaExtracto::Color(bool foco)
{
    QPalette p = m_grid->palette();
    p.setColor(QPalette::Base, foco ? kRejillaEnfocada : QColor(Qt::white));
    m_grid->setPalette(p);
    m_grid->CurrentRowColor = p.color(QPalette::Base);
    m_grid->viewport()->update();
}

bool TkxRejillaExtracto::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::ChildAdded)
        if (auto* child = qobject_cast<QWidget*>(static_cast<QChildEvent*>(event)->child())) child->installEventFilter(this);
    if (watched == m_grid && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
        Color(event->type() == QEvent::FocusIn);
    // True from the callback ends the key press here; otherwise it goes on to the watched widget.
    if (event->type() == QEvent::KeyPress && m_tecla && m_tecla(static_cast<QKeyEvent*>(event))) return true;
    return QObject::eventFilter(watched, event);
}
