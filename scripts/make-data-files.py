#!/usr/bin/env python3
"""Writes the basic tables that a new database loads (data/ZEV/).

Sources: Debian's iso-codes package (apt-get install iso-codes):
  - Paises.txt: every country of ISO 3166-1, its two-letter code and its
    Spanish name from the package's Spanish catalogue (iso_3166-1.mo).
  - CodigosPostales.txt: the Spanish provinces of ISO 3166-2 (and Ceuta and
    Melilla), each with the two digits its postcodes begin with; the
    province's name is the Spanish catalogue's (iso_3166-2.mo), without the
    bracketed alternative; the four names the package gives only in another
    language take the names below.
  - BIC.txt: no source in Debian's packages may be shipped, so the file is
    empty and the load of a new database says the banks' table stays empty.

The files are tab-separated Windows-1252 text with CRLF line ends, as the
program's loaders read them. Run:  python3 scripts/make-data-files.py
"""
import gettext
import json
import pathlib
import re

ISO = pathlib.Path("/usr/share/iso-codes/json")
LOCALE = pathlib.Path("/usr/share/locale/es/LC_MESSAGES")
OUT = pathlib.Path(__file__).resolve().parent.parent / "data" / "ZEV"

# The first two digits of the postcodes of each province: the province's
# number in the national statistics office's list.
POSTCODE_PREFIX = {
    "VI": "01", "AB": "02", "A": "03", "AL": "04", "AV": "05", "BA": "06", "PM": "07", "B": "08",
    "BU": "09", "CC": "10", "CA": "11", "CS": "12", "CR": "13", "CO": "14", "C": "15", "CU": "16",
    "GI": "17", "GR": "18", "GU": "19", "SS": "20", "H": "21", "HU": "22", "J": "23", "LE": "24",
    "L": "25", "LO": "26", "LU": "27", "M": "28", "MA": "29", "MU": "30", "NA": "31", "OR": "32",
    "O": "33", "P": "34", "GC": "35", "PO": "36", "SA": "37", "TF": "38", "S": "39", "SG": "40",
    "SE": "41", "SO": "42", "T": "43", "TE": "44", "TO": "45", "V": "46", "VA": "47", "BI": "48",
    "ZA": "49", "Z": "50", "CE": "51", "ML": "52",
}
# Provinces whose ISO 3166-2 name is in another language only (marked "*").
SPANISH_NAME = {"A": "Alicante", "CS": "Castellón", "VI": "Álava", "NA": "Navarra"}


def catalogue(name):
    with open(LOCALE / name, "rb") as f:
        return gettext.GNUTranslations(f)


def write(name, rows):
    text = "".join("\t".join(r) + "\r\n" for r in rows)
    (OUT / name).write_bytes(text.encode("cp1252"))


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    es1 = catalogue("iso_3166-1.mo")
    countries = json.loads((ISO / "iso_3166-1.json").read_text(encoding="utf-8"))["3166-1"]
    write("Paises.txt", sorted((c["alpha_2"], es1.gettext(c["name"])) for c in countries))

    es2 = catalogue("iso_3166-2.mo")
    subdivisions = json.loads((ISO / "iso_3166-2.json").read_text(encoding="utf-8"))["3166-2"]
    provinces = []
    for s in subdivisions:
        code = s["code"]
        if not code.startswith("ES-") or code[3:] not in POSTCODE_PREFIX:
            continue
        short = code[3:]
        name = SPANISH_NAME.get(short) or re.sub(r"\s*\[.*\]$", "", es2.gettext(s["name"])).strip()
        provinces.append(("ES", POSTCODE_PREFIX[short], "", name))
    missing = set(POSTCODE_PREFIX) - {code for code, prefix in POSTCODE_PREFIX.items()
                                       if any(p[1] == prefix for p in provinces)}
    if missing:
        raise SystemExit("provinces not found in iso-codes: " + ", ".join(sorted(missing)))
    write("CodigosPostales.txt", sorted(provinces, key=lambda p: p[1]))
    write("BIC.txt", [])


if __name__ == "__main__":
    main()
