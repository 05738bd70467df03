/*
 * Runs process units against a real test database and checks what each run leaves behind:
 * committed rows, the incidence list, the hooks called and the state of the connection. The unit
 * under test writes through a connection of its own, while the fixture counts rows through
 * another, so a rollback shows as zero rows. Callbacks on the unit inject errors, exceptions or a
 * cancel at a chosen point of the run. The incidence presenter and the status text are
 * program-wide hooks, which the fixture sets before each test and clears after it. The last two
 * tests add an edited dataset that competes with a run for the database, first a run in this
 * program and then one in a separate worker process.
 */
#include "framework/data/kxProcessUnit.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "support/kxTestConnection.h"

#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <utility>
#include <vector>

// Texts in failure messages as they read.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace {

using TItems = std::vector<std::pair<QString, int>>;

// The status hook returns this text. The expected lists have it just before the message of an
// exception, but not before the closing text of a run ended by an error incidence.
const QString kStatus = QStringLiteral("Facturando albarán 3");

// A process that writes one row per step on its own connection.
class TpuPrueba : public TkxProcessUnit {
public:
    // Copies the settings of the test database into a separate connection, so the unit's
    // transaction is not the fixture's. The connection is only configured here, and the tests
    // expect it to be closed again after the run.
    TpuPrueba(const TkxTestDatabase& db, QObject* owner = nullptr) : TkxProcessUnit(owner)
    {
        const TkxConnectParams& p = db.Params();
        auto* c = new TkxConnection(this);
        c->SetBackend(p.Backend);
        c->SetServer(p.Server);
        c->SetPort(p.Port);
        c->SetUserName(p.UserName);
        c->SetDatabase(p.Database);
        c->SetSchema(p.Schema);
        // The password is captured by value, so the callback does not depend on the parameters
        // still being there when the connection opens.
        c->OnWillConnect = [pw = p.Password](QString& password) { password = pw; };
        ProcessConnection = c;
        ProcessName = QStringLiteral("Facturación");
    }

    // Called after the step's row is inserted, so a failure raised here at step n has n rows to
    // undo.
    std::function<void(TpuPrueba& unit, int step)> OnStep;
    std::function<void()> OnAfter;
    std::function<void(TpuPrueba& unit)> OnBeforeCommit;
    // Also supplies the key N of the next row. A unit that is used again keeps counting from the
    // old value unless the test sets it back to 0.
    int Steps = 0;
    int BeforeCommits = 0;
    int Before = 0;
    int After = 0;
    // Starts as true so that the check for a closed connection also fails when AfterProcess was
    // never reached.
    bool ConnectedAfter = true;

protected:
    void BeforeProcess() override { ++Before; }
    void ProcessStep() override
    {
        // Counted before the insert, so keys and the step numbers given to OnStep start at 1.
        ++Steps;
        TkxDBCommand cmd;
        // Using the run's own connection puts the row inside the run's transaction; on another
        // connection a rollback would leave it there.
        cmd.SetConnection(ProcessConnection);
        cmd.SetCommandText(QStringLiteral("INSERT INTO Notas (N, Texto) VALUES (:N, :T)"));
        cmd.ParamByName(QStringLiteral("N")).SetValue(Steps);
        cmd.ParamByName(QStringLiteral("T")).SetValue(QStringLiteral("paso"));
        cmd.Execute();
        if (OnStep) OnStep(*this, Steps);
    }
    void BeforeCommit() override
    {
        // Counted before the callback, so a callback that throws still shows as one call.
        ++BeforeCommits;
        if (OnBeforeCommit) OnBeforeCommit(*this);
    }
    void AfterProcess() override
    {
        ++After;
        // Read before OnAfter, which may throw and would otherwise leave the initial value in
        // place.
        ConnectedAfter = ProcessConnection->GetConnected();
        if (OnAfter) OnAfter();
    }
};

// OnNextItem that gives `count` items.
std::function<void(TkxProcessUnit*, bool&)> Items(int count)
{
    // The counter lives in the closure: with a count of 2 the calls set done to false, false and
    // then true, and with 0 the first call already ends the run. A used function stays at its end,
    // so each run needs a new one.
    return [count, given = 0](TkxProcessUnit*, bool& done) mutable { done = ++given > count; };
}

