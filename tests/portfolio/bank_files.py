#!/usr/bin/python3
"""Reads a bank file written by the program back, apart from the program.

  bank_files.py flat FORMAT FILE   the fixed-width files (FORMAT: csb19,
                                   csb58, sepa19143, sepa19154, sepa19445)
  bank_files.py xml FILE           a SEPA XML message (pain.008 or pain.001)

Flat files: every line must be exactly as long as the format's records and
end in CR LF; each record is cut by the table below, typed by hand from the
banks' layouts (position from 1, length, kind, name), and each field is held
to its kind: A text padded with blanks on the right, N a number zero-filled
on the left, R a reference right-aligned with zeros, M an amount in cents
zero-filled, D6 a date ddmmyy, D8 a date yyyymmdd, B blanks, and a fixed text
where the kind is "=TEXT". The totals and record counts are worked out from
the debit records and compared with the total records. The identifiers
(IBAN, BIC, SEPA creditor identifier) pass python3-stdnum.

XML: the group header's and each payment group's NbOfTxs and CtrlSum are
worked out from the transactions, and every IBAN, BIC and creditor
identifier passes python3-stdnum.

Prints one JSON object: {"errors": [...], "records": [{"type": ..., "fields":
{...}}]} (flat) or {"errors": [...], "groups": [...]} (XML). Exit status 0
when there are no errors. A new format adds its table to FORMATS.
"""

import datetime
import json
import sys
from decimal import Decimal

from stdnum import bic as stdbic
from stdnum import iban as stdiban
from stdnum.eu import at_02

# ---------------------------------------------------------------------------
# The record tables: record code -> list of (position, length, kind, name).

def _csb(data, procedure):
    common = [(1, 2, None, "codigo"), (3, 2, "=" + data, "dato"), (5, 9, "A", "nif"), (14, 3, "A", "sufijo")]
    return {
        "51": common + [(17, 6, "D6", "fecha_presentacion"), (23, 6, "B", ""), (29, 40, "A", "nombre"),
                        (69, 20, "B", ""), (89, 4, "N", "entidad"), (93, 4, "N", "oficina"), (97, 12, "B", ""),
                        (109, 11, "A", "cedente"), (120, 29, "B", ""), (149, 14, "B", "")],
        "53": common + [(17, 6, "D6", "fecha_presentacion"), (23, 6, "D6", "fecha_cargo"), (29, 40, "A", "nombre"),
                        (69, 20, "N", "cuenta"), (89, 8, "A", "cuenta_riesgo"), (97, 2, "=" + procedure, "procedimiento"),
                        (99, 10, "B", ""), (109, 11, "A", "cedente"), (120, 29, "B", ""), (149, 14, "B", "")],
        "56": common + [(17, 12, "R", "referencia"), (29, 40, "A", "nombre"), (69, 20, "N", "cuenta"),
                        (89, 10, "M", "importe"), (99, 6, "A", "remesa"), (105, 10, "A", "documento"),
                        (115, 40, "A", "concepto"), (155, 6, "D6", "vencimiento"), (161, 2, "B", "")],
        "58": common + [(17, 72, "B", ""), (89, 10, "M", "total"), (99, 6, "B", ""), (105, 10, "N", "lineas"),
                        (115, 10, "N", "registros"), (125, 38, "B", "")],
        "59": common + [(17, 52, "B", ""), (69, 4, "=0001", "ordenantes"), (73, 16, "B", ""), (89, 10, "M", "total"),
                        (99, 6, "B", ""), (105, 10, "N", "lineas"), (115, 10, "N", "registros"), (125, 38, "B", "")],
    }


CSB19 = _csb("80", "01")
CSB19["5686"] = [(1, 4, None, "codigo"), (5, 9, "A", "nif"), (14, 3, "A", "sufijo"), (17, 12, "R", "referencia"),
                 (29, 40, "A", "nombre"), (69, 40, "A", "domicilio"), (109, 35, "A", "poblacion"),
                 (144, 5, "A", "cpostal"), (149, 14, "B", "")]
