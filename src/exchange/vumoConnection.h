// The connection to the Vumo service's MariaDB/MySQL database, over the
// MariaDB client library (loaded on first use). It copies the link's
// settings when it is made and reads the user's password from the password
// store when it opens: later changes of the settings do not reach it. It
// opens with the first statement.
// The server is always reached over TLS and its certificate verified
// against the CA file of the settings (the system's authorities when none
// is set), host name included; there is no way to turn that off. Every
// value goes to the server as a bound parameter of a prepared statement.
// Errors are raised as EkxException with the client library's text, which
// never carries the password.
#pragma once

#include "exchange/exchangeOptions.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QVariant>
#include <QVariantList>

struct st_mysql;

namespace exchange {

class TVumoConnection {
public:
    // The open company's settings as they are now; the password is read
    // from the password store when the connection opens.
    TVumoConnection();
    TVumoConnection(const TVumoLinkSettings& settings, const QString& password);
    ~TVumoConnection();
    TVumoConnection(const TVumoConnection&) = delete;
    TVumoConnection& operator=(const TVumoConnection&) = delete;

    const TVumoLinkSettings& Settings() const { return m_settings; }

    // Opens when closed.
    void Open();
    void Close();
    bool Connected() const { return m_mysql != nullptr; }

    // A query's rows, each column as text (a null column: a null QVariant).
    // Parameters: null, whole numbers, floating point or text.
    QList<QVariantList> Select(const QString& sql, const QVariantList& params);
    // A statement without rows; the number of rows it changed.
    qint64 Execute(const QString& sql, const QVariantList& params);

private:
    struct TStatement;
    TVumoLinkSettings m_settings;
    QByteArray m_password; // wiped when the connection goes
    bool m_passwordFromStore = false;
    ::st_mysql* m_mysql = nullptr;
};

} // namespace exchange
