// The backup window "Copia de Seguridad": the file the database is copied
// to, proposed from the last successful backup ("BackupDir" under the
// window's key) or, the first time, the documents folder (the home folder
// when there is none) + database name + ".bak"; Enter starts the backup.
#pragma once

#include "framework/windows/kxModulsForm.h"

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

// The window's key of the application's settings: the modules' root and the
// class name.
QString BackupWindowKey(const QString& className);

// What the backup and restore windows share: the window's frame (its MDI
// frame when it has one), placed where it was last (small the first time)
// and its place kept when it closes; the file button asking selectFile for
// the file of edit; OK running ok and Cancel ending with Cancel.
QWidget* BackupWindowFrame(TkxModuleForm* window);
void RestoreBackupWindowPlace(TkxModuleForm* window);
void SaveBackupWindowPlace(TkxModuleForm* window);
void ConnectBackupWindowButtons(TkxModuleForm* window, QLineEdit* edit, QToolButton* fileButton,
                                const std::function<QString(const QString& current)>& selectFile, QPushButton* ok,
                                QPushButton* cancel, const std::function<void()>& onOk);

class TGN905 : public TkxModuleForm {
    Q_OBJECT
public:
    using TkxModuleForm::TkxModuleForm;

    QLineEdit* edtFichero = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
    QLabel* lblNota = nullptr;

    void mfOnCreate() override;
    void AfterShowModule() override;
    void DoneModule() override;

    // The backup to the file of edtFichero: "Copia Finalizada" and the
    // window closes; on an error the error box, and the window stays.
    // True when the backup was made.
    bool DoBackup();
    // The file proposed when the window opens.
    static QString ProposedFile();

    // The file dialog (replaceable): the chosen file, empty when cancelled.
    std::function<QString(const QString& current)> SelectFile;

private:
    void btnOkClick();
};

} // namespace app
