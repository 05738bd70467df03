#!/usr/bin/env python3
"""The stock inventories worked out apart from the program, from the
movements exported as CSV (Producto;Almacen;Fecha;Tipo;Unidades;PrecioNeto;
NumeroSerie;Atributo1, dates as yyyy-mm-ddThh:mm:ss, Tipo 0 an entry and 1
an exit), by the definitions of the reports alone:

  variantes <date>          stock per product and variant counting every
                            movement up to the end of that day, the pairs
                            whose stock nets to 0 left out
  lotes <from> <to>         net movement per product and batch within the
                            period (both days included), every pair that
                            moved in it
  valorado <date> <whs>     per product, the movements up to the end of the
                            day in those warehouses (comma-separated), in
                            date order with entries before exits: stock, the
                            moving average cost (an entry while the stock is
                            1 or more averages in, an entry when it was
                            below 1 starts the average again at its price;
                            the average is an amount of money, of four
                            decimals, each new one rounded half away from
                            zero), and the value stock x cost (0 for a
                            negative stock)

Each line printed as the report's test reads it: D|<columns>, numbers
without trailing zeros."""
import csv
import sys
from collections import defaultdict
from datetime import datetime, timedelta
from decimal import Decimal, ROUND_HALF_UP
from fractions import Fraction


def numero(x):
    d = Decimal(x) if not isinstance(x, Decimal) else x
    if d == 0:
        return "0"
    t = format(d.normalize(), "f")
    return t


def cuatro(f):
    """A fraction as money: four decimals, halves away from zero."""
    d = (Decimal(f.numerator) / Decimal(f.denominator)).quantize(Decimal("0.0001"), ROUND_HALF_UP)
    return Fraction(d)


def leer(fichero):
    with open(fichero, newline="", encoding="utf-8") as f:
        for r in csv.DictReader(f, delimiter=";"):
            r["Fecha"] = datetime.fromisoformat(r["Fecha"])
            r["Tipo"] = int(r["Tipo"])
            r["Unidades"] = Decimal(r["Unidades"])
            r["PrecioNeto"] = Decimal(r["PrecioNeto"] or "0")
            yield r


def signo(m):
    return m["Unidades"] if m["Tipo"] == 0 else -m["Unidades"]


def variantes(movs, hasta):
    fin = datetime.fromisoformat(hasta) + timedelta(days=1)
    s = defaultdict(Decimal)
    for m in movs:
        if m["Fecha"] < fin:
            s[(m["Producto"], m["Atributo1"])] += signo(m)
    return ["D|%s|%s|%s" % (p, a, numero(v)) for (p, a), v in s.items() if v != 0]


def lotes(movs, desde, hasta):
    ini = datetime.fromisoformat(desde)
    fin = datetime.fromisoformat(hasta) + timedelta(days=1)
    s = defaultdict(Decimal)
    for m in movs:
        if ini <= m["Fecha"] < fin:
            s[(m["Producto"], m["NumeroSerie"])] += signo(m)
    return ["D|%s|%s|%s" % (p, l, numero(v)) for (p, l), v in s.items()]


def valorado(movs, hasta, almacenes):
    fin = datetime.fromisoformat(hasta) + timedelta(days=1)
    almacenes = set(almacenes.split(","))
    por = defaultdict(list)
    productos = set()
    for m in movs:
        productos.add(m["Producto"])
        if m["Fecha"] < fin and m["Almacen"] in almacenes:
            por[m["Producto"]].append(m)
    out = []
    for p in sorted(productos):
        stock, medio = Fraction(0), Fraction(0)
        for m in sorted(por[p], key=lambda m: (m["Fecha"], m["Tipo"])):
            u, s = Fraction(m["Unidades"]), stock
            if m["Tipo"] == 1:
                stock = s - u
                continue
            precio = Fraction(m["PrecioNeto"])
            if s >= 1:
                medio = cuatro((u * precio + s * medio) / (s + u)) if s + u > 0 else precio
            elif u > 0:
                medio = precio
            stock = s + u
        coste = (Decimal(medio.numerator) / Decimal(medio.denominator)).quantize(Decimal("0.0001"), ROUND_HALF_UP)
        valor = Decimal(0) if stock < 0 else Decimal(stock.numerator) / Decimal(stock.denominator) * coste
        out.append("D|%s|%s|%s|%s" % (p, numero(Decimal(stock.numerator) / stock.denominator), numero(coste), numero(valor)))
    return out


def main():
    movs = list(leer(sys.argv[1]))
    que = sys.argv[2]
    if que == "variantes":
        lineas = variantes(movs, sys.argv[3])
    elif que == "lotes":
        lineas = lotes(movs, sys.argv[3], sys.argv[4])
    else:
        lineas = valorado(movs, sys.argv[3], sys.argv[4])
    print("\n".join(sorted(lineas)))


if __name__ == "__main__":
    main()
