/*
 * Sends one SOAP request over HTTPS and brings back the answer's bytes, or its parsed body when
 * called through Send. The request first passes through the BeforeExecute hook, where the payments
 * and collections base adds a namespace, is copied to DebugPath if that is set, and is then posted
 * with the certificate found by file or by holder. The wait runs in a local event loop, so an
 * application object must exist. URL, the holder's fields and the password are read during the
 * call and must be set before it. The log is separate state, opened only by SetActiveLog.
 */
#include "taxlib/siiWebService.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "taxlib/siiSoap.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSaveFile>
#include <QSslConfiguration>
#include <QTimer>

#include <dlfcn.h>

namespace taxlib {

QString SIIHost(bool pruebas)
{
    const QString env = qEnvironmentVariable(pruebas ? "KX_SII_HOST_PRUEBAS" : "KX_SII_HOST");
    if (!env.isEmpty()) return env;
    return pruebas ? QStringLiteral("https://prewww1.aeat.es") : QStringLiteral("https://www1.agenciatributaria.gob.es");
}

QString SIITrustFile()
{
    return qEnvironmentVariable("KX_SII_CA_FILE");
}

QString CommunicationError(const QString& detail)
{
    return QStringLiteral("ERROR DE COMUNICACIÓN CON EL SISTEMA SII (AEAT).\r\rDetalle error:\r") + detail;
}

namespace {

// Writes a copy readable by its owner only, in a folder only its owner enters.
void WriteCopy(const QString& folder, const QString& name, const QByteArray& bytes)
{
    if (folder.isEmpty()) return;
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        throw EkxException(QStringLiteral("No se puede crear la carpeta \"%1\"").arg(folder));
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The bytes go to a temporary file that takes the old copy's place only in commit(), so a
    // failed write leaves the previous copy whole. commit() also reports an earlier failed write,
    // so write() needs no check of its own.
    QSaveFile file(dir.filePath(name));
    if (!file.open(QIODevice::WriteOnly))
        throw EkxException(QStringLiteral("No se puede crear el fichero \"%1\": %2").arg(file.fileName(), file.errorString()));
    file.setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    file.write(bytes);
    if (!file.commit())
        throw EkxException(QStringLiteral("No se puede escribir el fichero \"%1\": %2").arg(file.fileName(), file.errorString()));
}

} // namespace

TSIIWebServiceBase::TSIIWebServiceBase() = default;

TSIIWebServiceBase::~TSIIWebServiceBase()
{
    WipeText(ContrasenyaCertificado);
    // An error of the log's close is of no use to anyone now.
    if (m_logFile.isOpen()) m_logFile.close();
}

QString TSIIWebServiceBase::LogFileName()
{
    // The file this code was loaded from: the library, wherever the process runs.
    Dl_info info{};
    // dladdr gives the path of the binary that holds this very function: for
    // /opt/app/lib/libveltrix.so the log is /opt/app/lib/Veltrix.log. When it finds none, the
    // folder of the running program is used.
    const QString module = dladdr(reinterpret_cast<const void*>(&TSIIWebServiceBase::LogFileName), &info) && info.dli_fname
                               ? QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath()
                               : QCoreApplication::applicationDirPath();
    return module + QStringLiteral("/Veltrix.log");
}

void TSIIWebServiceBase::SetActiveLog(bool value)
{
    if (value == m_activeLog) return;
    if (m_logFile.isOpen()) {
        m_logFile.close();
        if (m_logFile.error() != QFileDevice::NoError)
            throw EkxException(QStringLiteral("No se puede cerrar el fichero \"%1\": %2").arg(m_logFile.fileName(), m_logFile.errorString()));
    }
    m_activeLog = value;
    if (!value) return;
    m_logFile.setFileName(LogFileName());
    if (!m_logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        // Back to off, or the next SetActiveLog(true) would return at the equality test above
        // without trying to open the file again.
        m_activeLog = false;
        throw EkxException(QStringLiteral("No se puede abrir el fichero \"%1\": %2").arg(m_logFile.fileName(), m_logFile.errorString()));
    }
}

void TSIIWebServiceBase::Log(const QString& text)
{
    if (!m_activeLog) return;
    const QByteArray line = (FormatDateTime(QString(), QDateTime::currentDateTime()) + QStringLiteral("; ") + text).toUtf8() + '\n';
    if (m_logFile.write(line) != line.size() || !m_logFile.flush())
        throw EkxException(QStringLiteral("No se puede escribir el fichero \"%1\": %2").arg(m_logFile.fileName(), m_logFile.errorString()));
}

void TSIIWebServiceBase::SetDebugPathAsAsked()
{
    DebugPath = qEnvironmentVariable("KX_SII_COPIES");
}

TSIIClientCertificate TSIIWebServiceBase::LoadCertificate()
{
    // The password is wiped by the loader: keep a copy for the next post of the call.
    QString password = ContrasenyaCertificado;
    if (!FicheroCertificado.isEmpty()) return LoadCertificateFromFile(FicheroCertificado, password);
    return LoadCertificateFromStore(CertificateStoreFolder(), TitularNIF, password);
}

QByteArray TSIIWebServiceBase::Call(const QByteArray& request, bool withCertificate)
{
    const QByteArray sent = BeforeExecute(request);
    WriteCopy(DebugPath, QStringLiteral("SII_Enviado.xml"), sent);

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    if (withCertificate) {
        const TSIIClientCertificate certificate = LoadCertificate();
        // Kept before the post, so the caller can still read the warning when the post itself
        // fails.
        CertificateWarning = certificate.Warning;
        ssl.setLocalCertificate(certificate.Certificate);
        ssl.setPrivateKey(certificate.Key);
        if (!certificate.Chain.isEmpty()) {
            // Qt expects the holder's own certificate first in the chain, followed by its issuers.
            QList<QSslCertificate> chain{certificate.Certificate};
            chain.append(certificate.Chain);
            ssl.setLocalCertificateChain(chain);
        }
    }
    const QString trust = SIITrustFile();
    if (!trust.isEmpty()) {
        QList<QSslCertificate> cas = ssl.caCertificates();
        cas.append(QSslCertificate::fromPath(trust, QSsl::Pem));
        ssl.setCaCertificates(cas);
    }

    QNetworkRequest http{QUrl(URL)};
    http.setSslConfiguration(ssl);
    http.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("text/xml; charset=utf-8"));
    http.setRawHeader("SOAPAction", "\"\"");
    // A timed-out transfer is aborted, which also emits finished() and so ends the loop below with
    // an error.
    http.setTransferTimeout(TimeoutMs);
    http.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);

    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.post(http, sent);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    // Guarded because a reply already finished has sent its signal, and the loop would then wait
    // with nothing to end it. User input is held back meanwhile, but timers and other events of
    // this thread still run.
    if (!reply->isFinished()) loop.exec(QEventLoop::ExcludeUserInputEvents);
    const QByteArray answer = reply->readAll();
    const QNetworkReply::NetworkError error = reply->error();
    const QString errorText = reply->errorString();
    reply->deleteLater();
    // A SOAP fault comes with an HTTP error and an envelope: its text is the detail.
    if (error != QNetworkReply::NoError && !answer.contains("Fault")) throw EkxException(errorText);
    WriteCopy(DebugPath, QStringLiteral("SII_Recibido.xml"), answer);
    return answer;
}

