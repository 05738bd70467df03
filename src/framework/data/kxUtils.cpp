/*
 * Turns text into values and back at the program's edges: typed numbers and dates, fixed-width tax
 * and bank fields, XML text, 8-bit code pages, file names and window bounds. Most functions depend
 * on their arguments alone, but the format settings, the two work folders, the replaceable clock
 * and the StrToken scan are kept in function-local statics reached through small accessors.
 * InitLocaleSettings resets the settings and fills the work folders, which are empty until it
 * runs. TextToFloat and the typed-date readers take their separators from those settings, and
 * relative dates and two-digit years go through CurrentDate, so a fixed clock changes them too.
 * Code page conversion handles plain Latin-1 text directly and opens an iconv converter only for
 * characters that need one.
 */
#include "framework/data/kxUtils.h"

#include "framework/data/kxClock.h"

#include "framework/data/kxClassFormat_p.h"

#include <ctime>
#include <malloc.h>

#include "framework/data/kxExceptions.h"
#include "framework/data/kxVariant.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <cmath>
#include <cstring>
#include <iconv.h>

namespace {

// ---------------------------------------------------------------------------
// Process-wide state

TkxFormatSettings& FormatSettingsStore()
{
    // Built at the first call, so code that runs during static initialisation already finds the
    // defaults. No lock guards it: settings must be changed while no other thread is reading them.
    static TkxFormatSettings settings;
    return settings;
}

// Both paths are empty until InitLocaleSettings sets them; after that each ends in a slash, so a
// file name can be appended directly.
struct WorkFolders {
    QString temp;
    QString windows;
};

WorkFolders& WorkFolderStore()
{
    static WorkFolders folders;
    return folders;
}

// State of StrToken: the text being scanned and the position of the next
// piece; no position once the scan is over.
struct TokenScan {
    QString text;
    std::optional<qsizetype> position;
};

// There is one scan for the whole process: starting StrToken on a second text drops what was left
// of the first, so scans cannot be nested.
TokenScan& TokenScanState()
{
    static TokenScan scan;
    return scan;
}

// ---------------------------------------------------------------------------
// Helpers

// Removes the blanks and control characters (code points up to the blank) at
// both ends, as the program's trimming always did; other Unicode spaces stay.
QString TrimControls(const QString& text)
{
    // For a text of blanks only, begin runs up to end, the second loop does not start and the
    // result is empty.
    qsizetype begin = 0, end = text.size();
    while (begin < end && text[begin].unicode() <= u' ') ++begin;
    while (end > begin && text[end - 1].unicode() <= u' ') --end;
    return text.mid(begin, end - begin);
}

// QChar's own digit test also accepts the digits of other scripts, for which subtracting "0" in
// ParsePlainInt would not give the digit's value.
bool IsAsciiDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

// An integer as the program's integer reading takes it: leading blanks, an
// optional sign and at least one digit, nothing after them.
std::optional<int64_t> ParsePlainInt(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i] == u' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i >= text.size()) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size(); ++i) {
        if (!IsAsciiDigit(text[i])) return std::nullopt;
        value = value * 10 + (text[i].unicode() - u'0');
        // Testing after each digit keeps value within INT_MAX before the next multiplication, so
        // the 64-bit sum cannot overflow however long the text is. The sign is applied later, so
        // the accepted range is -2147483647 to 2147483647.
        if (value > INT_MAX) return std::nullopt;
    }
    return negative ? -value : value;
}

// The default covers an empty text, a stray character and a number out of range alike; callers
// cannot tell these apart.
int PlainIntOr(QStringView text, int defaultValue)
{
    const auto v = ParsePlainInt(text);
    return v ? static_cast<int>(*v) : defaultValue;
}

// Simple (one character to one character) case mapping, so that texts keep
// their length as they did in the 8-bit program.
QString UpperChars(const QString& text)
{
    QString out = text;
    // QChar maps one character to one, so "ß" stays as it is; QString::toUpper would turn it into
    // "SS" and lengthen the text.
    for (QChar& c : out) c = c.toUpper();
    return out;
}

QString LowerChars(const QString& text)
{
    QString out = text;
    for (QChar& c : out) c = c.toLower();
    return out;
}

// The plain vowel of a vowel with acute, grave or diaeresis (both cases);
// a null QChar for any other character.
QChar PlainVowel(QChar c)
{
    switch (c.unicode()) {
    case 0x00C1: case 0x00C0: case 0x00C4: return u'A';
    case 0x00C9: case 0x00C8: case 0x00CB: return u'E';
    case 0x00CD: case 0x00CC: case 0x00CF: return u'I';
    case 0x00D3: case 0x00D2: case 0x00D6: return u'O';
    case 0x00DA: case 0x00D9: case 0x00DC: return u'U';
    case 0x00E1: case 0x00E0: case 0x00E4: return u'a';
    case 0x00E9: case 0x00E8: case 0x00EB: return u'e';
    case 0x00ED: case 0x00EC: case 0x00EF: return u'i';
    case 0x00F3: case 0x00F2: case 0x00F6: return u'o';
    case 0x00FA: case 0x00F9: case 0x00FC: return u'u';
    // Vowels with a circumflex or a tilde end here too, so the functions that then keep only ASCII
    // letters turn "â" into a blank rather than "a".
    default: return QChar();
    }
}

constexpr char16_t MiddleDot = 0x00B7;
constexpr char16_t CapitalCCedilla = 0x00C7;
constexpr char16_t SmallCCedilla = 0x00E7;
constexpr char16_t CapitalNTilde = 0x00D1;
constexpr char16_t SmallNTilde = 0x00F1;

bool IsUpperAscii(QChar c)
{
    return c >= u'A' && c <= u'Z';
}

bool IsLowerAscii(QChar c)
{
    return c >= u'a' && c <= u'z';
}

// a / divisor rounded to an integer with halves to even.
int64_t DivRoundHalfEven(__int128 a, int64_t divisor)
{
    // Division cuts toward zero and the remainder takes the sign of a, hence the sign change
    // below. The divisor must be positive.
    __int128 q = a / divisor;
    __int128 r = a % divisor;
    if (r < 0) r = -r;
    // A tie moves away from zero only when the quotient is odd: 7 / 2 gives 3 with a tie and
    // becomes 4, while -5 / 2 gives -2 with a tie and stays -2.
    if (r * 2 > divisor || (r * 2 == divisor && q % 2 != 0)) q += a < 0 ? -1 : 1;
    return static_cast<int64_t>(q);
}

// ---------------------------------------------------------------------------
// Code pages through iconv

#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr const char* Utf32Native = "UTF-32LE";
#else
// Naming the byte order keeps iconv from putting a byte order mark in front of the output, which
// plain "UTF-32" may do.
constexpr const char* Utf32Native = "UTF-32BE";
#endif

// Bytes that Windows-1252 leaves undefined; Windows maps them to the control
// characters of the same number, and so do we, so that they survive a round trip.
bool IsUndefined1252(uint32_t codePoint)
{
    return codePoint == 0x81 || codePoint == 0x8D || codePoint == 0x8F || codePoint == 0x90
        || codePoint == 0x9D;
}

// Owns one iconv descriptor for its lifetime. Copying is disabled because two owners would close
// the same descriptor twice. Convert stops at each input it cannot handle, and the caller writes a
// substitute, steps over that input and calls again.
class IconvConverter {
public:
    IconvConverter(const char* to, const char* from) : m_cd(iconv_open(to, from))
    {
        // iconv_open reports failure as -1 cast to the handle type, not as null. Since the
        // constructor throws here, the destructor does not run and iconv_close never sees that
        // value.
        if (m_cd == reinterpret_cast<iconv_t>(-1))
            throw EConvertError(QStringLiteral("Conversión de %1 a %2 no disponible")
                                    .arg(QLatin1StringView(from), QLatin1StringView(to)));
    }
    ~IconvConverter() { iconv_close(m_cd); }
    IconvConverter(const IconvConverter&) = delete;
    IconvConverter& operator=(const IconvConverter&) = delete;

