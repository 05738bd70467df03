#include "qzPasswordPolicy.h"

#include "dmUsuarios.h"
#include "kxFields.h"
#include "kxPasswordStrength.h"
#include "kxMessages.h"
#include "kxPassword.h"
#include "kxPasswordStore.h"
#include "kxSession.h"

namespace {

const QString kSecurityWarning =
    QStringLiteral("Por motivos de seguridad, por favor introduzca una NUEVA contraseña para acceder a la aplicación");

QString Text(TdcUsuarios2* user, const char* name)
{
    return user->FieldByName(QString::fromLatin1(name))->AsString();
}

} // namespace

TPasswordDemand PasswordDemand(TdcUsuarios2* user, const QString& password, const QDate& today)
{
    const TkxSession& s = Session();
    if (user->FieldByName(QStringLiteral("CaducaPassword"))->AsInteger() == 1) {
        const QDate changed = user->FieldByName(QStringLiteral("UltimoCambioPassword"))->AsDateTime().date();
        if (!changed.isValid() || std::abs(changed.daysTo(today)) > s.PasswordExpiryDays) return TPasswordDemand::Expired;
    }
    if (!s.PasswordRequiredOn) return TPasswordDemand::None;
    if (Text(user, "Password").trimmed().isEmpty()) return TPasswordDemand::Required;
    if (s.PasswordStrengthPercent != 0 && !MeetsStrength(user, password)) return TPasswordDemand::TooWeak;
    return TPasswordDemand::None;
}

void StoreNewPassword(TdcUsuarios2* user, const QString& newPassword)
{
    const Variant key = user->GetPKValues();
    user->Edit();
    try {
        user->SetNewPassword(newPassword);
        user->Post();
    } catch (...) {
        user->Cancel();
        throw;
    }
    user->SelectByPK(key);
}

bool ApplyPasswordPolicy(TdcUsuarios2* user, const QString& password, const TAskNewPassword& ask)
{
    QString current = password;
    // Each rule asks at most once, in order, on the record as it is after
    // the changes the earlier rules asked for.
    TPasswordDemand asked = TPasswordDemand::None;
    for (;;) {
        const TPasswordDemand demand = PasswordDemand(user, current, QDate::currentDate());
        if (demand == TPasswordDemand::None || demand <= asked) return true;
        ShowWarning(kSecurityWarning);
        QString chosen;
        if (!ask(user, current, chosen)) return false;
        StoreNewPassword(user, chosen);
        current = chosen;
        asked = demand;
    }
}

QString ServiceUserLogin()
{
    return QStringLiteral("Servicio");
}

QString ServiceUserPassword()
{
    const QString stored = LoadSecret(QStringLiteral("ServiceUserPassword"));
    return stored.isEmpty() ? QStringLiteral("Pomar61927") : stored;
}

QString InitialAdministratorPassword()
{
    return LoadSecret(QStringLiteral("InitialAdministratorPassword"));
}

bool MeetsStrength(TdcUsuarios2* user, const QString& password)
{
    if (password.trimmed().isEmpty()) return false;
    TPasswordStrength strength;
    strength.ForbiddenPrefixes() << Text(user, "Login") << Text(user, "Nombre");
    return strength.Score(password) >= Session().PasswordStrengthPercent;
}

bool AskOwnNewPassword(TdcUsuarios2* user, const QString& oldPassword, QString& newPassword)
{
    const TkxSession& s = Session();
    TfrmPassword dialog;
    dialog.SetEnforceStrength(s.PasswordRequiredOn);
    dialog.SetRequiredStrength(s.PasswordStrengthPercent);
    dialog.Strength().ForbiddenPrefixes() << Text(user, "Login") << Text(user, "Nombre");
    dialog.SetMaxLength(80);
    if (!Text(user, "Password").isEmpty()) {
        dialog.setWindowTitle(QStringLiteral("Cambiar Contraseña - ") + MessageApplicationTitle());
        return dialog.ChangePassword(oldPassword, newPassword);
    }
    dialog.setWindowTitle(QStringLiteral("Asignar Contraseña - ") + MessageApplicationTitle());
    return dialog.SetNewPassword(newPassword);
}
