#!/usr/bin/env python3
"""Reads a form-347 file by the record design of the tax agency and prints
its records as JSON: one object per record, field name to value.

Written from the record tables (positions are 1-based and inclusive),
apart from the program's writer. Every line must end with CR LF, hold 500
characters once decoded from Windows-1252, and every fixed field
(constants, zeros, blanks) must hold what the design says; a record that
breaks any of it stops the reader with its reason on stderr (exit 1).
Amounts are given as signed cents (sign character "N" makes them
negative).
"""
import json
import sys

DECLARANTE = [
    (1, 4, "tipo", "const:1347"),
    (5, 8, "ejercicio", "text"),
    (9, 17, "nif", "text"),
    (18, 57, "nombre", "text"),
    (58, 58, "soporte", "const:T"),
    (59, 67, "telefono", "num"),
    (68, 107, "contacto", "text"),
    (108, 120, "-", "zeros"),
    (121, 122, "-", "blanks"),
    (123, 135, "-", "zeros"),
    (136, 144, "registros", "num"),
    (145, 160, "importe", "signed"),
    (161, 169, "-", "zeros"),
    (170, 170, "-", "blanks"),
    (171, 185, "-", "zeros"),
    (186, 500, "-", "blanks"),
]

DECLARADO = [
    (1, 4, "tipo", "const:2347"),
    (5, 8, "ejercicio", "text"),
    (9, 17, "declarante", "text"),
    (18, 26, "nif", "text"),
    (27, 35, "-", "blanks"),
    (36, 75, "nombre", "text"),
    (76, 76, "hoja", "const:D"),
    (77, 78, "provincia", "num"),
    (79, 81, "pais", "text"),
    (82, 82, "clave", "text"),
    (83, 98, "importe", "signed"),
    (99, 100, "-", "blanks"),
    (101, 115, "metalico", "rawnum"),
    (116, 116, "-", "blanks"),
    (117, 131, "-", "zeros"),
    (132, 135, "ejercicioMetalico", "num"),
    (136, 151, "t1", "signed"),
    (152, 152, "-", "blanks"),
    (153, 167, "-", "zeros"),
    (168, 183, "t2", "signed"),
    (184, 184, "-", "blanks"),
    (185, 199, "-", "zeros"),
    (200, 215, "t3", "signed"),
    (216, 216, "-", "blanks"),
    (217, 231, "-", "zeros"),
    (232, 247, "t4", "signed"),
    (248, 248, "-", "blanks"),
    (249, 263, "-", "zeros"),
    (264, 281, "nifIVA", "text"),
    (282, 282, "sujetoPasivo", "text"),
    (283, 284, "-", "blanks"),
    (285, 299, "-", "zeros"),
    (300, 500, "-", "blanks"),
]


def fail(n, why):
    sys.stderr.write("record %d: %s\n" % (n, why))
    sys.exit(1)


def field(n, text, kind):
    if kind.startswith("const:"):
        if text != kind[6:]:
            fail(n, "constant %r, found %r" % (kind[6:], text))
        return text
    if kind == "zeros":
        if text != "0" * len(text):
            fail(n, "zeros expected, found %r" % text)
        return None
    if kind == "blanks":
        if text != " " * len(text):
            fail(n, "blanks expected, found %r" % text)
        return None
    if kind == "text":
        return text.rstrip(" ")
    if kind == "num":
        if not text.isdigit():
            fail(n, "digits expected, found %r" % text)
        return int(text)
    if kind == "rawnum":
        # Zero-filled, a negative value keeps its "-" after the zeros.
        digits = text.lstrip("0")
        if digits.startswith("-"):
            if not digits[1:].isdigit():
                fail(n, "number expected, found %r" % text)
            return -int(digits[1:])
        if not text.isdigit():
            fail(n, "digits expected, found %r" % text)
        return int(text)
    if kind == "signed":
        sign, digits = text[0], text[1:]
        if sign not in (" ", "N") or not digits.isdigit():
            fail(n, "sign and cents expected, found %r" % text)
        value = int(digits)
        if sign == "N" and value == 0:
            fail(n, "negative zero %r" % text)
        return -value if sign == "N" else value
    raise ValueError(kind)


def main():
    data = open(sys.argv[1], "rb").read()
    if not data.endswith(b"\r\n"):
        fail(0, "the file does not end with CR LF")
    lines = data[:-2].split(b"\r\n")
    records = []
    for n, raw in enumerate(lines, 1):
        if b"\n" in raw or b"\r" in raw:
            fail(n, "a line end other than CR LF")
        text = raw.decode("cp1252")
        if len(text) != 500:
            fail(n, "length %d" % len(text))
        design = DECLARANTE if n == 1 else DECLARADO
        out = {}
        for first, last, name, kind in design:
            value = field(n, text[first - 1:last], kind)
            if name != "-":
                out[name] = value
        records.append(out)
    json.dump(records, sys.stdout, ensure_ascii=False, sort_keys=True)


main()
