/*
 * Shows the about box and, from its button, a second dialog with system information. Both fill
 * their labels and text fields in the constructor, so the values are those of the moment of
 * opening and are not refreshed. The text accessors read back from the widgets and therefore
 * return exactly what is shown. The second dialog opens a database connection of its own just to
 * ask for the server's description.
 */
#include "app/ui/kxAbout.h"

#include "app/qzProperties.h"
#include "app/qzStartup.h"
#include "framework/data/UTWSInfo.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxExecut.h"

#include <QApplication>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace app {

namespace {

const QString kTitle = QStringLiteral("ZEV sql");

QString ProgramVersionText()
{
    const QString v = QCoreApplication::applicationVersion();
    if (v.isEmpty()) return QStringLiteral("Error al buscar la Versión");
    const QStringList parts = v.split(u'.');
    return parts.mid(0, 3).join(u'.') + QStringLiteral(" Build: ") + parts.value(3, QStringLiteral("0"));
}

} // namespace

TkxfrmAbout::TkxfrmAbout(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Acerca de ") + kTitle);
    m_name = new QLabel(kTitle + QStringLiteral(" - Gestión Empresarial y Financiera"));
    m_name->setObjectName(QStringLiteral("AppNameLabel"));
    QFont f = m_name->font();
    f.setBold(true);
    m_name->setFont(f);
    m_version = new QLabel(QStringLiteral("Versión Aplicación: ") + ProgramVersionText());
    m_version->setObjectName(QStringLiteral("AppVersionLabel"));
    // Only the name belongs to the database in use. The numbers are the program's own constants,
    // so they can differ from what that database holds; 12 and 3 would read "12.3".
    m_dbVersion = new QLabel(QStringLiteral("Versión Base Datos (") + DBDatabaseName() + QStringLiteral("): ") +
                             QString::number(kDatabaseVersion) + u'.' + QString::number(kDatabaseRevision));
    m_dbVersion->setObjectName(QStringLiteral("DBVersionLabel"));
    m_web = new QLabel(MakerWebAddress().trimmed());
    m_web->setObjectName(QStringLiteral("WebLabel"));
    m_web->setCursor(Qt::PointingHandCursor);
    QFont link = m_web->font();
    link.setUnderline(true);
    m_web->setFont(link);
    QPalette blue = m_web->palette();
    blue.setColor(QPalette::WindowText, Qt::blue);
    m_web->setPalette(blue);
    // The address was trimmed above, so one made only of spaces also hides the label.
    m_web->setVisible(!m_web->text().isEmpty());
    // A QLabel has no clicked signal, so this dialog watches the label's events and handles the
    // mouse release in eventFilter.
    m_web->installEventFilter(this);
    auto* info = new QPushButton(QStringLiteral("Info. Sistema"));
    auto* ok = new QPushButton(QStringLiteral("Aceptar"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(info, &QPushButton::clicked, this, [this] {
        // The form's constructor connects to the server and may take a while. The wait cursor
        // covers just that and is restored before exec, which blocks until the form is closed.
        QApplication::setOverrideCursor(Qt::WaitCursor);
        TkxSystemInfoForm form(this);
        QApplication::restoreOverrideCursor();
        form.exec();
    });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(info);
    buttons->addStretch();
    buttons->addWidget(ok);
    // The widgets were created without a parent; this layout gives them to the dialog, which
    // deletes them with itself.
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_name);
    layout->addWidget(m_version);
    layout->addWidget(m_dbVersion);
    layout->addWidget(m_web);
    layout->addLayout(buttons);
}

// Returning true stops the release from reaching the label. Other events, and those of other
// objects, go on to QDialog. Any mouse button opens the address.
bool TkxfrmAbout::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_web && event->type() == QEvent::MouseButtonRelease) {
        OpenWebAddress(m_web->text());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

QString TkxfrmAbout::AppNameText() const { return m_name->text(); }
QString TkxfrmAbout::AppVersionText() const { return m_version->text(); }
QString TkxfrmAbout::DBVersionText() const { return m_dbVersion->text(); }

TkxSystemInfoForm::TkxSystemInfoForm(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QStringLiteral("Información del Sistema"));
    m_server = new QPlainTextEdit;
    m_server->setObjectName(QStringLiteral("memSQLVersion"));
    m_server->setReadOnly(true);
    m_client = new QPlainTextEdit;
    m_client->setObjectName(QStringLiteral("memADOVersion"));
    m_client->setReadOnly(true);
    m_remote = new QLabel;
    m_remote->setObjectName(QStringLiteral("lblRDT"));
    // A server that cannot be reached must not keep the dialog from opening: the error text takes
    // the place of the version, and the values below are still filled in.
    try {
        TkxConnection connection;
        connection.Open();
        m_server->setPlainText(ServerVersionText(connection));
        connection.Close();
    } catch (const EkxBase& e) {
        m_server->setPlainText(e.Message());
    }
    // qVersion() gives the version of the Qt library loaded at run time, which can be newer than
    // the one the program was built with.
    m_client->setPlainText(QStringLiteral("Qt ") + QString::fromLatin1(qVersion()));
    m_remote->setText(TWorkStationInfo::IsRemoteSession() ? QStringLiteral(" Sí") : QStringLiteral(" No"));
    auto* ok = new QPushButton(QStringLiteral("Aceptar"));
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* form = new QFormLayout(this);
    form->addRow(QStringLiteral("Servidor Base de Datos:"), m_server);
    form->addRow(QStringLiteral("Versión Cliente:"), m_client);
    form->addRow(QStringLiteral("Sesión Remota:"), m_remote);
    form->addRow(ok);
}

QString TkxSystemInfoForm::ServerText() const { return m_server->toPlainText(); }
QString TkxSystemInfoForm::ClientText() const { return m_client->toPlainText(); }
QString TkxSystemInfoForm::RemoteText() const { return m_remote->text(); }

} // namespace app
