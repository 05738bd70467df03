/*
 * Checks the keyed text scrambling by round trip, by the shape of its stored form and by the
 * malformed texts it refuses. Each character is stored as two groups of a dollar sign and two
 * hexadecimal digits, so the five of "clave" take 30.
 */
#include "framework/data/CryptString.h"

#include "framework/data/kxExceptions.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

TEST(CryptString, RoundTripsEveryCharacterOfTheCodePage)
{
    QString all;
    for (int b = 1; b < 256; ++b) all += AnsiByteToChar(uchar(b));
    const QStringList texts{QStringLiteral("a"), QStringLiteral("Contraseña €"), QStringLiteral("  espacios  "), all};
    for (const QString& text : texts)
        for (quint16 key : {quint16(0), quint16(1), quint16(0xFFFF), UserPasswordKey(7)}) {
            const QString stored = EncryptString(text, key);
            EXPECT_EQ(stored.size(), text.size() * 6);
            EXPECT_TRUE(IsScrambledText(stored));
            EXPECT_EQ(DecryptString(stored, key), text) << key;
        }
}

TEST(CryptString, StoredFormIsHexGroupsAndDependsOnTheKey)
{
    EXPECT_EQ(EncryptString(QString(), 5), QString());
    EXPECT_EQ(DecryptString(QString(), 5), QString());
    const QString a = EncryptString(QStringLiteral("clave"), UserPasswordKey(1));
    const QString b = EncryptString(QStringLiteral("clave"), UserPasswordKey(2));
    EXPECT_EQ(a.size(), 30);
    EXPECT_NE(a, b); // two users with one password store different texts
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(\\$[0-9A-F]{2})+$")).match(a).hasMatch()) << a.toStdString();
    // The wrong key gives another text and raises nothing, so a caller can't rely on an exception
    // to notice it.
    EXPECT_NE(DecryptString(a, UserPasswordKey(2)), QStringLiteral("clave"));
    EXPECT_EQ(UserPasswordKey(0x10000), UserPasswordKey(0));
}

TEST(CryptString, TextThatIsNoStoredFormRaises)
{
    // In turn: one group only, a cut second group, a digit that is not hexadecimal, a wrong mark,
    // and the right length without marks.
    for (const char* text : {"$41", "$41$0", "$4G$00", "#41$00", "abcdef"}) {
        EXPECT_FALSE(IsScrambledText(QString::fromLatin1(text))) << text;
        EXPECT_THROW(DecryptString(QString::fromLatin1(text), 1), EConvertError) << text;
    }
}
