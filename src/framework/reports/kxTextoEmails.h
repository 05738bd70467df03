// The e-mail texts of documents sent as PDF, and what is done with a PDF
// that goes out: its subject and body from the company's texts of the
// document kind and language (TextoEmails), default texts written the first
// time a kind is mailed, the message handed to the program's mail path
// (kxExecut.h: the desktop's mail program or SMTP), the company's signature
// on the PDF, and the safe name of a PDF made from a window caption.
#pragma once

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxExecut.h"

#include <QList>
#include <QString>

class TkxConnection;

// One default text of a document kind.
struct TkxEmailText {
    QString Idioma; // empty: Spanish
    QString Asunto;
    QString Cuerpo;
};

// The three default texts of a kind (Spanish, "Català", "Ingles"): those of
// "FacturaV", "PresupuestoV", "PedidoV", "AlbaranV", "PresupuestoC" and
// "PedidoC" (compared exactly), the generic "Documento" ones for any other.
QList<TkxEmailText> DefaultEmailTexts(const QString& kind);

// The placeholder of the document number in a body.
inline constexpr const char* kDocumentPlaceholder = "%DOCUMENTO%";

class TdcTextoEmails : public TkxDataComponent {
public:
    TdcTextoEmails(QObject* owner, TkxConnection* connection, const QString& name = QString());

    // Appends and posts the three default rows of the kind, with the
    // controls disabled meanwhile (enabled again also on error).
    void AddDefaultTexts(const QString& kind);

protected:
    void GetParams(TkxDCParams& params) override;
    void DefineFields() override;
    void OnNewRecord() override;
};

// The message of a document of that kind (SendDocumentEmail): the subject
// and body of the current company's row of the language (letter case
// ignored), "%DOCUMENTO%" in the body replaced by the number; the default
// subject and an empty body when the language has no row. The kind's
// default rows are written first when the company has none. Subject: the
// subject, " ", the number, " - " and the company's name.
TkxMailMessage ComposeDocumentEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                                    const QString& address, const QString& attachment, const QString& language,
                                    const QString& documentNumber);
// The message of a report's PDF: the same without the number (the body
// keeps "%DOCUMENTO%" as typed); subject: the subject, " - " and the
// company's name.
TkxMailMessage ComposeReportEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                                  const QString& address, const QString& attachment, const QString& language);

// Compose and hand the message to the mail path with the user's mail
// setting (Session().UserUsesOutlook), no copy. Database errors reach the
// caller and nothing is sent.
void SendDocumentEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                       const QString& address, const QString& attachment, const QString& language,
                       const QString& documentNumber);
void SendReportEmail(TkxConnection* connection, const QString& kind, const QString& defaultSubject,
                     const QString& address, const QString& attachment, const QString& language);

// Signs the PDF in place with the open company's certificate and password
// (CompanyOptions()). The signer's errors (no certificate, wrong password,
// a file that is no PDF) reach the caller; the password is opened only for
// the call.
void SignPDFFile(const QString& file);

// The name of a document made from a window's caption and the company:
// caption, " - " and company name, with every character that a file name
// cannot hold (path separators, * : < > ? " |, control characters) turned
// into a blank, blanks and dots trimmed at both ends, at most 200 bytes;
// "Documento" when nothing is left.
QString DocumentFileBaseName(const QString& caption, const QString& companyName);
// A name made safe as the base name of a file: every character that a file
// name cannot hold (path separators, * : < > ? " |, control characters)
// turned into a blank, blanks and dots trimmed at both ends, at most 200
// bytes; "Documento" when nothing is left.
QString SafeFileBaseName(const QString& name);
// The PDF of a document named by a report (a page report's document name):
// the folder, "/", SafeFileBaseName(documentName) and ".pdf"; the file
// always lies directly inside the folder (an empty folder: the current one).
QString DocumentPdfPath(const QString& folder, const QString& documentName);
// The PDF of a report put in the folder without asking: the folder, "/"
// and DocumentFileBaseName + ".pdf". The file always lies directly inside
// the folder (EkxException otherwise, which the name above cannot cause).
QString DocumentPdfPath(const QString& folder, const QString& caption, const QString& companyName);
