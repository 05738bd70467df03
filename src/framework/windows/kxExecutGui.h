// The desktop side of kxExecut: documents and addresses open through
// QDesktopServices (under the busy cursor), the open-file dialog, and the
// review window of an e-mail that is about to be sent by SMTP.
#pragma once

#include "framework/data/kxExecut.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// The review of an e-mail before it is sent: recipients, copy, subject and
// text may be changed; the attachment is shown. "Enviar" accepts, "Cancelar"
// sends nothing.
class TkxMailReviewForm : public QDialog {
public:
    explicit TkxMailReviewForm(const TkxMailMessage& message, QWidget* parent = nullptr);
    // The message as the form holds it now.
    TkxMailMessage Message() const;
    // Shows the form modally; true (and the message updated) on "Enviar".
    static bool Review(TkxMailMessage& message);

    QLineEdit* edtTo = nullptr;
    QLineEdit* edtCc = nullptr;
    QLineEdit* edtSubject = nullptr;
    QPlainTextEdit* memBody = nullptr;
    QLabel* lblAttachment = nullptr;

private:
    QString m_attachment;
};

// Installs the hooks of kxExecut (called by the window library's registration).
void InstallExecuteHooks();
