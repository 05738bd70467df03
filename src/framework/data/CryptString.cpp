/*
 * Scrambles short texts under a 16-bit running key and reads them back. EncryptString turns the
 * text into Windows-1252 bytes, combines each with the key, maps the results to characters again
 * and writes their UTF-16 bytes as "$hh" groups; DecryptString takes the same steps backwards.
 * Both move the key on with NextKey, fed with the scrambled byte, so they stay in step. The code
 * page table, the constants and the byte order together fix the stored form, and changing one
 * makes existing values unreadable.
 */
#include "framework/data/CryptString.h"

#include "framework/data/kxExceptions.h"

#include <array>

namespace {

// The two constants of the running key and the offset of the users' keys.
// Values stored with other constants cannot be read back.
constexpr quint16 kMultiplier = 0x7A53;
constexpr quint16 kAddend = 0x2C41;
constexpr quint16 kUserKeyOffset = 0x3D59;

// Characters of the bytes 0x80 to 0x9F in Windows-1252.
constexpr std::array<char16_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// The euro sign is entry 0 of the table and gives 0x80; U+0081 is entry 1 and gives 0x81. As the
// table has no repeated entries, each of the 256 bytes survives a trip through AnsiByteToChar and
// back.
uchar CharToAnsiByte(QChar c)
{
    const char16_t u = c.unicode();
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return uchar(u);
    for (size_t i = 0; i < kHighControls.size(); ++i)
        if (kHighControls[i] == u) return uchar(0x80 + i);
    return '?';
}

quint16 NextKey(quint16 key, uchar scrambled)
{
    // The inner cast wraps the sum to 16 bits first, which keeps the product within an int. With
    // key 1 and byte 1: 2 * 0x7A53 + 0x2C41 = 0x120E7, cut to 0x20E7.
    return quint16((quint16(key + scrambled) * kMultiplier + kAddend) & 0xFFFF);
}

int HexDigit(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= '0' && u <= '9') return u - '0';
    if (u >= 'A' && u <= 'F') return u - 'A' + 10;
    if (u >= 'a' && u <= 'f') return u - 'a' + 10;
    return -1;
}

// The bytes of a stored form; false when it is not one.
bool StoredBytes(const QString& stored, QByteArray& bytes)
{
    // An empty text passes this test with no bytes, so callers deal with it beforehand. When the
    // result is false, bytes may be partly filled and must not be used.
    if (stored.size() % 6 != 0) return false;
    bytes.resize(stored.size() / 3);
    for (qsizetype i = 0, b = 0; i < stored.size(); i += 3, ++b) {
        const int hi = HexDigit(stored[i + 1]), lo = HexDigit(stored[i + 2]);
        if (stored[i] != u'$' || hi < 0 || lo < 0) return false;
        bytes[b] = char(hi * 16 + lo);
    }
    return true;
}

} // namespace

QChar AnsiByteToChar(uchar byte)
{
    if (byte >= 0x80 && byte < 0xA0) return QChar(kHighControls[byte - 0x80]);
    return QChar(char16_t(byte));
}

QByteArray ToAnsiBytes(const QString& text)
{
    QByteArray bytes(text.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) bytes[i] = char(CharToAnsiByte(text[i]));
    return bytes;
}

QString FromAnsiBytes(const QByteArray& bytes)
{
    QString text(bytes.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < bytes.size(); ++i) text[i] = AnsiByteToChar(uchar(bytes[i]));
    return text;
}

QString EncryptString(const QString& plain, quint16 key)
{
    if (plain.isEmpty()) return {};
    const QByteArray p = ToAnsiBytes(plain);
    QByteArray c(p.size(), Qt::Uninitialized);
    quint16 k = key;
    for (qsizetype i = 0; i < p.size(); ++i) {
        // Only the key's high byte is used: under key 0x1234, "A" (0x41) gives 0x41 ^ 0x12 = 0x53,
        // stored as "$53$00".
        const uchar scrambled = uchar(p[i]) ^ uchar(k >> 8);
        c[i] = char(scrambled);
        k = NextKey(k, scrambled);
    }
    // Scrambled bytes from 0x80 to 0x9F change here: 0x80 becomes U+20AC and is stored as
    // "$AC$20".
    const QString wide = FromAnsiBytes(c);
    static const char kHex[] = "0123456789ABCDEF";
    QString out;
    out.reserve(wide.size() * 6);
    for (QChar ch : wide) {
        for (const uchar b : {uchar(ch.unicode() & 0xFF), uchar(ch.unicode() >> 8)}) {
            out += u'$';
            out += QLatin1Char(kHex[b >> 4]);
            out += QLatin1Char(kHex[b & 0x0F]);
        }
    }
    return out;
}

QString DecryptString(const QString& stored, quint16 key)
{
    if (stored.isEmpty()) return {};
    QByteArray bytes;
    if (!StoredBytes(stored, bytes)) throw EConvertError(QStringLiteral("El texto no es una contraseña cifrada válida."));
    QString wide(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < wide.size(); ++i)
        wide[i] = QChar(char16_t(uchar(bytes[2 * i]) | (uchar(bytes[2 * i + 1]) << 8)));
    const QByteArray c = ToAnsiBytes(wide);
    QByteArray p(c.size(), Qt::Uninitialized);
    quint16 k = key;
    for (qsizetype i = 0; i < c.size(); ++i) {
        p[i] = char(uchar(c[i]) ^ uchar(k >> 8));
        // The key advances on the scrambled byte, as in EncryptString, not on the plain one. A
        // wrong key is not noticed; it merely yields another text.
        k = NextKey(k, uchar(c[i]));
    }
    return FromAnsiBytes(p);
}

bool IsScrambledText(const QString& text)
{
    QByteArray bytes;
    // Only the form is tested, so a plain text that happens to read "$41$42" also counts.
    return !text.isEmpty() && StoredBytes(text, bytes);
}

quint16 UserPasswordKey(int userId)
{
    // The sum wraps at 65536: user 50000 gives 50000 + 15705 - 65536 = 169.
    return quint16((quint32(userId) + kUserKeyOffset) & 0xFFFF);
}
