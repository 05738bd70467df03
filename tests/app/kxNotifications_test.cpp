// The notifications without windows: the list and its look-up, the pending
// state and what the window is asked to show, the reminder timer (also
// when a notification comes before its first tick), the texts made from a
// CRM check's results, and the check itself: on a connection of its own in
// another thread, one at a time.
#include "app/kxNotifications.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBTrace.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <future>

using namespace app;

namespace {

// Tests TkxNotifier with recording callbacks in place of windows. The callbacks store balloons,
// tray state and panel text in the fixture, and Rows turns the notifier's list into strings to
// compare. Timer ticks are called directly, so intervals of minutes or hours are checked without
// waiting. The CRM tests install a query that runs in a worker thread, and call Wait before they
// read its results.
struct TBalloon {
    QString title, text;
    int timeout;
};

class Notifications : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved = Session();
        Session().CurrentCompany = 1;
        // The callbacks capture the fixture, which owns both the notifier and the recorded values,
        // so they stay valid as long as n does.
        n.OnShowBalloon = [this](const QString& title, const QString& text, int timeout) {
            balloons.push_back({title, text, timeout});
        };
        n.OnTrayVisible = [this](bool visible) { trayVisible = visible; };
        n.OnTrayHint = [this](const QString& hint) { trayHint = hint; };
        n.OnStatusText = [this](const QString& text) { panel2 = text; };
    }
    void TearDown() override
    {
        // A check may still be running if a test ended early. It has to finish before the query is
        // taken away and the session is restored.
        n.CRMRunner()->Wait();
        SetCRMOverdueActivitiesQuery({});
        SetMainConnection(nullptr);
        Session() = saved;
    }
    // The rows of the list as "Title|Text|Company|Module".
    QStringList Rows()
    {
        QStringList out;
        TDataSet* ds = n.Notifications()->DataSet();
        // The list is not open until something is added, so an inactive data set counts as no
        // rows.
        if (!ds->Active()) return out;
        for (ds->First(); !ds->Eof(); ds->Next())
            out << QStringList{ds->FieldByName(QStringLiteral("Title"))->AsString(),
                               ds->FieldByName(QStringLiteral("Text"))->AsString(),
                               QString::number(ds->FieldByName(QStringLiteral("Company"))->AsInteger()),
                               ds->FieldByName(QStringLiteral("Module"))->AsString()}
                       .join(u'|');
        return out;
    }

    TkxSession saved;
    TkxNotifier n;
    std::vector<TBalloon> balloons;
    bool trayVisible = false;
    QString trayHint, panel2;
};

TEST_F(Notifications, TheListsFieldsAreDeclaredWithTheirCaptions)
{
    TDataSet* ds = n.Notifications()->DataSet();
    // A width of -1 means that the display width is not checked for that field.
    const struct {
        const char* name;
        const char* label;
        int width;
    } fields[] = {{"Date", "Fecha", 20}, {"Title", "Tipo", 10}, {"Text", "Notificación", 50},
                  {"Company", "Empresa", -1}, {"Module", "Módulo", 10}};
    // Stops the test if the count differs, since the loop below indexes five fields.
    ASSERT_EQ(ds->Fields().size(), 5);
    for (int i = 0; i < 5; ++i) {
        TField* f = ds->Fields()[i];
        EXPECT_EQ(f->FieldName(), QString::fromLatin1(fields[i].name));
        EXPECT_EQ(f->DisplayLabel(), QString::fromUtf8(fields[i].label));
        if (fields[i].width > 0) {
            EXPECT_EQ(f->DisplayWidth(), fields[i].width) << fields[i].name;
        }
    }
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Title"))->Size(), 50);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Text"))->Size(), 100);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("Module"))->Size(), 50);
}

