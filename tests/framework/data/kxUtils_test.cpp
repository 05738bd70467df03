/*
 * Compares the general helpers with tables of expected results: padding and cleaning of text, code
 * pages, numbers, dates, bank and XML texts, folders, version and window bounds. Many depend on
 * state of the whole process, such as the format settings, environment variables, the scan
 * position of StrToken, the application version and the folder dialog hook. UtilsTest saves and
 * restores the format settings around each test, and UtilsFilesTest adds temporary and data
 * folders of its own through the environment. ScopedEnv puts a variable back at the end of its
 * scope, while tests that change the clock, the version or the hook restore them in their last
 * steps. Settings must be in place before a call, since the number parsers read them each time.
 */
#include "framework/data/kxUtils.h"

#include "framework/data/kxClock.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxVariant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Keeps the process-wide settings of a test from leaking into the next one.
class UtilsTest : public ::testing::Test {
protected:
    void SetUp() override { m_saved = FormatSettings(); }
    void TearDown() override { SetFormatSettings(m_saved); }

    // Moves the thousands separator to the other sign as well, so that the two are never equal: a
    // decimal comma goes with a grouping dot, and a decimal point with a grouping comma.
    void UseDecimalSeparator(QChar c)
    {
        TkxFormatSettings s = FormatSettings();
        s.DecimalSeparator = c;
        s.ThousandSeparator = c == u',' ? u'.' : u',';
        SetFormatSettings(s);
    }

private:
    TkxFormatSettings m_saved;
};

// Sets an environment variable for the life of the object.
class ScopedEnv {
public:
    // A null array removes the variable, whereas an empty array that is not null would set it to
    // an empty text.
    ScopedEnv(const char* name, const QByteArray& value) : m_name(name)
    {
        // Kept apart from the value because qgetenv gives an empty result both for a variable that
        // is not set and for one set to nothing.
        m_had = qEnvironmentVariableIsSet(name);
        m_old = qgetenv(name);
        if (value.isNull()) qunsetenv(name);
        else qputenv(name, value);
    }
    // Objects for the same variable can be nested: they end in reverse order, so the inner one
    // gives back the value that the outer one had set.
    ~ScopedEnv()
    {
        if (m_had) qputenv(m_name, m_old);
        else qunsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name must live as long as the object; the callers pass
    // string literals.
    const char* m_name;
    bool m_had = false;
    QByteArray m_old;
};

// The actual text is worked out while the table is being built, so all calls of a table have run
// before its first comparison; the label tells which row failed.
struct TextCase {
    const char* label;
    QString actual;
    QString expected;
};

// Uses EXPECT and not ASSERT, so one wrong row does not hide those after it.
void CheckTexts(const std::vector<TextCase>& cases)
{
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.label;
}

QDateTime At(int y, int m, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, mi, s));
}

} // namespace

// ---------------------------------------------------------------------------
// Texts

TEST_F(UtilsTest, WidthAndFillFunctions)
{
    // Both pads cut a text that is too long and keep its first characters, but ZeroPad leaves a
    // wider number whole: 12345 in two places stays 12345. The sign takes one of the places, so
    // -12 in five gives "00-12". LeadingBlanksToZeros stops at the first character that is not
    // blank.
    CheckTexts({
        {"StrLeft", StrLeft(u"abcdef"_s, 3), u"abc"_s},
        {"StrLeft 0", StrLeft(u"abc"_s, 0), u""_s},
        {"StrRight", StrRight(u"abcdef"_s, 2), u"ef"_s},
        {"StrRight longer than text", StrRight(u"ab"_s, 5), u"ab"_s},
        {"Spaces", Spaces(3), u"   "_s},
        {"Zeros", Zeros(4), u"0000"_s},
        {"RepeatChar", RepeatChar(u'*', 2), u"**"_s},
        {"RepeatChar negative", RepeatChar(u'*', -1), u""_s},
        {"PadRight fills", PadRight(5, u"ab"_s), u"ab   "_s},
        {"PadRight cuts", PadRight(2, u"abcd"_s), u"ab"_s},
        {"PadLeft fills", PadLeft(5, u"ab"_s), u"   ab"_s},
        {"PadLeft keeps first characters", PadLeft(2, u"abcd"_s), u"ab"_s},
        {"ZeroPad", ZeroPad(6, 123), u"000123"_s},
        {"ZeroPad negative keeps sign after zeros", ZeroPad(5, -12), u"00-12"_s},
        {"ZeroPad wider number", ZeroPad(2, 12345), u"12345"_s},
        {"ZeroPad 64-bit", ZeroPad(20, 9000000000000000000LL), u"09000000000000000000"_s},
        {"HourToText", HourToText(930), u"0930"_s},
        {"LeadingBlanksToZeros", LeadingBlanksToZeros(u"  1 2"_s), u"001 2"_s},
    });
}

// Names in the tax agency's files: the declarant of the VAT return is
// written from its fiscal name padded to 80 positions.
TEST_F(UtilsTest, CleanTextForTaxFile)
{
    // "PEREZ HIJOS, S.L." has 17 characters, so 63 blanks complete the 80. The "&" turns into a
    // blank, and the run of three that results shrinks to one.
    CheckTexts({
        {"declarant", PadRight(80, CleanTextForTaxFile(u"Pérez & Hijos, S.L."_s)),
         u"PEREZ HIJOS, S.L."_s + QString(63, u' ')},
        {"accents, diaeresis and grave vowels", CleanTextForTaxFile(u"áàä éèë íìï óòö úùü"_s), u"AAA EEE III OOO UUU"_s},
        {"Ç and Ñ stay, middle dot a stop", CleanTextForTaxFile(u"Caña Açores L·L"_s), u"CAÑA AÇORES L.L"_s},
        {"other signs blanks, runs of blanks one, trimmed", CleanTextForTaxFile(u"  a-b_(c)  \t d/1 "_s), u"A B C D 1"_s},
    });
    // Appended to a record being built: the text cleaned, then cut to its
    // field or completed with blanks, the record before it untouched; the
    // same as Windows-1252 bytes written at a place of a record's bytes,
    // exactly the field's width of them (what follows untouched).
    struct TCaso {
        const char* nombre;
        QString antes, texto;
        int ancho;
        // The whole record after the call, the part that was there before included.
        QString esperado;
    };
    // Cleaning comes before cutting: "ab cd" becomes "AB CD", and a field of 3 takes "AB" with the
    // blank behind it.
    const TCaso casos[] = {
        {"completed with blanks", u"2340 "_s, u"Pérez & Hijos"_s, 14, u"2340 PEREZ HIJOS   "_s},
        {"cut to the field, a blank kept inside it", u"X"_s, u"ab cd"_s, 3, u"XAB "_s},
        {"a leading blank of the text left out after a blank of the record", u"A "_s, u" b"_s, 2, u"A B "_s},
        {"nothing but signs: blanks", QString(), u"&-/"_s, 3, u"   "_s},
        {"width 0 appends nothing", u"R"_s, u"abc"_s, 0, u"R"_s},
        {"Ç and Ñ as their code-page bytes", u"1"_s, u"Caña Açores"_s, 12, u"1CAÑA AÇORES "_s},
    };
    for (const TCaso& c : casos) {
        SCOPED_TRACE(c.nombre);
        QString r = c.antes;
        AppendCleanTextForTaxFile(r, c.texto, c.ancho);
        EXPECT_EQ(r, c.esperado);
        // The field is filled with marks plus one more behind it. The marks of the field must all
        // be overwritten and the extra one must survive, which shows a write that is one byte too
        // long.
        QByteArray bytes = ToWindows1252(c.antes) + QByteArray(c.ancho + 1, '#');
        // This form returns the position just after the field, so calls can be chained; for width
        // 0 that is where it started.
        char* fin = AppendCleanTextForTaxFile(bytes.data() + c.antes.size(), c.texto, c.ancho);
        EXPECT_EQ(fin - bytes.data(), c.antes.size() + c.ancho);
        EXPECT_EQ(bytes, ToWindows1252(c.esperado) + '#');
    }
}

