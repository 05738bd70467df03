#include "framework/data/kxPostChecks.h"

#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDBLookUp.h"
#include "framework/data/kxDBQuery.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSchema.h"
#include "framework/data/kxSession.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <memory>
#include <optional>
#include <span>

namespace {

// Where the values of a lookup field must exist: the table of the list's
// data component and the list's key column.
struct TLookupTarget {
    QString Table, Caption, KeyColumn;
    bool PerCompany = false;
};

// What each field's list points at, found once per field (making the list
// and its component is far dearer than the check itself); nullopt: the
// field is not checked. Never destroyed: a field that outlives the
// program's static objects (one of a component kept in a static) still
// takes itself out of it when it goes.
QHash<const TField*, std::optional<TLookupTarget>>& TargetCache()
{
    static auto* cache = new QHash<const TField*, std::optional<TLookupTarget>>;
    return *cache;
}

// The target of a list; a list without its component yet (one made here)
// is prepared on the posting connection.
std::optional<TLookupTarget> TargetOfList(TkxDataComponentLookUpList& list, TkxConnection* connection)
{
    if (!list.DataComponent()) {
        list.SetConnection(connection);
        list.InitList();
    }
    TkxDataComponent* dc = list.DataComponent();
    const QString key = list.KeyFieldName();
    if (!dc || key.isEmpty() || key.contains(u';') || !dc->FindField(key)) return std::nullopt;
    return TLookupTarget{dc->TableName(), dc->GetCaption(), key, dc->PerCompany()};
}

std::optional<TLookupTarget> FindListTarget(const TkxFieldAnnex& annex, TkxConnection* connection)
{
    // A composite key (the list filtered by preceding fields) is the
    // component's own business.
    if (!annex.KeyPrefixFields.trimmed().isEmpty()) return std::nullopt;
    // A ready list (shown by the edit controls) is only read, never prepared here.
    auto* ready = dynamic_cast<TkxDataComponentLookUpList*>(annex.LookupList);
    if (ready && ready->DataComponent()) return TargetOfList(*ready, connection);
    if (!annex.LookupListClass) return std::nullopt;
    std::unique_ptr<TkxLookUpList> list(CreateLookupList(nullptr, annex.LookupListClass));
    auto* dcList = dynamic_cast<TkxDataComponentLookUpList*>(list.get());
    // Fixed lists and lists built from a query of their own are not checked.
    return dcList ? TargetOfList(*dcList, connection) : std::nullopt;
}

// Whether the table declares a reference of the field to the target table
// (any table when target is empty): a foreign key holding the field's
// column, a reference the data must keep and both backends are told of.
bool IsDeclaredReference(const TkxTableDecl* table, const TField* field, const QString& target)
{
    if (!table) return false;
    return std::any_of(table->ForeignKeys.begin(), table->ForeignKeys.end(), [&](const TkxTableDecl::ForeignKey& key) {
        return (target.isEmpty() || key.RefTable.compare(target, Qt::CaseInsensitive) == 0) &&
               key.Columns.contains(field->FieldName(), Qt::CaseInsensitive);
    });
}

std::optional<TLookupTarget> FindTarget(const TField* field, const TkxFieldAnnex& annex, TkxDataComponent& component)
{
    // The list (and its component) is made only for a declared reference.
    if (!IsDeclaredReference(component.Table(), field, QString())) return std::nullopt;
    std::optional<TLookupTarget> target = FindListTarget(annex, component.Connection());
    if (!target || !IsDeclaredReference(component.Table(), field, target->Table)) return std::nullopt;
    return target;
}

const std::optional<TLookupTarget>& CachedTarget(TField* field, const TkxFieldAnnex& annex, TkxDataComponent& component)
{
    auto& cache = TargetCache();
    auto it = cache.find(field);
    if (it == cache.end()) {
        it = cache.insert(field, FindTarget(field, annex, component));
        QObject::connect(field, &QObject::destroyed, [field] { TargetCache().remove(field); });
    }
    return *it;
}

// The codes found to exist, per connection with a memo standing
// (TkxLookupCheckMemo): "table|column|company|code".
QHash<const TkxConnection*, QSet<QString>>& FoundCodes()
{
    static QHash<const TkxConnection*, QSet<QString>> found;
    return found;
}


// Characters as the databases count them (a character outside the basic
// plane is one, not two).
int CharacterCount(const QString& text)
{
    int n = 0;
    for (const QChar c : text)
        if (!c.isLowSurrogate()) ++n;
    return n;
}

bool IsText(const TField* field)
{
    return field->DataType() == TFieldType::String || field->DataType() == TFieldType::Memo;
}

void CheckCharacters(const TField* field)
{
    if (!IsText(field)) return;
    if (const char32_t bad = FirstRefusedCharacter(field->AsString()))
        throw EkxDCError(QStringLiteral("El campo %1 contiene un carácter no admitido (U+%2).")
                             .arg(field->DisplayName(), QString::number(uint(bad), 16).toUpper().rightJustified(4, u'0')));
}

// A code that must be above zero: blank (null), zero and negative values
// are refused (only blank and zero where negative codes are allowed); a new
// record's code is checked even when blank, an edited record's only when
// it changed.
void CheckPositiveCode(const TField* field, bool unchanged)
{
    if (unchanged) return;
    const TkxFieldAnnex* annex = GetFieldAnnex(field);
    if (!annex || !annex->PositiveCode) return;
    if (annex->NegativeCodeAllowed) {
        if (!field->IsNull() && field->AsLargeInt() != 0) return;
        throw EkxDCError(QStringLiteral("El campo %1 debe ser un número distinto de cero.").arg(field->DisplayName()));
    }
    if (!field->IsNull() && field->AsLargeInt() > 0) return;
    throw EkxDCError(QStringLiteral("El campo %1 debe ser un número mayor que cero.").arg(field->DisplayName()));
}

void CheckSize(const TField* field)
{
    if (field->DataType() != TFieldType::String || field->Size() <= 0) return;
    if (CharacterCount(field->AsString()) <= field->Size()) return;
    throw EkxDCError(QStringLiteral("El campo %1 admite como máximo %2 caracteres.").arg(field->DisplayName()).arg(field->Size()));
}

void CheckLookup(TkxDataComponent& component, TField* field)
{
    const TkxFieldAnnex* annex = GetFieldAnnex(field);
    // Null is the empty value of an optional field; any other value must
    // name an existing row, as the database's key says.
    if (!annex || (!annex->LookupList && !annex->LookupListClass)) return;
    const std::optional<TLookupTarget>& target = CachedTarget(field, *annex, component);
    if (!target) return;
    // A code left blank (a cleared cell or box) names no row: it is stored as
    // none, which the key allows, instead of a blank the key would refuse.
    if (field->AsString().trimmed().isEmpty()) {
        field->Clear();
        return;
    }
    // The company of the record itself (a copy into another company checks
    // that company's rows), else the one open.
    int company = 0;
    if (target->PerCompany) {
        const TField* companyField = component.GetCompanyField();
        company = companyField && !companyField->IsNull() ? companyField->AsInteger() : CurrentCompany();
    }
    QHash<const TkxConnection*, QSet<QString>>& memos = FoundCodes();
    const auto memo = memos.find(component.Connection());
    QString memoKey;
    if (memo != memos.end()) {
        memoKey = target->Table + u'|' + target->KeyColumn + u'|' + QString::number(company) + u'|' + field->AsString();
        if (memo->contains(memoKey)) return;
    }
    TkxQuery q;
    q.SetConnection(component.Connection());
    QString sql = QStringLiteral("SELECT 1 FROM ") + QuoteTableName(target->Table) + QStringLiteral(" WHERE ") +
                  target->KeyColumn + QStringLiteral(" = :Valor");
    if (target->PerCompany) sql += QStringLiteral(" AND Empresa = :Empresa");
    q.SetSQLText(sql + u' ' + component.Connection()->Dialect().Limit(1));
    q.ParamByName(QStringLiteral("Valor")).SetValue(field->Value());
    if (target->PerCompany) q.ParamByName(QStringLiteral("Empresa")).SetValue(company);
    q.Open();
    if (!q.Eof()) {
        if (memo != memos.end()) memo->insert(memoKey);
        return;
    }
    throw EkxDCError(QStringLiteral("El valor \"%1\" de %2 no existe en la tabla \"%3\".")
                         .arg(field->AsString(), field->DisplayName(), target->Caption));
}

} // namespace