    // Converts as much as possible; returns false at an input sequence the
    // target cannot hold, with in pointing at it.
    bool Convert(char*& in, size_t& inLeft, QByteArray& out)
    {
        char buffer[512];
        while (inLeft > 0) {
            char* o = buffer;
            size_t oLeft = sizeof buffer;
            const size_t r = iconv(m_cd, &in, &inLeft, &o, &oLeft);
            // The output is appended before the result is examined, because iconv may have
            // converted part of the input before it stopped.
            out.append(buffer, o - buffer);
            // E2BIG only means that the 512-byte buffer is full, so the loop goes round again with
            // an empty one. Other errors leave in at the offending sequence for the caller to deal
            // with.
            if (r == static_cast<size_t>(-1) && errno != E2BIG) return false;
        }
        return true;
    }

private:
    iconv_t m_cd;
};

// Unicode to a single-byte code page; a character it cannot hold becomes "?".
QByteArray EncodeSingleByte(const QString& text, const char* codePage, bool is1252)
{
    // UTF-32 joins surrogate pairs, so a character outside the basic plane is replaced by one "?"
    // and not by two.
    QList<uint> ucs = text.toUcs4();
    QByteArray out;
    out.reserve(ucs.size());
    IconvConverter cd(codePage, Utf32Native);
    char* in = reinterpret_cast<char*>(ucs.data());
    size_t inLeft = static_cast<size_t>(ucs.size()) * 4;
    // Each round handles exactly one refused character and moves on by its four bytes, so the loop
    // ends even if every character is refused.
    while (!cd.Convert(in, inLeft, out)) {
        uint32_t codePoint;
        memcpy(&codePoint, in, 4);
        // With is1252 set, a refused U+0081 is written as byte 0x81, which DecodeSingleByte turns
        // back into U+0081; a Chinese character becomes "?".
        out.append(is1252 && IsUndefined1252(codePoint) ? static_cast<char>(codePoint) : '?');
        in += 4;
        inLeft -= 4;
    }
    return out;
}

// A single-byte code page to Unicode; an undefined byte becomes the code
// point of the same number.
QString DecodeSingleByte(const QByteArray& bytes, const char* codePage)
{
    // iconv wants a pointer to non-const input, and data() on the copy detaches it from the
    // caller's array.
    QByteArray copy = bytes;
    QByteArray out;
    out.reserve(bytes.size() * 4);
    IconvConverter cd(Utf32Native, codePage);
    char* in = copy.data();
    size_t inLeft = static_cast<size_t>(copy.size());
    while (!cd.Convert(in, inLeft, out)) {
        // Without the cast to unsigned char, byte 0x81 would be sign-extended where char is signed
        // and give a number that is no code point.
        const uint32_t codePoint = static_cast<unsigned char>(*in);
        out.append(reinterpret_cast<const char*>(&codePoint), 4);
        ++in;
        --inLeft;
    }
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(out.constData()), out.size() / 4);
}

// ---------------------------------------------------------------------------
// Dates

QDateTime MidnightOf(QDate date)
{
    return QDateTime(date, QTime(0, 0));
}

[[noreturn]] void ThrowInvalidDate(const QString& text)
{
    throw EConvertError(QStringLiteral("'%1' no es una fecha válida").arg(text));
}

// Reads day-month[-year][ hh[:mm[:ss]]] with the program's separators. A
// missing or empty year is the current one; one or two digits follow the
// two-digit-year window.
std::optional<QDateTime> ReadDateTime(const QString& text)
{
    const TkxFormatSettings& s = FormatSettingsStore();
    // A separator such as "." means any character in a pattern, so both separators are escaped
    // before they go in.
    const QString d = QRegularExpression::escape(QString(s.DateSeparator));
    const QString t = QRegularExpression::escape(QString(s.TimeSeparator));
    const QRegularExpression re(QStringLiteral("^(\\d{1,2})%1(\\d{1,2})(?:%1(\\d{0,4}))?"
                                               "(?: +(\\d{1,2})(?:%2(\\d{1,2})(?:%2(\\d{1,2}))?)?)?$")
                                    .arg(d, t));
    // Groups 1 to 3 are day, month and year, 4 to 6 hour, minute and second. The year group may
    // match with no digits, which is how "01/02/" is accepted.
    const QRegularExpressionMatch m = re.match(text);
    if (!m.hasMatch()) return std::nullopt;
    const int day = m.captured(1).toInt();
    const int month = m.captured(2).toInt();
    const QString yearText = m.captured(3);
    int year = CurrentDate().year();
    if (!yearText.isEmpty()) {
        year = yearText.toInt();
        // The length of the text decides, not the value: "05" goes through the window while "0005"
        // is taken as the year 5.
        if (yearText.size() <= 2) year = TwoDigitYearToYear(year);
    }
    const QDate date(year, month, day);
    // An impossible day such as 31 February is refused; it does not roll over into the next month.
    if (!date.isValid()) return std::nullopt;
    QTime time(0, 0);
    // Groups that did not take part give an empty text, which toInt reads as 0, so an hour alone,
    // as in "1/2/2024 9", means 09:00:00.
    if (m.hasCaptured(4))
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    if (!time.isValid()) return std::nullopt;
    return QDateTime(date, time);
}

// Shared by UserTextToDate and UserTextToDateTime. It trims, tries the one-letter shortcuts,
// brings all separators to the configured one, inserts them where none were typed, and then leaves
// the parsing to ReadDateTime. Blank input gives an invalid QDateTime; other input that cannot be
// read throws EConvertError.
QDateTime ReadUserDate(const QString& input, bool dropTrailingSeparators)
{
    const QString trimmed = TrimControls(input);
    if (trimmed.isEmpty()) return {};
    if (trimmed.size() == 1) {
        // In either case, H or T is today, M tomorrow and A yesterday, at midnight. Any other
        // single character goes on to the normal reading.
        switch (trimmed[0].toUpper().unicode()) {
        case u'H':
        case u'T': return MidnightOf(CurrentDate());
        case u'M': return MidnightOf(CurrentDate().addDays(1));
        case u'A': return MidnightOf(CurrentDate().addDays(-1));
        default: break;
        }
    }
    const TkxFormatSettings& s = FormatSettingsStore();
    QString text = trimmed;
    // "1-2-2024", "1.2.2024" and "1/2/2024" read alike after this. It has to come before the
    // search for a separator below, which looks only for the configured one.
    for (QChar& c : text)
        if (c == u'-' || c == u'/' || c == u'.') c = s.DateSeparator;
    // ddmm, ddmmyy and ddmmyyyy typed without separators.
    if (!text.contains(s.DateSeparator))
        text = text.mid(0, 2) + s.DateSeparator + text.mid(2, 2) + s.DateSeparator + text.mid(4, 4);
    // By now "0102" has become "01/02/" (with "/" as separator). Taking off one time separator and
    // up to two date separators means that a text of separators only, such as "//", counts as
    // empty instead of raising an error.
    if (dropTrailingSeparators) {
        if (text.endsWith(s.TimeSeparator)) text.chop(1);
        for (int i = 0; i < 2 && text.endsWith(s.DateSeparator); ++i) text.chop(1);
        if (text.isEmpty()) return {};
    }
    if (auto value = ReadDateTime(text)) return *value;
    // The message quotes what the user typed, not the text with its separators rewritten.
    ThrowInvalidDate(trimmed);
}

} // namespace

