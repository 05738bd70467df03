// What the two drivers share for their work on whole databases
// (TkxDbAdmin, kxDriver.h): the temporary file a backup is written to, the
// text of a failed write, and the marks by which the program's sessions
// show that they use a database.
#pragma once

#include <QString>
#include <QStringList>

#include <csignal>

class TkxDbAdmin;

// The work on whole databases of each backend (kxSqliteDriverAdmin.cpp,
// kxPgDriverAdmin.cpp).
TkxDbAdmin& SQLiteAdmin();
TkxDbAdmin& PostgreSQLAdmin();

// The file a backup is written to: a new temporary file in the folder of
// the backup, readable by the user only, that takes the backup's name
// (Commit) only when it is whole; destroyed before that, it is removed with
// the files an engine keeps beside it. While it lives a file-size limit
// makes writes fail (EFBIG) instead of ending the process (SIGXFSZ), for
// this process and the programs it starts.
class TkxBackupFile {
public:
    // Raises EkxException naming the backup and the reason when the file
    // cannot be made.
    explicit TkxBackupFile(const QString& backup);
    ~TkxBackupFile();
    TkxBackupFile(const TkxBackupFile&) = delete;
    TkxBackupFile& operator=(const TkxBackupFile&) = delete;

    // The temporary file to write.
    const QString& Path() const { return m_path; }
    // Gives the temporary file the backup's name, replacing the file there.
    void Commit();
    // Raises EkxException "No se ha podido escribir la copia de seguridad
    // "<backup>": <reason>.", after removing the temporary file. A reason
    // that is empty is found from the file: the file-size limit it reached.
    [[noreturn]] void Fail(QString reason);

private:
    void Remove();

    QString m_backup, m_path;
    bool m_committed = false;
    struct sigaction m_savedXfsz {};
};

// The user's text of a failed write: errno `error` (a full disk, a file
// larger than the process may write, ...).
QString WriteFailureText(int error);

// The text of an errno value.
QString SystemErrorText(int error);

// The advisory-lock class of the marks on PostgreSQL schemas; the other key
// is hashtext(<schema>).
inline constexpr int kPgSchemaLockClass = 0x6B7853;

// The advisory-lock class of the program's named locks on PostgreSQL; the
// other key is hashtext(<schema> || '/' || <name>).
inline constexpr int kPgNamedLockClass = 0x6B784E;

// SQLite: the file whose exclusive lock (flock) is the named lock `name`.
inline QString SqliteNamedLockFile(const QString& database, const QString& name)
{
    return database + u'-' + name + QStringLiteral(".lock");
}

// SQLite: the file whose shared lock (flock) marks a database in use.
inline QString SqliteInUseFile(const QString& database)
{
    return database + QStringLiteral("-lock");
}

// The processes that hold a lock (flock) on the file, each named for the
// user ("programa (proceso 123, usuario ana)"); read from /proc/locks.
QStringList ProcessesLockingFile(const QString& file);
