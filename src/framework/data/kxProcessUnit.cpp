#include "framework/data/kxProcessUnit.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"

#include <QDateTime>
#include <QFile>
#include <QSysInfo>

#include <optional>

namespace {

// The stop of a cancelled run, raised at a progress report or before a step.
KX_EXCEPTION(EkxProcessCancelled, EAbort)

QStringList& RunningList()
{
    static QStringList list;
    return list;
}

QString CurrentStatusText()
{
    const std::function<QString()>& hook = StatusTextHook();
    if (!hook) return QString();
    try {
        return hook();
    } catch (...) {
        return QString();
    }
}

// Ends the run's transaction without letting a failure of its own escape:
// the run is being reported already.
void RollbackAndClose(TkxConnection& connection)
{
    try {
        if (connection.GetConnected() && connection.InTransaction()) connection.RollbackTrans();
    } catch (...) {
    }
    try {
        connection.Close();
    } catch (...) {
    }
}

// While a run holds the embedded database, a write of the main connection
// waits for it only a short while: the run cannot go on meanwhile, since
// both live on the main thread, and the user is told what is running.
class TMainConnectionWait {
public:
    explicit TMainConnectionWait(TkxConnection* process)
    {
        TkxConnection* main = MainConnection();
        if (!main || main == process || main->Backend() != TkxBackend::SQLite ||
            process->Backend() != TkxBackend::SQLite || main->DatabaseFile() != process->DatabaseFile())
            return;
        const int current = main->LockTimeout();
        if (current != 0 && current <= kxProcessMainConnectionWait) return;
        m_main = main;
        m_saved = current;
        main->SetLockTimeout(kxProcessMainConnectionWait);
    }
    ~TMainConnectionWait()
    {
        if (m_main && MainConnection() == m_main) {
            try {
                m_main->SetLockTimeout(m_saved);
            } catch (...) {
            }
        }
    }
    TMainConnectionWait(const TMainConnectionWait&) = delete;
    TMainConnectionWait& operator=(const TMainConnectionWait&) = delete;

private:
    TkxConnection* m_main = nullptr;
    int m_saved = 0;
};

// Longest description read from another program's marker.
constexpr int kMarkerTextLimit = 200;

QString MarkerFileOf(const QString& databaseFile)
{
    return databaseFile.isEmpty() ? QString() : databaseFile + QStringLiteral("-proceso");
}

// While a run holds an embedded database, a file beside it tells the other
// programs on the same database what holds it: one line with the process,
// the user, the computer and the start time. Removed when the run ends.
class TRunMarker {
public:
    TRunMarker(TkxConnection& connection, const QString& name)
    {
        if (connection.Backend() != TkxBackend::SQLite) return;
        m_file = MarkerFileOf(connection.DatabaseFile());
        if (m_file.isEmpty()) return;
        const TkxSession& session = Session();
        const QString host =
            session.WorkstationName.isEmpty() ? QSysInfo::machineHostName() : session.WorkstationName;
        const QString text = QStringLiteral("%1 (usuario %2 en %3, desde las %4)")
                                 .arg(name, session.CurrentUserLogin, host,
                                      QDateTime::currentDateTime().toString(QStringLiteral("HH:mm")));
        QFile file(m_file);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            file.write(text.toUtf8() + '\n');
        }
    }
    ~TRunMarker()
    {
        if (!m_file.isEmpty()) QFile::remove(m_file);
    }
    TRunMarker(const TRunMarker&) = delete;
    TRunMarker& operator=(const TRunMarker&) = delete;

private:
    QString m_file;
};

// The run's entry in the list of running processes, and its flag.
class TRunningEntry {
public:
    TRunningEntry(bool& flag, const QString& name) : m_flag(flag), m_name(name)
    {
        m_flag = true;
        RunningList().append(m_name);
    }
    ~TRunningEntry()
    {
        m_flag = false;
        RunningList().removeOne(m_name);
    }
    TRunningEntry(const TRunningEntry&) = delete;
    TRunningEntry& operator=(const TRunningEntry&) = delete;

private:
    bool& m_flag;
    QString m_name;
};

} // namespace

TkxProcessUnit::TkxProcessUnit(QObject* owner)
    : QObject(owner), m_incidences(std::make_unique<TkxIncidenceCollection>())
{
}

TkxProcessUnit::~TkxProcessUnit() = default;

void TkxProcessUnit::RunAfterProcess()
{
    try {
        AfterProcess();
    } catch (const std::exception& e) {
        m_incidences->Add(KxExceptionMessage(e), kxIncidenceError);
    } catch (...) {
        m_incidences->Add(QStringLiteral("Error desconocido"), kxIncidenceError);
    }
}