TEST_F(Notifications, ExistsComparesTitleAndTextWithoutCaseAndTheCompanyWhenGiven)
{
    TdcNotifications* list = n.Notifications();
    // Looking something up in a list that is not open yet must answer false, not throw.
    EXPECT_FALSE(list->Exists(QStringLiteral("CRM"), QStringLiteral("Hay"), 0)); // not open yet
    list->Add(QDateTime::currentDateTime(), QStringLiteral("CRM"), QStringLiteral("Hay Actividades"), 2,
              QStringLiteral("TqzCRM020"));
    // The row added is for company 2. Company 0 in the look-up matches any company, while 1 does
    // not match. Title and text are compared whole: "Hay" alone is not found, nor is the text with
    // a space at its end.
    const struct {
        const char* title;
        const char* text;
        int company;
        bool exists;
    } cases[] = {
        {"CRM", "Hay Actividades", 2, true},   {"crm", "HAY actividades", 2, true},
        {"CRM", "Hay Actividades", 0, true},   {"CRM", "Hay Actividades", 1, false},
        {"Error", "Hay Actividades", 0, false}, {"CRM", "Hay Actividades ", 0, false},
        {"CRM", "Hay", 0, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(list->Exists(QString::fromUtf8(c.title), QString::fromUtf8(c.text), c.company), c.exists)
            << c.title << "/" << c.text << "/" << c.company;
    list->Clear();
    EXPECT_FALSE(list->Exists(QStringLiteral("CRM"), QStringLiteral("Hay Actividades"), 0));
    EXPECT_TRUE(list->DataSet()->IsEmpty());
}

TEST_F(Notifications, ANotificationShowsABalloonMarksThePendingStateAndIsKeptOnce)
{
    // The calls in this test show what the two flags do: the first keeps the notification in the
    // list, and the second shows and keeps it even if an equal one is already there.
    n.AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false,
                      QStringLiteral("TqzCRM020"), 1);
    EXPECT_TRUE(n.NotificationsPending());
    EXPECT_TRUE(trayVisible);
    EXPECT_EQ(trayHint, QStringLiteral("Hay Actividades Pendientes"));
    EXPECT_EQ(panel2, QStringLiteral("Notificación Pdte."));
    // No one has called StartNotificationTimer here; the notification itself starts the reminders.
    EXPECT_TRUE(n.NotificationTimer()->isActive());
    ASSERT_EQ(balloons.size(), 1u);
    EXPECT_EQ(balloons[0].title, QStringLiteral("CRM"));
    EXPECT_EQ(balloons[0].text, QStringLiteral("Hay Actividades Pendientes"));
    // In milliseconds, so the balloon is asked to stay for 10 seconds.
    EXPECT_EQ(balloons[0].timeout, 10000);
    EXPECT_EQ(Rows(), QStringList{"CRM|Hay Actividades Pendientes|1|TqzCRM020"});

    // The same again while pending: neither a row nor a balloon.
    n.AddNotification(QStringLiteral("crm"), QStringLiteral("hay actividades pendientes"), true, false,
                      QStringLiteral("TqzCRM020"), 1);
    EXPECT_EQ(balloons.size(), 1u);
    EXPECT_EQ(Rows().size(), 1);
    // Forced, or another text: shown and kept.
    n.AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, true,
                      QStringLiteral("TqzCRM020"), 1);
    n.AddNotification(QStringLiteral("Error"), QStringLiteral("Sin conexión"), true, false, QString(), 0);
    // One balloon from the first call, none from the repeat, then one for the forced call and one
    // for the new text.
    EXPECT_EQ(balloons.size(), 3u);
    // The forced repeat does add a second, equal row, so the list can hold duplicates when asked
    // to.
    EXPECT_EQ(Rows().size(), 3);
    // Not stored: a balloon only.
    n.AddNotification(QStringLiteral("Aviso"), QStringLiteral("Sólo un globo"), false, false, QString(), 0);
    EXPECT_EQ(balloons.size(), 4u);
    EXPECT_EQ(Rows().size(), 3);

    // Switched off: the list emptied, the tray hidden, the panel cleared.
    n.SetNotificationsPending(false);
    EXPECT_FALSE(n.NotificationsPending());
    EXPECT_FALSE(trayVisible);
    EXPECT_TRUE(panel2.isEmpty());
    EXPECT_FALSE(n.NotificationTimer()->isActive());
    EXPECT_TRUE(Rows().isEmpty());
}

