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
    // "Detalles: " + the reason.
    void SignPDF(const QString& source, const QString& target);
    // Signs the XML document into target, the same way.
    void SignXML(const QString& source, const QString& target);
    // True when the certificate opens with the password; otherwise EStop
    // "Digital Signer. Error Leyendo Certificado".
    bool CanLoadCertificate();

    // The reserved room for the signature in a PDF, in bytes.
    static constexpr int kPdfSignatureRoom = 16384;

private:
    void CheckSettings() const;
    [[noreturn]] static void RaiseSignError(const QString& source, const QString& detail);
};
