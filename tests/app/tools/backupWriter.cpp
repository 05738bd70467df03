// A second process that writes while a test takes a backup: it adds one row
// to BkParent and one to BkChild in each transaction, without end, and says
// "ready" once the first transaction has committed.
// Arguments: sqlite|postgresql, the SQLite file (or the PostgreSQL
// database, empty: libpq's default) and the PostgreSQL schema.
#include "framework/data/kxDriver.h"
#include "framework/data/kxExceptions.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4) return 2;
    TkxConnectParams p;
    p.Backend = QByteArray(argv[1]) == "postgresql" ? TkxBackend::PostgreSQL : TkxBackend::SQLite;
    p.Database = QString::fromLocal8Bit(argv[2]);
    p.Schema = QString::fromLocal8Bit(argv[3]);
    p.ApplicationName = QStringLiteral("kx_backup_writer");
    // It stands for another program working on the database.
    p.MarksInUse = true;
    auto driver = CreateDriver(p.Backend);
    driver->Open(p);
    bool told = false;
    for (;;) {
        try {
            driver->Begin();
            driver->ExecScript(QStringLiteral("INSERT INTO BkParent (N) SELECT COALESCE(MAX(N), 0) + 1 FROM BkParent"));
            driver->ExecScript(QStringLiteral("INSERT INTO BkChild (N) SELECT COALESCE(MAX(N), 0) + 1 FROM BkChild"));
            driver->Commit();
        } catch (const EDBConflict&) {
            if (driver->InTransaction()) driver->Rollback();
            QThread::msleep(5);
            continue;
        }
        if (!told) {
            std::puts("ready");
            std::fflush(stdout);
            told = true;
        }
    }
}
