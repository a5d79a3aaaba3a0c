#!/usr/bin/env python3
"""Reference values of the regression-basis families (probabilists' Hermite
He_n and Chebyshev T_n with its first two derivatives), computed in 40-digit
arithmetic with mpmath. The output is pasted into tests/kova/basis."""
import mpmath as mp

mp.mp.dps = 40


def he(n, x):
    # He_n(x) = 2^(-n/2) H_n(x / sqrt 2), H_n the physicists' polynomial.
    return mp.hermite(n, x / mp.sqrt(2)) * mp.power(2, -mp.mpf(n) / 2)


def show(v):
    return mp.nstr(v, 17, min_fixed=-30, max_fixed=30)


print("// {n, x, He_n(x)}")
for n in (8, 9, 10, 13, 20):
    for x in ("0.3", "-1.7", "2.5"):
        print("{%d, %s, %s}," % (n, x, show(he(n, mp.mpf(x)))))

print("// {n, x, T_n(x), T'_n(x), T''_n(x)}")
for n in (8, 9, 12, 20):
    for x in ("0.3", "-0.85", "3", "-1.25"):
        xv = mp.mpf(x)
        t = mp.chebyt(n, xv)
        d1 = mp.diff(lambda z: mp.chebyt(n, z), xv, 1)
        d2 = mp.diff(lambda z: mp.chebyt(n, z), xv, 2)
        print("{%d, %s, %s, %s, %s}," % (n, x, show(t), show(d1), show(d2)))
