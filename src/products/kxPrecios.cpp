/*
 * Computes prices, margins, discounts and taxes on integer units of Money, so no binary fractions
 * enter the amounts. Products are formed in 128 bits, and Store then divides and rounds once,
 * which makes it the place where nearly all intermediate precision is settled. The sale-price
 * formulas share FinishSalePrice and the discount formulas share Discounted, so a change in either
 * helper reaches several public functions. Rounding to a number of decimals comes last, after the
 * intermediates have been stored.
 */
#include "products/kxPrecios.h"

#include "framework/data/kxUtils.h"
#include "products/productsOptions.h"

#include <algorithm>
#include <cmath>

namespace products {

namespace {

using I128 = __int128;

// 100 % in units of the currency: a percentage p is the fraction
// p.Units() / kHundred.
constexpr int64_t kHundred = 100 * Money::Scale;

// num / den in units of the currency, rounded to the nearest unit with an
// exact half to the even one: how every intermediate is stored. den is not 0.
Money Store(I128 num, I128 den)
{
    // The half test below needs a positive divisor; moving the sign to num leaves the quotient
    // unchanged.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    I128 q = num / den;
    I128 r = num % den;
    if (r < 0) r = -r;
    // In units, 25/10 stays at 2 and 35/10 goes to 4, the even neighbours. The direction comes
    // from num because q may be 0: -7/10 has q = 0 and must become -1.
    if (2 * r > den || (2 * r == den && q % 2 != 0)) q += num < 0 ? -1 : 1;
    // Only the intermediate has 128 bits; the quotient itself must fit in 64.
    return Money::FromUnits(static_cast<int64_t>(q));
}

// value × (1 + percent / 100), stored.
Money AddPercent(Money value, Money percent)
{
    // 10.0000 plus 21 %: 100000 × 1210000 / 1000000 = 121000 units, which is 12.1000.
    return Store(static_cast<I128>(value.Units()) * (kHundred + percent.Units()), kHundred);
}

// Steps 2 to 4 of both sale-price formulas: VAT added when sale prices
// include it, then the rounding mode.
Money FinishSalePrice(uint8_t mode, Money price, Money vat)
{
    // VAT goes in before the rounding, so that the price with VAT is the one that ends on the
    // chosen step.
    if (ProductsOptions().PrecioVentaIVAIncluido) price = AddPercent(price, vat);
    return RoundByMode(mode, price);
}

// The chained discounts applied to a non-zero amount, each step stored.
Money Discounted(const QList<Money>& discounts, Money amount)
{
    // Discounts chain and do not add up: 100 less 10 and 5 is 90, then 85.5, not 85. A negative
    // discount raises the amount.
    for (const Money d : discounts) amount = AddPercent(amount, -d);
    return amount;
}

// The discounted amount plus the extra amount, rounded to the decimals.
Money DiscountedPlusExtra(uint8_t decimals, const QList<Money>& discounts, Money amount, Money extra)
{
    Money r = amount.IsZero() ? Money() : Discounted(discounts, amount);
    if (!extra.IsZero()) r += extra;
    return RoundCurr(decimals, r);
}

} // namespace

const QStringList& OpcionesRedondeo()
{
    // The position in the list is the mode number RoundByMode takes, so the order must not change.
    static const QStringList texts{QStringLiteral("No"),       QStringLiteral("0 Decim."), QStringLiteral("1 Decim."),
                                   QStringLiteral("2 Decim."), QStringLiteral("3 Decim."), QStringLiteral("5 Centimos")};
    return texts;
}

const QStringList& OpcionesTipoMargen()
{
    static const QStringList texts{QString(), QStringLiteral("Sobre Coste"), QStringLiteral("Sobre Venta")};
    return texts;
}

const QStringList& OpcionesBaseCalculo()
{
    static const QStringList texts{QString(), QStringLiteral("Coste Estandard"), QStringLiteral("Coste Neto"),
                                   QStringLiteral("Ultimo Coste")};
    return texts;
}

Money RoundByMode(uint8_t mode, Money value)
{
    if (mode >= 1 && mode <= 4) return RoundCurr(mode - 1, value);
    if (mode == 5) return RoundToFiveCents(value);
    return value;
}

int ClampRedondeo(int n)
{
    return n >= 0 && n <= 5 ? n : 0;
}

Money CalcPrecioVentaMargenVenta(uint8_t mode, Money cost, Money margin, Money vat)
{
    // A margin of 100 would make the divisor below 0. The highest one allowed, 99.9999, leaves a
    // divisor of one unit.
    if (margin < Money() || margin > Money::FromUnits(kHundred - 1)) return Money();
    // The margin is a share of the price: cost 80 with margin 20 gives 80 × 100 / 80 = 100.
    const Money price = Store(static_cast<I128>(cost.Units()) * kHundred, kHundred - margin.Units());
    return FinishSalePrice(mode, price, vat);
}

Money CalcPrecioVentaMargenCoste(uint8_t mode, Money cost, Money markup, Money vat)
{
    // The markup is a share of the cost, so cost 80 needs 25 here to reach the same 100.
    return FinishSalePrice(mode, AddPercent(cost, markup), vat);
}

Money CalcPrecioVentaFromCoste(uint8_t kind, uint8_t mode, Money cost, Money margin, Money vat)
{
    switch (kind) {
    case 1: return CalcPrecioVentaMargenCoste(mode, cost, margin, vat);
    case 2: return CalcPrecioVentaMargenVenta(mode, cost, margin, vat);
    default: return Money();
    }
}

Money CalcMargenSobreVenta(Money cost, Money price)
{
    if (price.IsZero()) return Money();
    // The negative factor cancels the sign of a negative price, which amounts to dividing by its
    // absolute value: cost 80 and price 100 give 20, cost -80 and price -100 give -20.
    const int64_t s = price < Money() ? -kHundred : kHundred;
    return Store(static_cast<I128>((price - cost).Units()) * s, price.Units());
}

Money CalcMargenSobreCoste(Money cost, Money price)
{
    if (cost.IsZero()) return Money();
    // The sign follows the price here too, though the divisor is the cost: cost -80 and price -100
    // give -25, the same sign as the margin on sale.
    const int64_t s = price < Money() ? -kHundred : kHundred;
    return Store(static_cast<I128>((price - cost).Units()) * s, cost.Units());
}

Money CalcMargenPct(uint8_t kind, Money cost, Money price)
{
    switch (kind) {
    case 1: return CalcMargenSobreCoste(cost, price);
    case 2: return CalcMargenSobreVenta(cost, price);
    default: return Money();
    }
}

Money ApplyDescuentos(const QList<Money>& discounts, Money amount)
{
    return amount.IsZero() ? Money() : Discounted(discounts, amount);
}

Money ApplyDescuentosRounded(uint8_t decimals, const QList<Money>& discounts, Money amount, Money extra)
{
    // Unlike CalcImporteLinea, an amount of 0 with an extra amount still gives the extra.
    if (amount.IsZero() && extra.IsZero()) return Money();
    return DiscountedPlusExtra(decimals, discounts, amount, extra);
}

Money CalcImporteLinea(uint8_t decimals, const QList<Money>& discounts, Money quantity, Money price, Money extra,
                       Money factor, Money divisor)
{
    const I128 qp = static_cast<I128>(quantity.Units()) * price.Units();
    // Each Money factor carries one Scale. Two factors need one division by Scale; three need two,
    // one of them supplied by the divisor's own units. 3 × 2.50 × 12 / 1 gives 90.
    const Money gross = divisor.IsZero() ? Store(qp, Money::Scale)
                                         : Store(qp * factor.Units(), static_cast<I128>(divisor.Units()) * Money::Scale);
    // Tested after storing, so a product that rounds to 0.0000 also drops the extra amount.
    if (gross.IsZero()) return Money();
    return DiscountedPlusExtra(decimals, discounts, gross, extra);
}

Money CalcImporteDescuentos(uint8_t decimals, const QList<Money>& discounts, Money amount)
{
    if (amount.IsZero() || std::all_of(discounts.begin(), discounts.end(), [](Money d) { return d.IsZero(); }))
        return Money();
    // Subtracts two rounded amounts, so discount and net add up to the rounded amount. At 2
    // decimals, 10.05 less 10 % is 9.045, rounded to 9.05, and the discount is 1.00.
    return RoundCurr(decimals, amount) - ApplyDescuentosRounded(decimals, discounts, amount, Money());
}

Money CalcCuotasImpuestos(uint8_t decimals, Money base, Money vat, Money re)
{
    if (base.IsZero()) return Money();
    Money q;
    if (!vat.IsZero()) q = Store(static_cast<I128>(base.Units()) * vat.Units(), kHundred);
    // Multiplying the stored VAT quota by kHundred puts it over the same divisor as the surcharge.
    // A base of 100 with 21 and 5.2 gives 26.20.
    if (!re.IsZero())
        q = Store(static_cast<I128>(base.Units()) * re.Units() + static_cast<I128>(q.Units()) * kHundred, kHundred);
    return RoundCurr(decimals, q);
}

Money CalcTotalFactura(Money net, Money vat, Money irpf, Money finan, Money suplidos)
{
    return net + vat - irpf - finan + suplidos;
}

Money CalcCreditoDisponible(Money limit, Money a1, Money a2, Money a3, Money a4, Money a5, Money a6, Money addBack)
{
    return limit - a1 - a2 - a3 - a4 - a5 - a6 + addBack;
}

Money CalcAumentoPct(Money value, Money percent) { return AddPercent(value, percent); }

Money CalcVariacionPct(Money value, Money base)
{
    // No percentage exists over a base of 0, so any change from it counts as 100, a fall included.
    if (base.IsZero()) return value.IsZero() ? Money() : Money::FromInt(100);
    return Store(static_cast<I128>((value - base).Units()) * kHundred, base.Units());
}

Money CalcBaseFromPrecioConIVA(Money priceWithVat, Money vat, Money re, Money tax)
{
    const I128 factor = static_cast<I128>(kHundred) + vat.Units() + re.Units();
    if (factor == 0) return Money();
    // The tax is multiplied by the factor to share the single division. 121 with VAT 21 and tax 2
    // gives 98, and CalcPrecioConIVA turns 98 back into 121.
    return Store(static_cast<I128>(priceWithVat.Units()) * kHundred - static_cast<I128>(tax.Units()) * factor, factor);
}

Money CalcPrecioConIVA(Money net, Money vat, Money re, Money tax)
{
    // The tax is added before the percentages, so it bears VAT and surcharge too.
    return Store(static_cast<I128>((net + tax).Units()) * (static_cast<I128>(kHundred) + vat.Units() + re.Units()),
                 kHundred);
}

Money CalcPrecioConIVARounded(uint8_t decimals, Money net, Money vat, Money re, Money tax)
{
    return RoundCurr(decimals, CalcPrecioConIVA(net, vat, re, tax));
}

bool SameImporte(double a, double b)
{
    // The tolerance is absolute, the same for small and large amounts.
    return std::fabs(a - b) < 0.0001;
}

Money CalcCociente(Money amount, Money divisor)
{
    if (divisor.IsZero()) return amount;
    // Dividing units by units cancels the scale, so it is multiplied back in first: 10 / 3 gives
    // 3.3333.
    return Store(static_cast<I128>(amount.Units()) * Money::Scale, divisor.Units());
}

} // namespace products
