/*
 * Keeps a set of records in memory, with a cursor, an edit buffer and typed fields that read and
 * write whichever row is active. An edit or insert works on m_edit; Post hands the values to
 * InternalPost, where a derived dataset does the real write, and then stores them among the
 * records. Fields find their value by an index that BindFields gives at Open, so the field list
 * has to be complete before opening. Navigation first settles a pending edit, and listeners hear
 * of changes through Notify unless controls are disabled.
 */
#include "framework/data/kxDataSet.h"

#include "framework/data/kxExceptions.h"

#include <QCollator>
#include <QVarLengthArray>

#include <algorithm>
#include <numeric>

// ---------------------------------------------------------------- TField

TField::TField(QObject* owner, TFieldType type) : QObject(owner), m_type(type) {}

// The version goes up so that the next FieldIndex call rebuilds its tables and empties the name
// hits; both hold bare pointers to fields and would otherwise hand out this one after its death.
TField::~TField()
{
    if (m_dataSet) {
        m_dataSet->m_fields.removeOne(this);
        ++m_dataSet->m_fieldsVersion;
    }
}

void TField::SetFieldName(const QString& name)
{
    m_fieldName = name;
    if (m_dataSet) ++m_dataSet->m_fieldsVersion;
}

void TField::SetFieldKind(TFieldKind kind)
{
    m_kind = kind;
    if (m_dataSet) ++m_dataSet->m_fieldsVersion;
}

int TField::DisplayWidth() const
{
    // A negative width stands for one not set and gives 10.
    return m_displayWidth >= 0 ? m_displayWidth : 10;
}

// Moves the field from its old dataset to the new one; null just detaches it. The target must be
// closed because rows are sized and fields indexed at Open, so a field joining later would have no
// place in them.
void TField::SetDataSet(TDataSet* dataSet)
{
    if (m_dataSet == dataSet) return;
    if (dataSet && dataSet->Active())
        throw EDatabaseError(QStringLiteral("No se puede hacer esta operación con los datos abiertos."));
    if (m_dataSet) {
        m_dataSet->m_fields.removeOne(this);
        ++m_dataSet->m_fieldsVersion;
    }
    m_dataSet = dataSet;
    if (dataSet) {
        dataSet->m_fields.append(this);
        ++dataSet->m_fieldsVersion;
    }
}

// Reads from the row that ActiveValues gives. A field without dataset, index or slot in the row
// reads as one shared Null, so the reference is valid in those cases too; it points into the row
// and must not be kept past a move or a post.
const Variant& TField::ValueRef() const
{
    static const Variant null = Variant::Null();
    if (!m_dataSet || m_index < 0) return null;
    // FieldChanged just marks the calculated values as stale; the handler runs here, when one of
    // them is read. Plain fields skip it, as their values are already in the row.
    if (m_dataSet->m_calcStale && Calculated()) m_dataSet->RefreshStaleCalculated();
    // While the handler runs, the places it reads are noted; FieldChanged uses them later to tell
    // which changes matter to the calculated fields.
    if (m_dataSet->m_state == TDataSetState::CalcFields) m_dataSet->NoteCalculatedRead(m_index);
    const std::span<const Variant> values = m_dataSet->ActiveValues();
    if (m_index >= static_cast<int>(values.size())) return null;
    const Variant& v = values[m_index];
    return v.IsUnassigned() ? null : v;
}

// The value before the edit: Original when the record carries one, otherwise the stored values,
// which an edit leaves alone until the post. An insert has no current record and gives Null.
Variant TField::OldValue() const
{
    if (!m_dataSet || m_index < 0) return Variant::Null();
    const TRecord* rec = m_dataSet->CurrentRecord();
    if (!rec) return Variant::Null();
    const TRowValues& src = rec->Original.empty() ? rec->Values : rec->Original;
    return m_index < static_cast<int>(src.size()) ? src[m_index] : Variant::Null();
}

bool TField::IsNull() const
{
    return ValueRef().IsEmpty();
}

// State and rights are checked first, then the value is converted to the field's type, stored, and
// announced. During CalcFields the handlers, the change mark and the notification are skipped, so
// a calculation does not mark the record as modified.
void TField::SetValue(const Variant& value)
{
    if (!m_dataSet || !m_dataSet->Active())
        throw EDatabaseError(QStringLiteral("%1: no se puede hacer esta operación con los datos cerrados.").arg(DisplayName()));
    const TDataSetState st = m_dataSet->State();
    if (st != TDataSetState::Edit && st != TDataSetState::Insert && st != TDataSetState::CalcFields &&
        st != TDataSetState::SetKey)
        throw EDatabaseError(QStringLiteral("%1: los datos no se están modificando ni añadiendo.").arg(DisplayName()));
    if (st != TDataSetState::CalcFields && !CanModify())
        throw EDatabaseError(QStringLiteral("El campo %1 no se puede modificar.").arg(DisplayName()));
    Variant v = Normalize(value);
    const std::span<Variant> values = m_dataSet->ActiveValuesForWrite();
    if (m_index < 0 || m_index >= static_cast<int>(values.size())) return;
    // With ChangeOnNewValueOnly a rule that writes back the value the field
    // already holds sets off nothing.
    const Variant& before = values[m_index];
    // Worked out before the store, because before is a reference to the slot about to be
    // overwritten. With the option on, OnChange stays quiet for 5 over 5 or null over null.
    const bool changed =
        !ChangeOnNewValueOnly || (!(before.IsEmpty() && v.IsEmpty()) && !(before == v));
    if (OnValidate && st != TDataSetState::CalcFields) {
        // The handler sees the new value; on refusal the old one comes back.
        Variant old = values[m_index];
        values[m_index] = v;
        try {
            OnValidate(this);
        } catch (...) {
            values[m_index] = old;
            throw;
        }
    } else {
        values[m_index] = std::move(v);
    }
    if (st != TDataSetState::CalcFields) {
        if (OnChange && changed) OnChange(this);
        m_dataSet->FieldChanged(this);
    }
}

// A calculated field takes values just while the calculation runs; the others follow the dataset's
// own answer once their read-only flag is off.
bool TField::CanModify() const
{
    if (m_readOnly) return false;
    if (!m_dataSet) return false;
    if (Calculated()) return m_dataSet->State() == TDataSetState::CalcFields;
    return m_dataSet->CanModify();
}

QString TField::AsString() const
{
    return ValueRef().ToString();
}

void TField::SetAsString(const QString& text)
{
    // Clearing the text of a number, date or flag means no value, so it becomes Null before
    // Normalize sees it. Text and memo fields pass the empty text on.
    if (text.isEmpty() && m_type != TFieldType::String && m_type != TFieldType::Memo) {
        SetValue(Variant::Null());
        return;
    }
    SetValue(Variant(text));
}

