#include "app/pcBackup.h"

#include "framework/data/kxDBConnection.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>

#include <sqlite3.h>

#include <memory>

namespace app {

namespace {

// The program's version table: every database of this program has it, so a
// backup without it is not one of this program's.
const QString kMarkerTable = QStringLiteral("_Properties");
// How long a restore waits for other connections to let go of the file.
constexpr int kSqliteBusyMs = 30000;

[[noreturn]] void Fail(const QString& message)
{
    throw EkxException(message);
}

void CheckName(const QString& name, const QString& what)
{
    if (!IsValidDatabaseName(name))
        Fail(QStringLiteral("El nombre de %1 \"%2\" no es válido: solo se admiten letras, dígitos y \"_\".").arg(what, name));
}

// ------------------------------------------------------------ SQLite

struct SqliteCloser {
    void operator()(sqlite3* db) const { sqlite3_close_v2(db); }
};
using SqliteHandle = std::unique_ptr<sqlite3, SqliteCloser>;

SqliteHandle OpenSqlite(const QString& file, int flags)
{
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(QFile::encodeName(file).constData(), &db, flags, nullptr);
    SqliteHandle handle(db);
    if (rc != SQLITE_OK)
        Fail(QStringLiteral("%1: %2").arg(file, db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc))));
    sqlite3_busy_timeout(db, kSqliteBusyMs);
    return handle;
}

QString SqliteError(sqlite3* db)
{
    return QString::fromUtf8(sqlite3_errmsg(db));
}

// Copies every page of src's main database into dst's in one step: one read
// transaction on src (a consistent copy while others write), one write
// transaction on dst (the destination changes whole or not at all).
void CopyDatabase(sqlite3* src, sqlite3* dst)
{
    sqlite3_backup* backup = sqlite3_backup_init(dst, "main", src, "main");
    if (!backup) Fail(SqliteError(dst));
    int rc = SQLITE_OK;
    for (int waited = 0;;) {
        rc = sqlite3_backup_step(backup, -1);
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && waited < kSqliteBusyMs) {
            QThread::msleep(50);
            waited += 50;
            continue;
        }
        break;
    }
    sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE) {
        if (rc == SQLITE_BUSY || rc == SQLITE_LOCKED)
            Fail(QStringLiteral("La base de datos está en uso por otras conexiones (%1).").arg(QString::fromUtf8(sqlite3_errstr(rc))));
        const QString message = sqlite3_errcode(dst) != SQLITE_OK ? SqliteError(dst) : QString::fromUtf8(sqlite3_errstr(rc));
        Fail(message);
    }
}

QString QueryText(sqlite3* db, const char* sql)
{
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) Fail(SqliteError(db));
    QStringList rows;
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW)
        rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0)));
    const QString error = rc == SQLITE_DONE ? QString() : SqliteError(db);
    sqlite3_finalize(stmt);
    if (!error.isEmpty()) Fail(error);
    return rows.join(u'\n');
}

