// The create-database dialog: its checks before the creation.
#include "app/kxBDScript.h"
#include "app/appLibrary.h"
#include "app/ui/kxCreateBD.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/mastersLibrary.h"
#include "support/kxTestConnection.h"
#include "support/kxTestSecrets.h"
#include "support/ui/kxTestShots.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using namespace app;

namespace {

// Each test builds a dialog on settings that name an embedded database, presses its create button
// through StopOf and compares three results: the stop text, the dialog's Created flag and whether
// the database file exists in the temporary folder. Session, settings and message presenter are
// shared by the whole process, so SetUp replaces them and TearDown puts the last two back.
class CreateDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session() = TkxSession();
        RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
        // The copy must be taken before the two assignments below, because DBSettings() gives
        // access to the shared settings themselves and TearDown restores them from this copy.
        m_saved = DBSettings();
        // The dialog's own database: an embedded file in a temporary folder.
        DBSettings().Backend = TkxBackend::SQLite;
        // The tests rely on this name twice: as the read-only text of the dialog and, with ".db"
        // added, as the file they look for.
        DBSettings().DatabaseName = QStringLiteral("kx_dialogo");
        // Messages are recorded and answered with 1 at once, so no test waits for a user. The
        // lambda holds this fixture's address, so it must be replaced before the fixture is
        // destroyed.
        m_presenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages << r.message;
            return 1;
        });
    }
    // GoogleTest runs this even after a failed ASSERT in the test body, so the next test still
    // finds the earlier presenter and settings.
    void TearDown() override
    {
        SetMessagePresenter(m_presenter);
        DBSettings() = m_saved;
    }
    // Generates the complete SQLite script and changes only its two version texts, so the same
    // file serves both for a refusal and for a real creation. Each call overwrites the file of the
    // call before. The local QFile closes on return, which puts the whole text on disk before the
    // dialog reads it.
    QString WriteHeader(const char* version, const char* revision)
    {
        TkxDatabaseScript s = GenerateDatabaseScript(SQLiteDialect());
        s.VersionText = QString::fromLatin1(version);
        s.RevisionText = QString::fromLatin1(revision);
        const QString file = dir.filePath(QStringLiteral("DedadIVOREVizari.xml"));
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(DatabaseScriptXml(s));
        return file;
    }
    // Turns the outcome of the button into text: the message of the EStop, or "<no stop>" when the
    // click returns normally. Any other exception passes through and fails the test.
    QString StopOf(TfrmCreateBD& dialog)
    {
        try {
            dialog.Button1Click();
        } catch (const EStop& e) {
            return e.Message();
        }
        return QStringLiteral("<no stop>");
    }

    // As members these exist before SetUp and until after TearDown, so they cover the whole test.
    TkxTestSecretStore secrets;
    TkxCheapPasswordHashes cheap;
    // Every test gets a new folder, removed with its contents at the end; the cases looped over
    // inside one test share it.
    QTemporaryDir dir;
    QStringList messages;

private:
    TkxConnectionSettings m_saved;
    TkxMessagePresenter m_presenter;
};

TEST_F(CreateDialog, TheFolderChoiceKeepsWhatWasTyped)
{
    TfrmCreateBD dialog;
    EXPECT_EQ(dialog.edtBDName()->text(), QStringLiteral("kx_dialogo"));
    EXPECT_TRUE(dialog.edtBDName()->isReadOnly());
    EXPECT_TRUE(dialog.rbtUbicacionEstandars()->isChecked());
    EXPECT_TRUE(dialog.edtUbicacionArchivos()->isReadOnly());
    EXPECT_FALSE(dialog.sbtFolder()->isEnabled());
    dialog.rbtUbicacionPersonalizada()->click();
    EXPECT_FALSE(dialog.edtUbicacionArchivos()->isReadOnly());
    EXPECT_TRUE(dialog.sbtFolder()->isEnabled());
    // This path is only text here: the test never presses the create button, so nothing is written
    // there.
    dialog.edtUbicacionArchivos()->setText(QStringLiteral("/datos"));
    dialog.rbtUbicacionEstandars()->click();
    EXPECT_TRUE(dialog.edtUbicacionArchivos()->isReadOnly());
    EXPECT_EQ(dialog.edtUbicacionArchivos()->text(), QStringLiteral("/datos"));
    dialog.show();
    QCoreApplication::processEvents();
    const QImage shot = KxCheckedShot(&dialog);
    ASSERT_TRUE(shot.save(KxTestFilePath(QStringLiteral("kxCreateBD.png")), "PNG"));
    // Each control shows whole inside the dialog, the name and the create
    // button with their text drawn (the read-only folder's text is grey).
    EXPECT_EQ(KxControlsShownProblems(shot, &dialog,
                                      {dialog.rbtUbicacionEstandars(), dialog.rbtUbicacionPersonalizada(),
                                       dialog.edtUbicacionArchivos(), dialog.sbtFolder(), dialog.edtScriptBD()},
                                      false)
                  .toStdString(),
              "");
    EXPECT_EQ(KxControlsShownProblems(shot, &dialog, {dialog.edtBDName(), dialog.Button1()}).toStdString(), "");
}