// Reduces the list to text and kind, in order, so that whole lists compare with ==. The expected
// values write the kinds as numbers: 0 for text, 1 for error, 2 for warning.
TItems ItemsOf(const TkxIncidenceCollection& list)
{
    TItems items;
    for (int i = 0; i < list.Count(); ++i) items.emplace_back(list.GetItem(i).Text, list.GetItem(i).Kind);
    return items;
}

// Holds the observer's side of each test: a connection that takes no part in the run's
// transaction, and a record of each list that was presented.
class ProcessUnitTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        conn = KxConnectTestDatabase(db);
        // The dialect supplies the column types, so one statement serves every backend. The
        // primary key makes a repeated step number fail, which is why tests empty the table
        // between runs.
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE Notas (N %1 NOT NULL PRIMARY KEY, Texto %2)")
                                .arg(conn->Dialect().ColumnType(TFieldType::Integer),
                                     conn->Dialect().ColumnType(TFieldType::String, 40)));
        // The items are copied while the presenter runs, because the list belongs to the unit and
        // is cleared by its next run.
        IncidencesPresenter() = [this](const TkxIncidenceCollection& list, const QString& prefix) {
            shown.push_back({prefix, ItemsOf(list)});
        };
        StatusTextHook() = [] { return kStatus; };
    }
    void TearDown() override
    {
        // The presenter captures the fixture, so it must be unhooked before the fixture is
        // destroyed.
        IncidencesPresenter() = {};
        StatusTextHook() = {};
        conn.reset();
    }

    // Counts through the fixture's connection, so after a run it sees what was committed and not
    // what the unit merely wrote.
    int Rows()
    {
        TkxQuery q;
        q.SetConnection(conn.get());
        q.SetSQLText(QStringLiteral("SELECT COUNT(*) AS C FROM Notas"));
        q.Open();
        return q.FieldByName(QStringLiteral("C"))->AsInteger();
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    std::vector<std::pair<QString, TItems>> shown;
};

