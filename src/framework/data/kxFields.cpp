/*
 * Adds entry and display rules to the data field classes by pairing each field with an annex that
 * holds its settings. Typed text enters through SetAsString, which applies the annex's blank,
 * option, code or date rules before the base class stores the value, and GetText turns the value
 * back into text. Integer fields whose display format starts with a bar become option fields: the
 * format lists the names and the stored number is the index of one. The annex is reached through
 * GetFieldAnnex, which relies on the mark and pointer set by TkxAnnexHolder. A separate registry
 * maps names to lookup list classes, so that a list can be created by name.
 */
#include "framework/data/kxFields.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBUtils.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxUtils.h"

#include <QHash>

namespace {

// SetIsBoolean joins these two in the order No, Si, so 0 reads as No and 1 as Si; swapping them
// would invert the meaning of stored values.
const QString kOptionNo = QStringLiteral("No");
const QString kOptionYes = QStringLiteral("Si");
const QString kMinDateMessage = QStringLiteral("Fecha Incorrecta. El valor mínimo permitido es 01-01-1753");
// Characters a code field refuses.
const QString kCodeRejectedChars = QStringLiteral("\"%&'*|");
// Edit formats set at construction: integers show 0 as an empty text;
// decimals show up to nine decimals and 0 as an empty text.
const QString kIntegerEditFormat = QStringLiteral("#");
// The GetText methods compare a field's edit format with these same constants, so a field given
// another edit format leaves the empty-for-zero path.
const QString kDecimalEditFormat = QStringLiteral("0.#########;;#");

// Capitals of the letters a to z only; every other character stays.
QChar UpperAZ(QChar c)
{
    return c >= u'a' && c <= u'z' ? QChar(c.unicode() - (u'a' - u'A')) : c;
}

// For example, "añb" becomes "AñB".
QString UpperAZ(QString text)
{
    for (QChar& c : text) c = UpperAZ(c);
    return text;
}

// Blank numeric input with NullIfBlank: clears the field and tells so.
bool ClearIfBlank(TField& field, const TkxFieldAnnex& annex, const QString& text)
{
    // False means nothing was done and the caller must go on storing the text; true means the
    // field is already cleared and the caller must return.
    if (!annex.NullIfBlank || !text.trimmed().isEmpty()) return false;
    field.Clear();
    return true;
}

// Text given to an integer-family base after the blank rule: "0" for blank.
QString IntegerInput(const QString& text)
{
    return text.trimmed().isEmpty() ? QStringLiteral("0") : text;
}

// ---- option fields (small integer, integer, word)

void AssignOptionFormat(TField& field, TkxFieldAnnex& annex, TkxOptionFieldState& state, const QString& format)
{
    // Names split from the previous format must go on every change, or an option field would keep
    // showing them. The new ones cannot be read here, because the callers store the format in the
    // base class only after this routine.
    if (annex.HasOptions()) annex.GetOptions()->clear();
    state.IsOption = false;
    if (format.startsWith(u'|')) {
        state.IsOption = true;
        state.OptionsLoaded = false;
        field.SetRejectedChars(QString());
        field.SetAlignment(Qt::AlignLeft);
    }
}

// The options, read from the display format on first use after it changed.
const QStringList& LoadedOptions(const TField& field, TkxFieldAnnex& annex, const TkxOptionFieldState& state)
{
    // Also reached from the const GetText path, which is why the loaded flag is written through a
    // const state. The returned reference points into the annex's own list, which the next format
    // change empties.
    QStringList& options = *annex.GetOptions();
    if (!state.OptionsLoaded) {
        SplitOptions(field.DisplayFormat(), options);
        state.OptionsLoaded = true;
    }
    return options;
}

QString OptionText(const TField& field, TkxFieldAnnex& annex, const TkxOptionFieldState& state)
{
    const Variant v = field.Value();
    if (v.IsEmpty()) return QString();
    const QStringList& options = LoadedOptions(field, annex, state);
    const int64_t i = v.ToInt64();
    // With "|No|Si" a stored 1 gives "Si"; a stored 2 has no name and gives an empty text rather
    // than the number.
    return i >= 0 && i < options.size() ? options[static_cast<int>(i)] : QString();
}

void SetOptionText(TField& field, TkxFieldAnnex& annex, const TkxOptionFieldState& state, const QString& text)
{
    const QStringList& options = LoadedOptions(field, annex, state);
    // Blank text selects option 0, except in a Smallint field with NullIfBlank, which becomes
    // null. Integer and Word fields get 0 whatever that flag says.
    if (text.trimmed().isEmpty()) {
        if (field.DataType() == TFieldType::Smallint && annex.NullIfBlank) field.Clear();
        else field.SetAsInteger(0);
        return;
    }
    // Matching is by the start of the name, so "s" finds "Si" in "|No|Si" and stores 1. Digits are
    // not taken as an index: "1" is searched for as a name like other text.
    const int i = FindOptionIndex(text, &options);
    if (i < 0)
        throw EDatabaseError(text + QStringLiteral(": No es una opción valida para el campo \"") + field.DisplayLabel() +
                             QStringLiteral("\". Las opciones posibles son: ") + options.join(QStringLiteral(", ")));
    field.SetAsInteger(i);
}

// Edit text of an integer-family field under the edit format "#".
bool IsZeroUnderEditFormat(const TField& field, const QString& format)
{
    // The comparison is exact, and a null value is not a zero: the callers pass it on to the base
    // class.
    if (field.EditFormat() != format) return false;
    const Variant v = field.Value();
    return !v.IsEmpty() && v.ToDouble() == 0.0;
}

// ---- dates and times

// A time typed as "h", "h:m" or "h:m:s".
QTime ParseTimeText(const QString& text)
{
    const QString t = text.trimmed();
    const QChar sep = FormatSettings().TimeSeparator;
    const QStringList parts = t.split(sep);
    // Parts left out stay 0, so with a colon as separator "9:30" gives 9, 30, 0 and "9" gives nine
    // o'clock.
    int values[3] = {0, 0, 0};
    bool ok = !t.isEmpty() && parts.size() <= 3;
    for (int i = 0; ok && i < parts.size(); ++i) values[i] = parts[i].trimmed().toInt(&ok);
    const QTime time(values[0], values[1], values[2]);
    // The number test catches empty or non-numeric parts, and isValid catches ranges, such as hour
    // 25 or minute 60.
    if (!ok || !time.isValid()) throw EConvertError(QStringLiteral("\"%1\" no es una hora válida.").arg(text));
    return time;
}

// Date input of a date-time or time field.
void SetDateText(TDateTimeField& field, const TkxFieldAnnex& annex, const QString& text)
{
    if (text.trimmed().isEmpty()) {
        field.Clear();
        return;
    }
    // Day 0 of the date scale. A time field keeps its time on this day, so that the value is a
    // full date-time.
    static const QDate zeroDate(1899, 12, 30);
    QDateTime value;
    switch (field.DataType()) {
    case TFieldType::Date: value = UserTextToDate(text); break;
    case TFieldType::Time: value = QDateTime(zeroDate, ParseTimeText(text)); break;
    default:
        // With DateOnly the time part is fixed at midnight, so values entered on the same day
        // compare equal.
        value = annex.DateOnly ? QDateTime(UserTextToDateOnly(text), QTime(0, 0)) : UserTextToDateTime(text);
        break;
    }
    // Checked before the clearing step below, so a date that is too early raises an error and
    // leaves the field's value as it was.
    if (field.DataType() != TFieldType::Time && value.isValid() && value < QDateTime(MinSQLDate, QTime(0, 0)))
        RaiseFieldError(&field, kMinDateMessage);
    // 30-12-1899 00:00 is the date 0: no date.
    if (!value.isValid() || value == QDateTime(zeroDate, QTime(0, 0))) {
        field.Clear();
        return;
    }
    field.SetAsDateTime(value);
}

} // namespace

