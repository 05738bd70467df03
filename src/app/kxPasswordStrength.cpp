/*
 * Scores a password by first ruling out short ones and forbidden beginnings, then collecting the
 * kinds of its bytes as bits and adding points per bit and for length. The constructor fills the
 * table that Score reads, so scoring only looks kinds up.
 */
#include "app/kxPasswordStrength.h"

#include "framework/data/CryptString.h"

#include <QByteArray>
#include <QChar>

namespace app {

namespace {

uint16_t ClassifyChar(QChar c)
{
    uint16_t type = 0;
    if (c.isUpper()) type |= kCharUpper;
    if (c.isLower()) type |= kCharLower;
    if (c.isDigit()) type |= kCharDigit;
    if (c.isSpace()) type |= kCharSpace;
    if (c.isPunct() || c.isSymbol()) type |= kCharPunct;
    return type;
}

} // namespace

TPasswordStrength::TPasswordStrength()
    : m_forbiddenPrefixes{
          QStringLiteral("1234"),  QStringLiteral("4321"),    QStringLiteral("admi"),    QStringLiteral("pass"),
          QStringLiteral("cont"),  QStringLiteral("hell"),    QStringLiteral("qwer"),    QStringLiteral("asdf"),
          QStringLiteral("zxcv"),  QStringLiteral("star"),    QStringLiteral("login"),   QStringLiteral("master"),
          QStringLiteral("vavaz"), QStringLiteral("nurs"),    QStringLiteral("princ"),   QStringLiteral("ninja"),
          QStringLiteral("bienven"), QStringLiteral("welcome"), QStringLiteral("love"),  QStringLiteral("letmein"),
          QStringLiteral("flower"), QStringLiteral("foot"),   QStringLiteral("ball"),    QStringLiteral("drag"),
          QStringLiteral("1q2w"),  QStringLiteral("0o9i"),
      }
{
    for (int b = 0; b < 256; ++b) m_charTypes[b] = ClassifyChar(AnsiByteToChar(uchar(b)));
}

int TPasswordStrength::Score(const QString& password) const
{
    if (password.size() < m_minLength) return 0;
    for (const QString& entry : m_forbiddenPrefixes) {
        const QString prefix = entry.trimmed();
        // Blank entries must be skipped, since every string starts with an empty prefix and each
        // password would score 0.
        if (!prefix.isEmpty() && password.startsWith(prefix, Qt::CaseInsensitive)) return 0;
    }

    uint16_t kinds = 0;
    for (const char byte : ToAnsiBytes(password)) kinds |= m_charTypes[uchar(byte)];

    int score = 0;
    // Each kind counts once, however often it occurs. Abcdef1!x has four kinds and 9 characters,
    // so 4 times 18 plus 10 gives 82; all five kinds in a long password give 100.
    for (const uint16_t bit : {kCharUpper, kCharLower, kCharDigit, kCharSpace, kCharPunct})
        if (kinds & bit) score += kPointsPerKind;
    if (password.size() > kLongLength) score += kLongPoints;
    return score;
}

} // namespace app
