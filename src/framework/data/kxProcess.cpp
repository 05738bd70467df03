/*
 * Keeps the options a user fills in, each with a checked name, a value and, while a sheet shows
 * it, a row adapter. The collection owns its fields and hands itself to each one, so SetName can
 * look for a clash among the others. SetValue passes the value on to the row, and a field being
 * destroyed tells its row first.
 */
#include "framework/data/kxProcess.h"

#include "framework/data/kxExceptions.h"
#include "framework/data/kxMoney.h"
#include "framework/data/kxUtils.h"

#include <QRegularExpression>

namespace kxProcess {
const QString InvalidName = QStringLiteral("'%1' no es un nombre de Componente válido");
const QString DuplicateName = QStringLiteral("Ya existe un Componente de nombre %1");
} // namespace kxProcess

namespace {

// A letter or underscore followed by letters, digits or underscores.
bool IsInputFieldName(const QString& name)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return re.match(name).hasMatch();
}

} // namespace

// ---------------------------------------------------------------------------
// TkxInputField

TkxInputField::TkxInputField(TkxInputFields* collection) : m_collection(collection) {}

TkxInputField::~TkxInputField()
{
    // The adapter is still alive here; members are released only after this body ends.
    if (m_row) m_row->FieldGone();
}

void TkxInputField::SetName(const QString& name)
{
    if (name == m_name) return;
    if (!name.isEmpty() && !IsInputFieldName(name)) throw EComponentError(kxProcess::InvalidName.arg(name));
    if (m_collection) {
        for (int i = 0; i < m_collection->Count(); ++i) {
            const TkxInputField* other = m_collection->GetItem(i);
            // "Fecha" and "FECHA" clash, but empty names may repeat, and a field may change the
            // letter case of its own name.
            if (other != this && !name.isEmpty() && other->m_name.compare(name, Qt::CaseInsensitive) == 0)
                throw EComponentError(kxProcess::DuplicateName.arg(name));
        }
    }
    m_name = name;
}

QStringList& TkxInputField::GetItems()
{
    if (!m_items) m_items = std::make_unique<QStringList>();
    return *m_items;
}

void TkxInputField::SetValue(const Variant& value)
{
    m_value = value;
    if (m_row) m_row->WriteValue(m_value);
}

QString TkxInputField::GetAsString() const
{
    switch (m_value.Type()) {
    case TVarType::Unassigned:
    case TVarType::Null: return QString();
    case TVarType::Double:
        // Fifteen digits drop binary rounding noise: 0.1 + 0.2 gives 0.3, not 0.30000000000000004.
        // The point is then swapped for the decimal separator.
        return QString::number(*m_value.AsDoublePtr(), 'g', 15).replace(u'.', DecimalSeparator());
    case TVarType::Money: return m_value.AsMoneyPtr()->ToSqlText().replace(u'.', DecimalSeparator());
    default: return m_value.ToString();
    }
}

void TkxInputField::SetRow(std::unique_ptr<TkxInputFieldRow> row)
{
    m_row = std::move(row);
}

// ---------------------------------------------------------------------------
// TkxInputFields

TkxInputFields::TkxInputFields() = default;
TkxInputFields::~TkxInputFields() = default;

TkxInputField* TkxInputFields::Add(const QString& caption, const QString& name, uint8_t kind, const QString& group,
                                   const QString& groupCaption)
{
    auto field = std::make_unique<TkxInputField>(this);
    field->Caption = caption;
    field->SetName(name);
    field->Kind = kind;
    field->Group = group;
    field->GroupCaption = groupCaption;
    m_items.push_back(std::move(field));
    // The vector holds pointers, so this one stays valid while more fields are added, until Delete
    // or Clear frees the field.
    return m_items.back().get();
}

TkxInputField* TkxInputFields::FindByName(const QString& name) const
{
    for (const auto& field : m_items)
        if (field->Name().compare(name, Qt::CaseInsensitive) == 0) return field.get();
    return nullptr;
}

void TkxInputFields::Delete(int index)
{
    // The index must be from 0 to Count() - 1; later fields move down by one.
    m_items.erase(m_items.begin() + index);
}

void TkxInputFields::Clear()
{
    m_items.clear();
}
