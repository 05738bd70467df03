// The backup and restore windows: the file proposed and remembered, the
// boxes of a backup that works and of one that fails, the checks and the
// question of the restore window, the restore itself, and the screenshot.
#include "app/ui/qzGN905.h"
#include "app/ui/qzGN906.h"

#include "app/appSchema.h"
#include "app/pcBackup.h"
#include "app/qzProperties.h"
#include "app/ui/qzMainForm.h"
#include "app/ui/backupWindowsFixture.h"
#include "app/ui/mainFormTestSupport.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxModulsFactory.h"
#include "support/ui/kxTestShots.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QToolButton>

#include <unistd.h>

using namespace app;

namespace {

// Prepares a database that the restore accepts as the program's own, and registers both windows so
// that they can be opened by name. The backup window writes a file and remembers it; the restore
// window only checks the file and asks, while RestoreBackup does the work with the window's file
// name. The copies go into a temporary folder of each test. Flush lets pending events run, after
// which a closed window is really gone.
class BackupWindows : public WindowsOnDatabase {
protected:
    void SetUp() override
    {
        WindowsOnDatabase::SetUp();
        CreateTables(*conn, AdministrationTables());
        // A database of the program: a restore takes only its backups.
        WriteVersion(*conn, kDatabaseVersion, kDatabaseRevision);
        RegisterModuleClass<TGN905>(QStringLiteral("TGN905"));
        RegisterModuleClass<TGN906>(QStringLiteral("TGN906"));
        // A fatal failure in SetUp keeps the test body from running, so no test works with a
        // folder that could not be made.
        ASSERT_TRUE(files.isValid());
    }
    template <typename T>
    T* Open(const char* className)
    {
        // The name decides which window is made and T only how it is seen, so the two must agree;
        // otherwise the cast fails and null comes back.
        auto* w = dynamic_cast<T*>(OpenModule(QString::fromLatin1(className)));
        return w && w->SubWindow() ? w : nullptr;
    }
    // Only builds the path; the file need not exist, which the tests of missing files use.
    QString File(const QString& name) const { return files.filePath(name); }

    QTemporaryDir files;
};

TEST_F(BackupWindows, TheBackupWindowProposesTheDocumentsFolderThenTheLastFileBackedUp)
{
    // A QPointer turns null when its window is destroyed, which is how the test sees that the
    // window closed. A plain pointer would be left dangling.
    QPointer<TGN905> w = Open<TGN905>("TGN905");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Title(), QStringLiteral("Copia de Seguridad"));
    EXPECT_EQ(w->btnOk->text(), QStringLiteral("Aceptar"));
    EXPECT_EQ(w->btnCancel->text(), QStringLiteral("Cancelar"));
    EXPECT_TRUE(w->btnOk->isDefault());
    // The proposal itself: TheFirstProposalIsTheDocumentsFolderWhenItExistsElseTheHomeFolder.
    EXPECT_EQ(w->edtFichero->text(), TGN905::ProposedFile());

    // The file dialog's choice goes into the edit.
    w->SelectFile = [this](const QString&) { return File(QStringLiteral("elegido.bak")); };
    w->SpeedButton1->click();
    EXPECT_EQ(w->edtFichero->text(), File(QStringLiteral("elegido.bak")));
    w->btnOk->click();
    // The click alone does not remove the window; the checks below need its pending events to have
    // run.
    Flush();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Copia Finalizada")});
    // value(0) gives an empty request when there is none, so the line fails instead of reading
    // outside the list.
    EXPECT_EQ(requests.value(0).kind, TMsgDlgType::mtInformation);
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("elegido.bak"))));
    EXPECT_FALSE(w) << "the window closes after the backup";
    // BackupDir holds the full name of the file and not only its folder, so the next window can
    // propose the same file again.
    EXPECT_EQ(TkxApplicationRegistry(QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\TGN905")).ReadString("BackupDir"),
              File(QStringLiteral("elegido.bak")));

    // A failed backup: the error box, the window stays, the remembered file stays.
    messages.clear();
    w = Open<TGN905>("TGN905");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtFichero->text(), File(QStringLiteral("elegido.bak")));
    const QString bad = File(QStringLiteral("no/existe/copia.bak"));
    w->edtFichero->setText(bad);
    w->btnOk->click();
    Flush();
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error Copia Seguridad: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].contains(bad)) << messages[0].toStdString();
    EXPECT_EQ(requests.last().kind, TMsgDlgType::mtError);
    EXPECT_TRUE(w);
    // The window is closed by hand, since the failure left it open. The next one still proposes
    // "elegido.bak", so neither the failure nor the closing stored the bad name.
    w->SubWindow()->close();
    Flush();
    w = Open<TGN905>("TGN905");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->edtFichero->text(), File(QStringLiteral("elegido.bak")));
}

