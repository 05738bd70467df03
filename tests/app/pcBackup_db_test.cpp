// Backup and restore: a copy taken while another process writes restores
// whole and consistent; a restore replaces the database, never loses it
// whatever step it dies at, and waits for no other program using it; files
// that are not backups of this program, or of a newer one, are refused
// before anything changes, older ones upgraded; a backup that cannot be
// written says why and leaves nothing; both need the restricted-area
// permission; names that are not plain names never reach a statement or a
// tool.
#include "app/pcBackup.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/mastersLibrary.h"
#include "support/kxTestSecrets.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "support/kxTestConnection.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QThread>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sys/resource.h>
#include <unistd.h>

using namespace app;

namespace {

class Backup : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        conn = KxConnectTestDatabase(db);
        CreateTables(*conn, AdministrationTables());
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER NOT NULL PRIMARY KEY)"));
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE BkChild (N INTEGER NOT NULL PRIMARY KEY)"));
        WriteVersion(*conn, kDatabaseVersion, kDatabaseRevision);
        target = BackupTargetOf(*conn);
    }
    void TearDown() override { conn.reset(); }

    bool Sqlite() const { return db.Backend() == TkxBackend::SQLite; }
    int Count(const QString& table)
    {
        return KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM ") + table).value(0).toInt();
    }
    void Reconnect()
    {
        conn.reset();
        conn = KxConnectTestDatabase(db);
    }
    QString Path(const QString& name) const { return dir.filePath(name); }
    QStringList Rows(const QString& sql) { return KxQueryRows(*conn, sql); }
    // About `bytes` of data that does not compress, in a table of its own.
    void AddBulk(int bytes)
    {
        conn->ExecuteDirect(QStringLiteral("CREATE TABLE BkBulk (B %1)").arg(conn->Dialect().ColumnType(TFieldType::Blob)));
        for (int done = 0; done < bytes; done += 65536) {
            QByteArray chunk(65536, Qt::Uninitialized);
            QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(chunk.data()), chunk.size() / 4);
            TkxDBCommand insert;
            insert.SetConnection(conn.get());
            insert.SetCommandText(QStringLiteral("INSERT INTO BkBulk (B) VALUES (:PARAM_B)"));
            insert.ParamByName(QStringLiteral("PARAM_B")).SetValue(Variant(chunk));
            insert.Execute();
        }
    }
    // A program that writes to the database, marking it in use, until it
    // is killed; started once it has written.
    void StartWriter(QProcess& writer)
    {
        writer.setProgram(QStringLiteral(KX_BACKUP_WRITER));
        writer.setArguments({Sqlite() ? QStringLiteral("sqlite") : QStringLiteral("postgresql"),
                             Sqlite() ? db.Params().Database : QString(), db.Params().Schema});
        writer.start();
        ASSERT_TRUE(writer.waitForStarted());
        ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().constData();
        ASSERT_EQ(writer.readLine().trimmed(), QByteArray("ready"));
    }

    TkxTestDatabase db;
    std::unique_ptr<TkxConnection> conn;
    TkxBackupTarget target;
    QTemporaryDir dir;
};

