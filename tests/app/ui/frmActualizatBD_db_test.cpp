// The database upgrade wizard: its pages, its run and the steps after it.
#include "app/usersFixture.h"

#include "app/frmActualizatBDSteps.h"
#include "app/kxBDScript.h"
#include "app/qzProperties.h"
#include "app/ui/appProgram.h"
#include "app/ui/frmActualizatBD.h"
#include "app/ui/qzGN905.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTemporaryDir>
#include <QTimer>
#include <QApplication>
#include <gtest/gtest.h>

using namespace app;

namespace {

class UpgradeWizard : public Users {
protected:
    void SetUp() override
    {
        Users::SetUp();
        SetMainConnection(conn.get());
        // A user whose password the database still holds as written.
        conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Nombre, Login, Password, Grupo) "
                                           "VALUES (7, 'Ana', 'ana', 'secreta', 'Admin')"));
        // The backup window the "Copia" page opens (the program registers
        // it) is closed as the user would close it, and counted.
        RegisterModuleClass<TGN905>(QStringLiteral("TGN905"));
        QObject::connect(&backupCloser, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* backup = qobject_cast<TGN905*>(w); backup && backup->isVisible()) {
                    ++backupsShown;
                    if (retryFile.isEmpty()) {
                        backup->close();
                    } else {
                        // The window ends with OK: the wizard backs up again.
                        backup->edtFichero->setText(retryFile);
                        backup->SetModalResult(mrOk);
                    }
                }
        });
        backupCloser.start(10);
    }
    void TearDown() override
    {
        SetMainConnection(nullptr);
        Users::TearDown();
    }

    void SetVersion(int version, int rev)
    {
        conn->ExecuteDirect(QStringLiteral("UPDATE _Properties SET Version = %1, Rev = %2").arg(version).arg(rev));
    }
    QString WriteScript(int version, int rev)
    {
        TkxDatabaseScript s;
        s.Revisions = {{version, rev, QStringLiteral("UPDATE _Properties SET Version = %1, Rev = %2\nGO\n").arg(version).arg(rev)}};
        const QString file = dir.filePath(QStringLiteral("script.xml"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(DatabaseScriptXml(s));
        return file;
    }
    std::unique_ptr<TqzActualizarBD> NewWizard(const QString& script)
    {
        auto w = std::make_unique<TqzActualizarBD>();
        w->AfterConstruction();
        w->Script().FileName = script;
        w->OldDesignsFolder = dir.filePath(QStringLiteral("datos"));
        w->DesignsFile = dir.filePath(QStringLiteral("VavazModules.xml")); // none: nothing to reset to
        return w;
    }
    QString Password(int id) { return Scalar(QStringLiteral("SELECT Password FROM Usuarios WHERE ID = %1").arg(id)); }

    QTemporaryDir dir;
    QTimer backupCloser;
    int backupsShown = 0;
    QString retryFile; // when set, the backup window ends with OK naming it
};

TEST_F(UpgradeWizard, PagesGoForwardAndBackUntilTheRunStarts)
{
    auto w = NewWizard(WriteScript(30, 0));
    EXPECT_EQ(w->DisplayTitle(), QStringLiteral("VAVAZ sql"));
    struct Step {
        const char* button; // "next" or "back"
        const char* page;
        bool backEnabled;
    } steps[] = {
        {"start", "Inici", false}, {"next", "Copia", true}, {"back", "Inici", false}, {"next", "Copia", true},
        {"next", "Default", true}, {"back", "Copia", true},  {"next", "Default", true},
    };
    for (const Step& s : steps) {
        if (QLatin1String(s.button) == QLatin1String("next")) w->NextButton()->click();
        if (QLatin1String(s.button) == QLatin1String("back")) w->BackButton()->click();
        EXPECT_EQ(w->PageName(), QLatin1String(s.page)) << s.button << " " << s.page;
        EXPECT_EQ(w->BackButton()->isEnabled(), s.backEnabled) << s.button << " " << s.page;
        EXPECT_EQ(w->NextButton()->text(), QStringLiteral("Seguir >"));
    }
    // Leaving "Copia" forward showed the backup window each time.
    EXPECT_EQ(backupsShown, 2);
}

// The backup window ended with OK (its own backup failed): the wizard runs
// the backup once more, to the file named in the window.
TEST_F(UpgradeWizard, ABackupWindowEndedWithOkIsBackedUpAgain)
{
    const TkxConnectionSettings savedSettings = DBSettings();
    const QString savedFolder = DatabaseFolder();
    DBSettings().Backend = db.Backend();
    if (db.Backend() == TkxBackend::SQLite) {
        SetDatabaseFolder(QFileInfo(db.Params().Database).absolutePath());
        DBSettings().DatabaseName = QFileInfo(db.Params().Database).completeBaseName();
        DBSettings().Schema.clear();
    } else {
        // A copy of a template is a database of its own.
        DBSettings().DatabaseName = db.Params().Database.isEmpty() ? qEnvironmentVariable("PGDATABASE") : db.Params().Database;
        DBSettings().Schema = db.Params().Schema;
    }
    retryFile = dir.filePath(QStringLiteral("antes.bak"));
    auto w = NewWizard(WriteScript(30, 0));
    w->NextButton()->click();
    w->NextButton()->click();
    EXPECT_EQ(w->PageName(), QStringLiteral("Default"));
    EXPECT_EQ(backupsShown, 1);
    EXPECT_TRUE(QFileInfo::exists(retryFile)) << messages.join(u'|').toStdString();
    DBSettings() = savedSettings;
    SetDatabaseFolder(savedFolder);
}

// From 25.3 to 30.0 the version number changes: the designs of the old
// version are saved and the passwords still held as written are hashed. From
// 30.0 to 30.1 only the revision changes: nothing more is done.
TEST_F(UpgradeWizard, TheRunUpgradesAndTheStepsAfterItFollowAChangeOfVersionOnly)
{
    struct Case {
        int fromVersion, fromRev, toVersion, toRev;
        bool stepsRun;
    } cases[] = {{25, 3, 30, 0, true}, {30, 0, 30, 1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fromVersion);
        SetVersion(c.fromVersion, c.fromRev);
        conn->ExecuteDirect(QStringLiteral("UPDATE Usuarios SET Password = 'secreta' WHERE ID = 7"));
        auto w = NewWizard(WriteScript(c.toVersion, c.toRev));
        w->show();
        for (int i = 0; i < 3; ++i) w->NextButton()->click();
        EXPECT_EQ(w->PageName(), QStringLiteral("Procesar"));
        EXPECT_EQ(w->NextButton()->text(), QStringLiteral("Cerrar"));
        EXPECT_TRUE(w->NextButton()->isEnabled());
        EXPECT_FALSE(w->BackButton()->isEnabled());
        EXPECT_EQ(w->OldVersion, c.fromVersion);
        EXPECT_EQ(w->OldRevision, c.fromRev);
        const QString log = w->Log()->toPlainText();
        EXPECT_TRUE(log.startsWith(QStringLiteral("Iniciando Actualización...")));
        EXPECT_TRUE(log.contains(QStringLiteral("Proceso Finalizado Correctamente."))) << log.toStdString();
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Version FROM _Properties")), QString::number(c.toVersion));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT Rev FROM _Properties")), QString::number(c.toRev));
        const QString old = OldDesignsFile(w->OldDesignsFolder, c.fromVersion);
        EXPECT_TRUE(old.endsWith(QStringLiteral("/OLD/VavazModules_Ver7.%1.xml").arg(c.fromVersion))) << old.toStdString();
        EXPECT_EQ(QFileInfo::exists(old), c.stepsRun);
        EXPECT_EQ(log.contains(QStringLiteral("Regenerando Vistas...")), c.stepsRun);
        if (c.stepsRun) {
            EXPECT_TRUE(VerifyPasswordHash(Password(7), QStringLiteral("secreta")));
            QApplication::processEvents();
            const QImage shot = KxCheckedShot(w.get());
            ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("frmActualizatBD.png")), "PNG"));
            // The log's last line shows inside it; "Cerrar" and "Salir"
            // whole with their captions, "< Atras" whole.
            const QTextBlock last = w->Log()->document()->find(QStringLiteral("Proceso Finalizado Correctamente.")).block();
            ASSERT_TRUE(last.isValid());
            const QRect viewport = KxRectIn(w->Log()->viewport(), w.get());
            const QRect cursor = w->Log()->cursorRect(QTextCursor(last));
            const QRect line =
                QRect(0, cursor.top(), w->Log()->viewport()->width(), cursor.height()).translated(viewport.topLeft());
            EXPECT_TRUE(viewport.contains(line));
            EXPECT_GT(KxDarkPixels(shot, line, 1), 50);
            QPushButton* exitButton = w->findChild<QPushButton*>(QStringLiteral("Button1"));
            EXPECT_EQ(KxControlsShownProblems(shot, w.get(), {w->NextButton(), exitButton}).toStdString(), "");
            EXPECT_EQ(KxControlsShownProblems(shot, w.get(), {w->BackButton()}, false).toStdString(), "");
        } else {
            EXPECT_EQ(Password(7), QStringLiteral("secreta"));
        }
        w->NextButton()->click(); // "Cerrar"
        EXPECT_FALSE(w->isVisible());
    }
}

