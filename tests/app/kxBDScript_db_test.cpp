// Creation of a database from the database script and upgrades through its
// revisions, on the backend of the test run.
#include "app/kxBDScript.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/qzPasswordPolicy.h"
#include "app/qzProperties.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordHash.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/mastersLibrary.h"
#include "support/kxTestConnection.h"
#include "usersFixture.h"
#include "support/kxTestSecrets.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdio>

namespace {

using namespace app;

// Called before a whole database is made, by the fixture and by the service-password test. The
// upgrade tests do without it, as they create only the tables they name.
void RegisterProgramTables()
{
    RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
}

// A file of that name is overwritten, which the loops below rely on. The ASSERT ends this function
// only: the test is marked as failed and goes on. The file is closed when f goes.
void WriteFile(const QString& name, const QByteArray& bytes)
{
    QFile f(name);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// ------------------------------------------------------------ creation

class DatabaseCreation : public ::testing::Test {
protected:
    // Points the shared connection settings at the test server, with the old ones kept for
    // TearDown. The order matters: DropDatabase connects through these settings, so they are
    // filled in first.
    void SetUp() override
    {
        Session() = TkxSession();
        RegisterProgramTables();
        m_saved = DBSettings();
        TkxConnectionSettings& s = DBSettings();
        s.Backend = KxTestBackend();
        s.ServerName = db.Params().Server;
        s.Port = db.Params().Port;
        s.UserName = db.Params().UserName;
        s.Schema.clear();
        // The process number keeps two test runs on one server apart. The name is all lower case,
        // so PostgreSQL finds it again whether it is quoted or not.
        name = QStringLiteral("kx_crea_%1").arg(QCoreApplication::applicationPid());
        // Removes what a run that was killed may have left under the same process number.
        DropDatabase();
        // Collects the messages and answers them at once, so no test waits for a window. The tests
        // then read from the list whether the user was told of a failure.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return 1;
        });
    }
    // The presenter refers to this object and has to be taken out before it goes. The database is
    // dropped while the settings still lead to the test server.
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        DropDatabase();
        DBSettings() = m_saved;
    }

    bool IsPostgreSQL() const { return KxTestBackend() == TkxBackend::PostgreSQL; }
    QString File() const { return dir.filePath(name + QStringLiteral(".db")); }

    // PostgreSQL cannot drop the database it is connected to, so checks and drops go through the
    // server's own "postgres" database.
    std::unique_ptr<TkxConnection> Maintenance()
    {
        auto c = std::make_unique<TkxConnection>();
        c->SetDatabase(QStringLiteral("postgres"));
        c->SetSchema(QString());
        c->Open();
        return c;
    }
    // For SQLite a database is its file. For PostgreSQL it is a row in the server's catalogue, and
    // opening it to find out would fail when it is missing.
    bool Exists()
    {
        if (!IsPostgreSQL()) return QFileInfo::exists(File());
        auto c = Maintenance();
        return KxQueryRows(*c, QStringLiteral("SELECT 1 FROM pg_database WHERE datname = '%1'").arg(name)).size() == 1;
    }
    // It is no error if there is nothing to drop. PostgreSQL refuses while a connection is open,
    // so the tests keep theirs in inner blocks that end before this is called.
    void DropDatabase()
    {
        if (IsPostgreSQL()) Maintenance()->ExecuteDirect(QStringLiteral("DROP DATABASE IF EXISTS ") + name);
        else QFile::remove(File());
    }
    // Opens the database that CreateDatabase made, by name on a server or by file, through the
    // settings of SetUp.
    std::unique_ptr<TkxConnection> ConnectNew()
    {
        auto c = std::make_unique<TkxConnection>();
        c->SetDatabase(IsPostgreSQL() ? name : File());
        c->SetSchema(QString());
        c->Open();
        return c;
    }

    TkxTestDatabase db;
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    QTemporaryDir dir;
    QString name;
    QStringList messages;

private:
    TkxConnectionSettings m_saved;
    TkxMessagePresenter m_presenter;
};