TEST_F(BackupWindows, TheFirstProposalIsTheDocumentsFolderWhenItExistsElseTheHomeFolder)
{
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // HOME belongs to the whole process, so its value is kept and put back at the end for the
    // tests that follow.
    const QByteArray savedHome = qgetenv("HOME");
    qputenv("HOME", home.path().toUtf8());
    // The desktop's documents folder, named in the user folders of the
    // fixture's XDG_CONFIG_HOME.
    QFile dirs(QDir(qEnvironmentVariable("XDG_CONFIG_HOME")).filePath(QStringLiteral("user-dirs.dirs")));
    ASSERT_TRUE(dirs.open(QIODevice::WriteOnly));
    // The text $HOME goes into the file as it is and is replaced when the folder is looked up, so
    // it follows the temporary home set above.
    dirs.write("XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n");
    // Closed before the first proposal, so that the line is on disk when the file is read.
    dirs.close();
    // The proposed file is named after the database, which is "test" with SQLite and comes from
    // the environment with PostgreSQL.
    const QString database = Sqlite() ? QStringLiteral("test") : qEnvironmentVariable("PGDATABASE");
    // Not there: the home folder, and the documents folder is not made.
    EXPECT_EQ(TGN905::ProposedFile(), home.path() + u'/' + database + QStringLiteral(".bak"));
    EXPECT_FALSE(QFileInfo::exists(home.filePath(QStringLiteral("Documentos"))));
    // Only the folder is added, with the same settings. With SQLite the proposal moves from
    // <home>/test.bak to <home>/Documentos/test.bak.
    ASSERT_TRUE(QDir(home.path()).mkdir(QStringLiteral("Documentos")));
    EXPECT_EQ(TGN905::ProposedFile(), home.path() + QStringLiteral("/Documentos/") + database + QStringLiteral(".bak"));
    qputenv("HOME", savedHome);
}

TEST_F(BackupWindows, EnterStartsTheBackupAndAFolderThatCannotTakeItIsToldInSpanish)
{
    QPointer<TGN905> w = Open<TGN905>("TGN905");
    ASSERT_TRUE(w);
    const auto enter = [&](const QString& file) {
        // Cleared at each try, so that the number of messages is that of this try alone.
        messages.clear();
        w->edtFichero->setText(file);
        // The key goes to the edit and not to the button, as when a user types the name and
        // presses Enter.
        QTest::keyClick(w->edtFichero, Qt::Key_Return);
        Flush();
    };
    // A folder that is not there: said in Spanish, and not made.
    const QString missing = File(QStringLiteral("no/existe"));
    enter(missing + QStringLiteral("/copia.bak"));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error Copia Seguridad: "))) << messages[0].toStdString();
    EXPECT_TRUE(messages[0].endsWith(QStringLiteral(". La carpeta ") + missing +
                                     QStringLiteral(" no existe: elija una carpeta existente para la copia de seguridad.")))
        << messages[0].toStdString();
    // Looks at the first missing folder of the path, so a folder made only halfway would be
    // noticed too.
    EXPECT_FALSE(QFileInfo::exists(File(QStringLiteral("no"))));
    // The next try writes into the edit again, so the window must have stayed open after the
    // failure.
    ASSERT_TRUE(w);
    // A folder the user may not write in (the superuser writes anywhere).
    if (getuid() != 0) {
        const QString locked = File(QStringLiteral("solo-lectura"));
        ASSERT_TRUE(QDir().mkdir(locked));
        // The owner may enter and read the folder but not create files in it, so the folder exists
        // and only the writing fails.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        enter(locked + QStringLiteral("/copia.bak"));
        ASSERT_EQ(messages.size(), 1);
        // This text differs from the one for a missing folder, so the user can tell the two causes
        // apart.
        EXPECT_TRUE(messages[0].endsWith(QStringLiteral(". No se puede escribir en la carpeta ") + locked +
                                         QStringLiteral(": elija otra carpeta para la copia de seguridad.")))
            << messages[0].toStdString();
        // Writing is allowed again, so that the temporary folder can be cleared at the end of the
        // test.
        QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        ASSERT_TRUE(w);
    }
    // Enter on a good file makes the backup.
    enter(File(QStringLiteral("copia.bak")));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Copia Finalizada")});
    EXPECT_TRUE(QFileInfo::exists(File(QStringLiteral("copia.bak"))));
}

