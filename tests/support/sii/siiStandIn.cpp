/*
 * Makes short-lived certificates with openssl, runs a Python server on them as a child process,
 * and exchanges data with it through files in one temporary folder. Construction has a fixed
 * order: certificates, process, port, then the environment variables that carry the address and
 * the authority. A non-empty error text is what makes the object not ready. Between tests, Reset
 * clears the logs and sets the plan, and the reading methods load whatever the folder then holds.
 */
#include "support/sii/siiStandIn.h"

#include "support/kxTestCertificate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>

TSIIStandIn& TSIIStandIn::Instance()
{
    // Allocated and not deleted, so no destructor runs at exit; the handler connected in the
    // constructor ends the process instead.
    static TSIIStandIn* instance = new TSIIStandIn;
    return *instance;
}

bool TSIIStandIn::MakeCertificates()
{
    const QString d = m_dir.path() + u'/';
    // A failed command leaves its arguments and output in m_error, which turns Ready() false.
    auto run = [&](const QStringList& args) {
        const TkxToolRun r = KxRunTool(QStringLiteral("openssl"), args);
        if (r.Code != 0) m_error = QStringLiteral("openssl ") + args.join(u' ') + QStringLiteral(": ") + r.Output;
        return r.Code == 0;
    };
    // Self-signed, and valid for three days so that it outlasts the two-day certificates it signs.
    auto authority = [&](const QString& name, const QString& cn) {
        return run({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d + name + ".key", "-out",
                    d + name + ".pem", "-subj", "/CN=" + cn, "-days", "3"});
    };
    // A certificate of the authority: its key, request, extensions and file.
    auto issue = [&](const QString& name, const QString& ca, const QString& subject, const QString& ext, int days) {
        // The extensions go through a file because openssl x509 -req does not copy them from the
        // request by default; it is closed first so that openssl reads it whole. The serial comes
        // from the name: a remainder of 0 gives 2 and one of 99999 gives 100001.
        QFile extFile(d + name + ".ext");
        if (!extFile.open(QIODevice::WriteOnly)) return false;
        extFile.write(ext.toUtf8());
        extFile.close();
        return run({"req", "-newkey", "rsa:2048", "-nodes", "-keyout", d + name + ".key", "-out", d + name + ".csr",
                    "-subj", subject}) &&
               run({"x509", "-req", "-in", d + name + ".csr", "-CA", d + ca + ".pem", "-CAkey", d + ca + ".key",
                    "-set_serial", QString::number(qHash(name) % 100000 + 2), "-days", QString::number(days),
                    "-extfile", d + name + ".ext", "-out", d + name + ".pem"});
    };
    auto pkcs12 = [&](const QString& name) {
        return run({"pkcs12", "-export", "-in", d + name + ".pem", "-inkey", d + name + ".key", "-out", d + name + ".p12",
                    "-passout", "pass:" + Password()});
    };
    const QString client = QStringLiteral("extendedKeyUsage=clientAuth\n");
    // The order matters: issue signs with the authorities' key files, and pkcs12 bundles the pairs
    // that issue wrote. The -1 days put the end of "expired" a day in the past. "untrusted"
    // carries the holder's NIF but the other authority's signature, so a refusal of it comes from
    // the signer and not from the subject.
    return authority("ca", "Autoridad de Prueba") && authority("untrustedca", "Otra Autoridad") &&
           issue("server", "ca", "/CN=127.0.0.1", "subjectAltName=IP:127.0.0.1\nextendedKeyUsage=serverAuth\n", 2) &&
           issue("holder", "ca", "/CN=EMPRESA DE PRUEBA/serialNumber=IDCES-" + HolderNIF(), client, 2) &&
           issue("expired", "ca", "/CN=EMPRESA CADUCADA/serialNumber=IDCES-" + HolderNIF(), client, -1) &&
           issue("other", "ca", "/CN=OTRA EMPRESA/serialNumber=IDCES-" + OtherNIF(), client, 2) &&
           issue("untrusted", "untrustedca", "/CN=EMPRESA DE PRUEBA/serialNumber=IDCES-" + HolderNIF(), client, 2) &&
           pkcs12("holder") && pkcs12("expired") && pkcs12("other") && pkcs12("untrusted");
}

