// Signing of documents with the company's certificate (a PKCS#12 file and
// its password, from the company parameters).
//
// XML documents (electronic invoices) get an enveloped XML signature
// (xmlsec, RSA-SHA256, the certificate in the KeyInfo). PDF documents get a
// detached CMS signature (OpenSSL) in an incremental update of the file:
// the original bytes stay as they were and a signature field, its form and
// a new catalog are appended. The password is never written to a message,
// log or file.
#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>

class TDigitalSigner : public QObject {
public:
    explicit TDigitalSigner(QObject* owner = nullptr);
    ~TDigitalSigner() override;

    QString CertificateFile;
    QString CertificatePassword;

    // Signs the PDF into target (the same file as source: in place). The
    // settings are checked first (EStop with the texts of the company
    // parameters); a failure stops with EStop "Digital Signer. Error al
    // intentar firmar digitalmente el archivo: " + source + CRLF CRLF +
    // "Detalles: " + the reason. A certificate outside its validity dates
    // is such a failure, its reason naming the dates (CertificateDatesText).
    void SignPDF(const QString& source, const QString& target);
    // Signs the XML document into target, the same way.
    void SignXML(const QString& source, const QString& target);
    // The check made when the certificate is chosen: true when it opens
    // with the password and is valid now; a certificate that does not open
    // stops with EStop "Digital Signer. Error Leyendo Certificado", one
    // outside its dates with EStop naming them. One that expires within
    // kExpiryWarningDays is accepted after a warning naming the date.
    bool CanLoadCertificate();

    // The validity dates of a certificate and the texts the checks show.
    struct TValidity {
        QDateTime NotBefore, NotAfter; // UTC
    };
    // Empty when the certificate is valid at `now`; otherwise why not, with
    // its dates: "El certificado digital caducó el <fin>: es válido del
    // <inicio> al <fin>." or "El certificado digital todavía no es válido: es
    // válido del <inicio> al <fin>."
    static QString CertificateDatesText(const TValidity& validity, const QDateTime& now);
    // Empty unless the certificate expires within kExpiryWarningDays of now:
    // "El certificado digital caduca el <fin>, dentro de <n> días: renuévelo
    // antes de esa fecha."
    static QString CertificateExpiryWarning(const TValidity& validity, const QDateTime& now);
    static constexpr int kExpiryWarningDays = 30;

    // The reserved room for the signature in a PDF, in bytes.
    static constexpr int kPdfSignatureRoom = 16384;

private:
    void CheckSettings() const;
    [[noreturn]] static void RaiseSignError(const QString& source, const QString& detail);
};
