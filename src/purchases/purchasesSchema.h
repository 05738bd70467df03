// The tables of suppliers and purchase documents.
#pragma once

#include "framework/data/kxSchema.h"

namespace purchases {

const QList<TkxTableDecl>& PurchasesTables();
// One of them by name: what this area's data components point at
// (purchases::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace purchases