// ------------------------------------------------------------ TkxFieldAnnex

TkxFieldAnnex::TkxFieldAnnex(QObject* owner, TField* field) : m_field(field), m_owner(owner)
{
    // A count of -1 means no rounding, which TkxFloatField::Normalize tests for. The field's type
    // is read during construction, so the field must already be built when its annex is made.
    switch (field->DataType()) {
    case TFieldType::Float:
    case TFieldType::Currency: m_decimals = -1; break;
    case TFieldType::BCD: m_decimals = CurrencyDecimals(); break;
    default: break;
    }
}

TkxFieldAnnex::~TkxFieldAnnex() = default;

QStringList* TkxFieldAnnex::GetOptions()
{
    // Created on first request, so fields without options carry no list. The annex owns it and
    // callers must not delete the pointer.
    if (!m_options) m_options = std::make_unique<QStringList>();
    return m_options.get();
}

void TkxFieldAnnex::SetIsCode(bool value)
{
    m_isCode = value;
    // Replaces whatever characters were refused before; turning the code rule off leaves none
    // refused.
    m_field->SetRejectedChars(value ? kCodeRejectedChars : QString());
}

void TkxFieldAnnex::SetDecimals(int value)
{
    // Out-of-range counts are pulled to the nearest limit: 15 becomes 12 and -5 becomes -1, which
    // turns rounding off.
    m_decimals = std::clamp(value, -1, 12);
}

