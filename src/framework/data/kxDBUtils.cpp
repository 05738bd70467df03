/*
 * Works on the dataset it is handed through the calls of TDataSet and its fields, keeping nothing
 * between calls. Inserting a line, emptying a detail and reopening a query each hold a
 * ControlsDisabled while the cursor moves. Key values travel as one Variant, bare for one field
 * and an array for several; LocateKeyValues takes either shape apart again, into the parameters of
 * a TkxQuery or into a Locate on other datasets. TCursorInspect goes by record index instead and
 * leaves the cursor where it is.
 */
#include "framework/data/kxDBUtils.h"

#include "framework/data/kxErrors.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

namespace {

// Distance between appended lines, and also the widest gap that InsertLineBetween still halves.
constexpr int kLineStep = 10000;

const QString kNoFreeLineNumber = QStringLiteral(
    "No es posible insertar una nueva línea aquí, porque no hay ningun número de línea libre entre la línea actual y "
    "la anterior.");

// Keeps the controls bound to a dataset still while a routine moves it.
class ControlsDisabled {
public:
    // The dataset must not be null and must outlive this object. The destructor enables the
    // controls again on every way out of the block, an exception included.
    explicit ControlsDisabled(TDataSet* dataSet) : m_dataSet(dataSet) { m_dataSet->DisableControls(); }
    ~ControlsDisabled() { m_dataSet->EnableControls(); }
    // A copy would call EnableControls a second time for a single DisableControls.
    ControlsDisabled(const ControlsDisabled&) = delete;
    ControlsDisabled& operator=(const ControlsDisabled&) = delete;

private:
    TDataSet* m_dataSet;
};

// Blank pieces are dropped and the rest trimmed: "A; B;;" gives A and B.
QStringList SplitNames(const QString& names)
{
    QStringList result;
    for (const QString& n : names.split(u';', Qt::SkipEmptyParts)) {
        const QString t = n.trimmed();
        if (!t.isEmpty()) result << t;
    }
    return result;
}

// The first element of an array, or the value itself.
Variant FirstValue(const Variant& values)
{
    return values.IsArray() ? values.ToArray().value(0) : values;
}

} // namespace

// ------------------------------------------------------------ line numbers

int NextLineNumber(TField* lineField)
{
    TDataSet* ds = lineField->DataSet();
    if (!ds || ds->IsEmpty()) return kLineStep;
    return lineField->AsInteger() + kLineStep;
}

// Reads the two numbers by stepping back one record and forward again, so the cursor must stand on
// the line that is to follow the new one.
int InsertLineBetween(TField* lineField, bool postIt)
{
    TDataSet* ds = lineField->DataSet();
    if (!ds || ds->IsEmpty()) return -1;
    ControlsDisabled disabled(ds);
    const int current = lineField->AsInteger();
    // On the first record there is nothing to step back to, so the number read next equals the
    // current one; that equality is how a missing previous line is recognised.
    ds->Prior();
    int previous = 0;
    int number = 0;
    const int prior = lineField->AsInteger();
    if (prior != current) {
        // Half the gap while the gap is small; after a wide gap the previous
        // line + 10000, as if it were appended after it.
        previous = prior;
        // From 10000 to 20000 the gap is 10000 and the new number 20000 - 5000 = 15000. From 10000
        // to 40000 the gap is 30000, so the number is 10000 + 10000 = 20000.
        const int gap = current - previous;
        number = gap <= kLineStep ? current - gap / 2 : previous + kLineStep;
        ds->Next();
    } else {
        // No line before the current one.
        number = current / 2;
    }
    // Between 10000 and 10001 the halved gap is 0, which gives 10001 again and is refused; so is a
    // first line numbered 1, whose half is 0. The test stands before Append, so a refusal leaves
    // no half-made record.
    if (number <= 0 || number <= previous || number >= current) throw EDatabaseError(kNoFreeLineNumber);
    ds->Append();
    lineField->SetAsInteger(number);
    // Without postIt the record stays in insert state for the caller to fill and post.
    if (postIt) ds->Post();
    return number;
}

// ------------------------------------------------------------ master/detail