// Each case fixes how a run ends and checks the return value, the rows and the full incidence list
// together. An error before the commit gives false and no rows, while one raised in AfterProcess
// can no longer change either.
TEST_F(ProcessUnitTest, RunsCommitOrRollBackAsAWhole)
{
    // Throws at the given step once its row is in the table: boom(3) in a run of four items leaves
    // three inserted rows for the rollback to remove.
    const auto boom = [](int at) {
        return [at](TpuPrueba&, int step) {
            if (step == at) throw EDatabaseError(QStringLiteral("Falta el cliente del albarán"));
        };
    };
    // Here single is the argument of Execute, items is how many OnNextItem offers, and afterThrows
    // makes AfterProcess fail. The remaining fields are expectations, with the incidences in the
    // exact order of the list.
    struct Case {
        const char* name;
        bool single;
        int items;
        std::function<void(TpuPrueba&, int)> onStep;
        bool afterThrows;
        bool result;
        int rows;
        TItems incidences;
        int after;
    };
    // An error incidence ends the list with a blank line and the aborted text, whereas an
    // exception adds the status text and its own message. With a single step, one row is written
    // although five items are on offer.
    const Case cases[] = {
        {"plain run", false, 3, {}, false, true, 3, {}, 1},
        {"single step", true, 5, {}, false, true, 1, {}, 1},
        {"warnings and notes only", false, 2,
         [](TpuPrueba& u, int step) {
             // Neither a warning nor a note stops the run: two steps add four entries, both rows
             // are committed and no closing text follows.
             u.Incidences().Add(QStringLiteral("Albarán %1 sin portes").arg(step), kxIncidenceWarning);
             u.Incidences().Add(QStringLiteral("nota"), kxIncidenceText);
         },
         false, true, 2,
         {{QStringLiteral("Albarán 1 sin portes"), 2}, {QStringLiteral("nota"), 0},
          {QStringLiteral("Albarán 2 sin portes"), 2}, {QStringLiteral("nota"), 0}},
         1},
        {"an error in the second step undoes the first", false, 3,
         [](TpuPrueba& u, int step) {
             // Nothing is thrown here. The error entry alone makes Execute return false and takes
             // back the row of step 1 as well.
             if (step == 2) u.Incidences().Add(QStringLiteral("Cliente bloqueado"), kxIncidenceError);
         },
         false, false, 0,
         {{QStringLiteral("Cliente bloqueado"), 1}, {QString(), 0}, {kxProcessAbortedText, 1}}, 1},
        {"an exception half way leaves nothing written", false, 4, boom(3), false, false, 0,
         {{kStatus, 0}, {QStringLiteral("Falta el cliente del albarán"), 1}}, 1},
        {"no item: an empty commit", false, 0, {}, false, true, 0, {}, 1},
        {"an error after the commit is reported as such", false, 2, {}, true, true, 2,
         {{kxProcessCommittedText, 0}, {QStringLiteral("Fallo al imprimir"), 1}}, 1},
        {"an error after a rollback is reported once", false, 2,
         [](TpuPrueba& u, int step) {
             // Two failures in one run: the rollback adds the aborted text once, and the later
             // exception from AfterProcess adds only the status text and its message.
             if (step == 1) u.Incidences().Add(QStringLiteral("Cliente bloqueado"), kxIncidenceError);
         },
         true, false, 0,
         {{QStringLiteral("Cliente bloqueado"), 1}, {QString(), 0}, {kxProcessAbortedText, 1}, {kStatus, 0},
          {QStringLiteral("Fallo al imprimir"), 1}},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case numbers its rows from 1, so rows left by the case before would break the
        // primary key and the count.
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Notas"));
        shown.clear();
        TpuPrueba unit(db);
        unit.OnNextItem = Items(c.items);
        unit.OnStep = c.onStep;
        // After a successful commit this failure is introduced by the committed text instead of
        // the status text, so the user can tell that the rows are saved.
        if (c.afterThrows) unit.OnAfter = [] { throw EkxException(QStringLiteral("Fallo al imprimir")); };
        // Execute is called without a try block: exceptions raised inside the run must come back
        // as incidences and a result, not escape.
        EXPECT_EQ(unit.Execute(c.single), c.result);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(ItemsOf(unit.Incidences()), c.incidences);
        EXPECT_EQ(unit.Before, 1);
        EXPECT_EQ(unit.After, c.after);
        // The connection has to be closed by the time AfterProcess runs, not merely once Execute
        // has returned.
        EXPECT_FALSE(unit.ConnectedAfter);
        EXPECT_FALSE(unit.ProcessConnection->GetConnected());
        // The name must leave the list of running processes after a failed run too, since conflict
        // messages are built while that list may hold it.
        EXPECT_TRUE(RunningProcesses().isEmpty());
        // Shown at the end when the list holds anything, with the process's name.
        if (c.incidences.empty()) {
            EXPECT_TRUE(shown.empty());
        } else {
            // An assertion that stops the test, because the next lines index the first element.
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].first, QStringLiteral("Facturación"));
            EXPECT_EQ(shown[0].second, c.incidences);
        }
    }
}

