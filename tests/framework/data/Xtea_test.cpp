/*
 * Checks the block cipher against fixed answers and against a second implementation kept here,
 * then the string functions built on it and the reading of the key from the settings. Text is
 * enciphered in blocks of 8 bytes, each on its own, so the reference can verify a long text block
 * by block.
 */
#include "framework/data/Xtea.h"
#include "framework/data/kxExceptions.h"

#include <QTemporaryDir>
#include <QSettings>
#include <gtest/gtest.h>

#include <cstdint>

namespace {

// Straightforward reference of the cipher's round (the terms are added, not
// xor-ed as in published XTEA), written apart from the unit under test.
QByteArray ReferenceEncipher(const QByteArray& block, const QByteArray& keyText)
{
    // Reads four bytes with the lowest first and takes bytes past the end as zero, which completes
    // short keys: for "clave", the word at 4 holds only "e" and is 0x65.
    auto word = [](const QByteArray& b, int at) {
        uint32_t w = 0;
        for (int i = 3; i >= 0; --i) w = (w << 8) | uint8_t(at + i < b.size() ? b[at + i] : 0);
        return w;
    };
    uint32_t k[4];
    for (int i = 0; i < 4; ++i) k[i] = word(keyText.left(16), 4 * i);
    uint32_t y = word(block, 0), z = word(block, 4), sum = 0;
    for (int r = 0; r < 32; ++r) {
        // The order matters: y uses the sum before it grows and z the sum after. In the first
        // round these pick k[0] and then k[3]. The arithmetic wraps at 32 bits, which unsigned
        // types guarantee.
        y += k[sum & 3] + ((z << 4) ^ (z >> 5)) + (z ^ sum);
        sum += 0x9E3779B9u;
        z += k[(sum >> 11) & 3] + ((y << 4) ^ (y >> 5)) + (y ^ sum);
    }
    QByteArray out(8, '\0');
    for (int i = 0; i < 4; ++i) {
        out[i] = char(y >> (8 * i));
        out[4 + i] = char(z >> (8 * i));
    }
    return out;
}

} // namespace

TEST(Xtea, BlockKnownAnswers)
{
    struct Case {
        QByteArray block;
        QByteArray key;
        QByteArray cipherHex;
    };
    const Case cases[] = {
        {QByteArray(8, '\0'), "", "aa2296e56c61f345"},
        {"ABCDEFGH", "0123456789ABCDEF", "1a052db6aa455e60"},
        // Only the first 16 bytes of the key count.
        {"ABCDEFGH", "0123456789ABCDEFXYZ", "1a052db6aa455e60"},
        // A short key is completed with zero bytes.
        {"contrase", "clave", "8461a57a1e8ef907"},
        {"contrase", QByteArray("clave") + QByteArray(11, '\0'), "8461a57a1e8ef907"},
    };
    for (const Case& c : cases) {
        // The cipher works in place, so a copy is enciphered and c.block stays as input for the
        // reference and for the last comparison.
        QByteArray block = c.block;
        EncipherBlock(block, c.key);
        EXPECT_EQ(block.toHex(), c.cipherHex) << c.block.constData() << " / " << c.key.constData();
        EXPECT_EQ(block, ReferenceEncipher(c.block, c.key));
        DecipherBlock(block, c.key);
        EXPECT_EQ(block, c.block);
    }
}

TEST(Xtea, BlocksOfOtherSizesAreRefused)
{
    QByteArray shortBlock("1234567");
    EXPECT_THROW(EncipherBlock(shortBlock, "k"), EkxException);
    QByteArray longBlock("123456789");
    EXPECT_THROW(DecipherBlock(longBlock, "k"), EkxException);
}

TEST(Xtea, StringsAreCutIntoZeroFilledBlocks)
{
    const QByteArray key("una clave de 16b");
    struct Case {
        QByteArray text;
        qsizetype cipherSize;
    };
    const Case cases[] = {{"", 0}, {"a", 8}, {"12345678", 8}, {"123456789", 16}, {QByteArray("\0\xff\x80zz", 5), 8}};
    for (const Case& c : cases) {
        const QByteArray cipher = EncryptString(c.text, key);
        ASSERT_EQ(cipher.size(), c.cipherSize) << c.text.constData();
        // Nine bytes make two blocks, so seven zero bytes are added here; the empty text has no
        // block and skips the loop.
        QByteArray padded = c.text + QByteArray(c.cipherSize - c.text.size(), '\0');
        for (qsizetype at = 0; at < c.cipherSize; at += 8)
            EXPECT_EQ(cipher.mid(at, 8), ReferenceEncipher(padded.mid(at, 8), key));
        // The zero bytes of the last block stay after deciphering.
        EXPECT_EQ(DecryptString(cipher, key), padded);
    }
    EXPECT_NE(EncryptString("123456789", key), EncryptString("123456789", "otra clave"));
}

TEST(Xtea, CipherKeyComesFromTheSettings)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // A null value means the variable was unset, which decides at the end between removing and
    // restoring it.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", dir.path().toLocal8Bit());
    EXPECT_TRUE(CipherKey().isEmpty());
    {
        // The inner scope destroys the settings object, which writes the file to disk before
        // CipherKey reads it. The key holds a zero byte and a non-ASCII one, so its length is
        // given explicitly.
        QSettings s(dir.path() + "/VAVAZ/ZIZIZUVI/ZIZIZUVI.ini", QSettings::IniFormat);
        s.setValue("Security/CipherKey", QByteArray("k\0y\xffz", 5));
    }
    EXPECT_EQ(CipherKey(), QByteArray("k\0y\xffz", 5));
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}
