// The notifications of the main window: the in-memory list of pending
// notifications (TdcNotifications), the notifier that keeps the pending
// state, the reminder timer and the tray balloon requests (TkxNotifier),
// and the periodic check for overdue CRM activities of a salesperson, run
// on a connection of its own in a worker thread, one check at a time.
//
// The notifier holds no window: the main window gives it the hooks that
// show a balloon, show or hide the tray icon and write the status panel.
#pragma once

#include "framework/data/kxMemData.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QTimer;
class TkxConnection;

namespace app {

// The list of notifications: not stored in the database; the rows live
// until the list is cleared or the program ends.
class TdcNotifications : public TkxMemoryDataComponent {
public:
    using TkxMemoryDataComponent::TkxMemoryDataComponent;

    // False when the list is not open; else true when a row has the same
    // Title and Text (both without regard to case) and, when company is not
    // 0, the same Company.
    bool Exists(const QString& title, const QString& text, int company) const;
    // Empties the list.
    void Clear();
    // Opens the list when needed and appends a row.
    void Add(const QDateTime& date, const QString& title, const QString& text, int company, const QString& module);

protected:
    void DefineFields() override;
};

// ------------------------------------------------------------ CRM check

// What a check for overdue CRM activities reports: kind 1 activities
// pending (Companies lists the companies that have them), 2 an error
// (Error), anything else nothing to report.
struct TCRMCheckResult {
    int Kind = 0;
    QList<int> Companies;
    QString Error;
};

// The query of the CRM area: the overdue activities of a salesperson, read
// on the connection given (the worker's own). The CRM library installs it;
// without one no check runs.
using TCRMOverdueActivitiesQuery = std::function<TCRMCheckResult(TkxConnection&, const QString& salesperson)>;
void SetCRMOverdueActivitiesQuery(TCRMOverdueActivitiesQuery query);
const TCRMOverdueActivitiesQuery& CRMOverdueActivitiesQuery();

// Runs the check in a worker thread on a connection of its own, made from
// the settings of a given connection and the database password; the result
// reaches OnDone on the thread that owns the runner. One check at a time:
// Start refuses while a check runs. Destroying the runner waits for a
// running check and drops its result.
class TCRMCheckRunner : public QObject {
public:
    explicit TCRMCheckRunner(QObject* owner = nullptr);
    ~TCRMCheckRunner() override;

    // False (and nothing started) while a check runs or without a query.
    bool Start(const TkxConnection& settingsOf, const QString& password, const QString& salesperson);
    bool Running() const;
    // Waits until no check runs (tests, shutdown).
    void Wait();

    std::function<void(const TCRMCheckResult&)> OnDone;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// ------------------------------------------------------------ notifier

// Texts the notifier shows.
inline const QString kNotificationPendingText = QStringLiteral("Notificación Pdte.");
inline const QString kNotificationReminderText = QStringLiteral("Tiene Notificaciones Pendientes");
inline const QString kCRMPendingText = QStringLiteral("Hay Actividades Pendientes");

class TkxNotifier : public QObject {
public:
    // Intervals of the reminder timer (first tick, then every two hours) and
    // of the CRM timer (first tick, then every five minutes), in ms.
    static constexpr int kFirstReminderInterval = 5000;
    static constexpr int kReminderInterval = 7200000;
    static constexpr int kFirstCRMInterval = 10000;
    static constexpr int kCRMInterval = 300000;
    // Milliseconds a balloon stays.
    static constexpr int kBalloonTimeout = 10000;

    explicit TkxNotifier(QObject* owner = nullptr);
    ~TkxNotifier() override;

    // The window's side: a balloon (title, text, time-out in ms), the tray
    // icon shown or hidden with its hint, the text of status panel 2.
    std::function<void(const QString& title, const QString& text, int timeout)> OnShowBalloon;
    std::function<void(bool visible)> OnTrayVisible;
    std::function<void(const QString& hint)> OnTrayHint;
    std::function<void(const QString& text)> OnStatusText;

    TdcNotifications* Notifications() const;
    bool NotificationsPending() const { return m_pending; }
    QTimer* NotificationTimer() const { return m_timer; }
    QTimer* CRMTimer() const { return m_crmTimer; }
    // 0 before the first tick of the reminder timer, 1 after it.
    int NotificationTimerTag() const { return m_timerTag; }
    // 1 before the first tick of the CRM timer, 2 after it.
    int CRMTimerTag() const { return m_crmTag; }

    // Shows a notification and, when store, keeps it in the list. The same
    // stored notification is not shown or kept twice while notifications
    // are pending, unless force.
    void AddNotification(const QString& title, const QString& text, bool store, bool force, const QString& moduleClass,
                         int company);
    // On: pending, tray icon shown, status panel 2 "Notificación Pdte.",
    // the reminder timer running. Off: the list emptied, the timer stopped,
    // the tray icon hidden, the panel cleared.
    void SetNotificationsPending(bool on);
    // Enables the reminder timer for the first time (the main menu's first
    // showing after the start); later calls do nothing.
    void StartNotificationTimer();
    // The reminder timer's tick. The first one sets the later interval and
    // stops the timer unless notifications are already pending (then the
    // reminders go on); the later ones remind of pending notifications.
    void NotificationTimerTick();

    // The CRM check: the timer runs for a salesperson (code not blank),
    // first after 10 s then every 5 minutes; each tick starts a check unless
    // one still runs.
    void StartCRMTimer(const QString& salesperson);
    void CRMTimerTick();
    // Starts a check on a connection made like the program's shared one;
    // false when none starts (one runs, no query, no shared connection).
    bool StartCRMCheck();
    // The result of a check, on the main thread.
    void CRMCheckDone(const TCRMCheckResult& result);
    TCRMCheckRunner* CRMRunner() const { return m_crm; }

private:
    TdcNotifications* m_notifications = nullptr;
    QTimer* m_timer;
    QTimer* m_crmTimer;
    TCRMCheckRunner* m_crm;
    QString m_salesperson;
    int m_timerTag = 0;
    int m_crmTag = 1;
    bool m_pending = false;
    bool m_timerStarted = false;
};

} // namespace app
