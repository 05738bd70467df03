/*
 * Runs a Python SMTP server as a child process and reads the mail it accepted from numbered JSON
 * files in a temporary folder. The first line of the server's output gives the port that Settings
 * hands on. The scope class copies the mail settings and review hook, and puts them back.
 */
#include "support/kxTestMail.h"

#include <QFile>
#include <QJsonDocument>

TkxSmtpSink::TkxSmtpSink(const QStringList& credentials)
{
    m_process.setProgram(QStringLiteral(KX_SYSTEM_PYTHON));
    m_process.setArguments(QStringList{QStringLiteral(KX_SMTP_SINK), m_dir.path()} + credentials);
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start();
    // The server writes its port on its first line once it listens.
    if (m_process.waitForReadyRead(15000)) m_port = m_process.readLine().trimmed().toInt();
}

TkxSmtpSink::~TkxSmtpSink()
{
    // The last wait has no limit: the process must be gone before its folder is removed.
    m_process.closeWriteChannel();
    if (!m_process.waitForFinished(5000)) m_process.kill();
    m_process.waitForFinished(-1);
}

QList<QJsonObject> TkxSmtpSink::Messages() const
{
    QList<QJsonObject> list;
    // Numbering starts at 1.json, and the first file that cannot be opened ends the list.
    for (int n = 1;; ++n) {
        QFile f(m_dir.filePath(QString::number(n) + QStringLiteral(".json")));
        if (!f.open(QIODevice::ReadOnly)) break;
        list << QJsonDocument::fromJson(f.readAll()).object();
    }
    return list;
}

TkxSmtpSettings TkxSmtpSink::Settings(const QString& sender) const
{
    TkxSmtpSettings s;
    s.Server = QStringLiteral("127.0.0.1");
    s.Port = m_port;
    s.Security = TkxSmtpSettings::TSecurity::None;
    s.Sender = sender;
    s.TimeoutSeconds = 20;
    return s;
}

TkxMailSettingsScope::TkxMailSettingsScope() : m_settings(SmtpSettings()), m_review(MailReviewHook())
{
    MailReviewHook() = nullptr;
}

TkxMailSettingsScope::~TkxMailSettingsScope()
{
    SmtpSettings() = m_settings;
    MailReviewHook() = m_review;
}
