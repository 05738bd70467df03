// The help texts: the file's exact layout, import (twice, a topic outside
// any window, notes kept), a round trip through a second database, the
// escaping of awkward texts, and the table a component name stands for.
#include "app/kxHelpXML.h"

#include "app/appLibrary.h"
#include "app/appSchema.h"
#include "app/dmHelp.h"
#include "framework/data/kxDB.h"
#include "framework/data/kxDataLibrary.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxLibrary.h"
#include "framework/data/kxSession.h"
#include "framework/reports/kxReportsLibrary.h"
#include "masters/mastersLibrary.h"
#include "support/kxTestConnection.h"
#include "usersFixture.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>

using namespace app;

namespace {

// Exercises TkxHelpXML's export and import against a real test database, together with the table
// name derived from a component's name. The fixture builds a fresh schema for each test. Tests
// seed it with Exec or write a file by hand in the temporary folder, run the import or export, and
// compare either the file's bytes through Read or the stored rows through All. The tests of
// refused files compare the stored rows after the exception, because a refusal must also leave the
// database as it was.
class HelpTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        Session() = TkxSession();
        // The libraries are registered before InitializeDatabase runs. The tests insert into the
        // help tables straight after SetUp, so those tables must exist by then.
        RegisterLibraries({&FrameworkDataLibrary(), &FrameworkReportsLibrary(), &masters::Library(), &app::Library()});
        conn = KxConnectTestDatabase(db);
        InitializeDatabase(*conn);
    }
    void TearDown() override
    {
        // The connection goes first, while the session and the test database it works with are
        // still in place.
        conn.reset();
        Session() = TkxSession();
    }
    void Exec(const QString& sql) { conn->ExecuteDirect(sql); }
    QString File(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // A file that cannot be opened gives an empty array, just as an empty file does, so a failed
    // export shows up as a mismatch with kExpected.
    static QByteArray Read(const QString& file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // ASSERT_TRUE needs a void function and leaves only Write, not the calling test. The QFile is
    // closed on return, so the bytes are on disk before an import reads them.
    void Write(const QString& file, const QByteArray& bytes)
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // A row comes back as its columns joined by "|", with a NULL shown as "<null>", which keeps it
    // apart from an empty text.
    QStringList Rows(TkxConnection& c, const char* sql) { return KxQueryRows(c, QString::fromLatin1(sql), true); }
    // Takes the connection as a parameter so that the round trip can look at its second database
    // too. Each query is sorted by its key, so two snapshots are equal when the tables hold the
    // same rows, whatever order they were inserted in. Notas is read as well, to show that an
    // import leaves it alone.
    QStringList All(TkxConnection& c)
    {
        return Rows(c, "SELECT Modulo, Idioma, Texto, Notas FROM HelpModulo ORDER BY Modulo, Idioma") +
               Rows(c, "SELECT Modulo, Idioma, Tema, Texto FROM HelpModuloTemas ORDER BY Modulo, Idioma, Tema") +
               Rows(c, "SELECT Tabla, Idioma, Texto FROM HelpTabla ORDER BY Tabla, Idioma") +
               Rows(c, "SELECT Tabla, Idioma, Campo, Texto FROM HelpTablaCampos ORDER BY Tabla, Idioma, Campo");
    }

    QTemporaryDir dir;
    TkxTestDatabase db;
    // Declared after db, so it is destroyed before it even if TearDown has not released it.
    std::unique_ptr<TkxConnection> conn;
};

// The layout the file has, line by line (CR LF), in ISO-8859-1.
const QByteArray kExpected =
    "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n"
    "<VavazHelp Version=\"1.0\">\r\n"
    "   <Modulo id=\"TqzGN907\" Idioma=\"ESP\">\r\n"
    "<Texto><![CDATA[]]></Texto>\r\n"
    "   <Tema id=\"actCerrarSesion\">\r\n"
    "<Texto><![CDATA[Cierra la sesi\xf3n]]></Texto>\r\n"
    "   </Tema>\r\n"
    "   <Tema id=\"actMostrar\">\r\n"
    "<Texto><![CDATA[Muestra]]></Texto>\r\n"
    "   </Tema>\r\n"
    "   </Modulo>\r\n"
    "   <Tabla id=\"Clientes\" Idioma=\"ESP\">\r\n"
    "<Texto><![CDATA[Los clientes]]></Texto>\r\n"
    "   <Campo id=\"Nombre\">\r\n"
    "<Texto><![CDATA[Raz\xf3n social\r\nsegunda l\xednea]]></Texto>\r\n"
    "   </Campo>\r\n"
    "   </Tabla>\r\n"
    "</VavazHelp>\r\n";

} // namespace

