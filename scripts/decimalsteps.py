"""The rounding steps the case scripts share, with Python's decimal module.

store: a stored amount, quantized to 0.0001 with ROUND_HALF_EVEN.
round_curr: rounded to n decimals with ROUND_HALF_UP (an exact half away
from zero); four or more decimals leave the value as it is.
"""
from decimal import ROUND_HALF_EVEN, ROUND_HALF_UP, Decimal, getcontext

getcontext().prec = 60
D = Decimal
UNIT = D("0.0001")


def store(x):
    return x.quantize(UNIT, rounding=ROUND_HALF_EVEN)


def round_curr(n, x):
    if n >= 4:
        return x
    return x.quantize(D(1).scaleb(-n), rounding=ROUND_HALF_UP)
