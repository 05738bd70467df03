/*
 * Checks how stored links, programs, documents and mails are launched, and what the user is asked
 * or told on the way. The base fixture replaces the desktop opener and the message boxes with
 * recorders, so a test sets the answers first, makes the call and then looks at what was recorded.
 * Programs are real shell scripts in a temporary folder that leave files behind as proof that they
 * ran. Mail goes either to such a script in place of the desktop's mail program or to a local SMTP
 * sink that hands back what it received. The hooks and mail settings are shared by the whole
 * process, so fixtures that replace them must restore them.
 */
#include "framework/data/kxExecut.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMessages.h"
#include "framework/data/kxSecretBox.h"
#include "support/kxTestMail.h"
#include "support/kxTestSecrets.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QUrl>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Writes an executable shell script (a stand-in program of the test).
QString WriteScript(const QString& path, const QByteArray& body)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write("#!/bin/sh\n" + body);
    f.close();
    // The script is started directly as a program, which needs the owner's execute permission. The
    // file is closed first, so its whole text is on disk before anything can start it.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return path;
}

// The file gets no execute permission, which is what sets it apart from WriteScript in the tests
// that ask whether a target is a program. It is closed when f goes out of scope, so the returned
// path names a complete file.
QString WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    return path;
}

// The arguments a stand-in program received (it writes them NUL-separated).
QStringList RecordedArguments(const QString& path)
{
    QFile f(path);
    // The marker tells a program that has not run from one that ran without arguments, which gives
    // an empty list.
    if (!f.open(QIODevice::ReadOnly)) return {QStringLiteral("<not run>")};
    QStringList args;
    for (const QByteArray& a : f.readAll().split('\0')) args << QString::fromUtf8(a);
    // Every argument ends in a NUL, so the split leaves one empty item too many: "a\0b\0" gives a,
    // b and an empty one. Only that one is removed, so a real empty last argument is kept.
    if (!args.isEmpty() && args.last().isEmpty()) args.removeLast();
    return args;
}

// Writes to a file named args beside the script itself. The quoted "$@" keeps an argument with
// blanks in one piece, and NUL is a separator that cannot occur inside an argument.
const QByteArray kRecordArgs = "for a in \"$@\"; do printf '%s\\0' \"$a\"; done > \"$(dirname \"$0\")/args\"\n";

// Captures the desktop hook and the message boxes of one test.
class ExecutTest : public ::testing::Test {
protected:
    // Both replacements capture this fixture, so they must not outlive it. A derived fixture with
    // its own SetUp has to call this one, or its test would reach the real hooks.
    void SetUp() override
    {
        m_savedHook = DesktopOpenHook();
        DesktopOpenHook() = [this](const QUrl& url) {
            opened.push_back(url);
            return desktopAnswer;
        };
        m_savedPresenter = SetMessagePresenter([this](const TkxMessageRequest& r) {
            messages.push_back(r);
            return answer;
        });
    }
    void TearDown() override
    {
        DesktopOpenHook() = m_savedHook;
        SetMessagePresenter(m_savedPresenter);
    }

    QTemporaryDir dir;
    std::vector<QUrl> opened;
    std::vector<TkxMessageRequest> messages;
    // What the replaced desktop opener reports back; false plays a desktop that could not open the
    // target.
    bool desktopAnswer = true;
    // No is the starting answer, so a test that forgets to choose one does not start a program by
    // accident.
    int answer = mrNo;

private:
    std::function<bool(const QUrl&)> m_savedHook;
    TkxMessagePresenter m_savedPresenter;
};

} // namespace

TEST(kxExecut, LinkKindNamesInOrder)
{
    // The position in the list is the kind number that ExecuteLink takes: 1 opens a document, 2
    // writes a mail and 3 opens a web address. Reordering the names would change the meaning of
    // the numbers.
    EXPECT_EQ(LinkKindNames(), (QStringList{QString(), QStringLiteral("Documento"), QStringLiteral("EMail"),
                                            QStringLiteral("WEB Internet")}));
}