void BackupSqlite(const TkxBackupTarget& target, const QString& fileName)
{
    if (!QFileInfo::exists(target.Database)) Fail(QStringLiteral("%1: no existe la base de datos.").arg(target.Database));
    // The copy is made beside the file and takes its name only when whole.
    const QString partial = fileName + QStringLiteral(".part");
    QFile::remove(partial);
    {
        QFile made(partial);
        if (!made.open(QIODevice::WriteOnly)) Fail(QStringLiteral("%1: %2").arg(partial, made.errorString()));
        made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    try {
        SqliteHandle src = OpenSqlite(target.Database, SQLITE_OPEN_READONLY);
        SqliteHandle dst = OpenSqlite(partial, SQLITE_OPEN_READWRITE);
        CopyDatabase(src.get(), dst.get());
        // The copy stands alone: one file, without a write-ahead log.
        QueryText(dst.get(), "PRAGMA journal_mode=DELETE");
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    QFile::remove(fileName);
    if (!QFile::rename(partial, fileName)) {
        QFile::remove(partial);
        Fail(QStringLiteral("%1: no se ha podido escribir la copia.").arg(fileName));
    }
}

void CheckSqliteFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    if (file.read(16) != QByteArray("SQLite format 3\0", 16))
        Fail(QStringLiteral("%1: no es una copia de seguridad de una base de datos SQLite.").arg(fileName));
    file.close();
    SqliteHandle db = OpenSqlite(fileName, SQLITE_OPEN_READONLY);
    const QString check = QueryText(db.get(), "PRAGMA quick_check");
    if (check != QStringLiteral("ok")) Fail(QStringLiteral("%1: la copia de seguridad está dañada (%2).").arg(fileName, check));
    if (QueryText(db.get(), "SELECT COUNT(*) FROM sqlite_master WHERE type = 'table' AND name = '_Properties'") != QStringLiteral("1"))
        Fail(QStringLiteral("%1: no es una copia de seguridad de este programa.").arg(fileName));
}

void RestoreSqlite(const TkxBackupTarget& target, const QString& fileName)
{
    SqliteHandle src = OpenSqlite(fileName, SQLITE_OPEN_READONLY);
    SqliteHandle dst = OpenSqlite(target.Database, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    CopyDatabase(src.get(), dst.get());
}

// ------------------------------------------------------------ PostgreSQL

QString Tool(const QString& name)
{
    const QString folder = PgToolsFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QStringList ConnectionArguments(const TkxBackupTarget& target)
{
    QStringList args{QStringLiteral("--no-password")};
    if (!target.Server.isEmpty()) args << QStringLiteral("--host=") + target.Server;
    if (target.Port > 0) args << QStringLiteral("--port=") + QString::number(target.Port);
    if (!target.UserName.isEmpty()) args << QStringLiteral("--username=") + target.UserName;
    return args;
}

struct ToolRun {
    QByteArray Output;
    QString Errors;
};

// Runs a client program with an argument list (no shell); the password goes
// in its environment. Raises with the program's messages when it fails.
ToolRun RunTool(const QString& program, const QStringList& args, const TkxBackupTarget& target)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!target.Password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), target.Password);
    if (!target.SslMode.isEmpty()) env.insert(QStringLiteral("PGSSLMODE"), target.SslMode);
    if (!target.SslRootCert.isEmpty()) env.insert(QStringLiteral("PGSSLROOTCERT"), target.SslRootCert);
    process.setProcessEnvironment(env);
    process.setProgram(Tool(program));
    process.setArguments(args);
    process.start();
    if (!process.waitForStarted(-1)) Fail(QStringLiteral("%1: %2").arg(Tool(program), process.errorString()));
    process.closeWriteChannel();
    process.waitForFinished(-1);
    ToolRun run{process.readAllStandardOutput(), QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        Fail(run.Errors.isEmpty() ? QStringLiteral("%1 ha terminado con el código %2.").arg(program).arg(process.exitCode())
                                  : run.Errors);
    return run;
}

std::unique_ptr<TkxDbDriver> ConnectPg(const TkxBackupTarget& target, const QString& database)
{
    auto driver = CreatePostgreSQLDriver();
    TkxConnectParams p;
    p.Backend = TkxBackend::PostgreSQL;
    p.Server = target.Server;
    p.Port = target.Port;
    p.UserName = target.UserName;
    p.Password = target.Password;
    p.Database = database;
    p.SslMode = target.SslMode;
    p.SslRootCert = target.SslRootCert;
    p.ApplicationName = QStringLiteral("VURaru restore");
    driver->Open(p);
    return driver;
}

void BackupPg(const TkxBackupTarget& target, const QString& fileName)
{
    // The file exists for the user only before the dump writes into it.
    const QString partial = fileName + QStringLiteral(".part");
    QFile::remove(partial);
    {
        QFile made(partial);
        if (!made.open(QIODevice::WriteOnly)) Fail(QStringLiteral("%1: %2").arg(partial, made.errorString()));
        made.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    QStringList args = ConnectionArguments(target);
    args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + partial;
    if (!target.Schema.isEmpty()) args << QStringLiteral("--schema=") + QuotedDatabaseName(target.Schema);
    args << QStringLiteral("--dbname=") + target.Database;
    try {
        RunTool(QStringLiteral("pg_dump"), args, target);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
    QFile::remove(fileName);
    if (!QFile::rename(partial, fileName)) {
        QFile::remove(partial);
        Fail(QStringLiteral("%1: no se ha podido escribir la copia.").arg(fileName));
    }
}

// The schemas whose version table the archive holds.
QStringList MarkerSchemas(const QByteArray& listing)
{
    QStringList schemas;
    for (const QByteArray& raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u';')) continue;
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const qsizetype at = words.indexOf(QStringLiteral("TABLE"));
        // "TABLE <schema> <name> <owner>"; "TABLE DATA ..." is the table's rows.
        if (at < 0 || at + 2 >= words.size() || words[at + 1] == QStringLiteral("DATA")) continue;
        if (words[at + 2].compare(kMarkerTable, Qt::CaseInsensitive) == 0) schemas << words[at + 1];
    }
    return schemas;
}

void CheckPgFile(const TkxBackupTarget& target, const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: %2").arg(fileName, file.errorString()));
    if (file.read(5) != QByteArray("PGDMP"))
        Fail(QStringLiteral("%1: no es una copia de seguridad de una base de datos PostgreSQL.").arg(fileName));
    file.close();
    const ToolRun run = RunTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), fileName}, target);
    const QStringList schemas = MarkerSchemas(run.Output);
    if (schemas.isEmpty()) Fail(QStringLiteral("%1: no es una copia de seguridad de este programa.").arg(fileName));
    const QString wanted = target.Schema.isEmpty() ? QStringLiteral("public") : target.Schema;
    if (!schemas.contains(wanted))
        Fail(QStringLiteral("%1: la copia es del esquema \"%2\", no del esquema \"%3\" de esta base de datos.")
                 .arg(fileName, schemas.first(), wanted));
    // The whole archive is read once (its script thrown away): a damaged or
    // cut file is refused here, not halfway through the restore.
    RunTool(QStringLiteral("pg_restore"), {QStringLiteral("--file=") + QProcess::nullDevice(), fileName}, target);
}

