/*
 * Holds one line of a text file as a list of typed fields, each keeping its value as text. Parsing
 * clears the values, cuts the line by position or by delimiter and hands each piece to its field,
 * which converts it by type and stores it again as formatted text; composing joins or pads the
 * stored texts. The typed getters convert that text on each call, so type, format and width must
 * be settled before a value goes in. The record owns the collection, the collection owns the
 * fields, and a field reaches back through both for the file's decimal character.
 */
#include "framework/data/kxClassRecord.h"

#include "framework/data/kxClass.h"
#include "framework/data/kxClassFormat_p.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"
#include "framework/data/kxVariant.h"

namespace {

const char* const kRecordFieldClassName = "TkxRecordField";

// A name of letters, digits and "_" that does not begin with a digit.
bool IsValidIdent(const QString& name)
{
    if (name.isEmpty()) return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        // Tested by ASCII range, so accented letters are refused. The index test lets "a1" through
        // and stops "1a".
        const char16_t c = name[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0)) return false;
    }
    return true;
}

// Every occurrence of the file's decimal character written with the locale's.
QString WithLocaleDecimals(QString text, QChar decimalChar)
{
    if (!decimalChar.isNull()) text.replace(decimalChar, DecimalSeparator());
    return text;
}

} // namespace

// ---------------------------------------------------------------------------
// TkxRecordField

TkxRecordField::TkxRecordField(TkxRecordFieldsCollection* collection, const Variant& defaultValue,
                               const QString& format, uint16_t width, TkxRecordFieldType fieldType,
                               const QString& name)
    : m_collection(collection)
{
    // The order matters: SetFormat checks FieldType and names the field in its error, and the
    // default value is formatted with the format and cut to the width, so it comes last.
    SetFieldName(name);
    FieldType = fieldType;
    Width = width;
    SetFormat(format);
    if (!defaultValue.IsEmpty()) SetAsVariant(defaultValue);
}

// The value is set after type, width and format because SetAsVariant writes it anew under them.
// The format is copied directly, without SetFormat's check, so an empty source format also
// replaces the old one. The field stays in its own collection.
void TkxRecordField::Assign(const TkxRecordField& source)
{
    if (&source == this) return;
    m_fieldName = source.m_fieldName;
    m_format = source.m_format;
    FieldType = source.FieldType;
    Width = source.Width;
    SetAsVariant(source.GetAsVariant());
    Data = source.Data;
}

QString TkxRecordField::GetDisplayName() const
{
    return m_fieldName.isEmpty() ? QString::fromLatin1(kRecordFieldClassName) : m_fieldName;
}

void TkxRecordField::SetFieldName(const QString& name)
{
    // A blank name passes and leaves the field unnamed. Uniqueness is not checked here; FindField
    // settles duplicates by order.
    if (name == m_fieldName) return;
    const QString trimmed = name.trimmed();
    if (!trimmed.isEmpty() && !IsValidIdent(trimmed))
        throw EkxBase(name + QStringLiteral(": Invalid FieldName in") + QString::fromLatin1(kRecordFieldClassName) +
                      u'.');
    m_fieldName = trimmed;
}

void TkxRecordField::SetFormat(const QString& format)
{
    // Passing an empty text therefore cannot remove a format set earlier.
    if (format.isEmpty()) return;
    if (FieldType == TkxRecordFieldType::Text || FieldType == TkxRecordFieldType::Boolean)
        throw EkxBase(m_fieldName + QStringLiteral(": Format not valid for this Field in") +
                      QString::fromLatin1(kRecordFieldClassName) + u'.');
    m_format = format;
}

void TkxRecordField::SetValue(const QString& text)
{
    m_value = Width != 0 ? text.left(Width) : text;
}

// Looked up on each call, so the record's DecimalChar has to be set before a line is parsed.
QChar TkxRecordField::DecimalChar() const
{
    return m_collection && m_collection->Owner() ? m_collection->Owner()->DecimalChar : QChar();
}

QString TkxRecordField::GetAsString() const
{
    if (FieldType == TkxRecordFieldType::Float || FieldType == TkxRecordFieldType::Currency)
        return WithLocaleDecimals(m_value, DecimalChar());
    return m_value;
}