TEST_F(UtilsTest, EditingFunctions)
{
    // StripLeadingZeros also drops the blanks, hyphens, dots and slashes among the leading zeros,
    // but stops at the first other character, so a final zero stays. StrReplaceAll does not search
    // its own output: "aaa" with "a" turned into "aa" ends at six letters.
    // IncludeTrailingBackslash adds "/" here, and leaves an empty path empty, since a slash alone
    // would mean the root folder.
    CheckTexts({
        {"StripLeadingZeros", StripLeadingZeros(u"00 -./0120"_s), u"120"_s},
        {"StripLeadingZeros letters stay", StripLeadingZeros(u"0A1"_s), u"A1"_s},
        {"StripLeadingZeros all zeros", StripLeadingZeros(u"000"_s), u""_s},
        {"RemoveTrailingDot one", RemoveTrailingDot(u"Cía.."_s), u"Cía."_s},
        {"RemoveTrailingDot none", RemoveTrailingDot(u"abc"_s), u"abc"_s},
        {"RemoveChar", RemoveChar(u"1.234.567"_s, u'.'), u"1234567"_s},
        {"ReplaceChar", ReplaceChar(u"a;b;c"_s, u';', u','), u"a,b,c"_s},
        {"StrReplaceAll no rescan", StrReplaceAll(u"aaa"_s, u"a"_s, u"aa"_s), u"aaaaaa"_s},
        {"StrReplaceAll case-sensitive", StrReplaceAll(u"Aa"_s, u"a"_s, u"x"_s), u"Ax"_s},
        {"StrReplaceAll empty old", StrReplaceAll(u"abc"_s, u""_s, u"x"_s), u"abc"_s},
        {"CapitalizeFirst", CapitalizeFirst(u"éSTE ÁRBOL"_s), u"Éste árbol"_s},
        {"CapitalizeFirst empty", CapitalizeFirst(u""_s), u""_s},
        {"DefaultIfBlank blank", DefaultIfBlank(u"   "_s, u"x"_s), u"x"_s},
        {"DefaultIfBlank text kept as is", DefaultIfBlank(u" a "_s, u"x"_s), u" a "_s},
        {"ValidFileNameText", ValidFileNameText(u"a\"b*c/d:e<f>g?h\\i|j"_s), u"a b c d e f g h i j"_s},
        {"ExtractFileNameNoExt", ExtractFileNameNoExt(u"/tmp/dir.x/informe.2024.pdf"_s), u"informe.2024"_s},
        {"ExtractFileNameNoExt no extension", ExtractFileNameNoExt(u"dir/leeme"_s), u"leeme"_s},
        {"IncludeTrailingBackslash", IncludeTrailingBackslash(u"/tmp"_s), u"/tmp/"_s},
        {"IncludeTrailingBackslash present", IncludeTrailingBackslash(u"/tmp/"_s), u"/tmp/"_s},
        {"IncludeTrailingBackslash empty", IncludeTrailingBackslash(u""_s), u""_s},
        {"ExcludeTrailingBackslash", ExcludeTrailingBackslash(u"/tmp/"_s), u"/tmp"_s},
    });
    EXPECT_EQ(CountChar(u';', u"a;b;;c"_s), 3);
}

TEST_F(UtilsTest, StripAmpersandRemovesOnlyTheFirst)
{
    EXPECT_EQ(StripAmpersand(u"&Guardar & salir"_s), u"Guardar & salir"_s);
    EXPECT_EQ(StripAmpersand(u"Nada"_s), u"Nada"_s);
}

TEST_F(UtilsTest, SplitToStrings)
{
    struct Case {
        QString text, separator;
        QStringList expected;
    };
    // Unlike SplitDelimited, a separator at the end adds no empty piece: "a;" gives one, not two.
    // One at the start or in the middle still does. The separator may be longer than one
    // character.
    const std::vector<Case> cases = {
        {u"a;;b"_s, u";"_s, {u"a"_s, u""_s, u"b"_s}},
        {u"a;"_s, u";"_s, {u"a"_s}},
        {u";a"_s, u";"_s, {u""_s, u"a"_s}},
        {u""_s, u";"_s, {}},
        {u"uno, dos, tres"_s, u", "_s, {u"uno"_s, u"dos"_s, u"tres"_s}},
        {u"sin"_s, u";"_s, {u"sin"_s}},
    };
    for (const auto& c : cases) {
        // The old entry must be gone afterwards: this function replaces the list and returns the
        // number of pieces, where SplitDelimited appends.
        QStringList list{u"old"_s};
        EXPECT_EQ(SplitToStrings(c.text, c.separator, list), c.expected.size()) << c.text.toStdString();
        EXPECT_EQ(list, c.expected) << c.text.toStdString();
    }
}

TEST_F(UtilsTest, StrTokenScansWithOneProcessWidePosition)
{
    EXPECT_EQ(StrToken(u"uno<>dos<>"_s, u"<>"_s), u"uno"_s);
    // Passing nullopt as the text goes on with the text of the call before.
    EXPECT_EQ(StrToken(std::nullopt, u"<>"_s), u"dos"_s);
    // After the final separator there is still one empty piece. It differs from nullopt, which
    // means that the scan is over and is then returned again at each further call.
    EXPECT_EQ(StrToken(std::nullopt, u"<>"_s), u""_s);
    EXPECT_EQ(StrToken(std::nullopt, u"<>"_s), std::nullopt);
    EXPECT_EQ(StrToken(std::nullopt, u"<>"_s), std::nullopt);
    // A new text restarts the scan.
    EXPECT_EQ(StrToken(u"a,b"_s, u","_s), u"a"_s);
    // "b" of the text before has not been fetched and is lost. With a single position, two scans
    // cannot take turns.
    EXPECT_EQ(StrToken(u"x"_s, u","_s), u"x"_s);
    EXPECT_EQ(StrToken(std::nullopt, u","_s), std::nullopt);
}

TEST_F(UtilsTest, NextTokenTrimsAndMovesPastTheDelimiter)
{
    const QString text = u" uno ;dos;; tres"_s;
    // The position belongs to the caller, so several scans can run side by side, unlike with
    // StrToken.
    int position = 0;
    const QStringList expected = {u"uno"_s, u"dos"_s, u""_s, u"tres"_s};
    for (const QString& piece : expected) EXPECT_EQ(NextToken(text, position, u';'), piece);
    EXPECT_EQ(position, text.size());
    // Past the end the result is an empty text, the same as for the empty piece between two
    // delimiters; a loop has to look at the position to know when to stop.
    EXPECT_EQ(NextToken(text, position, u';'), u""_s);
    int start = 0;
    EXPECT_EQ(NextToken(QString(), start, u';'), u""_s);
}

TEST_F(UtilsTest, IntegerTexts)
{
    struct Case {
        QString text;
        int value;
        bool numeric;
    };
    // The two functions do not accept the same texts: "-5" and " 7" convert, but only digits count
    // as numeric. "99999999999" is numeric and still converts to 0, because it does not fit in an
    // int, so being numeric does not promise a value.
    const std::vector<Case> cases = {
        {u"123"_s, 123, true},     {u"-5"_s, -5, false},   {u" 7"_s, 7, false},
        {u"12a"_s, 0, false},      {u""_s, 0, false},      {u"   "_s, 0, false},
        {u"1.5"_s, 0, false},      {u"0042"_s, 42, true},  {u"99999999999"_s, 0, true},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StrToIntZero(c.text), c.value) << c.text.toStdString();
        EXPECT_EQ(IsNumericText(c.text), c.numeric) << c.text.toStdString();
    }
}

