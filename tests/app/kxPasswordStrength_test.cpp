// The strength score of a password: too short, forbidden beginnings, the
// kinds of characters mixed and the length bonus, with characters read in
// the Windows-1252 code page.
#include "app/kxPasswordStrength.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

struct ScoreCase {
    // Also becomes the test's name suffix through the lambda at the end of the suite, so it must
    // be unique and hold only ASCII letters, digits or underscores, as googletest demands.
    const char* name;
    QString password;
    // Added to the built-in prefixes, not put in their place. Entries may carry outer blanks, and
    // a blank or null one must match nothing, since an empty prefix would begin every password.
    QStringList extraPrefixes;
    // The expected values follow 18 points per kind present plus 10 from nine characters up:
    // "Tr0p!cal" has eight characters of four kinds, 4 * 18 = 72, and "Tr0p!cals" with nine gets
    // 82. Five kinds and the bonus make 90 + 10 = 100.
    int expected;
};

class PasswordScore : public ::testing::TestWithParam<ScoreCase> {};

TEST_P(PasswordScore, ScoresAsExpected)
{
    const ScoreCase& c = GetParam();
    // A new object per case, so prefixes appended for one case cannot zero the score of another.
    TPasswordStrength strength;
    // Relies on the accessor giving the object's own list: appending to a copy would leave Score
    // unaware of the login or name.
    strength.ForbiddenPrefixes().append(c.extraPrefixes);
    EXPECT_EQ(strength.Score(c.password), c.expected) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PasswordScore,
    ::testing::Values(
        ScoreCase{"Empty", QString(), {}, 0},
        ScoreCase{"ThreeCharsTooShort", QStringLiteral("aB!"), {}, 0},
        ScoreCase{"FourDigits", QStringLiteral("9753"), {}, 18},
        ScoreCase{"FourLowerAtMinLength", QStringLiteral("xyzw"), {}, 18},
        ScoreCase{"NineLowerGetLengthBonus", QStringLiteral("xyzwvutsr"), {}, 28},
        ScoreCase{"EightCharsFourKinds", QStringLiteral("Tr0p!cal"), {}, 72},
        ScoreCase{"NineCharsFourKinds", QStringLiteral("Tr0p!cals"), {}, 82},
        ScoreCase{"NineCharsAllKinds", QStringLiteral("Tr0p cal!"), {}, 100},
        ScoreCase{"LongAllKindsStaysAt100", QStringLiteral("Tr0p cal! and more words 42"), {}, 100},
        ScoreCase{"FiveCharsAllKindsNoBonus", QStringLiteral("A b1!"), {}, 90},
        ScoreCase{"ForbiddenPrefixAnyCase", QStringLiteral("PaSsW0rd!xyz"), {}, 0},
        ScoreCase{"ForbiddenPrefixDigits", QStringLiteral("1234Abc!xyz"), {}, 0},
        ScoreCase{"ForbiddenWordInsideIsAllowed", QStringLiteral("x1234abc"), {}, 36},
        ScoreCase{"LoginAsPrefix", QStringLiteral("JGarcia#2024"), {QStringLiteral("jgarcia")}, 0},
        ScoreCase{"NameTrimmedAsPrefix", QStringLiteral("María López 7!"), {QStringLiteral("  maría ")}, 0},
        ScoreCase{"BlankEntryIgnored", QStringLiteral("Tr0p!cal"), {QStringLiteral("   "), QString()}, 72},
        ScoreCase{"SpanishLettersAreLetters", QStringLiteral("ÑANDÚ"), {}, 18},
        ScoreCase{"SpanishLowerAndDigit", QStringLiteral("ñandú12"), {}, 36},
        ScoreCase{"EuroSignIsPunctuation", QStringLiteral("abcd€"), {}, 36},
        ScoreCase{"NoBreakSpaceIsSpace", QStringLiteral("abcd\u00A0"), {}, 36},
        ScoreCase{"TabIsSpace", QStringLiteral("abcd\t"), {}, 36},
        // A character outside the code page is read as "?".
        ScoreCase{"CyrillicReadAsQuestionMark", QStringLiteral("abcdЖ"), {}, 36},
        ScoreCase{"ControlCharacterCountsAsNoKind", QStringLiteral("abcd\u0001"), {}, 18}),
    [](const ::testing::TestParamInfo<ScoreCase>& info) { return std::string(info.param.name); });

TEST(PasswordStrength, EveryBuiltInPrefixScoresZeroInAnyCase)
{
    const QStringList builtIn = {
        "1234", "4321", "admi", "pass", "cont", "hell", "qwer", "asdf", "zxcv", "star", "login", "master", "vavaz",
        "nurs", "princ", "ninja", "bienven", "welcome", "love", "letmein", "flower", "foot", "ball", "drag", "1q2w",
        "0o9i"};
    TPasswordStrength strength;
    // List equality also compares order, so adding, removing or moving a built-in prefix means
    // changing this list too.
    EXPECT_EQ(strength.ForbiddenPrefixes(), builtIn);
    for (const QString& prefix : builtIn) {
        // The tail brings all five kinds and at least ten characters in total, which would score
        // 100 without the prefix rule; a zero can then come only from the prefix.
        EXPECT_EQ(strength.Score(prefix.toUpper() + QStringLiteral("Zz9! x")), 0) << prefix.toStdString();
        EXPECT_EQ(strength.Score(prefix + QStringLiteral("Zz9! x")), 0) << prefix.toStdString();
    }
}

TEST(PasswordStrength, MinLengthCanBeRaised)
{
    TPasswordStrength strength;
    EXPECT_EQ(strength.MinLength(), 4);
    strength.SetMinLength(6);
    // Five digits would pass the default minimum of 4 and score 18, so the zero shows that the new
    // limit is in use.
    EXPECT_EQ(strength.Score(QStringLiteral("97531")), 0);
    // Exactly six characters are accepted: the minimum is inclusive.
    EXPECT_EQ(strength.Score(QStringLiteral("975319")), 18);
}

TEST(PasswordStrength, CharacterTypeTableReadsWindows1252)
{
    struct Case {
        uchar byte;
        // Compared for equality, so a byte must have exactly this kind; 0 means none.
        uint16_t type;
    };
    // Bytes 0x80 to 0x9F are control codes in Latin-1, so the rows for 0x80, 0x8A and 0x9A fail if
    // the table is built from that instead.
    const Case cases[] = {
        {'A', kCharUpper},  {'z', kCharLower}, {'7', kCharDigit}, {' ', kCharSpace}, {'\t', kCharSpace},
        {'\r', kCharSpace}, {'\n', kCharSpace}, {0xA0, kCharSpace},  // no-break space
        {'!', kCharPunct},  {'#', kCharPunct}, {'+', kCharPunct},  {'?', kCharPunct},
        {0x80, kCharPunct},  // euro sign
        {0x8A, kCharUpper},  // S with caron
        {0x9A, kCharLower},  // s with caron
        {0xD1, kCharUpper},  // N with tilde
        {0xF1, kCharLower},  // n with tilde
        {0xBF, kCharPunct},  // inverted question mark
        {0x00, 0},          {0x1B, 0},         {0x81, 0},  // undefined in the code page: a control character
    };
    TPasswordStrength strength;
    // The cast prints the byte as a number; a uchar would be streamed as a character.
    for (const Case& c : cases) EXPECT_EQ(strength.CharType(c.byte), c.type) << "byte " << int(c.byte);
}

} // namespace
