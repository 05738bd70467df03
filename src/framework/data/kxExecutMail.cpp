// E-mail of kxExecut: the desktop's mail program and the SMTP sender.
#include "framework/data/kxExecut.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxLazyLibrary.h"
#include "framework/data/kxSecretBox.h"

#include <QDateTime>
#include <QFileInfo>
#include <QProcess>
#include <QUrl>

// Calls go through the table below, not the header's checking macros.
#define CURL_DISABLE_TYPECHECK
#include <curl/curl.h>
#include <sodium.h>

#include <memory>
#include <mutex>

namespace {

// Both prefixes end in "Detalle Error=" because the senders append the caught message directly
// behind them.
const QString kMapiError = QStringLiteral(
    "Error llamando al gestor de correo del escritorio (Si no tiene ninguno en su ordenador puede ir a "
    "Sistema/Usuarios y establecer en su usuario que utilice el gestor \"Servidor de Correo (SMTP)\"). Detalle Error=");
const QString kOutlookError = QStringLiteral(
    "Error enviando el correo por el servidor SMTP (Si prefiere el gestor de correo del escritorio puede ir a "
    "Sistema/Usuarios y establecer para su usuario otro gestor). Detalle Error=");

// An address that can travel as an argument and in a header: no blanks, no
// control characters, none of the characters that end or join addresses,
// and no leading "-" (which a program would read as an option).
bool IsSafeAddress(const QString& address)
{
    if (address.isEmpty() || address.startsWith(u'-')) return false;
    for (const QChar c : address) {
        // Below 0x21 covers the blank as well as tab, CR and LF, so an accepted address cannot
        // start a new header line. Letters outside ASCII pass and travel later as UTF-8.
        if (c.unicode() < 0x21 || c == u'\x7f' || c == u'<' || c == u'>' || c == u',' || c == u';' || c == u'"')
            return false;
    }
    return true;
}

// Throws at the first address that fails, so a caller gets either the whole list or none of it.
// Blank text gives an empty list and no error; a caller that needs a recipient must test for that
// itself. Only ";" separates: "a,b" stays one part and is refused for its comma.
QStringList CheckedAddresses(const QString& text)
{
    const QStringList list = MailAddressList(text);
    for (const QString& a : list) {
        if (!IsSafeAddress(a)) throw EkxException(QStringLiteral("Dirección de correo no válida: ") + a);
    }
    return list;
}

} // namespace

// ------------------------------------------------------------ shared rules

QString MailSubjectOf(const QString& subject, const QString& attachment)
{
    const QString s = subject.trimmed();
    if (!s.isEmpty()) return s;
    // completeBaseName cuts at the last dot only: "/tmp/oferta.v2.pdf" gives "oferta.v2". With no
    // attachment either, the subject stays empty.
    return QFileInfo(attachment.trimmed()).completeBaseName().trimmed();
}

QStringList MailAddressList(const QString& text)
{
    // Blank parts vanish, so "a; ;b;" gives the two entries "a" and "b". Duplicates are kept, and
    // nothing is validated here; CheckedAddresses does that.
    QStringList list;
    for (const QString& part : text.split(u';')) {
        const QString a = part.trimmed();
        if (!a.isEmpty()) list << a;
    }
    return list;
}

void SendEMail(int useOutlook, const QString& to, const QString& cc, const QString& subject, const QString& body,
               const QString& attachment)
{
    if (useOutlook != 0) SendEMailOutlook(to, cc, subject, body, attachment);
    else SendEMailMAPI(to, cc, subject, body, attachment);
}

// ------------------------------------------------------------ the desktop's mail program

QString& DesktopMailProgram()
{
    static QString program = QStringLiteral("xdg-email");
    return program;
}

// Throws EkxException for an invalid address. The recipients stand last without an option name,
// which works because IsSafeAddress refuses a leading "-". The body is trimmed only for the blank
// test and passed on with its own spacing.
QStringList DesktopMailArguments(const TkxMailMessage& message)
{
    QStringList args{QStringLiteral("--utf8")};
    for (const QString& a : CheckedAddresses(message.Cc)) args << QStringLiteral("--cc") << a;
    if (!message.Subject.isEmpty()) args << QStringLiteral("--subject") << message.Subject;
    if (!message.Body.trimmed().isEmpty()) args << QStringLiteral("--body") << message.Body;
    if (!message.Attachment.isEmpty()) args << QStringLiteral("--attach") << message.Attachment;
    args << CheckedAddresses(message.To);
    return args;
}