TEST_F(DatabaseCreation, MakesTheDatabaseWithItsTablesVersionAdministratorAndServiceUser)
{
    TkxBDScript script;
    QStringList progress;
    int steps = 0;
    script.Progress.Begin = [&] { progress << QStringLiteral("<begin>"); };
    script.Progress.End = [&] { progress << QStringLiteral("<end>"); };
    script.Progress.Task = [&](const QString& t) { progress << t; };
    script.Progress.Phase = [&](const QString& t) { progress << t; };
    script.Progress.Step = [&] { ++steps; };
    ASSERT_TRUE(script.CreateDatabase(name, dir.path())) << messages.join(u'\n').toStdString();
    EXPECT_EQ(progress, (QStringList{"<begin>", "Creando Base Datos", "Fase 1 de 3", "Ejecutando Script Base Datos",
                                     "Fase 2 de 3", "Cargando Formularios...", "Fase 3 de 3", "<end>"}));
    // One step for each statement of the creation script, so a progress bar sized by the
    // statements ends full.
    EXPECT_EQ(steps, SplitScriptBatch(GenerateDatabaseScript(DialectOf(KxTestBackend())).Creation).size());
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
    ASSERT_TRUE(Exists());
    {
        auto c = ConnectNew();
        // Every declared table is there.
        for (const TkxTableDecl& t : DeclaredTables())
            EXPECT_NO_THROW(KxQueryRows(*c, QStringLiteral("SELECT COUNT(*) FROM ") + TkxDialect::QuoteIdentifier(t.Name)))
                << t.Name.toStdString();
        int version = -1, rev = -1;
        ReadVersion(*c, version, rev);
        EXPECT_EQ(version, kDatabaseVersion);
        EXPECT_EQ(rev, 0);
        // CreateDatabase makes two users: the administrator with code 0 and the service user with
        // code 1. The later tests look for the service user under that code.
        EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT ID, Login, Grupo FROM Usuarios ORDER BY ID")),
                  (QStringList{"0|Admin|Admin", "1|Servicio|Servicio"}));
        // The service user's new random password: hashed in the database,
        // kept in this desktop's secret store under the database's name.
        const QString password = script.NewServicePassword();
        EXPECT_EQ(password.size(), 20);
        const QStringList stored = KxQueryRows(*c, QStringLiteral("SELECT Password FROM Usuarios WHERE ID = 1"));
        ASSERT_EQ(stored.size(), 1);
        // The hash cannot be compared as text with a new one, since each hash has its own salt, so
        // the password is verified against it.
        EXPECT_TRUE(VerifyPasswordHash(stored[0], password));
        // Looked up in both ways, directly in the secret store and through the function the
        // program uses, so both must agree on the name of the secret.
        EXPECT_EQ(LoadSecret(ServiceUserSecretName(name)), password);
        EXPECT_EQ(ServiceUserPasswordFor(name), password);
    }
    // The new database is upgraded by a later revision.
    {
        // The new database stands at revision 0 of its version, so revision 1 of the same version
        // is the smallest step that counts as newer.
        TkxDatabaseScript later;
        later.Revisions = {{kDatabaseVersion, 1,
                            QStringLiteral("ALTER TABLE Usuarios ADD COLUMN Nota VARCHAR(20)\nGO\n"
                                           "UPDATE _Properties SET Version = %1, Rev = 1\nGO\n")
                                .arg(kDatabaseVersion)}};
        const QString file = dir.filePath(QStringLiteral("later.xml"));
        WriteFile(file, DatabaseScriptXml(later));
        TkxBDScript upgrade;
        upgrade.FileName = file;
        // UpgradeDatabase opens its connection through this function, so a test decides which
        // database is upgraded.
        upgrade.Connect = [this] { return ConnectNew(); };
        EXPECT_TRUE(upgrade.UpgradeDatabase());
        auto c = ConnectNew();
        EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT Version, Rev FROM _Properties")),
                  QStringList{QStringLiteral("%1|1").arg(kDatabaseVersion)});
        // COUNT of a column leaves out nulls: the two users give 0. The query would fail if the
        // column had not been added.
        EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT COUNT(Nota) FROM Usuarios")), QStringList{"0"});
    }
    // No password is built in: a database this desktop keeps none for has none.
    EXPECT_EQ(ServiceUserPasswordFor(QStringLiteral("otra_base")), QString());
    // A new database's service password is its own from the start.
    {
        auto c = ConnectNew();
        // An empty text means that no new password was given. The stored one must still be that of
        // the creation, as the next check shows.
        EXPECT_EQ(EnsureOwnServicePassword(*c, name), QString());
        EXPECT_TRUE(VerifyPasswordHash(KxQueryRows(*c, QStringLiteral("SELECT Password FROM Usuarios WHERE ID = 1")).value(0),
                                       script.NewServicePassword()));
    }

    // A second database gets a password of its own.
    TkxBDScript second;
    // Copied before the database is dropped and made again under the same name, so that the two
    // passwords can be compared.
    const QString first = script.NewServicePassword();
    DropDatabase();
    ASSERT_TRUE(second.CreateDatabase(name, dir.path()));
    EXPECT_NE(second.NewServicePassword(), first);

    // A database of that name exists: the creation is refused and the
    // existing database stays as it was.
    messages.clear();
    TkxBDScript again;
    EXPECT_FALSE(again.CreateDatabase(name, dir.path()));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error:")));
    ASSERT_TRUE(Exists());
    auto c = ConnectNew();
    // Two users, as the first creation left them: the refused one neither emptied the tables nor
    // added rows.
    EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT COUNT(*) FROM Usuarios")), QStringList{"2"});
}

// A service user from before each database had its own password (his
// password has no date of change) gets one: a new random one, kept by this
// desktop and given once; unless the password this desktop keeps for the
// database is already his.
TEST(ServicePassword, AServiceUserWithoutAPasswordOfItsOwnGetsOneOnce)
{
    RegisterProgramTables();
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    // The password kept on this desktop decides. With nothing kept, or with one that does not fit,
    // the desktop could not log the service user in, so he gets a new one. If the kept one is his,
    // it stays and nothing is returned.
    const struct {
        const char* What;
        const char* Kept; // by this desktop for the database
        bool Renewed;
    } cases[] = {
        {"nothing kept here", nullptr, true},
        {"another password kept here", "otra-cualquiera", true},
        {"his own password kept here", "de-siempre", false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.What);
        TkxTestDatabase db;
        auto conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
        AddUndatedServiceUser(*conn, QStringLiteral("de-siempre"));
        // Each case has its own name, because the secret store lives for the whole test: with one
        // name, the password kept by one case would be found by the next.
        const QString name = QStringLiteral("base_%1").arg(++n);
        if (c.Kept) SaveSecret(ServiceUserSecretName(name), QString::fromLatin1(c.Kept));
        const QString given = EnsureOwnServicePassword(*conn, name);
        // A new password has 20 characters. The empty text says that none was given.
        EXPECT_EQ(given.size(), c.Renewed ? 20 : 0);
        const QString expected = c.Renewed ? given : QStringLiteral("de-siempre");
        const QString stored = KxQueryRows(*conn, QStringLiteral("SELECT Password FROM Usuarios WHERE ID = 1")).value(0);
        // The database and the desktop must agree whichever way the case went: the hash fits the
        // expected password, and the same one is kept under the name of the database.
        EXPECT_TRUE(VerifyPasswordHash(stored, expected));
        EXPECT_EQ(ServiceUserPasswordFor(name), expected);
        // Once only.
        EXPECT_EQ(EnsureOwnServicePassword(*conn, name), QString());
        // The stored text is compared as it is. A second renewal, even with the same password,
        // would leave another hash.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Password FROM Usuarios WHERE ID = 1")), QStringList{stored});
    }
    // Without a service user there is nothing to give a password to.
    TkxTestDatabase db;
    auto conn = KxConnectTestDatabase(db);
    InitializeDatabase(*conn);
    // InitializeDatabase alone makes no service user. Nothing is given, and nothing may be kept
    // for a user who does not exist.
    EXPECT_EQ(EnsureOwnServicePassword(*conn, QStringLiteral("sin_servicio")), QString());
    EXPECT_EQ(ServiceUserPasswordFor(QStringLiteral("sin_servicio")), QString());
}