// ---------------------------------------------------------------------------
// Process-wide formatting settings

const TkxFormatSettings& FormatSettings()
{
    // This is the live store, not a snapshot: a reference kept by a caller shows the values of a
    // later SetFormatSettings.
    return FormatSettingsStore();
}

void SetFormatSettings(const TkxFormatSettings& settings)
{
    FormatSettingsStore() = settings;
}

int CurrencyDecimals()
{
    return FormatSettingsStore().CurrencyDecimals;
}

QChar DecimalSeparator()
{
    return FormatSettingsStore().DecimalSeparator;
}

QChar DateSeparator()
{
    return FormatSettingsStore().DateSeparator;
}

// Replaces any settings made earlier with the defaults, so custom settings must be applied after
// this call. TempFolder and WindowsFolder throw EkxBase when their folder cannot be had, and that
// error leaves this function.
void InitLocaleSettings()
{
    SetFormatSettings(TkxFormatSettings{});
    WorkFolders& f = WorkFolderStore();
    f.temp = TempFolder() + QStringLiteral("VAVAZ/");
    // WindowsFolder returns its path without a final slash, unlike TempFolder, hence the slash
    // added in front here only.
    f.windows = WindowsFolder() + QStringLiteral("/VAVAZ/");
    CreateFolderPath(f.temp);
    CreateFolderPath(f.windows);
}

QString TempWorkFolder()
{
    return WorkFolderStore().temp;
}

QString WindowsWorkFolder()
{
    return WorkFolderStore().windows;
}

int TwoDigitYearToYear(int yy)
{
    // Values outside 0 to 99 are taken as complete years and returned unchanged.
    if (yy < 0 || yy >= 100) return yy;
    const int current = CurrentDate().year();
    const int window = FormatSettingsStore().TwoDigitYearCenturyWindow;
    // Without a window the year falls in the current century.
    if (window <= 0) return current - current % 100 + yy;
    const int pivot = current - window;
    // The result lies in the hundred years that start at the pivot. In 2024 with a window of 50
    // the pivot is 1974: 80 gives 1980, while 30 first gives 1930, which is before the pivot, and
    // so becomes 2030.
    int year = pivot - pivot % 100 + yy;
    if (year < pivot) year += 100;
    return year;
}

// ---------------------------------------------------------------------------
// Texts

QString StrLeft(const QString& text, int n)
{
    // QString::left returns the whole text for a negative length; the clamp makes that case empty.
    return text.left(std::max(n, 0));
}

QString StrRight(const QString& text, int n)
{
    return text.right(std::max(n, 0));
}

int CountChar(QChar c, const QString& text)
{
    return static_cast<int>(text.count(c));
}

QString Spaces(int n)
{
    return RepeatChar(u' ', n);
}

QString Zeros(int n)
{
    return RepeatChar(u'0', n);
}

QString RepeatChar(QChar c, int n)
{
    return QString(std::max(n, 0), c);
}

// The result has exactly width characters: shorter texts are filled with blanks and longer ones
// lose their end.
QString PadRight(int width, const QString& text)
{
    return text.leftJustified(std::max(width, 0), u' ', true);
}

// Fills on the left, but a text that is too long still loses its right-hand end: width 3 turns
// "12345" into "123".
QString PadLeft(int width, const QString& text)
{
    return text.rightJustified(std::max(width, 0), u' ', true);
}

namespace {

// The characters of the cleaned text, each given to `put` in turn until it
// returns false: a blank only between two other characters, never two.
// Every character given is ASCII, "Ç" or "Ñ".
template <class Put>
void CleanText(QStringView text, Put&& put)
{
    // The two strings are read in parallel by index, so they must keep the same length and order.
    static const QString kConAcento = QStringLiteral("ÁÀÄÉÈËÍÌÏÓÒÖÚÙÜ·");
    static const QString kSinAcento = QStringLiteral("AAAEEEIIIOOOUUU.");
    bool blank = false; // a blank to give before the next character
    bool any = false;   // a character given
    for (const QChar original : text) {
        char16_t c = original.unicode();
        if (c >= u'a' && c <= u'z') c = char16_t(c - (u'a' - u'A'));
        else if (c >= 0x80) {
            // Raising to upper case first lets the table hold capitals only. "ñ" and "ç" become
            // "Ñ" and "Ç", which are not in the table and are kept as they are.
            c = original.toUpper().unicode();
            const qsizetype i = kConAcento.indexOf(QChar(c));
            if (i >= 0) c = kSinAcento.at(i).unicode();
        }
        const bool valida = c == u',' || c == u'.' || (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || c == u'Ç' ||
                            c == u'Ñ';
        if (!valida) {
            // A blank is only noted here and written when another character follows, so none ever
            // ends the text; while nothing has been given, any is false and none starts it. " Peña
            // & Hijos, S.L. " comes out as "PEÑA HIJOS, S.L.".
            blank = any;
            continue;
        }
        if (blank && !put(u' ')) return;
        blank = false;
        any = true;
        if (!put(c)) return;
    }
}

} // namespace

QString CleanTextForTaxFile(const QString& text)
{
    QString out;
    out.reserve(text.size());
    CleanText(text, [&](char16_t c) {
        out += QChar(c);
        return true;
    });
    return out;
}

// Adds a field of exactly width characters to a fixed-width record: a long text is cut, a short
// one is filled with blanks, and a negative width adds nothing.
void AppendCleanTextForTaxFile(QString& out, QStringView text, int width)
{
    // An absolute position in out, because out may already hold earlier fields of the record.
    const qsizetype end = out.size() + std::max(width, 0);
    CleanText(text, [&](char16_t c) {
        if (out.size() >= end) return false;
        out += QChar(c);
        return true;
    });
    out.resize(end, u' ');
}

// The same field written straight into a buffer. The caller must have at least width bytes free at
// out; no terminating zero is written. The returned pointer is just past the field, so the next
// field can start there.
char* AppendCleanTextForTaxFile(char* out, QStringView text, int width)
{
    char* const end = out + std::max(width, 0);
    CleanText(text, [&](char16_t c) {
        if (out == end) return false;
        *out++ = static_cast<char>(c); // Latin-1, as Windows-1252
        return true;
    });
    std::memset(out, ' ', static_cast<size_t>(end - out));
    return end;
}

// A number longer than width is kept whole: width 4 turns 830 into "0830", and width 2 leaves
// 12345 as it is.
QString ZeroPad(int width, int64_t value)
{
    return LeadingBlanksToZeros(QString::number(value).rightJustified(std::max(width, 0), u' '));
}

QString LeadingBlanksToZeros(const QString& text)
{
    QString out = text;
    for (QChar& c : out) {
        if (c != u' ') break;
        c = u'0';
    }
    return out;
}

QString HourToText(int hour)
{
    return ZeroPad(4, hour);
}

QString StripLeadingZeros(const QString& text)
{
    // Everything that sorts before "1" is skipped, so blanks, signs and points in front go along
    // with the zeros. " 007" gives "7" and "000" gives an empty text.
    qsizetype i = 0;
    while (i < text.size() && text[i] < u'1') ++i;
    return text.mid(i);
}

QString StripAmpersand(const QString& text)
{
    QString out = text;
    // Only the first "&" goes, so "&Abrir" becomes "Abrir" and a doubled "&&" leaves one.
    const qsizetype i = out.indexOf(u'&');
    if (i >= 0) out.remove(i, 1);
    return out;
}

QString StripOuterLineBreaks(const QString& text)
{
    const auto isBreak = [](QChar c) { return c == u'\r' || c == u'\n'; };
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isBreak(text[first])) ++first;
    while (last > first && isBreak(text[last - 1])) --last;
    return text.mid(first, last - first);
}

