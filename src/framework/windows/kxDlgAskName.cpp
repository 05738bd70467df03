/*
 * Asks the user for a name in a small modal dialog. AskName prepares the dialog, runs it or the
 * hook that stands in for it, and changes the caller's string only on acceptance. Execute carries
 * the text from Name to the edit and back around the modal loop, while accept keeps the dialog
 * open as long as a required name is blank.
 */
#include "framework/windows/kxDlgAskName.h"

#include "framework/data/kxMessages.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TkxFormDlgAskName::TkxFormDlgAskName(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("kxFormDlgAskName"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    m_label = new QLabel(QStringLiteral("Nombre"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("edtNewName"));
    m_edit->setMinimumWidth(260);
    m_label->setBuddy(m_edit);
    row->addWidget(m_label);
    row->addWidget(m_edit, 1);
    root->addLayout(row);
    auto* buttons = new QDialogButtonBox(this);
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("btnAceptar"));
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole)->setObjectName(QStringLiteral("btnCancelar"));
    // accept is virtual, so this connection reaches the override and its blank check.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    root->addWidget(buttons);
}

bool TkxFormDlgAskName::Execute()
{
    m_edit->setText(Name);
    m_edit->selectAll();
    const bool accepted = exec() == QDialog::Accepted;
    // Copied after a cancel too, so callers must go by the return value.
    Name = m_edit->text();
    return accepted;
}

void TkxFormDlgAskName::accept()
{
    // Trimming serves the check only: " A " is returned with its spaces.
    if (!AllowBlank && m_edit->text().trimmed().isEmpty()) {
        ShowPlainMessage(QStringLiteral("El ") + m_label->text() + QStringLiteral(" no puede quedarse en blanco"));
        m_edit->setFocus();
        return;
    }
    QDialog::accept();
}

std::function<bool(TkxFormDlgAskName&)>& AskNameHook()
{
    static std::function<bool(TkxFormDlgAskName&)> hook;
    return hook;
}

bool AskName(const QString& caption, QString& name)
{
    TkxFormDlgAskName dialog;
    dialog.AllowBlank = false;
    dialog.setWindowTitle(caption);
    dialog.Name = name;
    const bool accepted = AskNameHook() ? AskNameHook()(dialog) : dialog.Execute();
    if (accepted) name = dialog.Name;
    return accepted;
}
