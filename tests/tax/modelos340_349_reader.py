#!/usr/bin/env python3
"""Reads a form-340 or form-349 file by the tax agency's record designs and
prints its records as JSON, one object per record: texts as they stand,
whole numbers as integers, amounts as whole cents (signed fields with their
sign). The bytes are turned into text by iconv from WINDOWS-1252; every
record must be 500 characters ended by CR LF, and every fixed text, blank
run and zero run of the design is checked: a file that breaks the design
exits with status 1 and the reason. Spanish tax identifiers are checked
with python-stdnum ("<field>_valido").

Written from the published layouts (positions from 1), not from the
program's writers.

    modelos340_349_reader.py 340|349 FILE
"""
import json
import subprocess
import sys

from stdnum.es import nif as es_nif

T, N, U, S, FIXED, SIGN = "T", "N", "U", "S", "FIXED", "SIGN"


def fail(msg):
    print(msg, file=sys.stderr)
    sys.exit(1)


# ---------------------------------------------------------------- form 340
# (start, length, kind, name or fixed text); U: unsigned cents, S: sign +
# cents; N: whole number zero-filled.
D340 = [
    (1, 1, FIXED, "1"), (2, 3, FIXED, "340"), (5, 4, T, "Ejercicio"), (9, 9, T, "NIF"),
    (18, 40, T, "Nombre"), (58, 1, T, "TipoSoporte"), (59, 9, T, "Telefono"),
    (68, 40, T, "PersonaContacto"), (108, 13, T, "Justificante"), (121, 1, T, "Complementaria"),
    (122, 1, T, "Sustitutiva"), (123, 13, T, "DeclaracionAnterior"), (136, 2, T, "Periodo"),
    (138, 9, N, "NumeroLineas"), (147, 18, S, "Bases"), (165, 18, S, "Cuotas"), (183, 18, S, "Totales"),
    (201, 190, FIXED, " " * 190), (391, 9, T, "NIFRepresentante"), (400, 16, T, "CodigoElectronico"),
    (416, 85, FIXED, " " * 85),
]
L340 = [
    (1, 1, FIXED, "2"), (2, 3, FIXED, "340"), (5, 4, T, "Ejercicio"), (9, 9, T, "NIF"),
    (18, 9, T, "NIFDeclarado"), (27, 9, T, "NIFRepresentante"), (36, 40, T, "Nombre"),
    (76, 2, T, "CodigoPais"), (78, 1, T, "ClaveIdentificacion"), (79, 17, T, "NIFPaisResidencia"),
    (96, 3, FIXED, "   "), (99, 1, T, "TipoLibro"), (100, 1, T, "ClaveOperacion"),
    (101, 8, T, "FechaExpedicion"), (109, 8, T, "FechaOperacion"), (117, 5, U, "TipoImpositivo"),
    (122, 14, S, "BaseImponible"), (136, 14, S, "CuotaImpuesto"), (150, 14, S, "Total"),
    (164, 14, S, "BaseCoste"), (178, 40, T, "IdentificacionFactura"), (218, 18, T, "NumeroRegistro"),
]
E340 = [
    (236, 8, N, "NumeroFacturas"), (244, 2, N, "NumeroRegistros"), (246, 40, T, "FacturaInicial"),
    (286, 40, T, "FacturaFinal"), (326, 40, T, "FacturaRectificada"), (366, 5, U, "TipoRecargo"),
    (371, 14, S, "CuotaRecargo"), (385, 1, FIXED, "0"), (386, 25, FIXED, " " * 25),
    (411, 15, U, "ImporteMetalico"), (426, 4, N, "EjercicioMetalico"), (430, 15, FIXED, "0" * 15),
    (445, 8, T, "FechaCobro"), (453, 13, U, "ImporteCobro"), (466, 1, T, "Medio"), (467, 34, T, "CuentaMedio"),
]
R340 = [
    (236, 18, N, "NumeroFacturas"), (254, 2, N, "NumeroRegistros"), (256, 40, T, "FacturaInicial"),
    (296, 40, T, "FacturaFinal"), (336, 14, S, "CuotaDeducible"), (350, 8, T, "FechaCobro"),
    (358, 13, U, "ImporteCobro"), (371, 1, T, "Medio"), (372, 34, T, "CuentaMedio"), (406, 95, FIXED, " " * 95),
]