void TField::FocusControl()
{
    if (m_dataSet) m_dataSet->Notify(TDataChange::FocusControl, this);
}

void TField::SetText(const QString& text)
{
    if (OnSetText) OnSetText(this, text);
    else SetAsString(text);
}

QString TField::GetText(bool displayText) const
{
    return Value().ToString();
}

void TField::InvalidValue(const QString& text) const
{
    throw EDatabaseError(QStringLiteral("\"%1\" no es un valor válido para el campo %2.").arg(text, DisplayName()));
}

// The base class stores what it is given; typed classes override this to convert to their own type
// or refuse through InvalidValue.
Variant TField::Normalize(const Variant& value) const
{
    return value;
}

// ---------------------------------------------------------- field classes

int TStringField::DisplayWidth() const
{
    // A text field without a width of its own is as wide as its size; size 0 falls back to the
    // base width.
    return DisplayWidthSet() || Size() == 0 ? TField::DisplayWidth() : Size();
}

Variant TStringField::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    if (value.Type() == TVarType::String) return value;
    return Variant(value.ToString());
}

TIntegerFieldBase::TIntegerFieldBase(QObject* owner, TFieldType type) : TField(owner, type)
{
    SetAlignment(Qt::AlignRight);
}

// Texts must be whole numbers: " 42 " gives 42, while "4,5" or "abc" is refused. Other types go
// through ToInt64, and its conversion error becomes the same message, which names the field.
Variant TIntegerFieldBase::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    if (value.Type() == TVarType::Int) return value;
    if (value.Type() == TVarType::String) {
        bool ok = false;
        const qlonglong v = value.AsStringPtr()->trimmed().toLongLong(&ok);
        if (!ok) InvalidValue(*value.AsStringPtr());
        return Variant(v);
    }
    try {
        return Variant(static_cast<long long>(value.ToInt64()));
    } catch (const EVariantError&) {
        // InvalidValue throws, so no path reaches the end without a value.
        InvalidValue(value.ToString());
    }
}

QString TIntegerFieldBase::GetText(bool displayText) const
{
    const Variant v = Value();
    return v.IsEmpty() ? QString() : QString::number(v.ToInt64());
}

TBooleanField::TBooleanField(QObject* owner) : TField(owner, TFieldType::Boolean) {}

// Accepts true, 1 and si, or false, 0 and no, in any letter case and with spaces around them;
// another text is refused. GetText writes True and False, which this reads back.
Variant TBooleanField::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    if (value.Type() == TVarType::String) {
        const QString s = value.AsStringPtr()->trimmed();
        if (s.compare(u"true", Qt::CaseInsensitive) == 0 || s == u"1" || s.compare(u"si", Qt::CaseInsensitive) == 0) return true;
        if (s.compare(u"false", Qt::CaseInsensitive) == 0 || s == u"0" || s.compare(u"no", Qt::CaseInsensitive) == 0) return false;
        InvalidValue(s);
    }
    return value.ToBool();
}

QString TBooleanField::GetText(bool) const
{
    const Variant v = Value();
    if (v.IsEmpty()) return QString();
    return v.ToBool() ? QStringLiteral("True") : QStringLiteral("False");
}

TFloatField::TFloatField(QObject* owner, TFieldType type) : TField(owner, type)
{
    SetAlignment(Qt::AlignRight);
}

namespace {

// Decimal text typed in either form ("1234,5" with the Spanish comma, or "1234.5").
bool ParseDecimalText(const QString& text, double& out)
{
    QString t = text.trimmed();
    // A comma makes the dots thousands separators: "1.234,5" becomes 1234.5. Without a comma the
    // dot is the decimal point, so "1.234" is 1.234. Two commas leave two points and the parse
    // fails.
    if (t.contains(u',')) {
        t.remove(u'.');
        t.replace(u',', u'.');
    }
    bool ok = false;
    out = t.toDouble(&ok);
    return ok;
}

} // namespace

Variant TFloatField::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    if (value.Type() == TVarType::Double) return value;
    if (value.Type() == TVarType::String) {
        double d = 0;
        if (!ParseDecimalText(*value.AsStringPtr(), d)) InvalidValue(*value.AsStringPtr());
        return d;
    }
    try {
        return value.ToDouble();
    } catch (const EVariantError&) {
        InvalidValue(value.ToString());
    }
}

QString TFloatField::GetText(bool displayText) const
{
    const Variant v = Value();
    if (v.IsEmpty()) return QString();
    // Fifteen significant digits hide binary noise: 0.1 + 0.2 shows as 0,3. There are no thousands
    // separators, so ParseDecimalText reads the text back.
    QString s = QString::number(v.ToDouble(), 'g', 15);
    return s.replace(u'.', u',');
}

TBCDField::TBCDField(QObject* owner) : TField(owner, TFieldType::BCD)
{
    SetAlignment(Qt::AlignRight);
}

Variant TBCDField::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    if (value.Type() == TVarType::Money) return value;
    if (value.Type() == TVarType::String) {
        const QString t = value.AsStringPtr()->trimmed();
        // A comma marks the typed form and goes to Money::Parse; without one the text is read as
        // SQL text, with a point for the decimals.
        std::optional<Money> m = t.contains(u',') ? Money::Parse(t) : Money::FromSqlText(t);
        if (!m) InvalidValue(t);
        return *m;
    }
    try {
        return value.ToMoney();
    } catch (const EVariantError&) {
        InvalidValue(value.ToString());
    }
}

QString TBCDField::GetText(bool displayText) const
{
    const Variant v = Value();
    if (v.IsEmpty()) return QString();
    const Money m = v.ToMoney();
    // The edit form is the SQL text with its point turned into a comma; that comma sends an amount
    // with decimals through Money::Parse when Normalize reads it back.
    if (displayText) return m.Format(2, true);
    QString s = m.ToSqlText();
    return s.replace(u'.', u',');
}

TDateTimeField::TDateTimeField(QObject* owner, TFieldType type) : TField(owner, type) {}

Variant TDateTimeField::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    QDateTime dt;
    if (value.Type() == TVarType::DateTime) dt = *value.AsDateTimePtr();
    else {
        try {
            dt = value.ToDateTime();
        } catch (const EVariantError&) {
            InvalidValue(value.ToString());
        }
    }
    // An invalid date is stored as Null, so later readers need not test for it.
    if (!dt.isValid()) return Variant::Null();
    // A Date field drops the time, so that two values of one day are equal whatever hour they came
    // with.
    if (DataType() == TFieldType::Date) dt.setTime(QTime(0, 0));
    return dt;
}