void SendEMailMAPI(const QString& to, const QString& cc, const QString& subject, const QString& body,
                   const QString& attachment)
{
    // The checks and the building of the arguments are inside the try too, so a bad address or an
    // absent attachment reaches the caller with the same prefix as a failed start.
    try {
        TkxMailMessage m{to, cc, MailSubjectOf(subject, attachment), body, attachment.trimmed()};
        if (!m.Attachment.isEmpty() && !QFileInfo(m.Attachment).isFile())
            throw EkxException(QStringLiteral("No se encuentra el fichero adjunto: ") + m.Attachment);
        QProcess process;
        process.setProgram(DesktopMailProgram());
        process.setArguments(DesktopMailArguments(m));
        // With the null device as input, a program that tries to read gets end of file at once
        // instead of waiting for an answer nobody can type.
        process.setStandardInputFile(QProcess::nullDevice());
        process.start();
        if (!process.waitForStarted(-1))
            throw EkxException(QStringLiteral("No se puede ejecutar ") + DesktopMailProgram() + QStringLiteral(": ") +
                               process.errorString());
        // The call blocks for at most two minutes (120000 ms). After kill() the second wait lets
        // the process really end before the QProcess object is destroyed.
        if (!process.waitForFinished(120000)) {
            process.kill();
            process.waitForFinished(-1);
            throw EkxException(DesktopMailProgram() + QStringLiteral(" no responde"));
        }
        // The exit code means something only after a normal exit, so a crash is tested separately.
        // The program's own error output is preferred as detail; the exit code is reported only
        // when that output is blank.
        if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
            QString detail = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
            if (detail.isEmpty())
                detail = DesktopMailProgram() + QStringLiteral(" terminó con el código ") +
                         QString::number(process.exitCode());
            throw EkxException(detail);
        }
    } catch (const EkxBase& e) {
        throw EkxBase(kMapiError + e.Message());
    }
}

// ------------------------------------------------------------ SMTP

TkxSmtpSettings& SmtpSettings()
{
    static TkxSmtpSettings settings;
    return settings;
}

std::function<bool(TkxMailMessage& message)>& MailReviewHook()
{
    // Empty until something is installed. Calling an empty std::function throws, so
    // SendEMailOutlook tests it first.
    static std::function<bool(TkxMailMessage&)> hook;
    return hook;
}

QByteArray MailHeaderText(const QString& text)
{
    bool plain = true;
    for (const QChar c : text) {
        // Line breaks and tabs count as not plain, so a subject containing CR LF ends up inside
        // the base64 text and cannot begin another header. Example: "Año" is 41 C3 B1 6F in UTF-8
        // and becomes "=?UTF-8?B?QcOxbw==?=".
        if (c.unicode() < 0x20 || c.unicode() > 0x7e) {
            plain = false;
            break;
        }
    }
    if (plain) return text.toLatin1();
    return QByteArrayLiteral("=?UTF-8?B?") + text.toUtf8().toBase64() + QByteArrayLiteral("?=");
}