TEST_F(BackupWindows, EachWindowRemembersItsPlaceAndSize)
{
    for (const char* className : {"TGN905", "TGN906"}) {
        // Seen through the common base class, since place and size are handled alike for both
        // windows.
        TkxModuleForm* w = dynamic_cast<TkxModuleForm*>(OpenModule(QString::fromLatin1(className)));
        ASSERT_TRUE(w && w->SubWindow()) << className;
        const QRect placed(30, 40, 610, 230);
        w->SubWindow()->setGeometry(placed);
        // The place is looked up only after closing, once the window has had its chance to store
        // it.
        w->SubWindow()->close();
        Flush();
        // The key ends in the class name, so each window has its own place and neither overwrites
        // the other's.
        const QString key = QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\") + QString::fromLatin1(className);
        QRect stored;
        // The result tells whether a place was stored at all; the rectangle alone would not show
        // that.
        EXPECT_TRUE(TkxApplicationRegistry(key).LoadFormPosition(stored)) << className;
        EXPECT_EQ(stored, placed) << className;
        // Opened a second time to see that the stored place is also applied, and not just written.
        w = dynamic_cast<TkxModuleForm*>(OpenModule(QString::fromLatin1(className)));
        ASSERT_TRUE(w && w->SubWindow()) << className;
        EXPECT_EQ(w->SubWindow()->geometry(), placed) << className;
    }
}

TEST_F(BackupWindows, ScreenshotOfTheBackupWindow)
{
    TGN905* w = Open<TGN905>("TGN905");
    ASSERT_NE(w, nullptr);
    // A fixed name makes the text in the picture the same on every machine. No backup is started,
    // so the path need not exist.
    w->edtFichero->setText(QStringLiteral("/home/usuario/Documentos/VAVAZ.bak"));
    Flush();
    const QString path = KxTestFilePath(QStringLiteral("qzGN905.png"));
    const QImage shot = KxCheckedShot(w->SubWindow());
    ASSERT_TRUE(shot.save(path));
    EXPECT_EQ(w->SubWindow()->windowTitle(), QStringLiteral("Copia de Seguridad"));
    // The file, the dialog button and "Aceptar" / "Cancelar" show whole
    // inside the window, the buttons below the file.
    const QRect inside = w->SubWindow()->rect();
    struct Control {
        QWidget* widget;
        const char* text;
    };
    const Control controls[] = {{w->edtFichero, "/home/usuario/Documentos/VAVAZ.bak"},
                                {w->SpeedButton1, "···"},
                                {w->btnOk, "Aceptar"},
                                {w->btnCancel, "Cancelar"}};
    for (const Control& c : controls) {
        // Adds the control's text to any failure within this turn of the loop.
        SCOPED_TRACE(c.text);
        ASSERT_NE(c.widget, nullptr);
        EXPECT_TRUE(c.widget->isVisible());
        // The edit and the buttons have no common class with a text() method, but each has a Qt
        // property "text", so one loop serves them all.
        const QString text = c.widget->property("text").toString();
        EXPECT_EQ(text, QString::fromUtf8(c.text));
        const QRect r = KxRectIn(c.widget, w->SubWindow());
        EXPECT_TRUE(inside.contains(r)) << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
    }
    const QRect file = KxRectIn(w->edtFichero, w->SubWindow());
    // Vertical positions grow downwards, so a top greater than the file's bottom means that the
    // button lies below it.
    EXPECT_GT(KxRectIn(w->btnOk, w->SubWindow()).top(), file.bottom());
    // The file's text is drawn in the edit: dark pixels on its left half.
    EXPECT_GT(KxDarkPixels(shot, file.adjusted(0, 0, -file.width() / 2, 0)), 20);
}