// integrity_check of an SQLite file, read by the engine itself.
QString IntegrityCheck(const QString& file)
{
    sqlite3* h = nullptr;
    sqlite3_open_v2(QFile::encodeName(file).constData(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    QString result;
    if (sqlite3_prepare_v2(h, "PRAGMA integrity_check", -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        result = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    sqlite3_close_v2(h);
    return result;
}

// A whole database of the PostgreSQL test server for one test, dropped
// with what a restore may leave beside it.
class TWholeDatabase {
public:
    explicit TWholeDatabase(const char* prefix) : Name(QStringLiteral("%1_%2").arg(QLatin1String(prefix)).arg(QCoreApplication::applicationPid()))
    {
        TkxConnectParams p;
        p.Backend = TkxBackend::PostgreSQL;
        m_admin->Open(p);
        Drop();
    }
    ~TWholeDatabase() { Drop(); }

    // The database and what a restore names beside it, dropped.
    void Drop()
    {
        for (const char* suffix : {"", "_restore_new", "_restore_old"})
            m_admin->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1%2\"").arg(Name, QLatin1String(suffix)));
    }
    void Exec(const QString& sql) { m_admin->ExecScript(sql); }
    // A database of the program (the administration's tables, the version
    // row) whose BkParent holds `n`; `suffix` names one beside it.
    void Make(int n, const QString& suffix = QString())
    {
        Exec(QStringLiteral("CREATE DATABASE \"%1%2\"").arg(Name, suffix));
        auto c = Use(suffix);
        CreateTables(*c, AdministrationTables());
        WriteVersion(*c, kDatabaseVersion, kDatabaseRevision);
        c->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER); INSERT INTO BkParent VALUES (%1)").arg(n));
    }
    std::unique_ptr<TkxConnection> Use(const QString& suffix = QString()) const
    {
        auto c = std::make_unique<TkxConnection>();
        c->SetBackend(TkxBackend::PostgreSQL);
        c->SetDatabase(Name + suffix);
        c->SetSchema(QString());
        c->Open();
        return c;
    }
    QStringList Parents() const { return KxQueryRows(*Use(), QStringLiteral("SELECT N FROM BkParent ORDER BY N")); }
    // The target of a backup of the whole database on the test server.
    TkxBackupTarget Target(TkxBackupTarget on) const
    {
        on.Schema.clear();
        on.Database = Name;
        return on;
    }

    const QString Name;

private:
    std::unique_ptr<TkxDbDriver> m_admin = CreatePostgreSQLDriver();
};

// What an interrupted restore left, and what the next one must say of it.
struct TLeftover {
    const char* Left;
    std::function<void()> Leave;
    QString Says;
};

// Restores `file` over `target` in a process that dies with its client
// programs at the restore's n-th step, for n = 1, 2 ... until one ends.
// After each death the database is whole, the old one or the new one
// (`read` gives what it holds), and a restore started again ends with the
// new one; after a death that left something to put back, it says so.
// Gives the steps seen.
QStringList KillAtEveryStep(const TkxBackupTarget& target, const QString& file, const std::function<QStringList()>& read,
                            const std::function<void()>& makeOld, const QStringList& oldRows, const QStringList& newRows)
{
    QStringList seen;
    for (int stopAt = 1; stopAt < 30; ++stopAt) {
        makeOld();
        QProcess runner;
        runner.setProgram(QStringLiteral(KX_RESTORE_RUNNER));
        runner.setArguments({target.Backend == TkxBackend::SQLite ? QStringLiteral("sqlite") : QStringLiteral("postgresql"),
                             target.Database, target.Schema, file, QString::number(stopAt)});
        // Its own process group, which it ends whole.
        runner.setChildProcessModifier([] { ::setpgid(0, 0); });
        runner.start();
        EXPECT_TRUE(runner.waitForFinished(300000));
        QString last;
        for (const QString& line : QString::fromUtf8(runner.readAllStandardOutput()).split(u'\n'))
            if (line.startsWith(QStringLiteral("step "))) {
                last = line.mid(5);
                if (!seen.contains(last)) seen << last;
            }
        const bool ended = runner.exitStatus() == QProcess::NormalExit;
        const QStringList now = read();
        EXPECT_TRUE(now == oldRows || now == newRows) << "died at step " << stopAt << " (" << last.toStdString()
                                                      << "): " << now.join(u',').toStdString();
        if (ended) {
            EXPECT_EQ(runner.exitCode(), 0) << runner.readAllStandardError().constData();
            EXPECT_EQ(now, newRows);
            return seen;
        }
        QString said;
        EXPECT_NO_THROW(said = RestoreDatabase(target, file)) << "started again after step " << stopAt;
        EXPECT_EQ(read(), newRows) << "started again after step " << stopAt;
        // Killed once the new database had taken the old one's name, the old
        // one is still there for the next restore to drop.
        if (last == QLatin1String("cambiada")) {
            EXPECT_FALSE(said.isEmpty()) << "nothing said after step " << stopAt;
        }
    }
    ADD_FAILURE() << "the restore never ended";
    return seen;
}

TEST_F(Backup, ACopyTakenWhileAnotherProcessWritesRestoresWholeAndConsistent)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (1); INSERT INTO BkChild (N) VALUES (1)"));
    QProcess writer;
    StartWriter(writer);
    if (HasFailure()) return;

    const int before = Count(QStringLiteral("BkParent"));
    const QString file = Path(QStringLiteral("copy.bak"));
    BackupDatabase(target, file);
    const int after = Count(QStringLiteral("BkParent"));
    writer.kill();
    writer.waitForFinished();
    ASSERT_GT(Count(QStringLiteral("BkParent")), before) << "the writer did not write during the test";

    EXPECT_EQ(QFileInfo(file).permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                                               QFileDevice::WriteOther),
              QFileDevice::Permissions());
    if (Sqlite()) {
        EXPECT_EQ(IntegrityCheck(file), QStringLiteral("ok"));
    }
    EXPECT_NO_THROW(CheckBackupFile(target, file));

    conn.reset();
    RestoreDatabase(target, file);
    Reconnect();
    const int parents = Count(QStringLiteral("BkParent"));
    EXPECT_EQ(Count(QStringLiteral("BkChild")), parents) << "the copy holds half a transaction";
    EXPECT_GE(parents, before);
    EXPECT_LE(parents, after);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT MAX(N) FROM BkParent")).value(0).toInt(), parents);
    if (Sqlite()) {
        conn.reset();
        EXPECT_EQ(IntegrityCheck(db.Params().Database), QStringLiteral("ok"));
    }
}