TEST_F(UtilsTest, VarToIntDef)
{
    struct Case {
        const char* label;
        Variant value;
        int expected;
    };
    // Money counts ten-thousandths, so 25000 units are 2.5, which goes to the even neighbour 2.
    // Two to the power of 40 does not fit in an int and gives the default, like an empty or
    // unreadable value.
    const std::vector<Case> cases = {
        {"unassigned", Variant(), -1},      {"null", Null(), -1},
        {"empty text", Variant(u""_s), -1}, {"integer text", Variant(u" 42 "_s), 42},
        {"bad text", Variant(u"x1"_s), -1}, {"integer", Variant(7), 7},
        {"money rounds half to even", Variant(Money::FromUnits(25000)), 2},
        {"too large", Variant(int64_t(1) << 40), -1},
    };
    for (const auto& c : cases) EXPECT_EQ(VarToIntDef(c.value, -1), c.expected) << c.label;
}

TEST_F(UtilsTest, NewGUIDTextForms)
{
    const QString braced = NewGUIDText();
    EXPECT_TRUE(QRegularExpression(u"^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"_s).match(braced).hasMatch())
        << braced.toStdString();
    // With true the braces and hyphens are left out, and 32 capital hex digits remain.
    const QString stripped = NewGUIDText(true);
    EXPECT_TRUE(QRegularExpression(u"^[0-9A-F]{32}$"_s).match(stripped).hasMatch()) << stripped.toStdString();
    EXPECT_NE(NewGUIDText(true), stripped);
}

TEST_F(UtilsTest, CodePagesAtTheByteEdge)
{
    // Windows-1252: euro, typographic quotes and Spanish letters are single bytes.
    const QString spanish = u"Año €1 “ñ” Ç"_s;
    const QByteArray ansi = ToWindows1252(spanish);
    EXPECT_EQ(ansi, QByteArray("A\xF1o \x80" "1 \x93\xF1\x94 \xC7"));
    EXPECT_EQ(FromWindows1252(ansi), spanish);
    // A character outside the code page becomes "?", one byte per character.
    EXPECT_EQ(ToWindows1252(u"a\u4E2Db"_s), QByteArray("a?b"));
    // Latin-1 letters alone keep their bytes; a C1 control is no character
    // of the code page (its byte 0x85 is the ellipsis).
    EXPECT_EQ(ToWindows1252(u"Ñandú ¿ñ?"_s), QByteArray("\xD1" "and\xFA \xBF\xF1?"));
    EXPECT_EQ(ToWindows1252(u"a\u0085b"_s), QByteArray("a?b"));
    // The undefined bytes of Windows-1252 survive a round trip.
    const QByteArray undefined("\x81\x8D\x8F\x90\x9D", 5);
    EXPECT_EQ(ToWindows1252(FromWindows1252(undefined)), undefined);

    // Appended to bytes already there, one character of each kind at every
    // place of a text of nine (the bytes from python's cp1252 codec).
    const struct {
        char16_t c;
        char byte;
    } kinds[] = {{u'\u20AC', '\x80'}, {u'\u0085', '?'}, {u'\u4E2D', '?'}, {u'\u00D1', '\xD1'}, {u'\u009F', '?'},
                 {u'\u00A0', '\xA0'}, {u'\u007F', '\x7F'}, {u'\u00FF', '\xFF'}, {u'\u0100', '?'},  {u'\u0080', '?'}};
    // Moves each character through all nine places, so a conversion that treated groups of
    // characters and the remainder differently would show it.
    for (const auto& k : kinds) {
        for (int at = 0; at < 9; ++at) {
            QString text = u"abcdefghi"_s;
            text[at] = QChar(k.c);
            QByteArray expected("abcdefghi");
            expected[at] = k.byte;
            QByteArray out("<<");
            AppendWindows1252(out, text);
            EXPECT_EQ(out, "<<" + expected) << int(k.c) << " at " << at;
        }
    }

    // Code page 850 (OEM).
    const QByteArray oem = AnsiToOemStr(u"Ñandú ¿€?"_s);
    // The last two bytes are equal for different reasons: the euro sign has no place in this code
    // page and becomes "?", while 0x3F is the question mark of the text itself.
    EXPECT_EQ(oem, QByteArray("\xA5" "and\xA3 \xA8?\x3F"));
    EXPECT_EQ(OemToAnsiStr(QByteArray("\xA5" "and\xA3", 5)), u"Ñandú"_s);
    EXPECT_EQ(AnsiToOemStr(QString()), QByteArray());
}

// ---------------------------------------------------------------------------
// Numbers

TEST_F(UtilsTest, TextToFloatAndCurrWithDecimalComma)
{
    struct Case {
        QString text;
        double value;
        Money money;
    };
    // With a decimal comma the dots are dropped, a minus may stand at the end, and a second comma
    // is ignored, so "1,2,3" is 1.23. "0,00005" is half of the smallest Money unit and becomes one
    // whole unit. A text without digits gives 0.
    const std::vector<Case> cases = {
        {u"1.234,56 €"_s, 1234.56, Money::FromUnits(12345600)},
        {u"12-"_s, -12, Money::FromInt(-12)},
        {u"-3,5"_s, -3.5, Money::FromUnits(-35000)},
        {u"abc"_s, 0, Money()},
        {u""_s, 0, Money()},
        {u"   "_s, 0, Money()},
        {u","_s, 0, Money()},
        {u"1,2,3"_s, 1.23, Money::FromUnits(12300)},
        {u" 7 "_s, 7, Money::FromInt(7)},
        {u"0,00005"_s, 0.00005, Money::FromUnits(1)},
    };
    UseDecimalSeparator(u',');
    for (const auto& c : cases) {
        EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.value) << c.text.toStdString();
        EXPECT_EQ(TextToCurr(c.text), c.money) << c.text.toStdString();
    }
}

TEST_F(UtilsTest, TextToFloatFollowsTheDecimalSeparatorSetting)
{
    struct Case {
        QString text;
        double withComma, withPoint;
    };
    // The same text has two readings: "1.234,56" is 1234.56 with a decimal comma, but with a
    // decimal point the comma is dropped and 1.23456 remains. In "12.5-" the dot disappears under
    // the comma setting, which leaves -125.
    const std::vector<Case> cases = {
        {u"1.234,56"_s, 1234.56, 1.23456},
        {u"1,234.56"_s, 1.23456, 1234.56},
        {u"12.5-"_s, -125, -12.5},
    };
    for (const auto& c : cases) {
        // Switched between two calls on the same text: the parser must read the setting at each
        // call and not keep an earlier one.
        UseDecimalSeparator(u',');
        EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.withComma) << c.text.toStdString();
        UseDecimalSeparator(u'.');
        EXPECT_DOUBLE_EQ(TextToFloat(c.text), c.withPoint) << c.text.toStdString();
    }
}

