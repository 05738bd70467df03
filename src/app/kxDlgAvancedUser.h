// Operations reserved to users who hold the restricted-area permission
// (AccesoAreasRestingidas): the test of a user and password, and the two
// checks built on the dialog that asks for them.
#pragma once

#include <QString>
#include <functional>

class TkxConnection;

namespace app {

class TdcUsuarios;

// True when a user whose Login equals `login` (letter case ignored) exists,
// `password` is his password (an empty one matches only a user without
// password) and he holds the restricted-area permission.
bool RestrictedAreaUnlocks(TdcUsuarios* users, const QString& login, const QString& password);

// Returns at once when the current user holds the permission; otherwise
// asks for a user who holds it, and stops the calling operation silently
// (EAbort) unless the dialog closes with Aceptar.
void CheckRestrictedAreaAccess();
// Stops the operation with "El usuario <login> no tiene activado el permiso
// para acceder en areas restringidas" when the current user lacks the
// permission; otherwise asks him his password again (user field filled
// with `login` and disabled), stopping silently unless accepted.
void CheckRestrictedModuleAccess(const QString& login);
// The same refusal, without a dialog, for the rules behind the restricted
// windows: when a user is logged in without the permission.
void RequireRestrictedAreaPermission();

// How the checks show the dialog: (login, fixed) → accepted. The windows of
// the administration install the dialog TfrmAccessoAreaRestringida
// (kxDlgAvancedUserForm.h); until then nobody can be asked and the checks
// refuse.
using TRestrictedAreaDialog = std::function<bool(const QString& login, bool fixed)>;
TRestrictedAreaDialog& RestrictedAreaDialogHook();

} // namespace app
