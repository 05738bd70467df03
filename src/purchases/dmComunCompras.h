// What purchase quotes, orders and delivery notes share: the fields their
// headers decorate alike, a new header's defaults and its stamps; of their
// lines the quantity rule (the base units a quantity in the line's unit of measure
// stands for), the line amounts, the checks of price and quantities, the
// kind of a line and the fields they decorate alike. The components of
// dmDocumentosCompras and dmAlbaranesCompras call them on their current row.
#pragma once

#include "framework/data/kxMoney.h"

class TkxDataComponent;

namespace purchases {

// Decorates the fields the headers of every purchase document share.
void DecorarCabeceraCompra(TkxDataComponent& cab);
// A new header: Serie 1 ("A"), Conforme, the rate 1, the company's currency
// decimals, no levy nor Intrastat, both stamps now.
void NuevaCabeceraCompra(TkxDataComponent& cab);
// The modification stamp: now and the current user.
void SellarCabeceraCompra(TkxDataComponent& cab);

// The quantity rule over a quantity and the line's UnidadMedida,
// CantPorUnidadMedida (the factor) and CantPorEnvase: 0 for no quantity;
// the quantity times the factor for a unit with a factor; the quantity for
// a unit without factor but with a package, or for no unit; `propias` (the
// line's own units, no constraint) for a unit with neither.
Money UnidadesLineaCompra(const TkxDataComponent& lin, Money cantidad, Money propias);
// The inverse rule: the quantity the line's Unidades stand for.
Money CantidadLineaCompra(const TkxDataComponent& lin);
// 0 product line, 1 text line, 2 quantity without product, 3 empty line.
int TipoLineaCompra(const TkxDataComponent& lin);

// Importe, ImporteDtos, PrecioNetoDL, ImporteDL and ImporteConIVA of the
// line from CantAFacturar, PrecioCompra, the four discounts in turn (each
// step to four decimals), the levy Cantidad x IPV (none on a zero gross
// under yield pricing) and `sumar` (a note's freight and surcharge), at the
// header's MonedaDecimales and its Cotizacion (0 counts as 1).
void CalcularImportesLineaCompra(TkxDataComponent& lin, const TkxDataComponent& cab, Money sumar);

// The checks of a line before it is saved, each a field error whose key is
// Producto: a negative price; units and quantity not both zero or both
// not, or units the quantity rule does not give (the pair given, then the
// received pair when `recibidas`); a priced line without quantity when
// `cantidadConPrecio`.
void ValidarLineaCompra(TkxDataComponent& lin, bool recibidas, bool cantidadConPrecio);

// Decorates the fields the lines of every purchase document share, with the
// captions, options, lists and formats they have in all of them.
void DecorarLineaCompra(TkxDataComponent& lin);

} // namespace purchases