TEST_F(UtilsTest, TryTextToFloat)
{
    struct Case {
        QString text;
        bool ok;
        double value;
    };
    const std::vector<Case> cases = {
        {u"12,5"_s, true, 12.5}, {u"-1.000,5"_s, true, -1000.5}, {u""_s, false, 0},
        {u"12 €"_s, false, 12},  {u"1e5"_s, false, 15},          {u"--"_s, true, 0},
    };
    for (const auto& c : cases) {
        // A value that no case expects, so it shows that the function writes its result even when
        // it returns false: "12 €" is refused but leaves 12. Callers must go by the return value.
        double value = -99;
        EXPECT_EQ(TryTextToFloat(c.text, value), c.ok) << c.text.toStdString();
        EXPECT_DOUBLE_EQ(value, c.value) << c.text.toStdString();
    }
}

TEST_F(UtilsTest, Rounding)
{
    struct Case {
        Money value, curr2, fiveCents;
    };
    const auto m = [](int64_t units) { return Money::FromUnits(units); };
    // In units of a ten-thousandth, RoundCurr takes halves away from zero: 1.025 becomes 1.03 and
    // -1.025 becomes -1.03. RoundToFiveCents counts steps of 0.05 and takes halves to the even
    // step: 1.025 is 20.5 steps, so 20 and 1.00, while 1.075 is 21.5 steps, so 22 and 1.10.
    const std::vector<Case> cases = {
        {m(23450), m(23500), m(23500)},    // 2.345
        {m(-23450), m(-23500), m(-23500)}, // -2.345
        {m(10250), m(10300), m(10000)},    // 1.025: 20.5 rounds to 20
        {m(10750), m(10800), m(11000)},    // 1.075: 21.5 rounds to 22
        {m(-10250), m(-10300), m(-10000)}, // halves to even on both sides
        {m(12599), m(12600), m(12500)},    // 1.2599
        {m(0), m(0), m(0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RoundCurr(2, c.value), c.curr2) << c.value.ToSqlText().toStdString();
        EXPECT_EQ(RoundToFiveCents(c.value), c.fiveCents) << c.value.ToSqlText().toStdString();
    }
}

TEST_F(UtilsTest, FloatComparisonsAndCleaning)
{
    // Compared exactly: the sum in binary is slightly above 0.3, and CleanFloat has to return the
    // very double that the literal 0.3 stands for.
    EXPECT_EQ(CleanFloat(2, 0.1 + 0.2), 0.3);
    EXPECT_EQ(CleanFloat(2, 0.0), 0.0);
    // Four decimals come back unchanged although the first argument is 2, so this is no rounding
    // to that many decimals.
    EXPECT_EQ(CleanFloat(2, -1234.5678), -1234.5678);
    // The tolerance lies just below 0.00001: a difference of 0.000009 is still equal, one of
    // 0.00001 is not.
    EXPECT_TRUE(SameFloat(1.0, 1.000009));
    EXPECT_FALSE(SameFloat(1.0, 1.00001));
    const QDateTime t = At(2024, 3, 5, 10, 0, 0);
    EXPECT_TRUE(SameDateTime(t, t));
    // Times have no tolerance, and one millisecond makes them different. Two invalid times count
    // as the same.
    EXPECT_FALSE(SameDateTime(t, t.addMSecs(1)));
    EXPECT_TRUE(SameDateTime(QDateTime(), QDateTime()));
    EXPECT_FALSE(SameDateTime(QDateTime(), t));
}

TEST_F(UtilsTest, IntegerHelpers)
{
    struct Case {
        int value, min, max, expected;
    };
    // Both limits are part of the range. With 0 for both there is no limit at all, so 5 comes back
    // as it is.
    const std::vector<Case> cases = {
        {5, 0, 0, 5}, {5, 1, 10, 5}, {1, 1, 10, 1}, {10, 1, 10, 10}, {11, 1, 10, -1}, {0, 1, 10, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(RangeOrDefault(c.value, c.min, c.max, -1), c.expected) << c.value;
    EXPECT_EQ(IntMax(-3, 2), 2);

    std::vector<int> values = {5, 3, 9, 1, 7, 0};
    // The second argument is the last index to sort, not a count: 3 covers the four values 5, 3, 9
    // and 1. An index past the end, as in the next call, covers the whole list.
    SortIntegers(values, 3); // the last two stay where they are
    EXPECT_EQ(values, (std::vector<int>{1, 3, 5, 9, 7, 0}));
    SortIntegers(values, 99);
    EXPECT_EQ(values, (std::vector<int>{0, 1, 3, 5, 7, 9}));
    SortIntegers(values, -1);
    EXPECT_EQ(values.front(), 0);
}

// ---------------------------------------------------------------------------
// Dates and times

TEST_F(UtilsTest, TwoDigitYearWindow)
{
    // Worked out from today so that the test holds in any year. In 2024 the window would start at
    // 2004: 04 gives 2004, 03 is already behind it and gives 2103, and 24 gives 2024.
    const int current = QDate::currentDate().year();
    const int pivot = current - 20;
    EXPECT_EQ(TwoDigitYearToYear(pivot % 100), pivot);
    EXPECT_EQ(TwoDigitYearToYear((pivot - 1) % 100), pivot + 99);
    EXPECT_EQ(TwoDigitYearToYear(current % 100), current);
    EXPECT_EQ(TwoDigitYearToYear(2024), 2024);
}

TEST_F(UtilsTest, UserTextToDateReadsWhatUsersType)
{
    const QDate today = QDate::currentDate();
    const int year = today.year();
    struct Case {
        QString text;
        QDateTime expected;
    };
    // Digits without separators are taken in pairs: "0503" has no year and gets the current one,
    // "050324" has a short year and "05032024" a full one. Slash, dot and hyphen are equal as
    // separators. A blank text is no error and gives an invalid date, so callers must be ready for
    // it.
    const std::vector<Case> cases = {
        {u""_s, QDateTime()},
        {u"   "_s, QDateTime()},
        {u"h"_s, QDateTime(today, QTime(0, 0))},
        {u"T"_s, QDateTime(today, QTime(0, 0))},
        {u"m"_s, QDateTime(today.addDays(1), QTime(0, 0))},
        {u"A"_s, QDateTime(today.addDays(-1), QTime(0, 0))},
        {u"0503"_s, At(year, 3, 5)},
        {u"050324"_s, At(2024, 3, 5)},
        {u"05032024"_s, At(2024, 3, 5)},
        {u"05/03/24"_s, At(2024, 3, 5)},
        {u"5.3.2024"_s, At(2024, 3, 5)},
        {u" 5-3 "_s, At(year, 3, 5)},
        {u"29-02-2024"_s, At(2024, 2, 29)},
        {u"05-03-2024 10:30"_s, At(2024, 3, 5, 10, 30)},
        {u"05-03-2024 10:30:15"_s, At(2024, 3, 5, 10, 30, 15)},
    };
    for (const auto& c : cases) EXPECT_EQ(UserTextToDate(c.text), c.expected) << c.text.toStdString();
    EXPECT_EQ(UserTextToDateOnly(u"05-03-2024 10:30"_s), QDate(2024, 3, 5));
}

TEST_F(UtilsTest, UserTextToDateRefusesUnreadableTexts)
{
    // The parts are checked against calendar and clock, so 31 February and 25:00 are refused. A
    // day alone is not enough, although "5-3" is read with the current year.
    for (const QString& text : {u"xx"_s, u"31-02-2024"_s, u"5"_s, u"05-03-2024 25:00"_s, u"1-2-3-4"_s}) {
        try {
            UserTextToDate(text);
            ADD_FAILURE() << "no error for " << text.toStdString();
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), u"'%1' no es una fecha válida"_s.arg(text));
        }
    }
}

TEST_F(UtilsTest, UserTextToDateTimeDropsTrailingSeparators)
{
    struct Case {
        QString text;
        QDateTime expected;
    };
    // Separators left at the end are taken off before reading: "05-03-2024 10:" is read as 10:00,
    // and "--" has nothing left and gives an invalid date.
    const std::vector<Case> cases = {
        {u"05-03-2024 10:"_s, At(2024, 3, 5, 10)},
        {u"05-03--"_s, At(QDate::currentDate().year(), 3, 5)},
        {u"--"_s, QDateTime()},
        {u"05/03/2024 10:30"_s, At(2024, 3, 5, 10, 30)},
    };
    for (const auto& c : cases) EXPECT_EQ(UserTextToDateTime(c.text), c.expected) << c.text.toStdString();
    // The plain function refuses the same half-typed text, so the tolerance belongs to
    // UserTextToDateTime alone.
    EXPECT_THROW(UserTextToDate(u"05-03-2024 10:"_s), EConvertError);
}

TEST_F(UtilsTest, DateParts)
{
    struct Case {
        QDate date;
        int quarter;
        QDate endOfQuarter;
    };
    // An invalid date gives quarter 0 and again an invalid date, without an error.
    const std::vector<Case> cases = {
        {QDate(2024, 1, 15), 1, QDate(2024, 3, 31)},  {QDate(2024, 6, 30), 2, QDate(2024, 6, 30)},
        {QDate(2024, 7, 1), 3, QDate(2024, 9, 30)},   {QDate(2024, 12, 31), 4, QDate(2024, 12, 31)},
        {QDate(), 0, QDate()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuarterOf(c.date), c.quarter) << c.date.toString().toStdString();
        EXPECT_EQ(EndOfQuarter(c.date), c.endOfQuarter) << c.date.toString().toStdString();
    }
    EXPECT_EQ(LastDayOfMonth(2023, 2), QDate(2023, 2, 28));
    EXPECT_EQ(LastDayOfMonth(2024, 2), QDate(2024, 2, 29));
    EXPECT_EQ(FirstDayOfMonth(2024, 5), QDate(2024, 5, 1));
    // 1900 can be divided by 100 but not by 400, so February has 28 days; 2000 can be divided by
    // 400 and has 29.
    EXPECT_EQ(DaysInMonth(1900, 2), 28);
    EXPECT_EQ(DaysInMonth(2000, 2), 29);
    EXPECT_FALSE(IsLeapYear(2100));
    EXPECT_EQ(TruncDate(At(2024, 3, 5, 10, 30)), QDate(2024, 3, 5));
    // Seconds are cut off, not rounded: 10:30:45.123 stays at 10:30.
    EXPECT_EQ(TruncToMinute(QDateTime(QDate(2024, 3, 5), QTime(10, 30, 45, 123))), At(2024, 3, 5, 10, 30));
    EXPECT_EQ(DateToYMDText(QDate(2024, 3, 5)), u"2024-03-05"_s);
    EXPECT_EQ(DateToYMDText(QDate()), u""_s);
}

TEST_F(UtilsTest, ShiftMonth)
{
    struct Case {
        int n;
        QDate date, expected;
    };
    // The number is in days, not months. Going back it is counted from the first of the month,
    // going forward from the last day, and only the month reached is used: 40 days before 1 March
    // 2024 is 21 January. The old day is then put back and cut to the length of the new month, so
    // 31 March with -1 becomes 29 February.
    const std::vector<Case> cases = {
        {-1, QDate(2024, 3, 31), QDate(2024, 2, 29)},
        {-1, QDate(2023, 3, 31), QDate(2023, 2, 28)},
        {1, QDate(2024, 1, 31), QDate(2024, 2, 29)},
        {1, QDate(2024, 12, 15), QDate(2025, 1, 15)},
        {-1, QDate(2024, 1, 15), QDate(2023, 12, 15)},
        {0, QDate(2024, 5, 20), QDate(2024, 5, 20)},
        {-40, QDate(2024, 3, 15), QDate(2024, 1, 15)}, // 40 days before 1 March is in January
        {32, QDate(2024, 1, 31), QDate(2024, 3, 31)},  // 32 days after 31 January is in March
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShiftMonth(c.n, c.date), c.expected) << c.n << " " << c.date.toString().toStdString();
    EXPECT_EQ(ShiftMonth(1, QDate()), QDate());
}

TEST_F(UtilsTest, AddWorkingDays)
{
    struct Case {
        uint16_t n;
        QDate date, expected;
    };
    // Saturdays and Sundays are stepped over without being counted: Wednesday and 3 goes through
    // Thursday and Friday to Monday. With 0 the date comes back even if it is a Saturday. The
    // count has no sign, so there is no way back.
    const std::vector<Case> cases = {
        {1, QDate(2024, 3, 8), QDate(2024, 3, 11)},  // Friday -> Monday
        {1, QDate(2024, 3, 9), QDate(2024, 3, 11)},  // Saturday -> Monday
        {0, QDate(2024, 3, 9), QDate(2024, 3, 9)},   // the date itself
        {5, QDate(2024, 3, 4), QDate(2024, 3, 11)},  // a whole week
        {3, QDate(2024, 3, 6), QDate(2024, 3, 11)},  // Wednesday + 3
    };
    for (const auto& c : cases) EXPECT_EQ(AddWorkingDays(c.n, c.date), c.expected) << c.date.toString().toStdString();
}

TEST_F(UtilsTest, Weeks)
{
    struct StartCase {
        int week, year;
        QDate expected;
    };
    // Week 1 is the one that holds 1 January, and it starts on Monday, so it may begin in the year
    // before. For 2021 that is 28 December 2020, and nine weeks later is 1 March. ISO week 1 of
    // 2021 would start on 4 January.
    const std::vector<StartCase> starts = {
        {1, 2024, QDate(2024, 1, 1)},   // 1 January 2024 is a Monday
        {1, 2023, QDate(2022, 12, 26)}, // 1 January 2023 is a Sunday
        {2, 2023, QDate(2023, 1, 2)},
        {10, 2021, QDate(2021, 3, 1)},  // 1 January 2021 is a Friday
    };
    for (const auto& c : starts) {
        EXPECT_EQ(WeekStartDate(c.week, c.year), c.expected) << c.week << "/" << c.year;
        // The same answer with the two arguments in the other order. Both are plain integers, so
        // the compiler does not notice a swap.
        EXPECT_EQ(WeekStartDateOf(c.year, c.week), c.expected) << c.week << "/" << c.year;
    }

    struct WeekCase {
        QDate date;
        int week;
    };
    // The numbers follow ISO but never leave the year of the date: 30 December 2024 gives 52 and
    // not 1, and 1 January 2021 gives 1 and not 53.
    const std::vector<WeekCase> weeks = {
        {QDate(2024, 12, 30), 52}, // ISO week 1 of 2025
        {QDate(2021, 1, 1), 1},    // ISO week 53 of 2020
        {QDate(2020, 12, 31), 53},
        {QDate(2024, 3, 5), 10},
    };
    for (const auto& c : weeks) EXPECT_EQ(WeekOfYearClamped(c.date), c.week) << c.date.toString().toStdString();
}

TEST_F(UtilsTest, FixedFormDateTexts)
{
    struct Case {
        const char* label;
        QDate actual, expected;
    };
    // Short years from 91 up belong to 19yy and 90 to 2090. Digits that form no real date, such as
    // 310291, give an invalid date, but unreadable letters are replaced part by part: "xxyyzz"
    // becomes 1 January 1991 and "xxxxyyzz" 1 January 1990. YYMMDD differs in that a bad year
    // makes the whole date invalid.
    const std::vector<Case> cases = {
        {"DDMMYY", DDMMYYToDate(u"050324"_s), QDate(2024, 3, 5)},
        {"DDMMYY 19yy", DDMMYYToDate(u"050391"_s), QDate(1991, 3, 5)},
        {"DDMMYY 90 is 2090", DDMMYYToDate(u"050390"_s), QDate(2090, 3, 5)},
        {"DDMMYY zeros", DDMMYYToDate(u"000000"_s), QDate()},
        {"DDMMYY impossible", DDMMYYToDate(u"310291"_s), QDate()},
        {"DDMMYY not numbers", DDMMYYToDate(u"xxyyzz"_s), QDate(1991, 1, 1)},
        {"YYMMDD", YYMMDDToDate(u"240305"_s), QDate(2024, 3, 5)},
        {"YYMMDD 19yy", YYMMDDToDate(u"950305"_s), QDate(1995, 3, 5)},
        {"YYMMDD bad month and day", YYMMDDToDate(u"24xxyy"_s), QDate(2024, 1, 1)},
        {"YYMMDD bad year", YYMMDDToDate(u"xx0305"_s), QDate()},
        {"YYMMDD impossible", YYMMDDToDate(u"240231"_s), QDate()},
        {"YYYYMMDD", YYYYMMDDToDate(u"20240305"_s), QDate(2024, 3, 5)},
        {"YYYYMMDD zeros", YYYYMMDDToDate(u"00000000"_s), QDate()},
        {"YYYYMMDD bad parts", YYYYMMDDToDate(u"xxxxyyzz"_s), QDate(1990, 1, 1)},
        {"YYYYMMDD impossible", YYYYMMDDToDate(u"20230229"_s), QDate()},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected) << c.label;
}

TEST_F(UtilsTest, HourTexts)
{
    struct Case {
        QString text;
        bool valid;
        int hour, minute;
    };
    // Valid means exactly four digits, with the hour up to 23 and the minute up to 59. "930"
    // without its zero and "09:30" with a colon are refused, and so is 2400.
    const std::vector<Case> cases = {
        {u"0930"_s, true, 9, 30},  {u"2359"_s, true, 23, 59}, {u"0000"_s, true, 0, 0},
        {u"2400"_s, false, 0, 0},  {u"1260"_s, false, 0, 0},  {u"930"_s, false, 0, 0},
        {u"-930"_s, false, 0, 0},  {u"2,59"_s, false, 0, 0},  {u"09:30"_s, false, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsValidHourText(c.text), c.valid) << c.text.toStdString();
        int hour = -1, minute = -1;
        // Both results are set to 0 for a text that is not valid, which is also what "0000" gives;
        // only IsValidHourText tells the two apart.
        DecodeHourText(c.text, hour, minute);
        EXPECT_EQ(hour, c.hour) << c.text.toStdString();
        EXPECT_EQ(minute, c.minute) << c.text.toStdString();
    }
    EXPECT_EQ(HourMinuteToTime(9, 30), QTime(9, 30));
    EXPECT_EQ(HourMinuteToMinutes(9, 30), 570);
}

TEST_F(UtilsTest, HoursBetween)
{
    struct Case {
        int sh, sm, eh, em;
        Money expected;
    };
    // Results are in ten-thousandths of an hour: 8.5 hours are 85000 units, and a third of an hour
    // is 3333. A day is added only when the end hour is below the start hour, so 22 to 6 gives 8,
    // whereas 10:30 to 10:15 stays at minus a quarter of an hour.
    const std::vector<Case> cases = {
        {9, 0, 17, 30, Money::FromUnits(85000)},
        {22, 0, 6, 0, Money::FromInt(8)},       // over midnight
        {9, 0, 9, 20, Money::FromUnits(3333)},  // 1/3 hour, four decimals
        {9, 0, 9, 40, Money::FromUnits(6667)},
        {10, 30, 10, 15, Money::FromUnits(-2500)}, // same hour: no day added
    };
    for (const auto& c : cases) EXPECT_EQ(HoursBetween(c.sh, c.sm, c.eh, c.em), c.expected) << c.sh << ":" << c.sm;
}

// The system's local time now, whatever moment the program's clock is fixed
// at, and a later moment at a later call.
TEST_F(UtilsTest, SystemDateTimeFollowsTheSystemClockInLocalTime)
{
    {
        const ScopedEnv zone("TZ", "XYZ-5"); // five hours east of UTC all year
        // Makes the C library take up the new TZ now, since localtime_r is not obliged to read the
        // variable again.
        tzset();
        // The program's own clock is set far in the past: a result taken from it would fall before
        // the first of the two readings that enclose the call.
        SetCurrentDateTime(At(2001, 1, 1, 9));
        for (int n = 0; n < 3; ++n) {
            // Past the millisecond of any earlier call, in another zone.
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            const QDateTime before = QDateTime::currentDateTime();
            const QDateTime now = SystemDateTime();
            const QDateTime after = QDateTime::currentDateTime();
            EXPECT_EQ(now.timeSpec(), Qt::LocalTime) << n;
            EXPECT_EQ(now.offsetFromUtc(), 5 * 3600) << n;
            EXPECT_LE(before, now) << n;
            EXPECT_LE(now, after) << n;
        }
        SetCurrentDateTime(QDateTime());
    }
    // Called after the block, when the destructor has already put TZ back; inside it the library
    // would have taken up the test zone again.
    tzset();
}

// ---------------------------------------------------------------------------
// Bank and XML texts

TEST_F(UtilsTest, BankTexts)
{
    // UpperPlainText keeps Ñ and Ç and shrinks runs of blanks. SEPAText turns both letters into N
    // and C and leaves the run, so "Peña & Cía." keeps three blanks where the "&" was. SEPAXMLText
    // keeps small letters and writes the XML signs as entities. XMLEscape has to treat "&" first,
    // or it would escape the ampersands of the entities it has just written.
    CheckTexts({
        {"UpperPlainText", UpperPlainText(u"  José  Peña·García, S.L. (nº 5) "_s), u"JOSE PEÑA.GARCIA, S.L. N 5"_s},
        {"UpperPlainText vowels", UpperPlainText(u"àèìòù äëïöü ç"_s), u"AEIOU AEIOU Ç"_s},
        {"UpperPlainText circumflex is not plain", UpperPlainText(u"â-x"_s), u"X"_s},
        {"SEPAText", SEPAText(u" Peña & Cía. (ñú) 'x'/y:z?+ "_s), u"PENA   CIA. (NU) 'X'/Y:Z?"_s},
        {"SEPAText ç and dot", SEPAText(u"Garçon·1"_s), u"GARCON.1"_s},
        {"SEPAXMLText", SEPAXMLText(u" Peña & Cía <Ç> \"ç\" 'Ü' + "_s),
         u"Pena &amp; Cia &lt;C&gt; &quot;c&quot; &apos;U&apos;"_s},
        {"SEPAXMLText keeps case", SEPAXMLText(u"àÀ·ñÑ#"_s), u"aA.nN"_s},
        // A text of the SEPA set alone comes back trimmed; a tab inside is
        // still a blank.
        {"SEPAXMLText plain", SEPAXMLText(u"  Calle Luna 3, 2/B (x): y-z; ok?\n"_s), u"Calle Luna 3, 2/B (x): y-z; ok?"_s},
        {"SEPAXMLText tab", SEPAXMLText(u"a\tb "_s), u"a b"_s},
        {"PlainVowelsText", PlainVowelsText(u" ÀÈÌÒÙ ÄËÏÖÜ àá “cita” a·b "_s), u"AEIOU AEIOU àá \"cita\" a.b"_s},
        {"XMLEscape", XMLEscape(u"a&b<c>\"d\"'e'"_s), u"a&amp;b&lt;c&gt;&quot;d&quot;&apos;e&apos;"_s},
        {"XMLEscape ampersand first", XMLEscape(u"&lt;"_s), u"&amp;lt;"_s},
    });
}

// ---------------------------------------------------------------------------
// Files, folders, version and system

class UtilsFilesTest : public UtilsTest {
protected:
    void SetUp() override
    {
        UtilsTest::SetUp();
        // A fatal failure in SetUp skips the test body but not TearDown, where resetting the still
        // empty pointers does no harm.
        ASSERT_TRUE(m_root.isValid());
        m_tmp = std::make_unique<ScopedEnv>("TMPDIR", (m_root.path() + u"/tmp"_s).toLocal8Bit());
        m_data = std::make_unique<ScopedEnv>("XDG_DATA_HOME", (m_root.path() + u"/data"_s).toLocal8Bit());
        // Only the temporary folder is made here. The data folder is left to WindowsFolder, whose
        // result must be an existing folder.
        QDir().mkpath(m_root.path() + u"/tmp"_s);
    }
    void TearDown() override
    {
        // The variables go back first, while the folders they point to still exist; m_root removes
        // those later, when the fixture is destroyed.
        m_data.reset();
        m_tmp.reset();
        UtilsTest::TearDown();
    }
    QString Root() const { return m_root.path(); }

private:
    // Built with the fixture, before SetUp changes TMPDIR, so it lies in the usual temporary
    // folder and not inside itself.
    QTemporaryDir m_root;
    std::unique_ptr<ScopedEnv> m_tmp, m_data;
};

TEST_F(UtilsFilesTest, FoldersAndTemporaryFiles)
{
    EXPECT_EQ(TempFolder(), Root() + u"/tmp/"_s);
    const QString windows = WindowsFolder();
    EXPECT_TRUE(windows.startsWith(Root() + u"/data/"_s)) << windows.toStdString();
    EXPECT_TRUE(QFileInfo(windows).isDir());

    // The call creates an empty file and so reserves the name; that is why it is checked for
    // existence and size 0 although nothing has been written.
    const QString a = TempFileName(), b = TempFileName();
    EXPECT_NE(a, b);
    for (const QString& name : {a, b}) {
        const QFileInfo info(name);
        EXPECT_TRUE(info.exists() && info.size() == 0) << name.toStdString();
        EXPECT_EQ(info.absolutePath(), Root() + u"/tmp"_s);
        EXPECT_TRUE(info.fileName().startsWith(u"kxt"_s)) << name.toStdString();
    }

    // Missing parents are created along with the last folder, while an empty path gives false.
    EXPECT_TRUE(CreateFolderPath(Root() + u"/x/y/z"_s));
    EXPECT_TRUE(QFileInfo(Root() + u"/x/y/z"_s).isDir());
    EXPECT_FALSE(CreateFolderPath(QString()));
}

TEST_F(UtilsFilesTest, InitLocaleSettingsWritesSettingsAndWorkFolders)
{
    // Starts from values other than the expected ones, so the checks prove that InitLocaleSettings
    // writes them and does not merely find them there.
    TkxFormatSettings other;
    other.DateSeparator = u'/';
    other.DecimalSeparator = u'.';
    other.CurrencyDecimals = 4;
    SetFormatSettings(other);

    InitLocaleSettings();
    EXPECT_EQ(DateSeparator(), u'-');
    EXPECT_EQ(DecimalSeparator(), u',');
    EXPECT_EQ(CurrencyDecimals(), 2);
    EXPECT_EQ(FormatSettings().TwoDigitYearCenturyWindow, 20);
    EXPECT_EQ(FormatSettings().LongTimeFormat, u"hh:mm:ss"_s);
    // Both work folders end in a slash, so a file name can be added directly, and both must exist
    // once the settings are made.
    EXPECT_EQ(TempWorkFolder(), Root() + u"/tmp/VAVAZ/"_s);
    EXPECT_TRUE(QFileInfo(TempWorkFolder()).isDir());
    EXPECT_EQ(WindowsWorkFolder(), WindowsFolder() + u"/VAVAZ/"_s);
    EXPECT_TRUE(QFileInfo(WindowsWorkFolder()).isDir());
}

TEST_F(UtilsFilesTest, MissingTemporaryFolderIsReported)
{
    // Covers the fixture's TMPDIR with a folder that does not exist. The object ends with the test
    // body, so TearDown finds the fixture's value again.
    ScopedEnv tmp("TMPDIR", (Root() + u"/missing"_s).toLocal8Bit());
    try {
        TempFolder();
        ADD_FAILURE() << "no error";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), u"Error al buscar el el directorio temporal."_s);
    }
    // The same missing folder is reported by this function with a text of its own.
    try {
        TempFileName();
        ADD_FAILURE() << "no error";
    } catch (const EkxBase& e) {
        EXPECT_EQ(e.Message(), u"Failed to get temporary path"_s);
    }
}

