#!/usr/bin/env python3
"""Reads a form-303 file by the tax agency's record design and prints its
fields as JSON: texts as they stand, amounts as whole cents (signed fields
with their sign). Every fixed text, blank run and zero run of the design is
checked; a file that breaks the design exits with status 1 and the reason.

Written from the published layout (positions from 1 within each part),
not from the program's writer."""
import json
import sys

U, S, T, FIXED = "U", "S", "T", "FIXED"

IDENT = [
    (1, 6, FIXED, "<T3030"),
    (7, 4, T, "Ejercicio"),
    (11, 2, T, "Periodo"),
    (13, 5, FIXED, "0000>"),
    (18, 5, FIXED, "<AUX>"),
    (23, 70, FIXED, " " * 70),
    (93, 4, FIXED, " " * 4),
    (97, 4, FIXED, " " * 4),
    (101, 9, FIXED, " " * 9),
    (110, 213, FIXED, " " * 213),
    (323, 6, FIXED, "</AUX>"),
]


def slots(start, prefix):
    out = []
    pos = start
    for n in (1, 2, 3):
        out += [(pos, 17, U, f"{prefix}BASE_{n}"), (pos + 17, 5, U, f"{prefix}PORC_{n}"),
                (pos + 22, 17, U, f"{prefix}CUOTA_{n}")]
        pos += 39
    return out


PAGE1 = [
    (1, 12, FIXED, "<T30301000> "),
    (13, 1, T, "TipoDeclaracion"),
    (14, 9, T, "NIF"),
    (23, 80, T, "Declarante"),
    (103, 4, T, "Ejercicio"),
    (107, 2, T, "Periodo"),
    (109, 1, T, "DevolucionMensual"),
    (110, 1, FIXED, "3"),
    (111, 1, FIXED, "2"),
    (112, 1, FIXED, "2"),
    (113, 8, FIXED, "00000000"),
    (121, 1, FIXED, " "),
    (122, 1, T, "CriterioCaja"),
    (123, 1, T, "DestinatarioCriterioCaja"),
    (124, 1, FIXED, "2"),
    (125, 1, FIXED, "2"),
] + slots(126, "R_IVA_") + [
    (243, 17, U, "R_ADQUISICIONES_INTRA_BASE"),
    (260, 17, U, "R_ADQUISICIONES_INTRA_CUOTA"),
    (277, 17, U, "R_SUJETO_PASIVO_BASE"),
    (294, 17, U, "R_SUJETO_PASIVO_CUOTA"),
    (311, 17, S, "R_IVA_RECTIFICATIVAS_BASE"),
    (328, 17, S, "R_IVA_RECTIFICATIVAS_CUOTA"),
] + slots(345, "R_RE_") + [
    (462, 17, S, "R_RE_RECTIFICATIVAS_BASE"),
    (479, 17, S, "R_RE_RECTIFICATIVAS_CUOTA"),
    (496, 17, S, "R_TOTAL_CUOTA_DEVENGADA"),
    (513, 17, U, "S_BASE_DEDUCIBLE"),
    (530, 17, U, "S_CUOTA_DEDUCIBLE"),
    (547, 17, U, "S_BASE_INVERSION"),
    (564, 17, U, "S_CUOTA_INVERSION"),
    (581, 17, U, "S_BASE_IMPORTACION"),
    (598, 17, U, "S_CUOTA_IMPORTACION"),
    (615, 17, U, "S_BASE_IMPORTACION_BI"),
    (632, 17, U, "S_CUOTA_IMPORTACION_BI"),
    (649, 17, U, "S_BASE_ADQUISICIONES_INTRA"),
    (666, 17, U, "S_CUOTA_ADQUISICIONES_INTRA"),
    (683, 17, U, "S_BASE_ADQUISICIONES_INTRA_BI"),
    (700, 17, U, "S_CUOTA_ADQUISICIONES_INTRA_BI"),
    (717, 17, S, "S_BASE_RECTIFICATIVAS"),
    (734, 17, S, "S_CUOTA_RECTIFICATIVAS"),
    (751, 17, S, "S_CUOTA_REGIMEN_ESPECIAL"),
    (768, 17, FIXED, "0" * 17),
    (785, 17, FIXED, "0" * 17),
    (802, 17, S, "S_TOTAL_A_DEDUCIR"),
    (819, 17, S, "DIFERENCIA"),
    (836, 1, FIXED, "0"),
    (837, 1, FIXED, "2"),
    (838, 1, FIXED, "2"),
    (839, 1, FIXED, "0"),
    (840, 578, FIXED, " " * 578),
    (1418, 13, FIXED, " " * 13),
    (1431, 12, FIXED, "</T30301000>"),
]