namespace {

// "dd-MM-yyyy" and, with the time, " HH:mm:ss", written digit by digit: a
// list report writes the dates of every line it puts out (its drill-down
// keys too), and QDateTime::toString reads the format through the locale
// each time. Years outside 1 to 9999 go through toString.
QString FechaTexto(const QDateTime& dt, bool conHora)
{
    int anyo = 0, mes = 0, dia = 0;
    dt.date().getDate(&anyo, &mes, &dia);
    // An invalid date comes out of getDate with year 0, so it takes this way too and gives an
    // empty text.
    if (anyo < 1 || anyo > 9999)
        return dt.toString(conHora ? QStringLiteral("dd-MM-yyyy HH:mm:ss") : QStringLiteral("dd-MM-yyyy"));
    // Room for 10 characters of date and 9 of time. The year is written in two halves: 2024 gives
    // 20 and 24, and 987 gives 09 and 87, so the width stays fixed.
    char16_t c[19];
    const auto dos = [&c](int at, int n) {
        c[at] = char16_t(u'0' + n / 10);
        c[at + 1] = char16_t(u'0' + n % 10);
    };
    dos(0, dia);
    c[2] = u'-';
    dos(3, mes);
    c[5] = u'-';
    dos(6, anyo / 100);
    dos(8, anyo % 100);
    if (!conHora) return QString(reinterpret_cast<const QChar*>(c), 10);
    const QTime t = dt.time();
    c[10] = u' ';
    dos(11, t.hour());
    c[13] = u':';
    dos(14, t.minute());
    c[16] = u':';
    dos(17, t.second());
    return QString(reinterpret_cast<const QChar*>(c), 19);
}

} // namespace

QString TDateTimeField::GetText(bool) const
{
    const Variant v = Value();
    if (v.IsEmpty()) return QString();
    const QDateTime dt = v.ToDateTime();
    if (DataType() == TFieldType::Time) return dt.time().toString(QStringLiteral("HH:mm:ss"));
    // Midnight counts as no time: a DateTime of 7 March 2024 at 00:00:00 shows as 07-03-2024, and
    // at 08:30:00 as 07-03-2024 08:30:00.
    return FechaTexto(dt, DataType() != TFieldType::Date && dt.time() != QTime(0, 0));
}

Variant TBlobField::Normalize(const Variant& value) const
{
    if (value.IsEmpty()) return Variant::Null();
    return value.ToBlob();
}

QString TBlobField::GetText(bool displayText) const
{
    // Binary content is not put on screen: the display text is a fixed mark, and the edit text
    // reads the bytes as UTF-8.
    return displayText ? QStringLiteral("(BLOB)") : QString::fromUtf8(Value().ToBlob());
}

// An unknown type falls out of the switch and becomes a text field, so a field is returned in
// every case. It belongs to no dataset until SetDataSet puts it in one.
TField* CreateDefaultField(QObject* owner, TFieldType type)
{
    switch (type) {
    case TFieldType::Smallint: return new TSmallintField(owner);
    case TFieldType::Integer: return new TIntegerField(owner);
    case TFieldType::Word: return new TWordField(owner);
    case TFieldType::Largeint: return new TLargeintField(owner);
    case TFieldType::AutoInc: return new TAutoIncField(owner);
    case TFieldType::Boolean: return new TBooleanField(owner);
    case TFieldType::Float:
    case TFieldType::Currency: return new TFloatField(owner, type);
    case TFieldType::BCD: return new TBCDField(owner);
    case TFieldType::Date: return new TDateField(owner);
    case TFieldType::Time: return new TTimeField(owner);
    case TFieldType::DateTime: return new TDateTimeField(owner);
    case TFieldType::Blob: return new TBlobField(owner);
    case TFieldType::Memo: return new TMemoField(owner);
    case TFieldType::String:
    case TFieldType::Unknown: break;
    }
    return new TStringField(owner);
}

// -------------------------------------------------------------- TDataSet

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

// Runs before QObject deletes its children, so a field that dies with the dataset as its owner
// finds no dataset and leaves the dead list alone.
TDataSet::~TDataSet()
{
    // Fields owned elsewhere must not point at a dead dataset.
    for (TField* f : m_fields) f->m_dataSet = nullptr;
}

// Maps an event to its handler and calls it when one is set. Handlers may throw: a Before handler
// that does so stops the operation ahead of its effect.
void TDataSet::DoEvent(TDataSetEvent event)
{
    const std::function<void(TDataSet*)>* h = nullptr;
    switch (event) {
    case TDataSetEvent::BeforeEdit: h = &BeforeEdit; break;
    case TDataSetEvent::AfterEdit: h = &AfterEdit; break;
    case TDataSetEvent::BeforeInsert: h = &BeforeInsert; break;
    case TDataSetEvent::AfterInsert: h = &AfterInsert; break;
    case TDataSetEvent::BeforeDelete: h = &BeforeDelete; break;
    case TDataSetEvent::AfterDelete: h = &AfterDelete; break;
    case TDataSetEvent::BeforePost: h = &BeforePost; break;
    case TDataSetEvent::AfterPost: h = &AfterPost; break;
    case TDataSetEvent::BeforeCancel: h = &BeforeCancel; break;
    case TDataSetEvent::AfterCancel: h = &AfterCancel; break;
    case TDataSetEvent::CalcFields: h = &OnCalcFields; break;
    case TDataSetEvent::NewRecord: h = &OnNewRecord; break;
    case TDataSetEvent::BeforeScroll: h = &BeforeScroll; break;
    case TDataSetEvent::AfterScroll: h = &AfterScroll; break;
    case TDataSetEvent::BeforeOpen: h = &BeforeOpen; break;
    case TDataSetEvent::AfterOpen: h = &AfterOpen; break;
    }
    if (h && *h) (*h)(this);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("%1: no se puede hacer esta operación con los datos cerrados.").arg(m_name));
}

