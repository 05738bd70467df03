/*
 * Runs TkxTextFile against real files in a temporary folder: line reading, writing in three
 * encodings, replacing old files and error texts. A test puts bytes on disk, gives the component a
 * name, mode and encoding, calls Open, then moves through Line with Next or WriteLine and compares
 * Line, LineCount or the raw bytes. Name, mode and encoding go before Open, and written bytes are
 * compared after Close, because a rewrite replaces an existing file only then. The message
 * presenter is shared by the whole process, so the fixture removes it after each test. Two further
 * groups check the error texts and the splitting of delimited text without a file.
 */
#include "framework/data/kxTxtFil.h"

#include "framework/data/kxMessages.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A text file that counts its reads.
class CountingFile : public TkxTextFile {
public:
    using TkxTextFile::TkxTextFile;
    // Open reads the first line by itself, so this is already 1 before any call of Next.
    int Reads = 0;
    void AfterReadLine() override { ++Reads; }
};

class TextFile : public ::testing::Test {
protected:
    // The presenter of the overwrite test refers to locals of that test body, which are gone by
    // now; left in place, a later question would reach dead variables.
    void TearDown() override { SetMessagePresenter(nullptr); }

    QString PathOf(const char* name) const { return dir.filePath(QString::fromLatin1(name)); }
    // Creates the file or replaces its content. The QFile closes as it leaves the scope, so the
    // bytes are on disk before the caller opens the path.
    QString Write(const char* name, const QByteArray& bytes) const
    {
        const QString path = PathOf(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // A file that cannot be opened gives an empty array, just as an empty file does, so comparing
    // with empty bytes does not prove that the file exists.
    static QByteArray Read(const QString& path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The lines of a reading loop.
    static QStringList ReadAll(TkxTextFile& file)
    {
        QStringList lines;
        // Open has already put the first line in Line, so the loop takes Line before it calls
        // Next; the other order would lose that line. An empty file is at its end at once and the
        // body never runs.
        file.Open();
        while (!file.Eof()) {
            lines << file.Line;
            file.Next();
        }
        return lines;
    }

    // GoogleTest builds a new fixture for each test, so each gets a folder of its own, removed
    // with its files at the end; names such as "out.txt" can be used again.
    QTemporaryDir dir;
};

} // namespace

// A line end closes a line and does not open another: "uno\r\ndos\r\ntres\r\n" gives three lines,
// not four, and the text without a final line end gives the same three.
TEST_F(TextFile, ReadingLoopVisitsEveryLineOnce)
{
    struct Case {
        const char* Name;
        QByteArray Bytes;
        QStringList Lines;
    };
    // Some literals are split after a hex escape, as in "Espa\xf1" "a": written together, the "a"
    // would be read as one more hex digit.
    const std::vector<Case> cases = {
        {"crlf", "uno\r\ndos\r\ntres\r\n", {"uno", "dos", "tres"}},
        {"lf-no-end", "uno\ndos\ntres", {"uno", "dos", "tres"}},
        {"cr", "uno\rdos\r", {"uno", "dos"}},
        {"blank-lines", "\r\nuno\r\n\r\n", {"", "uno", ""}},
        {"ansi", "Espa\xf1" "a \x80 \xbfs\xed?\r\n", {QStringLiteral("España € ¿sí?")}},
        // Without a byte of 0x80..0x9F, and with the code page's other signs.
        {"ansi-latin", "A Coru\xf1" "a \xc1vila \xa0\xff\r\n\x8a\x9f\x81\r\n",
         {QStringLiteral("A Coruña Ávila \u00a0ÿ"), QStringLiteral("ŠŸ\u0081")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TkxTextFile file;
        file.SetFileName(Write(c.Name, c.Bytes));
        EXPECT_EQ(ReadAll(file), c.Lines);
        // LineCount is the number of lines read so far, so it equals the size of the file's list
        // only once the loop has ended.
        EXPECT_EQ(file.LineCount(), c.Lines.size());
        EXPECT_EQ(file.Line, c.Lines.last()); // the last line stays after the loop
        file.Close();
        // Close clears the count and the line, so a caller who needs either must take it before
        // closing.
        EXPECT_EQ(file.LineCount(), 0);
        EXPECT_EQ(file.Line, "");
    }
}

TEST_F(TextFile, AnEmptyFileIsAtItsEndAtOnce)
{
    TkxTextFile file;
    file.SetFileName(Write("empty", QByteArray()));
    file.Open();
    // Active and Eof are both true here: being at the end says nothing about whether Open worked.
    // A file with a single blank line would count 1 instead of 0.
    EXPECT_TRUE(file.Active());
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Line, "");
    EXPECT_EQ(file.LineCount(), 0);
}

TEST_F(TextFile, FirstReopensOnlyAfterTheFirstLine)
{
    CountingFile file;
    file.SetFileName(Write("three", "a\r\nb\r\nc\r\n"));
    file.Open();
    file.First(); // one line read: nothing to do
    // Still the one read made by Open; a reopening inside First would have made it 2.
    EXPECT_EQ(file.Reads, 1);
    // Last reads on to the end, so it leaves the final line in Line and the full count, 3.
    file.Last();
    EXPECT_TRUE(file.Eof());
    EXPECT_EQ(file.Line, "c");
    EXPECT_EQ(file.LineCount(), 3);
    // Past the first line the way back is to reopen and read again, which is why the count is 1
    // afterwards and not 4.
    file.First();
    EXPECT_EQ(file.Line, "a");
    EXPECT_EQ(file.LineCount(), 1);
    EXPECT_FALSE(file.Eof());
}

TEST_F(TextFile, FirstAndLastNeedAFileOpenForReading)
{
    TkxTextFile file;
    const QString path = PathOf("out.txt");
    file.SetFileName(path);
    EXPECT_THROW(
        {
            try {
                file.First();
            } catch (const EkxTextFileError& e) {
                EXPECT_EQ(e.Message(), path + ": File not Open");
                // Thrown again so that EXPECT_THROW sees it; the outer check is what fails if
                // First raises nothing.
                throw;
            }
        },
        EkxTextFileError);
    file.SetMode(TkxTextFileMode::Rewrite);
    // Nothing exists at this path yet, so the rewrite has no old file to ask about.
    file.Open();
    // Both methods go through the same check, and the message speaks of Next for either of them.
    for (auto step : {&TkxTextFile::First, &TkxTextFile::Last}) {
        try {
            (file.*step)();
            ADD_FAILURE() << "no error";
        } catch (const EkxTextFileError& e) {
            EXPECT_EQ(e.Message(), path + ": Next not valid in write mode file");
        }
    }
}

TEST_F(TextFile, WritesWindows1252LinesWithCrLfAndAppends)
{
    const QString path = PathOf("out.txt");
    {
        TkxTextFile file;
        file.SetFileName(path);
        file.SetMode(TkxTextFileMode::Rewrite);
        file.Open();
        // The euro sign has a byte in Windows-1252 (0x80), but the Greek capital omega has none
        // and is written as "?", so the second line comes out as "?mega".
        for (const QString& line : {QStringLiteral("Año 2024: 10 €"), QStringLiteral("Ωmega")}) {
            file.Line = line;
            file.WriteLine();
        }
        // When writing, the count is that of the lines written.
        EXPECT_EQ(file.LineCount(), 2);
        file.Close();
    }
    EXPECT_EQ(Read(path), QByteArray("A\xf1o 2024: 10 \x80\r\n?mega\r\n"));

    TkxTextFile more;
    more.SetFileName(path);
    more.SetMode(TkxTextFileMode::Append);
    more.Open();
    // Append loads nothing from the file: Line starts empty although two lines are already there.
    EXPECT_EQ(more.Line, "");
    more.Line = QStringLiteral("fin");
    more.WriteLine();
    more.Close();
    EXPECT_EQ(Read(path), QByteArray("A\xf1o 2024: 10 \x80\r\n?mega\r\nfin\r\n"));

    TkxTextFile utf8; // another encoding chosen by the caller
    utf8.SetFileName(PathOf("utf8.txt"));
    // Append also creates a file that does not exist. The expected bytes begin with the text
    // itself, with no byte order mark before it.
    utf8.SetMode(TkxTextFileMode::Append);
    utf8.SetEncoding(TkxTextFileEncoding::Utf8);
    utf8.Open();
    utf8.Line = QStringLiteral("Ωmega");
    utf8.WriteLine();
    utf8.Close();
    EXPECT_EQ(Read(PathOf("utf8.txt")), QStringLiteral("Ωmega\r\n").toUtf8());
}

// Files read by other programs in the OEM code page 850: the bytes are those
// of the code page (A4 ñ, A5 Ñ, A0 á, A7 º), iconv reads them back, and the
// component reads its own file back.
TEST_F(TextFile, WritesAndReadsTheOemCodePage850)
{
    const QString path = PathOf("oem.txt");
    // The euro sign has no place in code page 850: it is written as "?" and therefore comes back
    // as "?", unlike the other characters.
    const QString text = QStringLiteral("ñÑáº Peña 1º €");
    {
        TkxTextFile file;
        file.SetFileName(path);
        file.SetMode(TkxTextFileMode::Rewrite);
        file.SetEncoding(TkxTextFileEncoding::Oem850);
        file.Open();
        file.Line = text;
        file.WriteLine();
        file.Close();
    }
    EXPECT_EQ(Read(path), QByteArray("\xA4\xA5\xA0\xA7 Pe\xA4" "a 1\xA7 ?\r\n"));

    QProcess iconv;
    iconv.start(QStringLiteral("iconv"), {QStringLiteral("-f"), QStringLiteral("CP850"), QStringLiteral("-t"),
                                          QStringLiteral("UTF-8"), path});
    // Needs the iconv program. The wait also gives false when it cannot be started or takes over
    // ten seconds, and the assertion then ends the test before its output is compared.
    ASSERT_TRUE(iconv.waitForFinished(10000));
    EXPECT_EQ(QString::fromUtf8(iconv.readAllStandardOutput()), QStringLiteral("ñÑáº Peña 1º ?\r\n"));

    TkxTextFile back;
    back.SetFileName(path);
    // The bytes carry no mark of their encoding, so the reader must be told. Read as Windows-1252,
    // the default, the byte A4 would be a currency sign and not "ñ".
    back.SetEncoding(TkxTextFileEncoding::Oem850);
    EXPECT_EQ(ReadAll(back), QStringList{QStringLiteral("ñÑáº Peña 1º ?")});
}

TEST_F(TextFile, RewritingAnExistingFileAsksFirst)
{
    const QString path = Write("keep.txt", "original\r\n");
    std::optional<TkxMessageRequest> asked;
    int answer = mrNo;
    // The answer is captured by reference, so the test changes the reply by assigning the variable
    // between two calls of Open.
    SetMessagePresenter([&](const TkxMessageRequest& r) {
        asked = r;
        return answer;
    });
    TkxTextFile file;
    file.SetFileName(path);
    file.SetMode(TkxTextFileMode::Rewrite);
    // No and Cancel end alike: Open raises EAbort, the component stays closed and the old bytes
    // are untouched.
    for (int declined : {mrNo, mrCancel}) {
        answer = declined;
        EXPECT_THROW(file.Open(), EAbort);
        EXPECT_FALSE(file.Active());
        EXPECT_EQ(Read(path), QByteArray("original\r\n"));
    }
    ASSERT_TRUE(asked);
    EXPECT_EQ(asked->message, path + QStringLiteral(" ya existe. ¿Desea reemplazarlo?"));
    EXPECT_EQ(asked->kind, TMsgDlgType::mtConfirmation);
    EXPECT_EQ(asked->buttons, mbYesNoCancel);
    EXPECT_EQ(asked->defaultButton, 2);
    EXPECT_TRUE(asked->beep);

    // Opening and closing without writing a line leaves an empty file, so the yes is what gives up
    // the old content.
    answer = mrYes;
    file.Open();
    file.Close();
    EXPECT_EQ(Read(path), QByteArray());

    // Cleared so that the earlier question cannot pass for a new one; with ConfirmOverwrite off it
    // has to stay empty.
    asked.reset();
    Write("keep.txt", "x");
    file.ConfirmOverwrite = false;
    file.Open();
    file.Close();
    EXPECT_FALSE(asked);
    EXPECT_EQ(Read(path), QByteArray());
}

TEST_F(TextFile, ErrorsNameTheFile)
{
    TkxTextFile file;
    // A name of blanks counts as no name and gets a message of its own, without path or system
    // text.
    file.SetFileName(QStringLiteral("   "));
    try {
        file.Open();
        ADD_FAILURE() << "no error";
    } catch (const EkxTextFileError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("No se ha especificado ningún nombre de fichero para abrir."));
    }

    struct Case {
        QString Path;
        TkxTextFileMode Mode;
        QString Text;
    };
    // One component serves all the cases, so a failed Open must leave it closed and able to take
    // another name and mode. A missing folder gives the same text as a missing file, and a folder
    // opened for reading counts as access denied.
    const std::vector<Case> cases = {
        {PathOf("missing.txt"), TkxTextFileMode::Read, QStringLiteral("Fichero no encontrado")},
        {dir.path(), TkxTextFileMode::Read, QStringLiteral("Acceso denegado")}, // a folder
        {PathOf("no/such/folder.txt"), TkxTextFileMode::Rewrite, QStringLiteral("Fichero no encontrado")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Path.toStdString());
        file.SetFileName(c.Path);
        file.SetMode(c.Mode);
        try {
            file.Open();
            ADD_FAILURE() << "no error";
        } catch (const EkxTextFileError& e) {
            // The words between this prefix and the last bracket come from the system, so only the
            // start and the end are compared.
            const QString prefix = c.Text + QStringLiteral(".\nArchivo: ") + c.Path + QStringLiteral("\n\n(Mensaje Sistema: ");
            EXPECT_TRUE(e.Message().startsWith(prefix)) << e.Message().toStdString();
            EXPECT_TRUE(e.Message().endsWith(u')'));
        }
        EXPECT_FALSE(file.Active());
    }
}

// Every numbered I/O error has its own text; any other number gives "?".
TEST(TextFileErrorText, EachErrorNumberHasItsText)
{
    const std::pair<int, const char*> texts[] = {
        {2, "Fichero no encontrado"},
        {3, "Nombre fichero incorrecto"},
        {4, "Demasiados ficheros abiertos"},
        {5, "Acceso denegado"},
        {19, "Disco protegido contra escritura"},
        {21, "Unidad de disco no preparada"},
        {32, "Fichero Ocupado"},
        {100, "Fin del fichero (EOF)"},
        {101, "Disco Lleno"},
        {102, "Fichero no asignado"},
        {103, "Fichero no abierto"},
        {104, "Fichero no abierto para lectura"},
        {105, "Fichero no abierto para escritura"},
        {106, "Entrada(Input) Incorrecta"},
        {161, "Nombre fichero es Nulo"},
        {0, "?"},
        {1, "?"},
        {6, "?"},
        {107, "?"},
        {-2, "?"},
    };
    // One side is a std::string, so the comparison is by content and not by pointer.
    for (const auto& [number, text] : texts)
        EXPECT_EQ(TextFileErrorText(number).toStdString(), text) << "error " << number;
}

TEST(SplitDelimited, SplitsFieldsAndQuotes)
{
    struct Case {
        QString Text;
        QStringList Fields;
    };
    // A separator inside quotes does not split, and a doubled quote inside them stands for one:
    // "di ""hola""" becomes di "hola". A separator at the end adds an empty field, so "a;" gives
    // two, while an empty text gives none.
    const std::vector<Case> cases = {
        {"", {}},
        {"a;;b", {"a", "", "b"}},
        {"a;", {"a", ""}},
        {";", {"", ""}},
        {"abc", {"abc"}},
        {"\"x;y\";z", {"x;y", "z"}},
        {"\"di \"\"hola\"\"\";2", {"di \"hola\"", "2"}},
        {"\"x\";", {"x", ""}},
        {"a;\"b\"", {"a", "b"}},
        {"\"abierto", {"abierto"}}, // an unclosed quote keeps its field
    };
    for (const Case& c : cases) {
        // SplitDelimited appends: the entry already in the list has to stay in front of the new
        // fields.
        QStringList list{"previo"};
        SplitDelimited(c.Text, list, u';');
        EXPECT_EQ(list, QStringList{"previo"} + c.Fields) << c.Text.toStdString();
    }
}

// A rewrite keeps the old file whole until the new one is complete: while
// the lines are written, when a write fails and when an error leaves the
// caller before Close.
TEST_F(TextFile, RewriteReplacesTheOldFileOnlyWhenComplete)
{
    const QString path = Write("datos.txt", "viejo\r\n");
    // The old file is made private to its owner. The replacement must take that over, which the
    // check for group and other read permission below confirms.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
    {
        TkxTextFile f;
        f.SetFileName(path);
        f.SetMode(TkxTextFileMode::Rewrite);
        f.ConfirmOverwrite = false;
        f.Open();
        f.Line = QStringLiteral("nuevo");
        f.WriteLine();
        // Looked at with a line written but the file still open: the name must go on showing the
        // old content.
        EXPECT_EQ(Read(path), QByteArray("viejo\r\n"));
        f.Close();
    }
    EXPECT_EQ(Read(path), QByteArray("nuevo\r\n"));
    EXPECT_EQ(QFile::permissions(path) & (QFile::ReadGroup | QFile::ReadOther), QFile::Permissions());
    try {
        TkxTextFile f;
        f.SetFileName(path);
        f.SetMode(TkxTextFileMode::Rewrite);
        f.ConfirmOverwrite = false;
        f.Open();
        f.Line = QStringLiteral("a medias");
        f.WriteLine();
        // Leaves the block without Close, so f is destroyed while the exception unwinds; its
        // destructor must drop the unfinished text instead of putting it in place.
        throw std::runtime_error("falla el proceso");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(Read(path), QByteArray("nuevo\r\n"));
    // No new file is left behind.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("datos.txt")});
}

// A FIFO (or a device: a printer port) is written in place: its reader gets
// the lines and the FIFO stays one, where a file beside it would have taken
// its name and the reader would have seen nothing.
TEST_F(TextFile, RewritingAFifoWritesIntoIt)
{
    const QString fifo = PathOf("impresora");
    ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
    // The reading end is opened first, and without blocking, because this thread plays both parts:
    // opening a FIFO to write normally waits for a reader, and a plain open here would wait for a
    // writer.
    const int reader = ::open(QFile::encodeName(fifo).constData(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    {
        TkxTextFile f;
        f.SetFileName(fifo);
        f.SetMode(TkxTextFileMode::Rewrite);
        f.ConfirmOverwrite = false;
        f.Open();
        f.Line = QStringLiteral("línea 1");
        f.WriteLine();
        f.Close();
    }
    char buffer[64] = {};
    // The bytes stay in the FIFO after the writer closes because the reading end is still open. A
    // failed read gives -1, which the comparison below turns into an empty array.
    const ssize_t n = ::read(reader, buffer, sizeof buffer);
    ::close(reader);
    EXPECT_EQ(QByteArray(buffer, n > 0 ? int(n) : 0), QByteArray("l\xednea 1\r\n"));
    struct stat st{};
    // Uses lstat and not stat, so it is the entry under that name that is judged, even if it were
    // a link.
    ASSERT_EQ(::lstat(QFile::encodeName(fifo).constData(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
    // QDir lists a FIFO only with the System filter; the Files filter is there to show any
    // ordinary file left beside it.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::System), QStringList{QStringLiteral("impresora")});
}
