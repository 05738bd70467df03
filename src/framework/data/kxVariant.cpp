/*
 * Implements a value that holds one of several kinds of data: its storage, its conversions and its
 * comparisons, plus a store that keeps the texts of many rows in large blocks. A text value either
 * shares the reference-counted block of a QString or points at bare characters in a text store;
 * the flags tell which, and copying, reading and releasing all branch on them. Store texts own
 * nothing, so they must be dropped or copied before the store is cleared or destroyed. Conversions
 * turn empty values into a neutral result such as 0 or an empty text, and raise EVariantError for
 * kinds or texts they cannot convert.
 */
#include "framework/data/kxVariant.h"

#include "framework/data/kxExceptions.h"

#include <QCollator>
#include <QLocale>

#include <cmath>

namespace {

// Being noreturn, it lets each conversion end with this call after its switch and needs no dummy
// result there.
[[noreturn]] void ConversionError(TVarType from, TVarType to)
{
    throw EVariantError(QStringLiteral("Could not convert variant of type (%1) into type (%2)")
                            .arg(QLatin1String(Variant::TypeName(from)), QLatin1String(Variant::TypeName(to))));
}

bool IsNumeric(TVarType t)
{
    return t == TVarType::Bool || t == TVarType::Int || t == TVarType::Double || t == TVarType::Money;
}

// The texts the drivers read back from a computed column (an aggregate's
// date on SQLite): "yyyy-MM-dd", "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss"
// and "yyyy-MM-dd HH:mm:ss.zzz" (the last two also with a 'T'), read
// without Qt's format parser, which takes microseconds a text. Null when
// the text is none of them or is no real date or time: Qt's parser has the
// last word on those.
QDateTime ParseStorageForm(const QString& t)
{
    const qsizetype n = t.size();
    // The length alone picks the form: 10 is a date, 16 adds hours and minutes, 19 seconds, 23
    // milliseconds. The fixed positions read below rely on this test.
    if (n != 10 && n != 16 && n != 19 && n != 23) return {};
    const char16_t* p = reinterpret_cast<const char16_t*>(t.utf16());
    bool ok = true;
    // Reads count digits from a fixed position. A character that is no digit only clears ok, and
    // the number built from it is discarded by the test of ok further down.
    const auto digits = [&](qsizetype from, int count) {
        int v = 0;
        for (qsizetype k = from; k < from + count; ++k) {
            if (p[k] < u'0' || p[k] > u'9') ok = false;
            v = v * 10 + int(p[k] - u'0');
        }
        return v;
    };
    // This also turns away "31-12-2024", which has 10 characters too but a digit at position 4;
    // the format list of ParseDateTimeText reads it.
    if (p[4] != u'-' || p[7] != u'-') return {};
    const int y = digits(0, 4), mo = digits(5, 2), d = digits(8, 2);
    int h = 0, mi = 0, s = 0, ms = 0;
    if (n > 10) {
        // A 'T' is taken only from 19 characters on, because the format list has no 'T' form
        // without seconds; both ways of reading accept the same texts.
        if (!(p[10] == u' ' || (p[10] == u'T' && n >= 19)) || p[13] != u':') return {};
        h = digits(11, 2);
        mi = digits(14, 2);
        if (n > 16) {
            if (p[16] != u':') return {};
            s = digits(17, 2);
        }
        if (n > 19) {
            if (p[19] != u'.') return {};
            ms = digits(20, 3);
        }
    }
    if (!ok) return {};
    const QDate date(y, mo, d);
    const QTime time(h, mi, s, ms);
    if (!date.isValid() || !time.isValid()) return {};
    return QDateTime(date, time);
}

// Date-time from the texts that the program writes and the drivers read:
// "yyyy-mm-dd[ hh:mm[:ss[.zzz]]]", "yyyy-mm-ddThh:mm:ss", "dd-mm-yyyy[ hh:mm[:ss]]".
QDateTime ParseDateTimeText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty()) return {};
    if (QDateTime d = ParseStorageForm(t); d.isValid()) return d;
    static const char* const formats[] = {
        "yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-dd HH:mm", "yyyy-MM-dd",
        "yyyy-MM-ddTHH:mm:ss.zzz", "yyyy-MM-ddTHH:mm:ss",
        "dd-MM-yyyy HH:mm:ss", "dd-MM-yyyy HH:mm", "dd-MM-yyyy",
    };
    // Each format must match the whole text, so a form with fewer parts cannot cut off the rest of
    // a longer one.
    for (const char* f : formats) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid()) return d;
    }
    return {};
}

} // namespace

