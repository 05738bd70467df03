// The rights that the standard data actions follow, without windows. A data
// window asks here before it offers or runs an action, and a data component
// refuses the same writes when code reaches its dataset another way (a grid
// key, a business rule, a script), so that no path goes round the rights of
// the user and of the company.
#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <functional>

class TDataSet;

// The standard data actions of a data window.
enum class TkxDataAction : uint8_t { New, Edit, Post, Cancel, Delete, Refresh, Navigate, Print };

// The message of every refusal.
extern const QString kxNoPermissionMessage; // "No tiene permiso para realizar esta acción"

// Why the current user may not run the action, or an empty text when he may:
// - a read-only dataset takes no new record, edit, post nor delete;
// - deleting needs the user's delete right (Session().UserCanDelete);
// - a record of a company (company >= 0) other than the open one is read or
//   written only when the company check says that the user's group may work
//   in it;
// - cancelling is always allowed.
// The user's rights are those of the logged-in user (Session().UserLoggedIn);
// before a login the program works on its own and only the read-only rule
// holds.
QString DataActionRefusal(TkxDataAction action, const TDataSet* dataSet, int company = -1);
// Raises EkxException with the refusal.
void CheckDataAction(TkxDataAction action, const TDataSet* dataSet, int company = -1);

// Whether the logged-in user's group may work in a company; the library that
// keeps the rights of groups installs it. Without a check every company is
// allowed.
void SetCompanyRightCheck(std::function<bool(int company)> check);

// ------------------------------------------------------------ administration tools

// The refusal of a user without the restricted-area permission: "El usuario
// <login> no tiene activado el permiso para acceder en areas restringidas".
QString RestrictedAreaRefusal(const QString& login);

// The restricted areas opened, for as long as an object lives, to a user who
// lacks the permission: a window holds one while the work that a user with
// the permission authorised in the restricted-area dialog runs, so that the
// work's own check lets it through. Nested unlocks count.
class TkxRestrictedAreaUnlock {
public:
    TkxRestrictedAreaUnlock();
    ~TkxRestrictedAreaUnlock();
    TkxRestrictedAreaUnlock(const TkxRestrictedAreaUnlock&) = delete;
    TkxRestrictedAreaUnlock& operator=(const TkxRestrictedAreaUnlock&) = delete;
};
// Whether the work may enter a restricted area now: no user logged in (the
// program works on its own), the user's permission, or an unlock alive.
bool RestrictedAreaOpen();

// What an administration tool (a company's copy, emptying, export and
// import, the deletion of movements, the import of designs and help texts)
// asks of the logged-in user: the same rights its window asks for.
struct TkxToolRights {
    // The user's group is the administrators' group.
    bool Administrator = false;
    // The user holds the restricted-area permission.
    bool RestrictedArea = false;
    // The companies the tool reads or writes: the company check must allow
    // each of them to the user's group.
    QList<int> Companies;
};
// Checked by each tool itself before it reads or writes anything, so that
// a script, a business rule or any other code that reaches the tool meets
// the refusal its window shows: an administrator's tool raises EkxException
// with kxNoPermissionMessage, a restricted one EStop with
// RestrictedAreaRefusal, a company denied to the group EkxException with
// kxNoPermissionMessage. Before a login the program works on its own (a
// new database's first designs) and every check passes.
void CheckToolRights(const TkxToolRights& rights);
