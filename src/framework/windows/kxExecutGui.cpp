/*
 * Supplies the desktop callbacks that kxExecut calls through its hooks: opening an address,
 * choosing a file and reviewing an e-mail. InstallExecuteHooks assigns all three, so it has to run
 * before a caller relies on them. The mail hook runs Review, which fills a form from the message,
 * waits for the user and copies the edited fields back on acceptance alone.
 */
#include "framework/windows/kxExecutGui.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

TkxMailReviewForm::TkxMailReviewForm(const TkxMailMessage& message, QWidget* parent)
    : QDialog(parent), m_attachment(message.Attachment)
{
    setWindowTitle(QStringLiteral("Enviar Correo"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    edtTo = new QLineEdit(message.To, this);
    edtCc = new QLineEdit(message.Cc, this);
    edtSubject = new QLineEdit(message.Subject, this);
    memBody = new QPlainTextEdit(message.Body, this);
    lblAttachment = new QLabel(message.Attachment.isEmpty() ? QStringLiteral("(ninguno)")
                                                            : QFileInfo(message.Attachment).fileName(),
                               this);
    // The label shows just the file name, so the tooltip carries the full path. Message() returns
    // the path from m_attachment, not from this label.
    lblAttachment->setToolTip(message.Attachment);
    form->addRow(QStringLiteral("Para"), edtTo);
    form->addRow(QStringLiteral("CC"), edtCc);
    form->addRow(QStringLiteral("Asunto"), edtSubject);
    form->addRow(QStringLiteral("Adjunto"), lblAttachment);
    layout->addLayout(form);
    layout->addWidget(memBody, 1);
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("Enviar"), QDialogButtonBox::AcceptRole);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    resize(520, 380);
}

TkxMailMessage TkxMailReviewForm::Message() const
{
    // The braces fill TkxMailMessage by position, so this order must follow the order of its
    // fields.
    return {edtTo->text(), edtCc->text(), edtSubject->text(), memBody->toPlainText(), m_attachment};
}

bool TkxMailReviewForm::Review(TkxMailMessage& message)
{
    TkxMailReviewForm form(message, QApplication::activeWindow());
    // On cancel the caller's message keeps the values it came with, because the edits live in the
    // form's widgets.
    if (form.exec() != QDialog::Accepted) return false;
    message = form.Message();
    return true;
}

void InstallExecuteHooks()
{
    DesktopOpenHook() = [](const QUrl& url) {
        // The cursor shows that a program is starting, and comes back.
        QApplication::setOverrideCursor(Qt::BusyCursor);
        // Override cursors stack, so each set needs one restore. The destructor gives it after
        // openUrl has produced its result, and also if openUrl throws.
        struct Restore {
            ~Restore() { QApplication::restoreOverrideCursor(); }
        } restore;
        return QDesktopServices::openUrl(url);
    };
    SelectOpenFileHook() = [](QString& fileName, const QString& defaultExt, const QString& filter) {
        QFileDialog dialog(QApplication::activeWindow(), QString(), fileName, filter);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setDefaultSuffix(defaultExt);
        if (!fileName.isEmpty()) dialog.selectFile(fileName);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
        // An accepted choice replaces fileName; on the false path above it stays as the caller
        // passed it.
        fileName = dialog.selectedFiles().constFirst();
        return true;
    };
    MailReviewHook() = &TkxMailReviewForm::Review;
}
