#!/usr/bin/env python3
"""Prints the case tables of tests/documents/kxLineasDocumentos_test.cpp.

A sales line's prices and amounts computed a second time from their
written rules with Python's decimal module: every stored intermediate is
quantized to 0.0001 with ROUND_HALF_EVEN, every rounding to N decimals
with ROUND_HALF_UP (an exact half away from zero). The inputs are the
examples of the rules, a few chosen to land on halves and a seeded random
draw. Run:  python3 scripts/sales-line-cases.py
"""
import random
from decimal import Decimal

# store (0.0001, half to even) and round_curr (N decimals, half up): the
# steps of the price formulas.
from decimalsteps import D, round_curr, store


def discounted(dtos, amount):
    for d in dtos:
        amount = store(amount * (1 - d / 100))
    return amount


def discounted_rounded(dec, dtos, amount, extra):
    if amount == 0 and extra == 0:
        return D(0)
    r = discounted(dtos, amount) if amount != 0 else D(0)
    if extra != 0:
        r = store(r + extra)
    return round_curr(dec, r)


def importe_dtos(dec, dtos, amount):
    if amount == 0 or all(d == 0 for d in dtos):
        return D(0)
    return round_curr(dec, amount) - discounted_rounded(dec, dtos, amount, D(0))


def con_iva(net, vat, re, tax):
    return store((net + tax) * (1 + (vat + re) / 100))


def base_de_con_iva(pc, vat, re, tax):
    return store(pc / (1 + (vat + re) / 100) - tax)


def precios(coniva, dec, p, vat, re, tax):
    if coniva:
        pc = round_curr(dec, con_iva(p, vat, re, tax))
        return base_de_con_iva(pc, vat, re, tax), pc
    return p, con_iva(p, vat, re, tax)


def rate_of(r):
    return D(1) if r == 0 else D(str(r))


def importes(dec, rate, pv, pc, q, dtos, rec, conum, uneto, cneto, desde_precio, neto_prev, uds, cant, sinprod, coste,
             manual, portes):
    bruto = store(pv * q)
    con = discounted_rounded(dec, dtos, store(pc * q), D(0))
    imp = discounted_rounded(dec, dtos, bruto, rec)
    idt = importe_dtos(dec, dtos, bruto)
    r = rate_of(rate)
    if conum and uneto != 0:
        neto = abs(store(store(imp * r) / uneto))
    elif cneto != 0:
        neto = abs(store(store(imp * r) / cneto))
    elif desde_precio:
        neto = abs(store(pv * r))
    else:
        neto = neto_prev
    n = uds if conum and uds != 0 else cant
    c = manual if sinprod and manual > 0 else coste
    icoste = store(c * n) + portes
    idl = imp if r == 1 else round_curr(2, store(imp * r))
    return con, imp, idt, neto, icoste, idl


def money(x):
    return f'"{x}"'


