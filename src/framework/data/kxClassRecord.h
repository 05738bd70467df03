// The layout of one line of a text file (delimited, fixed width, or fixed
// width with delimiters) with typed fields: reads and writes the exchange
// files of bank statements, other accounting products, point-of-sale and PDA
// files and text imports. Text is QString here; callers convert the file's
// bytes at its edge (FromWindows1252 / ToWindows1252 of kxUtils.h).
#pragma once

#include "framework/data/kxMoney.h"

#include <QChar>
#include <QDate>
#include <QObject>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

class Variant;
class TkxRecord;
class TkxRecordFieldsCollection;

enum class TkxRecordFieldType : uint8_t { Text = 0, Integer = 1, Float = 2, Currency = 3, Date = 4, Boolean = 5 };

enum class TkxRecordLayout : uint8_t { Delimited = 0, FixedWidth = 1, FixedWidthDelimited = 2 };

// One field of a record. Value is the raw text of the field as it stands in
// the line (numbers carry the locale decimal separator).
class TkxRecordField {
public:
    // Sets the name, type, width and format (with their checks) and, when
    // defaultValue is not empty, the value through SetAsVariant.
    TkxRecordField(TkxRecordFieldsCollection* collection, const Variant& defaultValue, const QString& format,
                   uint16_t width, TkxRecordFieldType fieldType, const QString& name);

    TkxRecordFieldsCollection* Collection() const { return m_collection; }
    // Copies name, format, type, width, value (through the variant) and Data.
    void Assign(const TkxRecordField& source);
    // The field name, or the class name when it has none.
    QString GetDisplayName() const;

    const QString& FieldName() const { return m_fieldName; }
    // Stores the trimmed name; a name that is not blank and not a valid
    // identifier raises EkxBase.
    void SetFieldName(const QString& name);
    const QString& Format() const { return m_format; }
    // An empty format is ignored; text and boolean fields take none (EkxBase).
    void SetFormat(const QString& format);
    const QString& Value() const { return m_value; }
    // Keeps only the first Width characters when Width is not 0.
    void SetValue(const QString& text);

    TkxRecordFieldType FieldType = TkxRecordFieldType::Text;
    uint16_t Width = 0; // characters in fixed-width layouts; 0 = none
    // An object the owner may attach (the target database field of a text
    // import); the record never uses it.
    QObject* Data = nullptr;

    QString GetAsString() const;
    void SetAsString(const QString& text);
    int GetAsInteger() const;
    void SetAsInteger(int value);
    double GetAsFloat() const;
    void SetAsFloat(double value);
    Money GetAsCurrency() const;
    void SetAsCurrency(Money value);
    // A null date when the value does not read as a date of the format.
    QDate GetAsDate() const;
    // Formatted with Format and stored whole (not cut to Width).
    void SetAsDate(QDate value);
    bool GetAsBoolean() const;
    void SetAsBoolean(bool value);
    Variant GetAsVariant() const;
    // Null or unassigned empties the value; a value that cannot be converted
    // to the field's type leaves "0" in a field that is not text.
    void SetAsVariant(const Variant& value);

private:
    // The record's decimal character (QChar() when the field has no record).
    QChar DecimalChar() const;

    TkxRecordFieldsCollection* m_collection;
    QString m_fieldName;
    QString m_format;
    QString m_value;
};

// The fields of a record, in order; owned by the record.
class TkxRecordFieldsCollection {
public:
    explicit TkxRecordFieldsCollection(TkxRecord* owner);
    ~TkxRecordFieldsCollection();
    TkxRecordFieldsCollection(const TkxRecordFieldsCollection&) = delete;
    TkxRecordFieldsCollection& operator=(const TkxRecordFieldsCollection&) = delete;

    TkxRecord* Owner() const { return m_owner; }
    // Creates a field at the end (see TkxRecordField's constructor).
    TkxRecordField* Add(const Variant& defaultValue, const QString& format, uint16_t width,
                        TkxRecordFieldType fieldType, const QString& name);
    TkxRecordField* GetItem(int index) const;
    TkxRecordField* operator[](int index) const { return GetItem(index); }
    int Count() const { return static_cast<int>(m_items.size()); }
    void Clear();

private:
    TkxRecord* m_owner;
    std::vector<std::unique_ptr<TkxRecordField>> m_items;
};

// One line of a text file as typed fields.
class TkxRecord : public QObject {
public:
    explicit TkxRecord(QObject* owner = nullptr);
    ~TkxRecord() override;

    TkxRecordFieldsCollection& Fields() { return *m_fields; }
    const TkxRecordFieldsCollection& Fields() const { return *m_fields; }

    TkxRecordLayout Layout = TkxRecordLayout::Delimited;
    // May be longer than one character.
    QString Delimiter = QStringLiteral("\t");
    // Kept for callers; composing and parsing do not use it.
    QChar QuoteChar;
    // The decimal character that numbers use in the file's text; QChar() when
    // the file uses the locale's.
    QChar DecimalChar;

    // Appends a field; the default value may be empty.
    TkxRecordField* AddField(const QString& name, TkxRecordFieldType fieldType, const Variant& defaultValue,
                             const QString& format = QString(), uint16_t width = 0);
    // Names compare without regard to case; nullptr when missing.
    TkxRecordField* FindField(const QString& name) const;
    // A missing name raises EkxBase "<name>: Field not found in <record name>.".
    TkxRecordField* FieldByName(const QString& name) const;
    Variant GetValue(const QString& name) const;
    // Empties every field's value.
    void ClearValues();

    // The line of the current values: delimited joins every value with
    // Delimiter; fixed width writes every field of non-zero width cut or
    // padded with blanks to its width; fixed width with delimiters does the
    // same with Delimiter before every written field except the first field.
    QString GetAsText() const;
    // Fills the fields from a line: fixed width by positions; delimited and
    // fixed width with delimiters by the pieces between delimiters (piece i to
    // field i; empty pieces and fields without a piece stay empty).
    void SetAsText(const QString& line);
    // Replaces the fields with one unnamed text field per occurrence of
    // Delimiter in the sample line (a delimiter longer than one character
    // matches nothing).
    void DefineFieldsFromLine(const QString& line);

private:
    std::unique_ptr<TkxRecordFieldsCollection> m_fields;
};
