// The server connection dialog: which database server the profile uses and
// how to log on to it. The embedded database (a file in the user's data
// folder) needs no server; a PostgreSQL server is named by host and port,
// with the system's own authentication (libpq's ~/.pgpass, peer) or a user
// and password. "Aceptar" closes the dialog only after a test connection
// succeeded.
#pragma once

#include "framework/data/kxTypes.h"

#include <QDialog>
#include <functional>

class QComboBox;
class QLineEdit;
class QRadioButton;
class QSpinBox;

namespace app {

class TfrmServerConnect : public QDialog {
public:
    explicit TfrmServerConnect(QWidget* parent = nullptr);

    TkxBackend Backend() const;
    void SetBackend(TkxBackend backend);
    QString Server() const;
    void SetServer(const QString& server);
    int Port() const;
    void SetPort(int port);
    QString UserId() const;
    void SetUserId(const QString& user);
    QString Password() const;
    void SetPassword(const QString& password);
    // The database name (shown, not edited, for an embedded database).
    QString DatabaseName() const;
    void SetDatabaseName(const QString& name);
    bool IntegratedSecurity() const;
    void SetIntegratedSecurity(bool on);

    // The test connection of "Aceptar" (replaceable by tests); raises on
    // failure.
    std::function<void(const TfrmServerConnect&)> TestConnection;
    // Seconds a local server has to answer the probe.
    static constexpr int ProbeTimeout = 2;
    // Whether the local server `server` answers (empty: the socket folder
    // libpq finds by default), waiting at most `timeoutSeconds`: the name
    // that answered, empty when it did not (replaceable by tests).
    std::function<QString(const QString& server, int timeoutSeconds)> ProbeServer;
    // The local servers tried when the dialog opens without a server name,
    // in order: "localhost" and libpq's default socket, both on the default
    // port. Under the hourglass; the first that answers, empty when none
    // does; failures are silent.
    QString ProbeLocalServers();

    // "Aceptar": clears user and password under integrated security, tries
    // the connection; closes with OK when it opens, else shows the error and
    // stays open.
    void AcceptClicked();

    QRadioButton* IntegratedButton() const { return m_integrated; }
    QRadioButton* UserPasswordButton() const { return m_userPassword; }
    QLineEdit* UserEdit() const { return m_user; }
    QLineEdit* PasswordEdit() const { return m_password; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateEnabled();

    QComboBox* m_backend;
    QLineEdit* m_database;
    QComboBox* m_server;
    QSpinBox* m_port;
    QRadioButton* m_integrated;
    QRadioButton* m_userPassword;
    QLineEdit* m_user;
    QLineEdit* m_password;
};

} // namespace app
