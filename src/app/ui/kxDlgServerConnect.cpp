/*
 * Collects the settings for a database connection and closes with OK only after a connection made
 * with them has opened. When shown without a server name it first looks for a local server and
 * proposes the logon that fits the answer. UpdateEnabled() keeps the fields in step with the
 * backend and the logon choice, while the accessors read and write the widgets directly, so the
 * widgets are the only store of the settings. The test and the probe are replaceable functions,
 * with the defaults set in the constructor.
 */
#include "app/ui/kxDlgServerConnect.h"

#include "framework/windows/kxHourglass.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDBErr.h"
#include "framework/data/kxDriver.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QShowEvent>
#include <QSpinBox>
#include <QVBoxLayout>

namespace app {

namespace {

// Opens a separate, temporary connection with the dialog's values, so the program's own connection
// is not touched. A failure leaves as an exception, which AcceptClicked shows.
void DefaultTest(const TfrmServerConnect& dialog)
{
    TkxConnection connection;
    connection.SetBackend(dialog.Backend());
    connection.SetServer(dialog.Server());
    connection.SetPort(dialog.Port());
    connection.SetDatabase(dialog.DatabaseName());
    connection.SetUserName(dialog.UserId());
    const QString password = dialog.Password();
    // The password is handed over by callback when the connection asks for it; the lambda holds
    // its own copy.
    connection.OnWillConnect = [password](QString& p) { p = password; };
    connection.Open();
    connection.Close();
}

QString DefaultProbe(const QString& server, int timeoutSeconds)
{
    return ProbePostgreSQLServer(server, 0, timeoutSeconds);
}

} // namespace

TfrmServerConnect::TfrmServerConnect(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QApplication::applicationDisplayName());
    TestConnection = &DefaultTest;
    ProbeServer = &DefaultProbe;

    auto* title = new QLabel(QStringLiteral("Conectar con Servidor de Base de Datos"));
    title->setAutoFillBackground(true);
    title->setStyleSheet(QStringLiteral("background: white; padding: 10px; font-weight: bold;"));

    auto* dbGroup = new QGroupBox(QStringLiteral(" Nombre Base Datos "));
    m_database = new QLineEdit;
    m_database->setObjectName(QStringLiteral("edtBDName"));
    auto* dbLayout = new QVBoxLayout(dbGroup);
    dbLayout->addWidget(m_database);

    auto* serverGroup = new QGroupBox(QStringLiteral(" Servidor Base Datos "));
    m_backend = new QComboBox;
    m_backend->addItem(QStringLiteral("Base de datos local (SQLite)"));
    m_backend->addItem(QStringLiteral("Servidor PostgreSQL"));
    m_server = new QComboBox;
    m_server->setObjectName(QStringLiteral("edtServer"));
    m_server->setEditable(true);
    m_server->addItems({QStringLiteral("localhost")});
    // Adding an item to an empty combo box makes it current, so the text would read "localhost".
    // It is cleared because showEvent takes an empty server name as the sign to probe.
    m_server->setCurrentText(QString());
    m_port = new QSpinBox;
    m_port->setRange(0, 65535);
    // The special text is shown for the minimum, so an untouched box reads 5432 while Port()
    // returns 0, the value DefaultProbe also passes for the default port.
    m_port->setSpecialValueText(QStringLiteral("5432"));
    m_integrated = new QRadioButton(QStringLiteral("Usar la autenticación del sistema (sin contraseña)"));
    m_integrated->setObjectName(QStringLiteral("rbtSeguridadIntegrada"));
    m_userPassword = new QRadioButton(QStringLiteral("Usar Nombre de usuario y contraseña:"));
    m_userPassword->setObjectName(QStringLiteral("rbtNombreUsuario"));
    m_user = new QLineEdit;
    m_user->setObjectName(QStringLiteral("txtUser"));
    m_password = new QLineEdit;
    m_password->setObjectName(QStringLiteral("txtPassword"));
    m_password->setEchoMode(QLineEdit::Password);
    auto* form = new QFormLayout(serverGroup);
    form->addRow(QStringLiteral("Tipo:"), m_backend);
    form->addRow(QStringLiteral("Nombre Servidor:"), m_server);
    form->addRow(QStringLiteral("Puerto:"), m_port);
    form->addRow(m_integrated);
    form->addRow(m_userPassword);
    form->addRow(QStringLiteral("Usuario:"), m_user);
    form->addRow(QStringLiteral("Contraseña:"), m_password);