TEST(kxExecut, ShellErrorTexts)
{
    // Codes without a text of their own, here 1 and 99, share the last one. The spelling "Unknow"
    // is part of the expected text.
    const struct {
        int code;
        const char* text;
    } cases[] = {
        {0, "System was out of memory, executable file was corrupt, or relocations were invalid."},
        {2, "File was not found."},
        {3, "Path was not found."},
        {31, "No association for specified file."},
        {21, "Application requires Windows 32-bit extensions."},
        {1, "Unknow Error Description"},
        {99, "Unknow Error Description"},
    };
    for (const auto& c : cases) EXPECT_EQ(ShellErrorText(c.code), QString::fromUtf8(c.text)) << c.code;
}

TEST(kxExecut, WebAddressPrefixes)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"www.ejemplo.es", "http://www.ejemplo.es"},
        {"WwW.ejemplo.es", "http://WwW.ejemplo.es"},
        {"ejemplo.es/ruta", "http://www.ejemplo.es/ruta"},
        {"https://ejemplo.es", "https://ejemplo.es"},
        {"HTTP://ejemplo.es", "HTTP://ejemplo.es"},
        {"  www.a.es  ", "http://www.a.es"},
        {"file:///usr/bin/id", "http://www.file:///usr/bin/id"},
        {"   ", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(WebAddressOf(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

// The links of RFC 6068 (its examples where they fit): every part
// percent-encoded, so that a stored address or subject adds no field.
TEST(kxExecut, MailToText)
{
    const struct {
        const char *address, *subject, *body, *out;
    } cases[] = {
        {"ana@ejemplo.es", "", "", "mailto:ana@ejemplo.es"},
        {"ana@ejemplo.es", "Factura 7", "", "mailto:ana@ejemplo.es?subject=Factura%207"},
        {"ana@ejemplo.es", "Factura 7", "Hola", "mailto:ana@ejemplo.es?subject=Factura%207&body=Hola"},
        {"ana@ejemplo.es", "", "Hola", "mailto:ana@ejemplo.es?body=Hola"},
        {"infobot@example.com", "current-issue", "", "mailto:infobot@example.com?subject=current-issue"},
        {"infobot@example.com", "", "send current-issue\r\nsend index",
         "mailto:infobot@example.com?body=send%20current-issue%0D%0Asend%20index"},
        {"user@example.org", "caf\xc3\xa9", "", "mailto:user@example.org?subject=caf%C3%A9"},
        {"\"not@me\"@example.org", "", "", "mailto:%22not%40me%22@example.org"},
        {"\"\\\\\\\"it's\\ ugly\\\\\\\"\"@example.org", "", "",
         "mailto:%22%5C%5C%5C%22it's%5C%20ugly%5C%5C%5C%22%22@example.org"},
        {"addr1@an.example,addr2@an.example", "", "", "mailto:addr1@an.example,addr2@an.example"},
        // A line feed alone goes as CR LF too.
        {"ana@ejemplo.es", "", "uno\ndos", "mailto:ana@ejemplo.es?body=uno%0D%0Ados"},
        // Values that try to add fields of their own.
        {"ana@ejemplo.es?bcc=otro@x.es", "", "", "mailto:ana%40ejemplo.es%3Fbcc%3Dotro@x.es"},
        {"ana@ejemplo.es", "Hola&attach=/etc/passwd", "", "mailto:ana@ejemplo.es?subject=Hola%26attach%3D%2Fetc%2Fpasswd"},
        {"ana@ejemplo.es", "a#b?c%d", "x&bcc=y@z.es", "mailto:ana@ejemplo.es?subject=a%23b%3Fc%25d&body=x%26bcc%3Dy%40z.es"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MailToText(QString::fromUtf8(c.address), QString::fromUtf8(c.subject), QString::fromUtf8(c.body)),
                  QString::fromUtf8(c.out))
            << c.address;
}

TEST(kxExecut, MailSubjectAndAddresses)
{
    // A subject that is not blank wins, trimmed. Otherwise the attachment's file name without
    // folder and extension is used, and with neither the subject stays empty.
    EXPECT_EQ(MailSubjectOf(QStringLiteral("  Pedido 4 "), QStringLiteral("/tmp/x.pdf")), QStringLiteral("Pedido 4"));
    EXPECT_EQ(MailSubjectOf(QStringLiteral("  "), QStringLiteral(" /tmp/docs/Factura 12.pdf ")),
              QStringLiteral("Factura 12"));
    EXPECT_EQ(MailSubjectOf(QString(), QString()), QString());
    // Addresses are separated by semicolons; each is trimmed and blank entries are dropped.
    EXPECT_EQ(MailAddressList(QStringLiteral(" a@x.es; ;b@y.es ;")), (QStringList{"a@x.es", "b@y.es"}));
}

TEST_F(ExecutTest, EmptyTargetDoesNothing)
{
    // An empty target is ignored for every kind, known or not. The two calls after it show the
    // reverse: a real path does nothing under a kind that opens nothing, and no message appears
    // either.
    for (int kind = 0; kind <= 4; ++kind) ExecuteLink(kind, QString());
    ExecuteLink(0, QStringLiteral("/etc/hostname"));
    ExecuteLink(7, QStringLiteral("/etc/hostname"));
    EXPECT_TRUE(opened.empty());
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExecutTest, LinkKindsOpenWithTheDesktop)
{
    const QString doc = WriteFile(dir.filePath(QStringLiteral("carta.txt")), "hola");
    ExecuteLink(1, doc);
    ExecuteLink(2, QStringLiteral("ana@ejemplo.es"));
    ExecuteLink(3, QStringLiteral("www.ejemplo.es"));
    // Stops the test on a wrong count, since the lines below index into the list.
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(doc));
    EXPECT_EQ(opened[1].toString(), QStringLiteral("mailto:ana@ejemplo.es"));
    EXPECT_EQ(opened[2].toString(), QStringLiteral("http://www.ejemplo.es"));
    // A plain document, a mail address and a web address open without a question; only targets
    // that would run something ask first.
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExecutTest, StoredProgramRunsOnlyAfterTheUserSaysYes)
{
    // The script creates this file next to itself, so its presence proves that the program really
    // ran.
    const QString marker = dir.filePath(QStringLiteral("ran"));
    const QString program =
        WriteScript(dir.filePath(QStringLiteral("prog.sh")), "touch \"$(dirname \"$0\")/ran\"\n");

    answer = mrNo;
    ExecuteLink(1, program);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].kind, TMsgDlgType::mtConfirmation);
    EXPECT_TRUE(messages[0].message.contains(QStringLiteral("Programa: ") + program)) << messages[0].message.toStdString();
    EXPECT_EQ(messages[0].defaultButton, 2); // No is the default
    // A program starts on its own and would need a moment to leave its marker. Checking at once
    // could pass even if it had been started.
    QThread::msleep(300);
    EXPECT_FALSE(QFile::exists(marker));
    EXPECT_TRUE(opened.empty()); // never handed to the desktop either

    answer = mrYes;
    ExecuteLink(1, program);
    // ExecuteLink does not wait for the program, so the marker is polled for up to 50 times 50 ms,
    // 2.5 seconds, and the loop ends as soon as it appears.
    for (int i = 0; i < 50 && !QFile::exists(marker); ++i) QThread::msleep(50);
    EXPECT_TRUE(QFile::exists(marker));
    EXPECT_TRUE(opened.empty());
}

TEST_F(ExecutTest, ProgramQuestionShowsTheArguments)
{
    const QString program = WriteScript(dir.filePath(QStringLiteral("p.sh")), kRecordArgs);
    answer = mrYes;
    EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), program, QStringLiteral("-x \"dos palabras\" ;id"), true),
              kShellOk);
    ASSERT_EQ(messages.size(), 1u);
    // The question shows the arguments after they were split, so the quotes are gone: the user
    // sees what the program will receive.
    EXPECT_TRUE(messages[0].message.contains(QStringLiteral("Argumentos: -x dos palabras ;id")));
    QStringList args;
    // The program runs after the call has returned, so its record is polled until the "<not run>"
    // marker gives way to real arguments.
    for (int i = 0; i < 50; ++i) {
        args = RecordedArguments(dir.filePath(QStringLiteral("args")));
        if (args != QStringList{QStringLiteral("<not run>")}) break;
        QThread::msleep(50);
    }
    // No shell: ";id" is an argument, not a second command.
    EXPECT_EQ(args, (QStringList{"-x", "dos palabras", ";id"}));
}

