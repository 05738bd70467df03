/*
 * Checks a typed login against the users table, counts failures per account and drives the login
 * forms. RunLoginDialogs calls CheckUserLogin for each form that is not cancelled; an accepted
 * login fills the global session, a refused one goes through CountFailure, which may block the
 * account. CheckLoggedUser comes after an accepted login, because it finds the user's record
 * through the session's user number. Both outcomes of an attempt leave an audit row when an audit
 * writer is connected.
 */
#include "app/qzLogin.h"

#include "app/dmUsuarios.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSession.h"
#include "framework/data/kxStop.h"
#include "framework/data/qmAudit.h"

namespace app {

const QString kTwoAttemptsLeft = QStringLiteral("Solo le quedan dos intentos para acceder");
const QString kOneAttemptLeft =
    QStringLiteral("ATENCIÓN: Le queda un solo intento para acceder. Si falla el usuario quedara bloqueado");
const QString kUserBlocked = QStringLiteral(
    "El usuario ha quedado bloqueado porque ha superado el número máximo de intentos fallidos para acceder al sistema. "
    "Pongase en contacto con el administrador para desbloquerar-lo");

namespace {

// The number of the user whose login is `login` (letter case ignored); -1
// when there is none.
int UserNumberOf(TkxConnection& connection, const QString& login)
{
    TdcUsuariosLogin users(nullptr, &connection);
    return users.SelectByLogin(login) ? users.FieldByName(QStringLiteral("ID"))->AsInteger() : -1;
}

void Audit(int user, const QString& comment, const QString& name)
{
    // Without a connected audit writer the row is skipped and the login goes on.
    if (TAuditComponent* audit = AuditWriter(); audit && audit->Connection())
        audit->LogModuleAccess(-1, user, false, comment, name, 0);
}

// Runs a statement whose one parameter must be PARAM_ID.
void Execute(TkxConnection& connection, const QString& sql, int id)
{
    TkxDBCommand command;
    command.SetConnection(&connection);
    command.SetCommandText(sql);
    command.ParamByName(QStringLiteral("PARAM_ID")).SetValue(id);
    command.Execute();
}

int CountOf(TkxConnection& connection, int id)
{
    TkxQuery q;
    q.SetConnection(&connection);
    q.SetSQLText(QStringLiteral("SELECT IntentosFallidos FROM Usuarios WHERE ID = :PARAM_ID"));
    q.ParamByName(QStringLiteral("PARAM_ID")).SetValue(id);
    q.Open();
    return q.IsEmpty() ? 0 : q.Fields()[0]->AsInteger();
}

// One more failed attempt for the account; true when it blocked it.
bool CountFailure(TkxConnection& connection, int id)
{
    bool blocked = false;
    RunInTransaction(connection, [&] {
        // The database does the addition, so two attempts at the same moment both count. COALESCE
        // is needed because NULL + 1 stays NULL and the count would not start.
        Execute(connection, QStringLiteral("UPDATE Usuarios SET IntentosFallidos = COALESCE(IntentosFallidos, 0) + 1 WHERE ID = :PARAM_ID"), id);
        const int limit = Session().MaxLoginAttempts;
        // The count is read back inside the same transaction. With a limit of 3 the third failure
        // gives 3 >= 3 and blocks; a limit of 0 blocks nobody, though the count still grows.
        if (limit > 0 && CountOf(connection, id) >= limit) {
            // Only status 0 changes to 1; another status is kept. The result is true from the
            // limit on, which makes RunLoginDialogs stop.
            Execute(connection, QStringLiteral("UPDATE Usuarios SET Estatus = 1 WHERE ID = :PARAM_ID AND Estatus = 0"), id);
            blocked = true;
        }
    });
    return blocked;
}

} // namespace

int FailedLoginCount(TkxConnection& connection, const QString& login)
{
    const int id = UserNumberOf(connection, login);
    return id < 0 ? 0 : CountOf(connection, id);
}

TLoginResult CheckUserLogin(TkxConnection& connection, const QString& login, const QString& password)
{
    TdcUsuariosLogin users(nullptr, &connection);
    bool newerLayout = false;
    if (users.CheckLogin(login, password, newerLayout)) {
        TkxSession& s = Session();
        // The session is touched only after acceptance, so a refused change of user leaves the
        // current user in place.
        s.CurrentUserNumber = users.FieldByName(QStringLiteral("ID"))->AsInteger();
        s.CurrentUserLogin = users.FieldByName(QStringLiteral("Login"))->AsString();
        s.CurrentUserName = users.FieldByName(QStringLiteral("Nombre"))->AsString();
        s.CurrentUserGroup = users.FieldByName(QStringLiteral("Grupo"))->AsString();
        // The second condition spares a write at logins without earlier failures. A NULL count
        // does not meet it and stays NULL, which CountFailure takes as 0.
        Execute(connection, QStringLiteral("UPDATE Usuarios SET IntentosFallidos = 0 WHERE ID = :PARAM_ID AND IntentosFallidos <> 0"),
                s.CurrentUserNumber);
        Audit(s.CurrentUserNumber, login, QStringLiteral("Login"));
        return TLoginResult::Accepted;
    }
    // Every refusal is audited, whatever the layout of the users table.
    Audit(-1, login, QStringLiteral("Login Denegado"));
    // An unknown login has no account to count on and gives Refused, the same result as a wrong
    // password below the limit.
    const int id = UserNumberOf(connection, login);
    if (id >= 0 && CountFailure(connection, id)) return TLoginResult::Blocked;
    return TLoginResult::Refused;
}

bool RunLoginDialogs(TkxConnection& connection, QString& user, QString& password, const TLoginDialog& dialog)
{
    const int policy = Session().MaxLoginAttempts;
    const int attempts = policy > 0 ? policy : 5;
    for (int i = 0; i < attempts; ++i) {
        int left = attempts - i;
        // The user may type another login in each form, so the account's count is read again every
        // round. With a policy of 3 and one failure already stored, the first form has min(3, 3 -
        // 1) = 2 left and shows the information. Without a policy only this run's five attempts
        // count.
        if (policy > 0 && !user.isEmpty()) left = std::min(left, policy - FailedLoginCount(connection, user));
        if (left == 2) ShowMessageKind(kTwoAttemptsLeft, QString(), TMsgDlgType::mtInformation);
        else if (left == 1) ShowWarning(kOneAttemptLeft);
        // The next form starts without the refused password, while the login typed stays.
        password.clear();
        if (!dialog(user, password)) return false;
        switch (CheckUserLogin(connection, user, password)) {
        case TLoginResult::Accepted:
            return true;
        case TLoginResult::Blocked:
            password.clear();
            ShowError(kUserBlocked);
            return false;
        case TLoginResult::Refused:
            break;
        }
    }
    password.clear();
    return false;
}

void CheckLoggedUser(TkxConnection& connection, const QString& password, const TAskNewPassword& ask)
{
    TdcUsuarios2 user(nullptr, &connection);
    if (!user.SelectByPK(Variant(CurrentUserNumber())))
        RaiseStop(QStringLiteral("Error Usuario Inexistente: ") + QString::number(CurrentUserNumber()));
    if (user.FieldByName(QStringLiteral("Estatus"))->AsInteger() != 0)
        RaiseStop(QStringLiteral("Usuario Bloqueado: ") + CurrentUserLogin());
    // A declined password change leaves here, before any rights are loaded.
    if (!ApplyPasswordPolicy(&user, password, ask)) throw EAbort(QString());
    LoadCurrentUser(&user);
    LoadGroupPermissions(connection, CurrentUserGroup(), ModulesCollection());
}

// Call it while the session still holds the user who leaves, since the row takes its number from
// there.
void WriteLogout()
{
    try {
        Audit(CurrentUserNumber(), QString(), QStringLiteral("Logout"));
    } catch (...) {
        // The program is closing: a logout row that cannot be written is lost.
    }
}

} // namespace app