// The state turns to Browse after InternalOpen and BindFields, so a failure in either leaves the
// dataset inactive. Listeners hear of the opening when the rows are numbered, calculated and
// placed on the first record.
void TDataSet::Open()
{
    if (Active()) return;
    DoEvent(TDataSetEvent::BeforeOpen);
    m_records.clear();
    m_rowStore.Clear();
    m_texts.Clear();
    InternalOpen();
    BindFields();
    // What the calculated fields read is learnt again with the rows.
    FieldIndex();
    std::fill(m_fieldIndex.CalcReads.begin(), m_fieldIndex.CalcReads.end(), uint8_t(0));
    m_fieldIndex.CalcReadsKnown = false;
    m_state = TDataSetState::Browse;
    m_modified = false;
    m_sortText.clear();
    m_nextSeq = 0;
    // Seq remembers the order of arrival; ClearSort goes back to it after SortBy.
    for (TRecord& r : m_records) r.Seq = m_nextSeq++;
    const bool hasCalc = HasCalculatedFields();
    // Records come sized for every field from InternalOpen; only
    // calculated fields need a pass over them.
    const size_t width = static_cast<size_t>(m_fields.size());
    if (hasCalc || (!m_records.empty() && m_records.front().Values.size() != width)) {
        for (TRecord& r : m_records) {
            r.Values.resize(width);
            if (hasCalc) CalculateFields(r.Values);
        }
    }
    MoveTo(m_records.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_records.empty();
    DoEvent(TDataSetEvent::AfterOpen);
    Notify(TDataChange::Opened);
    DoEvent(TDataSetEvent::AfterScroll);
}

// A pending edit is dropped, not posted; code that wants it kept must post first, as Refresh does.
// The buffer is emptied ahead of m_texts because its texts may be shared with the rows.
void TDataSet::Close()
{
    if (!Active()) return;
    if (BeforeClose) BeforeClose(this);
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        m_edit.clear();
    }
    m_calcStale = false;
    InternalClose();
    m_records.clear();
    m_rowStore.Clear();
    m_texts.Clear();
    m_current = -1;
    m_state = TDataSetState::Inactive;
    m_eof = m_bof = true;
    if (AfterClose) AfterClose(this);
    Notify(TDataChange::Closed);
}

// Settles a pending edit, reads the rows again and returns to the same position, not the same
// record: from row 5 of 10, a reload of 3 rows leaves the cursor on the first. A sort is not
// applied again.
void TDataSet::Refresh()
{
    CheckBrowseMode();
    const int pos = m_current;
    Close();
    Open();
    if (pos >= 0 && pos < RecordCount()) MoveTo(pos);
}

void TDataSet::InternalOpen() {}

void TDataSet::InternalPost(TRecord&, bool) {}

// False makes Post calculate after the write, since InternalPost may change the row's values. A
// derived class that returns true promises that results calculated on the buffer stay right.
bool TDataSet::PostKeepsValues(bool) const
{
    return false;
}

void TDataSet::InternalDelete(TRecord&) {}

// Data field A, calculated B and data field C get places 0, 2 and 1, so the data values form one
// unbroken run at the front of the row.
void TDataSet::BindFields()
{
    // Data fields first, in their order; calculated fields after them.
    int i = 0;
    for (TField* f : m_fields)
        if (!f->Calculated()) f->SetIndex(i++);
    m_dataFieldCount = i;
    for (TField* f : m_fields)
        if (f->Calculated()) f->SetIndex(i++);
}

// Rebuilt when the version shows that the field list changed; otherwise the stored index is
// returned. A rebuild also empties the name hits, whose pointers may be to removed fields.
const TDataSet::TFieldIndex& TDataSet::FieldIndex() const
{
    if (m_fieldIndex.Version == m_fieldsVersion) return m_fieldIndex;
    TFieldIndex index;
    index.Version = m_fieldsVersion;
    index.Exact.reserve(m_fields.size());
    index.Folded.reserve(m_fields.size());
    // The places BindFields gives the fields (data fields first, then the
    // calculated ones), which follow from the list alone: the index holds
    // whether or not the dataset was opened since the list changed.
    int dataFields = 0;
    for (TField* f : m_fields) dataFields += f->Calculated() ? 0 : 1;
    int place = dataFields;
    for (TField* f : m_fields) {
        if (!f->Calculated()) continue;
        index.HasCalculated = true;
        index.Calculated.push_back(place++);
    }
    index.CalcReads.assign(static_cast<size_t>(m_fields.size()), 0);
    // Backwards, so that the first of fields of one name keeps it.
    for (auto it = m_fields.crbegin(); it != m_fields.crend(); ++it) {
        index.Exact.insert((*it)->FieldName(), *it);
        index.Folded.insert((*it)->FieldName().toLower(), *it);
    }
    m_fieldIndex = std::move(index);
    m_nameHits.fill({});
    return m_fieldIndex;
}

// Tries a cache slot picked by the address of the name's characters, then the exact name, then the
// name in lower case. Returns null when no field matches, where FieldByName throws.
TField* TDataSet::FindField(const QString& name) const
{
    // The exact spelling first, then any letter case: a record of a
    // hundred fields is searched many times a row by batch processes.
    const TFieldIndex& index = FieldIndex();
    // A multiplicative hash of the address spreads literals that lie close.
    static_assert(std::tuple_size_v<decltype(m_nameHits)> == 256);
    // The top 8 bits of the product give a slot from 0 to 255, which is why the table must have
    // 256 entries. Two names on one slot just replace each other, since a hit is checked before
    // use.
    const uint64_t spread = uint64_t(reinterpret_cast<uintptr_t>(name.constData())) * 0x9E3779B97F4A7C15ull;
    TNameHit& hit = m_nameHits[spread >> 56];
    // The same characters as last time are the same name: the hit holds a
    // reference to them, so they are neither freed nor changed in place
    // (a change copies them first), and a literal's never change.
    if (hit.Field && hit.Name.constData() == name.constData() && hit.Name.size() == name.size()) return hit.Field;
    TField* f = index.Exact.value(name);
    if (!f) f = index.Folded.value(name.toLower());
    // A miss is not kept, and neither is a null name, which has no characters of its own to be
    // known by.
    if (f && !name.isNull()) hit = {name, f};
    return f;
}

TField* TDataSet::FieldByName(const QString& name) const
{
    if (TField* f = FindField(name)) return f;
    throw EDatabaseError(QStringLiteral("%1: no existe el campo %2.").arg(m_name, name));
}

// The row being calculated comes before the edit buffer, and that before the stored record. During
// an insert the buffer answers, although m_current still points at the old record.
std::span<const Variant> TDataSet::OtherActiveValues() const
{
    static const std::vector<Variant> empty;
    if (m_state == TDataSetState::CalcFields) return m_calcValues;
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert || m_state == TDataSetState::SetKey)
        return m_edit;
    if (m_current >= 0 && m_current < RecordCount()) {
        const TRowValues& values = m_records[m_current].Values;
        return {values.data(), values.size()};
    }
    return empty;
}

// Outside a calculation, writes land in the edit buffer and not in a stored record, so Cancel has
// just to drop the buffer.
std::span<Variant> TDataSet::ActiveValuesForWrite()
{
    if (m_state == TDataSetState::CalcFields) return m_calcValues;
    return m_edit;
}

const TRecord* TDataSet::CurrentRecord() const
{
    if (m_state == TDataSetState::Insert) return nullptr;
    if (m_current >= 0 && m_current < RecordCount()) return &m_records[m_current];
    return nullptr;
}

// Counts from 1; 0 means no record, or one still being inserted.
int TDataSet::RecNo() const
{
    if (m_state == TDataSetState::Insert) return 0;
    return m_current >= 0 ? m_current + 1 : 0;
}

