// Whole PostgreSQL databases and schemas: made and dropped on the server's
// maintenance database, backed up with pg_dump and restored with pg_restore
// and psql, so that the database is at every moment the old one or the new
// one, whatever moment the process dies at.
//
// A schema: the backup's script is loaded by psql in one transaction that
// first renames the live schema to "<schema>_restore_old", so that the new
// schema takes its name when that transaction commits and not before; the
// old one is dropped after. A whole database: the backup goes into the new
// database "<database>_restore_new"; one transaction then renames the live
// one to "<database>_restore_old" and the new one to the live name; the old
// one is dropped last. A restore first puts back what an interrupted one
// left behind.
#include "framework/data/kxDriver.h"

#include "framework/data/kxDBUtils.h"
#include "framework/data/kxDriver_p.h"
#include "framework/data/kxExceptions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryFile>
#include <QThread>

#include <functional>
#include <memory>
#include <utility>

namespace {
// A namespace of its own: the folder's files are compiled together.
namespace pg_admin {

[[noreturn]] void Fail(const QString& message)
{
    throw EkxException(message);
}

void Tell(const TkxRestoreStep& step, const char* name)
{
    if (step) step(QString::fromLatin1(name));
}

QString Tool(const QString& name)
{
    const QString folder = PgToolsFolder();
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

QStringList ConnectionArguments(const TkxConnectParams& params)
{
    QStringList args{QStringLiteral("--no-password")};
    if (!params.Server.isEmpty()) args << QStringLiteral("--host=") + params.Server;
    if (params.Port > 0) args << QStringLiteral("--port=") + QString::number(params.Port);
    if (!params.UserName.isEmpty()) args << QStringLiteral("--username=") + params.UserName;
    return args;
}

struct ToolRun {
    QByteArray Output;
    QString Errors;
};

// Runs a client program with an argument list (no shell); the password goes
// in its environment. `started` hears when it runs. Raises with the
// program's messages when it fails.
ToolRun RunTool(const QString& program, const QStringList& args, const TkxConnectParams& params,
                const std::function<void()>& started = {})
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!params.Password.isEmpty()) env.insert(QStringLiteral("PGPASSWORD"), params.Password);
    if (!params.SslMode.isEmpty()) env.insert(QStringLiteral("PGSSLMODE"), params.SslMode);
    if (!params.SslRootCert.isEmpty()) env.insert(QStringLiteral("PGSSLROOTCERT"), params.SslRootCert);
    process.setProcessEnvironment(env);
    process.setProgram(Tool(program));
    process.setArguments(args);
    process.start();
    if (!process.waitForStarted(-1)) Fail(QStringLiteral("%1: %2").arg(Tool(program), process.errorString()));
    process.closeWriteChannel();
    if (started) started();
    process.waitForFinished(-1);
    ToolRun run{process.readAllStandardOutput(), QString::fromLocal8Bit(process.readAllStandardError()).trimmed()};
    if (process.exitStatus() != QProcess::NormalExit)
        Fail(run.Errors.isEmpty() ? QStringLiteral("%1 se ha interrumpido.").arg(program) : run.Errors);
    if (process.exitCode() != 0)
        Fail(run.Errors.isEmpty() ? QStringLiteral("%1 ha terminado con el código %2.").arg(program).arg(process.exitCode())
                                  : run.Errors);
    return run;
}

// A connection of the restore or the creation itself: it marks nothing in use.
std::unique_ptr<TkxDbDriver> Connect(const TkxConnectParams& params, const QString& database)
{
    auto driver = CreatePostgreSQLDriver();
    TkxConnectParams p = params;
    p.Database = database;
    p.Schema.clear();
    p.MarksInUse = false;
    driver->Open(p);
    return driver;
}

// The rows of a statement, each value as text; `$1`, `$2` ... take the texts.
QList<QStringList> Rows(TkxDbDriver& driver, const QString& sql, const QStringList& values = {})
{
    auto st = driver.Prepare(sql);
    for (int i = 0; i < values.size(); ++i) st->Bind(i, values[i]);
    st->Execute();
    QList<QStringList> rows;
    while (st->Next()) {
        QStringList row;
        for (int c = 0; c < st->ColumnCount(); ++c) {
            const Variant v = st->Value(c);
            row << (v.IsEmpty() ? QString() : v.ToString());
        }
        rows << row;
    }
    return rows;
}

bool DatabaseExists(TkxDbDriver& driver, const QString& name)
{
    return !Rows(driver, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = $1"), {name}).isEmpty();
}

bool SchemaExists(TkxDbDriver& driver, const QString& name)
{
    return !Rows(driver, QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"), {name}).isEmpty();
}

// The sessions of rows (pid, program, user, machine), each named for the user.
QStringList SessionTexts(const QList<QStringList>& rows)
{
    QStringList texts;
    for (const QStringList& r : rows)
        texts << QStringLiteral("%1 (sesión %2, usuario %3, equipo %4)")
                     .arg(r[1].isEmpty() ? QStringLiteral("programa sin nombre") : r[1], r[0], r[2],
                          r[3].isEmpty() ? QStringLiteral("local") : r[3]);
    return texts;
}

const QString kSessionColumns = QStringLiteral(
    "a.pid::text, a.application_name, a.usename, COALESCE(a.client_hostname, host(a.client_addr), '')");

// The other sessions connected to a database.
QStringList DatabaseSessions(TkxDbDriver& driver, const QString& database)
{
    return SessionTexts(Rows(driver,
                             QStringLiteral("SELECT %1 FROM pg_stat_activity a WHERE a.datname = $1 AND a.pid <> pg_backend_pid() "
                                            "ORDER BY a.pid")
                                 .arg(kSessionColumns),
                             {database}));
}

// The sessions that mark the schema in use (kxPgDriver.cpp): holders of the
// shared advisory lock of its name.
QStringList SchemaSessions(TkxDbDriver& driver, const QString& schema)
{
    return SessionTexts(Rows(driver,
                             QStringLiteral("SELECT DISTINCT %1 FROM pg_locks l JOIN pg_stat_activity a ON a.pid = l.pid "
                                            "WHERE l.locktype = 'advisory' AND l.granted AND l.objsubid = 2 "
                                            "AND l.database = (SELECT oid FROM pg_database WHERE datname = current_database()) "
                                            "AND l.classid::bigint = %2 AND l.objid::bigint = (hashtext($1)::bigint & 4294967295) "
                                            "AND a.pid <> pg_backend_pid() ORDER BY 1")
                                 .arg(kSessionColumns)
                                 .arg(kPgSchemaLockClass),
                             {schema}));
}

// True once `done` is; tried for a few seconds, for sessions that are
// ending (a program that has just closed, a process that has just died).
bool WaitFor(const std::function<bool()>& done)
{
    for (int waited = 0;; waited += 100) {
        if (done()) return true;
        if (waited >= 3000) return false;
        QThread::msleep(100);
    }
}

// A name that leaves room for a suffix within the server's 63 characters.
QString Beside(const QString& name, const char* suffix)
{
    return name.left(40) + QLatin1String(suffix);
}

// The (schema, table) pairs of an archive's list (pg_restore --list):
// "TABLE <schema> <name> <owner>"; "TABLE DATA" lines are the rows.
QList<std::pair<QString, QString>> ArchiveTables(const QByteArray& listing)
{
    QList<std::pair<QString, QString>> tables;
    for (const QByteArray& raw : listing.split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(u';')) continue;
        const QStringList words = line.split(u' ', Qt::SkipEmptyParts);
        const qsizetype at = words.indexOf(QStringLiteral("TABLE"));
        if (at < 0 || at + 2 >= words.size() || words[at + 1] == QStringLiteral("DATA")) continue;
        tables << std::pair(words[at + 1], words[at + 2]);
    }
    return tables;
}

// A value of COPY's text form: "\N" is null, backslash escapes.
QString CopyValue(const QByteArray& field)
{
    if (field == "\\N") return QString();
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        if (field[i] != '\\' || i + 1 == field.size()) {
            out += field[i];
            continue;
        }
        const char c = field[++i];
        switch (c) {
        case 'n': out += '\n'; break;
        case 'r': out += '\r'; break;
        case 't': out += '\t'; break;
        case 'b': out += '\b'; break;
        case 'f': out += '\f'; break;
        case 'v': out += '\v'; break;
        default: out += c; break;
        }
    }
    return QString::fromUtf8(out);
}

// The columns and rows of the one COPY block of a data-only script.
void ReadCopy(const QByteArray& script, TkxBackupContents& contents)
{
    bool inside = false;
    for (const QByteArray& line : script.split('\n')) {
        if (!inside) {
            if (!line.startsWith("COPY ") || !line.endsWith("FROM stdin;")) continue;
            const qsizetype open = line.indexOf('('), close = line.lastIndexOf(')');
            if (open < 0 || close < open) continue;
            for (const QByteArray& name : line.mid(open + 1, close - open - 1).split(','))
                contents.Columns << QString::fromUtf8(name.trimmed()).remove(u'"');
            inside = true;
            continue;
        }
        if (line == "\\.") break;
        QStringList row;
        for (const QByteArray& field : line.split('\t')) row << CopyValue(field);
        contents.Rows << row;
    }
}

class PgAdmin final : public TkxDbAdmin {
public:
    QString DatabaseOf(const QString& name, const QString&) const override { return name; }