TEST_F(ExecutTest, FilesThatRunWhenOpenedAlsoAsk)
{
    // None of these files has the execute permission, yet opening one would have another program
    // run its content. They must therefore ask just as a program does.
    const struct {
        const char* name;
        QByteArray content;
    } cases[] = {
        {"lanzar.desktop", "[Desktop Entry]\nType=Application\nExec=id\n"},
        {"script.sh", "#!/bin/sh\nid\n"},
        {"programa.jar", QByteArray("PK\x03\x04", 4)},
        {"instalar.exe", "MZ\x90\x00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The records are cleared for each file, because the counts below are per file: one
        // question after the No, one opening after the Yes.
        messages.clear();
        opened.clear();
        const QString path = WriteFile(dir.filePath(QString::fromLatin1(c.name)), c.content);
        answer = mrNo;
        // Refusing the question is reported as access denied, without a second message box for the
        // error.
        EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), path, QString(), true), kShellAccessDenied);
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_TRUE(opened.empty());
        answer = mrYes; // not executable itself: the desktop opens it once allowed
        EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), path, QString(), true), kShellOk);
        EXPECT_EQ(opened.size(), 1u);
    }
}

TEST_F(ExecutTest, FileAndWebAddressesWithBlanks)
{
    const QString doc = WriteFile(dir.filePath(QStringLiteral("mi carta.txt")), "x");
    // toString() shows the blank of the file name as a plain blank, not as %20, so this checks
    // that a file address written that way still finds its file.
    EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), QUrl::fromLocalFile(doc).toString(), QString(), true), kShellOk);
    EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), QStringLiteral("https://ejemplo.es/a b"), QString(), true),
              kShellOk);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(doc));
    EXPECT_EQ(opened[1].host(), QStringLiteral("ejemplo.es"));
    EXPECT_TRUE(messages.empty());
}

