// What the product labels print besides the product's own fields: the
// number of copies a label run accepts, the supplier a label names, and the
// product-and-lot texts of a stock label.
#pragma once

#include <QDate>
#include <QString>

class TkxConnection;

namespace products {

// The copies of each product label: 1 to 1000; anything else prints one.
int CopiasEtiquetaProducto(int copias);

// The supplier a product label shows: the last one it was bought from when
// set (not 0), else the usual one.
int ProveedorEtiquetaProducto(int ultimo, int habitual);

// "P01 L1": the product code and the lot, trimmed.
QString ProductoYLote(const QString& codigo, const QString& lote);
// "P01 L1050326": the product code, the lot and, straight after it, the
// expiry date as ddmmyy; without an expiry date no date part at all.
QString ProductoLoteYFechaCaducidad(const QString& codigo, const QString& lote, const QDate& caducidad);

// The allergen codes of the product (its ProductosAlergenos rows in the
// current company, in Alergeno order) joined with ", ".
QString AlergenosProducto(TkxConnection* connection, const QString& codigo);

} // namespace products