// A pending edit is settled before the range is checked, because a post can add a record. A number
// out of range, or the present one, moves nothing and fires no scroll event.
void TDataSet::SetRecNo(int recNo)
{
    CheckActive();
    CheckBrowseMode();
    if (recNo < 1 || recNo > RecordCount() || recNo - 1 == m_current) return;
    DoEvent(TDataSetEvent::BeforeScroll);
    MoveTo(recNo - 1);
    m_bof = m_eof = false;
    Notify(TDataChange::Scrolled);
    DoEvent(TDataSetEvent::AfterScroll);
}

void TDataSet::MoveTo(int index)
{
    m_current = index;
}

// The scroll events fire even when the cursor is already on the first record, unlike in MoveBy and
// Locate, which fire none when nothing moves.
void TDataSet::First()
{
    CheckActive();
    CheckBrowseMode();
    DoEvent(TDataSetEvent::BeforeScroll);
    MoveTo(m_records.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_records.empty();
    Notify(TDataChange::Scrolled);
    DoEvent(TDataSetEvent::AfterScroll);
}

void TDataSet::Last()
{
    CheckActive();
    CheckBrowseMode();
    DoEvent(TDataSetEvent::BeforeScroll);
    MoveTo(RecordCount() - 1);
    m_eof = true;
    m_bof = m_records.empty();
    Notify(TDataChange::Scrolled);
    DoEvent(TDataSetEvent::AfterScroll);
}

// Returns the steps really made. With 10 records and the cursor at index 7, MoveBy(5) stops at 9,
// returns 2 and sets the end mark; MoveBy(2) also reaches 9 but leaves the mark off, so a loop
// over Next sees the last record before it ends.
int TDataSet::MoveBy(int distance)
{
    CheckActive();
    CheckBrowseMode();
    if (distance == 0) return 0;
    m_bof = m_eof = false;
    const int target = std::clamp(m_current + distance, 0, std::max(0, RecordCount() - 1));
    const int moved = m_records.empty() ? 0 : target - m_current;
    if (distance > 0 && moved < distance) m_eof = true;
    if (distance < 0 && moved > distance) m_bof = true;
    if (moved != 0) {
        DoEvent(TDataSetEvent::BeforeScroll);
        MoveTo(target);
        Notify(TDataChange::Scrolled);
        DoEvent(TDataSetEvent::AfterScroll);
    }
    return moved;
}

void TDataSet::Next()
{
    MoveBy(1);
}

void TDataSet::Prior()
{
    MoveBy(-1);
}

// A state equal to the present one is not announced, though the peeked record is dropped in either
// case.
void TDataSet::SetState(TDataSetState state)
{
    m_peekRecord = -1;
    if (m_state == state) return;
    m_state = state;
    Notify(TDataChange::StateChanged);
}

void TDataSet::Edit()
{
    CheckActive();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) return;
    // With no record to edit the call becomes an insert, so the caller finds the dataset in Insert
    // state.
    if (m_records.empty()) {
        Insert();
        return;
    }
    if (m_readOnly) throw EDatabaseError(QStringLiteral("Estos datos son de solo lectura: no se pueden modificar."));
    DoEvent(TDataSetEvent::BeforeEdit);
    // Into the buffer's own room: an edit after an edit allocates nothing.
    // The texts read into the rows are shared, not copied: the buffer is
    // emptied by the post, the cancel or the close, before the rows' texts
    // are freed.
    const TRowValues& values = m_records[m_current].Values;
    TkxTextStore::AssignSharingTexts(m_edit, values.data(), values.size());
    m_modified = false;
    m_calcStale = false;
    SetState(TDataSetState::Edit);
    DoEvent(TDataSetEvent::AfterEdit);
}

void TDataSet::BeginInsert(bool append)
{
    CheckActive();
    CheckBrowseMode();
    if (m_readOnly) throw EDatabaseError(QStringLiteral("Estos datos son de solo lectura: no se pueden modificar."));
    DoEvent(TDataSetEvent::BeforeInsert);
    DoEvent(TDataSetEvent::BeforeScroll);
    // Insert takes the cursor's place and pushes that record down; Append goes after the last. In
    // an empty dataset m_current is -1, which becomes place 0. The cursor itself waits for the
    // post, so Cancel still has the old position.
    m_insertIndex = append ? RecordCount() : std::max(0, m_current);
    m_edit.assign(m_fields.size(), Variant::Null());
    m_modified = false;
    m_calcStale = false;
    m_eof = m_bof = false;
    SetState(TDataSetState::Insert);
    // Defaults of a new record: the handler writes them without marking the record as changed.
    DoEvent(TDataSetEvent::NewRecord);
    m_modified = false;
    DoEvent(TDataSetEvent::AfterInsert);
    DoEvent(TDataSetEvent::AfterScroll);
}

void TDataSet::Insert()
{
    BeginInsert(false);
}

void TDataSet::Append()
{
    BeginInsert(true);
}

// When no handler, listener, required field or calculated field could notice the difference, the
// row is built and written directly, without the edit buffer or a change of state. Otherwise it
// goes through Append, SetValue and Post.
void TDataSet::AppendValues(std::span<const Variant> values)
{
    CheckActive();
    bool plain = m_state == TDataSetState::Browse && !m_readOnly && (m_disableCount > 0 || m_listeners.empty()) &&
                 !BeforeInsert && !OnNewRecord && !AfterInsert && !BeforeScroll && !AfterScroll && !BeforePost && !AfterPost &&
                 values.size() <= static_cast<size_t>(m_fields.size()) && !HasCalculatedFields();
    for (qsizetype i = 0; plain && i < m_fields.size(); ++i) {
        const TField* f = m_fields.at(i);
        // An index equal to the position guarantees that values[i], field i and slot i of the row
        // are the same column.
        plain = !f->OnValidate && !f->OnChange && !f->Required() && !f->ReadOnly() && f->Index() == i;
    }
    if (!plain) {
        Append();
        for (size_t i = 0; i < values.size() && i < static_cast<size_t>(m_fields.size()); ++i) m_fields.at(static_cast<qsizetype>(i))->SetValue(values[i]);
        Post();
        return;
    }
    TRecord rec;
    rec.Values = TRowValues(static_cast<size_t>(m_fields.size()));
    // Missing values at the end are Null: 3 values for 5 fields fill slots 0 to 2. Normalize
    // refuses a wrong value here, before anything is written.
    for (size_t i = 0; i < rec.Values.size(); ++i)
        rec.Values[i] = i < values.size() ? m_fields.at(static_cast<qsizetype>(i))->Normalize(values[i]) : Variant::Null();
    rec.State = TRecord::Inserted;
    rec.Seq = m_nextSeq++;
    // The write comes before the row joins m_records, so a failed one leaves the rows and the
    // cursor as they were.
    InternalPost(rec, true);
    m_records.push_back(std::move(rec));
    m_current = RecordCount() - 1;
    m_records[static_cast<size_t>(m_current)].State = TRecord::Unchanged;
    m_eof = m_bof = false;
    m_peekRecord = -1;
    m_modified = false;
    m_calcStale = false;
    Notify(TDataChange::RecordChanged);
}

