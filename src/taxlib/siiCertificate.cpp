/*
 * Turns a PKCS#12 container into the Qt certificate, key and chain of one holder. Both loaders
 * copy the password into a byte buffer, wipe the caller's text, let OpenSSL parse into a Parsed,
 * wipe the buffer before anything is raised, and hand the result to Build. They differ in
 * strictness: a named file is accepted even when expired, with a warning, while the store search
 * skips expired certificates and wants exactly one match.
 */
#include "taxlib/siiCertificate.h"

#include "framework/data/kxExceptions.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLocale>
#include <memory>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

namespace taxlib {

namespace {

const QString kFilePrefix = QStringLiteral("CERTIFICATE ERROR (CAPICOM.DLL) - %1\r");
const QString kStorePrefix = QStringLiteral("CERTIFICATE ERROR (CAPICOM.DLL)\r");

// Owns what PKCS12_parse hands out and frees it on every way out, exceptions included; the OpenSSL
// free functions accept null. A copy would free the same objects twice, so it is passed by
// reference or held in a unique_ptr.
struct Parsed {
    X509* cert = nullptr;
    EVP_PKEY* key = nullptr;
    STACK_OF(X509)* chain = nullptr;
    ~Parsed()
    {
        X509_free(cert);
        EVP_PKEY_free(key);
        sk_X509_pop_free(chain, X509_free);
    }
};

QString OpenSslError()
{
    // Takes the earliest error of this thread's queue and drops the rest, so that a later failure
    // doesn't report a stale reason.
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    if (!code) return QStringLiteral("error desconocido");
    char buffer[256];
    ERR_error_string_n(code, buffer, sizeof buffer);
    return QString::fromLatin1(buffer);
}

QSslCertificate ToQt(X509* cert)
{
    // With a null pointer passed in, i2d_X509 allocates the buffer itself, so it has to go back
    // through OPENSSL_free. QByteArray has copied the bytes by then.
    unsigned char* der = nullptr;
    const int size = i2d_X509(cert, &der);
    if (size <= 0) return QSslCertificate();
    QSslCertificate out(QByteArray(reinterpret_cast<const char*>(der), size), QSsl::Der);
    OPENSSL_free(der);
    return out;
}

// The key goes to Qt as PEM through a memory buffer, wiped afterwards.
QSslKey ToQt(EVP_PKEY* key)
{
    std::unique_ptr<BIO, decltype(&BIO_free)> bio(BIO_new(BIO_s_mem()), &BIO_free);
    if (!bio || !PEM_write_bio_PrivateKey(bio.get(), key, nullptr, nullptr, 0, nullptr, nullptr)) return {};
    char* data = nullptr;
    // This gives a pointer into the BIO's own memory, not a copy. It has to be cleansed while the
    // BIO still exists, apart from the copy in pem.
    const long size = BIO_get_mem_data(bio.get(), &data);
    QByteArray pem(data, static_cast<qsizetype>(size));
    OPENSSL_cleanse(data, static_cast<size_t>(size));
    // Qt must be told the algorithm along with the PEM; a key that isn't EC is declared as RSA.
    const QSsl::KeyAlgorithm algorithm = EVP_PKEY_base_id(key) == EVP_PKEY_EC ? QSsl::Ec : QSsl::Rsa;
    QSslKey out(pem, algorithm, QSsl::Pem, QSsl::PrivateKey);
    OPENSSL_cleanse(pem.data(), static_cast<size_t>(pem.size()));
    return out;
}

// Parses a PKCS#12 file in memory; false with the reason when it cannot.
bool ParsePkcs12(const QString& file, const QByteArray& password, Parsed& out, QString& reason)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) {
        reason = f.errorString();
        return false;
    }
    const QByteArray der = f.readAll();
    // d2i_PKCS12 moves the pointer it is given, hence a separate variable over der's bytes.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.constData());
    std::unique_ptr<PKCS12, decltype(&PKCS12_free)> p12(d2i_PKCS12(nullptr, &p, der.size()), &PKCS12_free);
    if (!p12) {
        reason = OpenSslError();
        return false;
    }
    // A container that opens but lacks the certificate or the key counts as a failure. OpenSSL may
    // have queued no error then, and the reason reads "error desconocido".
    if (!PKCS12_parse(p12.get(), password.constData(), &out.key, &out.cert, &out.chain) || !out.cert || !out.key) {
        reason = OpenSslError();
        return false;
    }
    return true;
}

TSIIClientCertificate Build(Parsed& parsed, const QString& file)
{
    TSIIClientCertificate out;
    out.Certificate = ToQt(parsed.cert);
    out.Key = ToQt(parsed.key);
    // The stack may be null when the file carries no chain. Its certificates still belong to
    // parsed; ToQt only copies them.
    for (int i = 0; parsed.chain && i < sk_X509_num(parsed.chain); ++i)
        out.Chain.append(ToQt(sk_X509_value(parsed.chain, i)));
    const QDateTime until = out.Certificate.expiryDate().toLocalTime();
    if (QDateTime::currentDateTime() > until) {
        // An expiry at exactly midnight local time is shown as a date alone, any other with its
        // time.
        const QString when = until.time() == QTime(0, 0) ? until.toString(QStringLiteral("dd/MM/yyyy"))
                                                         : until.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        out.Warning = QStringLiteral("Certificado Caducado: ") + file + QStringLiteral(". Fecha Expiración: ") + when;
    }
    return out;
}