TEST_F(BackupWindows, TheRestoreWindowChecksTheFileAndAsks)
{
    QPointer<TGN906> w = Open<TGN906>("TGN906");
    ASSERT_TRUE(w);
    EXPECT_EQ(w->Title(), QStringLiteral("Restaurar Copia de Seguridad"));
    EXPECT_TRUE(w->edtFichero->text().isEmpty());

    // A file that does not exist: the box, no question, the window stays.
    const QString missing = File(QStringLiteral("no.bak"));
    // Nothing is queued in answers: this case must end with the box, without reaching the
    // question.
    w->edtFichero->setText(missing);
    w->btnOk->click();
    Flush();
    EXPECT_EQ(messages, QStringList{missing + QStringLiteral(": Fichero Inexistente")});
    EXPECT_EQ(requests.last().kind, TMsgDlgType::mtInformation);
    ASSERT_TRUE(w);
    // Whoever opened the window takes mrOk as the order to restore, so a refused file must not set
    // it.
    EXPECT_NE(w->ModalResult(), mrOk);

    // No: nothing happens, the window stays.
    QFile any(File(QStringLiteral("any.bak")));
    // Opening for writing creates the file. Empty is enough, because the window asks only whether
    // it exists; its content is judged later, by the restore.
    ASSERT_TRUE(any.open(QIODevice::WriteOnly));
    any.close();
    messages.clear();
    // Both lists are emptied, so that index 0 below is the question and not the earlier box.
    requests.clear();
    w->edtFichero->setText(any.fileName());
    answers = {mrNo};
    w->btnOk->click();
    Flush();
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0].message,
              QStringLiteral("ATENCION!\r\n\r\nATENCION!\r\n\r\nATENCION!\r\n\r\nSi confirma este orden, seran sustituidos "
                             "todos los datos actuales por los de la copia.\r\n\r\n¿Esta seguro?"));
    EXPECT_EQ(requests[0].kind, TMsgDlgType::mtWarning);
    EXPECT_EQ(requests[0].buttons, mbYesNo);
    // Works out the reply of a user who just accepts the default, which for an order that replaces
    // all data has to be No.
    EXPECT_EQ(DefaultAnswer(requests[0].buttons, requests[0].defaultButton), mrNo) << "No is the default";
    EXPECT_TRUE(requests[0].beep);
    ASSERT_TRUE(w);
    EXPECT_NE(w->ModalResult(), mrOk);

    // Yes: the result is OK and the window closes.
    answers = {mrYes};
    w->btnOk->click();
    // Read before Flush, because afterwards the window no longer exists.
    EXPECT_EQ(w->ModalResult(), mrOk);
    Flush();
    EXPECT_FALSE(w);
}

