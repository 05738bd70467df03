/*
 * Enciphers byte strings with a 64-bit block cipher whose key comes from the caller. The block
 * functions accept exactly 8 bytes and work in place, while EncryptString and DecryptString run
 * the same Encipher and Decipher over a zero-filled copy through ByBlocks. CryptString.h declares
 * functions of the same two names for another scheme; the argument types decide which is called.
 */
#include "framework/data/Xtea.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxRegist.h"

#include <QSettings>
#include <QtEndian>

#include <array>
#include <cstdint>

namespace {

constexpr uint32_t kDelta = 0x9E3779B9u;
constexpr int kRounds = 32;
constexpr qsizetype kBlockSize = 8;

using Key = std::array<uint32_t, 4>;

// Four little-endian words from the first 16 bytes of the key text, the
// missing bytes taken as zero.
Key KeyWords(const QByteArray& keyText)
{
    unsigned char bytes[16] = {};
    for (qsizetype i = 0; i < keyText.size() && i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(keyText[i]);
    Key k;
    // Key bytes 01 02 03 04 make the word 0x04030201 on every processor.
    for (int i = 0; i < 4; ++i)
        k[i] = qFromLittleEndian<uint32_t>(bytes + 4 * i);
    return k;
}

void Encipher(char* block, const Key& k)
{
    uint32_t y = qFromLittleEndian<uint32_t>(block);
    uint32_t z = qFromLittleEndian<uint32_t>(block + 4);
    uint32_t sum = 0;
    for (int i = 0; i < kRounds; ++i) {
        // The two halves take their key word from different bits of sum, one before and one after
        // kDelta is added: the first round uses k[0] for y, then k[3] for z. The arithmetic wraps
        // at 32 bits, which is what lets Decipher subtract it away.
        y += k[sum & 3] + ((z << 4) ^ (z >> 5)) + (z ^ sum);
        sum += kDelta;
        z += k[(sum >> 11) & 3] + ((y << 4) ^ (y >> 5)) + (y ^ sum);
    }
    qToLittleEndian(y, block);
    qToLittleEndian(z, block + 4);
}

void Decipher(char* block, const Key& k)
{
    uint32_t y = qFromLittleEndian<uint32_t>(block);
    uint32_t z = qFromLittleEndian<uint32_t>(block + 4);
    // The value sum reached after the last round of Encipher, 0xC6EF3720 once wrapped to 32 bits.
    // The steps below then undo each round in reverse order, z before y.
    uint32_t sum = kDelta * static_cast<uint32_t>(kRounds);
    for (int i = 0; i < kRounds; ++i) {
        z -= k[(sum >> 11) & 3] + ((y << 4) ^ (y >> 5)) + (y ^ sum);
        sum -= kDelta;
        y -= k[sum & 3] + ((z << 4) ^ (z >> 5)) + (z ^ sum);
    }
    qToLittleEndian(y, block);
    qToLittleEndian(z, block + 4);
}

void CheckBlock(const QByteArray& block)
{
    if (block.size() != kBlockSize)
        throw EkxException(QStringLiteral("El bloque a cifrar debe tener 8 bytes."));
}

// Runs `op` over the text cut into 8-byte blocks, the last one zero-filled.
template <typename Op>
QByteArray ByBlocks(const QByteArray& text, const QByteArray& keyText, Op op)
{
    // Rounds up to whole blocks: 0 stays 0, 8 stays 8 and 13 becomes 16.
    const qsizetype size = (text.size() + kBlockSize - 1) / kBlockSize * kBlockSize;
    QByteArray result = text;
    result.append(size - text.size(), '\0');
    const Key k = KeyWords(keyText);
    // No state passes between blocks, so each can be deciphered without the others.
    for (qsizetype pos = 0; pos < size; pos += kBlockSize)
        op(result.data() + pos, k);
    return result;
}

} // namespace

void EncipherBlock(QByteArray& block, const QByteArray& key)
{
    CheckBlock(block);
    Encipher(block.data(), KeyWords(key));
}

void DecipherBlock(QByteArray& block, const QByteArray& key)
{
    CheckBlock(block);
    Decipher(block.data(), KeyWords(key));
}

QByteArray EncryptString(const QByteArray& text, const QByteArray& key)
{
    return ByBlocks(text, key, Encipher);
}

QByteArray DecryptString(const QByteArray& text, const QByteArray& key)
{
    // The length is not cut back: 13 bytes enciphered to 16 come back as 16, the last three zero.
    return ByBlocks(text, key, Decipher);
}

QByteArray CipherKey()
{
    // The settings are opened on each call, and the key is not kept in memory here.
    const QSettings settings(ApplicationSettingsFile(), QSettings::IniFormat);
    return settings.value(QStringLiteral("Security/CipherKey")).toByteArray();
}
