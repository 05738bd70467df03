// A throw-away Vumo service for the tests of the e-commerce link: a MariaDB
// server of its own (mariadb-install-db and mariadbd on a temporary folder,
// a loopback port, TLS only with a certificate made by openssl for
// 127.0.0.1) holding the service's database with its order table PEDCLICA,
// and an HTTPS stub of its web service (tools/vumo_ws_stub.py) with a
// certificate of the same authority. Started on first use, once per test
// program; both servers end with the program (stopped when the application
// object goes, and killed by the system if the program dies first). Runs
// as root too (the server then runs as root).
#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

class TkxTestVumoService {
public:
    // The running service (started on the first call).
    static TkxTestVumoService& Instance();

    // Whether both servers run; else why not.
    bool Ready() const { return m_error.isEmpty(); }
    const QString& Error() const { return m_error; }

    // The authority both servers' certificates chain to, and another one
    // that signed nothing of them.
    QString CAFile() const;
    QString UntrustedCAFile() const;

    // The database: host, port, name, the link's user and password.
    QString Host() const { return QStringLiteral("127.0.0.1"); }
    int DatabasePort() const { return m_dbPort; }
    QString Database() const { return QStringLiteral("vumo"); }
    QString User() const { return QStringLiteral("vavaz_link"); }
    QString Password() const { return QStringLiteral("Clave-Vumo-7319"); }
    // Runs SQL as the server's administrator in the service's database;
    // its output (tab-separated rows) or empty on failure.
    QString Sql(const QString& sql) const;
    // Empties PEDCLICA and adds rows "CAN|EJE|NUMPED|ESTADO|SITUACION".
    void ResetPedidos(const QStringList& rows) const;
    // ESTADO and SITUACION of an order row, "ESTADO|SITUACION"; empty when none.
    QString Pedido(const QString& can, int eje, int numped) const;

    // The web service's address (https://127.0.0.1:port/webservice/soapserver.php).
    QString WebAddress() const;
    // The requests the stub received since the last ClearWebRequests:
    // {operation, params, soapaction, content_type}.
    QList<QJsonObject> WebRequests() const;
    void ClearWebRequests() const;
    // What the stub answers to "call" (the empty answer "" when not set).
    void SetCallAnswer(const QString& answer) const;
    void ClearCallAnswer() const;

    // A loopback port nothing listens on.
    static int FreePort();

private:
    TkxTestVumoService();
    void Start();
    void Stop();

    struct Private;
    Private* d;
    QString m_error;
    int m_dbPort = 0;
    int m_webPort = 0;
};
