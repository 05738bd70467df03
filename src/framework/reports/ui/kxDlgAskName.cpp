/*
 * Builds a small modal dialog in code and runs it: Run loads Name into the edit, waits for the
 * user and copies the edit back. Accepting and cancelling both pass through done, which holds back
 * an empty name by not calling the base class.
 */
#include "framework/reports/ui/kxDlgAskName.h"

#include "framework/data/kxMessages.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TkxFormDlgAskName::TkxFormDlgAskName(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TkxFormDlgAskName"));
    setWindowTitle(QStringLiteral("Nombre"));
    auto* layout = new QVBoxLayout(this);
    Label = new QLabel(QStringLiteral("Nombre"), this);
    Edit = new QLineEdit(this);
    Edit->setObjectName(QStringLiteral("Edit"));
    Label->setBuddy(Edit);
    layout->addWidget(Label);
    layout->addWidget(Edit);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnOk = new QPushButton(QStringLiteral("Aceptar"), this);
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    buttons->addWidget(btnOk);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    connect(btnOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(320, 110);
}

TkxFormDlgAskName::~TkxFormDlgAskName() = default;

QString TkxFormDlgAskName::EmptyMessage() const
{
    return QStringLiteral("El ") + Label->text() + QStringLiteral(" no puede quedarse en blanco");
}

// Returning without QDialog::done keeps exec in Run waiting, so the user can correct the name.
// Cancelling is not checked. The trim serves the test alone: three spaces are refused, but " A "
// is accepted with its spaces.
void TkxFormDlgAskName::done(int result)
{
    if (result == QDialog::Accepted && !AllowEmpty && Edit->text().trimmed().isEmpty()) {
        ShowError(EmptyMessage());
        Edit->setFocus();
        return;
    }
    QDialog::done(result);
}

bool TkxFormDlgAskName::Run()
{
    Edit->setText(Name);
    Edit->selectAll();
    const int result = exec();
    // Name takes the edit text after a cancel too, so the caller must look at the result before
    // using it.
    Name = Edit->text();
    return result == QDialog::Accepted;
}
