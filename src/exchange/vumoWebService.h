// The Vumo service's web service: a SOAP interface (namespace
// "urn:WSDL_API_Vumo", SOAP action "urn:apiAction", ISO-8859-1) with the
// operations login (user, pwd), call (session, method, args) and
// endSession (session1), reached over HTTPS through libcurl (loaded on
// first use). The server's certificate is verified against the CA file of
// the link's settings (the system's authorities when none is set), host
// name included, and only HTTPS addresses are accepted; there is no way to
// turn that off. A transport failure (the service cannot be reached, its
// certificate is not trusted, an HTTP error without a SOAP answer) raises
// EkxException with libcurl's text; a SOAP fault raises EStop with the
// service's own text. No message carries the password, and nothing is
// traced or logged.
#pragma once

#include <QList>
#include <QPair>
#include <QString>

namespace exchange {

class TVumoWebService {
public:
    // `address`: the SOAP endpoint (URLWebService); `caFile`: the CA
    // certificate the server's certificate must chain to (blank: the
    // system's).
    TVumoWebService(QString address, QString caFile);

    // The login handle of the user.
    QString Login(const QString& user, const QString& pwd);
    // The answer of a method of the service, as text.
    QString Call(const QString& session, const QString& method, const QString& args);
    void EndSession(const QString& session);

    // The request of an operation: its SOAP envelope (ISO-8859-1, the
    // characters beyond it as character references) with the parameters,
    // every one a string, in order.
    static QByteArray Envelope(const QString& operation, const QList<QPair<QString, QString>>& params);
    // The result of a SOAP answer (the text of the first element inside the
    // operation's response; empty when nil). A fault raises EStop with its
    // text; an answer that is not SOAP raises EkxException.
    static QString Result(const QByteArray& answer, long httpStatus);

private:
    QString Invoke(const QString& operation, const QList<QPair<QString, QString>>& params);

    QString m_address;
    QString m_caFile;
};

} // namespace exchange
