/*
 * Asks for a user and password and reports acceptance only when they unlock the restricted area.
 * InstallRestrictedAreaDialog() puts a function into the hook; each call of it builds a dialog,
 * fills in the login and runs it modally. The dialog's own accept() makes the decision, so an
 * accepted result means that the check passed.
 */
#include "app/ui/kxDlgAvancedUserForm.h"

#include "app/dmUsuarios.h"
#include "framework/data/kxDB.h"
#include "app/kxDlgAvancedUser.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

TfrmAccessoAreaRestringida::TfrmAccessoAreaRestringida(TkxConnection* connection, QWidget* parent)
    : QDialog(parent), m_users(new TdcUsuarios(this, connection)), m_user(new QLineEdit(this)), m_password(new QLineEdit(this))
{
    setWindowTitle(QStringLiteral("Acceso a Area Restringida"));
    setObjectName(QStringLiteral("TfrmAccessoAreaRestringida"));
    m_user->setObjectName(QStringLiteral("edtUsuario"));
    m_password->setObjectName(QStringLiteral("edtContrasenya"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Usuario:"), m_user);
    form->addRow(QStringLiteral("Contraseña:"), m_password);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    ok->setDefault(true);
    // accept() is virtual, so this connection reaches the override below and its check, although
    // it names QDialog's method.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void TfrmAccessoAreaRestringida::SetLogin(const QString& login, bool fixed)
{
    m_user->setText(login);
    m_user->setEnabled(!fixed);
    (fixed ? m_password : m_user)->setFocus();
}

void TfrmAccessoAreaRestringida::accept()
{
    // On a refusal nothing is called, so exec() keeps running and the user can try again.
    if (RestrictedAreaUnlocks(m_users, m_user->text(), m_password->text())) QDialog::accept();
}

void InstallRestrictedAreaDialog()
{
    RestrictedAreaDialogHook() = [](const QString& login, bool fixed) {
        // MainConnection() is asked at each call, not when the hook is installed.
        TfrmAccessoAreaRestringida dialog(MainConnection());
        dialog.SetLogin(login, fixed);
        return dialog.exec() == QDialog::Accepted;
    };
}

} // namespace app
