// Inside of kxDigitalSigner: the certificate and the two signing methods.
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <openssl/types.h>
#include <openssl/x509.h>

namespace kxsign {

// A password's bytes, wiped when they go.
struct WipedPassword {
    explicit WipedPassword(const QString& password) : bytes(Bytes(password)) {}
    ~WipedPassword();
    WipedPassword(const WipedPassword&) = delete;
    WipedPassword& operator=(const WipedPassword&) = delete;
    static QByteArray Bytes(const QString& password);
    QByteArray bytes;
};

// The key, certificate and chain of a PKCS#12 file.
struct TCertificate {
    TCertificate() = default;
    ~TCertificate();
    TCertificate(const TCertificate&) = delete;
    TCertificate& operator=(const TCertificate&) = delete;
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* chain = nullptr;
};

// Reads the PKCS#12 file with the password; EkxException when it does not open.
void LoadCertificate(const QString& file, const QString& password, TCertificate& out);
// The validity dates of the certificate (UTC).
void CertificateDates(const TCertificate& certificate, QDateTime& notBefore, QDateTime& notAfter);
// The queued OpenSSL errors as one text (and clears them).
QString OpenSslErrorText();

// Appends the signature (detached CMS over the byte range) to the PDF in an
// incremental update; room: the bytes reserved for the CMS. EkxException on
// failure; the target is written whole or not at all.
void SignPdfFile(const QString& source, const QString& target, const TCertificate& certificate, int room);
// Parsed pieces of a PDF that the update needs (kxDigitalSignerPDF.cpp).
struct TPdfTrailer {
    qint64 Size = 0;
    QByteArray Root;     // "N G R"
    QByteArray Info;     // "N G R" or empty
    QByteArray Id;       // "[<..><..>]" or empty
    qint64 XrefOffset = -1;
    bool Encrypted = false;
};
TPdfTrailer ReadPdfTrailer(const QByteArray& pdf);

// Signs the XML document with an enveloped signature; EkxException on failure.
void SignXmlFile(const QString& source, const QString& target, const QString& certificateFile,
                 const QString& password);

} // namespace kxsign
