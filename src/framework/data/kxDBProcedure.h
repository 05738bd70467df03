// Procedure components and dataset collections.
//
// A procedure component holds business rules that several windows share
// (document editing rules, shared accounting procedures): it owns the data
// components it needs and is owned by the window or process that uses it.
// A dataset collection is an ordered list of references to datasets that
// windows and designers keep to know which datasets they work on.
#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <vector>

class TDataSet;
class TkxDataSetCollection;

// Base of the non-visual business-rule components ("Tpc" + subject); it adds
// nothing of its own and marks the role.
class TkxProcedureComponent : public QObject {
public:
    explicit TkxProcedureComponent(QObject* owner = nullptr) : QObject(owner) {}
};

// One entry of a dataset collection: a reference (not owned) to a dataset or
// another component. The reference becomes null when that object is freed.
class TkxDataSetItem {
public:
    explicit TkxDataSetItem(TkxDataSetCollection* collection = nullptr) : m_collection(collection) {}

    QObject* Component() const { return m_component.data(); }
    void SetComponent(QObject* component) { m_component = component; }
    TkxDataSetCollection* Collection() const { return m_collection; }
    // The window that lists the dataset may not change it.
    bool ReadOnly = false;

    // Copies the reference of another item, inside an update bracket of the
    // owning collection when there is one.
    void Assign(const TkxDataSetItem& source);

private:
    TkxDataSetCollection* m_collection;
    QPointer<QObject> m_component;
};

// Ordered collection of dataset items. Freeing it leaves the datasets alone.
class TkxDataSetCollection {
public:
    TkxDataSetCollection() = default;
    TkxDataSetCollection(const TkxDataSetCollection&) = delete;
    TkxDataSetCollection& operator=(const TkxDataSetCollection&) = delete;

    // A new item holding the reference; returns the item.
    TkxDataSetItem* Add(QObject* component);
    int Count() const { return static_cast<int>(m_items.size()); }
    // The item at a 0-based index; throws EkxBase "List index out of bounds (n)" otherwise.
    TkxDataSetItem* GetItem(int index) const;
    void Clear() { m_items.clear(); }
    // The dataset of the first item whose component is named `name` (letter
    // case ignored); items without a component are skipped; nullptr when
    // none matches or the component found is not a dataset.
    TDataSet* FindDataSet(const QString& name) const;

    void BeginUpdate() { ++m_updateCount; }
    void EndUpdate() { if (m_updateCount > 0) --m_updateCount; }
    int UpdateCount() const { return m_updateCount; }

private:
    std::vector<std::unique_ptr<TkxDataSetItem>> m_items;
    int m_updateCount = 0;
};

// The name of a component as collections compare it: a dataset's own name,
// else the object name.
QString ComponentName(const QObject* component);
