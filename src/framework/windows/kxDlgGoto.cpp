/*
 * Shows a small modal form for typing a record key and ends it with mrOk or mrCancel, from either
 * the buttons or the keyboard. The caller puts the current key in with SetRecordID before showing
 * the form and reads GetRecordID after it. The text is not checked on the way, so an empty key can
 * be accepted too.
 */
#include "framework/windows/kxDlgGoto.h"

#include "framework/data/kxMessages.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

TkxFormGotoRecord::TkxFormGotoRecord(QObject* caller, bool embedded) : TkxModuleStoreForm(caller, embedded)
{
    EnterAsTab = false;
    setWindowTitle(QStringLiteral("Ir al Registro"));
    SetTitle(QStringLiteral("Ir al Registro"));
    resize(276, 109);
    auto* layout = new QGridLayout(ClientArea());
    edtRecordID = new QLineEdit(ClientArea());
    edtRecordID->setObjectName(QStringLiteral("edtRecordID"));
    QFont f(QStringLiteral("Verdana"));
    f.setPixelSize(13);
    f.setBold(true);
    edtRecordID->setFont(f);
    edtRecordID->setFixedWidth(113);
    btnOk = new QPushButton(QStringLiteral("Aceptar"), ClientArea());
    btnOk->setObjectName(QStringLiteral("btnOk"));
    btnOk->setDefault(true);
    btnCancel = new QPushButton(QStringLiteral("Cancelar"), ClientArea());
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(edtRecordID, 0, 0, Qt::AlignTop);
    layout->addWidget(btnOk, 0, 1);
    layout->addWidget(btnCancel, 1, 1);
    connect(btnOk, &QPushButton::clicked, this, [this] { SetModalResult(mrOk); });
    connect(btnCancel, &QPushButton::clicked, this, [this] { SetModalResult(mrCancel); });
}

QString TkxFormGotoRecord::GetRecordID() const { return edtRecordID->text().trimmed(); }
void TkxFormGotoRecord::SetRecordID(const QString& text) { edtRecordID->setText(text); }

void TkxFormGotoRecord::BeforeShowModule()
{
    TkxModuleStoreForm::BeforeShowModule();
    // The selection covers only the text present now, so SetRecordID has to be called before the
    // form is shown.
    edtRecordID->setFocus();
    edtRecordID->selectAll();
}

void TkxFormGotoRecord::keyPressEvent(QKeyEvent* event)
{
    // Qt reports the main key as Key_Return and the keypad one as Key_Enter, so both are tested.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        SetModalResult(mrOk);
        return;
    }
    if (event->key() == Qt::Key_Escape) {
        SetModalResult(mrCancel);
        return;
    }
    TkxModuleStoreForm::keyPressEvent(event);
}