char32_t FirstRefusedCharacter(const QString& text)
{
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != u'\t' && u != u'\n' && u != u'\r') || c.isSurrogate() || u == 0xFFFE || u == 0xFFFF) return u;
    }
    return 0;
}

void CheckPostedValues(TkxDataComponent& component)
{
    TDataSet* ds = component.DataSet();
    const bool inserting = ds->State() == TDataSetState::Insert;
    if (!inserting && ds->State() != TDataSetState::Edit) return;
    // The values read of an edited record, looked up once for every field
    // (the field's own accessors would copy each one).
    const TRecord* read = inserting ? nullptr : ds->CurrentRecord();
    const TRowValues* original = read ? (read->Original.empty() ? &read->Values : &read->Original) : nullptr;
    for (TField* f : ds->Fields()) {
        if (f->FieldKind() != TFieldKind::Data) continue;
        // What the post writes: every value of a new record, the changed
        // ones of an edited record (a value it had when read is unchanged).
        // The field's value as ValueRef gives it, read straight from the
        // record (a data field needs no calculation first).
        const auto at = static_cast<size_t>(f->Index());
        const std::span<const Variant> values = ds->ActiveValues();
        static const Variant null = Variant::Null();
        const Variant& value = at < values.size() && !values[at].IsUnassigned() ? values[at] : null;
        const bool unchanged =
            !inserting && (original && at < original->size() ? (*original)[at] == value : value.IsEmpty());
        CheckPositiveCode(f, unchanged);
        if (unchanged || value.IsEmpty()) continue;
        CheckCharacters(f);
        CheckSize(f);
        CheckLookup(component, f);
    }
}

TkxLookupCheckMemo::TkxLookupCheckMemo(TkxConnection& connection)
{
    if (FoundCodes().contains(&connection)) return;
    FoundCodes().insert(&connection, {});
    m_connection = &connection;
}

TkxLookupCheckMemo::~TkxLookupCheckMemo()
{
    if (m_connection) FoundCodes().remove(m_connection);
}