CSB58 = _csb("70", "06")
CSB58["5676"] = [(1, 4, None, "codigo"), (5, 9, "A", "nif"), (14, 3, "A", "sufijo"), (17, 12, "R", "referencia"),
                 (29, 40, "A", "domicilio"), (69, 35, "A", "poblacion"), (104, 5, "A", "cpostal"),
                 (109, 38, "A", "poblacion_presentador"), (147, 2, "N", "provincia"), (149, 6, "D6", "fecha_factura"),
                 (155, 8, "B", "")]


def _sepa(version):
    return {
        "01": [(1, 2, None, "codigo"), (3, 5, "=" + version, "version"), (8, 3, "=001", "dato"),
               (11, 35, "A", "acreedor"), (46, 70, "A", "nombre"), (116, 8, "D8", "fecha_presentacion"),
               (124, 35, "A", "identificador"), (159, 4, "N", "entidad"), (163, 4, "N", "oficina"),
               (167, 434, "B", "")],
        "02": [(1, 2, None, "codigo"), (3, 5, "=" + version, "version"), (8, 3, "=002", "dato"),
               (11, 35, "A", "acreedor"), (46, 8, "D8", "fecha_cobro"), (54, 70, "A", "nombre"),
               (124, 50, "A", "domicilio"), (174, 50, "A", "poblacion"), (224, 40, "A", "provincia"),
               (264, 2, "A", "pais"), (266, 34, "A", "iban"), (300, 301, "B", "")],
        "03": [(1, 2, None, "codigo"), (3, 5, "=" + version, "version"), (8, 3, "=003", "dato"),
               (11, 35, "A", "referencia"), (46, 35, "A", "mandato"), (81, 4, "A", "secuencia"),
               (85, 4, "=TRAD", "proposito"), (89, 11, "M", "importe"), (100, 8, "D8", "fecha_firma"),
               (108, 11, "A", "bic"), (119, 70, "A", "nombre"), (189, 50, "A", "domicilio"),
               (239, 50, "A", "poblacion"), (289, 40, "B", ""), (329, 2, "A", "pais"), (331, 1, "B", ""),
               (332, 36, "B", ""), (368, 35, "B", ""), (403, 1, "=A", "tipo_cuenta"), (404, 34, "A", "iban"),
               (438, 4, "B", ""), (442, 140, "A", "concepto"), (582, 19, "B", "")],
        "04": [(1, 2, None, "codigo"), (3, 35, "A", "acreedor"), (38, 8, "D8", "fecha_cobro"),
               (46, 17, "M", "total"), (63, 8, "N", "lineas"), (71, 10, "N", "registros"), (81, 520, "B", "")],
        "05": [(1, 2, None, "codigo"), (3, 35, "A", "acreedor"), (38, 17, "M", "total"), (55, 8, "N", "lineas"),
               (63, 10, "N", "registros"), (73, 528, "B", "")],
        "99": [(1, 2, None, "codigo"), (3, 17, "M", "total"), (20, 8, "N", "lineas"), (28, 10, "N", "registros"),
               (38, 563, "B", "")],
    }


# Each format: its record length, its tables, the codes of a record (the
# longest first), the debit record and how its totals are checked.
FORMATS = {
    "csb19": {"width": 162, "records": CSB19, "encoding": "cp1252", "totals": "csb"},
    "csb58": {"width": 162, "records": CSB58, "encoding": "cp1252", "totals": "csb"},
    "sepa19143": {"width": 600, "records": _sepa("19143"), "encoding": "ascii", "totals": "sepa"},
    "sepa19154": {"width": 600, "records": _sepa("19154"), "encoding": "ascii", "totals": "sepa"},
    "sepa19445": {"width": 600, "records": _sepa("19445"), "encoding": "ascii", "totals": "sepa"},
}