// The run's last writes come after its last step, inside its transaction,
// only when nothing went wrong; what goes wrong there rolls the run back.
TEST_F(ProcessUnitTest, LastWritesBeforeTheCommit)
{
    // Key 100 lies clear of the step numbers, so after two steps a committed run holds rows 1, 2
    // and 100.
    const auto lastRow = [](TpuPrueba& u) {
        TkxDBCommand cmd;
        cmd.SetConnection(u.ProcessConnection);
        cmd.SetCommandText(QStringLiteral("INSERT INTO Notas (N, Texto) VALUES (100, 'final')"));
        cmd.Execute();
    };
    // The count of BeforeCommit calls separates two failures that both leave zero rows: last
    // writes that were skipped (0) and last writes that were undone (1).
    struct Case {
        const char* name;
        std::function<void(TpuPrueba&, int)> onStep;
        std::function<void(TpuPrueba&)> beforeCommit;
        bool result;
        int rows;
        int beforeCommits;
        TItems incidences;
    };
    const Case cases[] = {
        {"written with the run", {}, lastRow, true, 3, 1, {}},
        {"an error incidence of a step skips them", [](TpuPrueba& u, int step) {
             // Step 2 is the last of the two items, so the error is found only when the steps are
             // over, and BeforeCommit must still not be called.
             if (step == 2) u.Incidences().Add(QStringLiteral("Cliente bloqueado"), kxIncidenceError);
         }, lastRow, false, 0, 0,
         {{QStringLiteral("Cliente bloqueado"), 1}, {QString(), 0}, {kxProcessAbortedText, 1}}},
        {"their error incidence rolls back", {}, [&](TpuPrueba& u) {
             // The row is written before the error is added, so the rollback has the last write to
             // undo besides the rows of both steps.
             lastRow(u);
             u.Incidences().Add(QStringLiteral("Contador sin guardar"), kxIncidenceError);
         }, false, 0, 1,
         {{QStringLiteral("Contador sin guardar"), 1}, {QString(), 0}, {kxProcessAbortedText, 1}}},
        {"their exception rolls back", {}, [&](TpuPrueba& u) {
             // As with an exception in a step, the list gets the status text and the message,
             // without the aborted text.
             lastRow(u);
             throw EDatabaseError(QStringLiteral("Contador sin guardar"));
         }, false, 0, 1,
         {{kStatus, 0}, {QStringLiteral("Contador sin guardar"), 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        conn->ExecuteDirect(QStringLiteral("DELETE FROM Notas"));
        TpuPrueba unit(db);
        // The list is checked directly in this test, so the presenter is left out.
        unit.ShowIncidencesAtEnd = false;
        unit.OnNextItem = Items(2);
        unit.OnStep = c.onStep;
        unit.OnBeforeCommit = c.beforeCommit;
        EXPECT_EQ(unit.Execute(false), c.result);
        EXPECT_EQ(Rows(), c.rows);
        EXPECT_EQ(unit.BeforeCommits, c.beforeCommits);
        EXPECT_EQ(ItemsOf(unit.Incidences()), c.incidences);
        EXPECT_EQ(unit.After, 1);
    }
}

TEST_F(ProcessUnitTest, TheListIsClearedAtEachRunAndShownOnlyWhenAsked)
{
    TpuPrueba unit(db);
    unit.OnNextItem = Items(1);
    unit.OnStep = [](TpuPrueba& u, int) { u.Incidences().Add(QStringLiteral("Sin tarifa"), kxIncidenceError); };
    unit.ShowIncidencesAtEnd = false;
    EXPECT_FALSE(unit.Execute(false));
    EXPECT_TRUE(shown.empty());
    // Two errors come from one failing step: the entry added by the step and the aborted text,
    // which is itself of kind error. The blank line between them is plain text and is not counted.
    EXPECT_EQ(unit.Incidences().ErrorCount(), 2);
    // The list outlives the run, so it can still be presented on request, under the process's
    // name.
    unit.ShowIncidences();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, QStringLiteral("Facturación"));

    // The unit is reused: a new run starts with an empty list.
    unit.OnStep = {};
    // The earlier function has already given its one item. Kept in place, it would report the end
    // at once and the run would write no row.
    unit.OnNextItem = Items(1);
    conn->ExecuteDirect(QStringLiteral("DELETE FROM Notas"));
    unit.Steps = 0;
    EXPECT_TRUE(unit.Execute(false));
    // The failed run left three entries, so a count of 0 shows that they were dropped and not
    // merely added to.
    EXPECT_EQ(unit.Incidences().Count(), 0);
    EXPECT_EQ(Rows(), 1);
}

TEST_F(ProcessUnitTest, MissingConnectionRaisesAndShowsNothing)
{
    TpuPrueba unit(db);
    unit.ProcessConnection = nullptr;
    // An entry from before the call shows that the list is cleared even when the run is refused:
    // the count below is 0.
    unit.Incidences().Add(QStringLiteral("de antes"), kxIncidenceWarning);
    try {
        // A missing connection is the caller's mistake and escapes as an exception, unlike
        // failures inside a run. Neither BeforeProcess nor AfterProcess is called.
        unit.Execute(true);
        FAIL() << "no exception";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("ProcessConnection can't be nil"));
    }
    EXPECT_EQ(unit.Incidences().Count(), 0);
    EXPECT_EQ(unit.Before, 0);
    EXPECT_EQ(unit.After, 0);
    EXPECT_TRUE(shown.empty());
}

TEST_F(ProcessUnitTest, ProgressIsReportedAndCancelRollsBack)
{
    TpuPrueba unit(db);
    int reports = 0;
    unit.OnProgress = [&](TkxProcessUnit* sender) {
        EXPECT_EQ(sender, &unit);
        // The user presses "Cancelar" during the second report.
        if (++reports == 2) unit.Cancel();
    };
    unit.OnNextItem = Items(5);
    // Progress is reported after the step's insert, so the cancel in the second report comes with
    // two rows written and three items still to go.
    unit.OnStep = [](TpuPrueba& u, int) { u.DoProgress(); };
    EXPECT_FALSE(unit.Execute(false));
    EXPECT_EQ(reports, 2);
    EXPECT_EQ(unit.Steps, 2);
    EXPECT_EQ(Rows(), 0);
    // A cancel closes the list with a blank line and its own text of kind error, and no status
    // text as an exception would have.
    EXPECT_EQ(ItemsOf(unit.Incidences()), (TItems{{QString(), 0}, {kxProcessCancelledText, 1}}));
    EXPECT_EQ(unit.After, 1);

    // A new run is not cancelled by the old request.
    conn->ExecuteDirect(QStringLiteral("DELETE FROM Notas"));
    unit.Steps = 0;
    // Moves the counter past 2, so the handler, which is still attached, does not cancel the
    // second run as well.
    reports = 10;
    unit.OnNextItem = Items(3);
    EXPECT_TRUE(unit.Execute(false));
    EXPECT_EQ(Rows(), 3);
    // Outside a run, a progress report only reports.
    unit.Cancel();
    // The cancel request just made is still pending, yet with no run to stop the report must
    // return normally.
    EXPECT_NO_THROW(unit.DoProgress());
}

// A window writes on the shared connection while a run holds its
// transaction: on SQLite (one writer at a time) it waits a bounded time and
// is told what runs, its edit kept; on PostgreSQL other rows do not wait.
TEST_F(ProcessUnitTest, AWindowWritingDuringARunWaitsBoundedAndKeepsItsEdit)
{
    // The main connection, the message presenter, the session and the error log are shared by the
    // whole program, so this test keeps the earlier values and puts them back or resets them at
    // its end.
    TkxConnection* previousMain = MainConnection();
    SetMainConnection(conn.get());
    // The run has to begin with the default time-out, or the same check after it would not prove
    // that the value was restored.
    ASSERT_EQ(conn->LockTimeout(), DefaultLockTimeout);
    QStringList messages;
    QTemporaryDir logDir;
    SetErrorLogFile(logDir.filePath(QStringLiteral("errores.LOG")));
    // Records each message and answers at once, so handling an error needs nobody to close a
    // dialog.
    TkxMessagePresenter previousPresenter = SetMessagePresenter([&](const TkxMessageRequest& r) {
        messages << r.message;
        return mrOk;
    });

    TkxTableQuery window;
    window.SetConnection(conn.get());
    window.SetTableName(QStringLiteral("Notas"));
    window.SetSQLText(QStringLiteral("SELECT N, Texto FROM Notas"));
    window.Open();
    window.SetPrimaryKeyFields(QStringLiteral("N"));

    const TkxSession savedSession = Session();
    // Login and workstation are part of the marker's text, so they are fixed to known values.
    Session().CurrentUserLogin = QStringLiteral("ANA");
    Session().WorkstationName = QStringLiteral("PC-01");
    // Only SQLite has a marker file; for other backends the path is empty and the checks on the
    // file are passed over.
    const QString marker = ProcessMarkerFile(*conn);
    EXPECT_EQ(marker.isEmpty(), db.Backend() != TkxBackend::SQLite);
    QString markerDuringRun;

    bool failedDuringRun = false;
    qint64 waited = 0;
    TpuPrueba unit(db);
    unit.OnNextItem = Items(2);
    // Runs inside Execute, after the first insert, so the unit's transaction is already holding
    // its write when the window tries its own.
    unit.OnStep = [&](TpuPrueba& u, int step) {
        if (step != 1) return;
        EXPECT_EQ(RunningProcesses(), QStringList{QStringLiteral("Facturación")});
        if (!marker.isEmpty()) {
            QFile file(marker);
            EXPECT_TRUE(file.open(QIODevice::ReadOnly));
            // Read now and checked later, because the file is gone when the run ends.
            markerDuringRun = QString::fromUtf8(file.readAll());
            // The file names a user and a workstation, so group and others must have no right to
            // read it.
            EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), 0);
        }
        window.Append();
        window.FieldByName(QStringLiteral("N"))->SetValue(100);
        window.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("de la ventana"));
        QElapsedTimer clock;
        clock.start();
        try {
            // The run cannot commit before this callback returns, so on SQLite no wait would ever
            // be long enough. Only the bounded time-out gets the program out of here.
            window.Post();
        } catch (const std::exception& e) {
            failedDuringRun = true;
            // Catching every standard exception keeps a wrong type from escaping into the run,
            // where it would turn into an incidence; the cast then checks the type.
            EXPECT_TRUE(dynamic_cast<const EDBConflict*>(&e)) << e.what();
            // Handled while the run is still going, since the message takes the process name from
            // what is running at that moment.
            HandleApplicationException(nullptr, e);
        }
        waited = clock.elapsed();
    };
    EXPECT_TRUE(unit.Execute(false));
    EXPECT_EQ(conn->LockTimeout(), DefaultLockTimeout);

    if (db.Backend() == TkxBackend::SQLite) {
        EXPECT_TRUE(failedDuringRun);
        // The bounds are in milliseconds and leave slack for timer granularity and a slow machine:
        // up to 500 less and 5000 more than the configured wait.
        EXPECT_GE(waited, kxProcessMainConnectionWait - 500);
        EXPECT_LT(waited, kxProcessMainConnectionWait + 5000);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(QStringLiteral("Proceso en curso: Facturación"))) << messages[0].toStdString();
        // Other programs on the database read the same from the file beside it.
        EXPECT_TRUE(markerDuringRun.startsWith(QStringLiteral("Facturación (usuario ANA en PC-01, desde las ")))
            << markerDuringRun.toStdString();
        EXPECT_FALSE(QFileInfo::exists(marker));
        // The edit is still there, and saved once the run is over.
        EXPECT_EQ(window.State(), TDataSetState::Insert);
        EXPECT_EQ(window.FieldByName(QStringLiteral("Texto"))->AsString(), QStringLiteral("de la ventana"));
        // Posts the same pending edit again without typing it anew; with the transaction over, the
        // lock is free.
        window.Post();
    } else {
        EXPECT_FALSE(failedDuringRun);
        EXPECT_TRUE(messages.isEmpty());
    }
    // Two rows from the run and one from the window, on every backend: SQLite saves the window's
    // row late, the others during the run.
    EXPECT_EQ(Rows(), 3);

    // With no run going, the conflict text names none.
    messages.clear();
    HandleApplicationException(nullptr, EDBConflict(QStringLiteral("database is locked")));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_FALSE(messages[0].contains(QStringLiteral("Proceso en curso")));

    if (!marker.isEmpty()) {
        // Another program runs a process on the database: its file names it
        // (one line, control characters blanked).
        {
            // The inner block closes the file, and so flushes it, before the handler reads it.
            QFile file(marker);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            // The control character after the comma becomes a blank beside the existing one, hence
            // the two spaces in the expected text. The second line must not show up at all.
            file.write("Retroceso Facturaci\xc3\xb3n (usuario LUIS en PC-02,\x07 desde las 09:15)\nsegunda l\xc3\xadnea\n");
        }
        messages.clear();
        HandleApplicationException(nullptr, EDBConflict(QStringLiteral("database is locked")));
        // Removed ahead of the assertions, so a failed one does not leave a marker that names a
        // process which is not running.
        QFile::remove(marker);
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].endsWith(
            QStringLiteral("Proceso en curso: Retroceso Facturación (usuario LUIS en PC-02,  desde las 09:15)")))
            << messages[0].toStdString();
    }
    Session() = savedSession;

    SetMessagePresenter(previousPresenter);
    SetMainConnection(previousMain);
    SetErrorLogFile(QString());
}