QString RemoveTrailingDot(const QString& text)
{
    return text.endsWith(u'.') ? text.left(text.size() - 1) : text;
}

QString RemoveChar(const QString& text, QChar c)
{
    QString out = text;
    return out.remove(c);
}

QString ReplaceChar(const QString& text, QChar oldChar, QChar newChar)
{
    QString out = text;
    return out.replace(oldChar, newChar);
}

QString StrReplaceAll(const QString& text, const QString& oldText, const QString& newText)
{
    // Replacing an empty text would make Qt insert newText around every character, so that case
    // returns the text as it came.
    if (text.isEmpty() || oldText.isEmpty()) return text;
    QString out = text;
    return out.replace(oldText, newText, Qt::CaseSensitive);
}

QString CapitalizeFirst(const QString& text)
{
    if (text.isEmpty()) return text;
    // Only the first character of the whole text is raised; later words become lower case, as in
    // "ANA MARIA" to "Ana maria".
    return text[0].toUpper() + LowerChars(text.mid(1));
}

QString DefaultIfBlank(const QString& text, const QString& defaultText)
{
    return TrimControls(text).isEmpty() ? defaultText : text;
}

int SplitToStrings(const QString& text, const QString& separator, QStringList& list)
{
    list.clear();
    if (text.isEmpty()) return 0;
    if (separator.isEmpty()) {
        list.append(text);
        return 1;
    }
    list = text.split(separator, Qt::KeepEmptyParts, Qt::CaseSensitive);
    // A closing separator ends the last piece and does not start another: "a;b;" gives two pieces,
    // while "a;;b" keeps its empty middle one and gives three.
    if (text.endsWith(separator)) list.removeLast();
    return static_cast<int>(list.size());
}

std::optional<QString> StrToken(const std::optional<QString>& text, const QString& delimiter)
{
    TokenScan& scan = TokenScanState();
    // A text starts a new scan and returns its first piece; nullopt continues the current one. For
    // "a,b" and "," the calls give "a", then "b", then nullopt. The delimiter may differ from call
    // to call.
    if (text) {
        scan.text = *text;
        scan.position = 0;
    }
    if (!scan.position) return std::nullopt;
    const qsizetype from = *scan.position;
    const qsizetype at = delimiter.isEmpty() ? -1 : scan.text.indexOf(delimiter, from);
    if (at < 0) {
        // The rest of the text is the last piece, even when it is empty, as after "a,". Clearing
        // the position makes the next call report the end.
        scan.position.reset();
        return scan.text.mid(from);
    }
    scan.position = at + delimiter.size();
    return scan.text.mid(from, at - from);
}

// Position is the caller's cursor and moves past the delimiter at each call. An empty result can
// be an empty piece or the end, so loops should test position against the text's size. Unlike
// StrToken, no state is kept between calls.
QString NextToken(const QString& text, int& position, QChar delimiter)
{
    if (position < 0) position = 0;
    if (position >= text.size()) return QString();
    const qsizetype at = text.indexOf(delimiter, position);
    QString piece;
    if (at < 0) {
        piece = text.mid(position);
        position = static_cast<int>(text.size());
    } else {
        piece = text.mid(position, at - position);
        position = static_cast<int>(at + 1);
    }
    return TrimControls(piece);
}

int StrToIntZero(const QString& text)
{
    // Blanks are allowed in front but not behind, so " 12" gives 12 and "12 " gives 0.
    return PlainIntOr(text, 0);
}

bool IsNumericText(const QString& text)
{
    // all_of is true for an empty range, so the empty text is refused first.
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(), IsAsciiDigit);
}

int VarToIntDef(const Variant& value, int defaultValue)
{
    if (value.IsEmpty()) return defaultValue;
    if (value.Type() == TVarType::String && value.StringView().isEmpty()) return defaultValue;
    try {
        const int64_t v = value.ToInt64();
        // Checked before the cast, which would otherwise cut a large 64-bit value down to an
        // unrelated int.
        if (v < INT_MIN || v > INT_MAX) return defaultValue;
        return static_cast<int>(v);
    } catch (const EkxBase&) {
        return defaultValue;
    }
}

QString NewGUIDText(bool strip)
{
    const QUuid uuid = QUuid::createUuid();
    if (uuid.isNull()) throw EkxBase(QStringLiteral("Error al crear un GUID"));
    // Stripped, the text has 32 hexadecimal digits; otherwise it has 38 characters with dashes and
    // braces.
    const QUuid::StringFormat format = strip ? QUuid::Id128 : QUuid::WithBraces;
    return uuid.toString(format).toUpper();
}

QString ValidFileNameText(const QString& text)
{
    static const QString invalid = QStringLiteral("\"*/:<>?\\|");
    QString out = text;
    for (QChar& c : out)
        if (invalid.contains(c)) c = u' ';
    return out;
}

QString ExtractFileNameNoExt(const QString& path)
{
    // The folder part goes first, so a dot in a folder's name is not taken for the extension's.
    // "/a.b/archive.tar.gz" gives "archive.tar".
    QString name = path.mid(path.lastIndexOf(u'/') + 1);
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot >= 0) name.truncate(dot);
    return name;
}

// The separator handled here is "/". An empty path stays empty, since adding a slash would turn
// "no folder" into the root.
QString IncludeTrailingBackslash(const QString& path)
{
    if (path.isEmpty() || path.endsWith(u'/')) return path;
    return path + u'/';
}

QString ExcludeTrailingBackslash(const QString& path)
{
    return path.endsWith(u'/') ? path.left(path.size() - 1) : path;
}

namespace {

// Code page 850: the characters of the bytes 0x80 to 0xFF (the lower half is
// ASCII). Text files of other programs are written a line at a time, so the
// conversion is a table look-up rather than a converter opened per line.
constexpr char16_t kCp850High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
};

} // namespace

QByteArray AnsiToOemStr(const QString& text)
{
    // Built on first use: Unicode character -> byte of the upper half.
    static const QHash<char16_t, char> reverse = [] {
        QHash<char16_t, char> map;
        for (int i = 0; i < 128; ++i) map.insert(kCp850High[i], static_cast<char>(0x80 + i));
        return map;
    }();
    QByteArray out;
    out.reserve(text.size());
    // Going through UTF-32 makes a surrogate pair a single character, and so a single "?".
    for (const char32_t c : text.toUcs4()) {
        if (c < 0x80) {
            out.append(static_cast<char>(c));
        } else {
            // Characters above 0xFFFF skip the look-up, because narrowing them to 16 bits could
            // hit the entry of another character.
            const auto it = c <= 0xFFFF ? reverse.constFind(static_cast<char16_t>(c)) : reverse.constEnd();
            out.append(it != reverse.constEnd() ? *it : '?');
        }
    }
    return out;
}

QString OemToAnsiStr(const QByteArray& oem)
{
    QString out;
    out.reserve(oem.size());
    for (const char c : oem) {
        const auto b = static_cast<unsigned char>(c);
        // Every byte has a character in the table or in ASCII, so this direction cannot fail, and
        // the result has one character per byte.
        out.append(b < 0x80 ? QChar(b) : QChar(kCp850High[b - 0x80]));
    }
    return out;
}

QByteArray ToWindows1252(const QString& text)
{
    // Below U+0080 and from U+00A0 to U+00FF the code page is Latin-1: a
    // text of those characters alone (the usual case, a line of a tax file)
    // needs no converter.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // One such character, for example the euro sign U+20AC, sends the whole text through the
        // converter.
        if (u > 0xFF || (u >= 0x80 && u < 0xA0)) return EncodeSingleByte(text, "WINDOWS-1252", true);
    }
    return text.toLatin1();
}