QStringList RestoreArguments(const TkxBackupTarget& target, const QString& database, const QString& fileName)
{
    QStringList args = ConnectionArguments(target);
    args << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error") << QStringLiteral("--no-owner")
         << QStringLiteral("--no-privileges") << QStringLiteral("--dbname=") + database << fileName;
    return args;
}

// A schema: the current one steps aside under another name while the
// archive is restored in one transaction, and is dropped only when the
// restore has committed; otherwise it takes its name back.
void RestorePgSchema(const TkxBackupTarget& target, const QString& fileName)
{
    const QString schema = QuotedDatabaseName(target.Schema);
    const QString aside = QuotedDatabaseName(target.Schema.left(40) + QStringLiteral("_restore_old"));
    auto driver = ConnectPg(target, target.Database);
    driver->ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(aside));
    driver->ExecScript(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(schema, aside));
    try {
        RunTool(QStringLiteral("pg_restore"), RestoreArguments(target, target.Database, fileName), target);
    } catch (...) {
        driver->ExecScript(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE; ALTER SCHEMA %2 RENAME TO %1").arg(schema, aside));
        throw;
    }
    driver->ExecScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(aside));
}

// A whole database: the archive goes into a new database, which takes the
// name of the current one once that is dropped.
void RestorePgDatabase(const TkxBackupTarget& target, const QString& fileName)
{
    const QString fresh = target.Database.left(40) + QStringLiteral("_restore_new");
    const QString database = QuotedDatabaseName(target.Database);
    const QString freshQuoted = QuotedDatabaseName(fresh);
    auto driver = ConnectPg(target, QStringLiteral("postgres"));
    driver->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(freshQuoted));
    driver->ExecScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(freshQuoted));
    try {
        RunTool(QStringLiteral("pg_restore"), RestoreArguments(target, fresh, fileName), target);
        driver->ExecScript(QStringLiteral("DROP DATABASE %1").arg(database));
    } catch (...) {
        driver->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(freshQuoted));
        throw;
    }
    driver->ExecScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(freshQuoted, database));
}

} // namespace

