// The database layer's one value type, used wherever the original program
// used a Variant: field values, parameters, key values, lookup results.
#pragma once

#include "framework/data/kxBlockPool.h"
#include "framework/data/kxMoney.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <utility>
#include <vector>

enum class TVarType : uint8_t {
    Unassigned, // no value at all (Variant's "unassigned")
    Null,       // SQL NULL
    Bool,
    Int,        // 64-bit integer
    Double,
    Money,
    String,
    DateTime,
    Blob,
    Array,      // a list of values (composite keys)
};

class Variant;
using VariantList = QList<Variant>;
class TkxTextStore;
class QCollator;

// The order of texts that Variant::Compare gives when case-insensitive
// (Spanish, accents and case aside).
const QCollator& TextCollator();

class Variant {
public:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };

    Variant() noexcept { m_int = 0; }
    Variant(NullTag) noexcept : Variant() { m_type = TVarType::Null; }
    Variant(bool b) noexcept : Variant() { m_type = TVarType::Bool; m_bool = b; }
    Variant(int i) noexcept { SetInt(i); }
    Variant(unsigned i) noexcept { SetInt(i); }
    Variant(long i) noexcept { SetInt(i); }
    Variant(long long i) noexcept { SetInt(i); }
    Variant(double d) noexcept { m_type = TVarType::Double; m_double = d; }
    Variant(Money m) noexcept { m_type = TVarType::Money; m_int = m.Units(); }
    Variant(const QString& s) { SetString(s); }
    Variant(QString&& s) { TakeString(s); }
    Variant(const char* s) { SetString(QString::fromUtf8(s)); }
    Variant(const QDateTime& d) { m_type = TVarType::DateTime; new (m_dateTime) QDateTime(d); }
    Variant(QDate d) : Variant(QDateTime(d, QTime(0, 0))) {}
    Variant(const QByteArray& b) { m_type = TVarType::Blob; m_blob = new QByteArray(b); }
    Variant(VariantList list);

    Variant(const Variant& other) { CopyFrom(other); }
    Variant(Variant&& other) noexcept { StealFrom(other); }
    Variant& operator=(const Variant& other)
    {
        if (this != &other) {
            Variant copy(other);
            Release();
            StealFrom(copy);
        }
        return *this;
    }
    Variant& operator=(Variant&& other) noexcept
    {
        if (this != &other) {
            Release();
            StealFrom(other);
        }
        return *this;
    }
    ~Variant() { Release(); }

    static Variant Null() { return Variant(NullTag{}); }

    TVarType Type() const { return m_type; }
    bool IsUnassigned() const { return m_type == TVarType::Unassigned; }
    bool IsNull() const { return m_type == TVarType::Null; }
    // Null or unassigned: "no value".
    bool IsEmpty() const { return m_type <= TVarType::Null; }
    bool IsArray() const { return Type() == TVarType::Array; }

    // Conversions. Null and unassigned give 0, false, "" or a null date; a
    // value that cannot be converted throws EVariantError.
    bool ToBool() const;
    int64_t ToInt64() const;
    int ToInt() const { return static_cast<int>(ToInt64()); }
    double ToDouble() const;
    Money ToMoney() const;
    // Text of the value: numbers with "." as decimal point, dates as
    // "dd-mm-yyyy" (and " hh:mm:ss" when there is a time part).
    QString ToString() const;
    QDateTime ToDateTime() const;
    QByteArray ToBlob() const;
    const VariantList& ToArray() const; // empty list when not an array

    // Elements of an array, or the value itself as a one-element list.
    VariantList Elements() const;

    // Value equality across numeric types (1 == 1.0 == Money 1); texts are
    // compared exactly; null equals only null.
    bool operator==(const Variant& other) const;
    bool operator!=(const Variant& other) const { return !(*this == other); }
    // Ordering for sorting: empty first, then numbers, texts, dates.
    // With caseInsensitive, texts compare in Spanish order ignoring case.
    static int Compare(const Variant& a, const Variant& b, bool caseInsensitive = false);

    // Raw access for the database drivers: a pointer to the value when the
    // variant holds that type, null otherwise.
    const bool* AsBoolPtr() const { return m_type == TVarType::Bool ? &m_bool : nullptr; }
    const int64_t* AsIntPtr() const { return m_type == TVarType::Int ? &m_int : nullptr; }
    const double* AsDoublePtr() const { return m_type == TVarType::Double ? &m_double : nullptr; }
    const Money* AsMoneyPtr() const { return m_type == TVarType::Money ? reinterpret_cast<const Money*>(&m_int) : nullptr; }
    const QDateTime* AsDateTimePtr() const
    {
        return m_type == TVarType::DateTime ? std::launder(reinterpret_cast<const QDateTime*>(m_dateTime)) : nullptr;
    }
    const QByteArray* AsBlobPtr() const { return m_type == TVarType::Blob ? m_blob : nullptr; }
    // Texts are kept as a share of a string's characters, not as a QString
    // object: the handle holds the text as a QString for the expression
    // (sharing the characters, or a copy of those of a dataset's text
    // store). `*` gives the text by value, so that `const QString& s =
    // *v.AsStringPtr();` keeps it alive.
    class StringHandle {
    public:
        explicit operator bool() const { return m_has; }
        QString operator*() const { return m_text; }
        const QString* operator->() const { return &m_text; }

    private:
        friend class Variant;
        QString m_text;
        bool m_has = false;
    };
    StringHandle AsStringPtr() const
    {
        StringHandle h;
        if (m_type == TVarType::String) {
            h.m_text = StringValue();
            h.m_has = true;
        }
        return h;
    }
    // The characters of a text value without making a QString (empty for
    // other types).
    QStringView StringView() const
    {
        if (m_type != TVarType::String || m_strSize == 0) return {};
        return QStringView(StringChars(), qsizetype(m_strSize));
    }

    // Name of the type as conversion errors show it ("String", "Integer" ...).
    static const char* TypeName(TVarType t);

