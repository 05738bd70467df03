// Handing things to the desktop: documents opened with their program, web
// addresses in the browser, "mailto:" links, prepared e-mails with an
// attachment, and other programs started (and optionally waited for).
//
// Nothing here goes through a shell. Programs start through QProcess with an
// argument list; documents and web addresses open through the desktop hook
// that the window library installs (QDesktopServices). A stored link never
// starts a program unasked: the user sees the program and its arguments and
// says yes first.
//
// E-mail goes one of two ways, chosen by the user's setting
// (Session().UserUsesOutlook): 0 hands the message to the desktop's mail
// program (xdg-email, argument list), where the user reviews and sends it;
// any other value sends it by SMTP to the server of the company parameters
// (kxExecutMail.cpp), after the user has reviewed it in the review window
// that the window library installs.
#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

class QUrl;

// ------------------------------------------------------------ link kinds

// The kinds of link stored by the tables of links (one byte).
enum class TkxLinkKind : uint8_t {
    lkNone = 0,
    lkDocument = 1,
    lkEMail = 2,
    lkWeb = 3,
};
// Names of the kinds in order, for the option lists: "", "Documento",
// "EMail", "WEB Internet".
const QStringList& LinkKindNames();

// ------------------------------------------------------------ result codes

// The result codes of ShellExecuteChecked and of program starts: 0 to 32 are
// failures (2 file not found, 3 path not found, 5 access denied, 31 no
// program for the document); above 32 the start succeeded.
constexpr int kShellOk = 33;
constexpr int kShellFileNotFound = 2;
constexpr int kShellPathNotFound = 3;
constexpr int kShellAccessDenied = 5;
constexpr int kShellNoAssociation = 31;
// English text of a result code; "Unknow Error Description" for codes
// without one.
QString ShellErrorText(int code);

// ------------------------------------------------------------ the desktop

// Opens a URL (a local document, a directory, a web or mailto address) with
// the desktop's program for it; true when the desktop took it. The window
// library installs QDesktopServices::openUrl here; without a hook nothing
// opens (false).
std::function<bool(const QUrl& url)>& DesktopOpenHook();

// True when the local file is a program that opening would run: an
// executable regular file, or a desktop entry (".desktop").
bool IsProgramFile(const QString& path);

// Runs the verb on the file (the verb is kept for the callers; every verb
// opens). Web and mail addresses (http, https, ftp, mailto) and documents
// open with the desktop; a program is started with the parameters as its
// arguments (split like a command line, never by a shell) in the folder,
// only after the user has said yes to a question that shows the program and
// its arguments (declined: kShellAccessDenied, not reported). Returns the
// result code; with reportErrors a failure (1..32) is shown in an error box
// with the beep: the file, a blank, the parameters, ": ", the result text,
// " Status (", the code and ")". A result of 0 is never reported.
int ShellExecuteChecked(const QString& verb, const QString& file, const QString& parameters, bool reportErrors,
                        int showCommand = 1, const QString& folder = QString());

// The question asked before a program starts.
QString ProgramStartQuestion(const QString& program, const QStringList& arguments);

// The address that OpenWebAddress opens: "http://" in front of an address
// that begins with "www" (any case); "http://www." in front of one that does
// not begin with "http" (any case); otherwise the trimmed address itself.
// Empty for a blank address.
QString WebAddressOf(const QString& address);
// The maker's web site, opened for a blank address; empty: nothing opens.
QString& MakerWebAddress();
// Opens the web address in the browser (errors reported).
void OpenWebAddress(const QString& address);

// The "mailto:" link of RFC 6068: the addresses (separated by ","), then
// "?subject=" and the subject and "&body=" and the body, each when given,
// every part percent-encoded (UTF-8), so that no stored value can add a
// field ("bcc=", "attach=") of its own; line breaks of the body as CR LF.
QString MailToText(const QString& address, const QString& subject = QString(), const QString& body = QString());
// Opens the "mailto:" link with the desktop's mail program (errors reported).
void MailTo(const QString& address, const QString& subject = QString(), const QString& body = QString());

// Opens a stored link by its kind (TkxLinkKind): 1 a document (a program
// only after the user's yes), 2 an e-mail address (MailTo), 3 a web address
// (OpenWebAddress). Nothing for an empty target or another kind.
void ExecuteLink(int kind, const QString& target);

// ------------------------------------------------------------ e-mail

// One prepared e-mail with at most one attachment.
struct TkxMailMessage {
    QString To;          // addresses separated by ";"
    QString Cc;
    QString Subject;
    QString Body;
    QString Attachment;  // file path; blank: none
};

// The subject used: the trimmed subject, or, when blank, the file name of
// the trimmed attachment without folder and extension.
QString MailSubjectOf(const QString& subject, const QString& attachment);
// The addresses of a ";"-separated text, trimmed, blanks left out.
QStringList MailAddressList(const QString& text);

// Sends through SendEMailOutlook when useOutlook is not 0, else through
// SendEMailMAPI. Failures raise an exception with the texts below.
void SendEMail(int useOutlook, const QString& to, const QString& cc, const QString& subject, const QString& body,
               const QString& attachment);
