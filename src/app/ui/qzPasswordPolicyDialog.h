// The window of the password policy after login: the dialog in which a
// user chooses his own new password (qzPasswordPolicy.h holds the rules).
#pragma once

#include <QString>

namespace app {

class TdcUsuarios2;

// The dialog in which a user chooses his own new password: "Cambiar
// Contraseña - " and the program title with the old password asked again
// when he has one, else "Asignar Contraseña - "; the policy's strength,
// enforced when passwords are required; his login and name refused as
// beginnings; at most 80 characters. The TAskNewPassword of the login.
bool AskOwnNewPassword(TdcUsuarios2* user, const QString& oldPassword, QString& newPassword);

} // namespace app
