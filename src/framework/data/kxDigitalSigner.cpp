/*
 * Opens the PKCS#12 certificate, checks its dates and hands the work to the PDF or XML signer. The
 * functions in kxsign report failure by throwing EkxException, and the TDigitalSigner methods turn
 * that into a stop message for the user. SignPDF and SignXML take the same path: settings,
 * certificate, dates, signature. CanLoadCertificate shares the loading and the date texts but adds
 * the expiry warning. The libcrypto calls go through the function table that Crypto() returns.
 */
#include "framework/data/kxDigitalSigner.h"
#include "framework/data/kxDigitalSigner_p.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"

#include <QFile>
#include <QFileInfo>



namespace kxsign {

// The password goes to libcrypto as UTF-8, so an accented letter takes two bytes ("ñ" is C3 B1).
QByteArray WipedPassword::Bytes(const QString& password)
{
    return password.toUtf8();
}

WipedPassword::~WipedPassword()
{
    // OPENSSL_cleanse is used because a compiler may drop a plain memset on memory that is about
    // to be freed.
    if (!bytes.isEmpty()) Crypto().OPENSSL_cleanse(bytes.data(), static_cast<size_t>(bytes.size()));
}

// Empties the calling thread's error queue, oldest entry first, so a second call in a row gives an
// empty text.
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
    // The free functions accept null, so a certificate that was only partly filled is released
    // correctly too.
    c.EVP_PKEY_free(key);
    c.X509_free(cert);
    // Frees each certificate of the chain and then the stack itself; the casts are needed because
    // the generic stack functions know nothing of X509.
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
        // Once a provider is loaded explicitly, OpenSSL no longer loads the default one by itself,
        // so without this line the ordinary algorithms would go missing.
        OSSL_PROVIDER* standard = Crypto().OSSL_PROVIDER_load(nullptr, "default");
        ~TProviders()
        {
            if (standard) Crypto().OSSL_PROVIDER_unload(standard);
            if (legacy) Crypto().OSSL_PROVIDER_unload(legacy);
        }
    };
    // A local static is built once, on the first call, even when several threads arrive together.
    static const TProviders providers;
}

// On success the key, the certificate and the chain belong to `out`, whose destructor frees them.
bool ParsePkcs12(const QByteArray& der, const QByteArray& password, TCertificate& out)
{
    // d2i_PKCS12 moves the pointer it is given past what it read, hence a separate variable.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    PKCS12* p12 = Crypto().d2i_PKCS12(nullptr, &p, der.size());
    if (!p12) return false;
    const bool ok = Crypto().PKCS12_parse(p12, password.constData(), &out.key, &out.cert, &out.chain) == 1;
    Crypto().PKCS12_free(p12);
    // A file that opens but lacks the private key or its certificate counts as a failure, since
    // nothing could be signed with it.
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
    // Errors left by earlier calls would otherwise mix with those of this attempt.
    Crypto().ERR_clear_error();
    if (ParsePkcs12(der, pwd.bytes, out)) return;
    Crypto().ERR_clear_error();
    LoadLegacyProvider();
    // The second attempt gets an object of its own, because the first may have left something in
    // `out`.
    TCertificate retry;
    if (ParsePkcs12(der, pwd.bytes, retry)) {
        // Swapping hands whatever `out` still held to `retry`, whose destructor frees it; plain
        // assignment would leak it.
        std::swap(out.key, retry.key);
        std::swap(out.cert, retry.cert);
        std::swap(out.chain, retry.chain);
        return;
    }
    Crypto().ERR_clear_error();
    throw EkxException(QStringLiteral("No se puede abrir el certificado con la contraseña indicada"));
}

namespace {

// Gives an invalid QDateTime when the time is missing or cannot be read, which
// CertificateDatesText then refuses.
QDateTime DateTimeOf(const ASN1_TIME* time)
{
    struct tm parts{};
    if (!time || Crypto().ASN1_TIME_to_tm(time, &parts) != 1) return {};
    // struct tm counts years from 1900 and months from 0: 124 and 2 become March 2024.
    return QDateTime(QDate(parts.tm_year + 1900, parts.tm_mon + 1, parts.tm_mday),
                     QTime(parts.tm_hour, parts.tm_min, parts.tm_sec), Qt::UTC);
}

} // namespace