bool TkxProcessUnit::Execute(bool single)
{
    m_incidences->Clear();
    if (!ProcessConnection) throw EkxException(kxProcessConnectionNilText);
    m_cancelRequested = false;

    bool result = false;
    bool committed = false;
    bool afterProcessCalled = false;
    {
        TRunningEntry running(m_running, ProcessName);
        std::optional<TMainConnectionWait> mainWait;
        std::optional<TRunMarker> marker;
        // What to report when the run fails before its commit.
        const auto fail = [&](const QString& message) {
            m_incidences->Add(CurrentStatusText(), kxIncidenceText);
            m_incidences->Add(message, kxIncidenceError);
            RollbackAndClose(*ProcessConnection);
            // AfterProcess runs once a run: not again when it raised itself.
            if (!afterProcessCalled) RunAfterProcess();
        };
        try {
            ProcessConnection->Open();
            mainWait.emplace(ProcessConnection);
            ProcessConnection->BeginTrans();
            marker.emplace(*ProcessConnection, ProcessName);
            BeforeProcess();
            const auto checkCancel = [this] {
                if (m_cancelRequested) throw EkxProcessCancelled(kxProcessCancelledText);
            };
            if (single) {
                checkCancel();
                ProcessStep();
            } else if (OnNextItem) {
                bool done = false;
                for (;;) {
                    OnNextItem(this, done);
                    if (done) break;
                    checkCancel();
                    ProcessStep();
                }
            }
            checkCancel();
            if (m_incidences->ErrorCount() == 0) BeforeCommit();
            if (m_incidences->ErrorCount() == 0) {
                ProcessConnection->CommitTrans();
                committed = true;
                result = true;
                ProcessConnection->Close();
            } else {
                RollbackAndClose(*ProcessConnection);
                m_incidences->Add(QString(), kxIncidenceText);
                m_incidences->Add(kxProcessAbortedText, kxIncidenceError);
            }
            afterProcessCalled = true;
            AfterProcess();
        } catch (const EkxProcessCancelled& e) {
            if (committed) {
                // Asked too late: the work is saved.
                result = true;
            } else {
                RollbackAndClose(*ProcessConnection);
                m_incidences->Add(QString(), kxIncidenceText);
                m_incidences->Add(e.Message(), kxIncidenceError);
                RunAfterProcess();
            }
        } catch (const std::exception& e) {
            if (committed) {
                // The run's work is saved: say so, then the error of what
                // came after the commit (AfterProcess is not run again).
                try {
                    ProcessConnection->Close();
                } catch (...) {
                }
                m_incidences->Add(kxProcessCommittedText, kxIncidenceText);
                m_incidences->Add(KxExceptionMessage(e), kxIncidenceError);
            } else {
                fail(KxExceptionMessage(e));
            }
        } catch (...) {
            if (committed) {
                m_incidences->Add(kxProcessCommittedText, kxIncidenceText);
                m_incidences->Add(QStringLiteral("Error desconocido"), kxIncidenceError);
            } else {
                fail(QStringLiteral("Error desconocido"));
            }
        }
    }
    if (ShowIncidencesAtEnd && m_incidences->Count() > 0) ShowIncidences();
    return result;
}

void TkxProcessUnit::ShowIncidences()
{
    if (const TkxIncidencesPresenter& show = IncidencesPresenter()) show(*m_incidences, ProcessName);
}

void TkxProcessUnit::DoProgress()
{
    if (OnProgress) OnProgress(this);
    if (m_running && m_cancelRequested) throw EkxProcessCancelled(kxProcessCancelledText);
}

QStringList RunningProcesses()
{
    return RunningList();
}

QString ProcessMarkerFile(const TkxConnection& connection)
{
    return MarkerFileOf(connection.DatabaseFile());
}

QString RunningProcessDescription()
{
    if (!RunningList().isEmpty()) return RunningList().join(QStringLiteral(", "));
    TkxConnection* main = MainConnection();
    if (!main) return QString();
    const QString path = ProcessMarkerFile(*main);
    if (path.isEmpty()) return QString();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return QString();
    // Another program's words: one line of plain text, kept short.
    QString text = QString::fromUtf8(file.readLine(4 * kMarkerTextLimit)).trimmed();
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control || c.category() == QChar::Other_Format) c = QLatin1Char(' ');
    return text.left(kMarkerTextLimit);
}

std::function<QString()>& StatusTextHook()
{
    static std::function<QString()> hook;
    return hook;
}

std::function<void(const QString& text, bool busy)>& BusyStatusHook()
{
    static std::function<void(const QString&, bool)> hook;
    return hook;
}

TkxBusyStatus::TkxBusyStatus(const QString& text)
{
    if (StatusTextHook()) m_previous = StatusTextHook()();
    if (BusyStatusHook()) BusyStatusHook()(text, true);
}

TkxBusyStatus::~TkxBusyStatus()
{
    if (BusyStatusHook()) BusyStatusHook()(m_previous, false);
}
