// The restore window "Restaurar Copia de Seguridad": it collects and
// confirms the backup file; the main window then closes the company and the
// shared connection and calls RestoreBackup.
#pragma once

#include "framework/windows/kxModulsForm.h"

#include <functional>

class QLineEdit;
class QPushButton;
class QToolButton;

namespace app {

class TGN906 : public TkxModuleForm {
    Q_OBJECT
public:
    using TkxModuleForm::TkxModuleForm;

    QLineEdit* edtFichero = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;

    void mfOnCreate() override;
    void AfterShowModule() override;
    void DoneModule() override;

    // Checks that the file exists and asks for confirmation; the result is
    // OK (and the window closes) only when the user confirms.
    void btnOkClick();

    // The file dialog (replaceable): the chosen file, empty when cancelled.
    std::function<QString(const QString& current)> SelectFile;
};

// The restore of the file named in the window's edtFichero over the
// program's database (its settings). True on success, after the box that
// tells the program is about to close; false after the error box.
bool RestoreBackup(TGN906* window);
// The same with the file's name.
bool RestoreBackup(const QString& fileName);

} // namespace app
