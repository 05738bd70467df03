// The tax agency's stand-in for the library's tests (tools/sii_stand_in.py):
// an HTTPS server on 127.0.0.1 with an authority, a server certificate
// and the holders' client certificates made by openssl when it starts;
// the library reaches it through KX_SII_HOST, KX_SII_HOST_PRUEBAS and
// trusts its authority through KX_SII_CA_FILE. One per test program.
#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QTemporaryDir>

class TSIIStandIn {
public:
    static TSIIStandIn& Instance();

    bool Ready() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }
    QString Url() const { return QStringLiteral("https://127.0.0.1:%1").arg(m_port); }

    // The holder's NIF and the PKCS#12 files (password Password()): the
    // holder's, one expired yesterday, another holder's, and one signed by an
    // authority the stand-in does not trust.
    static QString HolderNIF() { return QStringLiteral("12345678Z"); }
    static QString OtherNIF() { return QStringLiteral("87654321X"); }
    static QString Password() { return QStringLiteral("Clave-Prueba-1"); }
    QString HolderP12() const { return Path(QStringLiteral("holder.p12")); }
    QString ExpiredP12() const { return Path(QStringLiteral("expired.p12")); }
    QString OtherP12() const { return Path(QStringLiteral("other.p12")); }
    QString UntrustedP12() const { return Path(QStringLiteral("untrusted.p12")); }
    QString CAFile() const { return Path(QStringLiteral("ca.pem")); }

    // The answers of the next requests (a JSON array of steps, see the
    // tool) and the forgetting of the requests received so far.
    void Reset(const QString& planJson = QString());
    // The bodies received since the last Reset, in order.
    QList<QByteArray> Requests() const;
    // What each request's connection presented and asked: subject, path, SOAPAction.
    QList<QJsonObject> RequestInfo() const;
    // The schema errors of the requests since the last Reset (empty: all valid).
    QString Invalid() const;

private:
    TSIIStandIn();
    QString Path(const QString& name) const { return m_dir.filePath(name); }
    bool MakeCertificates();

    QTemporaryDir m_dir;
    QString m_error;
    int m_port = 0;
    class QProcess* m_process = nullptr;
};
