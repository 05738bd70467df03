/*
 * Decides at login whether the user must choose a new password. ApplyPasswordPolicy drives a loop:
 * PasswordDemand judges the record, the callback supplies a password, and StoreNewPassword saves
 * it and reloads the record for the next round. The limits come from the session, so the policy
 * must be loaded there first.
 */
#include "app/qzPasswordPolicy.h"

#include "app/dmUsuarios.h"
#include "framework/data/kxFields.h"
#include "app/kxPasswordStrength.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxPasswordStore.h"
#include "framework/data/kxSession.h"

namespace app {

namespace {

const QString kSecurityWarning =
    QStringLiteral("Por motivos de seguridad, por favor introduzca una NUEVA contraseña para acceder a la aplicación");

QString Text(TdcUsuarios2* user, const char* name)
{
    return user->FieldByName(QString::fromLatin1(name))->AsString();
}

} // namespace

// Expiry is tested before PasswordRequiredOn, so it applies even where passwords are optional.
// With a limit of 90 days, a change 90 days ago passes and one 91 days ago is Expired.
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
    // The key is taken before the edit so that the same record can be selected again after the
    // post.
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
        // The enum's order is the order of the rules: after Expired, TooWeak still asks, but a
        // second Expired ends the loop with true.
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

QString InitialAdministratorPassword()
{
    return LoadSecret(QStringLiteral("InitialAdministratorPassword"));
}

bool MeetsStrength(TdcUsuarios2* user, const QString& password)
{
    // Blank fails before scoring, whatever percentage is set.
    if (password.trimmed().isEmpty()) return false;
    TPasswordStrength strength;
    strength.ForbiddenPrefixes() << Text(user, "Login") << Text(user, "Nombre");
    return strength.Score(password) >= Session().PasswordStrengthPercent;
}

} // namespace app
