#!/usr/bin/python3
"""Prints the rows of the IBAN table of tests/framework/data/kxCCC_test.cpp.

Every expected answer is python-stdnum's stdnum.iban.is_valid (Debian
python3-stdnum), which also checks each country's account format: the table
holds accounts of the right format for their country, so that its answer is
the mod-97 check's. The valid accounts are the published examples of their
countries; each is then spoiled once by a changed character and once by two
swapped neighbours (a seeded draw of the place), and written with blanks and
in lower case. A text that begins with "IBAN" is answered as the text after
it. Run:  /usr/bin/python3 scripts/iban-cases.py
"""
import random

from stdnum import iban

VALID = [
    "ES9121000418450200051332",
    "GB82WEST12345698765432",
    "DE89370400440532013000",
    "FR1420041010050500013M02606",
    "NL91ABNA0417164300",
    "BE71096123456769",
    "IT60X0542811101000000123456",
    "PT50000201231234567890154",
    "CH9300762011623852957",
]

rng = random.Random(37)
rows = []


def add(text, shown=None):
    answer = iban.is_valid(text[4:] if text.upper().startswith("IBAN") else text)
    rows.append((shown or text, answer))


for v in VALID:
    add(v)
    p = rng.randrange(4, len(v))
    digit = v[p]
    changed = v[:p] + ("0" if digit != "0" else "1") + v[p + 1:] if digit.isdigit() else v[:p] + ("A" if digit != "A" else "B") + v[p + 1:]
    add(changed)
    q = rng.randrange(4, len(v) - 1)
    while v[q] == v[q + 1]:
        q = rng.randrange(4, len(v) - 1)
    add(v[:q] + v[q + 1] + v[q] + v[q + 2:])
grouped = " ".join(VALID[0][i:i + 4] for i in range(0, len(VALID[0]), 4))
add(grouped.lower())
add("IBAN " + grouped)
add("ES0021000418450200051332")  # check digits 00
add("ES91")
add("ES91 2100 0418*4502 0005 1332")
add("")
for text, answer in rows:
    print('        {"%s", %s},' % (text, "true" if answer else "false"))