TEST_F(UpgradeWizard, AFailedRevisionEndsTheRunWithoutTheStepsAfterIt)
{
    SetVersion(25, 0);
    TkxDatabaseScript s;
    s.Revisions = {{30, 0, QStringLiteral("SELECT 1\nGO\n")}}; // does not record its version
    const QString file = dir.filePath(QStringLiteral("bad.xml"));
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(DatabaseScriptXml(s));
    f.close();
    auto w = NewWizard(file);
    for (int i = 0; i < 3; ++i) w->NextButton()->click();
    EXPECT_TRUE(w->Log()->toPlainText().contains(QStringLiteral("*** Proceso Finalizado INCORRECTAMENTE *****")));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Version FROM _Properties")), QStringLiteral("25"));
    EXPECT_FALSE(QFileInfo::exists(OldDesignsFile(w->OldDesignsFolder, 25)));
    EXPECT_EQ(Password(7), QStringLiteral("secreta"));
}

// A step after the revisions that fails (the old designs cannot be saved)
// is shown and ends the run: the upgrade stays, the window stays open with
// only "Salir".
TEST_F(UpgradeWizard, AFailedStepAfterTheRevisionsIsShownAndLeavesOnlySalir)
{
    SetVersion(29, 0);
    auto w = NewWizard(WriteScript(30, 0));
    QFile blocker(dir.filePath(QStringLiteral("fichero")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    w->OldDesignsFolder = blocker.fileName(); // a file: no folder can be made in it
    for (int i = 0; i < 3; ++i) w->NextButton()->click();
    EXPECT_EQ(w->PageName(), QStringLiteral("Procesar"));
    EXPECT_FALSE(w->NextButton()->isEnabled());
    EXPECT_FALSE(w->BackButton()->isEnabled());
    EXPECT_EQ(w->findChild<QPushButton*>(QStringLiteral("Button1"))->text(), QStringLiteral("Salir"));
    EXPECT_TRUE(w->findChild<QPushButton*>(QStringLiteral("Button1"))->isEnabled());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("No se puede crear la carpeta "))) << messages[0].toStdString();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT Version FROM _Properties")), QStringLiteral("30"));
}