namespace {

// libcurl, loaded when the first message goes by SMTP (kxLazyLibrary.h).
#define KX_CURL_FUNCTIONS(X)                                                                                             \
    X(curl_easy_cleanup) X(curl_easy_init) X(curl_easy_perform) X(curl_easy_setopt) X(curl_easy_strerror)               \
    X(curl_global_init) X(curl_mime_addpart) X(curl_mime_data) X(curl_mime_encoder) X(curl_mime_filedata)                \
    X(curl_mime_filename) X(curl_mime_free) X(curl_mime_init) X(curl_mime_type) X(curl_slist_append)                     \
    X(curl_slist_free_all)

// The calls below reach libcurl through Curl(), so a further libcurl function must first be added
// to the list above.
KX_LAZY_API(TCurlApi, Curl, KX_CURL_FUNCTIONS, KX_SONAME_CURL, "enviar correo por SMTP")

struct CurlDeleter {
    // The pointer type selects the overload. unique_ptr calls its deleter only for a pointer that
    // is not null, so an unused list costs no library call.
    void operator()(CURL* c) const { Curl().curl_easy_cleanup(c); }
    void operator()(curl_mime* m) const { Curl().curl_mime_free(m); }
    void operator()(curl_slist* l) const { Curl().curl_slist_free_all(l); }
};

// A byte buffer that is wiped when it goes.
struct WipedBytes {
    // QByteArray shares its data between copies and data() detaches a shared one, so the wipe
    // reaches only a buffer held here alone. Do not copy these bytes elsewhere.
    QByteArray bytes;
    ~WipedBytes()
    {
        // sodium_memzero is not optimised away, as a plain memset just before destruction could
        // be.
        if (!bytes.isEmpty()) sodium_memzero(bytes.data(), static_cast<size_t>(bytes.size()));
    }
};

void CurlGlobalInit()
{
    static std::once_flag once;
    // call_once makes simultaneous first messages from several threads wait for the one
    // initialisation.
    std::call_once(once, [] { Curl().curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// libcurl copies the text, so temporaries may be passed. The returned pointer is the head of the
// list and must replace the caller's old one; for a first entry, list is null.
curl_slist* Append(curl_slist* list, const QByteArray& text)
{
    curl_slist* next = Curl().curl_slist_append(list, text.constData());
    if (!next) throw EkxException(QStringLiteral("Sin memoria"));
    return next;
}

} // namespace

void SendSmtpMessage(const TkxSmtpSettings& settings, const TkxMailMessage& message)
{
    // The settings, addresses and attachment are checked before libcurl is loaded, so a message
    // that fails here has opened no connection.
    const QString server = settings.Server.trimmed();
    if (server.isEmpty())
        throw EkxException(QStringLiteral("No se ha indicado el servidor de correo (SMTP) en los parámetros de la empresa"));
    // The server becomes the host part of a URL. A "/" would end the host early, and text before
    // an "@" would be read as login data.
    if (server.contains(u'/') || server.contains(u'@') || server.contains(u' '))
        throw EkxException(QStringLiteral("Servidor de correo (SMTP) no válido: ") + server);
    const QString sender = settings.Sender.trimmed();
    if (sender.isEmpty())
        throw EkxException(QStringLiteral("No se ha indicado el remitente del correo en los parámetros de la empresa"));
    if (!IsSafeAddress(sender)) throw EkxException(QStringLiteral("Dirección de correo no válida: ") + sender);
    const QStringList to = CheckedAddresses(message.To);
    const QStringList cc = CheckedAddresses(message.Cc);
    // Copy addresses alone are enough to send.
    if (to.isEmpty() && cc.isEmpty()) throw EkxException(QStringLiteral("No se ha indicado ningún destinatario"));
    const QString attachment = message.Attachment.trimmed();
    if (!attachment.isEmpty() && !QFileInfo(attachment).isFile())
        throw EkxException(QStringLiteral("No se encuentra el fichero adjunto: ") + attachment);
    // The file's name goes into a header of the message: a line break there
    // would add headers of its own.
    if (!attachment.isEmpty()) {
        bool control = false;
        QString shown; // the name with each control character as \xNN
        // The loop runs to the end even after a bad character, so that the error shows the whole
        // name: a line feed between "a" and "b.pdf" is shown as "a\x0ab.pdf".
        for (const QChar c : QFileInfo(attachment).fileName()) {
            const bool bad = c.unicode() < 0x20 || c.unicode() == 0x7f;
            control = control || bad;
            shown += bad ? QStringLiteral("\\x%1").arg(uint(c.unicode()), 2, 16, QLatin1Char('0')) : QString(c);
        }
        if (control)
            throw EkxException(QStringLiteral("El nombre del fichero adjunto no puede tener saltos de línea ni caracteres de "
                                              "control: ") +
                               shown);
    }

    CurlGlobalInit();
    std::unique_ptr<CURL, CurlDeleter> curl(Curl().curl_easy_init());
    if (!curl) throw EkxException(QStringLiteral("No se puede iniciar el envío de correo"));
    CURL* c = curl.get();

    int port = settings.Port;
    if (port <= 0) {
        port = settings.Security == TkxSmtpSettings::TSecurity::Tls        ? 465
               : settings.Security == TkxSmtpSettings::TSecurity::StartTls ? 587
                                                                            : 25;
    }
    // "smtps" encrypts from the first byte. STARTTLS begins as plain "smtp" and is upgraded by
    // CURLOPT_USE_SSL below. With Port 0 the first uses 465 and the second 587.
    const QString scheme = settings.Security == TkxSmtpSettings::TSecurity::Tls ? QStringLiteral("smtps://")
                                                                                : QStringLiteral("smtp://");
    // toAce turns an international host name into its ASCII form and returns an empty result for a
    // name it cannot convert; the typed name is then used.
    const QByteArray host = QUrl::toAce(server).isEmpty() ? server.toUtf8() : QUrl::toAce(server);
    const QByteArray url = scheme.toLatin1() + host + ':' + QByteArray::number(port);
    Curl().curl_easy_setopt(c, CURLOPT_URL, url.constData());
    Curl().curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "smtp,smtps");
    // Keeps libcurl from using signals for its timeouts, which do not suit a program with several
    // threads.
    Curl().curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    // The limit covers the whole transfer, attachment included. Zero would mean no limit to
    // libcurl, hence the fallback to 60. The option is read as a long from a variadic call, so the
    // cast is needed.
    Curl().curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(settings.TimeoutSeconds > 0 ? settings.TimeoutSeconds : 60));
    // CURLUSESSL_ALL makes the transfer fail when the server offers no encryption, instead of
    // continuing in plain text.
    if (settings.Security == TkxSmtpSettings::TSecurity::StartTls)
        Curl().curl_easy_setopt(c, CURLOPT_USE_SSL, static_cast<long>(CURLUSESSL_ALL));

    const QByteArray user = settings.User.trimmed().toUtf8();
    WipedBytes password;
    // Without a user the sealed password is not even opened. libcurl keeps its own copy of string
    // options.
    if (!user.isEmpty()) {
        password.bytes = OpenSealedSecret(settings.SealedPassword).toUtf8();
        Curl().curl_easy_setopt(c, CURLOPT_USERNAME, user.constData());
        Curl().curl_easy_setopt(c, CURLOPT_PASSWORD, password.bytes.constData());
    }

    const QByteArray from = '<' + sender.toUtf8() + '>';
    Curl().curl_easy_setopt(c, CURLOPT_MAIL_FROM, from.constData());
    std::unique_ptr<curl_slist, CurlDeleter> recipients;
    // These envelope recipients decide who receives the message; the To and Cc headers are only
    // what the reader sees. release() is needed because reset() would otherwise free the list it
    // is being given.
    for (const QString& a : to + cc) recipients.reset(Append(recipients.release(), '<' + a.toUtf8() + '>'));
    // libcurl keeps only the pointer to a list, so recipients, and headers below, must stay alive
    // until curl_easy_perform returns.
    Curl().curl_easy_setopt(c, CURLOPT_MAIL_RCPT, recipients.get());

    std::unique_ptr<curl_slist, CurlDeleter> headers;
    auto header = [&](const QByteArray& line) { headers.reset(Append(headers.release(), line)); };
    header("Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1());
    header("From: " + sender.toUtf8());
    if (!to.isEmpty()) header("To: " + to.join(QStringLiteral(", ")).toUtf8());
    if (!cc.isEmpty()) header("Cc: " + cc.join(QStringLiteral(", ")).toUtf8());
    // The subject is free text and so needs MailHeaderText; the addresses above have already
    // passed IsSafeAddress.
    header("Subject: " + MailHeaderText(message.Subject));
    Curl().curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());

    std::unique_ptr<curl_mime, CurlDeleter> mime(Curl().curl_mime_init(c));
    curl_mimepart* text = Curl().curl_mime_addpart(mime.get());
    const QByteArray body = message.Body.toUtf8();
    Curl().curl_mime_data(text, body.constData(), static_cast<size_t>(body.size()));
    Curl().curl_mime_type(text, "text/plain; charset=UTF-8");
    Curl().curl_mime_encoder(text, "quoted-printable");
    if (!attachment.isEmpty()) {
        curl_mimepart* file = Curl().curl_mime_addpart(mime.get());
        const QByteArray path = QFile::encodeName(attachment);
        // libcurl opens the file again during the transfer, so it must stay in place until then.
        // This call also sets the part's name from the path, so curl_mime_filename has to come
        // after it.
        if (Curl().curl_mime_filedata(file, path.constData()) != CURLE_OK)
            throw EkxException(QStringLiteral("No se puede leer el fichero adjunto: ") + attachment);
        const QByteArray fileName = QFileInfo(attachment).fileName().toUtf8();
        Curl().curl_mime_filename(file, fileName.constData());
        Curl().curl_mime_type(file, "application/octet-stream");
        Curl().curl_mime_encoder(file, "base64");
    }
    Curl().curl_easy_setopt(c, CURLOPT_MIMEPOST, mime.get());

    // Zeroed so that a buffer libcurl leaves untouched reads as blank, and the general text of the
    // result code is used instead.
    char errorText[CURL_ERROR_SIZE] = {};
    Curl().curl_easy_setopt(c, CURLOPT_ERRORBUFFER, errorText);
    const CURLcode result = Curl().curl_easy_perform(c);
    if (result != CURLE_OK) {
        QString detail = QString::fromUtf8(errorText).trimmed();
        if (detail.isEmpty()) detail = QString::fromUtf8(Curl().curl_easy_strerror(result));
        throw EkxException(detail);
    }
}

void SendEMailOutlook(const QString& to, const QString& cc, const QString& subject, const QString& body,
                      const QString& attachment)
{
    // The subject is derived before the review, so the user sees the one that will be sent. The
    // review changes m itself, and SendSmtpMessage then checks the changed addresses and
    // attachment.
    TkxMailMessage m{to, cc, MailSubjectOf(subject, attachment), body, attachment.trimmed()};
    const auto& review = MailReviewHook();
    // Declining returns normally, so the caller cannot tell it from a sent message. An exception
    // from the review passes on without the SMTP prefix, since it lies outside the try.
    if (review && !review(m)) return;
    try {
        SendSmtpMessage(SmtpSettings(), m);
    } catch (const EkxBase& e) {
        throw EkxBase(kOutlookError + e.Message());
    }
}