TEST_F(DatabaseCreation, ANameThatIsNotLettersDigitsAndUnderscoreIsRefused)
{
    // The name becomes part of a statement on PostgreSQL and of a file name on SQLite. The three
    // would end the statement and start another, close a quoted name, and lead out of the folder.
    for (const QString& bad : {QStringLiteral("x; DROP DATABASE postgres"), QStringLiteral("a\"b"), QStringLiteral("../x")}) {
        messages.clear();
        TkxBDScript script;
        EXPECT_FALSE(script.CreateDatabase(bad, dir.path()));
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages[0].contains(QStringLiteral("no es válido"))) << messages[0].toStdString();
    }
    // The refusal comes before anything is made, so not even an empty file may be left.
    EXPECT_TRUE(QDir(dir.path()).entryList(QDir::Files).isEmpty());
}

// A failed statement of the creation asks Abort, Retry or Ignore. Whatever
// the answers, the database is made whole or not at all: a version row or
// an administrator missing at the end is a failure, and the half-made
// database is removed.
TEST_F(DatabaseCreation, AFailedStatementLeavesAWholeDatabaseOrNone)
{
    const TkxDialect& dialect = DialectOf(KxTestBackend());
    const TkxDatabaseScript generated = GenerateDatabaseScript(dialect);
    // The bad statement comes first and nothing depends on it, so a database made with it ignored
    // is still whole.
    auto withBadFirst = [&] {
        TkxDatabaseScript s = generated;
        s.Creation = QStringLiteral("ESTO NO ES SQL\nGO\n") + s.Creation;
        return s;
    };
    // The creation of one table replaced by a statement that fails.
    auto without = [&](const QString& table) {
        TkxDatabaseScript s = generated;
        // A statement is replaced when it has the name, quoted or not, with a space before it and
        // " (" after it. So taking out Usuarios does not touch the creation of UsuariosGrupos,
        // where the name goes on before the bracket.
        QStringList statements = SplitScriptBatch(s.Creation);
        for (QString& st : statements)
            if (st.contains(QStringLiteral(" ") + table + QStringLiteral(" (")) ||
                st.contains(QStringLiteral(" \"") + table + QStringLiteral("\" (")))
                st = QStringLiteral("ESTO NO ES SQL");
        // Joined again with the separator that SplitScriptBatch took out, so the number and order
        // of the statements stay the same.
        s.Creation = statements.join(QStringLiteral("\nGO\n"));
        return s;
    };
    // The first three cases fail on a statement that does not matter, and the answer decides.
    // Retry runs the same statement again, so it is asked about twice. In the last three the
    // replaced creation and the statements that need the table all fail. Ignoring them takes the
    // script to its end, but what is missing there still makes it a failure.
    struct Case {
        const char* what;
        TkxDatabaseScript script;
        QList<int> answers; // the last one repeats
        bool created;
        int asked;
    } cases[] = {
        {"a bad statement, Abort", withBadFirst(), {mrAbort}, false, 1},
        {"a bad statement, Ignore", withBadFirst(), {mrIgnore}, true, 1},
        {"a bad statement, Retry then Ignore", withBadFirst(), {mrRetry, mrIgnore}, true, 2},
        {"no version table, Ignore", without(QStringLiteral("_Properties")), {mrIgnore}, false, 2},
        {"no version table, Retry then Ignore", without(QStringLiteral("_Properties")), {mrRetry, mrIgnore}, false, 3},
        {"no users table, Ignore", without(QStringLiteral("Usuarios")), {mrIgnore}, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A case before this one may have left its database, and an existing one would be refused
        // before any statement ran.
        DropDatabase();
        messages.clear();
        const QString file = dir.filePath(QStringLiteral("script.xml"));
        WriteFile(file, DatabaseScriptXml(c.script));
        TkxBDScript script;
        script.FileName = file;
        int asked = 0;
        script.AskOnError = [&](const QString& message) {
            EXPECT_TRUE(message.startsWith(QStringLiteral("Error: "))) << message.toStdString();
            EXPECT_TRUE(message.contains(QStringLiteral("\r\n\r\nSQL: "))) << message.toStdString();
            // The index stops at the last answer. With Retry and Ignore, the first question gets
            // Retry and the second and later ones Ignore.
            return c.answers[std::min<int>(asked++, c.answers.size() - 1)];
        };
        EXPECT_EQ(script.CreateDatabase(name, dir.path()), c.created);
        EXPECT_EQ(asked, c.asked);
        // It is not enough that CreateDatabase returns false: a database left half made would be
        // in the way of the next attempt, which refuses a name that exists.
        EXPECT_EQ(Exists(), c.created);
        if (!c.created) {
            // No password is handed out for a database that was removed.
            EXPECT_TRUE(script.NewServicePassword().isEmpty());
        }
        if (c.created) {
            EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
            auto conn = ConnectNew();
            // A database made new stands at the program's own version and revision, so no upgrade
            // is due at its first start.
            EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{QStringLiteral("%1|%2").arg(kDatabaseVersion).arg(kDatabaseRevision)});
        }
        // These are the cases that ran to the end with a table missing. After an Abort the user
        // knows why there is no database. After Ignore he has to be told that the creation failed
        // all the same.
        if (!c.created && c.asked > 1 && c.answers.last() == mrIgnore) {
            EXPECT_TRUE(messages.join(u'\n').contains(QStringLiteral("no ha quedado completa")))
                << messages.join(u'\n').toStdString();
        }
    }
}

