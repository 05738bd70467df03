/*
 * Collects a backup file and a confirmation, and separately carries out the restore. The window
 * itself changes no data: btnOkClick checks the file, asks, and ends the window with mrOk. The
 * main window then takes the path, closes the company and its connection, and calls the
 * RestoreBackup overload that takes a file name. Placement and button wiring come from the helpers
 * of the backup window.
 */
#include "app/ui/qzGN906.h"

#include "app/pcBackup.h"
#include "app/ui/qzGN905.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxRegist.h"
#include "framework/windows/kxHourglass.h"
#include "framework/windows/kxModulsStatusBar.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace app {

namespace {

const QString kConfirm = QStringLiteral(
    "ATENCION!\r\n\r\nATENCION!\r\n\r\nATENCION!\r\n\r\nSi confirma este orden, seran sustituidos todos los datos "
    "actuales por los de la copia.\r\n\r\n¿Esta seguro?");

} // namespace

// Builds the window with an empty file edit: unlike the backup window, nothing is proposed, so the
// user has to name the file to restore.
void TGN906::mfOnCreate()
{
    SetTitle(QStringLiteral("Restaurar Copia de Seguridad"));
    auto* panel = new QVBoxLayout(ClientArea());
    panel->addWidget(new QLabel(QStringLiteral("Archivo de Copia de Seguridad a Restautar:"), ClientArea()));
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

    SelectFile = [this](const QString& current) {
        QFileDialog dialog(this, QStringLiteral("Restaurar Copia de Seguridad"));
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setDefaultSuffix(QStringLiteral("bak"));
        dialog.setNameFilters({QStringLiteral("Bakcup (*.bak)"), QStringLiteral("*.* (*)")});
        // The dialog opens where the typed file is: "/copias/demo.bak" gives the folder "/copias"
        // with "demo.bak" selected. With an empty edit both calls are skipped and the dialog picks
        // its own starting folder.
        if (!current.isEmpty()) {
            dialog.setDirectory(QFileInfo(current).absolutePath());
            dialog.selectFile(QFileInfo(current).fileName());
        }
        return dialog.exec() == QDialog::Accepted && !dialog.selectedFiles().isEmpty() ? dialog.selectedFiles().first()
                                                                                      : QString();
    };
    // SelectFile has to be the member here, because the file button's handler refers to it for as
    // long as the window lives.
    ConnectBackupWindowButtons(this, edtFichero, SpeedButton1, SelectFile, btnOk, btnCancel, [this] { btnOkClick(); });
}

void TGN906::AfterShowModule() { RestoreBackupWindowPlace(this); }

void TGN906::DoneModule() { SaveBackupWindowPlace(this); }

// Both checks come before SetModalResult, so a wrong path or a refusal leaves the window open for
// another try. The text is used exactly as typed, and the main window reads the same edit again
// for the restore.
void TGN906::btnOkClick()
{
    const QString file = edtFichero->text();
    if (!QFileInfo(file).isFile()) {
        ShowMessageKind(file + QStringLiteral(": Fichero Inexistente"), QString(), TMsgDlgType::mtInformation);
        return;
    }
    const int answer = ShowMessageDlgEx(kConfirm, QString(), TMsgDlgType::mtWarning,
                                        mbYesNo, 2, true, 0);
    // Only an explicit yes goes on; closing the box or any other answer counts as a refusal.
    if (answer != mrYes) return;
    SetModalResult(mrOk); // closes the window
}

// Takes the path from the window, so the window must still exist. Once closing the company may
// have destroyed it, the overload with the file name has to be used.
bool RestoreBackup(TGN906* window)
{
    return RestoreBackup(window->edtFichero->text());
}

// Expects the company and the shared connection to be closed already. True tells the caller to end
// the program, as the final box announces; false means that the error box has been shown.
bool RestoreBackup(const QString& file)
{
    TkxHourglass hourglass;
    // Ends the progress display on each way out, also for exceptions that are not an EkxBase. The
    // direct EndProcess calls below come earlier, so that the display is off before a message box
    // waits for the user.
    struct Progress {
        Progress() { ModuleStatusBar().BeginProcess(); }
        ~Progress() { ModuleStatusBar().EndProcess(); }
    } progress;
    // A connection of its own, never opened: it only names the program's
    // server, user and database (this program's connections are closed).
    TkxConnection connection;
    ModuleStatusBar().SetProcessCount(0);
    ModuleStatusBar().SetProcessPhase(connection.Provider());
    ModuleStatusBar().SetProcessTask(QStringLiteral("Restaurando Copia de Seguridad"));
    // Text returned by RestoreDatabase for the user. When it is not empty it goes above the
    // closing sentence, separated by a blank line; otherwise the sentence stands alone.
    QString said;
    try {
        said = RestoreDatabase(BackupTargetOf(connection), file);
    } catch (const EkxBase& e) {
        ModuleStatusBar().EndProcess();
        ShowError(QStringLiteral("Error Restaurando Copia Seguridad: ") + file + QStringLiteral(". ") + e.Message());
        return false;
    }
    ModuleStatusBar().EndProcess();
    // What was put back of an interrupted restore, and the upgrade of an
    // older backup, come before the closing words.
    ShowMessageKind((said.isEmpty() ? QString() : said + QStringLiteral("\r\n\r\n")) +
                        QStringLiteral("Restauración Finalizada. Se va a cerrar la Aplicación. "),
                    QString(), TMsgDlgType::mtInformation);
    return true;
}

} // namespace app
