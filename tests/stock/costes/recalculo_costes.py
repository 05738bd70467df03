#!/usr/bin/env python3
"""The moving-average costs of a company's stock movements, worked out apart
from the program from the rules of the cost recalculation alone.

Input: a CSV of the movements (header row; columns Numero, Producto, Almacen,
Fecha (ISO), Tipo, Origen, Documento, DocumentoLin, Unidades, PrecioNeto,
CosteMedio, Stock, Recalcular, NumeroSerie, FechaCaducidad, Linea, Factor,
Cantidad) and the protected date (ISO, or "-" for none). Linea is 1 when the
movement's journal or transfer line exists; Factor the line's units per unit
of measure (0 without one) and Cantidad its quantity.

Output (stdout): one line per movement
"M|Producto|Almacen|Tipo|Origen|Documento|DocumentoLin|CosteMedio|Stock"
and one per product and warehouse "S|Producto|Almacen|CosteMedio", amounts
with four decimals.

Rules: in each product and warehouse, in the order of date, kind, origin
and number, an exit lowers the stock and keeps the cost; an entry takes the
weighted average (stock before and after it above 0) rounded half away from
zero to four decimals, else its own price, except a regularisation entry of
negative units, which keeps the cost; then its units are added. A movement
dated before the protected date and not pending keeps what it holds (it
still counts); a pending one there lifts the protection for the rest of the
run. The journal lines (origins 0 and 1) and the transfer exits (origin 2,
kind 1) whose price differs by more than 0.01 from the cost after their
movement (or from their batch's average entry price) take that cost as their
price: a transfer's entry then comes at it. Everything is worked again until
nothing changes. The average kept for a product and warehouse is the last
one, 0 when its final stock is 0.
"""
import csv
import sys
from decimal import Decimal, ROUND_HALF_UP

Q = Decimal("0.0001")


def r4(x):
    return x.quantize(Q, rounding=ROUND_HALF_UP)


def same(a, b):
    return abs(a - b) <= Decimal("0.01")


def main():
    rows = list(csv.DictReader(open(sys.argv[1], newline="")))
    protegida = None if sys.argv[2] == "-" else sys.argv[2]
    for r in rows:
        for k in ("Unidades", "PrecioNeto", "CosteMedio", "Stock", "Factor", "Cantidad"):
            r[k] = Decimal(r[k] or "0")
        for k in ("Numero", "Tipo", "Origen", "Recalcular", "Linea"):
            r[k] = int(r[k] or "0")
    groups = {}
    for r in rows:
        groups.setdefault((r["Producto"], r["Almacen"]), []).append(r)
    for g in groups.values():
        g.sort(key=lambda r: (r["Fecha"], r["Tipo"], r["Origen"], r["Numero"]))
    # The entry of each transfer line.
    entradas = {(r["Documento"], r["DocumentoLin"]): r for r in rows if r["Origen"] == 2 and r["Tipo"] == 0}

    def coste_lote(r):
        u = Decimal(0)
        importe = Decimal(0)
        for e in groups[(r["Producto"], r["Almacen"])]:
            if e["Tipo"] == 0 and e["NumeroSerie"] == r["NumeroSerie"] and e["FechaCaducidad"] == r["FechaCaducidad"]:
                u += e["Unidades"]
                importe += e["Unidades"] * e["PrecioNeto"]
        return abs(r4(importe / u)) if u > 0 else None

    medias = {}
    cambios = True
    while cambios:
        cambios = False
        for key in sorted(groups):
            stock = Decimal(0)
            coste = Decimal(0)
            for r in groups[key]:
                if r["Tipo"] != 0:
                    stock -= r["Unidades"]
                else:
                    if not (r["Origen"] == 1 and r["Unidades"] < 0):
                        despues = stock + r["Unidades"]
                        if stock > 0 and despues > 0:
                            coste = r4((stock * coste + r["Unidades"] * r["PrecioNeto"]) / despues)
                        else:
                            coste = r["PrecioNeto"]
                    stock += r["Unidades"]
                if protegida and r["Fecha"] < protegida:
                    if r["Recalcular"] == 0:
                        continue
                    protegida = None
                regla = r["Linea"] and (r["Origen"] in (0, 1) or (r["Origen"] == 2 and r["Tipo"] == 1))
                if regla:
                    objetivo = coste
                    if r["NumeroSerie"] and r["FechaCaducidad"]:
                        lote = coste_lote(r)
                        if lote is not None:
                            objetivo = lote
                    if not same(r["PrecioNeto"], objetivo):
                        if r["Factor"] != 0:
                            importe = r4(r["Cantidad"] * r4(objetivo * r["Factor"]))
                            nuevo = abs(r4(importe / r["Unidades"]))
                        else:
                            nuevo = abs(r4(r4(r["Cantidad"] * objetivo) / r["Cantidad"]))
                        if nuevo != r["PrecioNeto"]:
                            r["PrecioNeto"] = nuevo
                            r["Recalcular"] = 1
                            if r["Origen"] == 2:
                                e = entradas[(r["Documento"], r["DocumentoLin"])]
                                e["PrecioNeto"] = nuevo
                                e["Recalcular"] = 1
                            cambios = True
                            continue
                if not same(coste, r["CosteMedio"]) or r["Stock"] != stock or r["Recalcular"] != 0:
                    r["CosteMedio"] = coste
                    r["Stock"] = stock
                    r["Recalcular"] = 0
                    cambios = True
            medias[key] = coste if stock != 0 else Decimal(0)
    out = []
    for r in rows:
        out.append("M|%s|%s|%d|%d|%s|%s|%s|%s" % (r["Producto"], r["Almacen"], r["Tipo"], r["Origen"], r["Documento"],
                                                r["DocumentoLin"], r4(r["CosteMedio"]), r4(r["Stock"])))
    for (p, a), c in medias.items():
        out.append("S|%s|%s|%s" % (p, a, r4(c)))
    print("\n".join(sorted(out)))


if __name__ == "__main__":
    main()