// The designs of the program's data folder go into the new database; a
// design file that cannot be imported is reported and leaves no database.
TEST_F(DatabaseCreation, DesignsComeFromTheProgramsDataFolderAndAFailureIsReported)
{
    QTemporaryDir data;
    // The folder is a setting of the whole program. It is put back at the end, because this
    // temporary folder goes with the test.
    SetProgramDataFolder(data.path());
    // The first file holds one complete design. The second ends inside an attribute, so it cannot
    // be read as XML. Its count is not looked at, since no database is left to count in.
    struct Case {
        const char* what;
        QByteArray designs;
        bool created;
        int stored;
    } cases[] = {
        {"a design", "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazModules Version=\"1.0\">\r\n"
                     "   <VavazModule ID=\"TqzPrueba\" Name=\"Ficha\" Type=\"1\" Desc=\"Prueba\">\r\n"
                     "<Form><![CDATA[object F: TqzPrueba\n  end]]></Form>\r\n   </VavazModule>\r\n"
                     "</VavazModules>\r\n", true, 1},
        {"a file cut short", "<?xml version='1.0'?>\r\n<VavazModules Version=\"1.0\">\r\n   <VavazModule ID=\"TqzPrueba\" Name=", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DropDatabase();
        messages.clear();
        WriteFile(QDir(data.path()).filePath(QStringLiteral("VavazModules.xml")), c.designs);
        TkxBDScript script;
        EXPECT_EQ(script.CreateDatabase(name, dir.path()), c.created);
        EXPECT_EQ(Exists(), c.created);
        // One message for a failure and none for a success: the user is told once, and the good
        // case stays silent.
        EXPECT_EQ(messages.size(), c.created ? 0 : 1) << messages.join(u'\n').toStdString();
        if (c.created) {
            auto conn = ConnectNew();
            EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM _Modules")), QStringList{QString::number(c.stored)});
        }
    }
    SetProgramDataFolder(QString());
}

// The designs the program ships (data/designs, merged by the build into
// the program's folder) go into a new database: the technical-sheet window
// with every section, the nutrition grid and the pictures docked.
TEST_F(DatabaseCreation, ANewDatabaseGetsTheShippedDesigns)
{
    SetProgramDataFolder(QStringLiteral(KX_PROGRAM_FOLDER));
    // Checked first, so that a build that did not put the file in place shows up here and not as a
    // missing design further down.
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KX_PROGRAM_FOLDER "/VavazModules.xml")));
    TkxBDScript script;
    ASSERT_TRUE(script.CreateDatabase(name, dir.path())) << messages.join(u'\n').toStdString();
    // Put back as soon as the creation is over, because the designs are read during it and the
    // queries below need the database only.
    SetProgramDataFolder(QString());
    auto conn = ConnectNew();
    const QStringList design =
        KxQueryRows(*conn, QStringLiteral("SELECT Object FROM _Modules WHERE ID = 'TqzPR051' AND Name = 'Form' AND Type = 1"));
    // Exactly one row: two designs of the same window would leave it open which one the program
    // shows.
    ASSERT_EQ(design.size(), 1);
    // The closing quote is part of the text looked for. So "I" asks for 'TqzPR051I' and is not
    // satisfied by 'TqzPR051IL' or 'TqzPR051IP', which begin the same way.
    for (const char* m : {"DE", "IN", "PP", "CL", "GS", "CO", "CF", "CM", "UC", "EN", "EM", "PA", "AL", "IE", "IC", "ON", "AN",
                          "I", "IL", "IP", "IIN"})
        EXPECT_TRUE(design[0].contains(QStringLiteral("Module = 'TqzPR051%1'").arg(QString::fromLatin1(m)))) << m;
    // The accent shows that the text came through the file and the database with its encoding
    // intact.
    EXPECT_TRUE(design[0].contains(QStringLiteral("Caption = 'Análisis Nutricional'")));
    // The VAT settlement's window with its four grids, and its two prints.
    const QStringList liquidacion =
        KxQueryRows(*conn, QStringLiteral("SELECT Object FROM _Modules WHERE ID = 'TqzZEV568' AND Name = 'Form' AND Type = 1"));
    ASSERT_EQ(liquidacion.size(), 1);
    for (const char* m : {"SF", "RF", "SC", "RC"})
        EXPECT_TRUE(liquidacion[0].contains(QStringLiteral("Module = 'TqzZEV568%1'").arg(QString::fromLatin1(m)))) << m;
    // In LIKE the underscore stands for exactly one character. The pattern finds the prints ending
    // in L and R, and leaves out the window itself, which has no letter more, and its grids, which
    // have two.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT ID FROM _Modules WHERE ID LIKE 'TqzZEV568_' AND Name = 'Estandard' AND "
                                               "Type = 4 ORDER BY ID")),
              (QStringList{"TqzZEV568L", "TqzZEV568R"}));
}

