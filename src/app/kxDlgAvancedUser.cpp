#include "kxDlgAvancedUser.h"

#include "dmUsuarios.h"
#include "kxDB.h"
#include "kxExceptions.h"
#include "kxSession.h"
#include "kxStop.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

bool RestrictedAreaUnlocks(TdcUsuarios* users, const QString& login, const QString& password)
{
    return users->SelectByLogin(login) && users->PasswordMatches(password) &&
           users->FieldByName(QStringLiteral("AccesoAreasRestingidas"))->AsInteger() == 1;
}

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
    if (RestrictedAreaUnlocks(m_users, m_user->text(), m_password->text())) QDialog::accept();
}

TRestrictedAreaDialog& RestrictedAreaDialogHook()
{
    static TRestrictedAreaDialog hook = [](const QString& login, bool fixed) {
        TfrmAccessoAreaRestringida dialog(MainConnection());
        dialog.SetLogin(login, fixed);
        return dialog.exec() == QDialog::Accepted;
    };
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
        RaiseStop(QStringLiteral("El usuario ") + login + QStringLiteral(" no tiene activado el permiso para acceder en areas restringidas"));
    if (!RestrictedAreaDialogHook()(login, true)) throw EAbort(QString());
}
