// The SQL trace of the database unit: the statements and their times, shown
// in the SQL monitor while it is on.
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

// The SQL trace: when active, every statement's text and time reach the
// monitor. Off, it costs one Boolean test per statement.
class TkxTrace : public QObject {
public:
    explicit TkxTrace(QObject* owner = nullptr) : QObject(owner) {}
    bool Active() const { return m_active; }
    void SetActive(bool active);
    void Add(const QString& line);
    void ShowMonitor();
    // The monitor window (made by the windows library): it receives the lines.
    struct Monitor {
        virtual ~Monitor() = default;
        virtual void AddLine(const QString& line) = 0;
        virtual void Show() = 0;
    };
    // Creates the monitor when the trace is switched on; unset: lines are dropped.
    static std::function<Monitor*(TkxTrace*)>& MonitorFactory();
    // Called by the monitor when it is closed by the user.
    void MonitorClosed();

private:
    bool m_active = false;
    std::unique_ptr<Monitor> m_monitor;
};
TkxTrace& SQLTrace();