TEST_F(UpgradeWizard, PasswordsAreNotHashedWhileTheColumnIsTwelveCharactersWide)
{
    // The hashes of the others stay as they are; an empty password stays empty.
    conn->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Nombre, Login, Password, Grupo) VALUES (8, 'Sin', 'sin', '', 'Admin')"));
    const QString adminHash = Password(0);
    EncryptUserPasswords(*conn);
    EXPECT_TRUE(VerifyPasswordHash(Password(7), QStringLiteral("secreta")));
    EXPECT_EQ(Password(0), adminHash);
    EXPECT_EQ(Password(8), QString());

    TkxTestDatabase narrow;
    auto c = KxConnectTestDatabase(narrow);
    c->ExecuteDirect(QStringLiteral("CREATE TABLE Usuarios (ID SMALLINT, Password VARCHAR(12))"));
    c->ExecuteDirect(QStringLiteral("INSERT INTO Usuarios (ID, Password) VALUES (1, 'abc')"));
    EXPECT_EQ(ErrorOf([&] { EncryptUserPasswords(*c); }), QStringLiteral("Error al encriptar contraseñas (Size=12)"));
    EXPECT_EQ(KxQueryRows(*c, QStringLiteral("SELECT Password FROM Usuarios")), QStringList{"abc"});
}

// The main window opens the wizard by its class name (SI054 and the
// version check): the program's libraries register it.
TEST_F(UpgradeWizard, TheProgramRegistersTheWizard)
{
    RegisterLibraries(ProgramLibraries());
    TkxModuleForm* w = CreateModule(QStringLiteral("TqzActualizarBD"));
    ASSERT_NE(dynamic_cast<TqzActualizarBD*>(w), nullptr);
    EXPECT_EQ(static_cast<TqzActualizarBD*>(w)->PageName(), QStringLiteral("Inici"));
    FreeModule(w);
}

} // namespace
