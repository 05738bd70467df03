// Unit kxProcessUnit: the base of the batch processes ("Tpu" + subject).
// A process unit does all of its work in one transaction on a connection of
// its own: either every step succeeds and the run is committed, or the run
// is rolled back and the reasons are in its incidence list, shown at the
// end. A descendant creates its connection (ProcessConnection) and its data
// components on it in its constructor, and supplies the steps.
#pragma once

#include "framework/data/kxIncidences.h"

#include <QObject>
#include <QStringList>

#include <functional>
#include <memory>

class TkxConnection;

// Texts of the process unit.
inline const QString kxProcessAbortedText = QStringLiteral("Proceso Abortado!");
inline const QString kxProcessConnectionNilText = QStringLiteral("ProcessConnection can't be nil");
inline const QString kxProcessCancelledText = QStringLiteral("Proceso cancelado por el usuario.");
inline const QString kxProcessCommittedText =
    QStringLiteral("Los cambios del proceso se han guardado; después se produjo el error siguiente:");
inline const QString kxProcessRunningText = QStringLiteral("Proceso en curso: ");

// Longest wait in milliseconds of a write of the shared main connection for
// the embedded database while a process unit of this program holds it: the
// run goes on only when that write gives up, since both live on the main
// thread.
inline constexpr int kxProcessMainConnectionWait = 3000;

class TkxProcessUnit : public QObject {
    Q_OBJECT
public:
    explicit TkxProcessUnit(QObject* owner = nullptr);
    ~TkxProcessUnit() override;

    TkxIncidenceCollection& Incidences() const { return *m_incidences; }
    // Asked before every step whether there is another item: the handler
    // prepares the unit's input for the next step or sets done.
    std::function<void(TkxProcessUnit* sender, bool& done)> OnNextItem;
    // Not created here: each descendant creates its own connection, owned by
    // the unit, apart from the main connection the windows share.
    TkxConnection* ProcessConnection = nullptr;
    // The process's title; the caption prefix of the incidences window.
    QString ProcessName;
    // Raised through DoProgress after each unit of work.
    std::function<void(TkxProcessUnit* sender)> OnProgress;
    // Execute shows the incidence list at its end whenever it holds an item.
    bool ShowIncidencesAtEnd = true;

    // Runs the process: one step when single, else one step per item that
    // OnNextItem gives. True when the run was committed. An exception of the
    // run never reaches the caller: it ends up in the incidence list.
    // Raises only for a missing ProcessConnection.
    bool Execute(bool single);
    // The incidences window with ProcessName as caption prefix.
    void ShowIncidences();
    // Raises OnProgress; a cancelled run stops here.
    void DoProgress();

    // Asks the running process to stop at its next progress report or step;
    // the run is then rolled back. Cleared at the start of each run.
    void Cancel() { m_cancelRequested = true; }
    bool CancelRequested() const { return m_cancelRequested; }
    bool Running() const { return m_running; }

protected:
    // Inside the transaction, before the first step.
    virtual void BeforeProcess() {}
    // At the end of every run that got past the start of the transaction,
    // also after an error.
    virtual void AfterProcess() {}
    // Inside the transaction, after the last step, when the run holds no
    // error: the last writes of the run (what the steps kept in memory).
    // An error it reports or raises rolls the run back.
    virtual void BeforeCommit() {}
    // One unit of work. Problems go to Incidences (kind 1 aborts the run,
    // kind 2 warns, kind 0 notes) rather than raising, so that all problems
    // of the batch are reported together.
    virtual void ProcessStep() {}

private:
    void RunAfterProcess();

    std::unique_ptr<TkxIncidenceCollection> m_incidences;
    bool m_cancelRequested = false;
    bool m_running = false;
};

// The names of the process units of this program that hold their
// transaction now, in the order they started.
QStringList RunningProcesses();
// What holds the database, for a conflict's message: the running processes
// of this program, else the process another program runs on the embedded
// database of the main connection (read from the file it keeps beside the
// database while it runs: ProcessMarkerFile); empty when none.
QString RunningProcessDescription();
// The file beside an embedded database in which a running process says what
// it is; empty on PostgreSQL.
QString ProcessMarkerFile(const TkxConnection& connection);

// The text of the main status bar's first panel (what the program last
// reported doing). The windows library installs it; without it, empty.
std::function<QString()>& StatusTextHook();
// Shows a text in that panel with the hourglass (busy) or, busy off, puts
// the text back and restores the cursor. The windows library installs it;
// without it, nothing is shown.
std::function<void(const QString& text, bool busy)>& BusyStatusHook();

// The status text with the hourglass while the object lives; the panel's
// former text and the cursor come back when it goes, also on an exception.
class TkxBusyStatus {
public:
    explicit TkxBusyStatus(const QString& text);
    ~TkxBusyStatus();
    TkxBusyStatus(const TkxBusyStatus&) = delete;
    TkxBusyStatus& operator=(const TkxBusyStatus&) = delete;

private:
    QString m_previous;
};