void TkxFieldAnnex::SetIsBoolean(bool value)
{
    if (value == m_isBoolean) return;
    // The display format becomes "|No|Si", the form that marks an option field. An unsuitable type
    // throws before the flag is stored, so the field stays non-boolean. Turning the flag off does
    // not touch the display format.
    if (value) {
        switch (m_field->DataType()) {
        case TFieldType::Smallint:
        case TFieldType::Integer:
        case TFieldType::Word: m_field->SetDisplayFormat(JoinOptions({kOptionNo, kOptionYes})); break;
        default: throw EkxDCError(m_field->FieldName() + QStringLiteral("only type Int Fields can be Boolean"));
        }
    }
    m_isBoolean = value;
}

Variant TkxFieldAnnex::GetLookupKey() const
{
    // Prefix fields make a composite key with this field last: prefixes "A;B" on field "C" ask for
    // "A;B;C". Without a prefix, a field that shows no text gives an unassigned key, even if it
    // holds a value.
    if (!KeyPrefixFields.isEmpty())
        return GetFieldValues(m_field->DataSet(), KeyPrefixFields + u';' + m_field->FieldName());
    if (m_field->DisplayText().isEmpty()) return Variant();
    return m_field->Value();
}

void TkxFieldAnnex::DoEditButton()
{
    if (OnEditButton) OnEditButton(this);
}

void TkxFieldAnnex::DoPrepareLookup(TkxLookUpList* list)
{
    if (OnPrepareLookup) OnPrepareLookup(list);
}

// Framework fields carry the mark -1 in the design-information word.
TkxAnnexHolder::TkxAnnexHolder(TField* field) : m_holder(field), m_annex(std::make_unique<TkxFieldAnnex>(field->parent(), field))
{
    // GetFieldAnnex tests this mark before it looks at the pointer, so a field needs both to be
    // seen as a framework field.
    field->SetDesignInfo(-1);
    // Known to the field itself: the post's checks ask every field of a row
    // for its annex, which a search of the field classes made slow.
    field->SetAnnex(m_annex.get());
}

TkxAnnexHolder::~TkxAnnexHolder()
{
    // The annex is destroyed after this body runs, so the field's pointer is cleared first. The
    // field itself must still be alive here.
    m_holder->SetAnnex(nullptr);
}

// ------------------------------------------------------------ string

TkxStringField::TkxStringField(QObject* owner, TFieldType type) : TStringField(owner, type), TkxAnnexHolder(this) {}

int TkxStringField::DisplayWidth() const
{
    // The limit of 150 applies only to a default width: a default of 250 gives 150, while a width
    // set explicitly is returned as it is.
    return DisplayWidthSet() ? TStringField::DisplayWidth() : std::min(TStringField::DisplayWidth(), 150);
}

void TkxStringField::SetAsString(const QString& text)
{
    const TkxFieldAnnex& annex = *GetAnnex();
    // Tested before the other rules, so a blank text becomes null and never reaches them. Without
    // NullIfBlank it is stored as text.
    if (annex.NullIfBlank && text.trimmed().isEmpty()) {
        Clear();
        return;
    }
    QString t = text;
    // A code is trimmed and only its first letter is raised: " ab1 " becomes "Ab1". UpperCase then
    // raises the rest, giving "AB1".
    if (annex.IsCode()) {
        t = t.trimmed();
        if (!t.isEmpty()) t[0] = UpperAZ(t[0]);
    }
    if (annex.UpperCase) t = UpperAZ(t);
    TStringField::SetAsString(t);
}

