/*
 * Runs a throwaway MariaDB server and a Python web service stub for the tests, both on the
 * loopback address and sharing one server certificate. Instance starts them once per program:
 * certificates first, then the database, its user and table, and last the stub, which needs the
 * certificate files. The first step that fails leaves its text in m_error and ends Start. Tests
 * then reach the database through the command line client, and exchange requests and answers with
 * the stub through files in the common temporary folder.
 */
#include "support/kxTestVumo.h"

#include "support/kxTestCertificate.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

struct TkxTestVumoService::Private {
    // The database's socket lies in this folder, and Linux limits a socket path to about 108
    // bytes. A temporary path of 60 characters still fits: 15 more for the folder and 5 for
    // "/sock" make 80. Longer ones fall back to /tmp.
    QTemporaryDir Dir{QDir::tempPath().size() > 60 ? QStringLiteral("/tmp/kx-vumo-XXXXXX")
                                                     : QDir::tempPath() + QStringLiteral("/kx-vumo-XXXXXX")};
    QProcess Database;
    QProcess Web;
    QString File(const QString& name) const { return Dir.filePath(name); }
};

namespace {

// The servers die with the test program, whatever ends it.
void DieWithParent(QProcess& p)
{
    // The modifier runs in the child between fork and exec, and the setting survives the exec. It
    // has to be installed before start() to have an effect.
    p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

bool Openssl(const QStringList& args, QString& error)
{
    // error is written only on failure, so a chain of calls that stops at the first failure keeps
    // that call's message.
    const TkxToolRun run = KxRunTool(QStringLiteral("openssl"), args);
    if (run.Code != 0) error = QStringLiteral("openssl ") + args.join(u' ') + QStringLiteral(": ") + run.Output;
    return run.Code == 0;
}

} // namespace

TkxTestVumoService& TkxTestVumoService::Instance()
{
    // The static's initializer runs once, so a failed Start is not tried again and later callers
    // see the same m_error. The object is never deleted; the post routine stops the servers
    // instead, and by then Instance only returns the existing object.
    static TkxTestVumoService* service = [] {
        auto* s = new TkxTestVumoService;
        s->Start();
        // Stopped while the application object goes, after the tests.
        qAddPostRoutine([] { Instance().Stop(); });
        return s;
    }();
    return *service;
}

TkxTestVumoService::TkxTestVumoService() : d(new Private) {}

int TkxTestVumoService::FreePort()
{
    // Binding to port 0 makes the kernel choose a free port, which getsockname then reads back.
    // The socket is closed so that the server can bind the port itself. The result is 0 when
    // either call fails.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    socklen_t len = sizeof a;
    int port = 0;
    if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    ::close(s);
    return port;
}

QString TkxTestVumoService::CAFile() const { return d->File(QStringLiteral("ca.pem")); }

QString TkxTestVumoService::UntrustedCAFile() const { return d->File(QStringLiteral("other-ca.pem")); }

QString TkxTestVumoService::WebAddress() const
{
    return QStringLiteral("https://127.0.0.1:%1/webservice/soapserver.php").arg(m_webPort);
}

void TkxTestVumoService::Start()
{
    if (!d->Dir.isValid()) {
        m_error = QStringLiteral("No temporary folder");
        return;
    }
    // MariaDB refuses to run as root unless told so by --user=root, which both the installer and
    // the server get below.
    const bool root = ::geteuid() == 0;
    // The authority, a server certificate for the loopback address, and an
    // authority that signed nothing.
    QFile ext(d->File(QStringLiteral("server.ext")));
    ext.open(QIODevice::WriteOnly);
    // WebAddress names the host by its number, so the certificate needs an IP entry; a DNS name
    // alone would not match 127.0.0.1.
    ext.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\nextendedKeyUsage=serverAuth\n"
              "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    ext.close();
    const QString ca = CAFile(), caKey = d->File(QStringLiteral("ca-key.pem"));
    const QString cert = d->File(QStringLiteral("server.pem")), key = d->File(QStringLiteral("server-key.pem"));
    const QString csr = d->File(QStringLiteral("server.csr"));
    // The order matters: the last call signs the request made by the third with the authority made
    // by the first. The || chain stops at the first failure, with m_error already filled.
    if (!Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey, "-out", ca, "-subj", "/CN=Vumo Pruebas CA",
                  "-days", "3"},
                 m_error) ||
        !Openssl({"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", d->File(QStringLiteral("other-ca-key.pem")), "-out",
                  UntrustedCAFile(), "-subj", "/CN=Otra CA", "-days", "3"},
                 m_error) ||
        !Openssl({"req", "-new", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", csr, "-subj", "/CN=127.0.0.1"}, m_error) ||
        !Openssl({"x509", "-req", "-in", csr, "-CA", ca, "-CAkey", caKey, "-CAcreateserial", "-out", cert, "-days", "3", "-extfile",
                  ext.fileName()},
                 m_error))
        return;

    // The database server.
    const QString data = d->File(QStringLiteral("data"));
    // Its temporary tables in a folder of its own: two servers starting at
    // once in /tmp took each other's.
    const QString tmp = d->File(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    // The client accepts --no-defaults only as the first argument, as do the server programs; it
    // keeps the machine's own configuration out. The "normal" method gives root an empty password
    // instead of tying it to the system user, so the later "-uroot" calls work for whoever runs
    // the tests.
    QStringList install{"--no-defaults", "--datadir=" + data, "--tmpdir=" + tmp, "--auth-root-authentication-method=normal",
                        "--skip-test-db", "--skip-name-resolve"};
    if (root) install << QStringLiteral("--user=root");
    const TkxToolRun installed = KxRunTool(QStringLiteral("mariadb-install-db"), install);
    if (installed.Code != 0) {
        m_error = QStringLiteral("mariadb-install-db: ") + installed.Output;
        return;
    }
    m_dbPort = FreePort();
    QStringList args{"--no-defaults",
                     "--datadir=" + data,
                     "--tmpdir=" + tmp,
                     "--socket=" + d->File(QStringLiteral("sock")),
                     QStringLiteral("--port=%1").arg(m_dbPort),
                     "--bind-address=127.0.0.1",
                     "--pid-file=" + d->File(QStringLiteral("mariadb.pid")),
                     "--log-error=" + d->File(QStringLiteral("mariadb.log")),
                     "--skip-log-bin",
                     "--skip-name-resolve",
                     "--innodb-buffer-pool-size=16M",
                     "--ssl-ca=" + ca,
                     "--ssl-cert=" + cert,
                     "--ssl-key=" + key};
    if (root) args << QStringLiteral("--user=root");
    DieWithParent(d->Database);
    d->Database.setProgram(QStringLiteral("/usr/sbin/mariadbd"));
    d->Database.setArguments(args);
    d->Database.setProcessChannelMode(QProcess::MergedChannels);
    d->Database.start();
    bool up = false;
    // Readiness is tested with a real query over the socket, since a running process may not
    // accept connections yet. The loop pauses 200 ms between tries and ends after 60 seconds, or
    // at once when the server process has exited.
    for (QDeadlineTimer t(60000); !t.hasExpired() && d->Database.state() != QProcess::NotRunning; QThread::msleep(200)) {
        if (KxRunTool(QStringLiteral("mariadb"), {"--no-defaults", "-uroot", "--socket=" + d->File(QStringLiteral("sock")), "-e",
                                                  "SELECT 1"})
                .Code == 0) {
            up = true;
            break;
        }
    }
    if (!up) {
        QFile log(d->File(QStringLiteral("mariadb.log")));
        log.open(QIODevice::ReadOnly);
        // Only the last 2000 bytes of the log are kept, where the reason for a failed start is
        // usually found.
        m_error = QStringLiteral("mariadbd did not start: ") + QString::fromUtf8(log.readAll().right(2000));
        return;
    }
    // The service's database, its user (TLS only) and its order table.
    const QString setup =
        QStringLiteral("CREATE DATABASE vumo CHARACTER SET utf8mb4; "
                       "CREATE USER '%1'@'127.0.0.1' IDENTIFIED BY '%2' REQUIRE SSL; "
                       "GRANT SELECT, UPDATE ON vumo.* TO '%1'@'127.0.0.1'; "
                       "CREATE TABLE vumo.PEDCLICA (CAN VARCHAR(2) NOT NULL, EJE DOUBLE NOT NULL, NUMPED INT NOT NULL, "
                       "ESTADO INT, SITUACION LONGTEXT, TS DATETIME, PRIMARY KEY (CAN, EJE, NUMPED));")
            .arg(User(), Password());
    const TkxToolRun created =
        KxRunTool(QStringLiteral("mariadb"), {"--no-defaults", "-uroot", "--socket=" + d->File(QStringLiteral("sock")), "-e", setup});
    if (created.Code != 0) {
        m_error = QStringLiteral("database set-up: ") + created.Output;
        return;
    }

    // The web service's stub.
    DieWithParent(d->Web);
    d->Web.setProgram(QStringLiteral(KX_SYSTEM_PYTHON));
    d->Web.setArguments({QStringLiteral(KX_VUMO_WS_STUB), d->Dir.path(), cert, key, User(), Password()});
    d->Web.setProcessChannelMode(QProcess::SeparateChannels);
    d->Web.start();
    if (d->Web.waitForReadyRead(15000)) m_webPort = d->Web.readLine().trimmed().toInt();
    if (m_webPort == 0) m_error = QStringLiteral("web service stub did not start: ") + QString::fromUtf8(d->Web.readAllStandardError());
}

void TkxTestVumoService::Stop()
{
    // The state checks let Stop run after a Start that failed halfway: a process that was never
    // started is skipped. The wait after kill() lets the process end before its files go.
    if (d->Web.state() != QProcess::NotRunning) {
        d->Web.closeWriteChannel();
        if (!d->Web.waitForFinished(5000)) d->Web.kill();
        d->Web.waitForFinished(5000);
    }
    if (d->Database.state() != QProcess::NotRunning) {
        // terminate() lets the database shut down in order; it gets 20 seconds before it is
        // killed.
        d->Database.terminate();
        if (!d->Database.waitForFinished(20000)) d->Database.kill();
        d->Database.waitForFinished(5000);
    }
    // Removed last, because the data files, socket and certificates of both servers lie in it.
    d->Dir.remove();
}

QString TkxTestVumoService::Sql(const QString& sql) const
{
    // -N leaves out the column names and -B gives plain tab-separated lines. A failed statement
    // returns an empty text, the same as a query without rows.
    const TkxToolRun run = KxRunTool(QStringLiteral("mariadb"), {"--no-defaults", "-uroot", "--socket=" + d->File(QStringLiteral("sock")),
                                                                 "-N", "-B", "vumo", "-e", sql});
    return run.Code == 0 ? run.Output : QString();
}

void TkxTestVumoService::ResetPedidos(const QStringList& rows) const
{
    // Each row reads CAN|EJE|NUMPED|ESTADO|SITUACION: "A|2026|15|1|Listo" becomes VALUES ('A',
    // 2026, 15, 1, 'Listo', ...). ESTADO is not quoted, so NULL can be given for it; a missing
    // fifth field stores an empty SITUACION. No rows just empties the table.
    QString sql = QStringLiteral("DELETE FROM PEDCLICA;");
    for (const QString& row : rows) {
        const QStringList f = row.split(u'|');
        sql += QStringLiteral(" INSERT INTO PEDCLICA (CAN, EJE, NUMPED, ESTADO, SITUACION, TS) VALUES ('%1', %2, %3, %4, '%5', "
                              "'2026-01-02 03:04:05');")
                   .arg(f.value(0), f.value(1), f.value(2), f.value(3), f.value(4));
    }
    Sql(sql);
}

QString TkxTestVumoService::Pedido(const QString& can, int eje, int numped) const
{
    // CONCAT gives NULL as soon as one part is NULL, so COALESCE keeps an order without SITUACION
    // readable: ESTADO 2 alone gives "2|". An order that does not exist gives an empty text.
    const QString out = Sql(QStringLiteral("SELECT CONCAT(ESTADO, '|', COALESCE(SITUACION, '')) FROM PEDCLICA WHERE CAN = '%1' AND "
                                           "EJE = %2 AND NUMPED = %3")
                                .arg(can)
                                .arg(eje)
                                .arg(numped));
    return out.trimmed();
}

QList<QJsonObject> TkxTestVumoService::WebRequests() const
{
    QList<QJsonObject> list;
    QFile f(d->File(QStringLiteral("requests.jsonl")));
    if (!f.open(QIODevice::ReadOnly)) return list;
    // The file holds one JSON object per line; the line break at its end leaves an empty last
    // piece, which is skipped.
    for (const QByteArray& line : f.readAll().split('\n'))
        if (!line.trimmed().isEmpty()) list << QJsonDocument::fromJson(line).object();
    return list;
}

// With the file gone, WebRequests returns an empty list until a new one is written.
void TkxTestVumoService::ClearWebRequests() const { QFile::remove(d->File(QStringLiteral("requests.jsonl"))); }

void TkxTestVumoService::SetCallAnswer(const QString& answer) const
{
    QFile f(d->File(QStringLiteral("answer.txt")));
    // Truncating drops the previous answer, so a shorter one leaves no remains of it behind.
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(answer.toUtf8());
}

void TkxTestVumoService::ClearCallAnswer() const { QFile::remove(d->File(QStringLiteral("answer.txt"))); }