void CertificateDates(const TCertificate& certificate, QDateTime& notBefore, QDateTime& notAfter)
{
    // The get0 functions return pointers owned by the certificate, so they must not be freed.
    notBefore = DateTimeOf(Crypto().X509_get0_notBefore(certificate.cert));
    notAfter = DateTimeOf(Crypto().X509_get0_notAfter(certificate.cert));
}

} // namespace kxsign

namespace {

QString DateText(const QDateTime& utc)
{
    return utc.toLocalTime().toString(QStringLiteral("dd-MM-yyyy HH:mm"));
}

TDigitalSigner::TValidity ValidityOf(const kxsign::TCertificate& certificate)
{
    TDigitalSigner::TValidity validity;
    kxsign::CertificateDates(certificate, validity.NotBefore, validity.NotAfter);
    return validity;
}

// Loads the certificate and refuses it outside its dates (EkxException).
void LoadValidCertificate(const QString& file, const QString& password, kxsign::TCertificate& certificate)
{
    kxsign::LoadCertificate(file, password, certificate);
    const QString refusal = TDigitalSigner::CertificateDatesText(ValidityOf(certificate), QDateTime::currentDateTimeUtc());
    if (!refusal.isEmpty()) throw EkxException(refusal);
}

} // namespace

QString TDigitalSigner::CertificateDatesText(const TValidity& validity, const QDateTime& now)
{
    const QString dates = QStringLiteral("es válido del %1 al %2.").arg(DateText(validity.NotBefore), DateText(validity.NotAfter));
    // Both limits are inclusive: at exactly NotAfter the certificate is still valid. A date that
    // could not be read is refused as well.
    if (!validity.NotAfter.isValid() || now > validity.NotAfter)
        return QStringLiteral("El certificado digital caducó el %1: ").arg(DateText(validity.NotAfter)) + dates;
    if (!validity.NotBefore.isValid() || now < validity.NotBefore)
        return QStringLiteral("El certificado digital todavía no es válido: ") + dates;
    return {};
}

QString TDigitalSigner::CertificateExpiryWarning(const TValidity& validity, const QDateTime& now)
{
    // A refused certificate gets no warning on top; past this line NotAfter is valid and not
    // before `now`, so the seconds are never negative.
    if (!CertificateDatesText(validity, now).isEmpty()) return {};
    const qint64 seconds = now.secsTo(validity.NotAfter);
    if (seconds > qint64(kExpiryWarningDays) * 86400) return {};
    return QStringLiteral("El certificado digital caduca el %1, dentro de %2 días: renuévelo antes de esa fecha.")
        .arg(DateText(validity.NotAfter))
        .arg(seconds / 86400);
}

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
    // Checked outside the try, so that a stop about the settings keeps its own text instead of
    // being wrapped by RaiseSignError.
    CheckSettings();
    try {
        kxsign::TCertificate certificate;
        LoadValidCertificate(CertificateFile, CertificatePassword, certificate);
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
        kxsign::TCertificate certificate;
        LoadValidCertificate(CertificateFile, CertificatePassword, certificate);
        // SignXmlFile takes the file and password, not the loaded certificate; loading it above
        // serves to refuse a wrong password or an expired certificate before any signing.
        kxsign::SignXmlFile(source, target, CertificateFile, CertificatePassword);
    } catch (const EkxBase& e) {
        RaiseSignError(source, e.Message());
    } catch (const std::exception& e) {
        RaiseSignError(source, QString::fromUtf8(e.what()));
    }
}

bool TDigitalSigner::CanLoadCertificate()
{
    kxsign::TCertificate certificate;
    try {
        kxsign::LoadCertificate(CertificateFile, CertificatePassword, certificate);
    } catch (const EkxBase&) {
        RaiseStop(QStringLiteral("Digital Signer. ") + QStringLiteral("Error Leyendo Certificado"));
    }
    const TValidity validity = ValidityOf(certificate);
    const QDateTime now = QDateTime::currentDateTimeUtc();
    // The date check stands after the try block, so its text is shown as it is and not replaced by
    // the general reading error.
    if (const QString refusal = CertificateDatesText(validity, now); !refusal.isEmpty()) RaiseStop(refusal);
    if (const QString warning = CertificateExpiryWarning(validity, now); !warning.isEmpty()) ShowWarning(warning);
    return true;
}
