// Backup and restore: a copy taken while another process writes restores
// whole and consistent; a restore replaces the database; files that are not
// backups of this program are refused before anything changes; names that
// are not plain names never reach a statement or a tool.
#include "app/pcBackup.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "framework/data/kxDataLibrary.h"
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
#include <QTemporaryDir>

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <memory>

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

TEST_F(Backup, ACopyTakenWhileAnotherProcessWritesRestoresWholeAndConsistent)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (1); INSERT INTO BkChild (N) VALUES (1)"));
    QProcess writer;
    writer.setProgram(QStringLiteral(KX_BACKUP_WRITER));
    writer.setArguments({Sqlite() ? QStringLiteral("sqlite") : QStringLiteral("postgresql"),
                         Sqlite() ? db.Params().Database : QString(), db.Params().Schema});
    writer.start();
    ASSERT_TRUE(writer.waitForStarted());
    ASSERT_TRUE(writer.waitForReadyRead(30000)) << writer.readAllStandardError().constData();
    ASSERT_EQ(writer.readLine().trimmed(), QByteArray("ready"));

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
    EXPECT_FALSE(QFile::exists(file + QStringLiteral(".part")));
    conn.reset();
    RestoreDatabase(target, file);
    Reconnect();
    EXPECT_EQ(Count(QStringLiteral("BkParent")), 2);
}

TEST_F(Backup, FilesThatAreNotBackupsOfThisProgramAreRefusedAndNothingChanges)
{
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (5)"));
    const QString good = Path(QStringLiteral("good.bak"));
    BackupDatabase(target, good);

    // A backup of a database without the program's tables.
    TkxTestDatabase other;
    {
        auto otherConn = KxConnectTestDatabase(other);
        otherConn->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER)"));
    }
    TkxBackupTarget otherTarget = target;
    if (Sqlite()) otherTarget.Database = other.Params().Database;
    else otherTarget.Schema = other.Params().Schema;
    const QString foreign = Path(QStringLiteral("foreign.bak"));
    BackupDatabase(otherTarget, foreign);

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

    const QString cases[] = {QStringLiteral("missing.bak"), QStringLiteral("text.bak"), QStringLiteral("cut.bak"),
                             QStringLiteral("wrong.bak"), QStringLiteral("foreign.bak")};
    conn.reset();
    for (const QString& name : cases) {
        EXPECT_THROW(CheckBackupFile(target, Path(name)), EkxException) << name.toStdString();
        EXPECT_THROW(RestoreDatabase(target, Path(name)), EkxException) << name.toStdString();
    }
    Reconnect();
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT N FROM BkParent")), QStringList{"5"});
    EXPECT_EQ(Count(QStringLiteral("_Properties")), 0);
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
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("evil"))));
    EXPECT_FALSE(QFile::exists(Path(QStringLiteral("x.bak.part"))));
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
    EXPECT_EQ(QString::fromUtf8(args.readAll()).split(u'\n', Qt::SkipEmptyParts),
              (QStringList{"--no-password", "--host=db.example", "--port=5433", "--username=gestion", "--format=custom",
                           "--file=" + file + ".part", "--schema=\"emp_1\"", "--dbname=VAVAZ"}));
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
        EXPECT_EQ(e.Message(), QStringLiteral("pg_dump: error: connection refused"));
    }
    qunsetenv("FAIL");
    EXPECT_FALSE(QFile::exists(other));
    EXPECT_FALSE(QFile::exists(other + QStringLiteral(".part")));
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
    const QString name = QStringLiteral("kxbk_%1").arg(QCoreApplication::applicationPid());
    TkxBackupTarget whole = target;
    whole.Schema.clear();
    whole.Database = name;
    auto admin = CreatePostgreSQLDriver();
    TkxConnectParams p;
    p.Backend = TkxBackend::PostgreSQL;
    admin->Open(p);
    admin->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
    admin->ExecScript(QStringLiteral("CREATE DATABASE \"%1\"").arg(name));
    const auto use = [&] {
        auto c = std::make_unique<TkxConnection>();
        c->SetBackend(TkxBackend::PostgreSQL);
        c->SetDatabase(name);
        c->Open();
        return c;
    };
    {
        auto c = use();
        CreateTables(*c, AdministrationTables());
        c->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER); INSERT INTO BkParent VALUES (3)"));
    }
    const QString file = Path(QStringLiteral("whole.bak"));
    BackupDatabase(whole, file);
    use()->ExecuteDirect(QStringLiteral("DELETE FROM BkParent; CREATE TABLE BkLater (N INTEGER)"));
    RestoreDatabase(whole, file);
    {
        auto c = use();
        EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT N FROM BkParent")), QStringList{"3"});
        EXPECT_THROW(c->ExecuteDirect(QStringLiteral("SELECT * FROM BkLater")), EkxBase);
    }
    admin->ExecScript(QStringLiteral("DROP DATABASE IF EXISTS \"%1\"").arg(name));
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
        EXPECT_EQ(version, 30);
        EXPECT_EQ(revision, 0);
    }
    drop();
    SetMessagePresenter(presenter);
    DBSettings() = saved;
    Session() = savedSession;
}

} // namespace