// ------------------------------------------------------------ integer family

TkxSmallintField::TkxSmallintField(QObject* owner) : TSmallintField(owner), TkxAnnexHolder(this)
{
    SetEditFormat(kIntegerEditFormat);
}

int TkxSmallintField::DisplayWidth() const
{
    return DisplayWidthSet() ? TSmallintField::DisplayWidth() : (GetAnnex()->IsBoolean() ? 5 : 7);
}

void TkxSmallintField::SetDisplayFormat(const QString& format)
{
    // The option state is reset before the base stores the format; the names are split later, on
    // first use, from the stored format.
    AssignOptionFormat(*this, *GetAnnex(), m_option, format);
    TSmallintField::SetDisplayFormat(format);
}

void TkxSmallintField::SetAsString(const QString& text)
{
    // Options go first because they have their own blank rule. Otherwise a blank either clears the
    // field or is stored as 0, and the base class does not receive an empty text.
    if (m_option.IsOption) return SetOptionText(*this, *GetAnnex(), m_option, text);
    if (ClearIfBlank(*this, *GetAnnex(), text)) return;
    TSmallintField::SetAsString(IntegerInput(text));
}

QString TkxSmallintField::GetText(bool displayText) const
{
    // An option field gives its name both for display and for editing, so the edited text can be
    // read back by SetAsString. For other fields only the edit text hides a zero.
    if (m_option.IsOption) return OptionText(*this, *GetAnnex(), m_option);
    if (!displayText && IsZeroUnderEditFormat(*this, kIntegerEditFormat)) return QString();
    return TSmallintField::GetText(displayText);
}

TkxIntegerField::TkxIntegerField(QObject* owner) : TIntegerField(owner), TkxAnnexHolder(this)
{
    SetEditFormat(kIntegerEditFormat);
}

int TkxIntegerField::DisplayWidth() const
{
    return DisplayWidthSet() ? TIntegerField::DisplayWidth() : (GetAnnex()->IsBoolean() ? 5 : 7);
}

void TkxIntegerField::SetDisplayFormat(const QString& format)
{
    // As in the Smallint class, this also empties the old option names, so the call must stay even
    // when the new format is not an option list.
    AssignOptionFormat(*this, *GetAnnex(), m_option, format);
    TIntegerField::SetDisplayFormat(format);
}

void TkxIntegerField::SetAsString(const QString& text)
{
    if (m_option.IsOption) return SetOptionText(*this, *GetAnnex(), m_option, text);
    // Not reached by option fields, so NullIfBlank has an effect here only for plain numbers.
    if (ClearIfBlank(*this, *GetAnnex(), text)) return;
    TIntegerField::SetAsString(IntegerInput(text));
}

QString TkxIntegerField::GetText(bool displayText) const
{
    if (m_option.IsOption) return OptionText(*this, *GetAnnex(), m_option);
    if (!displayText && IsZeroUnderEditFormat(*this, kIntegerEditFormat)) return QString();
    return TIntegerField::GetText(displayText);
}

TkxWordField::TkxWordField(QObject* owner) : TWordField(owner), TkxAnnexHolder(this)
{
    SetEditFormat(kIntegerEditFormat);
}

int TkxWordField::DisplayWidth() const
{
    return DisplayWidthSet() ? TWordField::DisplayWidth() : (GetAnnex()->IsBoolean() ? 5 : 7);
}

void TkxWordField::SetDisplayFormat(const QString& format)
{
    AssignOptionFormat(*this, *GetAnnex(), m_option, format);
    TWordField::SetDisplayFormat(format);
}

void TkxWordField::SetAsString(const QString& text)
{
    // Same order as in the other integer classes; a change to the entry rules has to be made in
    // each of them.
    if (m_option.IsOption) return SetOptionText(*this, *GetAnnex(), m_option, text);
    if (ClearIfBlank(*this, *GetAnnex(), text)) return;
    TWordField::SetAsString(IntegerInput(text));
}

QString TkxWordField::GetText(bool displayText) const
{
    if (m_option.IsOption) return OptionText(*this, *GetAnnex(), m_option);
    if (!displayText && IsZeroUnderEditFormat(*this, kIntegerEditFormat)) return QString();
    return TWordField::GetText(displayText);
}