QString& PgToolsFolder()
{
    static QString folder;
    return folder;
}

TkxBackupTarget BackupTargetOf(TkxConnection& connection)
{
    TkxBackupTarget t;
    t.Backend = connection.Backend();
    if (t.Backend == TkxBackend::SQLite) {
        const QString name = connection.GetDatabase();
        // A bare name is a file of the database folder; a path is the file itself.
        CheckName(name.contains(u'/') ? QFileInfo(name).completeBaseName() : name, QStringLiteral("la base de datos"));
        t.Database = connection.DatabaseFile();
        return t;
    }
    t.Database = connection.GetDatabase();
    // No name: libpq's default, as the connection itself uses it.
    if (t.Database.isEmpty()) t.Database = qEnvironmentVariable("PGDATABASE");
    CheckName(t.Database, QStringLiteral("la base de datos"));
    t.Schema = connection.Schema();
    if (!t.Schema.isEmpty()) CheckName(t.Schema, QStringLiteral("el esquema"));
    t.Server = connection.Server();
    t.Port = connection.Port();
    t.UserName = connection.UserName();
    t.Password = DBPassword();
    if (connection.OnWillConnect) connection.OnWillConnect(t.Password);
    t.SslMode = connection.SslMode();
    t.SslRootCert = connection.SslRootCert();
    return t;
}

QString BackupCommandText(const TkxBackupTarget& target, const QString& fileName)
{
    if (target.Backend == TkxBackend::SQLite)
        return QStringLiteral("BACKUP %1 TO %2").arg(target.Database, fileName);
    QString what = target.Database;
    if (!target.Schema.isEmpty()) what += u'.' + target.Schema;
    return QStringLiteral("pg_dump %1 TO %2").arg(what, fileName);
}

void BackupDatabase(const TkxBackupTarget& target, const QString& fileName)
{
    if (fileName.trimmed().isEmpty()) Fail(QStringLiteral("Falta el nombre del archivo de la copia."));
    if (target.Backend == TkxBackend::SQLite) {
        BackupSqlite(target, fileName);
    } else {
        CheckName(target.Database, QStringLiteral("la base de datos"));
        if (!target.Schema.isEmpty()) CheckName(target.Schema, QStringLiteral("el esquema"));
        BackupPg(target, fileName);
    }
}

void CheckBackupFile(const TkxBackupTarget& target, const QString& fileName)
{
    if (!QFileInfo(fileName).isFile()) Fail(fileName + QStringLiteral(": Fichero Inexistente"));
    if (target.Backend == TkxBackend::SQLite) CheckSqliteFile(fileName);
    else CheckPgFile(target, fileName);
}

void RestoreDatabase(const TkxBackupTarget& target, const QString& fileName)
{
    if (target.Backend == TkxBackend::PostgreSQL) {
        CheckName(target.Database, QStringLiteral("la base de datos"));
        if (!target.Schema.isEmpty()) CheckName(target.Schema, QStringLiteral("el esquema"));
    }
    CheckBackupFile(target, fileName);
    if (target.Backend == TkxBackend::SQLite) RestoreSqlite(target, fileName);
    else if (target.Schema.isEmpty()) RestorePgDatabase(target, fileName);
    else RestorePgSchema(target, fileName);
}

} // namespace app