TEST_F(Backup, ARestoreReplacesEverythingChangedAfterTheBackup)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (1); INSERT INTO BkParent (N) VALUES (2)"));
    const QString file = Path(QStringLiteral("a.bak"));
    BackupDatabase(target, file);
    conn->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; INSERT INTO BkParent (N) VALUES (7)"));
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE BkLater (N INTEGER)"));
    conn.reset();
    RestoreDatabase(target, file);
    Reconnect();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT N FROM BkParent ORDER BY N")), (QStringList{"1", "2"}));
    EXPECT_THROW(conn->ExecuteDirect(QStringLiteral("SELECT * FROM BkLater")), EkxBase);
}

TEST_F(Backup, AnotherBackupOverwritesTheFile)
{
    const QString file = Path(QStringLiteral("b.bak"));
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (1)"));
    BackupDatabase(target, file);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (2)"));
    BackupDatabase(target, file);
    // Nothing but the backup in its folder.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("b.bak")});
    conn.reset();
    RestoreDatabase(target, file);
    Reconnect();
    EXPECT_EQ(Count(QStringLiteral("BkParent")), 2);
}

TEST_F(Backup, FilesThatAreNotBackupsOfThisProgramOrComeFromANewerOneAreRefusedNamedAndNothingChanges)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (5)"));
    const QString good = Path(QStringLiteral("good.bak"));
    BackupDatabase(target, good);

    // Backups of this database changed for the purpose: one of a newer
    // program, one without its version row, one with the version table
    // and none of the administration's other tables.
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 99"));
    BackupDatabase(target, Path(QStringLiteral("newer.bak")));
    conn->ExecuteDirect(QStringLiteral("DELETE FROM _Properties"));
    BackupDatabase(target, Path(QStringLiteral("noversion.bak")));
    WriteVersion(*conn, kDatabaseVersion, kDatabaseRevision);
    // Tables that reference others go first.
    const QList<TkxTableDecl>& administration = AdministrationTables();
    for (auto t = administration.crbegin(); t != administration.crend(); ++t)
        if (t->Name != QLatin1String("_Properties")) conn->ExecuteDirect(QStringLiteral("DROP TABLE ") + t->Name);
    BackupDatabase(target, Path(QStringLiteral("propsonly.bak")));
    CreateTables(*conn, AdministrationTables());

    // A backup of a database without the program's tables.
    TkxTestDatabase other;
    {
        auto otherConn = KxConnectTestDatabase(other);
        otherConn->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER)"));
    }
    TkxBackupTarget otherTarget = target;
    if (Sqlite()) otherTarget.Database = other.Params().Database;
    else otherTarget.Schema = other.Params().Schema;
    BackupDatabase(otherTarget, Path(QStringLiteral("foreign.bak")));

    QFile text(Path(QStringLiteral("text.bak")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("SQLite format 3 and PGDMP are not here\n");
    text.close();
    QFile in(good);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    QFile cut(Path(QStringLiteral("cut.bak")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(in.read(in.size() / 2));
    cut.close();
    // The other backend's kind of file.
    QFile wrong(Path(QStringLiteral("wrong.bak")));
    ASSERT_TRUE(wrong.open(QIODevice::WriteOnly));
    wrong.write(Sqlite() ? QByteArray("PGDMP\x01\x0f\x00", 8) : QByteArray("SQLite format 3\0", 16) + QByteArray(4080, '\0'));
    wrong.close();

    // Each refusal names the file, and what it says besides.
    const struct {
        const char* File;
        QStringList Says;
    } cases[] = {
        {"missing.bak", {}},
        {"text.bak", {}},
        {"cut.bak", {}},
        {"wrong.bak", {}},
        {"foreign.bak", {}},
        {"newer.bak", {QStringLiteral("99"), QString::number(kDatabaseVersion)}},
        {"noversion.bak", {QStringLiteral("versión")}},
        {"propsonly.bak", {QStringLiteral("Usuarios"), QStringLiteral("UsuariosGrupos")}},
    };
    conn.reset();
    for (const auto& c : cases) {
        const QString file = Path(QString::fromLatin1(c.File));
        for (const auto& run : std::initializer_list<std::function<void()>>{[&] { CheckBackupFile(target, file); },
                                                                             [&] { RestoreDatabase(target, file); }}) {
            try {
                run();
                ADD_FAILURE() << c.File << " was taken for a backup of this program";
            } catch (const EkxException& e) {
                EXPECT_TRUE(e.Message().contains(file)) << c.File << ": " << e.Message().toStdString();
                const QString besides = QString(e.Message()).remove(file);
                for (const QString& word : c.Says)
                    EXPECT_TRUE(besides.contains(word)) << c.File << ": " << e.Message().toStdString();
            }
        }
    }
    Reconnect();
    EXPECT_EQ(Rows(QStringLiteral("SELECT N FROM BkParent")), QStringList{"5"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{QStringLiteral("%1|%2").arg(kDatabaseVersion).arg(kDatabaseRevision)});
}

// A backup of an older version of the program is restored and brought up
// to this version as the start-up does: the tables the newer program has,
// the version row.
TEST_F(Backup, AnOlderBackupIsRestoredAndBroughtUpToThisVersion)
{
    RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
    // The upgrade saves the old designs in the user's data folder.
    QTemporaryDir data;
    const QByteArray savedData = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 29; INSERT INTO BkParent (N) VALUES (4)"));
    const QString file = Path(QStringLiteral("old.bak"));
    BackupDatabase(target, file);
    EXPECT_EQ(CheckBackupFile(target, file).Version, 29);
    conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = %1; DELETE FROM BkParent").arg(kDatabaseVersion));
    conn.reset();
    const QString said = RestoreDatabase(target, file);
    Reconnect();
    EXPECT_TRUE(said.contains(QStringLiteral("29"))) << said.toStdString();
    EXPECT_EQ(Rows(QStringLiteral("SELECT N FROM BkParent")), QStringList{"4"});
    EXPECT_EQ(Rows(QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{QStringLiteral("%1|%2").arg(kDatabaseVersion).arg(kDatabaseRevision)});
    for (const TkxTableDecl& t : DeclaredTables())
        EXPECT_NO_THROW(Rows(QStringLiteral("SELECT COUNT(*) FROM ") + TkxDialect::QuoteIdentifier(t.Name))) << t.Name.toStdString();
    if (savedData.isNull()) qunsetenv("XDG_DATA_HOME");
    else qputenv("XDG_DATA_HOME", savedData);
}

// Another program that uses the database keeps it: the restore is refused
// naming it, and it goes on writing.
TEST_F(Backup, ARestoreIsRefusedWhileAnotherProgramUsesTheDatabaseNamingIt)
{
    const QString file = Path(QStringLiteral("a.bak"));
    BackupDatabase(target, file);
    QProcess writer;
    StartWriter(writer);
    if (HasFailure()) return;
    conn.reset();
    try {
        RestoreDatabase(target, file);
        ADD_FAILURE() << "restored under another program";
    } catch (const EkxException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("kx_backup_writer"))) << e.Message().toStdString();
    }
    Reconnect();
    const int before = Count(QStringLiteral("BkParent"));
    QThread::msleep(200);
    EXPECT_GT(Count(QStringLiteral("BkParent")), before) << "the other program stopped writing";
    conn.reset();
    writer.kill();
    writer.waitForFinished();
    // Alone, it goes ahead; while it holds the database no program connects.
    int refused = 0;
    EXPECT_NO_THROW(RestoreDatabase(target, file, [&](const QString&) {
        try {
            KxConnectTestDatabase(db);
        } catch (const EDBConnectionLost&) {
            ++refused;
        }
    }));
    EXPECT_GT(refused, 0);
    Reconnect();
    EXPECT_EQ(Count(QStringLiteral("BkParent")), 0);
}

// Under a file-size limit (ulimit -f) the backup fails naming the file and
// the reason, and leaves nothing in the folder; the program goes on.
TEST_F(Backup, ABackupThatMeetsAFileSizeLimitNamesTheFileAndTheReasonAndLeavesNothing)
{
    AddBulk(1 << 20);
    QTemporaryDir out;
    const QString file = out.filePath(QStringLiteral("limitada.bak"));
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 256 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    QString message;
    try {
        BackupDatabase(target, file);
    } catch (const EkxException& e) {
        message = e.Message();
    }
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_TRUE(message.contains(file)) << message.toStdString();
    EXPECT_TRUE(message.contains(QStringLiteral("tamaño máximo"))) << message.toStdString();
    EXPECT_EQ(QDir(out.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
    BackupDatabase(target, file);
    EXPECT_GT(QFileInfo(file).size(), 1 << 20);
}

// The rule checks the right the backup and restore windows ask for, the
// restricted-area permission, before it reads or writes anything.
TEST_F(Backup, BackupAndRestoreNeedTheRestrictedAreaPermission)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (3)"));
    const QString file = Path(QStringLiteral("r.bak"));
    BackupDatabase(target, file); // nobody logged in: the program's own tools
    conn->ExecuteDirect(QStringLiteral("DELETE FROM BkParent"));
    conn.reset();
    const TkxSession saved = Session();
    const struct {
        const char* Login;
        const char* Group;
        bool Permission;
    } cases[] = {{"ana", "Ventas", false}, {"Admin", "Admin", true}};
    for (const auto& c : cases) {
        Session().UserLoggedIn = true;
        Session().CurrentUserLogin = QString::fromLatin1(c.Login);
        Session().CurrentUserGroup = QString::fromLatin1(c.Group);
        Session().UserRestrictedAreaAccess = c.Permission;
        const QString copy = Path(QStringLiteral("%1.bak").arg(QString::fromLatin1(c.Login)));
        const QString refusal =
            QStringLiteral("El usuario %1 no tiene activado el permiso para acceder en areas restringidas").arg(QString::fromLatin1(c.Login));
        for (const auto& run : std::initializer_list<std::function<void()>>{[&] { BackupDatabase(target, copy); },
                                                                             [&] { RestoreDatabase(target, file); }}) {
            try {
                run();
                EXPECT_TRUE(c.Permission) << c.Login << " was let through";
            } catch (const EStop& e) {
                EXPECT_FALSE(c.Permission) << c.Login << ": " << e.Message().toStdString();
                EXPECT_EQ(e.Message(), refusal);
            }
        }
        EXPECT_EQ(QFile::exists(copy), c.Permission) << c.Login;
        Reconnect();
        EXPECT_EQ(Rows(QStringLiteral("SELECT N FROM BkParent")), c.Permission ? QStringList{"3"} : QStringList()) << c.Login;
        conn.reset();
    }
    Session() = saved;
}

TEST_F(Backup, OnlyValidDatabaseNamesAreAccepted)
{
    // The database name of a PostgreSQL connection (as the command line or
    // the profile gives it): accepted only with letters, digits and "_".
    const struct {
        const char* Name;
        bool Valid;
    } cases[] = {{"VAVAZ", true},      {"empresa_2", true}, {"_x9", true},    {"a b", false},
                 {"a;DROP", false},    {"x\"y", false},     {"--file=/tmp/x", false},
                 {"nombre.db", false}, {"añ", false},       {"a/b", false}};
    for (const auto& c : cases) {
        TkxConnection named;
        named.SetBackend(TkxBackend::PostgreSQL);
        named.SetDatabase(QString::fromUtf8(c.Name));
        if (c.Valid) EXPECT_NO_THROW(BackupTargetOf(named)) << c.Name;
        else EXPECT_THROW(BackupTargetOf(named), EkxException) << c.Name;
        named.SetDatabase(QStringLiteral("VAVAZ"));
        named.SetSchema(QString::fromUtf8(c.Name));
        if (c.Valid) EXPECT_NO_THROW(BackupTargetOf(named)) << c.Name;
        else EXPECT_THROW(BackupTargetOf(named), EkxException) << c.Name;
    }
    TkxConnection file;
    file.SetBackend(TkxBackend::SQLite);
    file.SetDatabase(QStringLiteral("a;b"));
    EXPECT_THROW(BackupTargetOf(file), EkxException);

    // A name that is not valid stops the backup and the restore before a
    // tool or a statement runs.
    TkxBackupTarget bad;
    bad.Backend = TkxBackend::PostgreSQL;
    bad.Database = QStringLiteral("--file=") + Path(QStringLiteral("evil"));
    EXPECT_THROW(BackupDatabase(bad, Path(QStringLiteral("x.bak"))), EkxException);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot), QStringList());
    bad.Database = QStringLiteral("postgres");
    bad.Schema = QStringLiteral("s\"; DROP SCHEMA public; --");
    EXPECT_THROW(BackupDatabase(bad, Path(QStringLiteral("x.bak"))), EkxException);
    EXPECT_THROW(RestoreDatabase(bad, Path(QStringLiteral("x.bak"))), EkxException);
}

// The PostgreSQL tools get an argument list, the password only in their
// environment: a stand-in pg_dump writes down what it was given.
TEST_F(Backup, PgDumpGetsItsArgumentsAsAListAndThePasswordInItsEnvironment)
{
    if (!Sqlite()) GTEST_SKIP() << "needs no server: run once";
    QTemporaryDir tools;
    const QString script = tools.filePath(QStringLiteral("pg_dump"));
    QFile f(script);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n"
            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$(dirname \"$0\")/args\"\n"
            "printf '%s' \"$PGPASSWORD\" > \"$(dirname \"$0\")/password\"\n"
            "if [ -n \"$FAIL\" ]; then echo 'pg_dump: error: connection refused' >&2; exit 1; fi\n"
            "exit 0\n");
    f.close();
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString saved = PgToolsFolder();
    PgToolsFolder() = tools.path();
    TkxBackupTarget t;
    t.Backend = TkxBackend::PostgreSQL;
    t.Database = QStringLiteral("VAVAZ");
    t.Schema = QStringLiteral("emp_1");
    t.Server = QStringLiteral("db.example");
    t.Port = 5433;
    t.UserName = QStringLiteral("gestion");
    t.Password = QStringLiteral("s3cr3t pass'; rm -rf");
    const QString file = Path(QStringLiteral("dump.bak"));
    EXPECT_NO_THROW(BackupDatabase(t, file));
    QFile args(tools.filePath(QStringLiteral("args")));
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    QStringList given = QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts);
    // The dump goes to a file of its own in the backup's folder first.
    ASSERT_EQ(given.size(), 8);
    const QString written = given[5].mid(QStringLiteral("--file=").size());
    EXPECT_TRUE(given[5].startsWith(QStringLiteral("--file="))) << given[5].toStdString();
    EXPECT_EQ(QFileInfo(written).absolutePath(), dir.path());
    EXPECT_NE(written, file);
    EXPECT_FALSE(QFile::exists(written));
    given[5] = QStringLiteral("--file=");
    EXPECT_EQ(given, (QStringList{"--no-password", "--host=db.example", "--port=5433", "--username=gestion", "--format=custom",
                                  "--file=", "--schema=\"emp_1\"", "--dbname=VAVAZ"}));
    QFile password(tools.filePath(QStringLiteral("password")));
    ASSERT_TRUE(password.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(password.readAll()), t.Password);
    EXPECT_TRUE(QFile::exists(file));

    // A failing tool: its message, and no file.
    qputenv("FAIL", "1");
    const QString other = Path(QStringLiteral("other.bak"));
    try {
        BackupDatabase(t, other);
        ADD_FAILURE() << "no error";
    } catch (const EkxException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se ha podido escribir la copia de seguridad \"%1\": pg_dump: error: connection refused.")
                                   .arg(other));
    }
    qunsetenv("FAIL");
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("dump.bak")});
    PgToolsFolder() = saved;
}