private:
    friend class TkxTextStore;
    // A value takes 16 bytes: eight of payload, the type and, for texts, the
    // length and where the characters start in the shared string block.
    // Values are the bulk of every dataset, so this decides its memory.
    void SetInt(int64_t i) noexcept
    {
        m_type = TVarType::Int;
        m_int = i;
    }
    void SetString(const QString& s);
    void TakeString(QString& s);
    QString StringValue() const;
    const char16_t* StringChars() const
    {
        return reinterpret_cast<const char16_t*>(m_str) + m_strOffset;
    }
    void CopyFrom(const Variant& other);
    void StealFrom(Variant& other) noexcept
    {
        std::memcpy(static_cast<void*>(this), static_cast<const void*>(&other), sizeof(Variant));
        other.m_type = TVarType::Unassigned;
        other.m_int = 0;
    }
    void Release() noexcept
    {
        if (m_type >= TVarType::String) ReleaseShared();
    }
    void ReleaseShared() noexcept;

    union {
        bool m_bool;
        int64_t m_int; // Int, and the units of Money
        double m_double;
        alignas(QDateTime) unsigned char m_dateTime[sizeof(QDateTime)];
        QArrayData* m_str; // the string block (null: empty text)
        QByteArray* m_blob;
        VariantList* m_list;
    };
    uint32_t m_strSize = 0;
    uint16_t m_strOffset = 0; // characters from the block's start to the text
    TVarType m_type = TVarType::Unassigned;
    // 1: a null QString; 2: the characters are in a text store (m_str
    // points at them, nothing is counted): a copy takes its own.
    uint8_t m_strFlags = 0;
};

static_assert(sizeof(Variant) == 16, "a Variant is kept in 16 bytes");
Q_DECLARE_TYPEINFO(Variant, Q_RELOCATABLE_TYPE);

// Where a dataset keeps the characters of the texts it read: large blocks
// (kxBlockPool.h), given back all together when the dataset lets its rows go. A text value made
// here points at its characters in the store, so reading a row allocates
// nothing per text; a copy of such a value takes a string of its own. Values
// made here stay with the rows of the dataset that owns the store.
class TkxTextStore {
public:
    TkxTextStore() = default;
    TkxTextStore(const TkxTextStore&) = delete;
    TkxTextStore& operator=(const TkxTextStore&) = delete;
    // A text value from UTF-8, as QString::fromUtf8 decodes it.
    Variant Text(const char* utf8, qsizetype size);
    // Frees every character: call it only once no value made here is left.
    void Clear();
    // Makes `to` a copy of `from` (in its own room), sharing the characters
    // of texts made in a text store instead of copying them, as a copy
    // would: for a buffer that holds its values no longer than that store
    // keeps them (the edit buffer of the dataset whose rows they are).
    static void AssignSharingTexts(std::vector<Variant>& to, const Variant* from, size_t count);

private:
    char16_t* Room(size_t chars, bool& shared);

    std::vector<TkxBlock> m_blocks;                                      // shared blocks
    std::vector<std::unique_ptr<char16_t[]>> m_long;                     // one long text each
    char16_t* m_free = nullptr;
    size_t m_left = 0;
    size_t m_blockSize = 0; // of the last shared block
};

// Shorthands used throughout.
inline Variant Unassigned() { return Variant(); }
inline Variant Null() { return Variant::Null(); }
// A variant array from values (keys of several fields).
Variant VarArrayOf(VariantList values);