// "Crear BD" stops with the reason while an entry or the script's version is
// wrong (the versions compare as written: "00" is not revision 0), and
// creates the database once all is right, in the folder typed.
TEST_F(CreateDialog, CrearBDChecksTheEntriesAndTheScriptsVersion)
{
    // Each row but the last has a single thing wrong, and "%1" stands for the temporary folder.
    // The row that succeeds must stay last: it leaves kx_dialogo.db in the shared folder, and a
    // refused row after it would find that file and fail.
    struct Case {
        const char* version;
        const char* revision;
        bool missingFile;
        bool customEmpty;
        QString stop;
    } cases[] = {
        {"30", "0", true, false, QStringLiteral("El fichero: %1/no.xml no existe ")},
        {"30", "0", false, true, QStringLiteral("Debe Indicar una carpeta para ubicar los archivos de la Base de Datos")},
        {"030", "0", false, false, QStringLiteral("La versión BD de la aplicación: 30.0 no coincide con la versión del fihero script: %1/DedadIVOREVizari.xml")},
        {"30", "00", false, false, QStringLiteral("La versión BD de la aplicación: 30.0 no coincide con la versión del fihero script: %1/DedadIVOREVizari.xml")},
        {"30", "0", false, false, QStringLiteral("<no stop>")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stop.toStdString());
        TfrmCreateBD dialog;
        dialog.AppVersion = 30;
        dialog.AppRevision = 0;
        const QString file = WriteHeader(c.version, c.revision);
        dialog.edtScriptBD()->setText(c.missingFile ? dir.filePath(QStringLiteral("no.xml")) : file);
        dialog.rbtUbicacionPersonalizada()->click();
        // Two blanks instead of an empty text: a folder made only of spaces must be refused too.
        dialog.edtUbicacionArchivos()->setText(c.customEmpty ? QStringLiteral("  ") : dir.path());
        // arg() is called only on texts with a place marker, since Qt warns when there is none, as
        // in "<no stop>".
        EXPECT_EQ(StopOf(dialog), c.stop.contains(u'%') ? c.stop.arg(dir.path()) : c.stop);
        const bool created = c.stop == QLatin1String("<no stop>");
        EXPECT_EQ(dialog.Created, created);
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("kx_dialogo.db"))), created);
    }
    // Refusals reach the caller as EStop and a successful creation is silent, so the presenter
    // must have received nothing in any case.
    EXPECT_TRUE(messages.isEmpty()) << messages.join(u'\n').toStdString();
}

TEST_F(CreateDialog, TheFirstAdministratorsPasswordMeetsTheNewDatabasesPasswordPolicy)
{
    // A new database asks for a strength of 80: "abc" is too short (0), and
    // "Primera-1" has upper and lower case, a digit and a punctuation mark
    // in more than 8 characters (4 x 18 + 10 = 82).
    const QString weak = QStringLiteral(
        "La Contraseña introducida no cumple con los mínimos de fortaleza requerida del 80%\n\n"
        "Para que una contraseña sea más fuerte debe contener una combinación de números, letras (mayúsculas y minúsculas) "
        "que sea lo suficiente larga y que también contenga caracteres especiales o de puntación.\n\n"
        "NOTA: No se permiten contraseñas simples del tipo: 1234, passw, ...");
    // Everything but the password is valid in these rows, so it alone decides the result. Both
    // refusals share one text, so the test does not tell which rule refused a password.
    const struct {
        const char* password;
        QString stop;
    } cases[] = {
        {"abc", weak},
        {"Administrador-1", weak}, // begins with his login
        {"Primera-1", QStringLiteral("<no stop>")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.password);
        // Removes what an earlier row may have created, so these rows can be reordered or extended
        // freely. With no file there, remove() just returns false.
        QFile::remove(dir.filePath(QStringLiteral("kx_dialogo.db")));
        // The password does not go through a field of the dialog but through this stored secret,
        // so it must be saved before the button is pressed.
        SaveSecret(QStringLiteral("InitialAdministratorPassword"), QString::fromLatin1(c.password));
        TfrmCreateBD dialog;
        dialog.AppVersion = 30;
        dialog.AppRevision = 0;
        dialog.edtScriptBD()->setText(WriteHeader("30", "0"));
        dialog.rbtUbicacionPersonalizada()->click();
        dialog.edtUbicacionArchivos()->setText(dir.path());
        EXPECT_EQ(StopOf(dialog), c.stop);
        const bool created = c.stop == QLatin1String("<no stop>");
        EXPECT_EQ(dialog.Created, created);
        EXPECT_EQ(QFileInfo::exists(dir.filePath(QStringLiteral("kx_dialogo.db"))), created);
    }
}

} // namespace
