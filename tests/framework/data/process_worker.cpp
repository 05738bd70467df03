// Runs one process unit on an embedded database and holds its transaction
// for a while: the process test runs it as another program on the same
// database.
//
//   process_worker <database file> <milliseconds to hold>
//
// Writes "started" once the run holds the database, then, at the end, the
// result of the run ("committed" or "rolled back"). Exit code 1 on an error.
#include "framework/data/kxDB.h"
#include "framework/data/kxProcessUnit.h"
#include "framework/data/kxSession.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <exception>

namespace {

class TpuRetener : public TkxProcessUnit {
public:
    TpuRetener(const QString& file, int hold) : m_hold(hold)
    {
        auto* connection = new TkxConnection(this);
        connection->SetBackend(TkxBackend::SQLite);
        connection->SetDatabase(file);
        ProcessConnection = connection;
        ProcessName = QStringLiteral("Retroceso Facturación");
    }

protected:
    void BeforeProcess() override
    {
        ProcessConnection->ExecuteDirect(QStringLiteral("INSERT INTO Notas (N, Texto) VALUES (1, 'proceso')"));
        std::printf("started\n");
        std::fflush(stdout);
    }
    void ProcessStep() override { QThread::msleep(static_cast<unsigned long>(m_hold)); }

private:
    int m_hold;
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 3) {
        std::fprintf(stderr, "usage: process_worker <database file> <milliseconds>\n");
        return 2;
    }
    try {
        Session().CurrentUserLogin = QStringLiteral("LUIS");
        Session().WorkstationName = QStringLiteral("PC-02");
        TpuRetener unit(args[1], args[2].toInt());
        const bool committed = unit.Execute(true);
        std::printf("%s\n", committed ? "committed" : "rolled back");
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
