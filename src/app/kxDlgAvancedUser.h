// Operations reserved to users who hold the restricted-area permission
// (AccesoAreasRestingidas): the dialog that asks for a user and password,
// and the two checks built on it.
#pragma once

#include <QDialog>
#include <functional>

class QLineEdit;
class TdcUsuarios;
class TkxConnection;

// True when a user whose Login equals `login` (letter case ignored) exists,
// `password` is his password (an empty one matches only a user without
// password) and he holds the restricted-area permission.
bool RestrictedAreaUnlocks(TdcUsuarios* users, const QString& login, const QString& password);

// "Acceso a Area Restringida": user and password; Aceptar closes only when
// they unlock (else the dialog simply stays open), Cancelar always closes.
class TfrmAccessoAreaRestringida : public QDialog {
public:
    explicit TfrmAccessoAreaRestringida(TkxConnection* connection, QWidget* parent = nullptr);

    QLineEdit* edtUsuario() const { return m_user; }
    QLineEdit* edtContrasenya() const { return m_password; }
    // Fills the user field; `fixed` disables it, so that only the password is typed.
    void SetLogin(const QString& login, bool fixed);

    void accept() override;

private:
    TdcUsuarios* m_users;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

// Returns at once when the current user holds the permission; otherwise
// asks for a user who holds it, and stops the calling operation silently
// (EAbort) unless the dialog closes with Aceptar.
void CheckRestrictedAreaAccess();
// Stops the operation with "El usuario <login> no tiene activado el permiso
// para acceder en areas restringidas" when the current user lacks the
// permission; otherwise asks him his password again (user field filled
// with `login` and disabled), stopping silently unless accepted.
void CheckRestrictedModuleAccess(const QString& login);

// How the checks show the dialog: (login, fixed) → accepted. The default
// shows TfrmAccessoAreaRestringida modally on the program's connection.
using TRestrictedAreaDialog = std::function<bool(const QString& login, bool fixed)>;
TRestrictedAreaDialog& RestrictedAreaDialogHook();
