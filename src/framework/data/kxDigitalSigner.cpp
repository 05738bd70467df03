#include "framework/data/kxDigitalSigner.h"
#include "framework/data/kxDigitalSigner_p.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxStop.h"

#include <QFile>
#include <QFileInfo>



namespace kxsign {

QByteArray WipedPassword::Bytes(const QString& password)
{
    return password.toUtf8();
}

WipedPassword::~WipedPassword()
{
    if (!bytes.isEmpty()) Crypto().OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

QString OpenSslErrorText()
{
    QString text;
    unsigned long e = 0;
    while ((e = Crypto().ERR_get_error()) != 0) {
        char buffer[256];
        Crypto().ERR_error_string_n(e, buffer, sizeof buffer);
        if (!text.isEmpty()) text += QStringLiteral("; ");
        text += QString::fromLatin1(buffer);
    }
    return text;
}

TCertificate::~TCertificate()
{
    // Nothing to free: a certificate never loaded leaves libcrypto unloaded too.
    if (!key && !cert && !chain) return;
    const TCryptoApi& c = Crypto();
    c.EVP_PKEY_free(key);
    c.X509_free(cert);
    c.OPENSSL_sk_pop_free(reinterpret_cast<OPENSSL_STACK*>(chain), reinterpret_cast<OPENSSL_sk_freefunc>(c.X509_free));
}

namespace {

// Certificates exported by older programs use ciphers of OpenSSL's legacy
// provider; it is loaded (with the default one) when a file needs it.
void LoadLegacyProvider()
{
    // Loaded once, unloaded when the program ends.
    struct TProviders {
        OSSL_PROVIDER* legacy = Crypto().OSSL_PROVIDER_load(nullptr, "legacy");
        OSSL_PROVIDER* standard = Crypto().OSSL_PROVIDER_load(nullptr, "default");
        ~TProviders()
        {
            if (standard) Crypto().OSSL_PROVIDER_unload(standard);
            if (legacy) Crypto().OSSL_PROVIDER_unload(legacy);
        }
    };
    static const TProviders providers;
}

bool ParsePkcs12(const QByteArray& der, const QByteArray& password, TCertificate& out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS12* p12 = Crypto().d2i_PKCS12(nullptr, &p, der.size());
    if (!p12) return false;
    const bool ok = Crypto().PKCS12_parse(p12, password.constData(), &out.key, &out.cert, &out.chain) == 1;
    Crypto().PKCS12_free(p12);
    return ok && out.key && out.cert;
}

} // namespace

void LoadCertificate(const QString& file, const QString& password, TCertificate& out)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw EkxException(QStringLiteral("No se puede leer el certificado: ") + file);
    const QByteArray der = f.readAll();
    WipedPassword pwd(password);
    Crypto().ERR_clear_error();
    if (ParsePkcs12(der, pwd.bytes, out)) return;
    Crypto().ERR_clear_error();
    LoadLegacyProvider();
    TCertificate retry;
    if (ParsePkcs12(der, pwd.bytes, retry)) {
        std::swap(out.key, retry.key);
        std::swap(out.cert, retry.cert);
        std::swap(out.chain, retry.chain);
        return;
    }
    Crypto().ERR_clear_error();
    throw EkxException(QStringLiteral("No se puede abrir el certificado con la contraseña indicada"));
}

} // namespace kxsign

TDigitalSigner::TDigitalSigner(QObject* owner) : QObject(owner) {}

TDigitalSigner::~TDigitalSigner()
{
    CertificatePassword.fill(u'\0');
}

void TDigitalSigner::CheckSettings() const
{
    if (CertificateFile.isEmpty())
        RaiseStop(QStringLiteral("Para poder firmar digitalmente un documento debe indicar en los parametros de la "
                                 "empresa, la ubicación del certificado"));
    if (CertificatePassword.isEmpty())
        RaiseStop(QStringLiteral("Para poder firmar digitalmente un documento debe indicar en los parametros de la "
                                 "empresa, la contraseña del certificado"));
    if (!QFileInfo::exists(CertificateFile)) RaiseStop(QStringLiteral("No encuentro el certificado: ") + CertificateFile);
}

void TDigitalSigner::RaiseSignError(const QString& source, const QString& detail)
{
    RaiseStop(QStringLiteral("Digital Signer. ") + QStringLiteral("Error al intentar firmar digitalmente el archivo: ") +
              source + QStringLiteral("\r\n\r\n") + QStringLiteral("Detalles: ") + detail);
}

void TDigitalSigner::SignPDF(const QString& source, const QString& target)
{
    CheckSettings();
    try {
        kxsign::TCertificate certificate;
        kxsign::LoadCertificate(CertificateFile, CertificatePassword, certificate);
        kxsign::SignPdfFile(source, target, certificate, kPdfSignatureRoom);
    } catch (const EkxBase& e) {
        RaiseSignError(source, e.Message());
    } catch (const std::exception& e) {
        RaiseSignError(source, QString::fromUtf8(e.what()));
    }
}

void TDigitalSigner::SignXML(const QString& source, const QString& target)
{
    CheckSettings();
    try {
        kxsign::SignXmlFile(source, target, CertificateFile, CertificatePassword);
    } catch (const EkxBase& e) {
        RaiseSignError(source, e.Message());
    } catch (const std::exception& e) {
        RaiseSignError(source, QString::fromUtf8(e.what()));
    }
}

bool TDigitalSigner::CanLoadCertificate()
{
    try {
        kxsign::TCertificate certificate;
        kxsign::LoadCertificate(CertificateFile, CertificatePassword, certificate);
        return true;
    } catch (const EkxBase&) {
        RaiseStop(QStringLiteral("Digital Signer. ") + QStringLiteral("Error Leyendo Certificado"));
    }
}
