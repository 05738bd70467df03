#include "framework/data/kxDBTrace.h"

#include <QCoreApplication>
#include <QThread>

std::function<TkxTrace::Monitor*(TkxTrace*)>& TkxTrace::MonitorFactory()
{
    static std::function<Monitor*(TkxTrace*)> factory;
    return factory;
}

void TkxTrace::SetActive(bool active)
{
    if (active == m_active) return;
    if (active) {
        if (MonitorFactory()) m_monitor.reset(MonitorFactory()(this));
    } else {
        // The monitor lets go of its window (which frees itself later).
        m_monitor.reset();
    }
    m_active = active;
}

void TkxTrace::Add(const QString& line)
{
    // The monitor is a window: a line traced by a worker thread (a check
    // running on a connection of its own) reaches it on the program's thread.
    QCoreApplication* app = QCoreApplication::instance();
    if (app && QThread::currentThread() != app->thread()) {
        QMetaObject::invokeMethod(app, [line] { SQLTrace().Add(line); }, Qt::QueuedConnection);
        return;
    }
    if (m_monitor) m_monitor->AddLine(line);
}

void TkxTrace::ShowMonitor()
{
    if (m_active && m_monitor) m_monitor->Show();
}

void TkxTrace::MonitorClosed()
{
    SetActive(false);
}

TkxTrace& SQLTrace()
{
    static TkxTrace trace;
    return trace;
}
