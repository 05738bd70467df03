/*
 * Turns a line's plain values into prices, amounts, cost and company-currency figures, holding no
 * state between calls. Products go through one multiplication that keeps four decimals, and
 * rounding to a document's or company's decimals comes after it. The rate comes from one function
 * for the line's net price and its company-currency amount, so both read a zero rate alike.
 */
#include "documents/kxLineasDocumentos.h"

#include "products/kxPrecios.h"

namespace documents {

using namespace products;

// Works on the raw integer units: their product carries the scale twice, so one division by it
// gives the result. The 128-bit type keeps that product from overflowing; the final result must
// still fit 64 bits.
Money MultiplicarGuardado(Money a, Money b)
{
    using I128 = __int128;
    const I128 num = static_cast<I128>(a.Units()) * b.Units();
    const I128 den = Money::Scale;
    I128 q = num / den;
    I128 r = num % den;
    if (r < 0) r = -r;
    // An exact half moves only an odd quotient: 0.0001 × 0.5 gives 0, 0.0003 × 0.5 gives 0.0002.
    // The step takes its sign from the product because the quotient may be 0.
    if (2 * r > den || (2 * r == den && q % 2 != 0)) q += num < 0 ? -1 : 1;
    return Money::FromUnits(static_cast<int64_t>(q));
}

Money TasaDocumento(const TMonedaDocumento& moneda)
{
    return moneda.Cotizacion == 0 ? Money::FromInt(1) : Money::FromDouble(moneda.Cotizacion);
}

TPreciosLinea CalcPreciosLinea(const TMonedaDocumento& moneda, Money precio, Money iva, Money re, Money ipv)
{
    TPreciosLinea p;
    if (moneda.PreciosConIVAIncluido) {
        // The rounded price comes first and the net price is derived from it, so the two agree.
        // With 21 % VAT alone, 9.99 gives 12.0879, rounded to 12.09, and the net price becomes
        // 9.9917.
        p.PrecioConIVA = RoundCurr(moneda.Decimales, CalcPrecioConIVA(precio, iva, re, ipv));
        p.Precio = CalcBaseFromPrecioConIVA(p.PrecioConIVA, iva, re, ipv);
    } else {
        p.Precio = precio;
        p.PrecioConIVA = CalcPrecioConIVA(precio, iva, re, ipv);
    }
    return p;
}

TImportesLinea CalcImportesLinea(const TMonedaDocumento& moneda, const TLineaImportes& l)
{
    TImportesLinea r;
    const uint8_t dec = moneda.Decimales;
    const Money bruto = MultiplicarGuardado(l.Precio, l.CantAFacturar);
    r.ImporteConIVA = ApplyDescuentosRounded(dec, l.Dtos, MultiplicarGuardado(l.PrecioConIVA, l.CantAFacturar), Money());
    r.Importe = ApplyDescuentosRounded(dec, l.Dtos, bruto, l.ImporteRecargo);
    r.ImporteDtos = CalcImporteDescuentos(dec, l.Dtos, bruto);
    const Money tasa = TasaDocumento(moneda);
    const auto abs = [](Money m) { return m < Money() ? -m : m; };
    const Money importeTasa = MultiplicarGuardado(r.Importe, tasa);
    // The order of these cases decides the divisor and keeps zero from being one. The computed
    // results lose their sign; the value kept in the last case is copied as it is.
    if (l.ConUnidadMedida && !l.UnidadesNeto.IsZero())
        r.PrecioNetoDL = abs(CalcCociente(importeTasa, l.UnidadesNeto));
    else if (!l.CantidadNeto.IsZero())
        r.PrecioNetoDL = abs(CalcCociente(importeTasa, l.CantidadNeto));
    else if (l.NetoDesdePrecio)
        r.PrecioNetoDL = abs(MultiplicarGuardado(l.Precio, tasa));
    else
        r.PrecioNetoDL = l.PrecioNetoDL;
    const Money n = l.ConUnidadMedida && !l.Unidades.IsZero() ? l.Unidades : l.Cantidad;
    const Money coste = l.SinProducto && l.PrecioCosteManualDL > Money() ? l.PrecioCosteManualDL : l.PrecioCosteDL;
    r.ImporteCoste = MultiplicarGuardado(coste, n) + l.CostePortes;
    r.ImporteDL = CalcImporteDL(r.Importe, moneda);
    return r;
}

Money CalcImporteRecargoLinea(uint8_t decimales, Money cantidad, Money ipv)
{
    return RoundCurr(decimales, MultiplicarGuardado(cantidad, ipv));
}

Money CalcImporteDL(Money importe, const TMonedaDocumento& moneda)
{
    const Money tasa = TasaDocumento(moneda);
    // At rate 1 the amount returns unrounded: 10.125 stays so, while at 1.5 it gives 15.1875 and
    // then 15.19.
    if (tasa == Money::FromInt(1)) return importe;
    return RoundCurr(2, MultiplicarGuardado(importe, tasa));
}

Money CalcImporteTotalDL(Money total, double cotizacion, uint8_t decimalesEmpresa)
{
    return RoundCurr(decimalesEmpresa, MultiplicarGuardado(total, Money::FromDouble(cotizacion)));
}

Money CalcImporteComponente(uint8_t decimalesEmpresa, Money precio, double cantidad, const QList<Money>& dtos)
{
    return ApplyDescuentosRounded(decimalesEmpresa, dtos, MultiplicarGuardado(precio, Money::FromDouble(cantidad)), Money());
}

} // namespace documents