TEST_F(Notifications, TheFirstTickWithoutNotificationsStopsTheTimerAndSetsTheReminderInterval)
{
    n.StartNotificationTimer();
    EXPECT_TRUE(n.NotificationTimer()->isActive());
    // The first tick comes 5 seconds after the start; the interval set afterwards, 7200000 ms, is
    // two hours.
    EXPECT_EQ(n.NotificationTimer()->interval(), 5000);
    n.NotificationTimerTick();
    EXPECT_FALSE(n.NotificationTimer()->isActive());
    EXPECT_EQ(n.NotificationTimer()->interval(), 7200000);
    // The tag records that the first tick has passed, which is what tells it from later ones.
    EXPECT_EQ(n.NotificationTimerTag(), 1);
    EXPECT_TRUE(balloons.empty());
    // A later notification starts the reminders.
    n.AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false, QString(), 0);
    EXPECT_TRUE(n.NotificationTimer()->isActive());
    EXPECT_EQ(n.NotificationTimer()->interval(), 7200000);
    // The main menu showing again does not start the timer again.
    n.SetNotificationsPending(false);
    n.StartNotificationTimer();
    // Once the first tick has passed, StartNotificationTimer does nothing, so the short 5-second
    // interval is used only once.
    EXPECT_FALSE(n.NotificationTimer()->isActive());
}

TEST_F(Notifications, ANotificationBeforeTheFirstTickKeepsTheRemindersGoing)
{
    n.StartNotificationTimer();
    n.AddNotification(QStringLiteral("CRM"), QStringLiteral("Hay Actividades Pendientes"), true, false, QString(), 0);
    // This tick only switches to the long interval and shows nothing, so the one balloon so far is
    // that of the notification itself.
    n.NotificationTimerTick(); // the first tick, 5 s after the menu showed
    EXPECT_TRUE(n.NotificationTimer()->isActive());
    EXPECT_EQ(n.NotificationTimer()->interval(), 7200000);
    // Two hours later: a reminder balloon, and no row for it.
    n.NotificationTimerTick();
    // One balloon from AddNotification and one from the second tick.
    ASSERT_EQ(balloons.size(), 2u);
    EXPECT_EQ(balloons[1].title, QString());
    EXPECT_EQ(balloons[1].text, QStringLiteral("Tiene Notificaciones Pendientes"));
    // The reminder goes to the balloon alone. Stored, it would add a row every two hours.
    EXPECT_EQ(Rows().size(), 1);
    n.NotificationTimerTick();
    EXPECT_EQ(balloons.size(), 3u);
    EXPECT_EQ(Rows().size(), 1);
    EXPECT_TRUE(n.NotificationTimer()->isActive());
}

