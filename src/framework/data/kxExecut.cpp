/*
 * Opens documents, programs, web pages and mail messages, runs outside programs and deletes
 * folders. ExecuteLink sends a stored link to ShellExecuteChecked, MailTo or OpenWebAddress, which
 * end in DesktopOpen or, for a program the user has agreed to, in a detached process. Opening
 * through the desktop and choosing a file are left to hooks the application sets; while a hook is
 * unset, those operations simply fail. Failures travel as numeric codes that ShellErrorText turns
 * into text. TkxExecute is a separate path that starts its command without asking and can wait for
 * its end.
 */
#include "framework/data/kxExecut.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxStop.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>
#include <QProcess>
#include <QStandardPaths>
#include <QThread>
#include <QUrl>

#include <sys/resource.h>
#include <unistd.h>

// ------------------------------------------------------------ link kinds

const QStringList& LinkKindNames()
{
    // The empty first entry takes position 0, so "Documento" is at 1, "EMail" at 2 and "WEB
    // Internet" at 3.
    static const QStringList names{QString(), QStringLiteral("Documento"), QStringLiteral("EMail"),
                                   QStringLiteral("WEB Internet")};
    return names;
}

// ------------------------------------------------------------ result codes

QString ShellErrorText(int code)
{
    // The codes have gaps; one without a text of its own, such as 1 or 4, gets the default.
    switch (code) {
    case 0: return QStringLiteral("System was out of memory, executable file was corrupt, or relocations were invalid.");
    case 2: return QStringLiteral("File was not found.");
    case 3: return QStringLiteral("Path was not found.");
    case 5:
        return QStringLiteral("Attempt was made to dynamically link to a task, or there was a sharing or "
                              "network-protection error.");
    case 6: return QStringLiteral("Library required separate data segments for each task.");
    case 8: return QStringLiteral("There was insufficient memory to start the application.");
    case 10: return QStringLiteral("Windows version was incorrect.");
    case 11:
        return QStringLiteral("Executable file was invalid. Either it was not a Windows application or there "
                              "was an error in the .EXE image.");
    case 12: return QStringLiteral("Application was designed for a different operating system.");
    case 13: return QStringLiteral("Application was designed for MS-DOS 4.0.");
    case 14: return QStringLiteral("Type of executable file was unknown.");
    case 15:
        return QStringLiteral("Attempt was made to load a real-mode application (developed for an earlier "
                              "version of Windows).");
    case 16:
        return QStringLiteral("Attempt was made to load a second instance of an executable file containing "
                              "multiple data segments that were not marked read-only.");
    case 19:
        return QStringLiteral("Attempt was made to load a compressed executable file. The file must be "
                              "decompressed before it can be loaded.");
    case 20:
        return QStringLiteral("Dynamic-link library (DLL) file was invalid. One of the DLLs required to run "
                              "this application was corrupt.");
    case 21: return QStringLiteral("Application requires Windows 32-bit extensions.");
    case 31: return QStringLiteral("No association for specified file.");
    default: return QStringLiteral("Unknow Error Description");
    }
}

// ------------------------------------------------------------ the desktop

std::function<bool(const QUrl& url)>& DesktopOpenHook()
{
    static std::function<bool(const QUrl&)> hook;
    return hook;
}