TEST_F(HelpTexts, ExportWritesTheFileLayout)
{
    // A window with topics and no text of its own, its notes not exchanged;
    // a topic of another language stays out of this window's element.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto, Notas) VALUES ('TqzGN907', 'ESP', '', 'nota')"));
    // The topics go in as actMostrar, actCerrarSesion, and the file must list them the other way
    // round, sorted by id. The spaces and line feed around "Cierra la sesión" must be gone from
    // the file, while the ENG row must not appear in the ESP element.
    Exec(QStringLiteral("INSERT INTO HelpModuloTemas (Modulo, Idioma, Tema, Texto) VALUES "
                        "('TqzGN907', 'ESP', 'actMostrar', 'Muestra'), ('TqzGN907', 'ESP', 'actCerrarSesion', '  Cierra la sesión \n'), "
                        "('TqzGN907', 'ENG', 'actMostrar', 'Shows')"));
    Exec(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('Clientes', 'ESP', 'Los clientes')"));
    // The CR LF within the text is written as it is, and each accented letter becomes a single
    // byte: the "ó" of "Razón" is \xf3 in kExpected.
    Exec(QStringLiteral("INSERT INTO HelpTablaCampos (Tabla, Idioma, Campo, Texto) VALUES "
                        "('Clientes', 'ESP', 'Nombre', 'Razón social\r\nsegunda línea')"));
    const QString file = File("VavazHelp.xml");
    // The file already exists, so the export has to replace it and not append or refuse.
    Write(file, "old contents that are replaced");
    TkxHelpXML::ExportHelp(file, *conn);
    // Bytes are compared, not parsed XML, so indentation, line ends and encoding all count.
    EXPECT_EQ(Read(file), kExpected);
}

TEST_F(HelpTexts, ImportStoresByKeyTwiceTheSameAndKeepsNotes)
{
    const QString file = File("VavazHelp.xml");
    Write(file, kExpected);
    // The file holds an empty text for this same key. The import must replace 'antes' with that
    // empty text and yet keep 'mis notas', which the file does not carry.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto, Notas) VALUES ('TqzGN907', 'ESP', 'antes', 'mis notas')"));
    TkxHelpXML::ImportHelp(file, *conn);
    const QStringList once = All(*conn);
    // The field's text was written with CR LF but is stored with LF alone, since an XML parser
    // turns line ends into LF. The window's text is empty, not NULL.
    EXPECT_EQ(once, (QStringList{
                        "TqzGN907|ESP||mis notas",
                        "TqzGN907|ESP|actCerrarSesion|Cierra la sesión",
                        "TqzGN907|ESP|actMostrar|Muestra",
                        "Clientes|ESP|Los clientes",
                        QStringLiteral("Clientes|ESP|Nombre|Razón social\nsegunda línea"),
                    }));
    // Every key now exists, so this pass has to update rows. A plain insert would break on the
    // keys or leave duplicates.
    TkxHelpXML::ImportHelp(file, *conn);
    EXPECT_EQ(All(*conn), once);
}

TEST_F(HelpTexts, ATopicOutsideAnyWindowIsNotStored)
{
    const QString file = File("h.xml");
    // There are two stray elements before any window and one after a window has closed. The last
    // one matters most: an importer that still remembered M after </Modulo> would store "despues"
    // as a topic of M.
    Write(file, "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp Version=\"1.0\">\r\n"
                "   <Tema id=\"suelto\">\r\n<Texto><![CDATA[nada]]></Texto>\r\n   </Tema>\r\n"
                "   <Campo id=\"suelto\">\r\n<Texto><![CDATA[nada]]></Texto>\r\n   </Campo>\r\n"
                "   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto><![CDATA[m]]></Texto>\r\n   </Modulo>\r\n"
                "   <Tema id=\"despues\">\r\n<Texto><![CDATA[nada]]></Texto>\r\n   </Tema>\r\n"
                "</VavazHelp>\r\n");
    TkxHelpXML::ImportHelp(file, *conn);
    // Only the window remains. Its notes are NULL because no earlier row supplied any.
    EXPECT_EQ(All(*conn), QStringList{"M|ESP|m|<null>"});
}

TEST_F(HelpTexts, RoundTripThroughAnotherDatabaseKeepsAwkwardTexts)
{
    // Quotes and markup in ids, "]]>" and characters ISO-8859-1 lacks in texts.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto) VALUES ('Tq\"<&>', 'ESP', ' a ]]> b ')"));
    // The text ends in "]]]>", so the CDATA terminator is preceded by one more bracket, and
    // splitting it must neither lose nor add one. The euro sign and the dash have no ISO-8859-1
    // byte and need another way into the file.
    Exec(QStringLiteral("INSERT INTO HelpModuloTemas (Modulo, Idioma, Tema, Texto) VALUES ('Tq\"<&>', 'ESP', 'T', 'Precio en € — ]]]>')"));
    // Backslashes and braces must pass untouched. These accented letters do exist in ISO-8859-1,
    // unlike the characters of the topic above.
    Exec(QStringLiteral("INSERT INTO HelpTabla (Tabla, Idioma, Texto) VALUES ('Clientes', 'ESP', '{\\rtf1 Ñandú}')"));
    const QString first = File("first.xml");
    TkxHelpXML::ExportHelp(first, *conn);

    TkxTestDatabase otherDb;
    std::unique_ptr<TkxConnection> other = KxConnectTestDatabase(otherDb);
    // Relies on the libraries registered in SetUp; only the connection is new.
    InitializeDatabase(*other);
    TkxHelpXML::ImportHelp(first, *other);
    // Texts arrive trimmed.
    EXPECT_EQ(All(*other), (QStringList{
                               QStringLiteral("Tq\"<&>|ESP|a ]]> b|<null>"),
                               QStringLiteral("Tq\"<&>|ESP|T|Precio en € — ]]]>"),
                               QStringLiteral("Clientes|ESP|{\\rtf1 Ñandú}"),
                           }));
    const QString second = File("second.xml");
    TkxHelpXML::ExportHelp(second, *other);
    // The first database still holds ' a ]]> b ' with its outer spaces and the second holds it
    // trimmed. The files are equal because the export trims as well.
    EXPECT_EQ(Read(second), Read(first));
    other.reset();
}

TEST_F(HelpTexts, ErrorsReachTheCaller)
{
    EXPECT_THROW(TkxHelpXML::ImportHelp(File("missing.xml"), *conn), EkxException);
    const QString broken = File("broken.xml");
    // The Modulo element is closed by </Tabla>, so the file is not well formed although its first
    // text is complete.
    Write(broken, "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp>\r\n   <Modulo id=\"M\" Idioma=\"ESP\">\r\n"
                  "<Texto><![CDATA[m]]></Texto>\r\n   </Tabla>\r\n");
    EXPECT_THROW(TkxHelpXML::ImportHelp(broken, *conn), EkxException);
    // The export does not create missing folders; it throws.
    EXPECT_THROW(TkxHelpXML::ExportHelp(File("no/such/folder/h.xml"), *conn), EkxException);
    EXPECT_TRUE(TkxHelpXML::DefaultFileName().endsWith(QStringLiteral("/VavazHelp.xml")));
}

// A file with a fault stores nothing at all, whichever the fault, and the
// message names the line; the texts stored before stay as they were.
TEST_F(HelpTexts, AFaultyFileStoresNothingAndNamesTheLine)
{
    QByteArray good = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp Version=\"1.0\">\r\n";
    for (int i = 1; i <= 6; ++i)
        good += "   <Modulo id=\"Tqz" + QByteArray::number(i) + "\" Idioma=\"ESP\">\r\n<Texto><![CDATA[texto " +
                QByteArray::number(i) + "]]></Texto>\r\n   </Modulo>\r\n"; // lines 3 to 20
    // The reason is only a part of the expected message, enough to fix the line number and, where
    // given, the cause.
    const struct {
        const char* what;
        QByteArray tail; // from line 21
        const char* reason;
    } cases[] = {
        {"a closing tag that does not match", "   <Modulo id=\"M\" Idioma=\"ESP\">\r\n</Tabla>\r\n", "(línea 22)"},
        {"markup inside a text", "   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto>uno <b>dos</b></Texto>\r\n</Modulo></VavazHelp>\r\n",
         "(línea 22): el texto contiene el elemento <b>"},
        {"a comment inside a text", "   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto>uno<!-- x -->dos</Texto>\r\n</Modulo></VavazHelp>\r\n",
         "(línea 22): el texto contiene un comentario"},
        {"a text the database refuses",
         "   <Modulo id=\"MALO\" Idioma=\"ESP\">\r\n<Texto>malo</Texto>\r\n</Modulo></VavazHelp>\r\n",
         "(línea 22): no se ha podido guardar el texto de MALO/ESP: "},
    };
    // The file also carries Tqz1, with "texto 1". If any part of a failed import were kept, this
    // older text would be overwritten and the comparison with before would show it.
    Exec(QStringLiteral("INSERT INTO HelpModulo (Modulo, Idioma, Texto) VALUES ('Tqz1', 'ESP', 'el de antes')"));
    // Makes the database itself reject the key MALO. That window comes after six good ones, so the
    // case checks that rows accepted earlier in the same import are undone too.
    RefuseValue(*conn, QStringLiteral("HelpModulo"), QStringLiteral("Modulo"), QStringLiteral("'MALO'"));
    const QStringList before = All(*conn);
    for (const auto& c : cases) {
        const QString file = File("faulty.xml");
        Write(file, good + c.tail);
        // Stays empty if the import does not throw, and then the checks on the message fail, so a
        // missing exception is caught without a check of its own.
        QString message;
        try {
            TkxHelpXML::ImportHelp(file, *conn);
        } catch (const EkxException& e) {
            message = e.Message();
        }
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << message.toStdString();
        EXPECT_TRUE(message.endsWith(QStringLiteral("No se ha importado ningún texto."))) << c.what << ": " << message.toStdString();
        EXPECT_EQ(All(*conn), before) << c.what;
        // A transaction left open would carry over into the next case and could hide a missing
        // rollback from All, which reads on the same connection.
        EXPECT_FALSE(conn->InTransaction()) << c.what;
    }
}

// Files that would bring the program down or store other texts than they
// hold are refused before anything is stored: a nesting no help file has
// (200,000 levels once crashed the program), external entities, UTF-8 text
// declared as ISO-8859-1, a FIFO.
TEST_F(HelpTexts, HostileFilesAreRefusedAndStoreNothing)
{
    const QByteArray head = "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp Version=\"1.0\">\r\n"
                            "   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto><![CDATA[uno]]></Texto>\r\n   </Modulo>\r\n";
    // Each case holds a whole file. The two deep ones differ in where the nesting starts: inside a
    // Texto the first <x> is already refused, while outside one it is the limit of 64 levels that
    // stops the reading.
    const struct {
        const char* what;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"200,000 nested elements in a text",
         head + "   <Modulo id=\"N\" Idioma=\"ESP\">\r\n<Texto>" + QByteArray("<x>").repeated(200000) +
             QByteArray("</x>").repeated(200000) + "</Texto></Modulo></VavazHelp>\r\n",
         "el texto contiene el elemento <x>"},
        {"200,000 nested elements",
         head + "   <Modulo id=\"N\" Idioma=\"ESP\">\r\n" + QByteArray("<x>").repeated(200000) + "<Texto>t</Texto>" +
             QByteArray("</x>").repeated(200000) + "</Modulo></VavazHelp>\r\n",
         "se anidan a más de 64 niveles"},
        {"an external entity",
         "<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<!DOCTYPE VavazHelp [<!ENTITY h SYSTEM '/etc/hostname'>]>\r\n"
         "<VavazHelp Version=\"1.0\">\r\n   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto>&h;</Texto>\r\n   </Modulo>\r\n</VavazHelp>\r\n",
         "declara la entidad externa \"h\""},
        {"UTF-8 text declared ISO-8859-1",
         head + "   <Modulo id=\"N\" Idioma=\"ESP\">\r\n<Texto><![CDATA[Raz\xc3\xb3n social]]></Texto>\r\n   </Modulo>\r\n</VavazHelp>\r\n",
         "(línea 7): declara la codificación ISO-8859-1 pero su texto está en UTF-8"},
    };
    for (const auto& c : cases) {
        const QString file = File("hostile.xml");
        Write(file, c.bytes);
        QString message;
        try {
            TkxHelpXML::ImportHelp(file, *conn);
        } catch (const EkxException& e) {
            message = e.Message();
        }
        // The message is cut to 300 characters so that a failure does not flood the test output.
        EXPECT_TRUE(message.contains(QString::fromUtf8(c.reason))) << c.what << ": " << message.left(300).toStdString();
        EXPECT_EQ(All(*conn), QStringList()) << c.what;
    }
    const QString fifo = File("tuberia.xml");
    // Opening a FIFO for reading normally blocks until something opens it for writing, and nothing
    // does here. An import that tried to read it would hang instead of throwing.
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    EXPECT_THROW(TkxHelpXML::ImportHelp(fifo, *conn), EkxException);
}