TkxLargeintField::TkxLargeintField(QObject* owner) : TLargeintField(owner), TkxAnnexHolder(this)
{
    SetEditFormat(kIntegerEditFormat);
}

void TkxLargeintField::SetAsString(const QString& text)
{
    // This class has no option branch: a display format that starts with a bar does not make it
    // accept option names.
    if (ClearIfBlank(*this, *GetAnnex(), text)) return;
    TLargeintField::SetAsString(IntegerInput(text));
}

QString TkxLargeintField::GetText(bool displayText) const
{
    if (!displayText && IsZeroUnderEditFormat(*this, kIntegerEditFormat)) return QString();
    return TLargeintField::GetText(displayText);
}

// ------------------------------------------------------------ float and BCD

TkxFloatField::TkxFloatField(QObject* owner, TFieldType type) : TFloatField(owner, type), TkxAnnexHolder(this)
{
    SetEditFormat(kDecimalEditFormat);
}

void TkxFloatField::SetAsString(const QString& text)
{
    if (ClearIfBlank(*this, *GetAnnex(), text)) return;
    // Without NullIfBlank a blank is stored as 0 directly, so the base class is not asked to
    // convert an empty text.
    if (text.trimmed().isEmpty()) SetAsFloat(0.0);
    else TFloatField::SetAsString(text);
}

bool TkxFloatField::CanModify() const
{
    // For calculated and other non-data fields the annex alone decides; the base class is asked
    // only about data fields.
    if (FieldKind() != TFieldKind::Data) return GetAnnex()->EditableCalculated;
    return TFloatField::CanModify();
}

Variant TkxFloatField::Normalize(const Variant& value) const
{
    Variant v = TFloatField::Normalize(value);
    const int decimals = GetAnnex()->Decimals();
    // Rounding comes after the base's own conversion and only for a Double. Null values, and
    // fields with Decimals at -1, keep the base's result.
    if (decimals >= 0 && v.Type() == TVarType::Double) return CleanFloat(decimals, *v.AsDoublePtr());
    return v;
}

QString TkxFloatField::GetText(bool displayText) const
{
    if (displayText || EditFormat() != kDecimalEditFormat) return TFloatField::GetText(displayText);
    const Variant v = Value();
    // Null and exact zero both edit as an empty text. Any other edit format was left to the base
    // class above.
    if (v.IsEmpty() || v.ToDouble() == 0.0) return QString();
    // At most nine decimals, without trailing zeros.
    QString s = QString::number(v.ToDouble(), 'f', 9);
    while (s.endsWith(u'0')) s.chop(1);
    // 12.5 is written "12.500000000" and cut to "12.5"; 100 is cut to "100." and loses the point
    // here. The point stops the loop above, so zeros of the whole part survive.
    if (s.endsWith(u'.')) s.chop(1);
    // A tiny negative such as -0.0000000001 rounds to "-0.000000000" and would otherwise show as
    // "-0".
    if (s == u"-0") return QStringLiteral("0");
    return s.replace(u'.', DecimalSeparator());
}

TkxBCDField::TkxBCDField(QObject* owner) : TBCDField(owner), TkxAnnexHolder(this)
{
    SetEditFormat(kDecimalEditFormat);
}

int TkxBCDField::DisplayWidth() const
{
    return DisplayWidthSet() ? TBCDField::DisplayWidth() : 14;
}

void TkxBCDField::SetAsString(const QString& text)
{
    if (ClearIfBlank(*this, *GetAnnex(), text)) return;
    // A blank that was not cleared is stored as a zero amount, without passing an empty text to
    // the base class.
    if (text.trimmed().isEmpty()) SetAsCurrency(Money());
    else TBCDField::SetAsString(text);
}

bool TkxBCDField::CanModify() const
{
    if (FieldKind() != TFieldKind::Data) return GetAnnex()->EditableCalculated;
    return TBCDField::CanModify();
}