// The help texts the program ships (VavazHelp.xml beside the program) go
// into a new database: the texts of the windows a new user meets first
// (the menu, the company chooser, the users) and of the users' table and
// its fields, in Spanish.
TEST_F(DatabaseCreation, ANewDatabaseGetsTheShippedHelpTexts)
{
    SetProgramDataFolder(QStringLiteral(KX_PROGRAM_FOLDER));
    // As with the designs, a help file missing from the program's folder should be seen here and
    // not as an empty table.
    ASSERT_TRUE(QFileInfo::exists(QStringLiteral(KX_PROGRAM_FOLDER "/VavazHelp.xml")));
    TkxBDScript script;
    ASSERT_TRUE(script.CreateDatabase(name, dir.path())) << messages.join(u'\n').toStdString();
    SetProgramDataFolder(QString());
    auto conn = ConnectNew();
    for (const char* window : {"TMainMenuForm", "TqzGN900", "TqzGN081", "TqzGN081A"}) {
        SCOPED_TRACE(window);
        const QStringList text = KxQueryRows(
            *conn, QStringLiteral("SELECT Texto FROM HelpModulo WHERE Modulo = '%1' AND Idioma = 'ESP'").arg(QLatin1String(window)));
        // One text for each window and language, and not a blank one, which would open an empty
        // help page.
        ASSERT_EQ(text.size(), 1);
        EXPECT_FALSE(text[0].trimmed().isEmpty());
    }
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM HelpTabla WHERE Tabla = 'Usuarios' AND Idioma = 'ESP'")),
              QStringList{"1"});
    const QStringList login = KxQueryRows(
        *conn, QStringLiteral("SELECT Texto FROM HelpTablaCampos WHERE Tabla = 'Usuarios' AND Idioma = 'ESP' AND Campo = 'Login'"));
    ASSERT_EQ(login.size(), 1);
    // Accents survive the file's ISO-8859-1.
    EXPECT_EQ(login[0], QStringLiteral("Nombre con el que el usuario entra en el programa."));
    const QStringList menu = KxQueryRows(*conn, QStringLiteral("SELECT Texto FROM HelpModulo WHERE Modulo = 'TMainMenuForm'"));
    // This query does not ask for a language, so the single row also shows that the menu has its
    // text in one language only.
    ASSERT_EQ(menu.size(), 1);
    EXPECT_TRUE(menu[0].startsWith(QStringLiteral("El menú principal reúne"))) << menu[0].toStdString();
}

// The label and packing-list designs of a delivery note come with a new
// database: each stored once as its window's standard design.
TEST_F(DatabaseCreation, ANewDatabaseGetsTheDeliveryNotePrintDesigns)
{
    SetProgramDataFolder(QStringLiteral(KX_PROGRAM_FOLDER));
    TkxBDScript script;
    ASSERT_TRUE(script.CreateDatabase(name, dir.path())) << messages.join(u'\n').toStdString();
    SetProgramDataFolder(QString());
    auto conn = ConnectNew();
    // Each print is paired with a text its design must contain, which tells a design stored under
    // the wrong window from the right one.
    const struct {
        const char* ventana;
        const char* contiene;
    } casos[] = {{"TqzVE302ET", "dcAlbaranesVentasLin"}, {"TqzVE303E", "BarType = bcGS1128"}, {"TqzVE303PL", "dcPickingList"}};
    for (const auto& c : casos) {
        SCOPED_TRACE(c.ventana);
        const QStringList design = KxQueryRows(
            *conn, QStringLiteral("SELECT Object FROM _Modules WHERE ID = '%1' AND Name = 'Estandard' AND Type = 4").arg(QLatin1String(c.ventana)));
        // Exactly one row: none would leave the window without its standard print, and two would
        // leave it open which one is used.
        ASSERT_EQ(design.size(), 1);
        EXPECT_TRUE(design[0].contains(QLatin1String(c.contiene)));
    }
}

// ------------------------------------------------------------ upgrades

// A revision that creates its own table and records its numbers.
TkxScriptRevision Revision(int version, int rev, bool recordsVersion = true, const QString& extra = QString())
{
    // The table is named after the revision, T_30_2 for 30.2, so the tables found afterwards tell
    // which revisions ran and which were undone.
    QString body = QStringLiteral("CREATE TABLE T_%1_%2 (a INTEGER)\nGO\n").arg(version).arg(rev);
    // The extra statement stands between the table and the version. When it fails the table has
    // already been made, so the undoing of the revision has something to undo.
    if (!extra.isEmpty()) body += extra + QStringLiteral("\nGO\n");
    // Without this statement the revision runs cleanly but leaves the old number, which the
    // upgrade must notice.
    if (recordsVersion) body += QStringLiteral("UPDATE _Properties SET Version = %1, Rev = %2\nGO\n").arg(version).arg(rev);
    return {version, rev, body};
}

// A test database holding only the version row.
void PrepareVersion(TkxConnection& c, int version, int rev)
{
    CreateTables(c, {TableOf(AdministrationTables(), QStringLiteral("_Properties"))});
    // The table was just made and has no row, so this relies on WriteVersion adding one.
    WriteVersion(c, version, rev);
}

// Asks the table itself, which works alike on both backends without their catalogues. Only an
// engine error counts as "not there"; any other exception goes on to the test. The name is not
// quoted, just as when the table was created, so PostgreSQL folds both in the same way.
bool TableExists(TkxConnection& c, const QString& table)
{
    try {
        KxQueryRows(c, QStringLiteral("SELECT COUNT(*) FROM ") + table);
        return true;
    } catch (const EDBEngineError&) {
        return false;
    }
}