// --- storage --------------------------------------------------------------

void Variant::SetString(const QString& s)
{
    m_type = TVarType::String;
    m_str = nullptr;
    m_strOffset = 0;
    // Flag 1 remembers a null string, so that StringValue can give back null and empty as two
    // different things.
    m_strFlags = s.isNull() ? 1 : 0;
    m_strSize = 0;
    if (s.isEmpty()) return;
    if (s.size() > qsizetype(UINT32_MAX)) throw EVariantError(QStringLiteral("Text too long for a value"));
    // The const_cast only reaches the data pointer; the characters are not changed, and the string
    // is not detached from its block.
    QString::DataPointer& dp = const_cast<QString::DataPointer&>(s.data_ptr());
    QArrayData* block = dp.d_ptr();
    // The distance from the block's header to the first character. Only this offset is kept, in
    // 16-bit units of two bytes, so it must be even and at most 65535 units.
    const ptrdiff_t bytes = block ? reinterpret_cast<const char*>(dp.data()) - reinterpret_cast<const char*>(block) : -1;
    if (block && bytes >= 0 && bytes % 2 == 0 && bytes / 2 <= UINT16_MAX) {
        // The value now counts as one more owner: a later change to the caller's string detaches
        // it and leaves this text alone.
        block->ref();
        m_str = block;
        m_strOffset = uint16_t(bytes / 2);
        m_strSize = uint32_t(s.size());
        return;
    }
    // Static text (a literal) or a view deep into a block: keep a copy of our own.
    QString copy(s.constData(), s.size());
    // The copy has a block of its own with its text near the start, so this second call takes the
    // sharing branch and the recursion ends.
    SetString(copy);
}

// Like SetString, but takes over the string's own reference, which saves raising and lowering the
// counter. As there, the value must own nothing on entry.
void Variant::TakeString(QString& s)
{
    QString::DataPointer& dp = s.data_ptr();
    QArrayData* block = dp.d_ptr();
    const ptrdiff_t bytes = block ? reinterpret_cast<const char*>(dp.data()) - reinterpret_cast<const char*>(block) : -1;
    // What cannot be taken over goes to SetString, which shares or copies it; the caller's string
    // then keeps its text.
    if (!block || s.isEmpty() || bytes < 0 || bytes % 2 != 0 || bytes / 2 > UINT16_MAX || s.size() > qsizetype(UINT32_MAX)) {
        SetString(s);
        return;
    }
    m_type = TVarType::String;
    m_str = block;
    m_strOffset = uint16_t(bytes / 2);
    m_strSize = uint32_t(s.size());
    m_strFlags = 0;
    // The string's reference passes to this value: the string is left empty
    // without giving it back.
    alignas(QString::DataPointer) unsigned char taken[sizeof(QString::DataPointer)];
    // The moved pointer is built in raw bytes whose destructor never runs. A normal local variable
    // would drop the reference at the end of the function and leave m_str pointing at a block that
    // may be freed.
    new (taken) QString::DataPointer(std::move(dp));
}

// Gives a QString on the same block where there is one, so reading a shared text copies no
// characters.
QString Variant::StringValue() const
{
    if (!m_str) return m_strFlags & 1 ? QString() : QString(QLatin1String(""));
    // Characters in a text store have no block header to count references in, so the string needs
    // a full copy, which also outlives the store.
    if (m_strFlags & 2) return QString(reinterpret_cast<const QChar*>(StringChars()), qsizetype(m_strSize));
    // The reference is raised first because the QString built next adopts one and drops it when
    // destroyed.
    m_str->ref();
    return QString(QString::DataPointer(static_cast<QTypedArrayData<char16_t>*>(m_str), const_cast<char16_t*>(StringChars()),
                                        qsizetype(m_strSize)));
}

