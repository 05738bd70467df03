/*
 * Builds Qt key events and sends them synchronously to this application's focused widget; with no
 * such widget nothing is sent. Send looks up the focus anew for each event, so when a press moves
 * the focus, its release goes to the newly focused widget.
 */
#include "framework/windows/kxUtilsGui.h"

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>

namespace {

void Send(QEvent::Type type, int key, Qt::KeyboardModifiers modifiers)
{
    QWidget* target = QApplication::focusWidget();
    if (!target) return;
    // Navigation and editing keys are keypad keys of the extended block.
    switch (key) {
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_End:
    case Qt::Key_Home:
    case Qt::Key_Left:
    case Qt::Key_Up:
    case Qt::Key_Right:
    case Qt::Key_Down:
    case Qt::Key_Insert:
    case Qt::Key_Delete: modifiers |= Qt::KeypadModifier; break;
    default: break;
    }
    // Printable keys carry their character, as a real key press does.
    QString text;
    // Key_A gives the text "a", or "A" with Shift.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) {
        const QChar c(key);
        text = modifiers & Qt::ShiftModifier ? QString(c.toUpper()) : QString(c.toLower());
    }
    QKeyEvent event(type, key, modifiers, text);
    QApplication::sendEvent(target, &event);
}

} // namespace

void SimulateKey(int key, bool keepDown, Qt::KeyboardModifiers modifiers)
{
    Send(QEvent::KeyPress, key, modifiers);
    if (!keepDown) Send(QEvent::KeyRelease, key, modifiers);
}

void ReleaseKey(int key, Qt::KeyboardModifiers modifiers)
{
    Send(QEvent::KeyRelease, key, modifiers);
}

void SendShiftTab()
{
    // Qt reports Shift+Tab as Key_Backtab, so that key is sent, wrapped in the press and release
    // of Shift.
    Send(QEvent::KeyPress, Qt::Key_Shift, Qt::ShiftModifier);
    Send(QEvent::KeyPress, Qt::Key_Backtab, Qt::ShiftModifier);
    Send(QEvent::KeyRelease, Qt::Key_Backtab, Qt::ShiftModifier);
    Send(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
}
