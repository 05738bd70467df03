/*
 * Keeps an ordered list of component references and finds them by position or by name; the list
 * owns its items, never the components they point to.
 */
#include "framework/data/kxDBProcedure.h"

#include "framework/data/kxDataSet.h"
#include "framework/data/kxExceptions.h"

void TkxDataSetItem::Assign(const TkxDataSetItem& source)
{
    if (m_collection) m_collection->BeginUpdate();
    // Only the reference is copied: ReadOnly and the owning collection stay this item's own.
    m_component = source.m_component;
    if (m_collection) m_collection->EndUpdate();
}

TkxDataSetItem* TkxDataSetCollection::Add(QObject* component)
{
    // Each item is allocated separately, so the pointer returned survives later growth of the
    // list, until Clear.
    m_items.push_back(std::make_unique<TkxDataSetItem>(this));
    m_items.back()->SetComponent(component);
    return m_items.back().get();
}

TkxDataSetItem* TkxDataSetCollection::GetItem(int index) const
{
    if (index < 0 || index >= Count())
        throw EkxBase(QStringLiteral("List index out of bounds (%1)").arg(index));
    return m_items[static_cast<size_t>(index)].get();
}

TDataSet* TkxDataSetCollection::FindDataSet(const QString& name) const
{
    for (const auto& item : m_items) {
        QObject* component = item->Component();
        if (!component) continue;
        // An empty name matches the first component that has no name.
        if (ComponentName(component).compare(name, Qt::CaseInsensitive) == 0)
            return dynamic_cast<TDataSet*>(component);
    }
    return nullptr;
}

QString ComponentName(const QObject* component)
{
    if (!component) return QString();
    if (const auto* ds = dynamic_cast<const TDataSet*>(component); ds && !ds->Name().isEmpty()) return ds->Name();
    return component->objectName();
}