// Copies the raw bytes and then repairs the kinds that own something. The target's old content is
// not released, so callers release it first, as AssignSharingTexts does.
void Variant::CopyFrom(const Variant& other)
{
    std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Variant));
    switch (m_type) {
    case TVarType::String:
        if (m_strFlags & 2) {
            // Out of a text store: the copy owns its characters.
            m_type = TVarType::Unassigned;
            SetString(other.StringValue());
        } else if (m_str) {
            // After the raw copy both values point at the same block, and each needs a reference
            // of its own.
            m_str->ref();
        }
        break;
    // The raw bytes of a QDateTime are no valid second copy, so a real one is constructed over
    // them.
    case TVarType::DateTime: new (m_dateTime) QDateTime(*other.AsDateTimePtr()); break;
    case TVarType::Blob: m_blob = new QByteArray(*other.m_blob); break;
    case TVarType::Array: m_list = new VariantList(*other.m_list); break;
    default: break;
    }
}

// Drops what the value owns and leaves it Unassigned, so a second call does nothing. Store texts
// are skipped, since their characters belong to the store.
void Variant::ReleaseShared() noexcept
{
    switch (m_type) {
    case TVarType::String:
        if (m_str && !(m_strFlags & 2)) {
            // Hand the reference back to a string that drops it.
            QString::DataPointer(static_cast<QTypedArrayData<char16_t>*>(m_str), const_cast<char16_t*>(StringChars()),
                                 qsizetype(m_strSize));
        }
        break;
    case TVarType::DateTime: std::launder(reinterpret_cast<QDateTime*>(m_dateTime))->~QDateTime(); break;
    case TVarType::Blob: delete m_blob; break;
    case TVarType::Array: delete m_list; break;
    default: break;
    }
    m_type = TVarType::Unassigned;
    m_int = 0;
}

// --- text store -------------------------------------------------------------

namespace {

// Blocks grow from one small enough for a one-row query to the pool's block.
constexpr size_t kFirstTextBlockChars = 256;
constexpr size_t kTextBlockChars = kxBlockPool::kBlockBytes / sizeof(char16_t);

// Valid UTF-8 into UTF-16; false at the first byte that is not part of a
// valid sequence (the caller then lets Qt decode the text).
bool DecodeUtf8(const unsigned char* p, size_t n, char16_t* out, size_t& written)
{
    size_t w = 0;
    const unsigned char* end = p + n;
    while (p < end) {
        // Eight ASCII bytes at a time.
        if (end - p >= 8) {
            uint64_t word;
            std::memcpy(&word, p, 8);
            // The mask picks the top bit of each of the eight bytes; all clear means pure ASCII,
            // where each byte is its own character.
            if ((word & 0x8080808080808080ULL) == 0) {
                for (int k = 0; k < 8; ++k) out[w + k] = p[k];
                w += 8;
                p += 8;
                continue;
            }
        }
        const unsigned char b = *p;
        if (b < 0x80) {
            out[w++] = b;
            ++p;
            continue;
        }
        uint32_t cp;
        int more;
        uint32_t min;
        // The lead byte tells how many bytes follow and the smallest code point that needs this
        // length. For the euro sign E2 82 AC, cp starts at 2, becomes 0x82 and then 0x20AC, above
        // the minimum of 0x800.
        if ((b & 0xE0) == 0xC0) { cp = b & 0x1F; more = 1; min = 0x80; }
        else if ((b & 0xF0) == 0xE0) { cp = b & 0x0F; more = 2; min = 0x800; }
        else if ((b & 0xF8) == 0xF0) { cp = b & 0x07; more = 3; min = 0x10000; }
        else return false;
        // The lead byte itself counts in end - p, so the sequence needs more + 1 bytes; a cut one
        // is refused before reading past the end.
        if (end - p <= more) return false;
        for (int k = 1; k <= more; ++k) {
            if ((p[k] & 0xC0) != 0x80) return false;
            cp = (cp << 6) | (p[k] & 0x3F);
        }
        // Refuses overlong forms (C0 80 would give 0, below 0x80), values past the Unicode range
        // and lone surrogate codes.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        if (cp == 0xFEFF && w == 0) return false; // a leading byte order mark: Qt's own rules
        if (cp >= 0x10000) {
            cp -= 0x10000;
            // A surrogate pair: U+1F600 less 0x10000 is 0xF600, whose upper bits give D83D and
            // whose lower ten bits give DE00.
            out[w++] = char16_t(0xD800 + (cp >> 10));
            out[w++] = char16_t(0xDC00 + (cp & 0x3FF));
        } else {
            out[w++] = char16_t(cp);
        }
        p += more + 1;
    }
    written = w;
    return true;
}

} // namespace

