/*
 * Decides whether the current user may run a data action or an administration tool, from the
 * session's flags and one replaceable company check. DataActionRefusal works out the answer as a
 * text and CheckDataAction turns a non-empty text into an exception, so asking and enforcing
 * follow the same rules. The company check and the count of unlocks are statics shared by the
 * whole program.
 */
#include "framework/data/kxDataRights.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"

const QString kxNoPermissionMessage = QStringLiteral("No tiene permiso para realizar esta acción");

namespace {

std::function<bool(int)>& CompanyCheck()
{
    static std::function<bool(int)> check;
    return check;
}

bool Writes(TkxDataAction action)
{
    return action == TkxDataAction::New || action == TkxDataAction::Edit || action == TkxDataAction::Post ||
           action == TkxDataAction::Delete;
}

} // namespace

void SetCompanyRightCheck(std::function<bool(int company)> check)
{
    CompanyCheck() = std::move(check);
}

QString DataActionRefusal(TkxDataAction action, const TDataSet* dataSet, int company)
{
    if (action == TkxDataAction::Cancel) return QString();
    // Comes before the login test, so a read-only dataset refuses writes even when nobody is
    // logged in. A null dataset skips the rule.
    if (Writes(action) && dataSet && !dataSet->CanModify()) return kxNoPermissionMessage;
    const TkxSession& s = Session();
    if (!s.UserLoggedIn) return QString();
    if (action == TkxDataAction::Delete && !s.UserCanDelete) return kxNoPermissionMessage;
    // With company 3 open, a record of company 3 or of -1 does not reach the check; one of company
    // 5 does.
    if (company >= 0 && company != s.CurrentCompany)
        if (const auto& check = CompanyCheck(); check && !check(company)) return kxNoPermissionMessage;
    return QString();
}

void CheckDataAction(TkxDataAction action, const TDataSet* dataSet, int company)
{
    const QString refusal = DataActionRefusal(action, dataSet, company);
    if (!refusal.isEmpty()) throw EkxException(refusal);
}

namespace {
int& RestrictedAreaUnlocks()
{
    // A count and not a flag, so that the end of an inner unlock leaves the outer one in force.
    static int unlocks = 0;
    return unlocks;
}
} // namespace

TkxRestrictedAreaUnlock::TkxRestrictedAreaUnlock() { ++RestrictedAreaUnlocks(); }
TkxRestrictedAreaUnlock::~TkxRestrictedAreaUnlock() { --RestrictedAreaUnlocks(); }

bool RestrictedAreaOpen()
{
    const TkxSession& s = Session();
    return !s.UserLoggedIn || s.UserRestrictedAreaAccess || RestrictedAreaUnlocks() > 0;
}

QString RestrictedAreaRefusal(const QString& login)
{
    return QStringLiteral("El usuario ") + login + QStringLiteral(" no tiene activado el permiso para acceder en areas restringidas");
}

void CheckToolRights(const TkxToolRights& rights)
{
    const TkxSession& s = Session();
    if (!s.UserLoggedIn) return;
    if (rights.Administrator && !IsAdministrator()) throw EkxException(kxNoPermissionMessage);
    if (rights.RestrictedArea && !s.UserRestrictedAreaAccess) RaiseStop(RestrictedAreaRefusal(s.CurrentUserLogin));
    const auto& check = CompanyCheck();
    if (!check) return;
    for (int company : rights.Companies)
        if (!check(company)) throw EkxException(kxNoPermissionMessage);
}