TEST(DatabaseUpgrade, RevisionsNewerThanTheDatabaseRunInTheOrderOfTheirNumbers)
{
    struct Case {
        // The first case mixes the order on purpose. Compared as numbers, 9.0 is older than 29.9,
        // and 30.10 comes after 30.9. As text, "9" would come after "29", and "30.10" before
        // "30.9".
        const char* what;
        int fromVersion, fromRev;
        QList<TkxScriptRevision> revisions;
        QList<int> answers; // to failed statements
        bool ok;
        // A revision of number 0 is written without it, as in "10". The line is logged before the
        // revision runs, so a failed one is listed too.
        QStringList ran;    // "Actualizando a Versión: " lines
        QString version;    // Version|Rev at the end
        // The tables that must be there at the end, and those that must not, because their
        // revision was older, was undone or was not reached.
        QStringList tables, absent;
    } cases[] = {
        {"from 29.9: 30.1, 30.9, 30.10; 9 and 29.9 are older",
         29, 9, {Revision(30, 10), Revision(30, 9), Revision(9, 0), Revision(30, 1), Revision(29, 9)}, {}, true,
         {"30.1", "30.9", "30.10"}, "30|10", {"T_30_1", "T_30_9", "T_30_10"}, {"T_9_0", "T_29_9"}},
        {"from 30.1: only 30.2", 30, 1, {Revision(30, 1), Revision(30, 2)}, {}, true, {"30.2"}, "30|2", {"T_30_2"}, {"T_30_1"}},
        {"from 9: version 10 after 9", 9, 0, {Revision(10, 0), Revision(9, 1)}, {}, true, {"9.1", "10"}, "10|0", {"T_9_1", "T_10_0"}, {}},
        {"a revision that does not record its version fails, is undone, and the next does not run",
         29, 9, {Revision(30, 1), Revision(30, 2, false), Revision(30, 3)}, {}, false, {"30.1", "30.2"}, "30|1",
         {"T_30_1"}, {"T_30_2", "T_30_3"}},
        {"a failed statement, Abort: the revision is undone", 29, 9, {Revision(30, 1, true, QStringLiteral("ESTO NO ES SQL"))},
         {mrAbort}, false, {"30.1"}, "29|9", {}, {"T_30_1"}},
        {"a failed statement, Ignore: the revision goes on", 29, 9, {Revision(30, 1, true, QStringLiteral("ESTO NO ES SQL"))},
         {mrIgnore}, true, {"30.1"}, "30|1", {"T_30_1"}, {}},
        {"no revisions", 30, 0, {}, {}, true, {}, "30|0", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs a database of its own, since several of them create the same tables.
        TkxTestDatabase db;
        auto conn = KxConnectTestDatabase(db);
        PrepareVersion(*conn, c.fromVersion, c.fromRev);
        QTemporaryDir dir;
        TkxDatabaseScript s;
        s.Revisions = c.revisions;
        const QString file = dir.filePath(QStringLiteral("script.xml"));
        // The revisions are written to the file in the order of the case, so the order in which
        // they run is the work of UpgradeDatabase.
        WriteFile(file, DatabaseScriptXml(s));
        TkxBDScript script;
        script.FileName = file;
        // The upgrade opens a second connection to the same database. The checks at the end use
        // the first one, so they see only what was committed.
        script.Connect = [&] { return KxConnectTestDatabase(db); };
        QStringList log, phases;
        script.Log = [&](const QString& line) { log << line; };
        script.Progress.Phase = [&](const QString& t) { phases << t; };
        int asked = 0;
        // A question the case does not expect gets Abort, and the count below then fails as well.
        script.AskOnError = [&](const QString&) { return c.answers.value(asked++, mrAbort); };
        EXPECT_EQ(script.UpgradeDatabase(), c.ok);
        // The revision that does not record its version has no answers: it fails without a
        // question, because none of its statements failed.
        EXPECT_EQ(asked, c.answers.size());
        QStringList ran;
        for (const QString& line : log)
            if (line.startsWith(QStringLiteral("Actualizando a Versión: "))) ran << line.mid(24);
        EXPECT_EQ(ran, c.ran);
        // A phase for each revision of the script up to the last one run.
        if (c.ok) {
            QStringList expected;
            // Older revisions count as phases although they are passed over: the first case has
            // five phases and runs three revisions. That way the progress reaches "5 de 5".
            for (int i = 1; i <= c.revisions.size(); ++i) expected << QStringLiteral("Fase %1 de %2").arg(i).arg(c.revisions.size());
            EXPECT_EQ(phases, expected);
        }
        ASSERT_FALSE(log.isEmpty());
        EXPECT_EQ(log.first(), QStringLiteral("Iniciando Actualización..."));
        if (c.ok) {
            // Only the last lines are compared, because the lines before them depend on the
            // revisions that ran.
            EXPECT_EQ(log.mid(log.size() - 2), (QStringList{QString(46, u'='), QStringLiteral("Proceso Finalizado Correctamente.")}));
        } else {
            EXPECT_EQ(log.mid(log.size() - 4),
                      (QStringList{QString(44, u'*'), QStringLiteral("***************   ERROR   ******************"),
                                   QStringLiteral("*** Proceso Finalizado INCORRECTAMENTE *****"), QString(44, u'*')}));
        }
        // After a failure this is the last revision completed, "30|1" when 30.2 failed. The next
        // start goes on from there.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{c.version});
        for (const QString& t : c.tables) EXPECT_TRUE(TableExists(*conn, t)) << t.toStdString();
        for (const QString& t : c.absent) EXPECT_FALSE(TableExists(*conn, t)) << t.toStdString();
    }
}

// A master that an upgrade makes again (SQLite rebuilds a table whose column
// changes type) keeps the details that cascade with it and those that
// refuse its deletion; a revision that leaves a detail without its master
// is undone.
TEST(DatabaseUpgrade, AMasterMadeAgainKeepsItsDetails)
{
    using T = TFieldType;
    // Nombre holds 20 characters before version 31 and 60 from then on. The same declaration gives
    // the old table, through TableAtVersion, and the statements that change it.
    TkxTableDecl master = DeclareTable("UpMaestro", {NotNull(SchemaColumn("Codigo", T::Integer)),
                                                     Retyped(31, T::String, 20, SchemaColumn("Nombre", T::String, 60))},
                                       {QStringLiteral("Codigo")}, false);
    // Makes a detail table with a key to the master. With cascade, deleting the master's row takes
    // the detail's row along; without it, the deletion is refused.
    auto detail = [](const char* name, bool cascade) {
        TkxTableDecl t = DeclareTable(name, {NotNull(SchemaColumn("Id", T::Integer)), SchemaColumn("Maestro", T::Integer)},
                                      {QStringLiteral("Id")}, false);
        t.ForeignKeys = {{{QStringLiteral("Maestro")}, QStringLiteral("UpMaestro"), {QStringLiteral("Codigo")}, cascade}};
        return t;
    };
    // The two fail in different ways if the rebuild deletes the master's rows: the first loses its
    // own without a word, and the second stops the upgrade.
    const QList<TkxTableDecl> details = {detail("UpDetalleCascada", true), detail("UpDetalleRefusa", false)};
    struct Case {
        const char* what;
        QString extra; // a statement of the revision after the rebuild
        bool ok;
        // Each text is the number of the detail table and its count of rows, so "1|1" and "2|1"
        // mean that both kept the one row they had.
        QStringList detailRows;
    } cases[] = {
        {"the rebuild alone", QString(), true, {"1|1", "2|1"}},
        {"a detail left without its master", QStringLiteral("INSERT INTO UpDetalleRefusa (Id, Maestro) VALUES (9, 99)"), false,
         {"1|1", "2|1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TkxTestDatabase db;
        auto conn = KxConnectTestDatabase(db);
        PrepareVersion(*conn, 30, 0);
        // The master comes first, since the details refer to it. It is made in its form of version
        // 30, before the column changed.
        CreateTables(*conn, {TableAtVersion(master, 30), details[0], details[1]});
        conn->ExecuteDirect(QStringLiteral("INSERT INTO UpMaestro (Codigo, Nombre) VALUES (1, 'Uno')"));
        for (const TkxTableDecl& d : details)
            conn->ExecuteDirect(QStringLiteral("INSERT INTO %1 (Id, Maestro) VALUES (1, 1)").arg(d.Name));
        QStringList statements = UpgradeTableStatements(conn->Dialect(), master, 31);
        // Without statements there would be no rebuild, and the test would pass having tried
        // nothing.
        ASSERT_FALSE(statements.isEmpty());
        // The extra row points to master 99, which does not exist. It comes after the rebuild and
        // before the new version number, so it must be caught before the revision counts as done.
        if (!c.extra.isEmpty()) statements << c.extra;
        statements << QStringLiteral("UPDATE _Properties SET Version = 31, Rev = 0");
        TkxDatabaseScript s;
        s.Revisions = {{31, 0, statements.join(QStringLiteral("\nGO\n")) + QStringLiteral("\nGO\n")}};
        QTemporaryDir dir;
        const QString file = dir.filePath(QStringLiteral("script.xml"));
        WriteFile(file, DatabaseScriptXml(s));
        TkxBDScript script;
        script.FileName = file;
        script.Connect = [&] { return KxConnectTestDatabase(db); };
        // Any statement that fails ends the revision, so the first case also shows that the
        // rebuild raises no error at all.
        script.AskOnError = [](const QString&) { return mrAbort; };
        EXPECT_EQ(script.UpgradeDatabase(), c.ok);
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version FROM _Properties")), QStringList{c.ok ? "31" : "30"});
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT 1, COUNT(*) FROM UpDetalleCascada UNION ALL "
                                                    "SELECT 2, COUNT(*) FROM UpDetalleRefusa ORDER BY 1")),
                  c.detailRows);
        // The master's own row must have been copied into the table made again, or must be back
        // after the undoing.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Codigo, Nombre FROM UpMaestro")), QStringList{"1|Uno"});
        // The detail's key still holds on the master made again.
        EXPECT_THROW(conn->ExecuteDirect(QStringLiteral("INSERT INTO UpDetalleRefusa (Id, Maestro) VALUES (5, 77)")),
                     EDBForeignKey);
    }
}