// Finds room for chars characters but does not reserve it: with shared true, the caller moves
// m_free and m_left on by what it really used. Earlier blocks are kept when a new one is opened,
// because values already handed out point into them.
char16_t* TkxTextStore::Room(size_t chars, bool& shared)
{
    shared = true;
    if (chars <= m_left) return m_free;
    if (chars <= kTextBlockChars / 4) {
        // A new shared block, twice the last one (from 256 characters up to
        // 64 Ki), with room for a few texts of this length.
        size_t size = m_blockSize ? std::min(m_blockSize * 2, kTextBlockChars) : kFirstTextBlockChars;
        while (size < chars * 4 && size < kTextBlockChars) size *= 2;
        m_blocks.emplace_back(size * sizeof(char16_t));
        m_blockSize = size;
        m_free = static_cast<char16_t*>(m_blocks.back().Data());
        m_left = size;
        return m_free;
    }
    // A long text has a block of its own; the shared one stays open.
    shared = false;
    // Growing this list moves only the owning pointers; the characters stay where they are, and so
    // do the values' pointers to them.
    m_long.push_back(std::make_unique_for_overwrite<char16_t[]>(chars));
    return m_long.back().get();
}

// Makes a value whose characters lie in this store, without an allocation per text. It is valid
// only until Clear or the end of the store.
Variant TkxTextStore::Text(const char* utf8, qsizetype size)
{
    if (size <= 0 || size > qsizetype(UINT32_MAX)) return Variant(QString::fromUtf8(utf8, size));
    bool shared = false;
    // The byte count is an upper bound for the characters, so the text is decoded once, without
    // measuring it first.
    char16_t* out = Room(size_t(size), shared);
    size_t chars = 0;
    // Here m_free has not moved, so the next text overwrites a half-decoded one in the shared
    // block; the value returned owns its text.
    if (!DecodeUtf8(reinterpret_cast<const unsigned char*>(utf8), size_t(size), out, chars))
        return Variant(QString::fromUtf8(utf8, size));
    if (shared) {
        // Only the characters written are used up: "ñ" asks for two and takes one.
        m_free += chars;
        m_left -= chars;
    }
    Variant v;
    v.m_type = TVarType::String;
    // This points at the first character, not at a block header. Flag 2 says so and keeps the
    // reference counting away from it.
    v.m_str = reinterpret_cast<QArrayData*>(out);
    v.m_strOffset = 0;
    v.m_strSize = uint32_t(chars);
    v.m_strFlags = 2;
    return v;
}

// Copies a row of values while its store texts stay in the store: they are copied as raw bytes, so
// the target must not outlive those texts. Other kinds become full copies. The source must not lie
// inside the target, whose values are resized and released here.
void TkxTextStore::AssignSharingTexts(std::vector<Variant>& to, const Variant* from, size_t count)
{
    to.resize(count);
    for (size_t i = 0; i < count; ++i) {
        Variant& v = to[i];
        const Variant& source = from[i];
        v.Release();
        if (source.m_type == TVarType::String && (source.m_strFlags & 2))
            std::memcpy(static_cast<void*>(&v), static_cast<const void*>(&source), sizeof(Variant));
        else
            v.CopyFrom(source);
    }
}

