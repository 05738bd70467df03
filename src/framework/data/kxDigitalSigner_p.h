// Inside of kxDigitalSigner: the certificate and the two signing methods.
#pragma once

#include "framework/data/kxLazyLibrary.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <openssl/bio.h>
#include <openssl/cms.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pkcs12.h>
#include <openssl/provider.h>
#include <openssl/types.h>
#include <openssl/x509.h>

namespace kxsign {

// OpenSSL's libcrypto, loaded when the first document is signed
// (kxLazyLibrary.h). OPENSSL_free is the macro over CRYPTO_free, and
// sk_X509_pop_free the one over OPENSSL_sk_pop_free.
#define KX_CRYPTO_FUNCTIONS(X)                                                                                           \
    X(BIO_free) X(BIO_new_mem_buf) X(CMS_ContentInfo_free) X(CMS_sign) X(CRYPTO_free) X(ERR_clear_error)                 \
    X(ERR_error_string_n) X(ERR_get_error) X(EVP_PKEY_free) X(OPENSSL_cleanse) X(OPENSSL_sk_pop_free)                    \
    X(OSSL_PROVIDER_load) X(OSSL_PROVIDER_unload) X(PKCS12_free) X(PKCS12_parse) X(X509_free) X(d2i_PKCS12)               \
    X(i2d_CMS_ContentInfo) X(ASN1_TIME_to_tm) X(X509_get0_notAfter) X(X509_get0_notBefore)

KX_LAZY_API(TCryptoApi, Crypto, KX_CRYPTO_FUNCTIONS, KX_SONAME_CRYPTO, "firmar documentos")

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
