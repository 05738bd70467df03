#include "framework/data/kxDBLookUp.h"

#include "framework/data/kxDB.h"
#include "framework/data/kxDBComponent.h"
#include "framework/data/kxDCForms.h"
#include "framework/data/kxDataSet.h"
#include "framework/data/kxDialect.h"
#include "framework/data/kxExceptions.h"
#include "framework/data/kxFields.h"
#include "framework/data/kxSession.h"

#include <QElapsedTimer>
#include <limits>

namespace {

// Search keys further apart than this start a new search text.
constexpr qint64 SearchResetMs = 2000;
constexpr int MaxSearchLength = 32;
// Width of a list without list fields, and of a 0-width list without parent.
constexpr int DefaultListWidth = 120;

const QString EditItemCaption = QStringLiteral("Editar...");

qint64 MonotonicMs()
{
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.elapsed();
}

bool IsPrintable(QChar key)
{
    return key.unicode() >= 32 && key.unicode() != 127;
}

} // namespace

// ------------------------------------------------------------ TkxLookUpList

TkxLookUpList::TkxLookUpList(QObject* owner) : QObject(owner) {}

TkxLookUpList::~TkxLookUpList() = default;

std::function<qint64()>& TkxLookUpList::SearchClock()
{
    static std::function<qint64()> clock = MonotonicMs;
    return clock;
}

qint64& TkxLookUpList::LastSearchTick()
{
    // One value for all lists of the program. Far in the past at start, so
    // that the first key always begins a new text.
    static qint64 tick = std::numeric_limits<qint64>::min() / 2;
    return tick;
}

TkxLookUpList::TOpenModuleHook& TkxLookUpList::OpenModuleHook()
{
    static TOpenModuleHook hook;
    return hook;
}

void TkxLookUpList::InitList()
{
    // The list source itself is the dataset pointer; subclasses point it at
    // their query with SetListDataSet.
}

void TkxLookUpList::DoneList()
{
    if (m_listDataSet) {
        try {
            m_listDataSet->Close();
        } catch (const std::exception&) {
            // Closing errors do not keep the drop-down from closing.
        }
    }
    m_listDataSet = nullptr;
}

void TkxLookUpList::PrepareDropDown()
{
    m_keyValue = Variant::Null();
    InitList();
    RefreshList();
    if (!HasPopupMenu()) BuildPopupMenu();
}

void TkxLookUpList::SetListDataSet(TDataSet* dataSet)
{
    m_listDataSet = dataSet;
}

TDataSet* TkxLookUpList::GetListDataSet() const
{
    return m_listDataSet.data();
}

TField* TkxLookUpList::KeyField() const
{
    if (!m_listDataSet || m_keyFieldName.trimmed().isEmpty()) return nullptr;
    return m_listDataSet->FindField(m_keyFieldName.trimmed());
}

QList<TField*> TkxLookUpList::ListFields() const
{
    QList<TField*> fields;
    if (!m_listDataSet) return fields;
    for (const QString& name : m_listFieldNames.split(u';', Qt::SkipEmptyParts))
        if (TField* f = m_listDataSet->FindField(name.trimmed())) fields << f;
    return fields;
}

void TkxLookUpList::SelectKeyValue(const Variant& value)
{
    m_keyValue = value;
    if (OnKeyValueChanged) OnKeyValueChanged(this);
}