void AppendWindows1252(QByteArray& out, QStringView text)
{
    // As ToWindows1252: a text of Latin-1 letters alone, outside the
    // code page's own 0x80..0x9F, is its own bytes. Four characters are
    // looked at and narrowed at a time.
    const char16_t* u = reinterpret_cast<const char16_t*>(text.data());
    const qsizetype n = text.size();
    const qsizetype start = out.size();
    // Room for one byte per character is made in advance so that the loops can write through a
    // plain pointer; the slow path takes it back.
    out.resize(start + n);
    char* b = out.data() + start;
    constexpr uint64_t kAltos = 0xFF00FF00FF00FF00ull;   // above U+00FF
    constexpr uint64_t kBloque = 0x00E000E000E000E0ull;  // 0x80..0x9F: these bits 0x80
    constexpr uint64_t kC1 = 0x0080008000800080ull;
    constexpr uint64_t kUnos = 0x0001000100010001ull;
    constexpr uint64_t kSignos = 0x8000800080008000ull;
    qsizetype i = 0;
    bool otra = false;
    for (; i + 4 <= n; i += 4) {
        uint64_t w;
        std::memcpy(&w, u + i, sizeof w);
        // The mask keeps the top three bits of each low byte, which are 0x80 exactly for 0x80 to
        // 0x9F. For U+0085 the lane becomes 0; for "é", U+00E9, it becomes 0x60.
        const uint64_t x = (w & kBloque) ^ kC1; // a lane of 0: a character of 0x80..0x9F
        // Subtracting 1 from a zero lane borrows into its top bit, which marks it. A borrow can
        // spill into the next lane, but only when a zero lane exists already, so the yes-or-no
        // answer holds.
        if ((w & kAltos) || ((x - kUnos) & ~x & kSignos)) {
            otra = true;
            break;
        }
        b[i] = static_cast<char>(u[i]);
        b[i + 1] = static_cast<char>(u[i + 1]);
        b[i + 2] = static_cast<char>(u[i + 2]);
        b[i + 3] = static_cast<char>(u[i + 3]);
    }
    // Handles the zero to three characters left over, with the same test one at a time.
    for (; !otra && i < n; ++i) {
        if (u[i] > 0xFF || (u[i] >= 0x80 && u[i] < 0xA0)) otra = true;
        else b[i] = static_cast<char>(u[i]);
    }
    if (otra) {
        // Drops whatever the fast loops wrote and converts the whole text again. The length must
        // go back to start because the converted text can be shorter, a surrogate pair giving one
        // byte.
        out.resize(start);
        out += EncodeSingleByte(text.toString(), "WINDOWS-1252", true);
    }
}

QString FromWindows1252(const QByteArray& bytes)
{
    // Outside 0x80..0x9F the code page is Latin-1 (and the undefined bytes
    // of that range decode to themselves anyway): only a text with bytes of
    // that range needs the converter.
    bool plain = true;
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b >= 0x80 && b <= 0x9F) {
            plain = false;
            break;
        }
    }
    if (plain) return QString::fromLatin1(bytes);
    return DecodeSingleByte(bytes, "WINDOWS-1252");
}

// ---------------------------------------------------------------------------
// Numbers

namespace {

// The digits of a typed number and its first decimal separator (as "."), and
// whether a "-" opens or closes it.
QString PlainNumberText(const QString& text, bool& negative)
{
    negative = false;
    const QString t = TrimControls(text);
    if (t.isEmpty()) return QString();
    // The sign counts at either end, so "12-" is negative as well as "-12".
    negative = t.front() == u'-' || t.back() == u'-';
    const QChar separator = DecimalSeparator();
    QString plain;
    plain.reserve(t.size());
    bool seenSeparator = false;
    for (QChar c : t) {
        // Everything that is neither a digit nor the first separator is passed over. With "," as
        // separator, "1.234,56 €" gives "1234.56".
        if (IsAsciiDigit(c)) {
            plain += c;
        } else if (c == separator && !seenSeparator) {
            plain += u'.';
            seenSeparator = true;
        }
    }
    return plain;
}

} // namespace

double TextToFloat(const QString& text)
{
    bool negative = false;
    const QString plain = PlainNumberText(text, negative);
    if (plain.isEmpty()) return 0.0;
    bool ok = false;
    const double value = plain.toDouble(&ok);
    if (!ok) return 0.0;
    return negative ? -value : value;
}

Money TextToCurr(const QString& text)
{
    bool negative = false;
    const QString plain = PlainNumberText(text, negative);
    const std::optional<Money> value = Money::FromSqlText(plain);
    // Unreadable text gives a default Money here; UserTextToMoney is the reader that reports it.
    if (!value) return Money();
    return negative ? -*value : *value;
}

namespace {

// The typed number as plain "-1234.5" text (see UserTextToMoney); nullopt
// when the text is not a number in one of the accepted forms.
std::optional<QString> PlainDecimalText(const QString& text)
{
    QString t = text.trimmed();
    if (t.endsWith(QChar(0x20AC))) t = t.chopped(1).trimmed();
    bool negative = false;
    // One sign is taken, in front or behind. A second one, as in "-5-", stays in the text and is
    // refused by the character check below.
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.front() == u'-';
        t = t.mid(1).trimmed();
    } else if (t.endsWith(u'-')) {
        negative = true;
        t = t.chopped(1).trimmed();
    }
    if (t.isEmpty()) return std::nullopt;
    for (QChar c : t)
        if (!IsAsciiDigit(c) && c != u'.' && c != u',') return std::nullopt;
    // Digits grouped by points in threes after a first group of one to three.
    const auto grouped = [](const QString& s) {
        const QStringList groups = s.split(u'.');
        // A first group that begins with 0 is not grouping, so "0.125" stays a decimal fraction.
        if (groups.size() < 2 || groups.front().isEmpty() || groups.front().size() > 3 || groups.front()[0] == u'0')
            return false;
        for (qsizetype i = 1; i < groups.size(); ++i)
            if (groups[i].size() != 3) return false;
        return true;
    };
    QString whole, fraction;
    const qsizetype comma = t.indexOf(u',');
    // With a comma present, the comma is the decimal mark and points can only group. "1.234,5"
    // gives "1234.5"; "12.34,5" and "1,234.5" are refused.
    if (comma >= 0) {
        if (t.indexOf(u',', comma + 1) >= 0) return std::nullopt;
        whole = t.left(comma);
        fraction = t.mid(comma + 1);
        if (fraction.contains(u'.')) return std::nullopt;
        if (whole.contains(u'.')) {
            if (!grouped(whole)) return std::nullopt;
            whole.remove(u'.');
        }
    } else if (t.contains(u'.')) {
        // Without a comma, a point followed by exactly three digits is read as grouping: "1.234"
        // is 1234 but "1.23" is 1.23. Several points that do not group properly, as in
        // "12.34.567", are refused.
        if (grouped(t)) {
            whole = QString(t).remove(u'.');
        } else if (t.count(u'.') == 1) {
            const qsizetype point = t.indexOf(u'.');
            whole = t.left(point);
            fraction = t.mid(point + 1);
        } else {
            return std::nullopt;
        }
    } else {
        whole = t;
    }
    // Refuses a lone comma or point. One side may be missing: ",5" gives "0.5" and "5," gives "5".
    if (whole.isEmpty() && fraction.isEmpty()) return std::nullopt;
    QString plain = whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!fraction.isEmpty()) plain += u'.' + fraction;
    return negative ? u'-' + plain : plain;
}

} // namespace