TEST_F(Notifications, TheResultsOfACRMCheckBecomeNotifications)
{
    const QString pending = QStringLiteral("Hay Actividades Pendientes");
    // A result holds a kind, the companies and an error text. Kind 1 reports activities, kind 2
    // reports the error text under company 0 with no module, and other kinds add nothing even if
    // companies are given. The company's suffix is left out only when the single company found is
    // the open one: {1} with company 1 open gives the plain text, {3} and {1, 2} name each
    // company.
    const struct {
        const char* name;
        int openCompany;
        TCRMCheckResult result;
        QStringList rows;
    } cases[] = {
        {"only the open company", 1, {1, {1}, {}}, {"CRM|" + pending + "|1|TqzCRM020"}},
        {"only another company", 1, {1, {3}, {}}, {"CRM|" + pending + " en Empresa: 3|3|TqzCRM020"}},
        {"two companies", 1, {1, {1, 2}, {}},
         {"CRM|" + pending + " en Empresa: 1|1|TqzCRM020", "CRM|" + pending + " en Empresa: 2|2|TqzCRM020"}},
        {"an error", 1, {2, {}, QStringLiteral("No hay conexión")}, {"Error|No hay conexión|0|"}},
        {"nothing to report", 1, {0, {1}, {}}, {}},
        {"another kind", 1, {3, {1}, QStringLiteral("x")}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Empties the list between cases, so the same text counts as new and Rows shows only what
        // this case added.
        n.SetNotificationsPending(false);
        Session().CurrentCompany = c.openCompany;
        n.CRMCheckDone(c.result);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(n.NotificationsPending(), !c.rows.isEmpty());
    }
    // The same single company twice in one pending period: nothing more.
    n.SetNotificationsPending(false);
    balloons.clear();
    n.CRMCheckDone({1, {1}, {}});
    n.CRMCheckDone({1, {1}, {}});
    EXPECT_EQ(Rows().size(), 1);
    // The first of the two equal results gives the balloon and the row; the second finds them
    // pending and is dropped.
    EXPECT_EQ(balloons.size(), 1u);
}

TEST_F(Notifications, TheCRMTimerRunsForSalespeopleFirstAfterTenSecondsThenEveryFiveMinutes)
{
    // The code is trimmed first, so one made of spaces counts as no salesperson and the timer
    // stays off.
    n.StartCRMTimer(QStringLiteral("   "));
    EXPECT_FALSE(n.CRMTimer()->isActive());
    n.StartCRMTimer(QStringLiteral(" V01 "));
    EXPECT_TRUE(n.CRMTimer()->isActive());
    // The first check comes after 10 seconds; from the first tick on the interval is 300000 ms,
    // five minutes. No query is installed in this test, so the ticks start no thread.
    EXPECT_EQ(n.CRMTimer()->interval(), 10000);
    EXPECT_EQ(n.CRMTimerTag(), 1);
    n.CRMTimerTick();
    EXPECT_EQ(n.CRMTimer()->interval(), 300000);
    EXPECT_EQ(n.CRMTimerTag(), 2);
    n.CRMTimerTick();
    EXPECT_EQ(n.CRMTimer()->interval(), 300000);
    // An empty code also stops a timer that is already running.
    n.StartCRMTimer(QString());
    EXPECT_FALSE(n.CRMTimer()->isActive());
}

// A shared connection to copy the settings of: a private in-memory database.
std::unique_ptr<TkxConnection> MemoryConnection()
{
    // The connection is left unopened. With SQLite each connection to ":memory:" has a database of
    // its own, so a worker's copy would not see tables made here; the queries of these tests need
    // none.
    auto c = std::make_unique<TkxConnection>();
    c->SetBackend(TkxBackend::SQLite);
    c->SetDatabase(QStringLiteral(":memory:"));
    return c;
}

TEST_F(Notifications, OneCRMCheckRunsAtATimeInAThreadOnItsOwnConnection)
{
    const std::unique_ptr<TkxConnection> shared = MemoryConnection();
    SetMainConnection(shared.get());
    // The promise holds the worker inside its query while the test tries to start more checks.
    // Without it the check could end before those ticks and the test would prove nothing.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // These are written on the worker's thread and compared here, hence atomic. The salesperson
    // string is a plain one and is read only after Wait has seen the check end.
    std::atomic<int> calls{0};
    std::atomic<bool> otherThread{false}, ownConnection{false};
    QString salesperson;
    QThread* mainThread = QThread::currentThread();
    SetCRMOverdueActivitiesQuery([&](TkxConnection& c, const QString& code) {
        ++calls;
        otherThread = QThread::currentThread() != mainThread;
        // The connection must be a different object and must already be open when the query gets
        // it.
        ownConnection = &c != shared.get() && c.GetConnected();
        salesperson = code;
        released.wait_for(std::chrono::seconds(3)); // a bounded wait: a broken runner fails, not hangs
        return TCRMCheckResult{1, {1}, {}};
    });
    n.StartCRMTimer(QStringLiteral(" V01"));
    n.CRMTimerTick();
    EXPECT_TRUE(n.CRMRunner()->Running());
    // Ticks while it runs start nothing.
    n.CRMTimerTick();
    n.CRMTimerTick();
    // A direct call is refused too, and says so by returning false, where a tick says nothing.
    EXPECT_FALSE(n.StartCRMCheck());
    release.set_value();
    n.CRMRunner()->Wait();
    EXPECT_FALSE(n.CRMRunner()->Running());
    // Three ticks and one direct call have led to a single run of the query.
    EXPECT_EQ(calls.load(), 1);
    EXPECT_TRUE(otherThread.load());
    EXPECT_TRUE(ownConnection.load());
    // The code given to StartCRMTimer was " V01", so the query receives it trimmed.
    EXPECT_EQ(salesperson, QStringLiteral("V01"));
    EXPECT_EQ(Rows(), QStringList{"CRM|Hay Actividades Pendientes|1|TqzCRM020"});
    // Once it has ended, the next tick starts a new one.
    n.CRMTimerTick();
    // The promise is already fulfilled, so this second run does not wait in its query.
    n.CRMRunner()->Wait();
    EXPECT_EQ(calls.load(), 2);
}

TEST_F(Notifications, AFailingCRMCheckReportsItsErrorAndNoQueryRunsNoCheck)
{
    const std::unique_ptr<TkxConnection> shared = MemoryConnection();
    SetMainConnection(shared.get());
    n.StartCRMTimer(QStringLiteral("V01"));
    // Refused although the timer runs and a main connection is set: without a query there is
    // nothing to check.
    EXPECT_FALSE(n.StartCRMCheck()); // no query installed
    // Thrown on the worker's thread, where it must be caught and brought back as a result. An
    // exception leaving a thread's function would end the program.
    SetCRMOverdueActivitiesQuery([](TkxConnection&, const QString&) -> TCRMCheckResult {
        throw EkxException(QStringLiteral("La tabla de actividades no existe"));
    });
    EXPECT_TRUE(n.StartCRMCheck());
    n.CRMRunner()->Wait();
    // The exception's text becomes the notification's text, for company 0 and with no module.
    EXPECT_EQ(Rows(), QStringList{"Error|La tabla de actividades no existe|0|"});
    // Without a shared connection nothing starts.
    SetMainConnection(nullptr);
    EXPECT_FALSE(n.StartCRMCheck());
}

// A monitor that notes on which thread each line reached it.
struct TThreadMonitor : TkxTrace::Monitor {
    // The pointers are borrowed from the test, whose lists must outlive the monitor's use of them.
    TThreadMonitor(QStringList* l, QList<QThread*>* t) : lines(l), threads(t) {}
    QStringList* lines;
    QList<QThread*>* threads;
    void AddLine(const QString& line) override
    {
        *lines << line;
        *threads << QThread::currentThread();
    }
    void Show() override {}
};

TEST_F(Notifications, TheSQLTraceOfACheckReachesTheMonitorOnTheProgramsThread)
{
    const std::unique_ptr<TkxConnection> shared = MemoryConnection();
    SetMainConnection(shared.get());
    QStringList lines;
    QList<QThread*> threads;
    // The factory is set before the trace is made active, so that activating it finds this monitor
    // and not a window.
    TkxTrace::MonitorFactory() = [&](TkxTrace*) -> TkxTrace::Monitor* { return new TThreadMonitor(&lines, &threads); };
    SQLTrace().SetActive(true);
    SetCRMOverdueActivitiesQuery([](TkxConnection& c, const QString&) {
        TkxQuery q;
        q.SetConnection(&c);
        // The column alias makes the statement easy to recognise among the other lines traced.
        q.SetSQLText(QStringLiteral("SELECT 7 AS Siete"));
        q.Open();
        return TCRMCheckResult{};
    });
    n.StartCRMTimer(QStringLiteral("V01"));
    ASSERT_TRUE(n.StartCRMCheck());
    n.CRMRunner()->Wait();
    // Lines traced by the worker are handed over as queued calls, which wait in this thread's
    // event queue. No event loop runs here, so they are delivered by hand before the trace is
    // switched off.
    QCoreApplication::sendPostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    SQLTrace().SetActive(false);
    // Removes the factory, whose lambda refers to lists that are local to this test.
    TkxTrace::MonitorFactory() = nullptr;
    EXPECT_TRUE(lines.join(u'\n').contains(QStringLiteral("SELECT 7 AS Siete")));
    // Without this, an empty list would pass the loop below with nothing checked.
    ASSERT_FALSE(threads.isEmpty());
    for (QThread* t : threads) EXPECT_EQ(t, QThread::currentThread());
}

} // namespace
