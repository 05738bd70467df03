// Helpers of the data-control tests: keys sent where a user's keys would go
// (the open drop-down, else the focused widget), a keystroke language for
// tables of steps, and answering the next modal dialog.
#pragma once

#include <QApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <ostream>

namespace kxtest {

// Where the user's keys go now: the open popup's focus, else the focused widget.
inline QWidget* KeyTarget()
{
    if (QWidget* popup = QApplication::activePopupWidget()) {
        if (QWidget* f = popup->focusWidget()) return f;
        return popup;
    }
    return QApplication::focusWidget();
}

inline void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    QWidget* target = KeyTarget();
    if (!target) return;
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

inline void Type(const QString& text)
{
    for (QChar c : text) {
        QWidget* target = KeyTarget();
        if (!target) return;
        QTest::keyClick(target, c.toLatin1());
    }
}

// Keys written as text: plain characters are typed; {Enter}, {Down}, {Up},
// {Left}, {Right}, {Tab}, {F2}, {F3}, {Esc}, {PgUp}, {PgDn}, {Del},
// {Home}, {End}, {Ctrl+Enter}, {Alt+Down}, {Ctrl+Space}, {Ctrl+Down},
// {Ctrl+A} (select all, through the native editor) are keys; {KPDot} is the
// keypad's decimal key.
inline void Keys(const QString& script)
{
    static const QRegularExpression token(QStringLiteral("\\{([A-Za-z0-9+]+)\\}"));
    int pos = 0;
    auto it = token.globalMatch(script);
    const auto special = [](const QString& name) {
        Qt::KeyboardModifiers mods;
        QString k = name;
        if (k.startsWith(u"Ctrl+")) {
            mods |= Qt::ControlModifier;
            k = k.mid(5);
        }
        if (k.startsWith(u"Alt+")) {
            mods |= Qt::AltModifier;
            k = k.mid(4);
        }
        if (k.startsWith(u"Shift+")) {
            mods |= Qt::ShiftModifier;
            k = k.mid(6);
        }
        if (k == u"KPDot") {
            mods |= Qt::KeypadModifier;
            k = QStringLiteral("Period");
        }
        static const QHash<QString, int> keys{
            {"Enter", Qt::Key_Return}, {"Down", Qt::Key_Down},   {"Up", Qt::Key_Up},        {"Left", Qt::Key_Left},
            {"Right", Qt::Key_Right},  {"Tab", Qt::Key_Tab},     {"F2", Qt::Key_F2},        {"F3", Qt::Key_F3},
            {"Esc", Qt::Key_Escape},   {"PgUp", Qt::Key_PageUp}, {"PgDn", Qt::Key_PageDown}, {"Del", Qt::Key_Delete},
            {"Home", Qt::Key_Home},    {"End", Qt::Key_End},     {"Space", Qt::Key_Space},  {"A", Qt::Key_A},
            {"F8", Qt::Key_F8},        {"Backspace", Qt::Key_Backspace}, {"Period", Qt::Key_Period}};
        Key(keys.value(k, Qt::Key_unknown), mods);
        // A user types no faster than the window system answers (a list
        // that opened is shown before the next key).
        QCoreApplication::processEvents();
    };
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        Type(script.mid(pos, m.capturedStart() - pos));
        special(m.captured(1));
        pos = static_cast<int>(m.capturedEnd());
    }
    Type(script.mid(pos));
    QCoreApplication::processEvents();
}

// Runs answer on the next modal window as soon as it shows (a dialog's
// exec, a module window shown modally). The returned flag tells whether it
// ran; the watch ends after five seconds, or with context when given.
inline std::shared_ptr<bool> AnswerNextModal(std::function<void(QWidget*)> answer, QObject* context = nullptr)
{
    auto answered = std::make_shared<bool>(false);
    auto* timer = new QTimer(context);
    timer->setInterval(5);
    auto elapsed = std::make_shared<QElapsedTimer>();
    elapsed->start();
    QObject::connect(timer, &QTimer::timeout, [timer, answer, elapsed, answered] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->isVisible() && w->isModal()) modal = w;
        }
        if (modal || elapsed->elapsed() > 5000) {
            timer->stop();
            timer->deleteLater();
            if (modal) {
                *answered = true;
                answer(modal);
            }
        }
    });
    timer->start();
    return answered;
}

// Shows a window and waits until it is the active one (keys need it).
inline bool ShowActive(QWidget* w)
{
    w->show();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w);
}

} // namespace kxtest

// How failures print texts.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}