TSIIStandIn::TSIIStandIn()
{
    if (!m_dir.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    if (!MakeCertificates()) return;
    // The application object must exist before the first Instance() call, since it owns the
    // process. Its destroyed signal comes before QObject deletes the children, so the pointer
    // captured below is still valid when the handler runs.
    m_process = new QProcess(QCoreApplication::instance());
    // Closing its input ends the stand-in when the test program ends.
    QObject::connect(QCoreApplication::instance(), &QObject::destroyed, [process = m_process] {
        process->closeWriteChannel();
        // Allows five seconds for an orderly end; after that, deleting the QProcess kills the
        // program.
        process->waitForFinished(5000);
    });
    m_process->setProcessChannelMode(QProcess::SeparateChannels);
    m_process->start(QStringLiteral(KX_SYSTEM_PYTHON),
                     {QStringLiteral(KX_SII_STAND_IN), m_dir.path(), Path("server.pem"), Path("server.key"), CAFile(),
                      QStringLiteral(KX_SII_SCHEMAS)});
    // The first thing the program writes to standard output must be its port on a line of its own,
    // within 30 seconds of starting.
    if (!m_process->waitForStarted(10000) || !m_process->waitForReadyRead(30000)) {
        m_error = QStringLiteral("the stand-in did not start: ") + QString::fromUtf8(m_process->readAllStandardError());
        return;
    }
    // Text that is no number converts to 0, so it fails the same check as a port of 0.
    m_port = m_process->readLine().trimmed().toInt();
    if (m_port <= 0) m_error = QStringLiteral("the stand-in gave no port");
    qputenv("KX_SII_HOST", Url().toUtf8());
    qputenv("KX_SII_HOST_PRUEBAS", Url().toUtf8());
    qputenv("KX_SII_CA_FILE", CAFile().toUtf8());
    qputenv("KX_VNIF_URL", (Url() + QStringLiteral("/wlpl/BURT-JDIT/ws/VNifV2SOAP")).toUtf8());
    qputenv("KX_VIES_URL", (Url() + QStringLiteral("/taxation_customs/vies/services/checkVatService")).toUtf8());
}

void TSIIStandIn::Reset(const QString& planJson)
{
    // The server keeps running with its port and certificates; only the files of the exchange go.
    // Without a plan text, no plan file is left from an earlier test.
    QDir(Path(QStringLiteral("requests"))).removeRecursively();
    QFile::remove(Path(QStringLiteral("requests.jsonl")));
    QFile::remove(Path(QStringLiteral("invalid.txt")));
    QFile::remove(Path(QStringLiteral("plan.json")));
    if (!planJson.isEmpty()) {
        QFile plan(Path(QStringLiteral("plan.json")));
        if (plan.open(QIODevice::WriteOnly)) plan.write(planJson.toUtf8());
    }
}

QList<QByteArray> TSIIStandIn::Requests() const
{
    QList<QByteArray> out;
    const QDir dir(Path(QStringLiteral("requests")));
    // Sorted by name, so the list is in order of arrival only while the file names sort that way.
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile f(dir.filePath(name));
        if (f.open(QIODevice::ReadOnly)) out.append(f.readAll());
    }
    return out;
}

QList<QJsonObject> TSIIStandIn::RequestInfo() const
{
    QList<QJsonObject> out;
    QFile f(Path(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) return out;
    // The split leaves an empty piece after the last newline, hence the test: two lines give three
    // pieces and two objects. A line that does not parse still adds an empty object, which keeps
    // the count.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) out.append(QJsonDocument::fromJson(line).object());
    return out;
}

QString TSIIStandIn::Invalid() const
{
    QFile f(Path(QStringLiteral("invalid.txt")));
    // Reset deletes this file, and a file that is absent reads as empty text.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}