    void CreateDatabase(const TkxConnectParams& params) override
    {
        Connect(params, QStringLiteral("postgres"))->ExecScript(QStringLiteral("CREATE DATABASE ") + QuotedDatabaseName(params.Database));
    }

    void DropDatabase(const TkxConnectParams& params) override
    {
        Connect(params, QStringLiteral("postgres"))
            ->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS ") + QuotedDatabaseName(params.Database));
    }

    void Backup(const TkxConnectParams& params, const QString& file) override
    {
        // A name that is not plain stops here, before any file is made.
        const QString schema = params.Schema.isEmpty() ? QString() : QuotedDatabaseName(params.Schema);
        QuotedDatabaseName(params.Database);
        TkxBackupFile out(file);
        QStringList args = ConnectionArguments(params);
        args << QStringLiteral("--format=custom") << QStringLiteral("--file=") + out.Path();
        if (!schema.isEmpty()) args << QStringLiteral("--schema=") + schema;
        args << QStringLiteral("--dbname=") + params.Database;
        try {
            RunTool(QStringLiteral("pg_dump"), args, params);
        } catch (const EkxException& e) {
            out.Fail(e.Message());
        }
        out.Commit();
    }

    TkxBackupContents ReadBackup(const TkxConnectParams& params, const QString& file, const QString& table) override
    {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly)) Fail(QStringLiteral("%1: %2").arg(file, f.errorString()));
        if (f.read(5) != QByteArray("PGDMP"))
            Fail(QStringLiteral("%1: no es una copia de seguridad de una base de datos PostgreSQL.").arg(file));
        f.close();
        const auto named = [&](const std::function<ToolRun()>& run) {
            try {
                return run();
            } catch (const EkxException& e) {
                Fail(QStringLiteral("%1: la copia de seguridad está dañada (%2).").arg(file, e.Message()));
            }
        };
        const QList<std::pair<QString, QString>> all =
            ArchiveTables(named([&] { return RunTool(QStringLiteral("pg_restore"), {QStringLiteral("--list"), file}, params); }).Output);
        const QString wanted = params.Schema.isEmpty() ? QStringLiteral("public") : params.Schema;
        TkxBackupContents contents;
        for (const auto& [schema, name] : all)
            if (schema == wanted) contents.Tables << name;
        if (contents.Tables.isEmpty() && !all.isEmpty())
            Fail(QStringLiteral("%1: la copia es del esquema \"%2\", no del esquema \"%3\" de esta base de datos.")
                     .arg(file, all.first().first, wanted));
        // The whole archive is read once (its script thrown away): a damaged
        // or cut file is refused here, not halfway through the restore.
        named([&] {
            return RunTool(QStringLiteral("pg_restore"), {QStringLiteral("--file=") + QProcess::nullDevice(), file}, params);
        });
        for (const QString& name : std::as_const(contents.Tables)) {
            if (name.compare(table, Qt::CaseInsensitive) != 0) continue;
            const ToolRun rows = named([&] {
                return RunTool(QStringLiteral("pg_restore"),
                               {QStringLiteral("--data-only"), QStringLiteral("--schema=") + wanted, QStringLiteral("--table=") + name,
                                QStringLiteral("--file=-"), file},
                               params);
            });
            ReadCopy(rows.Output, contents);
        }
        return contents;
    }

    QString Restore(const TkxConnectParams& params, const QString& file, const TkxRestoreStep& step) override
    {
        return params.Schema.isEmpty() ? RestoreDatabase(params, file, step) : RestoreSchema(params, file, step);
    }