TEST_F(UtilsTest, ProgramVersion)
{
    // The version belongs to the whole process, so it is put back in the last line for the tests
    // that follow.
    const QString saved = QCoreApplication::applicationVersion();
    struct Case {
        QString version;
        bool ok;
        int major, minor, release, build;
        QString text;
    };
    // Parts left out count as 0, so "30.1" is release 0 and build 0, but one part that is no
    // number refuses the whole text. ProgramVersionText then returns the error as its text and
    // raises nothing.
    const std::vector<Case> cases = {
        {u"30.1.2.345"_s, true, 30, 1, 2, 345, u"30.1.2 Build: 345"_s},
        {u"30.1"_s, true, 30, 1, 0, 0, u"30.1.0 Build: 0"_s},
        {u""_s, false, 0, 0, 0, 0, u"Error al buscar la Versión"_s},
        {u"1.x"_s, false, 0, 0, 0, 0, u"Error al buscar la Versión"_s},
    };
    for (const auto& c : cases) {
        QCoreApplication::setApplicationVersion(c.version);
        int major = -1, minor = -1, release = -1, build = -1;
        EXPECT_EQ(GetFileVersion(QCoreApplication::applicationFilePath(), major, minor, release, build), c.ok)
            << c.version.toStdString();
        // The four numbers are compared only after a success; nothing is expected of them
        // otherwise.
        if (c.ok) {
            EXPECT_EQ((std::vector<int>{major, minor, release, build}),
                      (std::vector<int>{c.major, c.minor, c.release, c.build}));
        }
        EXPECT_EQ(ProgramVersionText(), c.text) << c.version.toStdString();
    }
    QCoreApplication::setApplicationVersion(u"1.2.3.4"_s);
    int major, minor, release, build;
    // A valid version is set at this point, and still another program's path gives false: the
    // version is known only for the running program.
    EXPECT_FALSE(GetFileVersion(u"/bin/sh"_s, major, minor, release, build));
    QCoreApplication::setApplicationVersion(saved);
}