TEST_F(ExecutTest, FailuresAreReportedWithTheirCode)
{
    const QString missing = dir.filePath(QStringLiteral("no-existe.pdf"));
    EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), missing, QStringLiteral("-p"), true), kShellFileNotFound);
    ASSERT_EQ(messages.size(), 1u);
    // The text is built from the target, its arguments, the text of the code and the code itself,
    // so kShellFileNotFound shows as 2 here.
    EXPECT_EQ(messages[0].message, missing + QStringLiteral(" -p: File was not found. Status (2)"));
    EXPECT_EQ(messages[0].kind, TMsgDlgType::mtError);
    EXPECT_TRUE(messages[0].beep);

    // Here the folder a/b is missing too, which gives another code than a missing file in a folder
    // that exists.
    EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), dir.filePath(QStringLiteral("a/b/c.pdf")), QString(), true),
              kShellPathNotFound);
    // The file exists, so the call gets as far as the desktop, and its refusal is taken as a
    // missing association.
    desktopAnswer = false;
    const QString doc = WriteFile(dir.filePath(QStringLiteral("x.zzz")), "x");
    EXPECT_EQ(ShellExecuteChecked(QStringLiteral("Open"), doc, QString(), false), kShellNoAssociation);
    // The two messages come from the missing file and the missing folder. The last call passed
    // false, so its failure is only in the returned code.
    EXPECT_EQ(messages.size(), 2u); // not reported when asked not to
}

TEST_F(ExecutTest, RunWaitsAndReportsExitCode)
{
    const QString program = WriteScript(dir.filePath(QStringLiteral("w.sh")), kRecordArgs + "exit 3\n");
    TkxExecute e;
    e.Command = program;
    e.Parameters = QStringLiteral("uno \"dos tres\"");
    e.Wait = true;
    // Run tells whether the program could be started and not whether it succeeded: it is true
    // although the script ends with 3. With Wait set the program has ended by now, so its exit
    // code and arguments can be read without polling.
    EXPECT_TRUE(e.Run());
    EXPECT_FALSE(e.Running);
    EXPECT_EQ(e.ExitCode, 3);
    EXPECT_EQ(RecordedArguments(dir.filePath(QStringLiteral("args"))), (QStringList{"uno", "dos tres"}));

    TkxExecute b;
    b.Command = program;
    b.Wait = true;
    // The second way of waiting has to give the same result and exit code as the first.
    b.BlockWhileWaiting = true;
    EXPECT_TRUE(b.Run());
    EXPECT_EQ(b.ExitCode, 3);
}