namespace {

bool DesktopOpen(const QUrl& url)
{
    // An unset hook gives the same false as a hook that could not open the address, and callers
    // report both as a missing association.
    const auto& hook = DesktopOpenHook();
    return hook && hook(url);
}

// Schemes handed to the desktop as addresses; anything else is a file path.
bool IsAddressScheme(const QString& scheme)
{
    static const QStringList schemes{QStringLiteral("http"), QStringLiteral("https"), QStringLiteral("ftp"),
                                     QStringLiteral("mailto")};
    // The scheme is put in lower case first, so "HTTP" matches too. "file" is not in the list
    // because ShellExecuteChecked turns it into a path.
    return schemes.contains(scheme.toLower());
}

// The start failure of a program file as a result code.
int StartFailureCode(const QString& program)
{
    const QFileInfo info(program);
    // A bare name is searched in the PATH. Not found there means a missing file; found means the
    // start itself was refused.
    if (!program.contains(u'/')) {
        return QStandardPaths::findExecutable(program).isEmpty() ? kShellFileNotFound : kShellAccessDenied;
    }
    // With a slash the path is examined directly: if the folder is missing too, the code is path
    // not found, otherwise file not found. A file that exists but did not start falls through to
    // access denied.
    if (!info.exists()) return info.absoluteDir().exists() ? kShellFileNotFound : kShellPathNotFound;
    return kShellAccessDenied;
}

void ReportShellError(const QString& file, const QString& parameters, int code)
{
    // For the file "a.xyz" without parameters and code 31 the text is "a.xyz : No association for
    // specified file. Status (31)".
    ShowMessageDlgEx(file + u' ' + parameters + QStringLiteral(": ") + ShellErrorText(code) +
                         QStringLiteral(" Status (") + QString::number(code) + u')',
                     QString(), TMsgDlgType::mtError, mbOKOnly, 1, true, 0);
}

} // namespace

bool IsProgramFile(const QString& path)
{
    const QFileInfo info(path);
    // Folders are ruled out before the permission test, since they normally carry the execute
    // permission as well.
    if (!info.exists() || info.isDir()) return false;
    if (info.isExecutable()) return true;
    // Files whose opening runs their content: desktop entries, scripts,
    // programs of other systems, Java archives.
    static const QStringList runnable{
        QStringLiteral("application/x-desktop"),        QStringLiteral("application/x-executable"),
        QStringLiteral("application/x-sharedlib"),      QStringLiteral("application/x-shellscript"),
        QStringLiteral("application/x-ms-dos-executable"), QStringLiteral("application/x-msdownload"),
        QStringLiteral("application/x-msi"),            QStringLiteral("application/java-archive"),
        QStringLiteral("application/x-java-archive"),   QStringLiteral("text/x-python"),
        QStringLiteral("text/x-python3"),               QStringLiteral("application/x-perl"),
        QStringLiteral("application/x-ruby"),           QStringLiteral("application/x-appimage"),
    };
    const QMimeType type = QMimeDatabase().mimeTypeForFile(info);
    for (const QString& name : runnable)
        if (type.inherits(name)) return true;
    // Last resort for a desktop entry whose type was recognised as something else.
    return info.suffix().compare(QLatin1String("desktop"), Qt::CaseInsensitive) == 0;
}

// Shows the arguments after splitting, the same list the program is then started with.
QString ProgramStartQuestion(const QString& program, const QStringList& arguments)
{
    QString text = QStringLiteral("El vínculo va a ejecutar un programa. ¿Desea ejecutarlo?\n\nPrograma: ") + program;
    text += QStringLiteral("\nArgumentos: ");
    text += arguments.isEmpty() ? QStringLiteral("(ninguno)") : arguments.join(u' ');
    return text;
}

