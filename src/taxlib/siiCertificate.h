// The holder's client certificate: read from a PKCS#12 file with its
// password, or picked by the holder's NIF from the certificate store (a
// folder of PKCS#12 files). Parsed in memory only: the key is never written
// anywhere, and the password is wiped once used.
#pragma once

#include <QList>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>

namespace taxlib {

struct TSIIClientCertificate {
    QSslCertificate Certificate;
    QSslKey Key;
    // The chain the file carries besides the certificate.
    QList<QSslCertificate> Chain;
    // "Certificado Caducado: <file>. Fecha Expiración: <date time>" when the
    // certificate has expired; it is still used, and the caller shows it.
    QString Warning;
};

// Raises "CERTIFICATE ERROR (CAPICOM.DLL) - <file>\r" + "Loading
// Certificate: " + the reason when the file cannot be read or the password
// is wrong. The password is wiped before returning.
TSIIClientCertificate LoadCertificateFromFile(const QString& file, QString& password);

// The one unexpired certificate of the store's PKCS#12 files (each read
// with the password given, or none) whose subject names the NIF exactly in
// its serialNumber or organizationIdentifier (with or without a "IDCES-" or
// "VATES-" prefix) and which may authenticate a client. Raises
// "CERTIFICATE ERROR (CAPICOM.DLL)\r" + the reason when none or several match.
TSIIClientCertificate LoadCertificateFromStore(const QString& folder, const QString& nif, QString& password);

// The store folder: the environment's KX_SII_CERTIFICATE_STORE, which the
// program sets from the company parameters; empty when not set.
QString CertificateStoreFolder();

// Overwrites the text's characters before it is released.
void WipeText(QString& text);

} // namespace taxlib
