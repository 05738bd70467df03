#!/usr/bin/env python3
"""Prints the rows of the case tables of tests/sales/salesRules_db_test.cpp.

The commission of a sales line (commission % × the modality's factor) and
the standard cost times a factor, computed a second time from their written
rules with Python's decimal module: a currency product is stored to 0.0001
with ROUND_HALF_EVEN; a factor above 0 gives the magnitude of the stored
factor × cost, a factor below 0 the magnitude of the cost, a factor of 0 the
cost as stored. Run:  python3 scripts/sales-rule-cases.py
"""
from decimalsteps import D, store




def commission(pct, direct, indirect, modality):
    return store(pct * (indirect if modality == 1 else direct))


def cost(stored, factor):
    if factor == 0:
        return stored
    if factor > 0:
        return abs(store(factor * stored))
    return abs(stored)


COMMISSIONS = [
    # % commission, direct factor, indirect factor, modality
    ("10", "1.5", "0.5", 0),
    ("10", "1.5", "0.5", 1),
    ("2.3331", "1.5", "1", 0),     # an exact half, to the even digit
    ("2.3333", "1", "1.5", 1),     # an exact half, to the even digit
    ("7.1234", "0.3333", "2", 0),
    ("-4.5", "1", "1.1", 1),
]

COSTS = [
    # stored cost, factor
    ("10.3333", "0"),
    ("10.3333", "1.5"),
    ("0.0003", "0.5"),             # an exact half, to the even digit
    ("0.0001", "0.5"),
    ("-12.5", "2"),
    ("-12.5", "-2"),
]


def main():
    print("// commission: %, direct, indirect, modality, expected")
    for pct, d, i, m in COMMISSIONS:
        print('    {"%s", "%s", "%s", %d, "%s"},' % (pct, d, i, m, commission(D(pct), D(d), D(i), m)))
    print("// standard cost: stored, factor, expected")
    for c, f in COSTS:
        print('    {"%s", "%s", "%s"},' % (c, f, cost(D(c), D(f))))


if __name__ == "__main__":
    main()
