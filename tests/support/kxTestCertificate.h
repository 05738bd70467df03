// A certificate that openssl makes for a test, and the running of the
// system's tools (openssl, xmlsec1, pdfsig, pdftotext) that tests check
// their output with.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// What a tool said: its exit code (-1 when it did not end normally) and
// its output, standard output and errors together.
struct TkxToolRun {
    int Code = -1;
    QString Output;
};
// Runs a program with an argument list (no shell), waiting at most a minute.
TkxToolRun KxRunTool(const QString& program, const QStringList& args);

// A small PDF of one page ("Hola") with a classic cross-reference table,
// as the signing tests sign it.
QByteArray KxMinimalPdf();

// A self-signed certificate of commonName, valid a year (no expiry warning), in a temporary
// folder that lives as long as the object: the key (key.pem), the
// certificate (cert.pem), and both in PKCS#12 under the password, in the
// current format (cert.p12) and in the older one (legacy.p12).
class TkxTestCertificate {
public:
    explicit TkxTestCertificate(const QString& password, const QString& commonName = QStringLiteral("Empresa de Prueba"));
    TkxTestCertificate(const TkxTestCertificate&) = delete;
    TkxTestCertificate& operator=(const TkxTestCertificate&) = delete;

    // Whether openssl made every file.
    bool Ready() const { return m_ready; }
    const QString& Password() const { return m_password; }
    QString P12() const { return m_dir.filePath(QStringLiteral("cert.p12")); }
    QString LegacyP12() const { return m_dir.filePath(QStringLiteral("legacy.p12")); }
    QString Pem() const { return m_dir.filePath(QStringLiteral("cert.pem")); }
    // The folder of the files, where a test may make more certificates of
    // the same key (key.pem).
    QString Folder() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QString m_password;
    bool m_ready = false;
};
