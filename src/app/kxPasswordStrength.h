// The strength of a password as a score from 0 to 100: zero when it is too
// short or begins with a word that is easy to guess, else points for each
// kind of character it mixes (upper-case and lower-case letters, digits,
// white space, punctuation) and for its length.
//
// Each character is read as a byte of the Windows-1252 code page
// (ToAnsiBytes, CryptString.h; a character the code page lacks becomes "?",
// a punctuation mark), and each byte has its kinds in a table of 256 words.
#pragma once

#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>

namespace app {

// Bits of a character-type word.
inline constexpr uint16_t kCharUpper = 0x0001;  // upper-case letter
inline constexpr uint16_t kCharLower = 0x0002;  // lower-case letter
inline constexpr uint16_t kCharDigit = 0x0004;  // decimal digit
inline constexpr uint16_t kCharSpace = 0x0008;  // white space
inline constexpr uint16_t kCharPunct = 0x0010;  // punctuation or symbol

class TPasswordStrength {
public:
    // Fills the character-type table and the forbidden prefixes.
    TPasswordStrength();

    // The password's score, 0 to 100.
    int Score(const QString& password) const;

    // Shorter passwords score 0; 4 at creation.
    int MinLength() const { return m_minLength; }
    void SetMinLength(int length) { m_minLength = length; }

    // A password that begins with one of these (trimmed, letter case
    // ignored; empty entries are skipped) scores 0. Filled at creation with
    // common beginnings; callers append the user's login and name and, on a
    // change, the old password.
    QStringList& ForbiddenPrefixes() { return m_forbiddenPrefixes; }
    const QStringList& ForbiddenPrefixes() const { return m_forbiddenPrefixes; }

    // The kinds of a Windows-1252 byte: an OR of the kChar... bits (0 for
    // control characters and the few that are none of the kinds).
    uint16_t CharType(uchar byte) const { return m_charTypes[byte]; }

    // Points per kind of character, and for a password longer than
    // kLongLength characters.
    static constexpr int kPointsPerKind = 18;
    static constexpr int kLongPoints = 10;
    static constexpr int kLongLength = 8;

private:
    std::array<uint16_t, 256> m_charTypes{};
    int m_minLength = 4;
    QStringList m_forbiddenPrefixes;
};

} // namespace app
