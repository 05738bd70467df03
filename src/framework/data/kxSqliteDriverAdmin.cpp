// Whole SQLite databases: the file itself, its backups (the engine's online
// backup: a consistent copy while other connections write) and their
// restore into the live file in one write transaction, which the engine
// undoes on the next open when the process dies half-way.
#include "framework/data/kxDriver.h"

#include "framework/data/kxDriver_p.h"
#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <sqlite3.h>

#include <cerrno>
#include <functional>
#include <memory>
#include <utility>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
// A namespace of its own: the folder's files are compiled together.
namespace sqlite_admin {

// How long a copy waits for other connections to let go of a file.
constexpr int kBusyMs = 30000;
// Pages a restore copies between two of its steps.
constexpr int kRestorePagesPerStep = 256;

[[noreturn]] void Fail(const QString& message)
{
    throw EkxException(message);
}

void Tell(const TkxRestoreStep& step, const char* name)
{
    if (step) step(QString::fromLatin1(name));
}

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

QString ErrorOf(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Opens a file with the engine; raises "<file>: <reason>".
SqliteHandle OpenFile(const QString& file, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    SqliteHandle handle(db);
    if (rc != SQLITE_OK) Fail(QStringLiteral("%1: %2").arg(file, db ? ErrorOf(db) : QString::fromUtf8(sqlite3_errstr(rc))));
    return handle;
}

// Runs a statement, handing each row to `row`; raises the engine's message.
void Query(sqlite3* db, const QString& sql, const std::function<void(sqlite3_stmt*)>& row)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql.toUtf8().constData(), -1, &stmt, nullptr) != SQLITE_OK) Fail(ErrorOf(db));
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(stmt, sqlite3_finalize);
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) row(stmt);
    if (rc != SQLITE_DONE) Fail(ErrorOf(db));
}

QString TextOf(sqlite3_stmt* stmt, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? QString::fromUtf8(text) : QString();
}

// Copies every page of src's main database into dst's: one read transaction
// on src (a consistent copy while others write), one write transaction on
// dst (the destination changes whole or not at all). `pages` a step (-1:
// all in one); `stepped` hears every step but the last. Returns SQLITE_DONE
// or the code that stopped the copy, whose message dst then holds.
int CopyPages(sqlite3* src, sqlite3* dst, int pages, const std::function<void()>& stepped)
{
    std::unique_ptr<sqlite3_backup, int (*)(sqlite3_backup*)> backup(sqlite3_backup_init(dst, "main", src, "main"),
                                                                      sqlite3_backup_finish);
    if (!backup) return sqlite3_errcode(dst);
    int rc = SQLITE_OK;
    for (int waited = 0;;) {
        rc = sqlite3_backup_step(backup.get(), pages);
        if (rc == SQLITE_OK) {
            if (stepped) stepped();
            continue;
        }
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kBusyMs) {
            QThread::msleep(50);
            waited += 50;
            continue;
        }
        break;
    }
    const int finished = sqlite3_backup_finish(backup.release());
    return rc == SQLITE_DONE ? (finished == SQLITE_OK ? SQLITE_DONE : finished) : rc;
}

QString BusyText(int rc)
{
    return QStringLiteral("la base de datos está en uso por otras conexiones (%1)").arg(QString::fromUtf8(sqlite3_errstr(rc)));
}

quint32 BigEndian(const QByteArray& bytes, int at, int size)
{
    quint32 value = 0;
    for (int i = 0; i < size; ++i) value = (value << 8) | quint8(bytes[at + i]);
    return value;
}

// Refuses a file that is not an SQLite database or holds fewer bytes than
// its header says it has.
void CheckHeader(const QString& file)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: %2").arg(file, f.errorString()));
    const QByteArray header = f.read(100);
    if (!header.startsWith(QByteArray("SQLite format 3\0", 16)))
        Fail(QStringLiteral("%1: no es una copia de seguridad de una base de datos SQLite.").arg(file));
    const qint64 size = f.size();
    if (header.size() < 100)
        Fail(QStringLiteral("%1: la copia de seguridad está cortada: tiene %2 bytes.").arg(file).arg(size));
    // The page size (1 stands for 65536) and the page count, which counts
    // only when the header's change counter says it is current.
    const quint32 pageSize = BigEndian(header, 16, 2) == 1 ? 65536 : BigEndian(header, 16, 2);
    const quint32 pageCount = BigEndian(header, 28, 4);
    const bool countValid = pageCount > 0 && BigEndian(header, 92, 4) == BigEndian(header, 24, 4);
    const qint64 expected = qint64(pageCount) * pageSize;
    if (countValid && size < expected)
        Fail(QStringLiteral("%1: la copia de seguridad está cortada: tiene %2 bytes de los %3 que indica su cabecera.")
                 .arg(file)
                 .arg(size)
                 .arg(expected));
}

class SqliteAdmin final : public TkxDbAdmin {
public:
    QString DatabaseOf(const QString& name, const QString& folder) const override
    {
        // A bare name: the connection finds it in the database folder.
        return folder.isEmpty() ? name : QDir(folder).filePath(name + QStringLiteral(".db"));
    }

    void CreateDatabase(const TkxConnectParams& params) override
    {
        const QString file = params.Database;
        if (QFileInfo::exists(file)) Fail(QStringLiteral("La base de datos ya existe: ") + file);
        MakePrivateFolder(QFileInfo(file).absolutePath());
        const int fd = ::open(QFile::encodeName(file).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) Fail(QStringLiteral("%1: %2").arg(file, SystemErrorText(errno)));
        ::close(fd);
    }

