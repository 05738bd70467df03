/*
 * Names each value by its position, the first being number 1, and later binds them by name,
 * passing over names that the parameters lack.
 */
#include "framework/data/kxSQLParams.h"

#include "framework/data/kxDB.h"

QString TkxSQLParamList::Add(const Variant& value)
{
    const QString name = m_prefix + QString::number(m_items.size() + 1);
    m_items.append(qMakePair(name, value));
    return u':' + name;
}

void TkxSQLParamList::ApplyTo(TkxParams& params) const
{
    for (const auto& [name, value] : m_items)
        if (TkxParam* p = params.FindParam(name)) p->SetValue(value);
}
