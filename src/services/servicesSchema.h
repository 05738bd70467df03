// The tables of work orders, rentals and CRM.
#pragma once

#include "framework/data/kxSchema.h"

namespace services {

const QList<TkxTableDecl>& ServicesTables();
// One of them by name; raises EDatabaseError when the area declares no such
// table.
const TkxTableDecl& Table(const QString& name);
// The per-customer views of workshop documents and rentals.
const QList<TkxViewDecl>& ServicesViews();

} // namespace services
