#include "app/kxDlgAvancedUser.h"

#include "app/dmUsuarios.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"

namespace app {

bool RestrictedAreaUnlocks(TdcUsuarios* users, const QString& login, const QString& password)
{
    return users->SelectByLogin(login) && users->PasswordMatches(password) &&
           users->FieldByName(QStringLiteral("AccesoAreasRestingidas"))->AsInteger() == 1;
}

TRestrictedAreaDialog& RestrictedAreaDialogHook()
{
    static TRestrictedAreaDialog hook = [](const QString&, bool) { return false; };
    return hook;
}

void CheckRestrictedAreaAccess()
{
    if (Session().UserRestrictedAreaAccess) return;
    if (!RestrictedAreaDialogHook()(QString(), false)) throw EAbort(QString());
}

namespace {

[[noreturn]] void RefuseRestrictedArea(const QString& login)
{
    RaiseStop(QStringLiteral("El usuario ") + login + QStringLiteral(" no tiene activado el permiso para acceder en areas restringidas"));
}

} // namespace

void CheckRestrictedModuleAccess(const QString& login)
{
    if (!Session().UserRestrictedAreaAccess) RefuseRestrictedArea(login);
    if (!RestrictedAreaDialogHook()(login, true)) throw EAbort(QString());
}

void RequireRestrictedAreaPermission()
{
    const TkxSession& s = Session();
    if (s.UserLoggedIn && !s.UserRestrictedAreaAccess) RefuseRestrictedArea(s.CurrentUserLogin);
}

} // namespace app