// Ends the life of every text handed out: the long ones are freed and the first block is written
// again from its start. No value with a store text may be read afterwards.
void TkxTextStore::Clear()
{
    // The first block stays for the next rows: a query read again and again
    // for one row allocates nothing.
    m_long.clear();
    if (m_blocks.size() > 1) m_blocks.resize(1);
    // Going back to the first block's size also restarts the doubling in Room.
    m_blockSize = m_blocks.empty() ? 0 : m_blocks.front().Bytes() / sizeof(char16_t);
    m_free = m_blocks.empty() ? nullptr : static_cast<char16_t*>(m_blocks.front().Data());
    m_left = m_blockSize;
}

// The list is moved to the heap and belongs to this value; ReleaseShared deletes it.
Variant::Variant(VariantList list)
{
    m_type = TVarType::Array;
    m_list = new VariantList(std::move(list));
}


// These names appear in the message of ConversionError.
const char* Variant::TypeName(TVarType t)
{
    switch (t) {
    case TVarType::Unassigned: return "Empty";
    case TVarType::Null: return "Null";
    case TVarType::Bool: return "Boolean";
    case TVarType::Int: return "Int64";
    case TVarType::Double: return "Double";
    case TVarType::Money: return "Currency";
    case TVarType::String: return "String";
    case TVarType::DateTime: return "Date";
    case TVarType::Blob: return "Blob";
    case TVarType::Array: return "Array";
    }
    return "Unknown";
}

bool Variant::ToBool() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return false;
    case TVarType::Bool: return m_bool;
    case TVarType::Int: return m_int != 0;
    case TVarType::Double: return m_double != 0.0;
    case TVarType::Money: return !Money::FromUnits(m_int).IsZero();
    case TVarType::String: {
        // "true" and "false" count in any case; other texts must be numbers with a decimal point,
        // so "0.5" is true and "0" false. A blank text is neither and raises.
        const QString s = StringValue().trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0) return false;
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (ok) return d != 0.0;
        break;
    }
    default: break;
    }
    ConversionError(Type(), TVarType::Bool);
}

int64_t Variant::ToInt64() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return 0;
    case TVarType::Bool: return m_bool ? 1 : 0;
    case TVarType::Int: return m_int;
    // llround takes halves away from zero, so a double 2.5 gives 3, while the same amount as Money
    // gives 2 below.
    case TVarType::Double: return static_cast<int64_t>(std::llround(m_double));
    case TVarType::Money: {
        // Banker's rounding, as the original Variant conversion does.
        const int64_t u = Money::FromUnits(m_int).Units();
        int64_t q = u / Money::Scale, r = u % Money::Scale;
        if (r < 0) { r = -r; }
        // q is cut towards zero and r is the size of the remainder. For 2.5, r is exactly half and
        // q even, so 2 stays; 3.5 gives 4 and -3.5 gives -4. An odd negative q leaves -1 from % 2,
        // hence the test against 0.
        if (r * 2 > Money::Scale || (r * 2 == Money::Scale && (q % 2 != 0))) q += (u < 0 ? -1 : 1);
        return q;
    }
    case TVarType::String: {
        const QString s = StringValue().trimmed();
        bool ok = false;
        // Only whole numbers are read: "12" converts, "12.5" raises.
        const qlonglong v = s.toLongLong(&ok);
        if (ok) return v;
        break;
    }
    default: break;
    }
    ConversionError(Type(), TVarType::Int);
}