QString TkxBCDField::GetText(bool displayText) const
{
    // Only the edit text hides a zero; the shown text of a zero is left to the display format or
    // the base class.
    if (!displayText && IsZeroUnderEditFormat(*this, kDecimalEditFormat)) return QString();
    // A display format ("#0.0#;; ") shapes the shown text.
    if (displayText && !DisplayFormat().isEmpty()) return IsNull() ? QString() : FormatCurr(DisplayFormat(), AsCurrency());
    return TBCDField::GetText(displayText);
}

// ------------------------------------------------------------ dates

TkxDateTimeField::TkxDateTimeField(QObject* owner, TFieldType type) : TDateTimeField(owner, type), TkxAnnexHolder(this)
{
    SetDisplayFormat(QStringLiteral("C"));
    SetAlignment(Qt::AlignHCenter);
}

int TkxDateTimeField::DisplayWidth() const
{
    return DisplayWidthSet() ? TDateTimeField::DisplayWidth() : 10;
}

void TkxDateTimeField::SetAsString(const QString& text)
{
    // The routine chooses the parser by the field's data type, so the date and time classes share
    // one set of rules.
    SetDateText(*this, *GetAnnex(), text);
}

TkxTimeField::TkxTimeField(QObject* owner) : TTimeField(owner), TkxAnnexHolder(this)
{
    SetAlignment(Qt::AlignHCenter);
}

int TkxTimeField::DisplayWidth() const
{
    return DisplayWidthSet() ? TTimeField::DisplayWidth() : 8;
}

void TkxTimeField::SetAsString(const QString& text)
{
    SetDateText(*this, *GetAnnex(), text);
}

// ------------------------------------------------------------ blob and memo

TkxBlobField::TkxBlobField(QObject* owner) : TBlobField(owner), TkxAnnexHolder(this)
{
    // A blob's annex is its own: the routines that ask a field for its
    // annex (GetFieldAnnex) find none for a blob.
    SetAnnex(nullptr);
}

// Unlike the blob class, a memo keeps the annex pointer, so GetFieldAnnex finds it.
TkxMemoField::TkxMemoField(QObject* owner) : TMemoField(owner), TkxAnnexHolder(this) {}

// ------------------------------------------------------------ routines

TkxFieldAnnex* GetFieldAnnex(const TField* field)
{
    // Null for a null field and for one without the mark. A blob carries the mark but its pointer
    // was cleared, so it gives null as well.
    if (!field || field->DesignInfo() != -1) return nullptr;
    return field->Annex();
}

QString JoinOptions(const QStringList& texts)
{
    QString result;
    // Every name gets a bar in front, including the first: "No" and "Si" give "|No|Si". That
    // leading bar is what marks the format as options; an empty list gives an empty text, which is
    // no option format.
    for (const QString& t : texts) result += u'|' + t;
    return result;
}

QString ExtractOption(const QString& text, int& position)
{
    // In "|No| Si", position 1 finds the bar at 3, returns "No" and moves to 4; the next call
    // finds no bar, returns "Si" trimmed and moves to 7, the end of the text.
    const int bar = text.indexOf(u'|', position);
    const int end = bar < 0 ? text.size() : bar;
    const QString item = text.mid(position, end - position).trimmed();
    position = bar < 0 ? text.size() : bar + 1;
    return item;
}

void SplitOptions(const QString& text, QStringList& list)
{
    list.clear();
    const int first = text.indexOf(u'|');
    // Text without a bar has no options, and anything before the first bar is skipped.
    if (first < 0) return;
    // Empty names in the middle keep their place, so later indexes hold: "|A||B" gives "A", "" and
    // "B". A bar at the end adds no entry, because the position then equals the size.
    int position = first + 1;
    while (position < text.size()) list << ExtractOption(text, position);
}

QString GetOptionText(int index, const QString& text)
{
    QStringList options;
    SplitOptions(text, options);
    // An index without a name is returned as its number, unlike the option fields' own text, which
    // is empty in that case.
    return index >= 0 && index < options.size() ? options[index] : QString::number(index);
}

bool IsNumericField(const TField* field)
{
    if (!field) return false;
    switch (field->DataType()) {
    case TFieldType::Smallint:
    case TFieldType::Integer:
    case TFieldType::Word:
    case TFieldType::Largeint:
    case TFieldType::AutoInc:
    case TFieldType::Float:
    case TFieldType::Currency:
    case TFieldType::BCD: return true;
    default: return false;
    }
}

