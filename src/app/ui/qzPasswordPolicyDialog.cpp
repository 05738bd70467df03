/*
 * Lets a user replace or first set his own password in a dialog that takes its strength rules from
 * the session and its forbidden beginnings from the user's record.
 */
#include "app/ui/qzPasswordPolicyDialog.h"

#include "app/dmUsuarios.h"
#include "framework/data/kxMessages.h"
#include "app/ui/kxPassword.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

namespace app {

namespace {

QString Text(TdcUsuarios2* user, const char* name)
{
    return user->FieldByName(QString::fromLatin1(name))->AsString();
}

} // namespace

bool AskOwnNewPassword(TdcUsuarios2* user, const QString& oldPassword, QString& newPassword)
{
    const TkxSession& s = Session();
    TfrmPassword dialog;
    dialog.SetEnforceStrength(s.PasswordRequiredOn);
    dialog.SetRequiredStrength(s.PasswordStrengthPercent);
    dialog.Strength().ForbiddenPrefixes() << Text(user, "Login") << Text(user, "Nombre");
    dialog.SetMaxLength(80);
    // The stored Password field decides, not oldPassword: a user whose field is empty gets the
    // dialog without an old password, and oldPassword then goes unused.
    if (!Text(user, "Password").isEmpty()) {
        dialog.setWindowTitle(QStringLiteral("Cambiar Contraseña - ") + MessageApplicationTitle());
        return dialog.ChangePassword(oldPassword, newPassword);
    }
    dialog.setWindowTitle(QStringLiteral("Asignar Contraseña - ") + MessageApplicationTitle());
    return dialog.SetNewPassword(newPassword);
}

} // namespace app