void TDataSet::UpdateRecord()
{
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) Notify(TDataChange::UpdateRecord);
}

// The order is fixed: controls write, BeforePost, required fields, InternalPost, then the rows in
// memory. A throw up to the write leaves the dataset in Edit or Insert with its buffer still
// there, so the user can correct and try again.
void TDataSet::Post()
{
    CheckActive();
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) return;
    // Controls write what the user typed before the record is checked.
    UpdateRecord();
    // A listener may have posted or cancelled while it wrote, and then there is nothing left to
    // post.
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) return;
    DoEvent(TDataSetEvent::BeforePost);
    // Checked after BeforePost, which may still fill in missing values. Calculated fields are
    // exempt, since nobody can enter them.
    for (TField* f : m_fields) {
        if (f->Required() && !f->Calculated() && f->IsNull())
            throw EDatabaseError(QStringLiteral("El campo %1 debe tener un valor.").arg(f->DisplayName()));
    }
    const bool inserting = m_state == TDataSetState::Insert;
    TRecord rec;
    bool calculated = false;
    if (inserting) {
        rec.Values = m_edit;
        rec.State = TRecord::Inserted;
        rec.Seq = m_nextSeq++;
        InternalPost(rec, true);
        m_records.insert(m_records.begin() + m_insertIndex, std::move(rec));
        m_current = m_insertIndex;
        m_records[m_current].State = TRecord::Unchanged;
    } else {
        // The calculated fields on the buffer, should a change have left
        // them behind: when the write keeps the values, they are the stored
        // record's too.
        const bool keeps = PostKeepsValues(false);
        if (keeps) RefreshStaleCalculated();
        TRecord& target = m_records[m_current];
        // The values read are the stored record's own, lent to the write
        // (not copied) and given back should it fail; so are the buffer's.
        const bool lent = target.Original.empty();
        // Equal sizes let the write work straight on the buffer's memory. A value that
        // InternalPost puts into rec.Values then lands in m_edit and reaches the record by the
        // move below.
        const bool inPlace = lent && target.Values.size() == m_edit.size();
        if (inPlace) rec.Values = TRowValues::Lent(m_edit.data(), m_edit.size());
        else rec.Values = m_edit;
        if (lent) rec.Original = std::move(target.Values);
        else rec.Original = target.Original;
        rec.State = TRecord::Modified;
        try {
            InternalPost(rec, false);
        } catch (...) {
            // rec.Values does not own the buffer's memory, so it must let go of it before rec is
            // destroyed. The stored values then return to the record.
            if (inPlace) rec.Values.Forget();
            if (lent) target.Values = std::move(rec.Original);
            throw;
        }
        if (inPlace) {
            // The record's room takes the buffer's values.
            rec.Values.Forget();
            target.Values = std::move(rec.Original);
            std::move(m_edit.begin(), m_edit.end(), target.Values.begin());
        } else {
            target.Values = std::move(rec.Values);
        }
        target.Original.clear();
        target.State = TRecord::Unchanged;
        calculated = keeps;
    }
    // The stored record's calculated fields, once per post.
    m_calcStale = false;
    if (!calculated && HasCalculatedFields()) CalculateFields(m_records[m_current].Values);
    m_edit.clear();
    m_modified = false;
    SetState(TDataSetState::Browse);
    Notify(TDataChange::RecordChanged);
    DoEvent(TDataSetEvent::AfterPost);
}

// The edit did not touch the stored record, so nothing has to be put back: emptying the buffer is
// enough. Outside an edit or insert the call does nothing.
void TDataSet::Cancel()
{
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) return;
    DoEvent(TDataSetEvent::BeforeCancel);
    const bool inserting = m_state == TDataSetState::Insert;
    m_edit.clear();
    m_modified = false;
    m_calcStale = false;
    SetState(TDataSetState::Browse);
    if (inserting) {
        if (m_current >= RecordCount()) m_current = RecordCount() - 1;
        m_eof = m_bof = m_records.empty();
    }
    Notify(TDataChange::DataSetChanged);
    DoEvent(TDataSetEvent::AfterCancel);
}

// A record not yet posted is just cancelled, and a pending edit is dropped before its row goes.
// InternalDelete runs ahead of the erase, so a refused delete keeps the record.
void TDataSet::Delete()
{
    CheckActive();
    if (m_state == TDataSetState::Insert) {
        Cancel();
        return;
    }
    if (m_records.empty()) throw EDatabaseError(QStringLiteral("No se puede hacer esta operación: no hay ningún registro."));
    if (m_readOnly) throw EDatabaseError(QStringLiteral("Estos datos son de solo lectura: no se pueden modificar."));
    if (m_state == TDataSetState::Edit) Cancel();
    DoEvent(TDataSetEvent::BeforeDelete);
    DoEvent(TDataSetEvent::BeforeScroll);
    InternalDelete(m_records[m_current]);
    m_records.erase(m_records.begin() + m_current);
    // The next record slides into the place. After the last one the cursor steps back: deleting
    // index 4 of 5 leaves it at 3, and deleting the sole record leaves -1.
    if (m_current >= RecordCount()) m_current = RecordCount() - 1;
    m_eof = m_records.empty();
    m_bof = m_records.empty();
    Notify(TDataChange::DataSetChanged);
    DoEvent(TDataSetEvent::AfterDelete);
    DoEvent(TDataSetEvent::AfterScroll);
}

// Navigation, searching and sorting call this first. An insert is posted even if untouched; an
// edit without changes is cancelled, which saves a write. A post that fails throws and so stops
// the move.
void TDataSet::CheckBrowseMode()
{
    UpdateRecord();
    if (m_state == TDataSetState::Edit || m_state == TDataSetState::Insert) {
        if (m_modified || m_state == TDataSetState::Insert) Post();
        else Cancel();
    }
}

void TDataSet::FieldChanged(TField* field)
{
    m_modified = true;
    // Computed when one of them is read (or at the post), not at every
    // change: a process that sets ten fields pays for one calculation; and
    // only after a change of a field they were computed from.
    if (!field->Calculated() && HasCalculatedFields()) {
        const TFieldIndex& index = FieldIndex();
        const auto at = static_cast<size_t>(field->Index());
        // If the handler reads just fields 0 and 3, a change to field 1 leaves the calculated
        // values valid. Until a calculation has run, or with a place outside the table, the change
        // counts as one that matters.
        if (!index.CalcReadsKnown || at >= index.CalcReads.size() || index.CalcReads[at]) m_calcStale = true;
    }
    Notify(TDataChange::FieldChanged, field);
}