TEST_F(UtilsTest, IsRemoteDesktop)
{
    struct Case {
        QByteArray ssh, display;
        bool remote;
    };
    // Either sign is enough: an SSH connection, even with a local display, or a display with a
    // host name before the colon. ":0" has no host and is local. The null arrays make ScopedEnv
    // remove the variable.
    const std::vector<Case> cases = {
        {QByteArray(), QByteArray(":0"), false},
        {QByteArray(), QByteArray(), false},
        {QByteArray("10.0.0.1 5000 10.0.0.2 22"), QByteArray(":0"), true},
        {QByteArray(), QByteArray("localhost:10.0"), true},
    };
    for (const auto& c : cases) {
        ScopedEnv ssh("SSH_CONNECTION", c.ssh);
        ScopedEnv display("DISPLAY", c.display);
        EXPECT_EQ(IsRemoteDesktop(), c.remote) << c.display.toStdString();
    }
}

TEST_F(UtilsTest, FormBounds)
{
    // The text holds left, top, width and height, not the right and bottom edges, and a negative
    // position is stored as 0.
    EXPECT_EQ(FormBoundsToText(QRect(10, 20, 300, 200)), u"10 20 300 200"_s);
    EXPECT_EQ(FormBoundsToText(QRect(-8, -8, 300, 200)), u"0 0 300 200"_s);

    const QRect current(100, 100, 640, 480);
    struct Case {
        QString text;
        QRect expected;
    };
    // A missing or too small value gets a usable one: heights of 3 and 40 become 60 while 51
    // stays, and a width of 3 becomes 10. With a single number the height is 10. A fifth number is
    // ignored, and a text that gives no number at all returns the current bounds.
    const std::vector<Case> cases = {
        {u"10 20 300 200"_s, QRect(10, 20, 300, 200)},
        {u"10 20 300"_s, QRect(10, 20, 300, 60)},
        {u"10 20 300 40"_s, QRect(10, 20, 300, 60)},
        {u"10 20 300 51"_s, QRect(10, 20, 300, 51)},
        {u"10"_s, QRect(10, 0, 10, 10)},
        {u"10 20"_s, QRect(10, 20, 10, 60)},
        {u"-5 -5 3 3"_s, QRect(0, 0, 10, 60)},
        {u"  10   20  300  200 9"_s, QRect(10, 20, 300, 200)},
        {u""_s, current},
        {u"abc"_s, current},
    };
    for (const auto& c : cases) EXPECT_EQ(RestoreFormBounds(c.text, current), c.expected) << c.text.toStdString();
}

