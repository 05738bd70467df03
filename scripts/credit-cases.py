#!/usr/bin/env python3
"""Prints the rows of the case table of tests/sales/pcCreditoClientes_db_test.cpp.

A customer's available credit computed a second time with Python's decimal
module, from its written rule: the credit limit less the discounted bills
still in circulation, the open bills, the unpaid bills, the delivery notes
not yet invoiced and the open orders (each line's VAT-inclusive amount plus
its outlays, times the document's exchange rate, stored to 0.0001 with
ROUND_HALF_EVEN as the sum is read) and the credit-note bills, plus the bills
on account. The shortfall of an amount is the available credit less the
amount; the credit-limit question comes only when it is below 0.
Run:  python3 scripts/credit-cases.py
"""
from decimalsteps import D, store




# name, limit, circulating, open, credit notes, on account,
# note lines (VAT-inclusive, outlays, rate), order lines (the same)
CASES = [
    ("nothing pending", "1000", "0", "0", "0", "0", [], []),
    ("a bit of everything", "5000", "300.10", "1200.55", "-100.00", "250.00",
     [("121.00", "10.00", "1"), ("60.50", "0", "1.5")], [("242.00", "0", "1")]),
    ("a foreign note", "800", "0", "0", "0", "0", [("100.3333", "0.0001", "1.1667")], []),
    ("already over the limit", "100", "0", "150.00", "0", "0", [], [("10.00", "0", "1")]),
]

for name, limit, circ, open_, notes_credit, on_account, notes, orders in CASES:
    def pending(lines):
        return store(sum((D(c) * D(r) + D(s) * D(r) for c, s, r in lines), D(0)))
    available = (D(limit) - D(circ) - D(open_) - pending(notes) - pending(orders) - D(notes_credit)
                 + D(on_account))
    def text(lines):
        return ";".join("/".join(line) for line in lines)
    print(f'    {{"{name}", "{limit}", "{circ}", "{open_}", "{notes_credit}", "{on_account}", "{text(notes)}", '
          f'"{text(orders)}", "{available}"}},')