bool Expired(X509* cert)
{
    // A negative result means that the end of validity is not later than now.
    return X509_cmp_current_time(X509_get0_notAfter(cert)) < 0;
}

// Client authentication allowed: no extended key usage, or one naming it.
bool ClientAuthentication(X509* cert)
{
    // A certificate whose extended key usage lists only other purposes, such as server
    // authentication, is refused.
    const uint32_t flags = X509_get_extension_flags(cert);
    if (!(flags & EXFLAG_XKUSAGE)) return true;
    return (X509_get_extended_key_usage(cert) & XKU_SSL_CLIENT) != 0;
}

bool NamesNif(X509* cert, const QString& nif)
{
    if (nif.isEmpty()) return false;
    const X509_NAME* subject = X509_get_subject_name(cert);
    for (int nid : {NID_serialNumber, NID_organizationIdentifier}) {
        int pos = -1;
        // A subject may hold the same attribute several times, so the search resumes from the last
        // position until it turns negative.
        while ((pos = X509_NAME_get_index_by_NID(subject, nid, pos)) >= 0) {
            const ASN1_STRING* data = X509_NAME_ENTRY_get_data(X509_NAME_get_entry(subject, pos));
            unsigned char* utf8 = nullptr;
            const int size = ASN1_STRING_to_UTF8(&utf8, data);
            if (size < 0) continue;
            QString value = QString::fromUtf8(reinterpret_cast<const char*>(utf8), size).trimmed();
            OPENSSL_free(utf8);
            // Both prefixes are six characters long, which mid(6) relies on. What remains must
            // equal the NIF as a whole, ignoring case; containing it isn't enough.
            for (const char* prefix : {"IDCES-", "VATES-"})
                if (value.startsWith(QLatin1String(prefix), Qt::CaseInsensitive)) value = value.mid(6);
            if (value.compare(nif, Qt::CaseInsensitive) == 0) return true;
        }
    }
    return false;
}

} // namespace

void WipeText(QString& text)
{
    if (text.isEmpty()) return;
    // Separates the text from any QString sharing its characters, so the wipe touches this one's
    // buffer only. OPENSSL_cleanse is used since a compiler may drop a plain fill before a
    // release.
    text.detach();
    OPENSSL_cleanse(text.data(), static_cast<size_t>(text.size()) * sizeof(QChar));
    text.clear();
}

TSIIClientCertificate LoadCertificateFromFile(const QString& file, QString& password)
{
    QByteArray secret = password.toUtf8();
    WipeText(password);
    Parsed parsed;
    QString reason;
    // The outcome is kept rather than raised at once, so that the buffer is wiped on failure too.
    const bool ok = ParsePkcs12(file, secret, parsed, reason);
    OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    if (!ok) throw EkxException(kFilePrefix.arg(file) + QStringLiteral("Loading Certificate: ") + reason);
    return Build(parsed, file);
}

TSIIClientCertificate LoadCertificateFromStore(const QString& folder, const QString& nif, QString& password)
{
    QByteArray secret = password.toUtf8();
    WipeText(password);
    QString found;
    std::unique_ptr<Parsed> match;
    int matches = 0;
    const QDir dir(folder);
    // An empty folder name must give an empty list here, because QDir would read it as the current
    // directory.
    const QStringList files =
        folder.isEmpty() ? QStringList()
                         : dir.entryList({QStringLiteral("*.p12"), QStringLiteral("*.pfx")}, QDir::Files, QDir::Name);
    for (const QString& name : files) {
        auto parsed = std::make_unique<Parsed>();
        QString reason;
        const QString path = dir.filePath(name);
        // A file that opens neither with the password nor without one is passed over silently, so
        // one foreign or damaged file doesn't stop the search.
        if (!ParsePkcs12(path, secret, *parsed, reason) && !ParsePkcs12(path, QByteArray(), *parsed, reason)) continue;
        if (!NamesNif(parsed->cert, nif) || Expired(parsed->cert) || !ClientAuthentication(parsed->cert)) continue;
        // Files are counted, not distinct certificates: the same certificate saved under two names
        // makes two matches and raises. The loop runs to the end for that reason, and match is
        // used only when the count is 1.
        ++matches;
        found = path;
        match = std::move(parsed);
    }
    OPENSSL_cleanse(secret.data(), static_cast<size_t>(secret.size()));
    if (matches == 0)
        throw EkxException(kStorePrefix + QStringLiteral("No hay ningún certificado vigente del NIF ") + nif);
    if (matches > 1)
        throw EkxException(kStorePrefix + QStringLiteral("Hay más de un certificado vigente del NIF ") + nif);
    return Build(*match, found);
}

QString CertificateStoreFolder()
{
    // Read again on each call, so a changed setting holds from the next load. Without it
    // LoadCertificateFromStore finds no file and raises that there is no certificate.
    return qEnvironmentVariable("KX_SII_CERTIFICATE_STORE");
}

} // namespace taxlib