double Variant::ToDouble() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return 0.0;
    case TVarType::Bool: return m_bool ? 1.0 : 0.0;
    case TVarType::Int: return static_cast<double>(m_int);
    case TVarType::Double: return m_double;
    case TVarType::Money: return Money::FromUnits(m_int).ToDouble();
    case TVarType::String: {
        bool ok = false;
        const double d = StringValue().trimmed().toDouble(&ok);
        if (ok) return d;
        break;
    }
    case TVarType::DateTime: {
        // Days since 30 December 1899 with the time as fraction, as the
        // original date-time values were.
        const QDateTime& dt = *AsDateTimePtr();
        if (!dt.isValid()) return 0.0;
        const qint64 days = QDate(1899, 12, 30).daysTo(dt.date());
        // Noon on 1 January 1900 gives 2.5. The time is added even before day 0, so 18:00 on 29
        // December 1899 is -1 + 0.75 = -0.25.
        return static_cast<double>(days) + dt.time().msecsSinceStartOfDay() / 86400000.0;
    }
    default: break;
    }
    ConversionError(Type(), TVarType::Double);
}

Money Variant::ToMoney() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return Money();
    case TVarType::Bool: return Money::FromInt(m_bool ? 1 : 0);
    case TVarType::Int: return Money::FromInt(m_int);
    case TVarType::Double: return Money::FromDouble(m_double);
    case TVarType::Money: return Money::FromUnits(m_int);
    case TVarType::String:
        if (auto m = Money::FromSqlText(StringValue())) return *m;
        break;
    default: break;
    }
    ConversionError(Type(), TVarType::Money);
}

QString Variant::ToString() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return QString();
    case TVarType::Bool: return m_bool ? QStringLiteral("True") : QStringLiteral("False");
    case TVarType::Int: return QString::number(m_int);
    // 15 digits hide the noise of binary fractions: 0.1 + 0.2 is written as 0.3.
    case TVarType::Double: return QString::number(m_double, 'g', 15);
    case TVarType::Money: return Money::FromUnits(m_int).ToSqlText();
    case TVarType::String: return StringValue();
    case TVarType::DateTime: {
        const QDateTime& dt = *AsDateTimePtr();
        if (!dt.isValid()) return QString();
        // Midnight is taken as a date without a time. ParseDateTimeText reads both forms back;
        // milliseconds are not written.
        if (dt.time() == QTime(0, 0)) return dt.toString(QStringLiteral("dd-MM-yyyy"));
        return dt.toString(QStringLiteral("dd-MM-yyyy HH:mm:ss"));
    }
    // One character per byte, whatever the bytes mean; ToBlob turns texts into UTF-8 instead.
    case TVarType::Blob: return QString::fromLatin1(*m_blob);
    case TVarType::Array: break;
    }
    ConversionError(Type(), TVarType::String);
}

QDateTime Variant::ToDateTime() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return QDateTime();
    case TVarType::DateTime: return *AsDateTimePtr();
    case TVarType::String: {
        // A blank text means no date, whereas a text that is not blank and not readable raises.
        if (StringValue().trimmed().isEmpty()) return QDateTime();
        const QDateTime d = ParseDateTimeText(StringValue());
        if (d.isValid()) return d;
        break;
    }
    case TVarType::Int:
    case TVarType::Double:
    case TVarType::Money: {
        // Day numbers as the original program kept them (0 = 30-12-1899).
        const double v = ToDouble();
        // Day number 0 stands for no date, so it does not give 30 December 1899.
        if (v == 0.0) return QDateTime();
        const double days = std::floor(v);
        const qint64 ms = std::llround((v - days) * 86400000.0);
        // Adding the milliseconds to midnight lets a fraction that rounds up to a full day run
        // into the next date, which a QTime could not hold.
        return QDateTime(QDate(1899, 12, 30).addDays(static_cast<qint64>(days)), QTime(0, 0)).addMSecs(ms);
    }
    default: break;
    }
    ConversionError(Type(), TVarType::DateTime);
}

QByteArray Variant::ToBlob() const
{
    switch (Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return QByteArray();
    case TVarType::Blob: return *m_blob;
    case TVarType::String: return StringValue().toUtf8();
    default: break;
    }
    ConversionError(Type(), TVarType::Blob);
}

// The reference points into this value and lasts only as long as its content; the other kinds
// share one empty list.
const VariantList& Variant::ToArray() const
{
    static const VariantList empty;
    return m_type == TVarType::Array ? *m_list : empty;
}

