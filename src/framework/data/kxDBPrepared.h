// Statements run through the connection's prepared ones, for code that
// reads or writes many rows by key and cannot afford a data component per
// row.
#pragma once

#include "framework/data/kxTypes.h"
#include "framework/data/kxVariant.h"

#include <QHash>
#include <QList>
#include <QString>

#include <functional>
#include <vector>

class TkxConnection;
class TkxDbStatement;
class TkxSQLParamList;

// A statement of the connection's prepared ones (prepared on first use),
// its :NAMES bound from `params` by upper-cased name (a name absent from
// them binds null): the rows it read, and the rows it wrote.
QList<VariantList> KxPreparedRows(TkxConnection& connection, const QString& sql,
                                  const QHash<QString, Variant>& params);
int64_t KxPreparedExecute(TkxConnection& connection, const QString& sql, const QHash<QString, Variant>& params);
// The rows of such a statement read one at a time and kept nowhere, for a
// reader that turns each into its own structure at once: `row` is called
// with the statement standing on each row (its Value(column)). `types`
// gives by position the type of a column the database does not tell (an
// expression on SQLite), as a query's column types do; the values of
// `params` are bound by name.
void KxPreparedEachRow(TkxConnection& connection, const QString& sql, const TkxSQLParamList& params,
                       const std::vector<TFieldType>& types, const std::function<void(const TkxDbStatement&)>& row);

// The planner's statistics of a table that a run has grown by `rowsAdded`
// rows, gathered again (inside the run's transaction, its own rows
// counted) when they count fewer rows than that: on a backend whose plans
// follow them (PostgreSQL), a table whose statistics were taken nearly
// empty keeps, for the run's statements and its foreign keys' checks,
// plans that read the whole table for each row. True when gathered (not
// when another session held the table for its own analysis meanwhile).
bool KxRefreshGrownStatistics(TkxConnection& connection, const QString& table, int64_t rowsAdded);
