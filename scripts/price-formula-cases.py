#!/usr/bin/env python3
"""Prints the rows of the second case table of tests/products/kxPrecios_test.cpp.

The price formulas computed a second time, from their written rules, with
Python's decimal module: every stored intermediate is quantized to 0.0001
with ROUND_HALF_EVEN, every rounding to N decimals with ROUND_HALF_UP (an
exact half away from zero), the 0.05 step as value × 20 rounded
ROUND_HALF_EVEN. The inputs are a few chosen to land on exact halves and a
seeded random draw. Run:  python3 scripts/price-formula-cases.py
"""
import random
from decimal import ROUND_HALF_EVEN, ROUND_HALF_UP, Decimal

from decimalsteps import D, UNIT, store, round_curr





def by_mode(mode, x):
    if 1 <= mode <= 4:
        return round_curr(mode - 1, x)
    if mode == 5:
        return store((x * 20).quantize(D(1), rounding=ROUND_HALF_EVEN) / 20)
    return x


def finish(iva, mode, p, vat):
    if iva:
        p = store(p * (1 + vat / 100))
    return by_mode(mode, p)


def margen_venta(iva, mode, cost, margin, vat):
    if margin < 0 or margin > D("99.9999"):
        return D(0)
    return finish(iva, mode, store(cost * 100 / (100 - margin)), vat)


def margen_coste(iva, mode, cost, markup, vat):
    return finish(iva, mode, store(cost * (1 + markup / 100)), vat)


def sobre_venta(cost, price):
    if price == 0:
        return D(0)
    s = 100 if price >= 0 else -100
    return store((price - cost) * s / price)


def sobre_coste(cost, price):
    if cost == 0:
        return D(0)
    s = 100 if price >= 0 else -100
    return store((price - cost) * s / cost)


def descuentos(lst, amount):
    if amount == 0:
        return D(0)
    r = amount
    for d in lst:
        r = store(r * (1 - d / 100))
    return r


def descuentos_rounded(dec, lst, amount, extra):
    if amount == 0 and extra == 0:
        return D(0)
    r = descuentos(lst, amount)
    if extra != 0:
        r = store(r + extra)
    return round_curr(dec, r)


def importe_linea(dec, lst, qty, price, extra, factor, divisor):
    g = store(qty * price * factor / divisor if divisor != 0 else qty * price)
    if g == 0:
        return D(0)
    return descuentos_rounded(dec, lst, g, extra)


def importe_descuentos(dec, lst, amount):
    if amount == 0 or all(d == 0 for d in lst):
        return D(0)
    return round_curr(dec, amount) - descuentos_rounded(dec, lst, amount, D(0))


def cuotas(dec, base, vat, re):
    if base == 0:
        return D(0)
    q = D(0)
    if vat != 0:
        q = store(base * vat / 100)
    if re != 0:
        q = store(base * re / 100 + q)
    return round_curr(dec, q)


def variacion(value, base):
    if value == 0 and base == 0:
        return D(0)
    if base == 0:
        return D(100)
    return store((value - base) * 100 / base)


def base_from_iva(pv, vat, re, tax):
    return store(pv / (1 + (vat + re) / 100) - tax)


def precio_con_iva(net, vat, re, tax):
    return store((net + tax) * (1 + (vat + re) / 100))


def text(x):
    if isinstance(x, list):
        return "[" + ";".join(text(v) for v in x) + "]"
    if isinstance(x, Decimal):
        s = format(x.normalize(), "f")
        return "0" if s in ("-0", "0") else s
    return str(x)


def row(iva, name, args, result):
    call = "%s(%s)" % (name, ", ".join(text(a) for a in args))
    print('        {%s, "%s", "%s"},' % ("true" if iva else "false", call, text(result)))


def money(rng, whole):
    return D(rng.randint(-whole * 10000, whole * 10000)) / 10000


def percent(rng):
    return D(rng.choice([0, 0, 5, 10, 12.5, 21, 33.3333, 50, 7.25])).quantize(UNIT)


