#!/usr/bin/python3
"""Reads back a SEPA credit-transfer flat file of the Spanish norm 34-14.

Its own table of every record, typed by hand from the norm's layout
(position from 1, length, kind, fixed text), checks: every line exactly 600
characters followed by CR LF, the records in the order 01, 02, 03..., 04,
99, every field where the table puts it, padded as its kind says (A: text
left-aligned, blanks on the right; N: digits only; D: a date yyyymmdd;
B: blanks only; F: the fixed text), and the sums and record counts of 04
and 99 equal to what it works out from the 03 records.

Usage: check_norma3414.py FILE. Prints one JSON object with the records'
fields (texts with their padding removed) and exits 0, or prints the faults
to standard error and exits 1. The file is read as Windows-1252.
"""
import datetime
import json
import sys

# (name, position, length, kind, fixed text)
RECORDS = {
    "01": [
        ("codigo", 1, 13, "F", "01ORD34145001"),
        ("nif", 14, 9, "A", None),
        ("sufijo", 23, 3, "A", None),
        ("fecha_creacion", 26, 8, "D", None),
        ("fecha_ejecucion", 34, 8, "D", None),
        ("tipo_cuenta", 42, 1, "F", "A"),
        ("iban", 43, 34, "A", None),
        ("cargo", 77, 1, "F", "0"),
        ("nombre", 78, 70, "A", None),
        ("domicilio", 148, 50, "A", None),
        ("cp_poblacion", 198, 50, "A", None),
        ("provincia", 248, 40, "A", None),
        ("pais", 288, 2, "A", None),
        ("libre", 290, 311, "B", None),
    ],
    "02": [
        ("codigo", 1, 10, "F", "02SCT34145"),
        ("nif", 11, 9, "A", None),
        ("sufijo", 20, 3, "A", None),
        ("libre", 23, 578, "B", None),
    ],
    "03": [
        ("codigo", 1, 13, "F", "03SCT34145002"),
        ("referencia_ordenante", 14, 35, "A", None),
        ("tipo_cuenta", 49, 1, "F", "A"),
        ("iban", 50, 34, "A", None),
        ("importe", 84, 11, "N", None),
        ("gastos", 95, 1, "F", "3"),
        ("bic", 96, 11, "A", None),
        ("nombre", 107, 70, "A", None),
        ("domicilio", 177, 50, "A", None),
        ("cp_poblacion", 227, 50, "A", None),
        ("provincia", 277, 40, "A", None),
        ("pais", 317, 2, "A", None),
        ("concepto", 319, 140, "A", None),
        ("referencia", 459, 35, "A", None),
        ("proposito", 494, 4, "A", None),
        ("libre1", 498, 4, "B", None),
        ("libre2", 502, 99, "B", None),
    ],
    "04": [
        ("codigo", 1, 5, "F", "04SCT"),
        ("total", 6, 17, "N", None),
        ("transferencias", 23, 8, "N", None),
        ("registros", 31, 10, "N", None),
        ("libre", 41, 560, "B", None),
    ],
    "99": [
        ("codigo", 1, 5, "F", "99ORD"),
        ("total", 6, 17, "N", None),
        ("transferencias", 23, 8, "N", None),
        ("registros", 31, 10, "N", None),
        ("libre", 41, 560, "B", None),
    ],
}

LENGTH = 600


def check_table():
    for kind, fields in RECORDS.items():
        position = 1
        for name, pos, length, _, fixed in fields:
            assert pos == position, (kind, name, pos, position)
            assert fixed is None or len(fixed) == length, (kind, name)
            position += length
        assert position == LENGTH + 1, (kind, position)


def read_record(number, line, faults):
    kind = line[:2]
    if kind not in RECORDS:
        faults.append(f"line {number}: unknown record {kind!r}")
        return kind, {}
    fields = {}
    for name, pos, length, form, fixed in RECORDS[kind]:
        text = line[pos - 1:pos - 1 + length]
        where = f"line {number}, record {kind}, {name} at {pos}"
        if form == "F":
            if text != fixed:
                faults.append(f"{where}: {text!r} is not {fixed!r}")
            fields[name] = text
        elif form == "B":
            if text.strip(" "):
                faults.append(f"{where}: not blank: {text!r}")
        elif form == "N":
            if not text.isdigit() or not text.isascii():
                faults.append(f"{where}: not zero-padded digits: {text!r}")
                fields[name] = None
            else:
                fields[name] = int(text)
        elif form == "D":
            try:
                datetime.datetime.strptime(text, "%Y%m%d")
            except ValueError:
                faults.append(f"{where}: not a date yyyymmdd: {text!r}")
            fields[name] = text
        elif form == "A":
            if text != text.rstrip(" ").ljust(length):
                faults.append(f"{where}: not padded on the right: {text!r}")
            if text.startswith(" ") and text.strip(" "):
                faults.append(f"{where}: text not left-aligned: {text!r}")
            fields[name] = text.rstrip(" ")
    return kind, fields


def main():
    check_table()
    data = open(sys.argv[1], "rb").read()
    faults = []
    if not data.endswith(b"\r\n"):
        faults.append("the file does not end with CR LF")
    raw_lines = data.split(b"\r\n")
    if raw_lines and raw_lines[-1] == b"":
        raw_lines.pop()
    records = []
    for number, raw in enumerate(raw_lines, 1):
        if b"\n" in raw or b"\r" in raw:
            faults.append(f"line {number}: a lone CR or LF")
        line = raw.decode("cp1252")
        if len(line) != LENGTH:
            faults.append(f"line {number}: {len(line)} characters, not {LENGTH}")
            continue
        kind, fields = read_record(number, line, faults)
        records.append({"record": kind, **fields})
    kinds = [r["record"] for r in records]
    transfers = [r for r in records if r["record"] == "03"]
    expected = ["01", "02"] + ["03"] * len(transfers) + ["04", "99"]
    if kinds != expected:
        faults.append(f"records in the order {kinds}, not {expected}")
    total = sum(r.get("importe") or 0 for r in transfers)
    for r in records:
        if r["record"] not in ("04", "99"):
            continue
        extra = 2 if r["record"] == "04" else 4
        for name, value in (("total", total), ("transferencias", len(transfers)),
                            ("registros", len(transfers) + extra)):
            if r.get(name) != value:
                faults.append(f"record {r['record']}: {name} {r.get(name)} is not {value}")
    if faults:
        for fault in faults:
            print(fault, file=sys.stderr)
        return 1
    json.dump({"records": records}, sys.stdout, ensure_ascii=False)
    return 0


if __name__ == "__main__":
    sys.exit(main())