// Another program runs a process on the same embedded database: a window
// of this one waits its lock time-out, is told what runs there, keeps its
// edit and saves it once the other run is over.
TEST_F(ProcessUnitTest, AnotherProgramsRunIsNamedToAWindowThatWaited)
{
    if (db.Backend() != TkxBackend::SQLite) GTEST_SKIP() << "only the embedded database has one writer at a time";
    TkxConnection* previousMain = MainConnection();
    SetMainConnection(conn.get());
    // A short time-out keeps the test quick. The measured wait must fall between 1000 and 4500 ms,
    // so there is room on both sides of 1500.
    conn->SetLockTimeout(1500);
    QTemporaryDir logDir;
    SetErrorLogFile(logDir.filePath(QStringLiteral("errores.LOG")));
    QStringList messages;
    TkxMessagePresenter previousPresenter = SetMessagePresenter([&](const TkxMessageRequest& r) {
        messages << r.message;
        return mrOk;
    });
    TkxTableQuery window;
    window.SetConnection(conn.get());
    window.SetTableName(QStringLiteral("Notas"));
    window.SetSQLText(QStringLiteral("SELECT N, Texto FROM Notas"));
    window.Open();
    window.SetPrimaryKeyFields(QStringLiteral("N"));

    QProcess worker;
    worker.start(QStringLiteral(KX_PROCESS_WORKER), {db.Params().Database, QStringLiteral("5000")});
    ASSERT_TRUE(worker.waitForStarted(10000));
    // The window may write only after the worker has said that it started; otherwise its Post
    // could get in first and meet no conflict.
    ASSERT_TRUE(worker.waitForReadyRead(20000)) << worker.readAllStandardError().constData();
    EXPECT_EQ(worker.readLine().trimmed(), QByteArray("started"));

    window.Append();
    window.FieldByName(QStringLiteral("N"))->SetValue(100);
    window.FieldByName(QStringLiteral("Texto"))->SetAsString(QStringLiteral("de la ventana"));
    QElapsedTimer clock;
    clock.start();
    bool conflict = false;
    try {
        window.Post();
    } catch (const EDBConflict& e) {
        conflict = true;
        // The handler has to run before the worker ends, because the text it shows comes from the
        // marker of that run.
        HandleApplicationException(nullptr, e);
    }
    const qint64 waited = clock.elapsed();
    EXPECT_TRUE(conflict);
    EXPECT_GE(waited, 1000);
    EXPECT_LT(waited, 4500);
    ASSERT_EQ(messages.size(), 1);
    // Looks for part of the text only, as the starting time that follows differs from run to run.
    EXPECT_TRUE(messages[0].contains(
        QStringLiteral("Proceso en curso: Retroceso Facturación (usuario LUIS en PC-02, desde las ")))
        << messages[0].toStdString();
    EXPECT_EQ(window.State(), TDataSetState::Insert);
    EXPECT_EQ(window.FieldByName(QStringLiteral("Texto"))->AsString(), QStringLiteral("de la ventana"));

    ASSERT_TRUE(worker.waitForFinished(30000));
    EXPECT_EQ(worker.exitCode(), 0) << worker.readAllStandardError().constData();
    // The first line was already taken by readLine, so only the closing word is left in the
    // output.
    EXPECT_EQ(worker.readAllStandardOutput().trimmed(), QByteArray("committed"));
    EXPECT_FALSE(QFileInfo::exists(ProcessMarkerFile(*conn)));
    window.Post();
    EXPECT_EQ(window.State(), TDataSetState::Browse);
    // The table began empty, so the two rows are the window's and the one committed by the worker.
    EXPECT_EQ(Rows(), 2);

    SetMessagePresenter(previousPresenter);
    SetMainConnection(previousMain);
    SetErrorLogFile(QString());
}

} // namespace
