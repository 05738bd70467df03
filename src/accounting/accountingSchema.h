// The tables of the accounting.
#pragma once

#include "framework/data/kxSchema.h"

namespace accounting {

// The database version that brings the accounting's chart, journal, VAT-book
// and analytic tables with their columns.
inline constexpr int kAccountingVersion = 34;

const QList<TkxTableDecl>& AccountingTables();
// One of them by name: what this area's data components point at
// (accounting::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);
// Its views: the balances of every account over the kept sums of the
// sub-accounts (ZEVCuentasSaldos over ZEVSubcuentasSaldos).
const QList<TkxViewDecl>& AccountingViews();

} // namespace accounting
