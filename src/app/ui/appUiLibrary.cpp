#include "app/ui/appUiLibrary.h"

#include "app/kxDlgAvancedUser.h"
#include "app/ui/kxDlgAvancedUserForm.h"
#include "app/ui/kxPassword.h"
#include "masters/ui/qzGN901B.h"

namespace app {

namespace {

void Register()
{
    InstallRestrictedAreaDialog();
    // The company editor asks the certificate password with the password
    // dialog, and deleting a company needs the restricted-area check.
    masters::TGN901B::PasswordDialogHook() = [](const QString& caption, QString& password) {
        TfrmPassword dialog;
        dialog.setWindowTitle(caption);
        dialog.SetEnforceStrength(false);
        return dialog.AskPassword(password);
    };
    masters::TGN901B::RestrictedCheckHook() = [](const QString& login) { CheckRestrictedModuleAccess(login); };
}

} // namespace

const TkxLibrary& UiLibrary()
{
    static const TkxLibrary library{QStringLiteral("app_ui"), nullptr, &Register};
    return library;
}

} // namespace app
