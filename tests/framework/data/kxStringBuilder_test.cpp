/*
 * Exercises a builder that holds its text as UTF-8 bytes, so Length counts bytes and not
 * characters, and that can write itself to a file with CRLF line ends.
 */
#include "framework/data/kxExceptions.h"
#include "framework/data/kxStringBuilder.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(kxStringBuilder, CapacityDoublesUntilTheTextFits)
{
    struct Case {
        int initial;
        qsizetype appended;
        int capacity;
    };
    // Capacity starts at 1024 at least and keeps one byte spare: 1023 bytes fit in 1024, but 1024
    // need 2048. For 3000 it doubles twice, to 4096.
    const Case cases[] = {
        {0, 0, 1024}, {100, 1023, 1024}, {1024, 1024, 2048}, {1024, 3000, 4096}, {5000, 3000, 5000},
    };
    for (const Case& c : cases) {
        TStringBuilder b(c.initial);
        const QByteArray text(c.appended, 'x');
        b.Append(text);
        EXPECT_EQ(b.Capacity(), c.capacity) << c.initial << " + " << c.appended;
        EXPECT_EQ(b.Length(), c.appended);
        EXPECT_EQ(b.ToString(), QString::fromLatin1(text));
    }
}

TEST(kxStringBuilder, PiecesAccumulateAndClearKeepsTheBuffer)
{
    TStringBuilder b(1024);
    // Each piece takes four bytes, 2000 in all, so the buffer has to grow along the way with its
    // content kept.
    for (int i = 0; i < 500; ++i) b.Append(QStringLiteral("ñ%1;").arg(i % 10));
    b.Append("fin");
    b.Append(QByteArray("."));
    QString expected;
    for (int i = 0; i < 500; ++i) expected += QStringLiteral("ñ%1;").arg(i % 10);
    EXPECT_EQ(b.ToString(), expected + "fin.");
    EXPECT_EQ(b.Length(), 500 * 4 + 4); // ñ is two bytes in UTF-8
    const int capacity = b.Capacity();
    b.Clear();
    EXPECT_EQ(b.ToString(), "");
    EXPECT_EQ(b.Length(), 0);
    EXPECT_EQ(b.Capacity(), capacity);
    b.Append("de nuevo");
    EXPECT_EQ(b.ToString(), "de nuevo");
}

TEST(kxStringBuilder, ZeroByteEndsTheText)
{
    TStringBuilder b;
    // The length is given because a plain literal would end at the zero byte.
    b.Append(QByteArray("ab\0cd", 5));
    EXPECT_EQ(b.Length(), 5);
    EXPECT_EQ(b.ToString(), "ab");
}

TEST(kxStringBuilder, SaveToFileUTF8WritesCRLFLinesWithoutBOM)
{
    struct Case {
        QByteArray content;
        QByteArray file;
    };
    // CRLF, LF and CR each count as one line end, and a last line without one receives it. The
    // literal "\xb1" "and" is split because the a would be read as another hex digit.
    const Case cases[] = {
        {"", ""},
        {"una", "una\r\n"},
        {"a\r\nb\r\n", "a\r\nb\r\n"},
        {"a\nb\rc", "a\r\nb\r\nc\r\n"},
        {"a\n\nb", "a\r\n\r\nb\r\n"},
        {"Año ñandú €", "A\xc3\xb1o \xc3\xb1" "and\xc3\xba \xe2\x82\xac\r\n"},
        {QByteArray("x\ny\0z", 5), "x\r\ny\r\n"},
    };
    QTemporaryDir dir;
    const QString name = dir.filePath("out.txt");
    for (const Case& c : cases) {
        {
            // Longer old content would show at the end if saving did not truncate; the block
            // closes the file first.
            QFile old(name);
            ASSERT_TRUE(old.open(QIODevice::WriteOnly));
            old.write("previous content that is longer than any case");
        }
        TStringBuilder b;
        b.Append(c.content);
        b.SaveToFileUTF8(name);
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), c.file) << c.content.constData();
    }
}

TEST(kxStringBuilder, SaveToAMissingFolderRaises)
{
    QTemporaryDir dir;
    TStringBuilder b;
    b.Append("x");
    EXPECT_THROW(b.SaveToFileUTF8(dir.filePath("no/such/folder/out.txt")), EkxException);
}