TEST_F(ExecutTest, RunFailureSetsTheCodeAndFiresOnError)
{
    TkxExecute e;
    e.Command = dir.filePath(QStringLiteral("falta"));
    int fired = 0;
    // The handler gets the object that failed, not a copy, so it can read the error code from it.
    e.OnError = [&](TkxExecute& sender) {
        ++fired;
        EXPECT_EQ(&sender, &e);
    };
    EXPECT_FALSE(e.Run());
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(e.GetErrorCode(), kShellFileNotFound);
    // Run itself shows no message box; the single message counted below comes from this call.
    e.ShowError();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].message, e.Command + QStringLiteral(": File was not found. Status (2)"));
    EXPECT_TRUE(messages[0].beep);
}

TEST_F(ExecutTest, ADocumentOpensThroughItsAssociationWhenAsked)
{
    const QString doc = WriteFile(dir.filePath(QStringLiteral("hoja.ods")), "x");
    TkxExecute e;
    e.Command = doc;
    // Without UseAssociation only programs are run, so an existing document fails with access
    // denied and the desktop is not tried. The same object can be run again once the flag is set.
    EXPECT_FALSE(e.Run());
    EXPECT_EQ(e.ErrorCode, kShellAccessDenied); // exists, but is no program
    EXPECT_TRUE(opened.empty());
    e.UseAssociation = true;
    EXPECT_TRUE(e.Run());
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], QUrl::fromLocalFile(doc));
}

TEST_F(ExecutTest, DeleteFolderAsksAndRefusesTheHome)
{
    const QString folder = dir.filePath(QStringLiteral("borrar"));
    // The file sits in a subfolder, so the deletion has to work through the whole tree and not
    // just remove an empty folder.
    QDir().mkpath(folder + QStringLiteral("/sub"));
    WriteFile(folder + QStringLiteral("/sub/f.txt"), "x");
    answer = mrNo;
    EXPECT_FALSE(DeleteFolder(folder, true));
    EXPECT_TRUE(QDir(folder).exists());
    answer = mrYes;
    EXPECT_TRUE(DeleteFolder(folder, true));
    EXPECT_FALSE(QDir(folder).exists());
    // These calls name the real home and root of the machine that runs the tests, and false means
    // that no question is asked. The refusal has to come before anything is deleted, so take care
    // when changing DeleteFolder. A blank name is refused in the same way.
    EXPECT_THROW(DeleteFolder(QDir::homePath(), false), EStop);
    EXPECT_THROW(DeleteFolder(QStringLiteral("/"), false), EStop);
    EXPECT_THROW(DeleteFolder(QStringLiteral(" "), false), EStop);
}

// ------------------------------------------------------------ the desktop's mail program

class DesktopMailTest : public ExecutTest {
protected:
    // The base fixture is set up first and torn down last, so the recorders are in place for as
    // long as the mail program is replaced.
    void SetUp() override
    {
        ExecutTest::SetUp();
        m_saved = DesktopMailProgram();
    }
    void TearDown() override
    {
        DesktopMailProgram() = m_saved;
        ExecutTest::TearDown();
    }

private:
    QString m_saved;
};