# ---------------------------------------------------------------- form 349
D349 = [
    (1, 4, FIXED, "1349"), (5, 4, T, "Ejercicio"), (9, 9, T, "NIF"), (18, 40, T, "Nombre"),
    (58, 1, FIXED, "T"), (59, 9, N, "Telefono"), (68, 40, T, "PersonaContacto"), (108, 3, FIXED, "349"),
    (111, 10, FIXED, "0" * 10), (121, 2, FIXED, "  "), (123, 13, FIXED, "0" * 13), (136, 2, T, "Periodo"),
    (138, 9, N, "NumeroOperadores"), (147, 15, U, "ImporteOperaciones"), (162, 9, N, "NumeroRectificaciones"),
    (171, 15, U, "ImporteRectificaciones"), (186, 315, FIXED, " " * 315),
]
O349 = [
    (1, 4, FIXED, "2349"), (5, 4, T, "Ejercicio"), (9, 9, T, "NIF"), (18, 58, FIXED, " " * 58),
    (76, 2, T, "Pais"), (78, 15, T, "NIFOperador"), (93, 40, T, "Nombre"), (133, 1, T, "Clave"),
]
OP349 = [(134, 13, U, "Importe"), (147, 354, FIXED, " " * 354)]
RE349 = [
    (134, 13, FIXED, " " * 13), (147, 4, T, "RectEjercicio"), (151, 2, T, "RectPeriodo"),
    (153, 13, U, "Importe"), (166, 13, U, "RectBase"), (179, 322, FIXED, " " * 322),
]


def digits(value, where):
    if not value.isdigit():
        fail(f"{where}: not a zero-filled number: {value!r}")
    return int(value)


def parse(record, layout, where):
    out = {}
    for start, length, kind, name in layout:
        value = record[start - 1:start - 1 + length]
        if kind == FIXED:
            if value != name:
                fail(f"{where} pos {start}: {value!r} instead of {name!r}")
        elif kind == T:
            out[name] = value
        elif kind in (N, U):
            out[name] = digits(value, f"{where} pos {start} {name}")
        elif kind == S:
            sign = value[0]
            if sign not in (" ", "N"):
                fail(f"{where} pos {start} {name}: sign {sign!r}")
            amount = digits(value[1:], f"{where} pos {start + 1} {name}")
            if sign == "N" and amount == 0:
                fail(f"{where} pos {start} {name}: negative zero")
            out[name] = -amount if sign == "N" else amount
    return out


def spanish_nif(value):
    return es_nif.is_valid(value.strip()) if value.strip() else False


def read(form, path):
    raw = open(path, "rb").read()
    text = subprocess.run(["iconv", "-f", "WINDOWS-1252", "-t", "UTF-8"], input=raw, capture_output=True,
                          check=True).stdout.decode("utf-8")
    if not text.endswith("\r\n"):
        fail("the last record does not end with CR LF")
    records = text[:-2].split("\r\n")
    result = []
    for i, r in enumerate(records, 1):
        where = f"record {i}"
        if len(r) != 500:
            fail(f"{where}: {len(r)} characters")
        if "\r" in r or "\n" in r:
            fail(f"{where}: a lone line break")
        if form == "340":
            if i == 1:
                rec = parse(r, D340, where)
                rec["NIF_valido"] = spanish_nif(rec["NIF"])
            else:
                rec = parse(r, L340, where)
                book = rec["TipoLibro"]
                if book == "E":
                    rec.update(parse(r, E340, where))
                elif book == "R":
                    rec.update(parse(r, R340, where))
                else:
                    fail(f"{where}: book {book!r}")
                rec["NIFDeclarado_valido"] = spanish_nif(rec["NIFDeclarado"])
        else:
            if i == 1:
                rec = parse(r, D349, where)
            else:
                rec = parse(r, O349, where)
                # A rectification record has blanks where an operator's
                # amount stands.
                rec["Rectificacion"] = r[133:146] == " " * 13
                rec.update(parse(r, RE349 if rec["Rectificacion"] else OP349, where))
            rec["NIF_valido"] = spanish_nif(rec["NIF"])
        result.append(rec)
    return result


if __name__ == "__main__":
    if len(sys.argv) != 3 or sys.argv[1] not in ("340", "349"):
        fail(__doc__)
    print(json.dumps(read(sys.argv[1], sys.argv[2]), ensure_ascii=False))
