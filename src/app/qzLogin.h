// The login of a user: one attempt checked against the users table, the
// failed attempts counted per account in the database, the dialog loop of
// a start or a change of user, and the checks of the user's record after
// the login.
//
// Failed attempts are counted in Usuarios.IntentosFallidos, so that
// restarting the program does not give a user fresh attempts: every
// refused attempt on an existing login adds one and writes a "Login
// Denegado" audit row; a correct login sets it back to 0; when it reaches
// the policy's MaxLoginAttempts the account is blocked (Estatus = 1).
#pragma once

#include "app/qzPasswordPolicy.h"

#include <QString>
#include <functional>

class TkxConnection;

namespace app {

enum class TLoginResult {
    Accepted,
    Refused,
    Blocked,  // refused, and this refusal blocked the account
};

// Checks the login and password typed. Accepted: the session's user values
// (number, login, name, group) are set, the count of failed attempts goes
// back to 0 and the "Login" audit row is written. Refused: the "Login
// Denegado" audit row, and the account's count grows (see above).
TLoginResult CheckUserLogin(TkxConnection& connection, const QString& login, const QString& password);

// Failed attempts counted for the login (0 for an unknown login).
int FailedLoginCount(TkxConnection& connection, const QString& login);

// The texts of the login.
extern const QString kTwoAttemptsLeft;    // "Solo le quedan dos intentos para acceder"
extern const QString kOneAttemptLeft;     // "ATENCIÓN: Le queda un solo intento para acceder. ..."
extern const QString kUserBlocked;        // "El usuario ha quedado bloqueado porque ..."

// Shows the login form: `user` comes filled (the last login) and returns
// what was typed with `password`; false when cancelled.
using TLoginDialog = std::function<bool(QString& user, QString& password)>;

// The interactive login: up to MaxLoginAttempts forms (5 when the policy
// says 0), each preceded, when only two or one attempts are left for the
// login in the form (by this run's attempts or the account's count), by
// the information "Solo le quedan dos intentos para acceder" or the warning
// "ATENCIÓN: ...". A refusal that blocks the account shows "El usuario ha
// quedado bloqueado ..." and ends the login. True when a login was
// accepted, with `user` and `password` what was typed; false when the form
// was cancelled or every attempt failed.
bool RunLoginDialogs(TkxConnection& connection, QString& user, QString& password, const TLoginDialog& dialog);

// The checks of the logged-in user's record: a blocked user raises EStop
// "Usuario Bloqueado: " + login; the password policy may force a new
// password (`ask`; declined: EAbort); then the user's rights
// (LoadCurrentUser) and his group's module rights on the catalogue.
// `password` is the one typed at login.
void CheckLoggedUser(TkxConnection& connection, const QString& password, const TAskNewPassword& ask);

// Writes the "Logout" audit row (errors ignored).
void WriteLogout();

} // namespace app
