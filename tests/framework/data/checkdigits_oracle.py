#!/usr/bin/python3
"""The independent answers of the check-digit table test (kxCCC_test.cpp).

Reads rows "kind<TAB>value" on standard input (the test's hand-picked
cases), adds rows of its own drawn with a fixed seed, and prints every row
as "kind<TAB>value<TAB>answer", the answer given by python-stdnum (Debian
python3-stdnum) alone:

  ccc        stdnum.es.ccc.is_valid                        -> 1 or 0
  iban       stdnum.iban.is_valid (a leading word "IBAN" dropped first,
             the one writing stdnum does not read)          -> 1 or 0
  nif        stdnum.es.nif.is_valid                        -> 1 or 0
  ean        stdnum.ean.is_valid                           -> 1 or 0
  gs1        stdnum.ean.calc_check_digit of the digits     -> the digit
  mod97      stdnum.iso7064.mod_97_10.checksum             -> 0 to 96
  ibandigits "CC|number": stdnum.iban.calc_check_digits    -> two digits
  acreedor   "CC|suffix|identifier": the creditor identifier built with
             stdnum.eu.at_02.calc_check_digits, then "|" and 1 when
             stdnum.eu.at_02.is_valid accepts it           -> text|1
  ibancountry "CC": an IBAN of that country made at random on the
             account format of stdnum.iban's registry until
             stdnum.iban.is_valid accepts it               -> the IBAN, or
             "-" when the registry has no such country

The drawn rows add, for every country of stdnum.iban's registry, a valid
IBAN and the same one a character longer and a character shorter with its
check digits made right again. The drawn rows are made so that a right implementation agrees with
stdnum on each: valid codes and codes spoiled by one changed character,
company codes ending in the control form of their first letter (a letter
for N, P, Q, S and W, a digit for the others). The test lists by hand the
cases where the two disagree on purpose.

Run:  /usr/bin/python3 tests/framework/data/checkdigits_oracle.py < rows
"""
import random
import re
import string
import sys

from stdnum import ean, iban
from stdnum.es import ccc, cif, dni, nif
from stdnum.eu import at_02
from stdnum.iso7064 import mod_97_10

rng = random.Random(12101)
DIGITS = "0123456789"
ALNUM = DIGITS + "ABCDEFGHIJKLMNOPQRSTUVWXYZ"
DNI_LETTERS = "TRWAGMYFPDXBNJZSQVHLCKE"


def digits(n):
    return "".join(rng.choice(DIGITS) for _ in range(n))


def other(ch, alphabet):
    return rng.choice([c for c in alphabet if c != ch])


def spoil_at(text, pos, alphabet=DIGITS):
    return text[:pos] + other(text[pos], alphabet) + text[pos + 1:]


def iban_format(country):
    """The account format of a country in stdnum.iban's registry, None when
    the registry has no such country."""
    info = iban._ibandb.info(country + "00")
    return info[0][1].get("bban") if info and info[0][0] == country else None


def made_iban(country, draw):
    """A valid IBAN of the country on its registry format: "4!n" is four
    digits, "4!a" four capitals, "4!c" four digits or capitals."""
    classes = {"n": DIGITS, "a": string.ascii_uppercase, "c": ALNUM}
    parts = re.findall(r"(\d+)!([nac])", iban_format(country))
    for _ in range(100000):
        account = "".join(draw.choice(classes[kind]) for count, kind in parts for _ in range(int(count)))
        number = country + iban.calc_check_digits(country + "00" + account) + account
        if iban.is_valid(number):
            return number
    raise SystemExit("no valid IBAN made for " + country)


def registry_countries():
    return [a + b for a in string.ascii_uppercase for b in string.ascii_uppercase if iban_format(a + b)]


