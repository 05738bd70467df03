// The password rules applied to a user who has just logged in (expiry,
// required password, required strength), the strength test of a user's
// password, and the first administrator's password.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

namespace app {

class TdcUsuarios2;

// False for a password that is blank; else whether its strength score,
// with the user's Login and Nombre as further forbidden beginnings, reaches
// the policy's PasswordStrengthPercent.
bool MeetsStrength(TdcUsuarios2* user, const QString& password);

// Why a user must choose a new password at login.
enum class TPasswordDemand {
    None,
    Expired,   // the password expires and is older than the policy's days (or was never changed)
    Required,  // passwords are required and the user has none
    TooWeak,   // passwords are required and his is below the required strength
};

// The first rule that demands a new password of the user's current record;
// `password` is the one he typed at login (the only plain form there is).
TPasswordDemand PasswordDemand(TdcUsuarios2* user, const QString& password, const QDate& today);

// Asks the user for a new password: `oldPassword` is his current one
// (empty when he has none); true with `newPassword` set when he accepted.
using TAskNewPassword = std::function<bool(TdcUsuarios2* user, const QString& oldPassword, QString& newPassword)>;

// Applies the rules after a login, on the user's record: for each demand,
// the warning "Por motivos de seguridad, por favor introduzca una NUEVA
// contraseña para acceder a la aplicación", then `ask`; the new password
// is stored (hashed) and the record read again before the next rule.
// False when the user cancelled: the login is then abandoned silently.
bool ApplyPasswordPolicy(TdcUsuarios2* user, const QString& password, const TAskNewPassword& ask);

// Stores a new password for the current record of `user` (hashed; the post
// stamps UltimoCambioPassword) and reads the record again.
void StoreNewPassword(TdcUsuarios2* user, const QString& newPassword);

// The password given to the first administrator of a new database, kept in
// this user's secret store (kxPasswordStore.h) under
// "InitialAdministratorPassword" (empty: no password). He must choose a new
// one at his first login. The service user's password is the database's
// own (kxBDScript.h, ServiceUserPasswordFor).
QString InitialAdministratorPassword();
// The login of the service user.
QString ServiceUserLogin();

} // namespace app
