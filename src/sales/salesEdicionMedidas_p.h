// What the lines billed by measure of delivery notes, quotes and orders
// share: the product of the line, the calculator loaded from the line, the
// quantity that gives back the rounded amount of each piece, the measures
// a kind of billing refuses, and the energy surcharge per piece.
#pragma once

#include "framework/data/kxMoney.h"

class TField;
class TkxDataComponent;

namespace products {
class TdcProductos;
class TkxCalculoMultiplesCristal;
} // namespace products

namespace sales::edicion {

// The line's product as the current row of `productos` (codes compared
// without case; read again when another is there; a missing one raises).
void ProductoDeLinea(const TkxDataComponent& lin, products::TdcProductos& productos);

// The calculator from the line's measures and edges, and from the product's
// multiples and minimum (the current row of `productos`; without a product,
// multiples of 1 and no minimum).
void CargarCalculadora(products::TkxCalculoMultiplesCristal& cristal, const TkxDataComponent& lin,
                       const products::TdcProductos* productos);

// The quantity whose product by the line's net price (PrecioVenta with its
// five discounts, 4 decimals) is the pieces times the amount of one piece
// rounded to the header's MonedaDecimales; 4 decimals. 0 for no pieces;
// without a net price to divide by, the measure times the pieces.
Money CantidadEquivalente(const TkxDataComponent& lin, const TkxDataComponent& cab, Money piezas, double medida);

// FacturacionPor 0 wants no measures and no edges, 1 no edges: the first of
// MedidaAncho, MedidaAlto, ManufacturaAncho, ManufacturaAlto that is not 0 is
// refused with "Valor Incorrecto" (key field Linea).
void ValidarMedidasLinea(const TkxDataComponent& lin);

// The IPV of a line whose product (the current row of `productos`) carries
// the energy surcharge and that has a price: the header's RecargoEnergetico
// times PesoBruto, two decimals; else 0.
Money RecargoEnergeticoLinea(const TkxDataComponent& lin, const TkxDataComponent& cab,
                             const products::TdcProductos& productos);

} // namespace sales::edicion
