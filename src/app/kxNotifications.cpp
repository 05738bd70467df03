/*
 * Keeps pending notifications in memory, reminds the user of them at intervals and looks for
 * overdue CRM activities in the background. A tick of the CRM timer has the runner start a worker
 * thread, which opens its own connection, calls the installed query and posts the result to the
 * runner's thread. There CRMCheckDone passes it to AddNotification, the same way in that reminders
 * use. The worker's own code does not touch the list, the pending flag or the timers. The query
 * has to be installed before a check can start.
 */
#include "app/kxNotifications.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include <QCoreApplication>
#include <QTimer>

#include <atomic>
#include <thread>

namespace app {

// ------------------------------------------------------------ TdcNotifications

void TdcNotifications::DefineFields()
{
    const auto decorate = [](TField* field, const QString& label, int width) {
        field->SetDisplayLabel(label);
        if (width > 0) field->SetDisplayWidth(width);
    };
    decorate(AddDateTimeField(QStringLiteral("Date")), QStringLiteral("Fecha"), 20);
    decorate(AddStringField(QStringLiteral("Title"), 50), QStringLiteral("Tipo"), 10);
    decorate(AddStringField(QStringLiteral("Text"), 100), QStringLiteral("Notificación"), 50);
    decorate(AddIntegerField(QStringLiteral("Company")), QStringLiteral("Empresa"), 0);
    decorate(AddStringField(QStringLiteral("Module"), 50), QStringLiteral("Módulo"), 10);
}

// Field positions are looked up once and then index the values of each row, so the current record
// is not moved. Company 0 in the call matches rows of any company.
bool TdcNotifications::Exists(const QString& title, const QString& text, int company) const
{
    TkxMemoryDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return false;
    const QList<TField*>& fields = ds->Fields();
    const int titleAt = fields.indexOf(ds->FieldByName(QStringLiteral("Title")));
    const int textAt = fields.indexOf(ds->FieldByName(QStringLiteral("Text")));
    const int companyAt = fields.indexOf(ds->FieldByName(QStringLiteral("Company")));
    for (int i = 0; i < ds->RecordCount(); ++i) {
        const TRowValues& row = ds->RecordValues(i);
        if (row[size_t(titleAt)].ToString().compare(title, Qt::CaseInsensitive) != 0) continue;
        if (row[size_t(textAt)].ToString().compare(text, Qt::CaseInsensitive) != 0) continue;
        if (company != 0 && row[size_t(companyAt)].ToInt() != company) continue;
        return true;
    }
    return false;
}

void TdcNotifications::Clear()
{
    TkxMemoryDataSet* ds = DataSet();
    if (!ds || !ds->Active()) return;
    ds->DisableControls();
    try {
        // An edit in progress is dropped before rows are deleted. The catch below keeps
        // DisableControls and EnableControls paired when a step throws.
        ds->Cancel();
        while (!ds->IsEmpty()) {
            ds->First();
            ds->Delete();
        }
    } catch (...) {
        ds->EnableControls();
        throw;
    }
    ds->EnableControls();
}

void TdcNotifications::Add(const QDateTime& date, const QString& title, const QString& text, int company,
                           const QString& module)
{
    TkxMemoryDataSet* ds = DataSet();
    if (!ds) return;
    if (!ds->Active()) ds->Open();
    ds->Append();
    ds->FieldByName(QStringLiteral("Date"))->SetAsDateTime(date);
    ds->FieldByName(QStringLiteral("Title"))->SetAsString(title);
    ds->FieldByName(QStringLiteral("Text"))->SetAsString(text);
    ds->FieldByName(QStringLiteral("Company"))->SetAsInteger(company);
    ds->FieldByName(QStringLiteral("Module"))->SetAsString(module);
    ds->Post();
}

// ------------------------------------------------------------ CRM check

namespace {

// A function-local static is built on first use, so a library may install its query even during
// static initialisation.
TCRMOverdueActivitiesQuery& InstalledQuery()
{
    static TCRMOverdueActivitiesQuery query;
    return query;
}

// The settings a worker's connection is made from (copied on the calling
// thread: the worker touches nothing of the caller's).
struct TConnectionCopy {
    TkxBackend Backend;
    QString Server, UserName, Database, Schema, SslMode, SslRootCert, Password;
    int Port, ConnectTimeout;
};

} // namespace

void SetCRMOverdueActivitiesQuery(TCRMOverdueActivitiesQuery query)
{
    InstalledQuery() = std::move(query);
}

const TCRMOverdueActivitiesQuery& CRMOverdueActivitiesQuery()
{
    return InstalledQuery();
}

struct TCRMCheckRunner::Private {
    std::thread worker;
    // Set by Start, cleared when the result has been handed over on the
    // owner's thread: a check is running until then.
    bool running = false;
};

TCRMCheckRunner::TCRMCheckRunner(QObject* owner) : QObject(owner), d(std::make_unique<Private>()) {}

// The worker uses this object to post its result, so it must end before the members go; destroying
// a joinable std::thread would also terminate the program.
TCRMCheckRunner::~TCRMCheckRunner()
{
    // The result of a check still running is dropped with the runner.
    if (d->worker.joinable()) d->worker.join();
}

bool TCRMCheckRunner::Running() const
{
    return d->running;
}

// Call it on the runner's own thread. Joining only ends the worker; its result is still a queued
// event, so that event is delivered here, which clears running and calls OnDone before the return.
void TCRMCheckRunner::Wait()
{
    if (d->worker.joinable()) d->worker.join();
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

bool TCRMCheckRunner::Start(const TkxConnection& settingsOf, const QString& password, const QString& salesperson)
{
    if (d->running) return false;
    const TCRMOverdueActivitiesQuery query = CRMOverdueActivitiesQuery();
    if (!query) return false;
    // Assigning to a std::thread that is still joinable terminates the program, so even a finished
    // worker has to be joined first.
    if (d->worker.joinable()) d->worker.join(); // the last one has ended: its result came
    // Filled by position, so the order must follow the fields of TConnectionCopy. Most are
    // strings, and a swapped pair would still compile.
    const TConnectionCopy c{settingsOf.Backend(),  settingsOf.Server(),  settingsOf.UserName(),
                            settingsOf.GetDatabase(), settingsOf.Schema(), settingsOf.SslMode(),
                            settingsOf.SslRootCert(), password,            settingsOf.Port(),
                            settingsOf.ConnectTimeout()};
    d->running = true;
    // Settings, query and salesperson are captured by value, so a query installed later does not
    // affect this check.
    d->worker = std::thread([this, c, query, salesperson] {
        TCRMCheckResult result;
        try {
            TkxConnection connection;
            connection.SetBackend(c.Backend);
            connection.SetServer(c.Server);
            connection.SetPort(c.Port);
            connection.SetUserName(c.UserName);
            connection.SetDatabase(c.Database);
            connection.SetSchema(c.Schema);
            connection.SetConnectTimeout(c.ConnectTimeout);
            connection.SetSslMode(c.SslMode);
            connection.SetSslRootCert(c.SslRootCert);
            connection.OnWillConnect = [pw = c.Password](QString& password) { password = pw; };
            connection.Open();
            result = query(connection, salesperson);
        } catch (const EkxBase& e) {
            // An exception leaving a thread function ends the program, so each catch turns it into
            // a result of kind 2, shown later as an error notification.
            result = TCRMCheckResult{2, {}, e.Message()};
        } catch (const std::exception& e) {
            result = TCRMCheckResult{2, {}, QString::fromLocal8Bit(e.what())};
        } catch (...) {
            result = TCRMCheckResult{2, {}, QStringLiteral("Error desconocido")};
        }
        // Handed over on the runner's thread; dropped when the runner is gone.
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // Cleared before OnDone, so that the handler may itself start the next check.
                d->running = false;
                if (OnDone) OnDone(result);
            },
            Qt::QueuedConnection);
    });
    return true;
}

