/*
 * Copies the program's database to a file the user chooses, and holds the helpers that the restore
 * window uses too. mfOnCreate fills the edit from ProposedFile and connects the buttons through
 * ConnectBackupWindowButtons; OK and Enter both end in DoBackup, which runs the copy and remembers
 * the path for the next proposal. The settings key made by BackupWindowKey ties the parts
 * together: the window's place and the last file are kept under it.
 */
#include "app/ui/qzGN905.h"

#include "app/pcBackup.h"
#include "framework/windows/kxFormPlacement.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

const QString kBackupDir = QStringLiteral("BackupDir");

} // namespace

// The widget whose position counts on screen: inside the MDI area that is the subwindow around the
// form, otherwise the form itself. Placing, saving and raising go through here so that they act on
// the same widget.
QWidget* BackupWindowFrame(TkxModuleForm* window)
{
    return window->SubWindow() ? static_cast<QWidget*>(window->SubWindow()) : static_cast<QWidget*>(window);
}

// RestoreFramePlacement answers false when it has not placed the frame, and the fixed size is used
// then. The key must be built the same way as in SaveBackupWindowPlace, or the saved place would
// not be found.
void RestoreBackupWindowPlace(TkxModuleForm* window)
{
    QWidget* frame = BackupWindowFrame(window);
    if (!RestoreFramePlacement(frame, BackupWindowKey(window->ClassName())))
        frame->resize(560, 190); // a small dialog-like window the first time
}

void SaveBackupWindowPlace(TkxModuleForm* window)
{
    SaveFramePlacement(BackupWindowFrame(window), BackupWindowKey(window->ClassName()));
}

void ConnectBackupWindowButtons(TkxModuleForm* window, QLineEdit* edit, QToolButton* fileButton,
                                const std::function<QString(const QString& current)>& selectFile, QPushButton* ok,
                                QPushButton* cancel, const std::function<void()>& onOk)
{
    // selectFile is captured by reference, so a function put into the window's SelectFile later is
    // the one that runs. The caller must therefore pass an object that lives as long as the
    // button, such as a member of the window, never a temporary. An empty result leaves the edit
    // as it was.
    QObject::connect(fileButton, &QToolButton::clicked, window, [edit, &selectFile] {
        const QString chosen = selectFile ? selectFile(edit->text()) : QString();
        if (!chosen.isEmpty()) edit->setText(chosen);
    });
    QObject::connect(ok, &QPushButton::clicked, window, onOk);
    QObject::connect(cancel, &QPushButton::clicked, window, [window] { window->SetModalResult(mrCancel); });
}

QString BackupWindowKey(const QString& className)
{
    return QStringLiteral("\\Software\\VAVAZ\\ZIZIZUVI\\Modulos\\") + className;
}

// The file name is the database name without its last suffix, plus ".bak": "demo.db" and "demo"
// both give "demo.bak". This is only the fallback; a stored BackupDir value wins. The key uses a
// literal class name because a static method has no window to ask.
QString TGN905::ProposedFile()
{
    // The documents folder when it is there, else the home folder: the
    // proposal never names a folder that does not exist, and none is made.
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    const QString folder = !documents.isEmpty() && QFileInfo(documents).isDir() ? documents : QDir::homePath();
    const QString fallback = QDir(folder).filePath(QFileInfo(DBDatabaseName()).completeBaseName() + QStringLiteral(".bak"));
    return TkxApplicationRegistry(BackupWindowKey(QStringLiteral("TGN905"))).ReadString(kBackupDir, fallback);
}

void TGN905::mfOnCreate()
{
    SetTitle(QStringLiteral("Copia de Seguridad"));
    auto* panel = new QVBoxLayout(ClientArea());
    panel->addWidget(new QLabel(QStringLiteral("Nombre Archivo Destino:"), ClientArea()));
    auto* row = new QHBoxLayout;
    edtFichero = new QLineEdit(ClientArea());
    edtFichero->setObjectName(QStringLiteral("edtFichero"));
    edtFichero->setMinimumWidth(380);
    SpeedButton1 = new QToolButton(ClientArea());
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setText(QStringLiteral("···"));
    row->addWidget(edtFichero);
    row->addWidget(SpeedButton1);
    panel->addLayout(row);
    lblNota = new QLabel(QStringLiteral("NOTA: La copia se guarda en el archivo indicado de este equipo; "
                                        "con PostgreSQL la realiza pg_dump."),
                         ClientArea());
    lblNota->setWordWrap(true);
    panel->addWidget(lblNota);
    panel->addStretch();

    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    btnOk = new QPushButton(QStringLiteral("Aceptar"), ClientArea());
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), ClientArea());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    bottom->addWidget(btnOk);
    bottom->addWidget(btnCancel);
    panel->addLayout(bottom);

    edtFichero->setText(ProposedFile());
    SelectFile = [this](const QString& current) {
        QFileDialog dialog(this, QStringLiteral("Copia de Seguridad"));
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setDefaultSuffix(QStringLiteral("bak"));
        dialog.setNameFilter(QStringLiteral("Bakcup (*.bak)"));
        dialog.selectFile(current);
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
    // The member SelectFile is passed, not a local function, because the button's handler keeps a
    // reference to it.
    ConnectBackupWindowButtons(this, edtFichero, SpeedButton1, SelectFile, btnOk, btnCancel, [this] { btnOkClick(); });
    // Enter starts the backup, as the default button of a dialog would.
    EnterAsTab = false;
    connect(edtFichero, &QLineEdit::returnPressed, btnOk, &QPushButton::click);
}

void TGN905::AfterShowModule() { RestoreBackupWindowPlace(this); }

void TGN905::DoneModule() { SaveBackupWindowPlace(this); }

// Runs the copy with the progress display on and returns whether it succeeded. The Progress object
// ends the display on each way out, including an exception that is not an EkxBase and so passes
// the handler below.
bool TGN905::DoBackup()
{
    const QString file = edtFichero->text().trimmed();
    TkxHourglass hourglass;
    struct Progress {
        Progress() { ModuleStatusBar().BeginProcess(); }
        ~Progress() { ModuleStatusBar().EndProcess(); }
    } progress;
    TkxConnection connection(this); // the program's server, user and database
    ModuleStatusBar().SetProcessCount(0);
    ModuleStatusBar().SetProcessPhase(connection.Provider());
    ModuleStatusBar().SetProcessTask(QStringLiteral("Realizando Copia de Seguridad"));
    // Declared outside the try block so that the error text can still describe the command; it
    // stays empty when BackupTargetOf itself fails.
    TkxBackupTarget target;
    try {
        target = BackupTargetOf(connection);
        BackupDatabase(target, file);
        // The path is stored only once BackupDatabase has returned without throwing, so a failed
        // attempt does not become the next proposal.
        TkxApplicationRegistry(BackupWindowKey(QStringLiteral("TGN905"))).WriteString(kBackupDir, file);
    } catch (const EkxBase& e) {
        // The progress display ends before the error box opens, so that it does not stay on while
        // the box waits. Progress calls EndProcess once more when the method returns.
        ModuleStatusBar().EndProcess();
        ShowError(QStringLiteral("Error Copia Seguridad: ") + BackupCommandText(target, file) + QStringLiteral(". ") +
                  e.Message());
        return false;
    }
    ModuleStatusBar().EndProcess();
    BackupWindowFrame(this)->raise();
    ShowMessageKind(QStringLiteral("Copia Finalizada"), QString(), TMsgDlgType::mtInformation);
    SetModalResult(mrOk); // closes the window
    return true;
}

void TGN905::btnOkClick()
{
    DoBackup();
}

} // namespace app
