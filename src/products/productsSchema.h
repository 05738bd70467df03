// The tables of products and variants: the product master of a company
// (Productos) with its sub-tables, the warehouses of a company with their
// inspections and the analyses of each inspection, the code tables of the
// products' technical sheets (characteristics, nutrition analysis types,
// standards), shared by every company, and the variants of a company's
// products with the variant templates, shared by every company.
#pragma once

#include "framework/data/kxSchema.h"

namespace products {

const QList<TkxTableDecl>& ProductsTables();
// One of them by name: what this area's data components point at
// (products::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace products