namespace {

// The process's resident memory and its peak since the last reset, in KB.
qint64 MemoryKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    // Returns -1 when the status file cannot be opened. A key that is not found gives 0, since the
    // empty capture converts to 0.
    if (!status.open(QIODevice::ReadOnly)) return -1;
    // The multiline option lets ^ and $ match at each line of the file, so for VmRSS a line such
    // as "VmRSS:   1234 kB" gives 1234.
    const QRegularExpression line(QStringLiteral("^%1:\\s+(\\d+) kB$").arg(QString::fromLatin1(key)), QRegularExpression::MultilineOption);
    return line.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
}

} // namespace

// The file is read as a stream: the memory an import takes follows the
// largest text, not the file (a 150 MB file once took 1.5 GB).
TEST_F(HelpTexts, MemoryStaysFarBelowTheFileSize)
{
    const QString file = File("grande.xml");
    {
        // The inner block closes the file before the import opens it. A topic takes 464 bytes and
        // a pass of the loop writes 1000 of them, so the limit of 62,914,560 bytes is passed after
        // 136 passes.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("<?xml version='1.0' encoding='ISO-8859-1'?>\r\n<VavazHelp Version=\"1.0\">\r\n");
        // Topics outside any window: read through, never stored.
        const QByteArray topic = "   <Tema id=\"suelto\">\r\n<Texto><![CDATA[" + QByteArray(400, 'x') + "]]></Texto>\r\n   </Tema>\r\n";
        while (f.size() < (qint64(60) << 20)) f.write(topic.repeated(1000));
        // The only text to be stored stands at the very end, so finding it later proves that the
        // whole file was read.
        f.write("   <Modulo id=\"M\" Idioma=\"ESP\">\r\n<Texto><![CDATA[fin]]></Texto>\r\n   </Modulo>\r\n</VavazHelp>\r\n");
    }
    // On Linux, writing 5 here resets the process's peak resident size to its current size.
    // Without it, the peak could come from an earlier test.
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (!reset.open(QIODevice::WriteOnly) || reset.write("5") != 1) GTEST_SKIP() << "the peak memory cannot be reset here";
    // Closing flushes QFile's buffer, so the reset takes effect before the starting size is read.
    reset.close();
    const qint64 resident = MemoryKb("VmRSS");
    TkxHelpXML::ImportHelp(file, *conn);
    // The peak during the import less the size before it. Reading VmRSS again would miss memory
    // already given back.
    const qint64 growth = MemoryKb("VmHWM") - resident;
    // The limit is 20 MB, about a third of the file, so holding the whole file in memory would
    // fail.
    EXPECT_LT(growth, 20 * 1024) << growth << " KB for a file of 60 MB";
    EXPECT_EQ(All(*conn), QStringList{"M|ESP|fin|<null>"});
}

TEST(HelpTableOfComponent, LeadingDcGoes)
{
    // The prefix goes whether written "dc" or "DC". A name without it is returned as it is, and so
    // is "d", which is shorter than the prefix.
    const struct {
        const char* Component;
        const char* Table;
    } cases[] = {{"dcClientes", "Clientes"}, {"DCProductos", "Productos"}, {"Clientes", "Clientes"}, {"d", "d"}};
    for (const auto& c : cases)
        EXPECT_EQ(HelpTableOfComponent(QString::fromLatin1(c.Component)), QString::fromLatin1(c.Table)) << c.Component;
}