std::unique_ptr<TXmlNode> TSIIWebServiceBase::Send(const QByteArray& request)
{
    // A fault is a communication error.
    return WithCommunicationError([&] { return ReadSoapBody(Call(request)); });
}

QByteArray RepairNamespace(const QByteArray& request, const QString& tipo)
{
    // Only the plain start tag matches: with Tipo "Pago", a Pago tag that has a prefix or
    // attributes, and its end tag, stay as they are.
    const QByteArray bare = "<" + tipo.toLatin1() + ">";
    const QByteArray repaired = "<" + tipo.toLatin1() + " xmlns=\"" + kNsSii.toLatin1() + "\">";
    QByteArray out;
    out.reserve(request.size() + 256);
    QList<QByteArray> lines = request.split('\n');
    // A final line feed leaves an empty last piece after the split. Dropping it keeps an extra
    // blank line out of the result, so the output is the same with or without that line feed.
    if (!lines.isEmpty() && lines.back().isEmpty()) lines.removeLast();
    for (QByteArray line : lines) {
        // Lines that came with CR LF would otherwise go out with two carriage returns.
        if (line.endsWith('\r')) line.chop(1);
        out += line.replace(bare, repaired);
        out += "\r\n";
    }
    return out;
}

QByteArray TSIIWebServiceBaseCobrosPagos::BeforeExecute(const QByteArray& request)
{
    return RepairNamespace(request, Tipo);
}

} // namespace taxlib