std::optional<Money> UserTextToMoney(const QString& text)
{
    const std::optional<QString> plain = PlainDecimalText(text);
    if (!plain) return std::nullopt;
    return Money::FromSqlText(*plain);
}

std::optional<double> UserTextToDecimal(const QString& text)
{
    const std::optional<QString> plain = PlainDecimalText(text);
    if (!plain) return std::nullopt;
    bool ok = false;
    const double value = plain->toDouble(&ok);
    if (!ok) return std::nullopt;
    return value;
}

QString FormatFloat(const QString& format, double value)
{
    return kxClassFormat::FormatFloat(format, value);
}

QString FormatCurr(const QString& format, Money value)
{
    return kxClassFormat::FormatCurr(format, value);
}

QString FormatDateTime(const QString& format, const QDateTime& value)
{
    return kxClassFormat::FormatDateTime(format, value);
}

bool TryTextToFloat(const QString& text, double& value)
{
    // The value is set whatever the result. The result only tells whether the text is non-empty
    // and made of digits, commas, points and minus signs, so " 5" sets 5 and returns false.
    value = TextToFloat(text);
    if (text.isEmpty()) return false;
    return std::all_of(text.begin(), text.end(),
                       [](QChar c) { return IsAsciiDigit(c) || c == u',' || c == u'-' || c == u'.'; });
}

double CleanFloat(int /*digits*/, double value)
{
    if (value == 0.0) return 0.0;
    // Writing 15 significant digits and reading them back removes binary noise: 0.1 + 0.2 is held
    // as 0.30000000000000004 and comes back as 0.3.
    return QString::number(value, 'g', 15).toDouble();
}

Money RoundToFiveCents(Money value)
{
    if (value.IsZero()) return value;
    // value × 20 as a whole number, then back in steps of 0.05 (500 units).
    const int64_t twentieths = DivRoundHalfEven(static_cast<__int128>(value.Units()) * 20, Money::Scale);
    // For 1.23, 12300 units times 20 over 10000 is 24.6, rounded to 25 steps of 500 units, that is
    // 1.25. A tie goes to the even step: 1.025 is 20.5 steps and gives 1.00.
    return Money::FromUnits(twentieths * (Money::Scale / 20));
}

bool SameFloat(double a, double b)
{
    return std::fabs(a - b) < 0.00001;
}

bool SameDateTime(const QDateTime& a, const QDateTime& b)
{
    // Two invalid values count as equal, and an invalid one never equals a valid one.
    if (!a.isValid() || !b.isValid()) return a.isValid() == b.isValid();
    return std::llabs(a.msecsTo(b)) < 1;
}

int RangeOrDefault(int value, int min, int max, int defaultValue)
{
    // Both limits at 0 mean that there is no range, and every value passes. Otherwise both limits
    // are included.
    if (min == 0 && max == 0) return value;
    return min <= value && value <= max ? value : defaultValue;
}

void SortIntegers(std::span<int> values, int highIndex)
{
    if (highIndex < 0) return;
    // highIndex is the last index to sort, not a count: 2 sorts the first three values. It is cut
    // to the size of the span, and a negative one sorts nothing.
    const size_t count = std::min(values.size(), static_cast<size_t>(highIndex) + 1);
    std::sort(values.begin(), values.begin() + count);
}

// ---------------------------------------------------------------------------
// Dates and times

namespace {
// An invalid value, the initial state, means that the system clock is used; passing QDateTime() to
// SetCurrentDateTime returns to it.
QDateTime& FixedNow()
{
    static QDateTime fixed;
    return fixed;
}
} // namespace

QDateTime CurrentDateTime()
{
    const QDateTime& fixed = FixedNow();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

void SetCurrentDateTime(const QDateTime& fixed)
{
    FixedNow() = fixed;
}

QDateTime SystemDateTime()
{
    // Qt's local time of an instant reads the zone's rules and takes a lock
    // at every call; a long run's posts stamp the same millisecond many
    // times over, so the last one's value is kept by its instant.
    thread_local qint64 lastMSecs = std::numeric_limits<qint64>::min();
    thread_local QDateTime last;
    // Reads the system clock directly, so a time fixed with SetCurrentDateTime has no effect here.
    const qint64 msecs = QDateTime::currentMSecsSinceEpoch();
    if (msecs != lastMSecs) {
        last = QDateTime::fromMSecsSinceEpoch(msecs, Qt::LocalTime);
        lastMSecs = msecs;
    }
    return last;
}

QDate CurrentDate()
{
    return CurrentDateTime().date();
}

QDateTime UserTextToDate(const QString& text)
{
    return ReadUserDate(text, false);
}

QDate UserTextToDateOnly(const QString& text)
{
    return UserTextToDate(text).date();
}

QDateTime UserTextToDateTime(const QString& text)
{
    return ReadUserDate(text, true);
}

QDate TruncDate(const QDateTime& value)
{
    return value.date();
}

QDateTime TruncToMinute(const QDateTime& value)
{
    if (!value.isValid()) return value;
    const QTime t = value.time();
    return QDateTime(value.date(), QTime(t.hour(), t.minute()));
}

QDate FirstDayOfMonth(int year, int month)
{
    return QDate(year, month, 1);
}

QDate LastDayOfMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? QDate(year, month, first.daysInMonth()) : QDate();
}

QDate EndOfQuarter(QDate date)
{
    // The quarter's last month is its number times 3: 10 May is in quarter 2, so the result is 30
    // June.
    if (!date.isValid()) return QDate();
    return LastDayOfMonth(date.year(), QuarterOf(date) * 3);
}

int QuarterOf(QDate date)
{
    if (!date.isValid()) return 0;
    return (date.month() - 1) / 3 + 1;
}

int MonthOfDate(QDate date)
{
    return date.isValid() ? date.month() : 0;
}

int YearOfDate(QDate date)
{
    return date.isValid() ? date.year() : 0;
}

int DayOfDate(QDate date)
{
    return date.isValid() ? date.day() : 0;
}

bool IsLeapYear(int year)
{
    return QDate::isLeapYear(year);
}

int DaysInMonth(int year, int month)
{
    const QDate first(year, month, 1);
    return first.isValid() ? first.daysInMonth() : 0;
}

QDate ShiftMonth(int n, QDate date)
{
    if (!date.isValid()) return QDate();
    // n is added as days from the edge of the month, so any n from 1 to 28 lands in the next month
    // and any from -1 to -28 in the previous one. 31 January 2024 with n = 1 starts from 31
    // January, reaches 1 February and gives 29 February; n = 0 gives the date itself.
    const QDate anchor = n <= 0 ? FirstDayOfMonth(date.year(), date.month())
                                : LastDayOfMonth(date.year(), date.month());
    const QDate target = anchor.addDays(n);
    // The day is kept where the target month has it and otherwise becomes that month's last day.
    const int day = std::min(date.day(), target.daysInMonth());
    return QDate(target.year(), target.month(), day);
}

QDate AddWorkingDays(uint16_t n, QDate date)
{
    if (!date.isValid()) return QDate();
    QDate d = date;
    for (int counted = 0; counted < n;) {
        d = d.addDays(1);
        // Monday to Friday count; public holidays are not known here. Friday plus 1 is Monday, and
        // n = 0 returns the date unchanged even at a weekend.
        if (d.dayOfWeek() <= 5) ++counted;
    }
    return d;
}

QDate WeekStartDate(int week, int year)
{
    const QDate first(year, 1, 1);
    if (!first.isValid()) return QDate();
    // Days from the Monday before (or on) 1 January to 1 January.
    const int sinceMonday = first.dayOfWeek() - 1;
    // Week 1 is the Monday-based week that holds 1 January, so its start may fall in the year
    // before. 1 January 2025 is a Wednesday: week 1 starts on 30 December 2024 and week 2 on 6
    // January.
    return first.addDays(static_cast<qint64>(week - 1) * 7 - sinceMonday);
}