def main():
    rnd = random.Random(37)

    print("// CalcPreciosLinea: VAT-inclusive, decimals, price, VAT, RE, tax -> net price, price with VAT")
    rows = [(1, 2, D("10.123"), D(21), D(0), D(0)), (0, 2, D("10.123"), D(21), D(0), D(0)),
            (1, 2, D("100"), D(21), D("5.2"), D(1)), (1, 0, D("7.35"), D(10), D(0), D("0.5")),
            (1, 3, D("0.0005"), D(4), D(0), D(0))]
    for _ in range(8):
        rows.append((rnd.randint(0, 1), rnd.randint(0, 4), D(rnd.randint(1, 2000000)) / 10000,
                     D(rnd.choice([0, 4, 10, 21])), D(rnd.choice([0, "0.5", "1.4", "5.2"])), D(rnd.randint(0, 300)) / 100))
    for ci, dec, p, vat, re, tax in rows:
        pv, pc = precios(ci, dec, p, vat, re, tax)
        print(f'    {{{ci}, {dec}, {money(p)}, {money(vat)}, {money(re)}, {money(tax)}, {money(pv)}, {money(pc)}}},')

    print("// CalcImportesLinea")
    z = D(0)
    rows = [
        # the rules' examples: discounts 10 and 5 with a special tax of 0.50
        (2, 1, D(10), z, D(3), [D(10), D(5), z, z, z], D("0.50"), 0, z, D(3), 0, z, D(3), D(3), 0, z, z, z),
        # rate 0 counts as 1; rate 1.5 at 0 and 3 decimals
        (2, 0, D("10.01"), z, D(1), [z] * 5, z, 0, z, D(1), 0, z, D(1), D(1), 0, z, z, z),
        (0, 1.5, D("10.01"), z, D(1), [z] * 5, z, 0, z, D(1), 0, z, D(1), D(1), 0, z, z, z),
        (3, 1.5, D("10.01"), z, D(1), [z] * 5, z, 0, z, D(1), 0, z, D(1), D(1), 0, z, z, z),
        # a line without product: manual cost 2, cost 3, quantity 4, carriage 1; the same with a product
        (2, 1, z, z, z, [z] * 5, z, 0, z, D(4), 0, z, D(4), D(4), 1, D(3), D(2), D(1)),
        (2, 1, z, z, z, [z] * 5, z, 0, z, D(4), 0, z, D(4), D(4), 0, D(3), D(2), D(1)),
        # an order: to invoice 3, nothing to send, price 10 at rate 1.2
        (2, 1.2, D(10), z, D(3), [z] * 5, z, 0, z, z, 1, z, D(3), D(3), 0, z, z, z),
        # nothing to divide by on a note: the net price stays
        (2, 1, D(10), z, D(3), [z] * 5, z, 0, z, z, 0, D("7.7777"), z, z, 0, z, z, z),
        # by units of measure (factor 12, quantity 2, units 24); negative amounts give a positive net price
        (2, 1, D("1.35"), D("1.6335"), D(24), [D("2.5"), z, z, z, D(3)], z, 1, D(24), D(2), 0, z, D(24), D(2), 0,
         D("0.8"), z, z),
        (2, 1, D("1.35"), D("1.6335"), D(-24), [z] * 5, z, 1, D(-24), D(-2), 0, z, D(-24), D(-2), 0, D("0.8"), z, z),
    ]
    for _ in range(10):
        dec = rnd.randint(0, 4)
        pv = D(rnd.randint(0, 5000000)) / 10000
        pc = store(pv * D("1.21"))
        q = D(rnd.randint(-200000, 2000000)) / 10000
        dtos = [D(rnd.choice([0, 0, 5, "7.5", 10, "12.25", 33])) for _ in range(5)]
        rec = D(rnd.randint(0, 500)) / 100
        conum = rnd.randint(0, 1)
        uneto = D(rnd.randint(0, 50000)) / 100
        cneto = D(rnd.randint(0, 50000)) / 100
        rate = rnd.choice([1, 0, 1.5, 0.8367, 166.386])
        rows.append((dec, rate, pv, pc, q, dtos, rec, conum, uneto, cneto, rnd.randint(0, 1), D("1.1111"),
                     uneto, cneto, rnd.randint(0, 1), D(rnd.randint(0, 100000)) / 10000,
                     D(rnd.randint(0, 100000)) / 10000, D(rnd.randint(0, 300)) / 100))
    for (dec, rate, pv, pc, q, dtos, rec, conum, uneto, cneto, dp, nprev, uds, cant, sinp, coste, manual, portes) in rows:
        out = importes(dec, rate, pv, pc, q, dtos, rec, conum, uneto, cneto, dp, nprev, uds, cant, sinp, coste, manual,
                       portes)
        ins = [str(dec), repr(rate), money(pv), money(pc), money(q), "{" + ", ".join(money(d) for d in dtos) + "}",
               money(rec), str(conum), money(uneto), money(cneto), str(dp), money(nprev), money(uds), money(cant),
               str(sinp), money(coste), money(manual), money(portes)]
        print("    {" + ", ".join(ins) + ", {" + ", ".join(money(o) for o in out) + "}},")

    print("// CalcImporteRecargoLinea: decimals, quantity, tax -> amount")
    rows = [(2, D(4), D("0.5")), (2, D(3), D("0.125")), (0, D("2.5"), D(1)), (3, D("1.2345"), D("0.0005"))]
    for _ in range(4):
        rows.append((rnd.randint(0, 4), D(rnd.randint(-100000, 100000)) / 10000, D(rnd.randint(0, 10000)) / 10000))
    for dec, q, t in rows:
        print(f'    {{{dec}, {money(q)}, {money(t)}, {money(round_curr(dec, store(q * t)))}}},')

    print("// Invoice totals: net, VAT, IRPF, financing, outlays, rate, company decimals -> total, total (DL)")
    rows = [(D(100), D(21), D(15), D(2), D(5), 1.5, 2), (D("1000.005"), D("210.0011"), z, z, z, 1, 2),
            (D("99.99"), D("20.9979"), D("1.5"), z, z, 0.8367, 0)]
    for _ in range(4):
        rows.append((D(rnd.randint(0, 10000000)) / 100, D(rnd.randint(0, 2000000)) / 100, D(rnd.randint(0, 100000)) / 100,
                     D(rnd.randint(0, 10000)) / 100, D(rnd.randint(0, 10000)) / 100, rnd.choice([1, 1.5, 166.386]),
                     rnd.randint(0, 3)))
    for net, vat, irpf, fin, sup, rate, dec in rows:
        total = store(net + vat - irpf - fin + sup)
        dl = round_curr(dec, store(total * D(str(rate))))
        print(f'    {{{money(net)}, {money(vat)}, {money(irpf)}, {money(fin)}, {money(sup)}, {rate!r}, {dec}, '
              f'{money(total)}, {money(dl)}}},')


if __name__ == "__main__":
    main()