void TDataSet::RefreshStaleCalculated()
{
    if (!m_calcStale) return;
    if (m_state != TDataSetState::Edit && m_state != TDataSetState::Insert) {
        m_calcStale = false;
        return;
    }
    // Cleared before the handler runs: it may read calculated fields, and ValueRef would otherwise
    // come back here without end. A throw sets the mark again, so the next read retries.
    m_calcStale = false;
    try {
        CalculateFields(m_edit);
    } catch (...) {
        m_calcStale = true;
        throw;
    }
}

void TDataSet::CalculateFields(std::span<Variant> values)
{
    if (!OnCalcFields && m_fields.isEmpty()) return;
    // The handler reads and writes the record in place, as the active one.
    for (int i : FieldIndex().Calculated)
        if (static_cast<size_t>(i) < values.size()) values[static_cast<size_t>(i)] = Variant::Null();
    // State and row are saved because a calculation may start in the middle of an edit. m_state is
    // set directly and not by SetState, so listeners do not hear of it.
    const TDataSetState saved = m_state;
    const std::span<Variant> outer = m_calcValues;
    m_calcValues = values;
    m_state = TDataSetState::CalcFields;
    try {
        DoEvent(TDataSetEvent::CalcFields);
    } catch (...) {
        m_state = saved;
        m_calcValues = outer;
        throw;
    }
    m_state = saved;
    m_calcValues = outer;
    // Set after a complete run; one that throws does not count as knowing what the handler reads.
    // It holds until Open or a changed field list clears it.
    m_fieldIndex.CalcReadsKnown = true;
}

// Searches from the first record and stops at the first match; without one the cursor stays. A
// single key takes a plain value or the first of an array; several, as in "A;B", take a list,
// where missing values count as Null.
bool TDataSet::Locate(const QString& keyFields, const Variant& keyValues, int options)
{
    CheckActive();
    CheckBrowseMode();
    const QStringList names = keyFields.split(u';', Qt::SkipEmptyParts);
    if (names.isEmpty()) return false;
    std::vector<int> idx;
    for (const QString& n : names) idx.push_back(FieldByName(n.trimmed())->Index());
    const VariantList values = names.size() == 1 ? VariantList{keyValues.IsArray() ? keyValues.ToArray().value(0) : keyValues}
                                                 : keyValues.Elements();
    const bool ci = options & loCaseInsensitive;
    const bool partial = options & loPartialKey;
    for (int r = 0; r < RecordCount(); ++r) {
        const TRowValues& row = m_records[r].Values;
        bool match = true;
        for (size_t k = 0; k < idx.size() && match; ++k) {
            const Variant want = k < static_cast<size_t>(values.size()) ? values[k] : Variant::Null();
            const Variant& have = row[idx[k]];
            // Two texts follow the options; null matches null alone; a text against another type
            // is compared as text, so "7" finds the number 7; the rest compare by value.
            // loPartialKey has effect just between two texts.
            if (have.Type() == TVarType::String && want.Type() == TVarType::String) {
                const QStringView h = have.StringView();
                const QStringView w = want.StringView();
                const Qt::CaseSensitivity cs = ci ? Qt::CaseInsensitive : Qt::CaseSensitive;
                match = partial ? h.startsWith(w, cs) : h.compare(w, cs) == 0;
            } else if (have.IsEmpty() || want.IsEmpty()) {
                match = have.IsEmpty() && want.IsEmpty();
            } else if (have.Type() == TVarType::String || want.Type() == TVarType::String) {
                match = have.ToString() == want.ToString();
            } else {
                match = Variant::Compare(have, want) == 0;
            }
        }
        if (match) {
            if (r != m_current) {
                DoEvent(TDataSetEvent::BeforeScroll);
                MoveTo(r);
                Notify(TDataChange::Scrolled);
                DoEvent(TDataSetEvent::AfterScroll);
            }
            m_bof = m_eof = false;
            return true;
        }
    }
    return false;
}

// Takes a list such as "Name;Date DESC": earlier keys weigh more, and records equal in all keys
// keep their order. An unknown field throws before any record is moved.
void TDataSet::SortBy(const QString& order)
{
    CheckActive();
    CheckBrowseMode();
    std::vector<std::pair<int, bool>> keys; // index, descending
    for (const QString& part : order.split(u';', Qt::SkipEmptyParts)) {
        QStringList words = part.simplified().split(u' ');
        const bool desc = words.size() > 1 && words.last().compare(u"DESC", Qt::CaseInsensitive) == 0;
        keys.emplace_back(FieldByName(words.first())->Index(), desc);
    }
    if (keys.empty()) return;
    // Texts are compared by their collation keys, made once per record and
    // column: collating both texts again at every comparison cost most of a
    // sort. Other values compare as Variant::Compare does.
    const size_t count = m_records.size();
    struct TextKeys {
        std::vector<QCollatorSortKey> Keys;
        std::vector<int32_t> Of; // the key of each record, -1 when its value is no text
    };
    std::vector<TextKeys> texts(keys.size());
    const QCollator& collator = TextCollator();
    for (size_t k = 0; k < keys.size(); ++k) {
        TextKeys& t = texts[k];
        t.Of.assign(count, -1);
        for (size_t r = 0; r < count; ++r) {
            const Variant& v = m_records[r].Values[static_cast<size_t>(keys[k].first)];
            if (v.Type() != TVarType::String) continue;
            if (t.Keys.empty()) t.Keys.reserve(count);
            // Keys has no gaps: with texts in records 0 and 2 and a null in 1, Of holds 0, -1 and
            // 1.
            t.Of[r] = static_cast<int32_t>(t.Keys.size());
            t.Keys.push_back(collator.sortKey(v.StringView().toString()));
        }
    }
    std::vector<uint32_t> sequence(count);
    std::iota(sequence.begin(), sequence.end(), 0u);
    // Sorts record numbers and not the records, which the comparison needs in place; they are
    // moved once, at the end.
    std::stable_sort(sequence.begin(), sequence.end(), [&](uint32_t a, uint32_t b) {
        for (size_t k = 0; k < keys.size(); ++k) {
            const auto [i, desc] = keys[k];
            const TextKeys& t = texts[k];
            const int32_t ka = t.Of.empty() ? -1 : t.Of[a];
            const int32_t kb = t.Of.empty() ? -1 : t.Of[b];
            int c;
            if (ka >= 0 && kb >= 0) c = t.Keys[static_cast<size_t>(ka)].compare(t.Keys[static_cast<size_t>(kb)]);
            else c = Variant::Compare(m_records[a].Values[static_cast<size_t>(i)], m_records[b].Values[static_cast<size_t>(i)], true);
            if (c != 0) return desc ? c > 0 : c < 0;
        }
        return false;
    });
    std::vector<TRecord> sorted;
    sorted.reserve(count);
    for (uint32_t r : sequence) sorted.push_back(std::move(m_records[r]));
    m_records = std::move(sorted);
    m_sortText = order;
    MoveTo(m_records.empty() ? -1 : 0);
    m_bof = true;
    m_eof = m_records.empty();
    Notify(TDataChange::DataSetChanged);
}