// Converts the text by type and writes it back in the field's own format. With file decimal ".",
// locale decimal "," and format "0.00", "12.5" becomes "12,5", is read as 12.5 and is stored as
// "12,50".
void TkxRecordField::SetAsString(const QString& text)
{
    // Cleared first so that a date that cannot be read leaves the field empty instead of keeping
    // the previous value.
    m_value.clear();
    switch (FieldType) {
    // Text is not trimmed, so the padding blanks of a fixed-width column stay in the value.
    case TkxRecordFieldType::Text: SetValue(text); break;
    case TkxRecordFieldType::Integer: SetAsInteger(StrToIntZero(text.trimmed())); break;
    case TkxRecordFieldType::Float: SetAsFloat(TextToFloat(WithLocaleDecimals(text, DecimalChar()))); break;
    case TkxRecordFieldType::Currency: SetAsCurrency(TextToCurr(WithLocaleDecimals(text, DecimalChar()))); break;
    case TkxRecordFieldType::Date: {
        QDate date;
        if (TextToDateFmt(text, m_format, date))
            SetValue(kxClassFormat::FormatDateTime(m_format, QDateTime(date, QTime(0, 0))));
        break;
    }
    case TkxRecordFieldType::Boolean:
        // Any non-zero number is stored as "1", so "5" reads back as "1".
        SetValue(StrToIntZero(text.trimmed()) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        break;
    default: SetValue(text.trimmed()); break;
    }
}

int TkxRecordField::GetAsInteger() const
{
    return StrToIntZero(m_value);
}

void TkxRecordField::SetAsInteger(int value)
{
    // The format applies to integers too: 42 with "0000" is stored as "0042", then cut to Width if
    // that is shorter.
    SetValue(kxClassFormat::FormatFloat(m_format, value));
}

double TkxRecordField::GetAsFloat() const
{
    return TextToFloat(m_value);
}

void TkxRecordField::SetAsFloat(double value)
{
    SetValue(kxClassFormat::FormatFloat(m_format, value));
}

Money TkxRecordField::GetAsCurrency() const
{
    return TextToCurr(m_value);
}

void TkxRecordField::SetAsCurrency(Money value)
{
    SetValue(kxClassFormat::FormatCurr(m_format, value));
}

QDate TkxRecordField::GetAsDate() const
{
    QDate date;
    // Reads with the current format, the same one the setters write with; a format changed after
    // the value was stored changes how that text is read.
    TextToDateFmt(m_value, m_format, date);
    return date;
}

void TkxRecordField::SetAsDate(QDate value)
{
    // Assigned directly, bypassing SetValue: with width 8 and format "dd/mm/yyyy" all ten
    // characters are kept, whereas the date branch of SetAsString would keep eight.
    m_value = value.isValid() ? kxClassFormat::FormatDateTime(m_format, QDateTime(value, QTime(0, 0))) : QString();
}

bool TkxRecordField::GetAsBoolean() const
{
    return GetAsInteger() != 0;
}

void TkxRecordField::SetAsBoolean(bool value)
{
    SetValue(value ? QStringLiteral("1") : QStringLiteral("0"));
}

Variant TkxRecordField::GetAsVariant() const
{
    switch (FieldType) {
    case TkxRecordFieldType::Text: return Variant(GetAsString());
    case TkxRecordFieldType::Integer: return Variant(GetAsInteger());
    case TkxRecordFieldType::Float: return Variant(GetAsFloat());
    case TkxRecordFieldType::Currency: return Variant(GetAsCurrency());
    case TkxRecordFieldType::Date: {
        const QDate date = GetAsDate();
        // An unreadable or empty date becomes Null, which SetAsVariant turns back into an empty
        // value, so Assign carries an empty date across.
        return date.isValid() ? Variant(date) : Variant::Null();
    }
    case TkxRecordFieldType::Boolean: return Variant(GetAsBoolean());
    default: return Variant(GetAsString());
    }
}

void TkxRecordField::SetAsVariant(const Variant& value)
{
    if (value.IsEmpty()) {
        m_value.clear();
        return;
    }
    try {
        switch (FieldType) {
        case TkxRecordFieldType::Integer: SetAsInteger(value.ToInt()); break;
        case TkxRecordFieldType::Float: SetAsFloat(value.ToDouble()); break;
        case TkxRecordFieldType::Currency: SetAsCurrency(value.ToMoney()); break;
        case TkxRecordFieldType::Date: SetAsDate(value.ToDateTime().date()); break;
        case TkxRecordFieldType::Boolean: SetAsBoolean(value.ToBool()); break;
        default: SetAsString(value.ToString()); break;
        }
    } catch (const EVariantError&) {
        // Written as it is, without the format: a currency field with "0.00" holds "0" here, not
        // "0,00". Other exception types pass through to the caller.
        if (FieldType != TkxRecordFieldType::Text) m_value = QStringLiteral("0");
    }
}

// ---------------------------------------------------------------------------
// TkxRecordFieldsCollection

TkxRecordFieldsCollection::TkxRecordFieldsCollection(TkxRecord* owner) : m_owner(owner) {}

TkxRecordFieldsCollection::~TkxRecordFieldsCollection() = default;

TkxRecordField* TkxRecordFieldsCollection::Add(const Variant& defaultValue, const QString& format, uint16_t width,
                                               TkxRecordFieldType fieldType, const QString& name)
{
    // The field is built before it is appended, so a refused name or format throws and leaves the
    // list unchanged. Each field has its own allocation, so returned pointers survive later
    // additions, until Clear or the end of the collection.
    m_items.push_back(std::make_unique<TkxRecordField>(this, defaultValue, format, width, fieldType, name));
    return m_items.back().get();
}

TkxRecordField* TkxRecordFieldsCollection::GetItem(int index) const
{
    // The checked access throws std::out_of_range; a negative index turns into a huge unsigned one
    // and throws as well.
    return m_items.at(static_cast<size_t>(index)).get();
}

void TkxRecordFieldsCollection::Clear()
{
    m_items.clear();
}

// ---------------------------------------------------------------------------
// TkxRecord

TkxRecord::TkxRecord(QObject* owner)
    : QObject(owner), m_fields(std::make_unique<TkxRecordFieldsCollection>(this))
{
}

TkxRecord::~TkxRecord() = default;

TkxRecordField* TkxRecord::AddField(const QString& name, TkxRecordFieldType fieldType, const Variant& defaultValue,
                                    const QString& format, uint16_t width)
{
    return m_fields->Add(defaultValue, format, width, fieldType, name);
}

// The first match in field order wins, so a later field with the same name is reachable by index
// but not by name. An empty name finds the first unnamed field.
TkxRecordField* TkxRecord::FindField(const QString& name) const
{
    for (int i = 0; i < m_fields->Count(); ++i) {
        TkxRecordField* field = m_fields->GetItem(i);
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0) return field;
    }
    return nullptr;
}