def drawn_rows():
    rows = []
    # Account codes: valid, one control digit wrong, one account digit
    # wrong, 19 and 21 digits, a letter inside.
    for _ in range(40):
        body = digits(20)
        code = body[:8] + ccc.calc_check_digits(body) + body[10:]
        rows.append(("ccc", code))
        rows.append(("ccc", spoil_at(code, rng.choice([8, 9]))))
        rows.append(("ccc", spoil_at(code, rng.choice([0, 5, 12, 19]))))
    for _ in range(5):
        body = digits(20)
        code = body[:8] + ccc.calc_check_digits(body) + body[10:]
        rows.append(("ccc", code[:19]))
        rows.append(("ccc", code + rng.choice(DIGITS)))
        rows.append(("ccc", spoil_at(code, rng.choice([2, 15]), "ABCXYZ")))
    # Spanish IBANs of valid account codes, as printed, in lower case,
    # with the word IBAN, with a wrong check digit; and the IBANs of other
    # countries' published examples, spoiled.
    for _ in range(30):
        body = digits(20)
        code = body[:8] + ccc.calc_check_digits(body) + body[10:]
        number = "ES" + iban.calc_check_digits("ES00" + code) + code
        rows.append(("iban", number))
        rows.append(("iban", iban.format(number)))
        rows.append(("iban", rng.choice(["IBAN ", "iban", "IBAN"]) + rng.choice([number, number.lower()])))
        rows.append(("iban", spoil_at(number, rng.choice([2, 3]))))
        rows.append(("iban", spoil_at(number, rng.choice([6, 14, 23]))))
    for number in ["GB82WEST12345698765432", "DE89370400440532013000", "FR1420041010050500013M02606",
                   "NL91ABNA0417164300", "BE71096123456769", "IT60X0542811101000000123456",
                   "PT50000201231234567890154", "CH9300762011623852957", "AT611904300234573201"]:
        rows.append(("iban", number))
        rows.append(("iban", number.lower()))
        pos = rng.randrange(4, len(number))
        rows.append(("iban", spoil_at(number, pos, DIGITS if number[pos].isdigit() else "ABCDEFGH")))
    # Spanish IBANs whose check digits are right for an account code whose
    # control digits are not.
    for _ in range(10):
        body = digits(20)
        code = spoil_at(body[:8] + ccc.calc_check_digits(body) + body[10:], rng.choice([8, 9]))
        rows.append(("iban", "ES" + iban.calc_check_digits("ES00" + code) + code))
    # Every country of the registry: a valid IBAN, and one character longer
    # and shorter with the check digits right again.
    for country in registry_countries():
        number = made_iban(country, rng)
        rows.append(("iban", number))
        for account in (number[4:] + rng.choice(DIGITS), number[4:-1]):
            rows.append(("iban", country + iban.calc_check_digits(country + "00" + account) + account))
    # Tax identifiers: DNI, NIE, K/L/M, company codes of every first letter
    # in their own control form; each also with a wrong control in the same
    # form, and written in lower case with blanks around.
    for _ in range(20):
        number = digits(8)
        rows.append(("nif", number + dni.calc_check_digit(number)))
        rows.append(("nif", number + other(dni.calc_check_digit(number), DNI_LETTERS)))
    for first, lead in (("X", "0"), ("Y", "1"), ("Z", "2")):
        for _ in range(6):
            number = digits(7)
            letter = dni.calc_check_digit(lead + number)
            rows.append(("nif", first + number + letter))
            rows.append(("nif", first + number + other(letter, DNI_LETTERS)))
    for first in "KLM":
        for _ in range(5):
            number = digits(7)
            letter = dni.calc_check_digit(number)
            rows.append(("nif", first + number + letter))
            rows.append(("nif", first + number + other(letter, DNI_LETTERS)))
    for first in "ABCDEFGHJNPQRSUVW":
        for _ in range(4):
            number = first + digits(7)
            digit, letter = cif.calc_check_digits(number)
            control = letter if first in "NPQSW" else digit
            rows.append(("nif", number + control))
            rows.append(("nif", number + other(control, "ABCDEFGHIJ" if first in "NPQSW" else DIGITS)))
    for _ in range(10):
        number = digits(8)
        rows.append(("nif", rng.choice(["  ", " ", "\t"]) + (number + dni.calc_check_digit(number)).lower() + " "))
    # Article codes of the EAN lengths, valid and spoiled; check digits of
    # any length.
    for length in (8, 12, 13, 14):
        for _ in range(8):
            body = digits(length - 1)
            code = body + ean.calc_check_digit(body)
            rows.append(("ean", code))
            rows.append(("ean", spoil_at(code, rng.randrange(length))))
    for length in range(1, 21):
        rows.append(("gs1", digits(length)))
    # The ISO 7064 remainder, IBAN check digits and creditor identifiers.
    for _ in range(20):
        rows.append(("mod97", "".join(rng.choice(ALNUM) for _ in range(rng.randrange(1, 40)))))
    for _ in range(10):
        rows.append(("ibandigits", "ES|" + digits(20)))
        rows.append(("ibandigits", rng.choice(["GB", "DE", "FR", "NL", "PT"]) + "|" +
                     "".join(rng.choice(ALNUM) for _ in range(rng.randrange(10, 28)))))
    for _ in range(10):
        number = rng.choice("ABGHJ") + digits(7)
        number += cif.calc_check_digits(number)[0]
        suffix = rng.choice(["000", "001", "ABC", "Z99"])
        rows.append(("acreedor", "ES|" + suffix + "|" + number))
    return rows


def answer(kind, value):
    if kind == "ccc":
        return str(int(ccc.is_valid(value)))
    if kind == "iban":
        text = value.strip()
        if text.upper().startswith("IBAN"):
            text = text[4:]
        return str(int(iban.is_valid(text)))
    if kind == "nif":
        return str(int(nif.is_valid(value)))
    if kind == "ean":
        return str(int(ean.is_valid(value)))
    if kind == "gs1":
        return ean.calc_check_digit(value)
    if kind == "mod97":
        return str(mod_97_10.checksum(value))
    if kind == "ibandigits":
        country, number = value.split("|")
        return iban.calc_check_digits(country + "00" + number)
    if kind == "acreedor":
        country, suffix, identifier = value.split("|")
        built = country + at_02.calc_check_digits(country + "00" + suffix + identifier) + suffix + identifier
        return built + "|" + str(int(at_02.is_valid(built)))
    if kind == "ibancountry":
        return made_iban(value, random.Random("iban " + value)) if iban_format(value) else "-"
    raise SystemExit("unknown kind: " + kind)


def main():
    rows = []
    for line in sys.stdin.read().split("\n"):
        if line:
            kind, value = line.split("\t", 1)
            rows.append((kind, value))
    rows.extend(drawn_rows())
    out = []
    for kind, value in rows:
        out.append(kind + "\t" + value + "\t" + answer(kind, value))
    sys.stdout.write("\n".join(out) + "\n")


main()
