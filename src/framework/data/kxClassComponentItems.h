// Items of collections in the textual component form (kxClassComponentText.h)
// described as a table of stored properties: each entry names a property,
// reads it from an object (nothing when it is not written) and writes it.
#pragma once

#include "framework/data/kxClassComponentText.h"
#include "framework/data/kxExceptions.h"

#include <QString>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

template <class T> struct TkxStored {
    QString Name;
    std::function<std::optional<TkxTextValue>(const T&)> Read;
    std::function<void(T&, const TkxTextValue&)> Write;
};

template <class T> using TkxStoredList = std::vector<TkxStored<T>>;

// The item of an object: the properties its table writes, in table order.
template <class T> TkxTextItem StoredItemOf(const T& object, const TkxStoredList<T>& list)
{
    TkxTextItem item;
    for (const TkxStored<T>& p : list)
        if (auto v = p.Read(object)) item.properties.push_back({p.Name, std::move(*v)});
    return item;
}

// Reads an item into an object; a property the table does not hold raises
// "la propiedad <name> no existe".
template <class T> void ReadStoredItem(T& object, const TkxTextItem& item, const TkxStoredList<T>& list)
{
    for (const TkxTextProperty& property : item.properties) {
        auto it = std::find_if(list.begin(), list.end(), [&](const TkxStored<T>& p) {
            return p.Name.compare(property.name, Qt::CaseInsensitive) == 0;
        });
        if (it == list.end()) throw EkxException(QStringLiteral("la propiedad %1 no existe").arg(property.name));
        it->Write(object, property.value);
    }
}