// Decides by the target: an address goes to the desktop, a program is started after a question,
// any other file is opened by the desktop without one. The returned code tells the outcome; `verb`
// and `showCommand` do not influence it.
int ShellExecuteChecked(const QString& verb, const QString& file, const QString& parameters, bool reportErrors,
                        int showCommand, const QString& folder)
{
    Q_UNUSED(verb);
    Q_UNUSED(showCommand);
    int code = kShellOk;
    static const QRegularExpression schemePrefix(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch scheme = schemePrefix.match(file);
    // A prefix that looks like a scheme but is not a known one stays part of a path, as the "C" of
    // "C:\datos" does.
    if (scheme.hasMatch() && IsAddressScheme(scheme.captured(1))) {
        code = DesktopOpen(QUrl(file, QUrl::TolerantMode)) ? kShellOk : kShellNoAssociation;
    } else {
        const bool fileUrl = scheme.hasMatch() && scheme.captured(1).compare(QLatin1String("file"), Qt::CaseInsensitive) == 0;
        QString path = fileUrl ? QUrl(file, QUrl::TolerantMode).toLocalFile() : file;
        // A relative path counts from `folder` when one is given, otherwise from the current
        // folder of the process.
        if (!folder.isEmpty() && QFileInfo(path).isRelative()) path = QDir(folder).filePath(path);
        const QFileInfo info(path);
        if (!info.exists()) {
            code = info.absoluteDir().exists() ? kShellFileNotFound : kShellPathNotFound;
        } else if (IsProgramFile(path)) {
            // No shell takes part: double quotes group words, so `-x "a b"` gives the two
            // arguments -x and a b, and wildcards or variables are not expanded.
            const QStringList arguments = QProcess::splitCommand(parameters);
            if (!ConfirmYesNo(ProgramStartQuestion(info.absoluteFilePath(), arguments), QString(), 2))
                return kShellAccessDenied; // the user's choice: nothing to report
            // Desktop entries are kept out even with the execute permission, because they are
            // descriptions for the desktop to launch and not programs a process can run.
            if (info.isExecutable() && info.isFile() && !info.suffix().endsWith(QLatin1String("desktop"), Qt::CaseInsensitive)) {
                const QString workDir = folder.isEmpty() ? info.absolutePath() : folder;
                code = QProcess::startDetached(info.absoluteFilePath(), arguments, workDir) ? kShellOk
                                                                                             : kShellAccessDenied;
            } else {
                // Reached by files that run their content without being executable themselves,
                // such as a script lacking the permission; the question above has been answered by
                // then.
                code = DesktopOpen(QUrl::fromLocalFile(info.absoluteFilePath())) ? kShellOk : kShellNoAssociation;
            }
        } else {
            code = DesktopOpen(QUrl::fromLocalFile(info.absoluteFilePath())) ? kShellOk : kShellNoAssociation;
        }
    }
    // The code is returned whether or not a message was shown, so a caller that passes
    // reportErrors as false has to look at it.
    if (reportErrors && code >= 1 && code <= 32) ReportShellError(file, parameters, code);
    return code;
}

QString WebAddressOf(const QString& address)
{
    const QString a = address.trimmed();
    if (a.isEmpty()) return QString();
    if (a.startsWith(QLatin1String("www"), Qt::CaseInsensitive)) return QStringLiteral("http://") + a;
    if (!a.startsWith(QLatin1String("http"), Qt::CaseInsensitive)) return QStringLiteral("http://www.") + a;
    return a;
}

QString& MakerWebAddress()
{
    static QString address;
    return address;
}

void OpenWebAddress(const QString& address)
{
    // A blank address opens the maker's page; if that is not set either, the call ends without a
    // message.
    const QString target = address.trimmed().isEmpty() ? WebAddressOf(MakerWebAddress()) : WebAddressOf(address);
    if (target.isEmpty()) return;
    ShellExecuteChecked(QStringLiteral("Open"), target, QString(), true, 1);
}

namespace {

// The characters a mailto part keeps as they are besides the unreserved ones
// (RFC 6068 "some-delims", less the "@" that parts an address and the ","
// that parts the addresses).
const QByteArray kMailToKept = QByteArrayLiteral("!$'()*+;:");

// One address: every "@" but the last one encoded, each part percent-encoded.
QByteArray MailToAddress(const QString& address)
{
    // Only the last "@" separates the mailbox from the domain; earlier ones are encoded, so
    // "a@b@c" becomes "a%40b@c".
    const qsizetype at = address.lastIndexOf(u'@');
    if (at < 0) return QUrl::toPercentEncoding(address, kMailToKept);
    return QUrl::toPercentEncoding(address.left(at), kMailToKept) + '@' + QUrl::toPercentEncoding(address.mid(at + 1), kMailToKept);
}

} // namespace

// Builds the whole address already encoded. "a@x, b@y" with the subject "Hola y" gives
// "mailto:a@x,b@y?subject=Hola%20y". The commas between addresses are put back after each part is
// encoded, so they keep their meaning as separators.
QString MailToText(const QString& address, const QString& subject, const QString& body)
{
    QByteArrayList addresses;
    for (const QString& a : address.split(u',')) addresses << MailToAddress(a.trimmed());
    QByteArray text = "mailto:" + addresses.join(',');
    QByteArrayList fields;
    // Encoding without exceptions also covers "&" and "=", which would otherwise end the field or
    // start another.
    if (!subject.isEmpty()) fields << "subject=" + QUrl::toPercentEncoding(subject);
    if (!body.isEmpty()) {
        // Line breaks of a body go as CR LF.
        QString lines = body;
        // All kinds of line break are first reduced to LF and only then widened; replacing LF
        // directly would turn an existing CR LF into CR CR LF.
        lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n').replace(QStringLiteral("\n"), QStringLiteral("\r\n"));
        fields << "body=" + QUrl::toPercentEncoding(lines);
    }
    if (!fields.isEmpty()) text += '?' + fields.join('&');
    // After the encoding only ASCII is left, so the conversion loses nothing.
    return QString::fromLatin1(text);
}

void MailTo(const QString& address, const QString& subject, const QString& body)
{
    const QString text = MailToText(address, subject, body);
    // The text is read as already encoded, so its percent signs are not encoded a second time.
    const QUrl url = QUrl::fromEncoded(text.toLatin1(), QUrl::StrictMode);
    const int code = DesktopOpen(url) ? kShellOk : kShellNoAssociation;
    // Mail does not pass through ShellExecuteChecked, so the failure is reported here.
    if (code <= 32) ReportShellError(text, QString(), code);
}

void ExecuteLink(int kind, const QString& target)
{
    if (target.isEmpty()) return;
    // A number that is none of the three kinds reaches the default branch and does nothing.
    switch (static_cast<TkxLinkKind>(kind)) {
    case TkxLinkKind::lkDocument:
        ShellExecuteChecked(QStringLiteral("Open"), target, QString(), true, 1);
        break;
    case TkxLinkKind::lkEMail: MailTo(target); break;
    case TkxLinkKind::lkWeb: OpenWebAddress(target); break;
    default: break;
    }
}

// ------------------------------------------------------------ outside programs

QString TkxExecute::ErrorMessage() const
{
    // Cuts the command to the same 255 characters that Run uses, so the message names what was
    // really tried.
    return Command.left(255) + QStringLiteral(": ") + ShellErrorText(ErrorCode) + QStringLiteral(" Status (") +
           QString::number(ErrorCode) + u')';
}

void TkxExecute::ShowError() const
{
    ShowMessageDlgEx(ErrorMessage(), QString(), TMsgDlgType::mtError, mbOKOnly, 1, true, 0);
}

// Returns true once the program has started or, with Wait, once it has ended, whatever its exit
// code. A failure shows no window here: it is told by false, ErrorCode and OnError, and the caller
// may then use ShowError.
bool TkxExecute::Run()
{
    const QString command = Command.left(255);
    const QStringList arguments = QProcess::splitCommand(Parameters.left(255));
    // Copied so that the function run in the child holds its own value and does not reach back
    // into this object.
    const uint8_t priority = Priority;

    QProcess process;
    process.setProgram(command);
    process.setArguments(arguments);
    // A program that reads its input finds the end at once instead of waiting for it.
    process.setStandardInputFile(QProcess::nullDevice());
    // This runs in the child between fork and exec, where only async-signal-safe calls are
    // allowed: no allocation, no Qt and no locks.
    process.setChildProcessModifier([priority] {
        // A process group of its own, like a new console.
        ::setpgid(0, 0);
        // 19 is the lowest priority there is, and a negative value raises it; priority 0 changes
        // nothing.
        if (priority == 1) ::setpriority(PRIO_PROCESS, 0, 19);
        else if (priority >= 2) ::setpriority(PRIO_PROCESS, 0, -5); // refused without the right: stays normal
    });

    bool started = false;
    if (Wait) {
        process.start();
        started = process.waitForStarted(-1);
    } else {
        qint64 pid = 0;
        // A detached program outlives the QProcess object, and its exit code is not collected.
        started = process.startDetached(&pid);
        if (started) ProcessId = pid;
    }
    // When the command is really a document, the desktop opens it. Program files are excluded, so
    // one that failed to start is reported and not tried by another way. Success here returns at
    // once even with Wait set, and ProcessId is not updated.
    if (!started && UseAssociation && !command.isEmpty() && QFileInfo::exists(command) && !IsProgramFile(command)) {
        if (DesktopOpen(QUrl::fromLocalFile(QFileInfo(command).absoluteFilePath()))) return true;
    }
    if (!started) {
        // Set before OnError is called, because a handler that asks for ErrorMessage reads it.
        ErrorCode = StartFailureCode(command);
        if (OnError) OnError(*this);
        return false;
    }
    if (!Wait) return true;

    ProcessId = process.processId();
    // Stays true while the loop below handles events, so that code called from there can see that
    // a run is in progress.
    Running = true;
    if (BlockWhileWaiting) {
        process.waitForFinished(-1);
    } else {
        // Keeps the windows alive while waiting. User input is handled too, so other code of the
        // program may run before this call returns; the wait of up to 50 ms keeps the loop from
        // using the processor without pause.
        while (process.state() != QProcess::NotRunning) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
            process.waitForFinished(50);
        }
    }
    ExitCode = process.exitCode();
    Running = false;
    return true;
}