TEST_F(Backup, AFailedBackupRaisesAndLeavesNoFile)
{
    const QString file = Path(QStringLiteral("no/such/folder/c.bak"));
    EXPECT_THROW(BackupDatabase(target, file), EkxException);
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_THROW(BackupDatabase(target, QString()), EkxException);
}

// PostgreSQL without a schema: the whole database is backed up and replaced.
TEST_F(Backup, AWholePostgreSQLDatabaseIsBackedUpAndReplaced)
{
    if (Sqlite()) GTEST_SKIP() << "PostgreSQL only";
    TWholeDatabase whole("kxbk");
    whole.Make(3);
    const QString file = Path(QStringLiteral("whole.bak"));
    BackupDatabase(whole.Target(target), file);
    whole.Use()->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; CREATE TABLE BkLater (N INTEGER)"));
    RestoreDatabase(whole.Target(target), file);
    EXPECT_EQ(whole.Parents(), QStringList{"3"});
    EXPECT_THROW(whole.Use()->ExecuteDirect(QStringLiteral("SELECT * FROM BkLater")), EkxBase);
}

// Whatever moment a restore dies at, the database is whole, the old one or
// the new one, and a restore started again ends it. The copy of SQLite
// takes several steps, one transaction; the schema of PostgreSQL is
// swapped in one transaction and the old one dropped after.
TEST_F(Backup, ARestoreKilledAtAnyStepLeavesTheDatabaseWholeAndTheNextOneEndsIt)
{
    AddBulk(2 << 20);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (1); INSERT INTO BkParent (N) VALUES (2)"));
    const QString file = Path(QStringLiteral("new.bak"));
    BackupDatabase(target, file);
    conn.reset();
    const auto read = [&] {
        // The server may take a moment to end the sessions of the dead process.
        for (int tries = 0;; ++tries) {
            try {
                Reconnect();
                break;
            } catch (const EDBConnectionLost&) {
                if (tries == 100) throw;
                QThread::msleep(100);
            }
        }
        const QStringList rows =
            Rows(QStringLiteral("SELECT N FROM BkParent ORDER BY N")) + Rows(QStringLiteral("SELECT Version FROM _Properties"));
        conn.reset();
        return rows;
    };
    const auto makeOld = [&] {
        Reconnect();
        conn->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; INSERT INTO BkParent (N) VALUES (7)"));
        conn.reset();
    };
    const QStringList seen =
        KillAtEveryStep(target, file, read, makeOld, QStringList{"7", QString::number(kDatabaseVersion)},
                        QStringList{"1", "2", QString::number(kDatabaseVersion)});
    // It died in the middle of the work: while the copy's transaction was
    // open, while the backup was being loaded.
    EXPECT_TRUE(seen.contains(Sqlite() ? QStringLiteral("copiando") : QStringLiteral("cargando"))) << seen.join(u',').toStdString();
}