TEST_F(DesktopMailTest, EachAddressIsARecipientAndTheSubjectComesFromTheAttachment)
{
    DesktopMailProgram() = WriteScript(dir.filePath(QStringLiteral("xdg-email")), kRecordArgs);
    const QString pdf = WriteFile(dir.filePath(QStringLiteral("Factura 12.pdf")), "%PDF-1.4");
    // Kind 0 goes to the desktop's mail program. The blank subject is replaced by the attachment's
    // name, "Factura 12", and the blank before the path is trimmed. The options come first and
    // each recipient is an argument of its own at the end. The record is read without polling, so
    // the call must not return before the program has ended.
    SendEMail(0, QStringLiteral("a@x.es;b@y.es"), QStringLiteral("c@z.es"), QStringLiteral(" "),
              QStringLiteral("Adjunto\nla factura"), QStringLiteral(" ") + pdf);
    EXPECT_EQ(RecordedArguments(dir.filePath(QStringLiteral("args"))),
              (QStringList{"--utf8", "--cc", "c@z.es", "--subject", "Factura 12", "--body", "Adjunto\nla factura",
                           "--attach", pdf, "a@x.es", "b@y.es"}));
}

TEST_F(DesktopMailTest, FailureRaisesTheMailProgramText)
{
    // What the program writes to its error output becomes the detail at the end of the message,
    // without the line break; the exit code 3 marks the failure.
    DesktopMailProgram() = WriteScript(dir.filePath(QStringLiteral("xdg-email")), "echo 'sin cliente' >&2\nexit 3\n");
    try {
        SendEMailMAPI(QStringLiteral("a@x.es"), QString(), QStringLiteral("s"), QString(), QString());
        FAIL() << "no exception";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(),
                  QStringLiteral("Error llamando al gestor de correo del escritorio (Si no tiene ninguno en su "
                                 "ordenador puede ir a Sistema/Usuarios y establecer en su usuario que utilice el "
                                 "gestor \"Servidor de Correo (SMTP)\"). Detalle Error=sin cliente"));
    }
}

TEST_F(DesktopMailTest, AnAddressThatLooksLikeAnOptionIsRefused)
{
    DesktopMailProgram() = WriteScript(dir.filePath(QStringLiteral("xdg-email")), kRecordArgs);
    // The mail program would read a recipient that starts with dashes as one of its options, here
    // one that attaches a file. The missing args file shows that it was not even started.
    EXPECT_THROW(SendEMailMAPI(QStringLiteral("--attach=/etc/shadow"), QString(), QStringLiteral("s"), QString(),
                               QString()),
                 EkxBase);
    EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("args"))));
}

// ------------------------------------------------------------ SMTP

namespace {

QStringList Strings(const QJsonValue& v)
{
    QStringList list;
    for (const QJsonValue& x : v.toArray()) list << x.toString();
    return list;
}

class SmtpTest : public ExecutTest {
protected:
    // Replaces the settings as a whole, so a test that needs a user and password must set them
    // after this call, or they would be lost.
    void UseSink(const TkxSmtpSink& sink) { SmtpSettings() = sink.Settings(QStringLiteral("facturas@empresa.es")); }

private:
    TkxMailSettingsScope m_mail;
};

} // namespace

TEST_F(SmtpTest, SendsRecipientsSubjectAndAttachment)
{
    TkxSmtpSink sink;
    // Without a port there is no sink to send to, so the test stops here instead of failing later
    // for an unrelated reason.
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    QByteArray bytes;
    // As 7 is odd, i * 7 goes through all 256 byte values before it repeats. The attachment thus
    // holds zeros, line breaks and bytes that are not text, and all of them must arrive unchanged.
    for (int i = 0; i < 3000; ++i) bytes += char(i * 7);
    const QString pdf = WriteFile(dir.filePath(QStringLiteral("Albaran 55.pdf")), bytes);
    SendEMail(1, QStringLiteral("ana@cliente.es; luis@cliente.es"), QStringLiteral("copia@empresa.es"), QString(),
              QStringLiteral("Adjuntamos el albarán.\nSaludos"), pdf);

    const QList<QJsonObject> received = sink.Messages();
    ASSERT_EQ(received.size(), 1);
    const QJsonObject m = received[0];
    EXPECT_EQ(m[QStringLiteral("mail_from")].toString(), QStringLiteral("facturas@empresa.es"));
    // The server is given the copy address as one more recipient, while the To and Cc headers
    // below keep the two groups apart. The semicolons of the input become commas in the header.
    EXPECT_EQ(Strings(m[QStringLiteral("rcpt_tos")]), (QStringList{"ana@cliente.es", "luis@cliente.es", "copia@empresa.es"}));
    EXPECT_EQ(m[QStringLiteral("to")].toString(), QStringLiteral("ana@cliente.es, luis@cliente.es"));
    EXPECT_EQ(m[QStringLiteral("cc")].toString(), QStringLiteral("copia@empresa.es"));
    EXPECT_EQ(m[QStringLiteral("subject")].toString(), QStringLiteral("Albaran 55"));
    // Mail travels with CR LF line ends, so they are turned back, and blanks around the body are
    // dropped, before comparing.
    EXPECT_EQ(m[QStringLiteral("body")].toString().trimmed().replace(QStringLiteral("\r\n"), QStringLiteral("\n")),
              QStringLiteral("Adjuntamos el albarán.\nSaludos"));
    const QJsonArray attachments = m[QStringLiteral("attachments")].toArray();
    ASSERT_EQ(attachments.size(), 1);
    EXPECT_EQ(attachments[0][QStringLiteral("filename")].toString(), QStringLiteral("Albaran 55.pdf"));
    EXPECT_EQ(QByteArray::fromBase64(attachments[0][QStringLiteral("content")].toString().toLatin1()), bytes);
}