// ------------------------------------------------------------ shell routines

QString GetMyDocumentsFolder()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Qt gives an empty text when it cannot determine the folder. A path that is returned need not
    // exist yet.
    if (folder.isEmpty()) throw EkxException(QStringLiteral("Could not find MyDocuments folder location."));
    return folder;
}

std::function<bool(QString& fileName, const QString& defaultExt, const QString& filter)>& SelectOpenFileHook()
{
    static std::function<bool(QString&, const QString&, const QString&)> hook;
    return hook;
}

bool SelectOpenFile(QString& fileName, const QString& defaultExt, const QString& filter)
{
    const auto& hook = SelectOpenFileHook();
    // Without a hook the answer is false and fileName keeps its value.
    return hook && hook(fileName, defaultExt, filter);
}

// Refuses a blank name, the root and the home folder before anything is touched. True means the
// folder is gone, also when it was not there to begin with; false means the user declined or
// something could not be removed.
bool DeleteFolder(const QString& folder, bool confirm)
{
    const QString trimmed = folder.trimmed();
    if (trimmed.isEmpty()) RaiseStop(QStringLiteral("No se ha indicado la carpeta a borrar"));
    // Made absolute and cleaned before the comparisons, so a roundabout form is caught as well:
    // "/tmp/.." becomes "/" and is refused.
    const QString path = QDir::cleanPath(QFileInfo(trimmed).absoluteFilePath());
    if (QDir(path).isRoot() || path == QDir::cleanPath(QDir::homePath()))
        RaiseStop(QStringLiteral("No se puede borrar la carpeta: ") + path);
    QDir dir(path);
    if (!dir.exists()) return true;
    if (confirm && !ConfirmYesNo(QStringLiteral("¿Borrar la carpeta ") + path + QStringLiteral(" y todo su contenido?"),
                                 QString(), 2))
        return false;
    // Goes on after an entry it cannot delete, so a false result may leave the folder partly
    // emptied.
    return dir.removeRecursively();
}