TEST_F(UtilsTest, SelectFolderDialogGoesThroughTheHook)
{
    // A reference to the hook shared by the process, so the assignments below change what
    // SelectFolderDialog calls.
    auto& hook = SelectFolderDialogHook();
    const auto saved = hook;
    QString folder = u"/start"_s;
    // Without a hook there is no dialog: the answer is false and the caller's folder stays as it
    // was.
    hook = nullptr;
    EXPECT_FALSE(SelectFolderDialog(u"Carpeta"_s, u"/"_s, folder));
    EXPECT_EQ(folder, u"/start"_s);

    QString seenCaption, seenRoot;
    hook = [&](const QString& caption, const QString& root, QString& f) {
        seenCaption = caption;
        seenRoot = root;
        f = u"/chosen"_s;
        return true;
    };
    EXPECT_TRUE(SelectFolderDialog(u"Carpeta"_s, u"/home"_s, folder));
    EXPECT_EQ(folder, u"/chosen"_s);
    EXPECT_EQ(seenCaption, u"Carpeta"_s);
    EXPECT_EQ(seenRoot, u"/home"_s);
    // The hook refers to locals of this test, so it has to go before they do. The checks above are
    // all EXPECT, which do not leave the function early, so this line is reached after a failed
    // one too.
    hook = saved;
}