TEST_F(Backup, AWholePostgreSQLDatabaseRestoreKilledAtAnyStepLeavesItWhole)
{
    if (Sqlite()) GTEST_SKIP() << "PostgreSQL only";
    TWholeDatabase whole("kxbk_kill");
    whole.Make(1);
    whole.Use()->ExecuteDirect(QStringLiteral("INSERT INTO BkParent VALUES (2)"));
    const QString file = Path(QStringLiteral("whole.bak"));
    BackupDatabase(whole.Target(target), file);
    const auto read = [&] { return whole.Parents() + KxQueryRows(*whole.Use(), QStringLiteral("SELECT Version FROM _Properties")); };
    const auto makeOld = [&] { whole.Use()->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; INSERT INTO BkParent VALUES (7)")); };
    const QStringList seen =
        KillAtEveryStep(whole.Target(target), file, read, makeOld, QStringList{"7", QString::number(kDatabaseVersion)},
                        QStringList{"1", "2", QString::number(kDatabaseVersion)});
    EXPECT_TRUE(seen.contains(QStringLiteral("cargando"))) << seen.join(u',').toStdString();
}

// A restore that finds what an interrupted one left (by this program or an
// earlier one) first puts the database back as it was and says so, then
// restores. SQLite needs it not: the engine undoes an interrupted copy.
TEST_F(Backup, WhatAnInterruptedSchemaRestoreLeftIsPutBackFirstAndSaid)
{
    if (Sqlite()) GTEST_SKIP() << "PostgreSQL only";
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (1)"));
    const QString file = Path(QStringLiteral("s.bak"));
    BackupDatabase(target, file);
    const QString schema = target.Schema;
    const QString old = schema + QStringLiteral("_restore_old");
    // A connection of the test's own, which marks nothing in use.
    auto look = CreatePostgreSQLDriver();
    TkxConnectParams plain = db.Params();
    plain.Schema.clear();
    look->Open(plain);
    const auto exists = [&](const QString& name) {
        auto st = look->Prepare(QStringLiteral("SELECT 1 FROM pg_namespace WHERE nspname = $1"));
        st->Bind(0, name);
        st->Execute();
        return st->Next();
    };
    const auto parents = [&] {
        auto st = look->Prepare(QStringLiteral("SELECT N FROM \"%1\".BkParent ORDER BY N").arg(schema));
        st->Execute();
        QStringList rows;
        while (st->Next()) rows << st->Value(0).ToString();
        return rows;
    };
    const TLeftover cases[] = {
        // Renamed aside, and the process died before the backup's schema
        // took the name: the old one is all there is.
        {"the schema aside only",
         [&] {
             conn->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; INSERT INTO BkParent (N) VALUES (8)"));
             conn.reset();
             look->ExecScript(QStringLiteral("ALTER SCHEMA \"%1\" RENAME TO \"%2\"").arg(schema, old));
         },
         QStringLiteral("ha recuperado su nombre")},
        // The new schema in place, the old one not yet dropped.
        {"the old schema beside the new one",
         [&] {
             conn->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; INSERT INTO BkParent (N) VALUES (8)"));
             conn.reset();
             look->ExecScript(QStringLiteral("CREATE SCHEMA \"%1\"; CREATE TABLE \"%1\".BkParent (N INTEGER)").arg(old));
         },
         QStringLiteral("se ha borrado")},
    };
    for (const TLeftover& c : cases) {
        c.Leave();
        QStringList beforeLoading;
        QString said;
        EXPECT_NO_THROW(said = RestoreDatabase(target, file, [&](const QString& step) {
            // Put back before the backup is loaded: the database as it was.
            if (step == QLatin1String("preparada")) beforeLoading = parents();
        })) << c.Left;
        EXPECT_TRUE(said.contains(c.Says)) << c.Left << ": " << said.toStdString();
        EXPECT_EQ(beforeLoading, QStringList{"8"}) << c.Left;
        EXPECT_EQ(parents(), QStringList{"1"}) << c.Left;
        EXPECT_FALSE(exists(old)) << c.Left;
        Reconnect();
    }
}

// The same for a whole database: the loaded copy left without the live
// database takes its name; a copy left half-loaded beside it goes.
TEST_F(Backup, WhatAnInterruptedDatabaseRestoreLeftIsPutBackFirstAndSaid)
{
    if (Sqlite()) GTEST_SKIP() << "PostgreSQL only";
    TWholeDatabase whole("kxbk_left");
    const QString fresh = QStringLiteral("_restore_new");
    whole.Make(1);
    const QString file = Path(QStringLiteral("w.bak"));
    BackupDatabase(whole.Target(target), file);
    const TLeftover cases[] = {
        // The live database dropped, the loaded copy not yet renamed.
        {"the loaded copy alone",
         [&] {
             whole.Drop();
             whole.Make(9, fresh);
         },
         QStringLiteral("ha tomado su nombre")},
        // A copy half-loaded beside the live database.
        {"a half-loaded copy beside it",
         [&] {
             whole.Use()->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; INSERT INTO BkParent VALUES (8)"));
             whole.Exec(QStringLiteral("CREATE DATABASE \"%1%2\"").arg(whole.Name, fresh));
         },
         QStringLiteral("medio cargar")},
    };
    for (const TLeftover& c : cases) {
        c.Leave();
        QString said;
        EXPECT_NO_THROW(said = RestoreDatabase(whole.Target(target), file)) << c.Left;
        EXPECT_TRUE(said.contains(c.Says)) << c.Left << ": " << said.toStdString();
        EXPECT_EQ(whole.Parents(), QStringList{"1"}) << c.Left;
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT datname FROM pg_database WHERE datname LIKE '%1%%'").arg(whole.Name)),
                  QStringList{whole.Name})
            << c.Left;
    }
}