TEST(DatabaseUpgrade, AMissingScriptFileUpgradesNothingAndSucceeds)
{
    TkxTestDatabase db;
    auto conn = KxConnectTestDatabase(db);
    PrepareVersion(*conn, 29, 0);
    TkxBDScript script;
    // The folder does not exist either. A program installed without a script must still start, so
    // this counts as having nothing to do and not as a failure.
    script.FileName = QStringLiteral("/nonexistent/DedadIVOREVizari.xml");
    script.Connect = [&] { return KxConnectTestDatabase(db); };
    QStringList log;
    script.Log = [&](const QString& line) { log << line; };
    EXPECT_TRUE(script.UpgradeDatabase());
    EXPECT_EQ(log.last(), QStringLiteral("Proceso Finalizado Correctamente."));
    // The version is neither raised nor cleared when no revision ran.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{"29|0"});
}

// ------------------------------------------------------------ an upgrade killed

// The script of the killed upgrade: 30.1, then 30.2, whose second statement
// is where the child process waits to be killed.
TkxDatabaseScript KilledScript()
{
    TkxDatabaseScript s;
    // 30.2 leaves three traces: its own table, a row in the table of 30.1 and the version number.
    // The test can then tell a revision half done from one undone.
    s.Revisions = {Revision(30, 1),
                   {30, 2, QStringLiteral("CREATE TABLE T_30_2 (a INTEGER)\nGO\nINSERT INTO T_30_1 (a) VALUES (2)\nGO\n"
                                          "UPDATE _Properties SET Version = 30, Rev = 2\nGO\n")}};
    return s;
}