QDate WeekStartDateOf(int year, int week)
{
    return WeekStartDate(week, year);
}

int WeekOfYearClamped(QDate date)
{
    if (!date.isValid()) return 0;
    int isoYear = 0;
    const int week = date.weekNumber(&isoYear);
    // An ISO week can belong to a neighbouring year. 30 December 2024 is in week 1 of 2025 and
    // gives 52; 1 January 2023 is in week 52 of 2022 and gives 1. A week 53 of the date's own year
    // is returned as 53.
    if (isoYear > date.year()) return 52;
    if (isoYear < date.year()) return 1;
    return week;
}

QDate DDMMYYToDate(const QString& text)
{
    if (text == u"000000") return QDate();
    const int day = PlainIntOr(QStringView(text).mid(0, 2), 1);
    const int month = PlainIntOr(QStringView(text).mid(2, 2), 1);
    // Years 00 to 90 are in the 2000s and 91 to 99 in the 1900s, so an unreadable year becomes
    // 1991. "150324" is 15 March 2024.
    const int yy = PlainIntOr(QStringView(text).mid(4, 2), 91);
    const QDate date(yy <= 90 ? 2000 + yy : 1900 + yy, month, day);
    return date.isValid() ? date : QDate();
}

QDate YYMMDDToDate(const QString& text)
{
    const std::optional<int64_t> yy = ParsePlainInt(QStringView(text).mid(0, 2));
    // Here an unreadable year gives no date, whereas an unreadable month or day still counts as 1.
    // "000000" needs no test of its own, since month 0 is invalid.
    if (!yy) return QDate();
    const int month = PlainIntOr(QStringView(text).mid(2, 2), 1);
    const int day = PlainIntOr(QStringView(text).mid(4, 2), 1);
    const QDate date(*yy <= 90 ? 2000 + static_cast<int>(*yy) : 1900 + static_cast<int>(*yy), month, day);
    return date.isValid() ? date : QDate();
}

QDate YYYYMMDDToDate(const QString& text)
{
    if (text == u"00000000") return QDate();
    const int year = PlainIntOr(QStringView(text).mid(0, 4), 1990);
    const int month = PlainIntOr(QStringView(text).mid(4, 2), 1);
    const int day = PlainIntOr(QStringView(text).mid(6, 2), 1);
    const QDate date(year, month, day);
    return date.isValid() ? date : QDate();
}

QString DateToYMDText(QDate date)
{
    return date.isValid() ? date.toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

bool IsValidHourText(const QString& text)
{
    if (text.size() != 4 || !IsNumericText(text)) return false;
    // Comparing as text works because both sides are exactly two digits, as checked above. "0000"
    // to "2359" pass.
    return text.left(2) <= u"23" && text.mid(2, 2) <= u"59";
}

void DecodeHourText(const QString& text, int& hour, int& minute)
{
    // Both outputs are set even for a bad text, and then look the same as midnight; use
    // IsValidHourText to tell them apart.
    if (!IsValidHourText(text)) {
        hour = 0;
        minute = 0;
        return;
    }
    hour = text.left(2).toInt();
    minute = text.mid(2, 2).toInt();
}

QTime HourMinuteToTime(int hour, int minute)
{
    return QTime(hour, minute);
}

Money HoursBetween(int startHour, int startMinute, int endHour, int endMinute)
{
    // An earlier closing hour means the next day: 22:30 to 6:00 counts as 30:00 minus 22:30, 450
    // minutes or 7.5 hours.
    if (endHour < startHour) endHour += 24;
    const int minutes = HourMinuteToMinutes(endHour, endMinute) - HourMinuteToMinutes(startHour, startMinute);
    return Money::FromInt(minutes) / 60;
}

// ---------------------------------------------------------------------------
// Bank and XML texts

QString UpperPlainText(const QString& text)
{
    const QString upper = UpperChars(text);
    QString out;
    out.reserve(upper.size());
    for (QChar c : upper) {
        if (const QChar v = PlainVowel(c); !v.isNull()) c = v;
        else if (c == MiddleDot) c = u'.';
        // "Ñ" and "Ç" are kept here, while SEPAText turns them into "N" and "C".
        const bool kept = c == u' ' || c == u',' || c == u'.' || IsAsciiDigit(c) || IsUpperAscii(c)
            || c == CapitalCCedilla || c == CapitalNTilde;
        if (!kept) c = u' ';
        if (c == u' ' && (out.isEmpty() || out.back() == u' ')) continue; // one blank per run, none leading
        out += c;
    }
    // Runs were reduced to one blank above, so a single chop is enough.
    if (out.endsWith(u' ')) out.chop(1);
    return out;
}

QString SEPAText(const QString& text)
{
    static const QString allowed = QStringLiteral(" '(),-./:?");
    // Each character is replaced by exactly one, and runs of blanks inside are not joined: "Muñoz
    // & Cía" gives "MUNOZ   CIA" with three blanks.
    QString out = UpperChars(text);
    for (QChar& c : out) {
        if (const QChar v = PlainVowel(c); !v.isNull()) c = v;
        else if (c == MiddleDot) c = u'.';
        else if (c == CapitalNTilde) c = u'N';
        else if (c == CapitalCCedilla) c = u'C';
        if (!(IsAsciiDigit(c) || IsUpperAscii(c) || allowed.contains(c))) c = u' ';
    }
    return TrimControls(out);
}

namespace {

// A character of the SEPA set that XML takes as it is: digits, A to Z, a to
// z, the blank and ( ) , - . / : ; ?
bool SEPAXMLPlain(QChar c)
{
    switch (c.unicode()) {
    case u' ': case u'(': case u')': case u',': case u'-': case u'.': case u'/': case u':': case u';': case u'?':
        return true;
    default:
        return IsAsciiDigit(c) || IsUpperAscii(c) || IsLowerAscii(c);
    }
}

} // namespace

QString SEPAXMLText(const QString& text)
{
    // Most texts (names, addresses, references) hold nothing to escape or
    // replace: they come back trimmed, unchanged and without a copy.
    if (std::all_of(text.cbegin(), text.cend(), SEPAXMLPlain)) return TrimControls(text);
    // Escaping has to come first, as the loop below would otherwise blank a raw "<" or quote. The
    // entities survive it because their letters and ";" are plain. "Muñoz & Cía" gives "Munoz
    // &amp; Cia".
    QString out = XMLEscape(text);
    for (QChar& c : out) {
        if (const QChar v = PlainVowel(c); !v.isNull()) c = v;
        else if (c == MiddleDot) c = u'.';
        else if (c == CapitalNTilde) c = u'N';
        else if (c == SmallNTilde) c = u'n';
        else if (c == CapitalCCedilla) c = u'C';
        else if (c == SmallCCedilla) c = u'c';
        // The entities' "&" stays.
        if (!(SEPAXMLPlain(c) || c == u'&')) c = u' ';
    }
    return TrimControls(out);
}

QString PlainVowelsText(const QString& text)
{
    QString out = TrimControls(text);
    for (QChar& c : out) {
        // Only capitals with a grave or a diaeresis lose their mark; acute accents and lower-case
        // vowels stay as typed.
        switch (c.unicode()) {
        case 0x00C0: case 0x00C4: c = u'A'; break;
        case 0x00C8: case 0x00CB: c = u'E'; break;
        case 0x00CC: case 0x00CF: c = u'I'; break;
        case 0x00D2: case 0x00D6: c = u'O'; break;
        case 0x00D9: case 0x00DC: c = u'U'; break;
        case MiddleDot: c = u'.'; break;
        case 0x201C: case 0x201D: c = u'"'; break; // typographic double quotes
        default: break;
        }
    }
    return out;
}

QString XMLEscape(const QString& text)
{
    QString out = text;
    // The "&" must be replaced first: done later, it would also change the entities added for the
    // other characters, turning "&lt;" into "&amp;lt;".
    out.replace(u'&', QStringLiteral("&amp;"));
    out.replace(u'<', QStringLiteral("&lt;"));
    out.replace(u'>', QStringLiteral("&gt;"));
    out.replace(u'"', QStringLiteral("&quot;"));
    out.replace(u'\'', QStringLiteral("&apos;"));
    return out;
}

// ---------------------------------------------------------------------------
// Files, folders, version and system

QString TempFolder()
{
    const QString path = QDir::tempPath();
    if (path.isEmpty() || !QFileInfo(path).isDir())
        throw EkxBase(QStringLiteral("Error al buscar el el directorio temporal."));
    return IncludeTrailingBackslash(path);
}

QString WindowsFolder()
{
    // Qt builds this path from the organisation and application names, so both must be set before
    // the first call.
    const QString path = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (path.isEmpty() || !QDir().mkpath(path))
        throw EkxBase(QStringLiteral("Error al buscar el directorio de datos de la aplicación."));
    return ExcludeTrailingBackslash(path);
}

QString TempFileName()
{
    const QString folder = QDir::tempPath();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        throw EkxBase(QStringLiteral("Failed to get temporary path"));
    // The same three-letter prefix on every call.
    QTemporaryFile file(IncludeTrailingBackslash(folder) + QStringLiteral("kxtXXXXXX"));
    // Opening creates an empty file, which reserves the name. It stays on disk after this function
    // returns, so the caller has to delete it.
    file.setAutoRemove(false);
    if (!file.open()) throw EkxBase(QStringLiteral("Failed to generate a temporary file name"));
    const QString name = file.fileName();
    file.close();
    return name;
}

// Returned by reference so that the user interface can install its form without this code
// depending on it. Until then ShowTextFormOf does nothing.
std::function<void(TDataSet* dataSet, const QString& fieldName, bool wantReturns)>& TextFormHook()
{
    static std::function<void(TDataSet*, const QString&, bool)> hook;
    return hook;
}

void ShowTextFormOf(TDataSet* dataSet, const QString& fieldName, bool wantReturns)
{
    if (TextFormHook()) TextFormHook()(dataSet, fieldName, wantReturns);
}

std::function<bool(const QString& caption, const QString& root, QString& folder)>& SelectFolderDialogHook()
{
    static std::function<bool(const QString&, const QString&, QString&)> hook;
    return hook;
}

bool SelectFolderDialog(const QString& caption, const QString& root, QString& folder)
{
    const auto& hook = SelectFolderDialogHook();
    // Without an installed dialog the answer is false, as if nothing had been chosen, and folder
    // keeps its value.
    return hook ? hook(caption, root, folder) : false;
}

bool CreateFolderPath(const QString& folder)
{
    // mkpath also succeeds when the folder already exists, so true means that it is there, not
    // that it was created now.
    return !folder.isEmpty() && QDir().mkpath(folder);
}

bool GetFileVersion(const QString& file, int& major, int& minor, int& release, int& build)
{
    major = minor = release = build = 0;
    if (!file.isEmpty()) {
        // Only the running program's own version is known. Canonical paths make a symbolic link to
        // it match; a file that does not exist has an empty one and is refused.
        const QString program = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        const QString wanted = QFileInfo(file).canonicalFilePath();
        if (wanted.isEmpty() || wanted != program) return false;
    }
    const QString version = QCoreApplication::applicationVersion().trimmed();
    if (version.isEmpty()) return false;
    const QStringList parts = version.split(u'.');
    if (parts.size() > 4) return false;
    // Parts not given stay 0, so "2.5" is 2, 5, 0, 0. Values are collected here first, so that a
    // bad later part leaves all four outputs at 0.
    int values[4] = {0, 0, 0, 0};
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const auto v = ParsePlainInt(parts[i]);
        if (!v || *v < 0) return false;
        values[i] = static_cast<int>(*v);
    }
    major = values[0];
    minor = values[1];
    release = values[2];
    build = values[3];
    return true;
}