void TDataSet::ClearSort()
{
    if (!Active() || m_sortText.isEmpty()) return;
    CheckBrowseMode();
    // Seq gives back the order of reading, with records added later after it, since their numbers
    // are higher.
    std::sort(m_records.begin(), m_records.end(), [](const TRecord& a, const TRecord& b) { return a.Seq < b.Seq; });
    m_sortText.clear();
    MoveTo(m_records.empty() ? -1 : RecordCount() - 1);
    Notify(TDataChange::DataSetChanged);
}

// Calls nest. ControlsDisabled goes out before the count rises, because Notify holds changes back
// from then on.
void TDataSet::DisableControls()
{
    if (m_disableCount == 0) Notify(TDataChange::ControlsDisabled);
    ++m_disableCount;
}

// The last of the nested calls wakes the listeners; an extra call is ignored. However many changes
// came meanwhile, they end in one DataSetChanged.
void TDataSet::EnableControls()
{
    if (m_disableCount == 0 || --m_disableCount > 0) return;
    Notify(TDataChange::ControlsEnabled);
    if (m_pendingChange) {
        m_pendingChange = false;
        Notify(TDataChange::DataSetChanged);
    }
}

// Identifiers grow and are not reused, so removing the same one twice cannot take away another
// listener.
int TDataSet::AddListener(Listener listener)
{
    const int id = m_nextListener++;
    m_listeners.emplace_back(id, std::move(listener));
    return id;
}

void TDataSet::RemoveListener(int id)
{
    std::erase_if(m_listeners, [id](const auto& p) { return p.first == id; });
}

void TDataSet::Notify(TDataChange change, TField* field)
{
    if (m_disableCount > 0) {
        // Requests to the controls are not changes to show later.
        if (change != TDataChange::UpdateRecord && change != TDataChange::FocusControl) m_pendingChange = true;
        return;
    }
    if (m_listeners.empty()) return;
    // A listener may remove itself: they are called from a copy, kept on
    // the stack for the few a dataset usually has.
    const QVarLengthArray<std::pair<int, Listener>, 4> listeners(m_listeners.begin(), m_listeners.end());
    // A listener removed during the round still gets this change from the copy; one added waits
    // for the next.
    for (const auto& [id, l] : listeners) l(change, field);
}

// --- record values ------------------------------------------------------------

const Variant& TRowValues::at(size_t i) const
{
    if (i >= m_size) throw std::out_of_range("TRowValues::at");
    return m_data[i];
}

// Overwrites m_data without freeing it, so the object must hold nothing when this is called. A
// count of 0 allocates nothing.
void TRowValues::Allocate(size_t count)
{
    m_data = count ? new Variant[count] : nullptr;
    m_size = static_cast<uint32_t>(count);
    m_stored = false;
}

void TRowValues::CopyFrom(const Variant* values, size_t count)
{
    Allocate(count);
    std::copy(values, values + count, m_data);
}

void TRowValues::Assign(const Variant* values, size_t count)
{
    if (count == m_size) {
        // In place, in the store or on the heap.
        std::copy(values, values + count, m_data);
        return;
    }
    // The copy is complete before the old values go, so running out of memory leaves the row as it
    // was, and the source may even be part of this row.
    TRowValues copy;
    copy.CopyFrom(values, count);
    Release();
    Steal(copy);
}

// Shrinks as well as grows: from 5 to 3 the first three values stay. A row that lived in the store
// moves to the heap.
void TRowValues::resize(size_t count)
{
    if (count == m_size) return;
    TRowValues bigger(count);
    std::move(m_data, m_data + std::min<size_t>(count, m_size), bigger.m_data);
    Release();
    Steal(bigger);
}

void TRowValues::assign(size_t count, const Variant& value)
{
    // Filled before the release, because value may be an element of this same row.
    TRowValues values(count);
    std::fill(values.begin(), values.end(), value);
    Release();
    Steal(values);
}

// A row of the store ends its Variants but leaves the memory to TRowStore; a heap row frees both.
// The reset lets a second call find nothing to free.
void TRowValues::Release() noexcept
{
    if (m_stored) std::destroy_n(m_data, m_size); // the store keeps the memory
    else delete[] m_data;
    m_data = nullptr;
    m_size = 0;
    m_stored = false;
}

namespace {
// Blocks grow from one small enough for a one-row query to the pool's block.
constexpr size_t kFirstRowBlockValues = 64;
constexpr size_t kRowBlockValues = kxBlockPool::kBlockBytes / sizeof(Variant);
} // namespace

// Cuts rows one after another from blocks that double, each at least as wide as the row asked for.
// For rows of 50 values, the first block of 64 leaves 14, too few for another, so the next row
// comes from a block of 128 if the pool's limit allows; the 14 stay unused.
TRowValues TRowStore::Row(size_t count)
{
    if (count == 0) return {};
    if (count > m_left) {
        const size_t size = std::max(count, m_blocks.empty() ? kFirstRowBlockValues : std::min(m_blockSize * 2, kRowBlockValues));
        m_blocks.emplace_back(size * sizeof(Variant));
        m_blockSize = size;
        m_free = static_cast<Variant*>(m_blocks.back().Data());
        m_left = size;
    }
    Variant* row = m_free;
    // The block is raw memory, so the Variants are constructed here; TRowValues::Release destroys
    // them.
    std::uninitialized_default_construct_n(row, count);
    m_free += count;
    m_left -= count;
    return TRowValues::InStore(row, count);
}

// The rows must be gone first, as in Open and Close: no Variant is destroyed here, and memory
// handed out before will be handed out again.
void TRowStore::Clear()
{
    // The first block stays for the next rows: a query read again and again
    // for one row allocates nothing.
    if (m_blocks.size() > 1) m_blocks.resize(1);
    m_free = m_blocks.empty() ? nullptr : static_cast<Variant*>(m_blocks.front().Data());
    m_blockSize = m_blocks.empty() ? 0 : m_blocks.front().Bytes() / sizeof(Variant);
    m_left = m_blockSize;
}
