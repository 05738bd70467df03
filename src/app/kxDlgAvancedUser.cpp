/*
 * Gates restricted operations on the session's permission flag, asking through one replaceable
 * process-wide hook; refusals leave as exceptions, so a check that returns means go on.
 */
#include "app/kxDlgAvancedUser.h"

#include "app/dmUsuarios.h"
#include "framework/data/kxDataRights.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"

namespace app {

bool RestrictedAreaUnlocks(TdcUsuarios* users, const QString& login, const QString& password)
{
    // SelectByLogin must come first: the password test and the field read work on the user it
    // selects.
    return users->SelectByLogin(login) && users->PasswordMatches(password) &&
           users->FieldByName(QStringLiteral("AccesoAreasRestingidas"))->AsInteger() == 1;
}

TRestrictedAreaDialog& RestrictedAreaDialogHook()
{
    // Built on first call, so a dialog installed during static initialisation finds it ready.
    static TRestrictedAreaDialog hook = [](const QString&, bool) { return false; };
    return hook;
}

void CheckRestrictedAreaAccess()
{
    if (Session().UserRestrictedAreaAccess) return;
    if (!RestrictedAreaDialogHook()(QString(), false)) throw EAbort(QString());
}

void CheckRestrictedModuleAccess(const QString& login)
{
    if (!Session().UserRestrictedAreaAccess)
        RaiseStop(RestrictedAreaRefusal(login));
    if (!RestrictedAreaDialogHook()(login, true)) throw EAbort(QString());
}

void RequireRestrictedAreaPermission()
{
    const TkxSession& s = Session();
    // Passes when nobody is logged in, whereas the checks above look at the flag alone.
    if (s.UserLoggedIn && !s.UserRestrictedAreaAccess) RaiseStop(RestrictedAreaRefusal(s.CurrentUserLogin));
}

} // namespace app