    void DropDatabase(const TkxConnectParams& params) override
    {
        for (const char* suffix : {"", "-wal", "-shm", "-journal"}) QFile::remove(params.Database + QLatin1String(suffix));
        QFile::remove(SqliteInUseFile(params.Database));
    }

    void Backup(const TkxConnectParams& params, const QString& file) override
    {
        if (!QFileInfo::exists(params.Database)) Fail(QStringLiteral("%1: no existe la base de datos.").arg(params.Database));
        TkxBackupFile out(file);
        SqliteHandle src = OpenFile(params.Database, SQLITE_OPEN_READONLY);
        sqlite3* opened = nullptr;
        const int open = sqlite3_open_v2(QFile::encodeName(out.Path()).constData(), &opened, SQLITE_OPEN_READWRITE, nullptr);
        SqliteHandle dst(opened);
        if (open != SQLITE_OK) out.Fail(opened ? ErrorOf(opened) : QString::fromUtf8(sqlite3_errstr(open)));
        const int rc = CopyPages(src.get(), dst.get(), -1, {});
        if (rc != SQLITE_DONE) {
            if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED) out.Fail(BusyText(rc));
            const int error = sqlite3_system_errno(dst.get());
            out.Fail(error != 0 ? WriteFailureText(error) : ErrorOf(dst.get()));
        }
        // The copy stands alone: one file, without a write-ahead log.
        if (sqlite3_exec(dst.get(), "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr) != SQLITE_OK) {
            const int error = sqlite3_system_errno(dst.get());
            out.Fail(error != 0 ? WriteFailureText(error) : ErrorOf(dst.get()));
        }
        dst.reset();
        out.Commit();
    }

    TkxBackupContents ReadBackup(const TkxConnectParams&, const QString& file, const QString& table) override
    {
        CheckHeader(file);
        TkxBackupContents contents;
        try {
            SqliteHandle db = OpenFile(file, SQLITE_OPEN_READONLY);
            QStringList check;
            Query(db.get(), QStringLiteral("PRAGMA quick_check"), [&](sqlite3_stmt* s) { check << TextOf(s, 0); });
            if (check != QStringList{QStringLiteral("ok")}) Fail(check.join(u' '));
            Query(db.get(), QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY name"),
                  [&](sqlite3_stmt* s) { contents.Tables << TextOf(s, 0); });
            for (const QString& name : std::as_const(contents.Tables)) {
                if (name.compare(table, Qt::CaseInsensitive) != 0) continue;
                Query(db.get(), QStringLiteral("SELECT * FROM \"%1\"").arg(name), [&](sqlite3_stmt* s) {
                    const int columns = sqlite3_column_count(s);
                    if (contents.Columns.isEmpty())
                        for (int c = 0; c < columns; ++c) contents.Columns << QString::fromUtf8(sqlite3_column_name(s, c));
                    QStringList row;
                    for (int c = 0; c < columns; ++c) row << TextOf(s, c);
                    contents.Rows << row;
                });
            }
        } catch (const EkxException& e) {
            Fail(QStringLiteral("%1: la copia de seguridad está dañada (%2).").arg(file, e.Message()));
        }
        return contents;
    }

    QString Restore(const TkxConnectParams& params, const QString& file, const TkxRestoreStep& step) override
    {
        const QString target = params.Database;
        // The database is claimed: the program's sessions hold the lock
        // shared while they are open, and none opens while it is held.
        const QString lockFile = SqliteInUseFile(target);
        const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (fd < 0) Fail(QStringLiteral("%1: %2").arg(lockFile, SystemErrorText(errno)));
        const std::unique_ptr<int, void (*)(int*)> release(new int(fd), [](int* held) {
            ::close(*held);
            delete held;
        });
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const QStringList sessions = ProcessesLockingFile(lockFile);
            Fail(QStringLiteral("No se puede restaurar la base de datos \"%1\": la están usando otras sesiones: %2. "
                                "Ciérrelas y vuelva a intentarlo.")
                     .arg(target, sessions.isEmpty() ? QStringLiteral("desconocidas") : sessions.join(QStringLiteral("; "))));
        }
        Tell(step, "reservada");
        // A database that is not there yet is made for the user only.
        const int made = ::open(QFile::encodeName(target).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
        if (made >= 0) ::close(made);
        SqliteHandle src = OpenFile(file, SQLITE_OPEN_READONLY);
        SqliteHandle dst = OpenFile(target, SQLITE_OPEN_READWRITE);
        bool copying = false;
        const int rc = CopyPages(src.get(), dst.get(), kRestorePagesPerStep, [&] {
            // Part of the pages are written, the transaction still open.
            if (!copying) Tell(step, "copiando");
            copying = true;
        });
        if (rc != SQLITE_DONE)
            Fail(QStringLiteral("%1: %2").arg(target, rc == SQLITE_BUSY || rc == SQLITE_LOCKED ? BusyText(rc) : ErrorOf(dst.get())));
        Tell(step, "copiada");
        // The engine undoes a copy that a dead process left half-way when the
        // database is next opened: there is nothing of ours to put back.
        return {};
    }
};

} // namespace sqlite_admin
} // namespace

TkxDbAdmin& SQLiteAdmin()
{
    static sqlite_admin::SqliteAdmin admin;
    return admin;
}