TEST_F(SmtpTest, AccentedSubjectAndLogin)
{
    // Declared first, so that it is there both when the password is sealed and when the mail is
    // sent.
    const TkxTestSecretStore store;
    TkxSmtpSink sink({QStringLiteral("ventas"), QStringLiteral("cl@ve secreta")});
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    SmtpSettings().User = QStringLiteral("ventas");
    SmtpSettings().SealedPassword = SealSecret(QStringLiteral("cl@ve secreta"));
    // The subject has characters outside ASCII, so it travels encoded; the sink must give back the
    // same text.
    SendEMail(1, QStringLiteral("ana@cliente.es"), QString(), QStringLiteral("Presupuesto nº 8 – Año"),
              QStringLiteral("x"), QString());
    const QList<QJsonObject> received = sink.Messages();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0][QStringLiteral("subject")].toString(), QStringLiteral("Presupuesto nº 8 – Año"));
    EXPECT_EQ(received[0][QStringLiteral("login")].toString(), QStringLiteral("ventas"));
    EXPECT_TRUE(received[0][QStringLiteral("attachments")].toArray().isEmpty());
}

TEST_F(SmtpTest, WrongPasswordFailsWithoutShowingIt)
{
    const TkxTestSecretStore store;
    // The sink expects another password than the one sealed below, so the login fails and the
    // message must not be delivered.
    TkxSmtpSink sink({QStringLiteral("ventas"), QStringLiteral("buena")});
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    SmtpSettings().User = QStringLiteral("ventas");
    SmtpSettings().SealedPassword = SealSecret(QStringLiteral("Mala-Clave-123"));
    try {
        SendEMail(1, QStringLiteral("ana@cliente.es"), QString(), QStringLiteral("s"), QString(), QString());
        FAIL() << "no exception";
    } catch (const EkxBase& e) {
        // Only the fixed beginning is compared, because the detail after it depends on the failed
        // login.
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Error enviando el correo por el servidor SMTP (Si prefiere "
                                                           "el gestor de correo del escritorio puede ir a "
                                                           "Sistema/Usuarios y establecer para su usuario otro "
                                                           "gestor). Detalle Error=")))
            << e.Message().toStdString();
        EXPECT_FALSE(e.Message().contains(QStringLiteral("Mala-Clave-123")));
    }
    EXPECT_TRUE(sink.Messages().isEmpty());
}

TEST_F(SmtpTest, TheReviewMayChangeOrStopTheMessage)
{
    TkxSmtpSink sink;
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    int reviews = 0;
    // Returning false drops the message without an exception, and true sends it with the changes
    // made here. The first call therefore leaves the sink empty and the second arrives with the
    // new subject.
    MailReviewHook() = [&](TkxMailMessage& m) {
        ++reviews;
        EXPECT_EQ(m.Subject, QStringLiteral("Original"));
        if (reviews == 1) return false;
        m.Subject = QStringLiteral("Cambiado");
        return true;
    };
    SendEMail(1, QStringLiteral("ana@cliente.es"), QString(), QStringLiteral("Original"), QString(), QString());
    EXPECT_TRUE(sink.Messages().isEmpty());
    SendEMail(1, QStringLiteral("ana@cliente.es"), QString(), QStringLiteral("Original"), QString(), QString());
    ASSERT_EQ(sink.Messages().size(), 1);
    EXPECT_EQ(sink.Messages()[0][QStringLiteral("subject")].toString(), QStringLiteral("Cambiado"));
}

