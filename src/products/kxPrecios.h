// The price formulas every area uses: sale prices from a cost and a margin,
// margins from a cost and a price, chained discounts, line amounts, tax
// quotas, VAT-inclusive prices, invoice totals, available credit and
// percentage changes, with the rounding modes of the sale tariffs.
//
// Percentages are Money values holding the number of percent (21 % is
// 21.0000). Every intermediate a formula keeps is computed exactly and
// stored to 0.0001 with an exact half going to the even digit; rounding to
// N decimals is RoundCurr (halves away from zero). No formula raises: a
// zero divisor gives the result stated beside it. The only global read is
// the company option PrecioVentaIVAIncluido (ProductsOptions()).
#pragma once

#include "framework/data/kxMoney.h"

#include <QList>
#include <QStringList>
#include <cstdint>

namespace products {

// Input decimals of cost prices (the product's last cost, the document
// lines' cost prices) and of sale prices (sale tariffs, special tariffs).
inline constexpr int DecimalesPrecioCoste = 4;
inline constexpr int DecimalesPrecioVenta = 4;

// Option texts of the sale tariffs' rounding mode (0 to 5): "No",
// "0 Decim.", "1 Decim.", "2 Decim.", "3 Decim.", "5 Centimos".
const QStringList& OpcionesRedondeo();
// Option texts of the margin kind (0 none, 1 on cost, 2 on sale).
const QStringList& OpcionesTipoMargen();
// Option texts of a sale tariff's cost base (0 none, 1 standard cost,
// 2 net cost, 3 last cost).
const QStringList& OpcionesBaseCalculo();

// The value rounded by a sale-tariff rounding mode: 0 leaves it, 1 to 4
// give mode - 1 decimals, 5 the nearest 0.05 (halves to the even step),
// any other mode leaves it.
Money RoundByMode(uint8_t mode, Money value);
// n when 0 <= n <= 5, else 0.
int ClampRedondeo(int n);

// cost × 100 / (100 - margin), then × (1 + vat / 100) when sale prices
// include VAT, each stored; rounded by mode. A margin below 0 or above
// 99.9999 gives 0.
Money CalcPrecioVentaMargenVenta(uint8_t mode, Money cost, Money margin, Money vat);
// cost × (1 + markup / 100), then as above. The markup has no bound.
Money CalcPrecioVentaMargenCoste(uint8_t mode, Money cost, Money markup, Money vat);
// Kind 1: on cost; kind 2: on sale; any other kind: 0.
Money CalcPrecioVentaFromCoste(uint8_t kind, uint8_t mode, Money cost, Money margin, Money vat);

// (price - cost) × 100 / |price|; 0 when the price is 0.
Money CalcMargenSobreVenta(Money cost, Money price);
// (price - cost) × 100 / cost, negated when the price is negative; 0 when
// the cost is 0.
Money CalcMargenSobreCoste(Money cost, Money price);
// Kind 1: on cost; kind 2: on sale; any other kind: 0.
Money CalcMargenPct(uint8_t kind, Money cost, Money price);

// The amount after each discount in list order, each step stored; 0 for
// an amount of 0.
Money ApplyDescuentos(const QList<Money>& discounts, Money amount);
// The discounted amount plus the extra amount, rounded to the decimals; 0
// when both amounts are 0.
Money ApplyDescuentosRounded(uint8_t decimals, const QList<Money>& discounts, Money amount, Money extra);
// quantity × price × factor / divisor (quantity × price with a divisor of
// 0), stored; then discounted, plus the extra amount, rounded to the
// decimals. A gross amount of 0 gives 0 and adds no extra amount.
Money CalcImporteLinea(uint8_t decimals, const QList<Money>& discounts, Money quantity, Money price, Money extra,
                       Money factor, Money divisor);
// What the discounts take off the amount, at the decimals; 0 when the
// amount is 0 or every discount is 0 (an empty list included).
Money CalcImporteDescuentos(uint8_t decimals, const QList<Money>& discounts, Money amount);
// The VAT quota plus the surcharge quota of the base, added before their
// one rounding to the decimals; 0 for a base of 0.
Money CalcCuotasImpuestos(uint8_t decimals, Money base, Money vat, Money re);
// net + vat - irpf - finan + suplidos.
Money CalcTotalFactura(Money net, Money vat, Money irpf, Money finan, Money suplidos);
// limit - a1 - ... - a6 + addBack.
Money CalcCreditoDisponible(Money limit, Money a1, Money a2, Money a3, Money a4, Money a5, Money a6, Money addBack);
// (value - base) × 100 / base; 0 when both are 0, 100 when only the base is.
Money CalcVariacionPct(Money value, Money base);
// value × (1 + percent / 100), stored once: a raise by percent (a negative
// percent lowers the value).
Money CalcAumentoPct(Money value, Money percent);
// priceWithVat / (1 + (vat + re) / 100) - tax, stored once. VAT and
// surcharge adding up to -100 (no divisor) give 0.
Money CalcBaseFromPrecioConIVA(Money priceWithVat, Money vat, Money re, Money tax);
// (net + tax) × (1 + (vat + re) / 100), stored once.
Money CalcPrecioConIVA(Money net, Money vat, Money re, Money tax);
// The same rounded to the decimals.
Money CalcPrecioConIVARounded(uint8_t decimals, Money net, Money vat, Money re, Money tax);
// amount / divisor, stored (the nearest 0.0001, a half to even); a divisor
// of 0 gives the amount.
Money CalcCociente(Money amount, Money divisor);
// True when the two differ by less than 0.0001.
bool SameImporte(double a, double b);

} // namespace products