QString ProgramVersionText()
{
    int major, minor, release, build;
    if (!GetFileVersion(QString(), major, minor, release, build))
        return QStringLiteral("Error al buscar la Versión");
    return QStringLiteral("%1.%2.%3 Build: %4").arg(major).arg(minor).arg(release).arg(build);
}

// The program runs remotely when it was started over SSH or shows its windows
// on another machine's X display (a DISPLAY that names a host, "host:0",
// instead of a local ":0"). This takes the place of the remote-session flag of
// terminal services.
bool IsRemoteDesktop()
{
    if (!qEnvironmentVariableIsEmpty("SSH_CONNECTION")) return true;
    const QString display = qEnvironmentVariable("DISPLAY");
    return !display.isEmpty() && !display.startsWith(u':');
}

QString FormBoundsToText(const QRect& bounds)
{
    // RestoreFormBounds reads these four numbers back in this order. Negative positions are stored
    // as 0.
    return QStringLiteral("%1 %2 %3 %4")
        .arg(std::max(bounds.left(), 0))
        .arg(std::max(bounds.top(), 0))
        .arg(bounds.width())
        .arg(bounds.height());
}

QRect RestoreFormBounds(const QString& text, const QRect& current)
{
    // The numbers up to the first that is not one; at most four.
    QList<int> numbers;
    for (const QString& piece : text.split(u' ', Qt::SkipEmptyParts)) {
        if (numbers.size() == 4) break;
        const auto v = ParsePlainInt(piece);
        if (!v) break;
        numbers.append(static_cast<int>(*v));
    }
    // Nothing to restore: a text without numbers must not shrink the window
    // to 10 by 10 at the corner of the screen.
    if (numbers.isEmpty()) return current;
    const int left = std::max(numbers.value(0, 0), 0);
    const int top = std::max(numbers.value(1, 0), 0);
    const int width = std::max(numbers.value(2, 10), 10);
    int height = std::max(numbers.value(3, 10), 10);
    // A text with two or three numbers, or a stored height of 50 or less, gets a height of 60.
    // "100 50 800 600" is restored as it is; "100 50 800 40" comes back 60 high.
    if (numbers.size() >= 2 && (numbers.size() < 4 || height <= 50)) height = 60;
    return QRect(left, top, width, height);
}

void InitTimeZone()
{
    // With TZ set, glibc does not check the time zone file again at each local time conversion.
    // This changes the environment, so call it at start-up before other threads run; a TZ set by
    // the user is left alone.
    if (!qEnvironmentVariableIsSet("TZ")) qputenv("TZ", ":/etc/localtime");
    tzset();
}

void InitMemoryAllocator()
{
    // Fixed thresholds also stop glibc from adjusting them after each large free.
    mallopt(M_MMAP_THRESHOLD, 64 * 1024 * 1024);
    // Free memory at the top of the heap goes back to the system only beyond 256 MB, and the heap
    // grows by 16 MB more than asked, so large jobs make fewer system calls at the price of more
    // memory held.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_TOP_PAD, 16 * 1024 * 1024);
}

QString DateToShortText(QDate date)
{
    // The configured short format decides the look; midnight is added only because the formatter
    // takes a date with a time.
    return date.isValid() ? kxClassFormat::FormatDateTime(FormatSettings().ShortDateFormat, QDateTime(date, QTime(0, 0))) : QString();
}