TEST_F(UtilsTest, TypedAmountsReadTheSpanishFormAndRefuseOtherText)
{
    struct Case {
        const char* text;
        std::optional<int64_t> units; // ten-thousandths; nullopt: refused
    };
    // Stricter than TextToCurr, which reads "abc" as 0 and "1,2,3" as 1.23; here both are refused.
    // A lone dot before exactly three digits groups thousands, so "1.234" is 1234, but in "12.5",
    // "1234.5" and "0.250" it is a decimal point. Groups of the wrong length, as in "1.23,4", are
    // refused.
    const Case cases[] = {
        {"1.234,5", 12345000},   {"1234,5", 12345000},   {"1234.5", 12345000},   {"12,5", 125000},
        {"12.5", 125000},        {"1.234", 12340000},    {"1.234.567,89", 12345678900},
        {"0.250", 2500},         {"-1.234,5", -12345000}, {"12-", -120000},      {" 7 ", 70000},
        {"3,5 €", 35000},        {",5", 5000},            {"+2", 20000},
        {"abc", std::nullopt},   {"12a", std::nullopt},   {"1,2,3", std::nullopt}, {"1.23,4", std::nullopt},
        {"1.2.3", std::nullopt}, {"", std::nullopt},      {"-", std::nullopt},     {"1.234,5.6", std::nullopt},
    };
    for (const Case& c : cases) {
        const std::optional<Money> m = UserTextToMoney(QString::fromUtf8(c.text));
        // Has to be an ASSERT: if only one side held a value, going on would read the number out
        // of an empty optional.
        ASSERT_EQ(m.has_value(), c.units.has_value()) << c.text;
        if (m) {
            EXPECT_EQ(m->Units(), *c.units) << c.text;
        }
    }
    EXPECT_DOUBLE_EQ(*UserTextToDecimal(u"1.234,5"_s), 1234.5);
    EXPECT_DOUBLE_EQ(*UserTextToDecimal(u"0.125"_s), 0.125);
    EXPECT_FALSE(UserTextToDecimal(u"doce"_s));
}

TEST_F(UtilsTest, StripOuterLineBreaksKeepsInnerOnes)
{
    // Any number of breaks goes from both ends, while the pair between the two words stays.
    EXPECT_EQ(StripOuterLineBreaks(u"\r\n\r\nUno\r\nDos\r\n"_s), u"Uno\r\nDos"_s);
    EXPECT_EQ(StripOuterLineBreaks(u"\r\n\r\n"_s), QString());
    EXPECT_EQ(StripOuterLineBreaks(u"Sin saltos"_s), u"Sin saltos"_s);
}

TEST_F(UtilsTest, DisplayPatternsFormatNumbersAndDates)
{
    // In a pattern the comma asks for grouping and the dot marks the decimals; the signs written
    // come from the settings, here the other way round. The slash of a date pattern works alike
    // and comes out as a hyphen below.
    EXPECT_EQ(FormatFloat(u"#,##0.00"_s, 1234.5), u"1.234,50"_s);
    EXPECT_EQ(FormatFloat(QString(), 2.5), u"2,5"_s);
    // An empty section: a negative number or zero takes the positive one, an
    // empty positive section writes the general form (";;#,###": blank zero).
    const struct {
        const char16_t* format;
        double value;
        const char16_t* texto;
    } secciones[] = {{u";;#,###", 120, u"120"},     {u";;#,###", 1234.5, u"1234,5"}, {u";;#,###", -3, u"-3"},
                     {u";;#,###", 0, u""},           {u";; ", 2.5, u"2,5"},          {u";; ", 0, u" "},
                     {u"#,##0.00;;", -1234.5, u"-1.234,50"}, {u"0.0;(0.0);", 0, u"0,0"}};
    // The sections stand for positive, negative and zero. With ";;#,###" the value 1234.5 meets an
    // empty first section and is written "1234,5" without grouping, while 0 takes the third, where
    // "#" writes no digit. In "0.0;(0.0);" the third is empty, so 0 goes back to the first and
    // gives "0,0".
    for (const auto& c : secciones)
        EXPECT_EQ(FormatFloat(QString::fromUtf16(c.format), c.value), QString::fromUtf16(c.texto)) << c.value;
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_s, QDateTime(QDate(2024, 3, 5), QTime(0, 0))), u"05-03-2024"_s);
    // An invalid date gives an empty text, whatever the pattern asks for.
    EXPECT_EQ(FormatDateTime(u"dd/mm/yyyy"_s, QDateTime()), QString());
}

