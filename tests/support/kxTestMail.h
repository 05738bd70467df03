// The local SMTP server of the mail tests (tools/smtp_sink.py, run with the
// system's Python and Debian's aiosmtpd) and the program's mail settings
// pointed at it.
#pragma once

#include "framework/data/kxExecut.h"

#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

// While it lives, an SMTP server listens on a free port of 127.0.0.1 and
// keeps every message it accepts as a JSON object (mail_from, rcpt_tos, to,
// cc, subject, body, login, attachments with filename and base64 content).
// Given {user, password} it requires that login.
class TkxSmtpSink {
public:
    explicit TkxSmtpSink(const QStringList& credentials = {});
    ~TkxSmtpSink();
    TkxSmtpSink(const TkxSmtpSink&) = delete;
    TkxSmtpSink& operator=(const TkxSmtpSink&) = delete;

    // The port it listens on (0: the server did not start).
    int Port() const { return m_port; }
    // The messages received so far, in order.
    QList<QJsonObject> Messages() const;
    // Settings that send to this server: plain SMTP (no TLS), the sender,
    // a 20-second time-out, no login.
    TkxSmtpSettings Settings(const QString& sender) const;

private:
    QTemporaryDir m_dir;
    QProcess m_process;
    int m_port = 0;
};

// While it lives, the program's SMTP settings and mail review may be
// changed freely (the review starts switched off): both come back as they
// were.
class TkxMailSettingsScope {
public:
    TkxMailSettingsScope();
    ~TkxMailSettingsScope();
    TkxMailSettingsScope(const TkxMailSettingsScope&) = delete;
    TkxMailSettingsScope& operator=(const TkxMailSettingsScope&) = delete;

private:
    TkxSmtpSettings m_settings;
    std::function<bool(TkxMailMessage&)> m_review;
};
