// Statements run through the connection's prepared ones, for code that
// reads or writes many rows by key and cannot afford a data component per
// row.
#pragma once

#include "framework/data/kxVariant.h"

#include <QHash>
#include <QList>
#include <QString>

class TkxConnection;

// A statement of the connection's prepared ones (prepared on first use),
// its :NAMES bound from `params` by upper-cased name (a name absent from
// them binds null): the rows it read, and the rows it wrote.
QList<VariantList> KxPreparedRows(TkxConnection& connection, const QString& sql,
                                  const QHash<QString, Variant>& params);
int64_t KxPreparedExecute(TkxConnection& connection, const QString& sql, const QHash<QString, Variant>& params);
