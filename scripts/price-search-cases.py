#!/usr/bin/env python3
"""Prints the amounts of the case table of tests/sales/qmVentasBuscarPrecio_db_test.cpp.

The price search's amounts computed a second time from their written rules
with Python's decimal module: every stored value is quantized to 0.0001
with ROUND_HALF_EVEN; a price "multiplied by the factor" is the magnitude of
factor x value, stored; a VAT-inclusive price gives the net price
price / (1 + VAT / 100), stored (the surcharge never enters). Whole units of
a promotion are cut toward zero. Run:  python3 scripts/price-search-cases.py
"""
from decimal import ROUND_DOWN

from decimalsteps import D, UNIT, store




def times_factor(factor, value):
    return store(abs(factor * value))


def net_of_vat(price, vat):
    return store(price / (1 + vat / 100))


def trunc(x):
    return x.quantize(D(1), rounding=ROUND_DOWN)


def promotion(units, base, free, factor, add):
    """(to invoice, quantity, units) of a free-units promotion."""
    given = trunc(units / base) * free if base else units * free
    f = trunc(given / factor)
    q = trunc(units / factor)
    invoiced = q if add else q - f
    quantity = invoiced + f
    return invoiced, quantity, store(factor * quantity)


cases = [
    ("standard cost 2.3333 x factor 3", times_factor(D(3), D("2.3333"))),
    ("net cost (4.1 less 10 %) + 0.05, x factor 2", times_factor(D(2), store(D("4.1") * (1 - D(10) / 100)) + D("0.05"))),
    ("tariff row without unit 4.1111 x factor 6", times_factor(D(6), D("4.1111"))),
    ("project price 3.3333 x factor 3", times_factor(D(3), D("3.3333"))),
    ("special price 5.5555 x factor 2", times_factor(D(2), D("5.5555"))),
    ("VAT-inclusive 121 at 21 %", net_of_vat(D(121), D(21))),
    ("VAT-inclusive quantity price 99.99 at 21 %", net_of_vat(D("99.99"), D(21))),
    ("25 units, 1 free per 10, subtract", promotion(D(25), D(10), D(1), D(1), False)),
    ("25 units, 1 free per 10, add", promotion(D(25), D(10), D(1), D(1), True)),
    ("25 units, 1 free per 10, subtract, factor 2", promotion(D(25), D(10), D(1), D(2), False)),
]
for name, value in cases:
    print(f"{name}: {value}")
