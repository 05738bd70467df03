// The tables of products and variants: the product master of a company
// (Productos) and what a product carries besides its record (kit lines,
// units, special tariffs, quantity prices, suppliers) with the company's
// product categories and attribute tables; its descriptive sub-tables
// (notes, pictures, links, translations, lots and their block history,
// manufacturing phases, allergens, phytosanitary classes) and the small
// masters it points to (manufacturers, product types, seasons); the
// warehouses of a company with their inspections and the analyses of each
// inspection; the code tables of the products' technical sheets
// (characteristics, nutrition analysis types, standards), shared by every
// company; and the variants of a company's products with the variant
// templates, shared by every company.
#pragma once

#include "framework/data/kxSchema.h"

namespace products {

const QList<TkxTableDecl>& ProductsTables();
// One of them by name: what this area's data components point at
// (products::Table(QStringLiteral("...")) in GetParams); raises EDatabaseError
// when the area declares no such table.
const TkxTableDecl& Table(const QString& name);

} // namespace products