bool kxDeleteDetail(TDataSet* masterDataSet, TDataSet* detailDataSet)
{
    if (!masterDataSet || !detailDataSet) return false;
    if (masterDataSet == detailDataSet)
        throw EkxBase(QStringLiteral("kxDeleteDetail: AMasterDataSet & ADetailDataSet are the same"));
    // The master goes into edit before the first line is deleted, so when Edit throws the detail
    // is still whole.
    const TDataSetState st = masterDataSet->State();
    if (st != TDataSetState::Edit && st != TDataSetState::Insert && st != TDataSetState::SetKey) masterDataSet->Edit();
    ControlsDisabled disabled(detailDataSet);
    detailDataSet->Open();
    // The loop has no Next: each Delete leaves the cursor on the record that followed, and a Next
    // would skip that one.
    detailDataSet->First();
    while (!detailDataSet->Eof()) detailDataSet->Delete();
    return true;
}

// ------------------------------------------------------------ copying and values

void CopyRecordFields(TDataSet* source, TDataSet* target, const QStringList& excludedNames, bool copyNulls)
{
    if (!source || !target) return;
    // Nothing here calls Edit, Append or Post on the target; its state is the caller's business.
    for (TField* from : source->Fields()) {
        if (from->Calculated()) continue;
        if (excludedNames.contains(from->FieldName(), Qt::CaseInsensitive)) continue;
        TField* to = target->FindField(from->FieldName());
        if (!to || to->ReadOnly()) continue;
        try {
            const Variant v = from->Value();
            // Leaves the target field with the value it already has, a default for instance.
            if (v.IsEmpty() && !copyNulls) continue;
            to->SetValue(v);
        } catch (const std::exception&) {
            // A value the target field refuses is left out; the others follow.
        }
    }
}

Variant FieldsToVariant(const QList<TField*>* fields)
{
    if (!fields) return Variant();
    if (fields->isEmpty()) return VarArrayOf({Variant()});
    if (fields->size() == 1) return fields->first()->Value();
    VariantList values;
    for (const TField* f : *fields) values << f->Value();
    return VarArrayOf(values);
}

Variant GetFieldValues(TDataSet* dataSet, const QString& fieldNames)
{
    const QStringList names = SplitNames(fieldNames);
    if (!dataSet || names.isEmpty()) return VarArrayOf({Variant()});
    QList<TField*> fields;
    for (const QString& n : names) fields << dataSet->FieldByName(n);
    return FieldsToVariant(&fields);
}

QString GetKeyFieldNames(TDataSet* dataSet)
{
    // A null dataset also ends up below, since dynamic_cast of a null pointer gives null.
    if (auto* q = dynamic_cast<TkxTableQuery*>(dataSet)) return q->PrimaryKeyFieldNames();
    return QString();
}

Variant GetKeyValues(TDataSet* dataSet)
{
    if (auto* q = dynamic_cast<TkxTableQuery*>(dataSet)) return q->GetPKValues();
    return Variant();
}

// ------------------------------------------------------------ locating


namespace {

// Compares the counts before it changes anything: with too few values the query stays open on its
// old rows. Surplus values are ignored.
bool LocateInQuery(TkxQuery* query, const Variant& values, int count)
{
    TkxParams& params = query->Params();
    if (count < params.Count()) return false;
    if (count == 1) {
        // A count of 1 stands for a bare value as well as for an array of one element; FirstValue
        // takes both.
        if (params.Count() > 0) params.Item(0).SetValue(FirstValue(values));
    } else {
        const VariantList list = values.ToArray();
        for (int i = 0; i < params.Count(); ++i) params.Item(i).SetValue(list.value(i));
    }
    // Covers both opens below, so bound controls do not follow the query through its closed state.
    ControlsDisabled disabled(query);
    query->Close();
    std::exception_ptr firstError;
    try {
        query->Open();
        return !query->IsEmpty();
    } catch (...) {
        // The query did open and the error came afterwards, so there is no need for an empty
        // reopening and the error goes on as it is.
        if (query->Active()) throw;
        firstError = std::current_exception();
    }
    // The window opens empty rather than closed; the reason it could not
    // show the record (a lost connection, say) is not hidden behind that.
    try {
        for (int i = 0; i < params.Count(); ++i) params.Item(i).Clear();
        query->Open();
    } catch (...) {
        // When the second open fails too, the caller gets the first error, which belongs to the
        // record that was asked for.
        std::rethrow_exception(firstError);
    }
    const bool found = !query->IsEmpty();
    ReportOrThrow(firstError);
    return found;
}

} // namespace