bool IsOptionField(const TField* field)
{
    // Decided by type and format alone, so it also answers true for numeric classes that have no
    // option entry of their own.
    return IsNumericField(field) && field->DisplayFormat().startsWith(u'|');
}

QString FormattedDisplayText(const TField* field)
{
    // A text handler, an option list or a missing format keeps the field's own text; only plain
    // numbers with a format go on to be formatted here.
    if (field->OnGetText || !IsNumericField(field) || IsOptionField(field) || field->DisplayFormat().isEmpty())
        return field->DisplayText();
    if (field->IsNull()) return QString();
    // A BCD value is formatted from its money value, the other numeric types from a floating-point
    // one.
    if (field->DataType() == TFieldType::BCD) return FormatCurr(field->DisplayFormat(), field->AsCurrency());
    return FormatFloat(field->DisplayFormat(), field->AsFloat());
}

void CopyFieldLook(TField* to, const TField* from)
{
    to->SetDisplayLabel(from->DisplayLabel());
    // This copies the effective width, so a default worked out by the source becomes an explicit
    // width on the target.
    to->SetDisplayWidth(from->DisplayWidth());
    to->SetDisplayFormat(from->DisplayFormat());
    // Must follow the display format, because setting an option format aligns an option-capable
    // field to the left and would override the copied alignment.
    to->SetAlignment(from->Alignment());
}

int FindOptionIndex(const QString& text, const QStringList* options)
{
    // An empty text is refused first, since every name starts with it and option 0 would match.
    if (!options || text.isEmpty()) return -1;
    // The first match wins, so order matters: with "|Alta|Alta nueva", "alta" gives 0 and only a
    // longer text such as "alta n" gives 1.
    for (int i = 0; i < options->size(); ++i)
        if (options->at(i).startsWith(text, Qt::CaseInsensitive)) return i;
    return -1;
}

TkxLookUpList* CreateLookupList(QObject* owner, const TkxLookUpListClass& listClass)
{
    // A list whose construction fails is not left behind: the exception
    // unwinds its constructor.
    return listClass ? listClass(owner) : nullptr;
}

namespace {

QHash<QString, TkxLookUpListClass>& LookUpListClasses()
{
    // Built on the first call, so classes can be registered while other static objects are still
    // being constructed.
    static QHash<QString, TkxLookUpListClass> classes;
    return classes;
}

} // namespace

void RegisterLookUpListClass(const QString& name, TkxLookUpListClass listClass)
{
    const QString key = name.toLower();
    // An empty callable removes the name, and removing an unknown name does nothing. Names are
    // compared in lower case.
    if (!listClass) {
        LookUpListClasses().remove(key);
        return;
    }
    const auto it = LookUpListClasses().constFind(key);
    if (it != LookUpListClasses().constEnd()) {
        // The same class again (RegisterLookUpListClass<T>() makes one
        // callable type per class) does nothing.
        if (*it && it->target_type() == listClass.target_type()) return;
        RaiseNameTaken(QStringLiteral("lista de búsqueda"), name);
    }
    LookUpListClasses().insert(key, std::move(listClass));
}

TkxLookUpListClass LookUpListClassByName(const QString& name)
{
    // The name is looked up when the callable is run, so it may be obtained before its class is
    // registered. The callable itself is never empty: an unknown name passes the test in
    // CreateLookupList and then yields null.
    return [key = name.toLower()](QObject* owner) -> TkxLookUpList* {
        const auto it = LookUpListClasses().constFind(key);
        return it != LookUpListClasses().constEnd() && *it ? (*it)(owner) : nullptr;
    };
}

bool IsOne(const Variant& value)
{
    return !value.IsEmpty() && value.ToInt64() == 1;
}

void RaiseFieldError(const TField* field, const QString& msg, const TField* keyField)
{
    // Every path throws, and SetDateText counts on that to avoid storing a refused date. With a
    // key field the message reads "Field: message (Key label: key text)".
    if (!field) throw EkxDCError(msg);
    if (!keyField) throw EkxDCError(field->DisplayName() + QStringLiteral(": ") + msg);
    throw EkxDCError(field->DisplayName() + QStringLiteral(": ") + msg + QStringLiteral(" (") + keyField->DisplayLabel() +
                     QStringLiteral(": ") + keyField->Text() + u')');
}