// The desktop's mail program (xdg-email) with the message filled in; the
// user reviews and sends it there. Each address of "to" and "cc" is a
// recipient of its own. A failure raises "Error llamando al gestor de
// correo del escritorio (...). Detalle Error=" and the detail.
void SendEMailMAPI(const QString& to, const QString& cc, const QString& subject, const QString& body,
                   const QString& attachment);
// The program's own sender: the user reviews the message in the review
// window (MailReviewHook) and it goes by SMTP to the server of the company
// parameters (SmtpSettings()). Declining the review sends nothing. A failure
// raises "Error enviando el correo por el servidor SMTP (...). Detalle
// Error=" and the detail.
void SendEMailOutlook(const QString& to, const QString& cc, const QString& subject, const QString& body,
                      const QString& attachment);

// The review of a message before it is sent by SMTP: the user may change
// it; false when he declines. Installed by the window library; without a
// hook (no display) the message goes as it is.
std::function<bool(TkxMailMessage& message)>& MailReviewHook();

// The program that SendEMailMAPI starts; "xdg-email" unless set (tests).
QString& DesktopMailProgram();
// The argument list given to the desktop's mail program: "--utf8", then
// "--cc" and each copy address, "--subject" and the subject, "--body" and
// the body, "--attach" and the attachment (each when not blank), then the
// recipients.
QStringList DesktopMailArguments(const TkxMailMessage& message);

// The SMTP server of the open company (company parameters, filled when the
// company opens).
struct TkxSmtpSettings {
    enum class TSecurity : uint8_t { None = 0, StartTls = 1, Tls = 2 };
    QString Server;          // host name; blank: not configured
    int Port = 0;            // 0: the usual port of the security (25, 587, 465)
    QString User;            // blank: no login
    QString SealedPassword;  // the password sealed (kxSecretBox.h); opened only to send
    QString Sender;          // the sender's address
    TSecurity Security = TSecurity::StartTls;
    int TimeoutSeconds = 60;
};
TkxSmtpSettings& SmtpSettings();

// Sends the message by SMTP with the settings, without review. The password
// is opened only for the call and never appears in a message, log or trace.
// An attachment whose file name holds a line break or another control
// character is refused before anything is sent. Failures raise EkxException
// with the reason.
void SendSmtpMessage(const TkxSmtpSettings& settings, const TkxMailMessage& message);
// A header value as sent: the text itself when it is printable ASCII, else
// the RFC 2047 form "=?UTF-8?B?...?=".
QByteArray MailHeaderText(const QString& text);

// ------------------------------------------------------------ outside programs

// Starts another program and optionally waits for it.
class TkxExecute {
public:
    // At most 255 characters of each are used.
    QString Command;
    QString Parameters;
    uint8_t ShowMode = 0;  // 0 normal, 1 minimised, 2 maximised, 3 hidden, 4 minimised inactive, 5 inactive
    uint8_t Priority = 0;  // 0 normal, 1 idle, 2 high, 3 real time
    bool UseAssociation = false;
    bool Wait = false;
    bool BlockWhileWaiting = false;
    bool Running = false;
    int ErrorCode = 0;
    int64_t ProcessId = 0; // of the started program
    int ExitCode = 0;      // when waited for
    std::function<void(TkxExecute& sender)> OnError;

    // Starts Command with Parameters as its arguments (split like a command
    // line: blanks separate, double quotes group; no shell). A program that
    // is waited for runs in a process group of its own, at idle priority
    // when Priority is 1 (higher ones need rights the program does not
    // have, and stay normal); ShowMode has no meaning for the programs of
    // this desktop and is kept for the callers. When the start fails and
    // UseAssociation is set, Command is opened with the desktop's program
    // for it instead. True when something started. With Wait, returns when
    // the program has ended: BlockWhileWaiting blocks, otherwise events are
    // processed meanwhile. On failure ErrorCode is set (2 not found, 3 path
    // not found, 5 access denied), OnError fires and the result is false.
    bool Run();
    // An error box with the beep: Command, ": ", the text of ErrorCode,
    // " Status (", the code, ")".
    void ShowError() const;
    QString ErrorMessage() const;

    void SetShowMode(uint8_t mode) { ShowMode = mode; }
    void SetBlockWhileWaiting(bool block) { BlockWhileWaiting = block; }
    int GetErrorCode() const { return ErrorCode; }
};

// ------------------------------------------------------------ shell routines

// The user's documents folder; "Could not find MyDocuments folder
// location." (EkxException) when the desktop gives none.
QString GetMyDocumentsFolder();
// The open-file dialog (installed by the window library): starts with the
// name, default extension and filter; on acceptance replaces the name and
// returns true. Without a hook: false.
std::function<bool(QString& fileName, const QString& defaultExt, const QString& filter)>& SelectOpenFileHook();
bool SelectOpenFile(QString& fileName, const QString& defaultExt, const QString& filter);
// Deletes the folder and everything in it; with confirm the user is asked
// first (default No). The root folder, the home folder and a blank name are
// refused (EStop). True when the folder is gone.
bool DeleteFolder(const QString& folder, bool confirm);