bool TkxLookUpList::LocateKey()
{
    try {
        TField* key = KeyField();
        if (!key || !m_listDataSet->Active()) return false;
        if (m_keyValue.IsEmpty()) return false;
        if (m_keyValue.Type() == TVarType::String && m_keyValue.AsStringPtr()->isEmpty()) return false;
        const bool text = key->DataType() == TFieldType::String || key->DataType() == TFieldType::Memo;
        if (!m_listDataSet->Locate(key->FieldName(), m_keyValue, text ? loCaseInsensitive : 0)) return false;
        SelectKeyValue(key->Value());
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool TkxLookUpList::CanModify() const
{
    return m_listDataSet && m_listDataSet->Active() && !m_readOnly;
}

int TkxLookUpList::GetListWidth(int digitWidth) const
{
    const QList<TField*> fields = ListFields();
    if (fields.isEmpty()) return DefaultListWidth;
    int width = 0;
    for (const TField* f : fields) width += digitWidth * f->DisplayWidth() + 7;
    return width;
}

int TkxLookUpList::DropDownWidth(int digitWidth, int parentWidth) const
{
    if (ListWidth > 0) return ListWidth;
    if (ListWidth == 0) return parentWidth >= 0 ? parentWidth : DefaultListWidth;
    // Fit the columns, but never narrower than the parent control.
    return std::max(GetListWidth(digitWidth), parentWidth);
}

void TkxLookUpList::BuildPopupMenu()
{
    if (HasPopupMenu() || m_moduleName.isEmpty()) return;
    m_popupItems = {EditItemCaption};
}

void TkxLookUpList::EditClick()
{
    if (m_moduleName.isEmpty() || !OpenModuleHook()) return;
    std::optional<Variant> link;
    if (FieldAnnex) link = FieldAnnex->GetLookupKey();
    OpenModuleHook()(m_moduleName, link);
}

bool TkxLookUpList::FirstListFieldIsText() const
{
    const QList<TField*> fields = ListFields();
    if (fields.isEmpty()) return false;
    const TField* f = fields.first();
    return (f->FieldKind() == TFieldKind::Data || f->FieldKind() == TFieldKind::InternalCalc) &&
           f->DataType() == TFieldType::String;
}

int TkxLookUpList::FindPrefix(const TField* field, const QString& text) const
{
    const int column = field->Index();
    for (int r = 0; r < m_listDataSet->RecordCount(); ++r) {
        const Variant& v = m_listDataSet->RecordValues(r).at(static_cast<size_t>(column));
        if (!v.IsEmpty() && v.ToString().startsWith(text, Qt::CaseInsensitive)) return r;
    }
    return -1;
}

void TkxLookUpList::ProcessSearchKey(QChar key)
{
    if (key.unicode() == 8 || key.unicode() == 27) {
        m_searchText.clear();
        return;
    }
    if (!IsPrintable(key) || !CanModify()) return;
    const qint64 now = SearchClock()();
    if (now - LastSearchTick() > SearchResetMs) m_searchText.clear();
    LastSearchTick() = now;
    if (m_searchText.size() >= MaxSearchLength) return;
    const QString candidate = m_searchText + key;

    if (FirstListFieldIsText()) {
        // A text column: search the first list column; the text grows only
        // when a row starts with it.
        TField* listField = ListFields().first();
        try {
            if (m_listDataSet->Locate(listField->FieldName(), candidate, loCaseInsensitive | loPartialKey)) {
                if (TField* k = KeyField()) SelectKeyValue(k->Value());
                m_searchText = candidate;
            }
        } catch (const std::exception&) {
        }
        return;
    }

    // Other columns (numbers, dates): search the key field by its text.
    TField* k = KeyField();
    if (!k) {
        m_searchText = candidate; // nothing to search in: as when locating fails
        return;
    }
    try {
        const int row = FindPrefix(k, candidate);
        if (row >= 0) {
            m_listDataSet->SetRecNo(row + 1);
            SelectKeyValue(k->Value());
            m_searchText = candidate;
        }
    } catch (const std::exception&) {
        // The list does not move; the text keeps the character all the same.
        m_searchText = candidate;
    }
}

void DoneListOf(TkxLookUpList* list)
{
    if (list) list->DoneList();
}

// ------------------------------------------------------------ TkxLookUpListFieldDistinct

TkxLookUpListFieldDistinct::TkxLookUpListFieldDistinct(QObject* owner) : TkxLookUpList(owner) {}

TkxLookUpListFieldDistinct::~TkxLookUpListFieldDistinct() = default;

void TkxLookUpListFieldDistinct::InitList()
{
    m_tableName.clear();
    m_column.clear();
    GetParams(m_tableName, m_column);
    TkxLookUpList::InitList();

    // One query for the life of the list (it is prepared each time it drops
    // down; a new one each time would pile up until the list is freed).
    if (!m_query) {
        m_query = new TkxQuery(this);
        m_query->SetName(QStringLiteral("qLookUpList"));
    }
    m_query->Close();
    m_query->SetConnection(MainConnection());
    // Table and column come from code; they are quoted as identifiers all the same.
    const QString column = TkxDialect::QuoteIdentifier(m_column);
    const QStringList lines = {
        QStringLiteral("SELECT DISTINCT ") + column,
        QStringLiteral("FROM ") + TkxDialect::QuoteIdentifier(m_tableName),
        QStringLiteral("WHERE"),
        QStringLiteral("    ("),
        QStringLiteral("\t"),
        QStringLiteral("    Empresa = :PARAM_EMPRESA"),
        QStringLiteral("    )"),
        QStringLiteral("ORDER BY ") + column,
    };
    if (m_query->GetSQL() != lines) m_query->SetSQL(lines);
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA"));
    SetListDataSet(m_query);
    SetKeyFieldName(m_column);
    SetListFieldNames(m_column);
}

void TkxLookUpListFieldDistinct::RefreshList()
{
    if (!m_query) return;
    m_query->ParamByName(QStringLiteral("PARAM_EMPRESA")).SetAsInteger(CurrentCompany());
    if (!m_query->Active()) {
        m_query->Open();
        return;
    }
    try {
        m_query->Refresh();
    } catch (const std::exception&) {
        m_query->Close();
        m_query->Open();
    }
}

// ------------------------------------------------------------ TkxDataComponentLookUpList

TkxDataComponentLookUpList::TkxDataComponentLookUpList(QObject* owner, TComponentFactory factory, const QString& keyField,
                                                       const QString& listFields, const QString& orderBy)
    : TkxLookUpList(owner), m_factory(std::move(factory)), m_keyField(keyField), m_listFields(listFields), m_orderBy(orderBy)
{
}

TkxDataComponentLookUpList::~TkxDataComponentLookUpList()
{
    // The component reads through the connection: it goes first.
    delete m_component;
    m_component = nullptr;
}

void TkxDataComponentLookUpList::InitList()
{
    TkxLookUpList::InitList();
    if (!m_connection) {
        m_ownConnection = CreateFormsConnection();
        m_ownConnection->SetMode(1); // the list only reads
        m_ownConnection->Open();
        m_connection = m_ownConnection.get();
    }
    if (!m_component) m_component = m_factory(this, m_connection);
    SetListDataSet(m_component->DataSet());
    SetKeyFieldName(m_keyField);
    SetListFieldNames(m_listFields);
}

void TkxDataComponentLookUpList::RefreshList()
{
    if (m_component) m_component->SelectAll(m_orderBy);
}