TkxRecordField* TkxRecord::FieldByName(const QString& name) const
{
    TkxRecordField* field = FindField(name);
    if (!field) throw EkxBase(name + QStringLiteral(": Field not found in ") + objectName() + u'.');
    return field;
}

Variant TkxRecord::GetValue(const QString& name) const
{
    return FieldByName(name)->GetAsVariant();
}

void TkxRecord::ClearValues()
{
    // Goes through SetValue, not SetAsString, so number fields become empty rather than a
    // formatted zero. Default values are not restored.
    for (int i = 0; i < m_fields->Count(); ++i) m_fields->GetItem(i)->SetValue(QString());
}

QString TkxRecord::GetAsText() const
{
    QString line;
    const int count = m_fields->Count();
    if (Layout == TkxRecordLayout::Delimited) {
        // Width 0 does not drop a field here, unlike in the fixed-width layouts below; a set width
        // has normally been applied already by SetValue.
        for (int i = 0; i < count; ++i) {
            if (i > 0) line += Delimiter;
            line += m_fields->GetItem(i)->Value();
        }
        return line;
    }
    for (int i = 0; i < count; ++i) {
        const TkxRecordField* field = m_fields->GetItem(i);
        if (field->Width == 0) continue;
        if (Layout == TkxRecordLayout::FixedWidthDelimited && i > 0) line += Delimiter;
        // Padded to the full width whatever the number of blanks, so that the
        // fields after a long one keep their positions.
        line += PadRight(field->Width, field->Value());
    }
    return line;
}

void TkxRecord::SetAsText(const QString& line)
{
    // Cleared before anything else, so values of the previous line, or defaults, do not survive in
    // fields that this line does not reach.
    ClearValues();
    if (line.isEmpty()) return;
    const int count = m_fields->Count();
    if (Layout == TkxRecordLayout::FixedWidth) {
        qsizetype position = 0;
        for (int i = 0; i < count; ++i) {
            TkxRecordField* field = m_fields->GetItem(i);
            if (field->Width == 0) continue;
            // Past the end of a short line mid() gives an empty text, which is still converted,
            // while the delimited path below skips empty pieces. With widths 3, 0 and 5 the slices
            // start at 0 and 3, and the middle field stays empty.
            field->SetAsString(line.mid(position, field->Width));
            position += field->Width;
        }
        return;
    }
    // An empty delimiter would make split() cut between characters, so the whole line goes to the
    // first field instead. Empty parts are kept to hold pieces and fields in step: "a;;b" fills
    // fields 0 and 2.
    const QStringList pieces = Delimiter.isEmpty() ? QStringList{line} : line.split(Delimiter, Qt::KeepEmptyParts);
    for (int i = 0; i < count && i < pieces.size(); ++i)
        if (!pieces[i].isEmpty()) m_fields->GetItem(i)->SetAsString(pieces[i]);
}

void TkxRecord::DefineFieldsFromLine(const QString& line)
{
    // Runs before the delimiter check, so a delimiter that is not exactly one character leaves the
    // record without fields. Field pointers obtained earlier are no longer valid.
    m_fields->Clear();
    if (Delimiter.size() != 1) return;
    // Delimiters are counted, not pieces: "a;b;c;" gives three fields.
    const qsizetype count = line.count(Delimiter.front());
    for (qsizetype i = 0; i < count; ++i) m_fields->Add(Variant(), QString(), 0, TkxRecordFieldType::Text, QString());
}
