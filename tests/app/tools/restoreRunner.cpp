// A restore that dies: it restores a backup and, at the n-th step the
// restore reports, ends its whole process group at once (SIGKILL), the
// client programs it started with it, as a machine that loses power would.
// It prints each step it reaches ("step <name>") and "done" when the
// restore ends without being stopped.
// Arguments: sqlite|postgresql, the SQLite file or the PostgreSQL database,
// the PostgreSQL schema (may be empty), the backup file, n (0: never).
#include "app/pcBackup.h"

#include "framework/data/kxExceptions.h"

#include <QCoreApplication>

#include <csignal>
#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc < 6) return 2;
    app::TkxBackupTarget target;
    target.Backend = QByteArray(argv[1]) == "postgresql" ? TkxBackend::PostgreSQL : TkxBackend::SQLite;
    target.Database = QString::fromLocal8Bit(argv[2]);
    target.Schema = QString::fromLocal8Bit(argv[3]);
    const QString file = QString::fromLocal8Bit(argv[4]);
    const int stopAt = QByteArray(argv[5]).toInt();
    int steps = 0;
    try {
        app::RestoreDatabase(target, file, [&](const QString& step) {
            std::printf("step %s\n", step.toUtf8().constData());
            std::fflush(stdout);
            if (++steps == stopAt) ::kill(0, SIGKILL);
        });
    } catch (const EkxBase& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::puts("done");
    return 0;
}