def main():
    rng = random.Random(20261215)
    vats = [D(0), D(4), D(10), D(21)]
    res = [D(0), D("0.5"), D("1.4"), D("5.2")]
    # Chosen inputs: × 1.25, × 0.5 and × 1.21 land on exact halves of 0.0001.
    for iva in (False, True):
        for mode in range(0, 7):
            row(iva, "CalcPrecioVentaMargenVenta", [mode, D("10.0002"), D(20), D(21)],
                margen_venta(iva, mode, D("10.0002"), D(20), D(21)))
    for cost in (D("0.0002"), D("10.0006"), D("-0.0002"), D("12.3458"), D("19.99")):
        row(False, "CalcPrecioVentaMargenVenta", [0, cost, D(20), D(0)], margen_venta(False, 0, cost, D(20), D(0)))
        row(True, "CalcPrecioVentaMargenCoste", [5, cost, D(50), D(10)], margen_coste(True, 5, cost, D(50), D(10)))
    for _ in range(8):
        iva = rng.random() < 0.5
        mode = rng.randint(0, 5)
        cost, margin, vat = money(rng, 500), D(rng.randint(0, 999999)) / 10000, rng.choice(vats)
        row(iva, "CalcPrecioVentaMargenVenta", [mode, cost, margin, vat], margen_venta(iva, mode, cost, margin, vat))
        markup = money(rng, 300)
        row(iva, "CalcPrecioVentaMargenCoste", [mode, cost, markup, vat], margen_coste(iva, mode, cost, markup, vat))
    for _ in range(6):
        cost, price = money(rng, 200), money(rng, 200)
        row(False, "CalcMargenSobreVenta", [cost, price], sobre_venta(cost, price))
        row(False, "CalcMargenSobreCoste", [cost, price], sobre_coste(cost, price))
    for _ in range(6):
        lst = [percent(rng) for _ in range(rng.randint(0, 3))]
        amount, extra, dec = money(rng, 1000), money(rng, 5), rng.randint(0, 4)
        row(False, "ApplyDescuentos", [lst, amount], descuentos(lst, amount))
        row(False, "ApplyDescuentosRounded", [dec, lst, amount, extra], descuentos_rounded(dec, lst, amount, extra))
        row(False, "CalcImporteDescuentos", [dec, lst, amount], importe_descuentos(dec, lst, amount))
    for _ in range(8):
        lst = [percent(rng) for _ in range(rng.randint(0, 3))]
        qty, price, extra = money(rng, 50), money(rng, 100), rng.choice([D(0), money(rng, 3)])
        factor, divisor = rng.choice([(D(1), D(0)), (D(3), D(2)), (D("0.75"), D(1)), (D(7), D(3))])
        dec = rng.randint(0, 4)
        row(False, "CalcImporteLinea", [dec, lst, qty, price, extra, factor, divisor],
            importe_linea(dec, lst, qty, price, extra, factor, divisor))
    for base in (D("0.05"), D("0.25"), D("2.5"), D("0.5950"), D("-0.1250")):
        row(False, "CalcCuotasImpuestos", [2, base, D(21), D("5.2")], cuotas(2, base, D(21), D("5.2")))
        row(False, "CalcCuotasImpuestos", [2, base, D(10), D(0)], cuotas(2, base, D(10), D(0)))
    for _ in range(6):
        base, vat, re, dec = money(rng, 2000), rng.choice(vats), rng.choice(res), rng.randint(0, 4)
        row(False, "CalcCuotasImpuestos", [dec, base, vat, re], cuotas(dec, base, vat, re))
    for _ in range(6):
        value, base = money(rng, 500), money(rng, 500)
        row(False, "CalcVariacionPct", [value, base], variacion(value, base))
    for _ in range(6):
        net, vat, re, tax = money(rng, 300), rng.choice(vats), rng.choice(res), rng.choice([D(0), money(rng, 2)])
        dec = rng.randint(0, 4)
        row(False, "CalcPrecioConIVA", [net, vat, re, tax], precio_con_iva(net, vat, re, tax))
        row(False, "CalcPrecioConIVARounded", [dec, net, vat, re, tax], round_curr(dec, precio_con_iva(net, vat, re, tax)))
        row(False, "CalcBaseFromPrecioConIVA", [net, vat, re, tax], base_from_iva(net, vat, re, tax))


if __name__ == "__main__":
    main()
