// The database layer's one value type, used wherever the original program
// used a Variant: field values, parameters, key values, lookup results.
#pragma once

#include "framework/data/kxMoney.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <cstdint>
#include <memory>
#include <variant>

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

class Variant {
public:
    struct NullTag {
        bool operator==(const NullTag&) const = default;
    };

    Variant() = default;
    Variant(NullTag) : m_v(NullTag{}) {}
    Variant(bool b) : m_v(b) {}
    Variant(int i) : m_v(int64_t(i)) {}
    Variant(unsigned i) : m_v(int64_t(i)) {}
    Variant(long i) : m_v(int64_t(i)) {}
    Variant(long long i) : m_v(int64_t(i)) {}
    Variant(double d) : m_v(d) {}
    Variant(Money m) : m_v(m) {}
    Variant(const QString& s) : m_v(s) {}
    Variant(QString&& s) : m_v(std::move(s)) {}
    Variant(const char* s) : m_v(QString::fromUtf8(s)) {}
    Variant(const QDateTime& d) : m_v(d) {}
    Variant(QDate d) : m_v(QDateTime(d, QTime(0, 0))) {}
    Variant(const QByteArray& b) : m_v(b) {}
    Variant(VariantList list) : m_v(std::make_shared<const VariantList>(std::move(list))) {}

    static Variant Null() { return Variant(NullTag{}); }

    TVarType Type() const { return static_cast<TVarType>(m_v.index()); }
    bool IsUnassigned() const { return m_v.index() == 0; }
    bool IsNull() const { return m_v.index() == 1; }
    // Null or unassigned: "no value".
    bool IsEmpty() const { return m_v.index() <= 1; }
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

    // Raw access for the database drivers.
    const bool* AsBoolPtr() const { return std::get_if<bool>(&m_v); }
    const int64_t* AsIntPtr() const { return std::get_if<int64_t>(&m_v); }
    const double* AsDoublePtr() const { return std::get_if<double>(&m_v); }
    const Money* AsMoneyPtr() const { return std::get_if<Money>(&m_v); }
    const QString* AsStringPtr() const { return std::get_if<QString>(&m_v); }
    const QDateTime* AsDateTimePtr() const { return std::get_if<QDateTime>(&m_v); }
    const QByteArray* AsBlobPtr() const { return std::get_if<QByteArray>(&m_v); }

    // Name of the type as conversion errors show it ("String", "Integer" ...).
    static const char* TypeName(TVarType t);

private:
    std::variant<std::monostate, NullTag, bool, int64_t, double, Money, QString, QDateTime, QByteArray,
                 std::shared_ptr<const VariantList>>
        m_v;
};

// Shorthands used throughout.
inline Variant Unassigned() { return Variant(); }
inline Variant Null() { return Variant::Null(); }
// A variant array from values (keys of several fields).
Variant VarArrayOf(VariantList values);