def _check_kind(kind, value, name, line_no, errors):
    where = "line %d %s %r" % (line_no, name or "filler", value)
    if kind is None:
        return
    if kind.startswith("="):
        if value != kind[1:]:
            errors.append("%s: expected %r" % (where, kind[1:]))
    elif kind == "B":
        if value.strip(" "):
            errors.append(where + ": not blank")
    elif kind in ("N", "M"):
        if not value.isdigit():
            errors.append(where + ": not zero-filled digits")
    elif kind == "R":
        if " " in value:
            errors.append(where + ": reference not right-aligned with zeros")
    elif kind == "A":
        if value[:1] == " " and value.strip(" "):
            errors.append(where + ": text not left-aligned")
    elif kind in ("D6", "D8"):
        if value.strip(" "):
            try:
                datetime.datetime.strptime(value, "%d%m%y" if kind == "D6" else "%Y%m%d")
            except ValueError:
                errors.append(where + ": not a date")
    else:
        errors.append("unknown kind " + kind)


def check_flat(fmt, path):
    layout = FORMATS[fmt]
    errors = []
    raw = open(path, "rb").read()
    if not raw.endswith(b"\r\n"):
        errors.append("the file does not end in CR LF")
    text = raw.decode(layout["encoding"])
    lines = text.split("\r\n")[:-1] if text.endswith("\r\n") else text.split("\r\n")
    codes = sorted(layout["records"], key=len, reverse=True)
    records = []
    for no, line in enumerate(lines, 1):
        if "\n" in line or "\r" in line:
            errors.append("line %d: a lone line end" % no)
        if len(line) != layout["width"]:
            errors.append("line %d: %d characters, not %d" % (no, len(line), layout["width"]))
            continue
        code = next((c for c in codes if line.startswith(c)), None)
        if code is None:
            errors.append("line %d: unknown record %r" % (no, line[:4]))
            continue
        fields = {}
        covered = 0
        for pos, length, kind, name in layout["records"][code]:
            if pos != covered + 1:
                errors.append("table of %s: field at %d after %d" % (code, pos, covered))
            covered = pos + length - 1
            value = line[pos - 1:pos - 1 + length]
            _check_kind(kind, value, name, no, errors)
            if name:
                fields[name] = value
        if covered != layout["width"]:
            errors.append("table of %s covers %d characters" % (code, covered))
        records.append({"type": code, "fields": fields})
    if layout["totals"] == "csb":
        _totals_csb(records, errors)
    else:
        _totals_sepa(records, errors)
    return {"errors": errors, "records": records}


def _get(records, code):
    return [r["fields"] for r in records if r["type"] == code]


def _expect(errors, what, got, want):
    if got != want:
        errors.append("%s: %r, expected %r" % (what, got, want))


def _totals_csb(records, errors):
    debits = _get(records, "56")
    optional = len([r for r in records if len(r["type"]) == 4])
    total = sum(int(d["importe"]) for d in debits)
    order = [r["type"] for r in records]
    if order[:2] != ["51", "53"] or order[-2:] != ["58", "59"]:
        errors.append("records out of order: %s" % order)
    for code, extra in (("58", 2), ("59", 4)):
        for t in _get(records, code):
            _expect(errors, code + " total", int(t["total"]), total)
            _expect(errors, code + " lines", int(t["lineas"]), len(debits))
            _expect(errors, code + " records", int(t["registros"]), len(debits) + optional + extra)
    if len(_get(records, "59")) == 1:
        _expect(errors, "59 records against the file", int(_get(records, "59")[0]["registros"]), len(records))


