// The tables of the customs deposit: a deposit's header
// (DepositoAlmacenCab) and its lines (DepositoAlmacenLin), per company.
#pragma once

#include "framework/data/kxSchema.h"

namespace customs {

// The database version that brought the customs deposit.
inline constexpr int kDepositosVersion = 66;

const QList<TkxTableDecl>& CustomsTables();
// One of them by name (customs::Table(QStringLiteral("...")) in GetParams);
// raises EDatabaseError when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace customs