// Lets a caller loop over any value: one that is not an array, even an empty one, gives a list
// with itself as the only element.
VariantList Variant::Elements() const
{
    if (IsArray()) return ToArray();
    return VariantList{*this};
}

// Values of the same kind compare by content, and Null equals Null, unlike in SQL. Unassigned and
// Null differ from each other. Texts compare exactly, and a text never equals a number: "5" is not
// 5.
bool Variant::operator==(const Variant& other) const
{
    const TVarType a = Type(), b = other.Type();
    if (a == b) {
        switch (a) {
        case TVarType::Unassigned:
        case TVarType::Null: return true;
        case TVarType::Array: return ToArray() == other.ToArray();
        case TVarType::Bool: return m_bool == other.m_bool;
        case TVarType::Int:
        // Money keeps its units in m_int, so both kinds compare as integers.
        case TVarType::Money: return m_int == other.m_int;
        case TVarType::Double: return m_double == other.m_double;
        case TVarType::String: return StringView() == other.StringView();
        case TVarType::DateTime: return *AsDateTimePtr() == *other.AsDateTimePtr();
        case TVarType::Blob: return *m_blob == *other.m_blob;
        }
    }
    if (IsEmpty() || other.IsEmpty()) return false;
    if (IsNumeric(a) && IsNumeric(b)) {
        // A double on either side makes both doubles; otherwise both become Money, so true equals
        // 1 and Int 2 equals Money 2.
        if (a == TVarType::Double || b == TVarType::Double) return ToDouble() == other.ToDouble();
        return ToMoney() == other.ToMoney();
    }
    return false;
}

// Built once, on the first call, and shared by every comparison after it, since making a collator
// for each pair of a sort would be slow.
const QCollator& TextCollator()
{
    // Spanish order of the texts users see: accents and case aside.
    static const QCollator collator = [] {
        QCollator col(QLocale(QLocale::Spanish, QLocale::Spain));
        col.setCaseSensitivity(Qt::CaseInsensitive);
        return col;
    }();
    return collator;
}

// Gives -1, 0 or 1 for sorting. It is looser than operator==: two empty values give 0 whatever
// their kind, and with caseInsensitive "ANA" and "ana" do too. Kinds without a common comparison
// follow their order in TVarType, so moving an entry of that enum changes how mixed columns sort.
int Variant::Compare(const Variant& x, const Variant& y, bool caseInsensitive)
{
    const TVarType a = x.Type(), b = y.Type();
    const bool ea = x.IsEmpty(), eb = y.IsEmpty();
    // Empty values come before all others.
    if (ea || eb) return ea == eb ? 0 : (ea ? -1 : 1);
    if (IsNumeric(a) && IsNumeric(b)) {
        if (a == TVarType::Double || b == TVarType::Double) {
            const double p = x.ToDouble(), q = y.ToDouble();
            return p < q ? -1 : (p > q ? 1 : 0);
        }
        const Money p = x.ToMoney(), q = y.ToMoney();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    if (a == TVarType::String && b == TVarType::String) {
        int c;
        if (caseInsensitive) {
            c = TextCollator().compare(x.StringView(), y.StringView());
        } else {
            // Without the collator the order is that of the character codes: "Z" comes before "a",
            // and "á" after "z".
            c = x.StringView().compare(y.StringView());
        }
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (a == TVarType::DateTime && b == TVarType::DateTime) {
        const QDateTime& p = *x.AsDateTimePtr();
        const QDateTime& q = *y.AsDateTimePtr();
        return p < q ? -1 : (p > q ? 1 : 0);
    }
    if (a == TVarType::Blob && b == TVarType::Blob) {
        const int c = x.AsBlobPtr()->compare(*y.AsBlobPtr());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    // Mixed kinds: order by kind, so that sorting is total.
    return static_cast<int>(a) < static_cast<int>(b) ? -1 : 1;
}

// Moves the list into the new value, so its elements are not copied again here.
Variant VarArrayOf(VariantList values)
{
    return Variant(std::move(values));
}