    auto* buttons = new QDialogButtonBox;
    QPushButton* ok = buttons->addButton(QStringLiteral("Aceptar"), QDialogButtonBox::AcceptRole);
    ok->setDefault(true);
    buttons->addButton(QStringLiteral("Cancelar"), QDialogButtonBox::RejectRole);
    // The button leads to AcceptClicked and not straight to accept(), so the connection test
    // cannot be skipped.
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { AcceptClicked(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addWidget(dbGroup);
    layout->addWidget(serverGroup);
    layout->addWidget(buttons);

    // Checked before the signals are connected, so no handler runs yet; the UpdateEnabled() call
    // at the end sets the first state.
    m_integrated->setChecked(true);
    connect(m_backend, &QComboBox::currentIndexChanged, this, [this] { UpdateEnabled(); });
    connect(m_integrated, &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    connect(m_userPassword, &QRadioButton::toggled, this, [this](bool on) {
        // The user proposed for a server of our own; never a password.
        if (on && m_user->text().isEmpty()) m_user->setText(QStringLiteral("postgres"));
        UpdateEnabled();
    });
    UpdateEnabled();
}

// Under SQLite all server fields are disabled. User and password need both PostgreSQL and the
// user/password choice. Disabling does not erase anything, so switching back and forth keeps what
// was typed until AcceptClicked clears it.
void TfrmServerConnect::UpdateEnabled()
{
    const bool server = Backend() == TkxBackend::PostgreSQL;
    m_server->setEnabled(server);
    m_port->setEnabled(server);
    m_integrated->setEnabled(server);
    m_userPassword->setEnabled(server);
    const bool credentials = server && m_userPassword->isChecked();
    m_user->setEnabled(credentials);
    m_password->setEnabled(credentials);
}

TkxBackend TfrmServerConnect::Backend() const
{
    // The index follows the order in which the constructor adds the entries: 0 is SQLite, 1 is
    // PostgreSQL. Reordering them means changing this method and SetBackend.
    return m_backend->currentIndex() == 1 ? TkxBackend::PostgreSQL : TkxBackend::SQLite;
}

void TfrmServerConnect::SetBackend(TkxBackend backend)
{
    m_backend->setCurrentIndex(backend == TkxBackend::PostgreSQL ? 1 : 0);
}

QString TfrmServerConnect::Server() const { return m_server->currentText().trimmed(); }
void TfrmServerConnect::SetServer(const QString& server) { m_server->setCurrentText(server); }
int TfrmServerConnect::Port() const { return m_port->value(); }
void TfrmServerConnect::SetPort(int port) { m_port->setValue(port); }
QString TfrmServerConnect::UserId() const { return m_user->text().trimmed(); }
void TfrmServerConnect::SetUserId(const QString& user) { m_user->setText(user); }
QString TfrmServerConnect::Password() const { return m_password->text(); }
void TfrmServerConnect::SetPassword(const QString& password) { m_password->setText(password); }
QString TfrmServerConnect::DatabaseName() const { return m_database->text().trimmed(); }
void TfrmServerConnect::SetDatabaseName(const QString& name) { m_database->setText(name); }
bool TfrmServerConnect::IntegratedSecurity() const { return m_integrated->isChecked(); }

void TfrmServerConnect::SetIntegratedSecurity(bool on)
{
    (on ? m_integrated : m_userPassword)->setChecked(true);
}

void TfrmServerConnect::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A spontaneous event comes from the window system, for example when a minimized window is
    // restored. Probing then would overwrite choices the user has already made.
    if (event->spontaneous()) return;
    // Opened with a server: user and password when it also holds a password.
    if (!Server().isEmpty()) {
        // A user name alone is enough to select user and password; the system's authentication is
        // chosen only when both are empty.
        SetIntegratedSecurity(Password().isEmpty() && UserId().isEmpty());
        return;
    }
    // Without one: a local server that lets the system's user in, else a
    // user and password.
    const QString found = ProbeLocalServers();
    SetServer(found);
    // When nothing answered, this selects user and password, and the toggled handler then proposes
    // "postgres" if the user field is empty.
    SetIntegratedSecurity(!found.isEmpty());
}

QString TfrmServerConnect::ProbeLocalServers()
{
    TkxHourglass hourglass;
    // Each try may wait ProbeTimeout seconds, so with 2 seconds and two names the dialog can take
    // about 4 seconds to open when neither answers.
    for (const QString& server : {QStringLiteral("localhost"), QString()}) {
        try {
            const QString answered = ProbeServer ? ProbeServer(server, ProbeTimeout).trimmed() : QString();
            if (!answered.isEmpty()) return answered;
        } catch (...) {
            // Silent: the next one is tried.
        }
    }
    return QString();
}

void TfrmServerConnect::AcceptClicked()
{
    // Cleared before the test, so that the test runs with exactly the values the caller will read
    // afterwards and no leftover password takes part.
    if (IntegratedSecurity() || Backend() == TkxBackend::SQLite) {
        m_user->clear();
        m_password->clear();
    }
    try {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        // The destructor restores the cursor on success and on a throw alike. As the struct lives
        // inside the try block, the cursor is already normal when the handler below shows the
        // error.
        struct TRestore {
            ~TRestore() { QApplication::restoreOverrideCursor(); }
        } restore;
        TestConnection(*this);
    } catch (const std::exception& e) {
        HandleApplicationException(this, e);
        return;
    }
    accept();
}

} // namespace app