// ------------------------------------------------------------ TkxNotifier

TkxNotifier::TkxNotifier(QObject* owner)
    : QObject(owner), m_timer(new QTimer(this)), m_crmTimer(new QTimer(this)), m_crm(new TCRMCheckRunner(this))
{
    m_notifications = CreateMemoryDataComponent<TdcNotifications>(this, QStringLiteral("Notifications"));
    m_timer->setInterval(kFirstReminderInterval);
    connect(m_timer, &QTimer::timeout, this, [this] { NotificationTimerTick(); });
    connect(m_crmTimer, &QTimer::timeout, this, [this] { CRMTimerTick(); });
    m_crm->OnDone = [this](const TCRMCheckResult& result) { CRMCheckDone(result); };
}

// A check still running is waited for afterwards, when QObject deletes the runner as a child.
TkxNotifier::~TkxNotifier()
{
    m_timer->stop();
    m_crmTimer->stop();
}

TdcNotifications* TkxNotifier::Notifications() const
{
    return m_notifications;
}

void TkxNotifier::AddNotification(const QString& title, const QString& text, bool store, bool force,
                                  const QString& moduleClass, int company)
{
    // The same notification is not stored or shown twice.
    if (m_pending && !force && store && m_notifications->Exists(title, text, company)) return;
    if (OnTrayHint) OnTrayHint(text);
    SetNotificationsPending(true);
    if (OnShowBalloon) OnShowBalloon(title, text, kBalloonTimeout);
    if (store) m_notifications->Add(QDateTime::currentDateTime(), title, text, company, moduleClass);
}