// Run only as the child process of the test below: runs the upgrade and,
// at the second statement of 30.2, says so and waits to be killed.
TEST(UpgradeChild, RunsUntilKilled)
{
    const QByteArray scriptFile = qgetenv("KX_UPGRADE_CHILD_SCRIPT");
    // In a normal run of all tests the variable is not set and this one is skipped. Otherwise it
    // would try to upgrade a database nobody named.
    if (scriptFile.isEmpty()) GTEST_SKIP() << "the child process of the killed upgrade";
    TkxBDScript script;
    script.FileName = QString::fromLocal8Bit(scriptFile);
    // The child is a new process and shares none of the parent's settings, so it gets the way to
    // the database through its environment.
    script.Connect = [] {
        auto c = std::make_unique<TkxConnection>();
        c->SetBackend(KxTestBackend());
        c->SetDatabase(QString::fromLocal8Bit(qgetenv("KX_UPGRADE_CHILD_DB")));
        c->SetSchema(QString::fromLocal8Bit(qgetenv("KX_UPGRADE_CHILD_SCHEMA")));
        c->SetServer(QString::fromLocal8Bit(qgetenv("KX_UPGRADE_CHILD_SERVER")));
        c->Open();
        return c;
    };
    script.BeforeStatement = [](const TkxScriptRevision& r, int statement) {
        // Statements are counted from 1 and this is called before each of them. At 2 the table
        // T_30_2 has been created, and the row for T_30_1 has not yet been inserted.
        if (r.Version == 30 && r.Revision == 2 && statement == 2) {
            std::fputs("WAITING\n", stdout);
            // The output goes to a pipe and is held in a buffer. Without the flush the parent
            // would wait for a line that stays in the child.
            std::fflush(stdout);
            // Much longer than the parent needs, yet limited, so a child whose parent has died
            // ends by itself.
            QThread::sleep(120);
        }
    };
    script.UpgradeDatabase();
    // Reached only if nobody killed the process, and then the parent's test has proved nothing.
    FAIL() << "not killed";
}

TEST(DatabaseUpgrade, AnUpgradeKilledInTheMiddleLeavesTheLastCompletedRevisionAndTheNextRunCompletesIt)
{
    TkxTestDatabase db;
    {
        auto conn = KxConnectTestDatabase(db);
        // The connection is closed at the end of the block, so the child does not meet an open one
        // from here.
        PrepareVersion(*conn, 29, 9);
    }
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("script.xml"));
    WriteFile(file, DatabaseScriptXml(KilledScript()));

    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("KX_UPGRADE_CHILD_SCRIPT"), file);
    env.insert(QStringLiteral("KX_UPGRADE_CHILD_DB"), db.Params().Database);
    env.insert(QStringLiteral("KX_UPGRADE_CHILD_SCHEMA"), db.Params().Schema);
    env.insert(QStringLiteral("KX_UPGRADE_CHILD_SERVER"), db.Params().Server);
    child.setProcessEnvironment(env);
    // The error output is kept apart, so it cannot fall into the middle of the line waited for.
    child.setProcessChannelMode(QProcess::SeparateChannels);
    // The child is this same test program, told to run only the one test that waits.
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=UpgradeChild.*")});
    ASSERT_TRUE(child.waitForStarted());
    QByteArray out;
    // The output is gathered, since the line may arrive in pieces. The loop also ends when the
    // child stops, so a child that fails at once does not leave the test waiting.
    while (!out.contains("WAITING\n") && child.state() == QProcess::Running) {
        child.waitForReadyRead(30000);
        out += child.readAllStandardOutput();
    }
    // Tells the two ends of the loop apart. If the child stopped before the line came, its output
    // is shown as the reason.
    ASSERT_TRUE(out.contains("WAITING\n")) << out.toStdString() << child.readAllStandardError().toStdString();
    child.kill(); // SIGKILL: no clean-up of any kind
    ASSERT_TRUE(child.waitForFinished(30000));
    // Shows that the child was really killed and did not come to an end by itself, which would
    // make the checks below worthless.
    EXPECT_EQ(child.exitStatus(), QProcess::CrashExit);

    // The database stays at 30.1: nothing of 30.2 remains.
    {
        auto conn = KxConnectTestDatabase(db);
        // The child had created T_30_2 without committing it. When the database is opened again it
        // discards the unfinished transaction, so the version still matches the tables.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{"30|1"});
        EXPECT_TRUE(TableExists(*conn, QStringLiteral("T_30_1")));
        EXPECT_FALSE(TableExists(*conn, QStringLiteral("T_30_2")));
        // The row of 30.2 must not be there either, as the next run inserts it again.
        EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT COUNT(*) FROM T_30_1")), QStringList{"0"});
    }
    // The next start completes it.
    TkxBDScript script;
    // The same script file as the child used, but without the function that waits, so this run
    // goes through.
    script.FileName = file;
    script.Connect = [&] { return KxConnectTestDatabase(db); };
    QStringList log;
    script.Log = [&](const QString& line) { log << line; };
    EXPECT_TRUE(script.UpgradeDatabase());
    EXPECT_TRUE(log.contains(QStringLiteral("Actualizando a Versión: 30.2")));
    // 30.1 must not run a second time: its CREATE TABLE would fail on the table that is already
    // there.
    EXPECT_FALSE(log.contains(QStringLiteral("Actualizando a Versión: 30.1")));
    auto conn = KxConnectTestDatabase(db);
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT Version, Rev FROM _Properties")), QStringList{"30|2"});
    EXPECT_TRUE(TableExists(*conn, QStringLiteral("T_30_2")));
    // One row and not two: the statement at which the child was killed has taken effect exactly
    // once.
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT a FROM T_30_1")), QStringList{"2"});
}

} // namespace