PAGE3 = [
    (1, 11, FIXED, "<T30303000>"),
    (12, 17, S, "R_ENTREGAS_INTRA"),
    (29, 17, S, "EXPORTACIONES"),
    (46, 17, S, "R_ENTREGAS_NO_SUJETAS"),
    (63, 17, S, "S_BASE_CRITERIO_CAJA_REPERCUTIDO"),
    (80, 17, S, "S_CUOTA_CRITERIO_CAJA_REPERCUTIDO"),
    (97, 17, S, "S_BASE_CRITERIO_CAJA_SOPORTADO"),
    (114, 17, S, "S_CUOTA_CRITERIO_CAJA_SOPORTADO"),
    (131, 17, FIXED, "0" * 17),
    (148, 17, S, "DIFERENCIA"),
    (165, 9, FIXED, "100000000"),
    (174, 17, S, "DIFERENCIA_2"),
    (191, 17, FIXED, "0" * 17),
    (208, 17, U, "CUOTAS_COMPENSAR"),
    (225, 17, FIXED, "0" * 17),
    (242, 17, S, "RESULTADO"),
    (259, 17, FIXED, "0" * 17),
    (276, 17, S, "RESULTADO_2"),
    (293, 1, FIXED, " "),
    (294, 13, FIXED, " " * 13),
    (307, 1, FIXED, " "),
    (308, 11, T, "BIC"),
    (319, 34, T, "IBAN"),
] + [(353 + 5 * i, 5, FIXED, "0    ") for i in range(6)] + [
    (383, 1, FIXED, " "),
    (384, 153, FIXED, "0" * 153),
    (537, 1, FIXED, "0"),
    (538, 122, FIXED, "0" * 122),
    (660, 5, FIXED, "0" * 5),
    (665, 463, FIXED, " " * 463),
    (1128, 12, FIXED, "</T30303000>"),
]

CLOSING = [
    (1, 7, FIXED, "</T3030"),
    (8, 4, T, "Ejercicio"),
    (12, 2, T, "Periodo"),
    (14, 5, FIXED, "0000>"),
]

PARTS = [("id", 328, IDENT), ("p1", 1442, PAGE1), ("p3", 1139, PAGE3), ("fin", 18, CLOSING)]


def fail(message):
    print(message, file=sys.stderr)
    sys.exit(1)


def read(text):
    if len(text) != 2927:
        fail(f"length {len(text)}, not 2927")
    if "\r" in text or "\n" in text:
        fail("a line break")
    out = {}
    offset = 0
    for part, length, fields in PARTS:
        chunk = text[offset:offset + length]
        offset += length
        expected_pos = 1
        values = {}
        for pos, width, kind, what in fields:
            if pos != expected_pos:
                fail(f"{part}: layout gap before {pos}")
            expected_pos = pos + width
            raw = chunk[pos - 1:pos - 1 + width]
            if kind == FIXED:
                if raw != what:
                    fail(f"{part} pos {pos}: {raw!r} instead of {what!r}")
            elif kind == T:
                values[what] = raw
            elif kind == U:
                if not raw.isdigit():
                    fail(f"{part} {what}: {raw!r} is no unsigned amount")
                values[what] = int(raw)
            elif kind == S:
                sign, digits = raw[0], raw[1:]
                if sign not in "0N" or not digits.isdigit():
                    fail(f"{part} {what}: {raw!r} is no signed amount")
                values[what] = -int(digits) if sign == "N" else int(digits)
        if expected_pos != length + 1:
            fail(f"{part}: the fields end at {expected_pos - 1}, not {length}")
        out[part] = values
    return out


if __name__ == "__main__":
    with open(sys.argv[1], encoding="cp1252", newline="") as f:
        print(json.dumps(read(f.read()), ensure_ascii=False))
