// Key navigation: steps to the first, prior, next or last key of a table
// with a one-row query ordered by the key, so that record windows move
// through a table without loading it. The query returns the key columns
// (SelectNeighbour), or the whole row for a query that takes it as its
// record (StepTo).
#pragma once

#include "framework/data/kxVariant.h"

#include <QList>
#include <QObject>
#include <QString>
#include <memory>

class TField;
class TkxConnection;
class TkxQuery;

class TkxSQLNavigator : public QObject {
public:
    explicit TkxSQLNavigator(QObject* owner = nullptr);
    ~TkxSQLNavigator() override;

    void SetConnection(TkxConnection* connection);
    QString TableName;
    bool PerCompany = false;
    // Key values of the row last found: one value, or an array in key order.
    Variant Value;

    // Ascending key order.
    bool First(const QList<TField*>& keyFields, const Variant& values, const Variant& operators);
    bool Next(const QList<TField*>& keyFields, const Variant& values, const Variant& operators);
    // Descending key order.
    bool Last(const QList<TField*>& keyFields, const Variant& values, const Variant& operators);
    bool Prior(const QList<TField*>& keyFields, const Variant& values, const Variant& operators);

    // The one-row search itself.
    bool SelectNeighbour(const QList<TField*>& keyFields, const Variant& values, const Variant& operators,
                         bool descending);
    // The same search returning the whole row, which `target` (a query of
    // every column of the table, whose text and parameters stay) takes as
    // its one record: one statement per step. False, target left as it
    // was, when there is no such row or the search fails (the error is
    // reported, or thrown without a reporter); Value is the row's key. An
    // error of target's open is thrown.
    bool StepTo(TkxQuery& target, const QList<TField*>& keyFields, const Variant& values, const Variant& operators,
                bool descending);
    // The query of the last search.
    TkxQuery* Query() const { return m_query; }

private:
    // The query of the search's statement, its parameters set.
    TkxQuery* ShapeQuery(const QList<TField*>& keyFields, const Variant& values, const Variant& operators, bool descending,
                         bool wholeRow);
    // Value from the key fields of the row found.
    void TakeKey(const QList<TField*>& fields);

    // One query per statement shape (direction, operators, company), so
    // that alternating directions keep their prepared statements and
    // parameters instead of rebuilding them.
    struct Shapes;
    std::unique_ptr<Shapes> m_shapes;
    TkxConnection* m_connection = nullptr;
    TkxQuery* m_query;
};