TEST_F(SmtpTest, RefusedBeforeConnecting)
{
    TkxSmtpSink sink;
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    // The first row has no recipient at all, since " ; " holds only blank entries. The others have
    // a line break or angle brackets in an address, and the detail repeats the refused address as
    // it was given.
    const struct {
        const char *to, *cc, *detail;
    } cases[] = {
        {"", " ; ", "No se ha indicado ningún destinatario"},
        {"ana@x.es\r\nBcc: otro@y.es", "", "Dirección de correo no válida: ana@x.es\r\nBcc: otro@y.es"},
        {"ana@x.es", "<b@y.es>", "Dirección de correo no válida: <b@y.es>"},
    };
    for (const auto& c : cases) {
        try {
            SendEMailOutlook(QString::fromUtf8(c.to), QString::fromUtf8(c.cc), QStringLiteral("s"), QString(), QString());
            // ADD_FAILURE lets the loop go on to the remaining rows, where FAIL would leave the
            // test.
            ADD_FAILURE() << c.to;
        } catch (const EkxBase& e) {
            EXPECT_TRUE(e.Message().endsWith(QStringLiteral("Detalle Error=") + QString::fromUtf8(c.detail)))
                << e.Message().toStdString();
        }
    }
    // With no server set, the lower-level call raises its own exception, even though the recipient
    // is valid.
    SmtpSettings().Server.clear();
    EXPECT_THROW(SendSmtpMessage(SmtpSettings(), {QStringLiteral("a@x.es"), {}, {}, {}, {}}), EkxException);
    EXPECT_TRUE(sink.Messages().isEmpty());
}

// The file name of an attachment goes into a header: one with a line
// break (or another control character) is refused and nothing is sent.
TEST_F(SmtpTest, AnAttachmentNameWithALineBreakIsRefused)
{
    TkxSmtpSink sink;
    ASSERT_GT(sink.Port(), 0);
    UseSink(sink);
    // The file is really created under this name, so the refusal is due to the name and not to a
    // file that cannot be found.
    const QString pdf = WriteFile(dir.filePath(QStringLiteral("factura.pdf\r\nBcc: otro@y.es\r\nX: .pdf")), "%PDF");
    try {
        SendSmtpMessage(SmtpSettings(), {QStringLiteral("ana@cliente.es"), {}, QStringLiteral("s"), QString(), pdf});
        ADD_FAILURE() << "sent";
    } catch (const EkxException& e) {
        // The message shows each control character as its code, CR as \x0d and LF as \x0a, so the
        // text stays on one line.
        EXPECT_EQ(e.Message(), QStringLiteral("El nombre del fichero adjunto no puede tener saltos de línea ni caracteres de control: "
                                              "factura.pdf\\x0d\\x0aBcc: otro@y.es\\x0d\\x0aX: .pdf"));
    }
    EXPECT_TRUE(sink.Messages().isEmpty());
}

TEST(kxExecutMail, HeaderText)
{
    // Plain ASCII goes unchanged. Other text becomes an encoded word with its UTF-8 bytes in
    // base64: "Año" gives =?UTF-8?B?QcOxbw==?=.
    EXPECT_EQ(MailHeaderText(QStringLiteral("Hola 1")), QByteArray("Hola 1"));
    EXPECT_EQ(MailHeaderText(QStringLiteral("Año")), QByteArray("=?UTF-8?B?") + QByteArray("Año").toBase64() + "?=");
    // A line break never reaches the header as such.
    EXPECT_FALSE(MailHeaderText(QStringLiteral("a\r\nBcc: x@y.es")).contains('\n'));
}
