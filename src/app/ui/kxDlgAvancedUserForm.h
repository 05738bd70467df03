// The dialog of the restricted areas: "Acceso a Area Restringida" asks for a
// user and password that unlock them (kxDlgAvancedUser.h).
#pragma once

#include <QDialog>

class QLineEdit;
class TkxConnection;

namespace app {

class TdcUsuarios;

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

// Makes the restricted-area checks show TfrmAccessoAreaRestringida modally
// on the program's connection.
void InstallRestrictedAreaDialog();

} // namespace app