private:
    QString RestoreSchema(const TkxConnectParams& params, const QString& file, const TkxRestoreStep& step)
    {
        const QString schema = QuotedDatabaseName(params.Schema);
        const QString oldName = Beside(params.Schema, "_restore_old");
        const QString old = QuotedDatabaseName(oldName);
        auto driver = Connect(params, params.Database);
        // The schema is claimed: the program's sessions hold its lock shared
        // while they are open, and none opens while the restore holds it.
        // Sessions that are ending at this moment are given a little time.
        const auto claim = [&] {
            return Rows(*driver, QStringLiteral("SELECT pg_try_advisory_lock(%1, hashtext($1))::int").arg(kPgSchemaLockClass),
                        {params.Schema})
                       .value(0)
                       .value(0) == QStringLiteral("1");
        };
        if (!WaitFor(claim)) {
            const QStringList sessions = SchemaSessions(*driver, params.Schema);
            Fail(QStringLiteral("No se puede restaurar el esquema \"%1\" de la base de datos \"%2\": lo están usando otras sesiones: %3. "
                                "Ciérrelas y vuelva a intentarlo.")
                     .arg(params.Schema, params.Database,
                          sessions.isEmpty() ? QStringLiteral("otra restauración") : sessions.join(QStringLiteral("; "))));
        }
        Tell(step, "reservada");
        // What an interrupted restore left.
        QString said;
        bool live = SchemaExists(*driver, params.Schema);
        if (SchemaExists(*driver, oldName)) {
            if (live) {
                driver->ExecScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(old));
                said = QStringLiteral("Una restauración anterior se interrumpió después de cambiar el esquema \"%1\" por el de su copia: "
                                      "se ha borrado el esquema anterior que había dejado, \"%2\".")
                           .arg(params.Schema, oldName);
            } else {
                driver->ExecScript(QStringLiteral("ALTER SCHEMA %1 RENAME TO %2").arg(old, schema));
                live = true;
                said = QStringLiteral("Una restauración anterior se interrumpió y dejó el esquema \"%1\" con el nombre \"%2\": "
                                      "ha recuperado su nombre, y la base de datos ha vuelto a ser la de antes de aquella restauración.")
                           .arg(params.Schema, oldName);
            }
            Tell(step, "recuperada");
        }
        // The backup's script, whole, before anything changes.
        QTemporaryFile script(QDir(QDir::tempPath()).filePath(QStringLiteral("kx_restore_XXXXXX.sql")));
        if (!script.open()) Fail(QStringLiteral("%1: %2").arg(script.fileName(), script.errorString()));
        script.close();
        RunTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"), QStringLiteral("--file=") + script.fileName(), file},
                params);
        Tell(step, "preparada");
        // One transaction: the live schema steps aside and the backup's takes
        // its name, or nothing changes.
        QStringList args = ConnectionArguments(params);
        args << QStringLiteral("--no-psqlrc") << QStringLiteral("--quiet") << QStringLiteral("--set=ON_ERROR_STOP=1")
             << QStringLiteral("--single-transaction") << QStringLiteral("--output=") + QProcess::nullDevice()
             << QStringLiteral("--dbname=") + params.Database;
        if (live) args << QStringLiteral("--command=ALTER SCHEMA %1 RENAME TO %2").arg(schema, old);
        args << QStringLiteral("--file=") + script.fileName();
        RunTool(QStringLiteral("psql"), args, params, [&] { Tell(step, "cargando"); });
        Tell(step, "cambiada");
        if (live) driver->ExecScript(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(old));
        Tell(step, "terminada");
        return said;
    }

    QString RestoreDatabase(const TkxConnectParams& params, const QString& file, const TkxRestoreStep& step)
    {
        const QString database = QuotedDatabaseName(params.Database);
        const QString freshName = Beside(params.Database, "_restore_new");
        const QString oldName = Beside(params.Database, "_restore_old");
        const QString fresh = QuotedDatabaseName(freshName), old = QuotedDatabaseName(oldName);
        auto driver = Connect(params, QStringLiteral("postgres"));
        // What an interrupted restore left.
        QStringList said;
        bool live = DatabaseExists(*driver, params.Database);
        if (DatabaseExists(*driver, freshName)) {
            if (live) {
                driver->ExecScript(QStringLiteral("DROP DATABASE %1").arg(fresh));
                said << QStringLiteral("Una restauración anterior se interrumpió antes de terminar: se ha borrado la base de datos "
                                       "\"%1\" que había dejado a medio cargar; la base de datos \"%2\" sigue como estaba.")
                            .arg(freshName, params.Database);
            } else {
                // Left by a restore that dropped the live database before the
                // loaded one took its name: the loaded one is all there is.
                driver->ExecScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(fresh, database));
                live = true;
                said << QStringLiteral("Una restauración anterior se interrumpió después de borrar la base de datos \"%1\": "
                                       "la copia que había cargado, \"%2\", ha tomado su nombre.")
                            .arg(params.Database, freshName);
            }
        }
        if (DatabaseExists(*driver, oldName)) {
            if (live) {
                driver->ExecScript(QStringLiteral("DROP DATABASE %1").arg(old));
                said << QStringLiteral("Una restauración anterior se interrumpió después de cambiar la base de datos \"%1\" por su "
                                       "copia: se ha borrado la base de datos anterior que había dejado, \"%2\".")
                            .arg(params.Database, oldName);
            } else {
                driver->ExecScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(old, database));
                said << QStringLiteral("Una restauración anterior se interrumpió y dejó la base de datos \"%1\" con el nombre \"%2\": "
                                       "ha recuperado su nombre.")
                            .arg(params.Database, oldName);
            }
        }
        if (!said.isEmpty()) Tell(step, "recuperada");
        const auto refuseSessions = [&] {
            if (WaitFor([&] { return DatabaseSessions(*driver, params.Database).isEmpty(); })) return;
            const QStringList sessions = DatabaseSessions(*driver, params.Database);
            if (sessions.isEmpty()) return;
            Fail(QStringLiteral("No se puede restaurar la base de datos \"%1\": la están usando otras sesiones: %2. "
                                "Ciérrelas y vuelva a intentarlo.")
                     .arg(params.Database, sessions.join(QStringLiteral("; "))));
        };
        refuseSessions();
        Tell(step, "comprobada");
        driver->ExecScript(QStringLiteral("CREATE DATABASE %1 TEMPLATE template0").arg(fresh));
        try {
            QStringList args = ConnectionArguments(params);
            args << QStringLiteral("--single-transaction") << QStringLiteral("--exit-on-error") << QStringLiteral("--no-owner")
                 << QStringLiteral("--no-privileges") << QStringLiteral("--dbname=") + freshName << file;
            RunTool(QStringLiteral("pg_restore"), args, params, [&] { Tell(step, "cargando"); });
            Tell(step, "cargada");
            // Renaming waits for no one: a session that came meanwhile makes
            // it fail, and the transaction leaves both names as they were.
            refuseSessions();
            driver->Begin();
            try {
                driver->ExecScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(database, old));
                driver->ExecScript(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(fresh, database));
                driver->Commit();
            } catch (...) {
                if (driver->InTransaction()) driver->Rollback();
                throw;
            }
        } catch (...) {
            try {
                driver->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(fresh));
            } catch (...) {
            }
            throw;
        }
        Tell(step, "cambiada");
        driver->ExecScript(QStringLiteral("DROP DATABASE %1").arg(old));
        Tell(step, "terminada");
        return said.join(u'\n');
    }
};

} // namespace pg_admin
} // namespace

TkxDbAdmin& PostgreSQLAdmin()
{
    static pg_admin::PgAdmin admin;
    return admin;
}