void TkxNotifier::SetNotificationsPending(bool on)
{
    if (on) {
        // Started only on the change to pending, because start on a running timer begins the
        // interval again. With reminders due every two hours, a second notification after 1 h 50
        // min leaves the next reminder 10 minutes away.
        if (!m_pending) m_timer->start();
        m_pending = true;
        if (OnTrayVisible) OnTrayVisible(true);
        if (OnStatusText) OnStatusText(kNotificationPendingText);
    } else {
        m_pending = false;
        m_notifications->Clear();
        m_timer->stop();
        if (OnTrayVisible) OnTrayVisible(false);
        if (OnStatusText) OnStatusText(QString());
    }
}

void TkxNotifier::StartNotificationTimer()
{
    if (m_timerStarted) return;
    m_timerStarted = true;
    m_timer->start();
}

void TkxNotifier::NotificationTimerTick()
{
    if (m_timerTag == 0) {
        // The first tick only sets the reminders' interval. A notification
        // that came before it keeps the timer running, so that its
        // reminders follow.
        m_timerTag = 1;
        // Changing the interval of a running timer restarts its count, so a notification pending
        // at this tick is first reminded of two hours from now.
        m_timer->setInterval(kReminderInterval);
        if (!m_pending) m_timer->stop();
        return;
    }
    // Not stored, so a reminder adds no row to the list.
    if (m_pending) AddNotification(QString(), kNotificationReminderText, false, true, QString(), 0);
}

void TkxNotifier::StartCRMTimer(const QString& salesperson)
{
    m_salesperson = salesperson.trimmed();
    if (m_salesperson.isEmpty()) {
        m_crmTimer->stop();
        return;
    }
    // Set back to 1 so that a newly given salesperson is first checked after 10 seconds, even if
    // the timer was already on the longer interval.
    m_crmTag = 1;
    m_crmTimer->setInterval(kFirstCRMInterval);
    m_crmTimer->start();
}

void TkxNotifier::CRMTimerTick()
{
    // The return value is not needed: a tick that finds a check running is skipped, and the next
    // tick tries again. Ticks come 10, 310 and 610 seconds after the start.
    StartCRMCheck();
    if (m_crmTag == 1) {
        m_crmTimer->setInterval(kCRMInterval);
        m_crmTag = 2;
    }
}

bool TkxNotifier::StartCRMCheck()
{
    TkxConnection* shared = MainConnection();
    if (!shared) return false;
    // A check still running is not joined by another one.
    return m_crm->Start(*shared, DBPassword(), m_salesperson);
}

void TkxNotifier::CRMCheckDone(const TCRMCheckResult& result)
{
    if (result.Kind == 1) {
        // The company is named unless the open one is the only one reported. With company 3 open,
        // a result of 3 alone has no suffix, while 3 and 5 give two notifications, each with its
        // number. Since they are stored without force, later checks do not repeat them while they
        // are pending.
        const bool onlyTheOpenCompany = result.Companies.size() == 1 && result.Companies.first() == CurrentCompany();
        for (int company : result.Companies) {
            const QString suffix =
                onlyTheOpenCompany ? QString() : QStringLiteral(" en Empresa: ") + QString::number(company);
            AddNotification(QStringLiteral("CRM"), kCRMPendingText + suffix, true, false, QStringLiteral("TqzCRM020"),
                            company);
        }
    } else if (result.Kind == 2) {
        AddNotification(QStringLiteral("Error"), result.Error, true, false, QString(), 0);
    }
}

} // namespace app