def _totals_sepa(records, errors):
    debits = _get(records, "03")
    total = sum(int(d["importe"]) for d in debits)
    for code, extra in (("04", 2), ("05", 3), ("99", 5)):
        for t in _get(records, code):
            _expect(errors, code + " total", int(t["total"]), total)
            _expect(errors, code + " lines", int(t["lineas"]), len(debits))
            _expect(errors, code + " records", int(t["registros"]), len(debits) + extra)
    for t in _get(records, "99"):
        _expect(errors, "99 records against the file", int(t["registros"]), len(records))
    for r in _get(records, "01") + _get(records, "02") + _get(records, "04") + _get(records, "05"):
        if not at_02.is_valid(r["acreedor"].strip()):
            errors.append("creditor identifier %r" % r["acreedor"])
    for r in _get(records, "02") + debits:
        if not stdiban.is_valid(r["iban"].strip()):
            errors.append("IBAN %r" % r["iban"])
    for d in debits:
        if d["bic"].strip() and not stdbic.is_valid(d["bic"].strip()):
            errors.append("BIC %r" % d["bic"])


# ---------------------------------------------------------------------------
# XML

def check_xml(path):
    from lxml import etree
    errors = []
    tree = etree.parse(path)
    ns = {"p": tree.getroot().nsmap[None]}
    x = lambda node, q: node.xpath(q, namespaces=ns)
    tx_name = "DrctDbtTxInf" if x(tree, "//p:DrctDbtTxInf") or "pain.008" in ns["p"] else "CdtTrfTxInf"
    amount = "InstdAmt" if tx_name == "DrctDbtTxInf" else "Amt/p:InstdAmt"
    all_amounts = [Decimal(a) for a in x(tree, "//p:%s/p:%s/text()" % (tx_name, amount))]
    header = x(tree, "//p:GrpHdr")[0]
    _expect(errors, "GrpHdr NbOfTxs", int(x(header, "p:NbOfTxs/text()")[0]), len(all_amounts))
    _expect(errors, "GrpHdr CtrlSum", Decimal(x(header, "p:CtrlSum/text()")[0]), sum(all_amounts, Decimal(0)))
    groups = []
    for g in x(tree, "//p:PmtInf"):
        amounts = [Decimal(a) for a in x(g, "p:%s/p:%s/text()" % (tx_name, amount))]
        _expect(errors, "PmtInf NbOfTxs", int(x(g, "p:NbOfTxs/text()")[0]), len(amounts))
        _expect(errors, "PmtInf CtrlSum", Decimal(x(g, "p:CtrlSum/text()")[0]), sum(amounts, Decimal(0)))
        seq = x(g, "p:PmtTpInf/p:SeqTp/text()")
        date = x(g, "p:ReqdColltnDt/text()") or x(g, "p:ReqdExctnDt/text()")
        groups.append({"seq": seq[0] if seq else "", "date": date[0] if date else "", "count": len(amounts),
                       "instrument": (x(g, "p:PmtTpInf/p:LclInstrm/p:Cd/text()") or [""])[0]})
    for value in x(tree, "//p:IBAN/text()"):
        if not stdiban.is_valid(value):
            errors.append("IBAN %r" % value)
    for value in x(tree, "//p:BIC/text()"):
        if not stdbic.is_valid(value):
            errors.append("BIC %r" % value)
    for value in x(tree, "//p:CdtrSchmeId//p:Othr/p:Id/text()"):
        if not at_02.is_valid(value):
            errors.append("creditor identifier %r" % value)
    raw = open(path, "rb").read()
    try:
        raw.decode("ascii")
    except UnicodeDecodeError:
        errors.append("the file is not pure ASCII")
    if b"\r\n" not in raw or raw.replace(b"\r\n", b"").count(b"\n"):
        errors.append("lines not ended by CR LF")
    return {"errors": errors, "groups": groups}


def main(argv):
    if len(argv) == 4 and argv[1] == "flat" and argv[2] in FORMATS:
        result = check_flat(argv[2], argv[3])
    elif len(argv) == 3 and argv[1] == "xml":
        result = check_xml(argv[2])
    else:
        sys.stderr.write(__doc__)
        return 2
    print(json.dumps(result, ensure_ascii=False))
    return 1 if result["errors"] else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