bool LocateKeyValues(TDataSet* dataSet, const Variant& values, const QString& fieldNames)
{
    if (!dataSet || values.IsEmpty()) return false;
    const int count = values.IsArray() ? static_cast<int>(values.ToArray().size()) : 1;
    // A TkxTableQuery is a TkxQuery too and takes this way; fieldNames plays no part in it.
    if (auto* query = dynamic_cast<TkxQuery*>(dataSet)) return LocateInQuery(query, values, count);
    // Names and values are cut to the shorter of the two lists: "A;B;C" with two values searches
    // on A and B.
    const QStringList names = SplitNames(fieldNames).mid(0, count);
    if (names.isEmpty()) return false;
    if (names.size() == 1) return dataSet->Locate(names.first(), FirstValue(values));
    return dataSet->Locate(names.join(u';'), VarArrayOf(values.ToArray().mid(0, names.size())));
}

bool IsLastRecord(TDataSet* dataSet)
{
    // Every dataset here numbers its records from 1.
    return dataSet && dataSet->RecNo() == dataSet->RecordCount();
}

// ------------------------------------------------------------ TCursorInspect

TCursorInspect::TCursorInspect(TDataSet* dataSet) : m_dataSet(dataSet) {}

int TCursorInspect::Count() const
{
    if (!m_dataSet || !m_dataSet->Active()) return 0;
    // The record being inserted is counted apart, as RecordCount does not hold it yet.
    return m_dataSet->RecordCount() + (m_dataSet->State() == TDataSetState::Insert ? 1 : 0);
}

int TCursorInspect::ActiveIndex() const
{
    if (!m_dataSet || !m_dataSet->Active()) return -1;
    return m_dataSet->ActiveRecordIndex();
}

Variant TCursorInspect::Value(int index, const TField* field) const
{
    // Count() is 0 for a dataset that is closed or destroyed, so this test also keeps the lines
    // below from using a null m_dataSet.
    if (!field || index < 0 || index >= Count()) return Variant::Null();
    const TDataSetState st = m_dataSet->State();
    const int active = m_dataSet->ActiveRecordIndex();
    // The active record being edited or inserted shows its edit values.
    if (index == active && (st == TDataSetState::Edit || st == TDataSetState::Insert)) return field->Value();
    // An insert at index 2 among 5 records gives indexes 0 to 5: 0 and 1 are records 0 and 1, 2 is
    // the new record answered above, and 3 to 5 are records 2 to 4.
    const int record = st == TDataSetState::Insert && index > active ? index - 1 : index;
    const TRowValues& values = m_dataSet->RecordValues(record);
    const int slot = field->Index();
    if (slot < 0 || slot >= static_cast<int>(values.size()) || values[slot].IsUnassigned()) return Variant::Null();
    return values[slot];
}

// ------------------------------------------------------------ database names

bool IsValidDatabaseName(const QString& name)
{
    // 63: the longest identifier PostgreSQL keeps whole.
    if (name.isEmpty() || name.size() > 63) return false;
    // Compares with the ASCII ranges because QChar::isLetter would also accept letters such as
    // "ñ".
    for (const QChar c : name) {
        const char16_t u = c.unicode();
        const bool ok = (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
        if (!ok) return false;
    }
    return true;
}

QString QuotedDatabaseName(const QString& name)
{
    if (!IsValidDatabaseName(name))
        throw EDatabaseError(QStringLiteral("El nombre de base de datos no es válido: \"") + name +
                             QStringLiteral("\" (sólo letras, dígitos y \"_\")"));
    // The accepted characters include no quotation mark, so nothing has to be doubled inside the
    // quotes.
    return u'"' + name + u'"';
}