TEST_F(BackupWindows, RestoreBackupReplacesTheDatabaseOrSaysWhyNot)
{
    // Row 1 goes in before the copy and row 2 after it. Finding only row 1 at the end shows that
    // the data really came from the copy.
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER); INSERT INTO BkParent (N) VALUES (1)"));
    const QString file = File(QStringLiteral("copia.bak"));
    {
        TGN905* backup = Open<TGN905>("TGN905");
        ASSERT_NE(backup, nullptr);
        backup->edtFichero->setText(file);
        // Called directly and not through the button, so that its result can be tested before
        // going on.
        ASSERT_TRUE(backup->DoBackup());
        Flush();
    }
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (2)"));
    // The shared connection is given up and closed before the restore, which replaces the database
    // under it.
    SetMainConnection(nullptr);
    conn.reset();
    messages.clear();

    TGN906* w = Open<TGN906>("TGN906");
    ASSERT_NE(w, nullptr);
    // Not a backup of this program: the error box names the file; nothing changes.
    QFile text(File(QStringLiteral("texto.bak")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("no soy una copia\n");
    text.close();
    w->edtFichero->setText(text.fileName());
    // The file is taken from the window's edit. A failure is told in a box and returned as false,
    // not thrown.
    EXPECT_FALSE(RestoreBackup(w));
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].startsWith(QStringLiteral("Error Restaurando Copia Seguridad: ") + text.fileName() +
                                       QStringLiteral(". ")))
        << messages[0].toStdString();
    messages.clear();

    w->edtFichero->setText(file);
    EXPECT_TRUE(RestoreBackup(w));
    EXPECT_EQ(messages, QStringList{QStringLiteral("Restauración Finalizada. Se va a cerrar la Aplicación. ")});
    // Null means that no waiting cursor is left set over the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    // A new connection is needed to look at the restored data, since the test closed its own.
    conn = KxConnectTestDatabase(db);
    SetMainConnection(conn.get());
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT N FROM BkParent")), QStringList{"1"});
}

// The main window's restore: the window asks, the company and the shared
// connection close, the backup replaces the database, the program ends.
TEST_F(BackupWindows, TheMainWindowsRestoreReplacesTheDatabaseAndEndsTheProgram)
{
    conn->ExecuteDirect(QStringLiteral("CREATE TABLE BkParent (N INTEGER); INSERT INTO BkParent (N) VALUES (1)"));
    const QString file = File(QStringLiteral("principal.bak"));
    // The copy is made without a window here, as this test is about the restore.
    BackupDatabase(BackupTargetOf(*conn), file);
    conn->ExecuteDirect(QStringLiteral("INSERT INTO BkParent (N) VALUES (2)"));
    SetMainConnection(nullptr);
    conn.reset();

    // Creating the form replaces these global settings, so they are kept and put back before
    // Restore uses them.
    const TkxConnectionSettings settings = DBSettings();
    const QString folder = DatabaseFolder();
    TqzMainForm form;
    form.AutoStart = false;
    int terminated = 0;
    form.CreateFirstCompany = KxAcceptFirstCompany;
    // Replaces the real ending of the program, which would end the tests as well, with a counter.
    form.Terminate = [&] { ++terminated; };
    form.Create({});
    DBSettings() = settings; // the profile read by Create names another database
    SetDatabaseFolder(folder);
    Session().CurrentUserGroup = QStringLiteral("admin");
    form.show();
    answers = {mrYes};
    bool filled = false;
    // Restore does not return until its window is closed, so the filling in is queued beforehand
    // and runs from the event loop while the window waits.
    QTimer::singleShot(0, [&] {
        // The window is made inside Restore, which gives the test no pointer to it, so it is
        // searched for among all widgets.
        for (QWidget* w : QApplication::allWidgets()) {
            if (auto* restore = dynamic_cast<TGN906*>(w)) {
                restore->edtFichero->setText(file);
                filled = true;
                restore->btnOk->click();
                // Leaves at once, because the click can close windows and the rest of the list
                // might then point to widgets that are gone.
                return;
            }
        }
    });
    form.Restore();
    Flush();
    // Shows that the restore went through the window and was not started without it.
    EXPECT_TRUE(filled);
    EXPECT_EQ(terminated, 1);
    // The form must have dropped its own connection too, since the database behind it was
    // replaced.
    EXPECT_FALSE(form.Connection());
    EXPECT_EQ(messages.value(0), QStringLiteral("ATENCION!\r\n\r\nATENCION!\r\n\r\nATENCION!\r\n\r\nSi confirma este orden, seran "
                                                "sustituidos todos los datos actuales por los de la copia.\r\n\r\n¿Esta seguro?"));
    EXPECT_EQ(messages.value(1), QStringLiteral("Restauración Finalizada. Se va a cerrar la Aplicación. "));
    // The test's own connection was closed before the form was made, so the result is read through
    // a new one.
    conn = KxConnectTestDatabase(db);
    SetMainConnection(conn.get());
    EXPECT_EQ(KxQueryRows(*conn, QStringLiteral("SELECT N FROM BkParent")), QStringList{"1"});
}

} // namespace