// A database made by the program's own creation, backed up and restored:
// SQLite as its file, PostgreSQL as a whole database of the server.
TEST(BackupOfANewDatabase, IsRestoredWithItsVersionAndUsers)
{
    RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
    const TkxSession savedSession = Session();
    const TkxConnectionSettings saved = DBSettings();
    TkxTestDatabase server; // the server (and its settings) of the test run
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    QTemporaryDir dir;
    const bool pg = KxTestBackend() == TkxBackend::PostgreSQL;
    DBSettings().Backend = KxTestBackend();
    DBSettings().Schema.clear();
    const QString name = QStringLiteral("kx_bk_new_%1").arg(QCoreApplication::applicationPid());
    QStringList messages;
    const TkxMessagePresenter presenter = SetMessagePresenter([&](const TkxMessageRequest& r) {
        messages << r.message;
        return 1;
    });
    const auto maintenance = [] {
        auto c = std::make_unique<TkxConnection>();
        c->SetDatabase(QStringLiteral("postgres"));
        c->SetSchema(QString());
        c->Open();
        return c;
    };
    const auto drop = [&] {
        if (pg) maintenance()->ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    };
    const auto connect = [&] {
        auto c = std::make_unique<TkxConnection>();
        c->SetDatabase(pg ? name : dir.filePath(name + QStringLiteral(".db")));
        c->SetSchema(QString());
        c->Open();
        return c;
    };
    drop();
    TkxBDScript script;
    ASSERT_TRUE(script.CreateDatabase(name, dir.path())) << messages.join(u'\n').toStdString();

    const QString file = dir.filePath(QStringLiteral("nueva.bak"));
    QStringList users;
    {
        auto c = connect();
        users = KxQueryRows(*c, QStringLiteral("SELECT ID, Login, Grupo, Password FROM Usuarios ORDER BY ID"));
        ASSERT_EQ(users.size(), 2);
        const TkxBackupTarget target = BackupTargetOf(*c);
        EXPECT_EQ(target.Schema, QString());
        BackupDatabase(target, file);
        c->ExecuteDirect(QStringLiteral("DELETE FROM Usuarios WHERE ID = 1"));
        c->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = 99"));
    }
    {
        TkxConnection named;
        named.SetDatabase(pg ? name : dir.filePath(name + QStringLiteral(".db")));
        named.SetSchema(QString());
        RestoreDatabase(BackupTargetOf(named), file);
    }
    {
        auto c = connect();
        EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT ID, Login, Grupo, Password FROM Usuarios ORDER BY ID")), users);
        int version = -1, revision = -1;
        ReadVersion(*c, version, revision);
        EXPECT_EQ(version, kDatabaseVersion);
        EXPECT_EQ(revision, 0);
    }
    drop();
    SetMessagePresenter(presenter);
    DBSettings() = saved;
    Session() = savedSession;
}

} // namespace
