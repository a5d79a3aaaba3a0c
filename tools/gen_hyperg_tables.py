#!/usr/bin/env python3
"""Constant tables of the hypergeometric functions and the power-series kit.

Prints C++ initialisers (to paste into libkova/src/specfun):
- the 30 positive nodes (ascending) and weights of the 60-point Gauss-Legendre
  rule, 15 significant digits each;
- the Taylor coefficients, degrees 0..16, of arctan x, sin x, cos x,
  arcsin x and (1 + x)^(1/2), 17 significant digits.
Usage: tools/gen_hyperg_tables.py > /tmp/tables.txt
"""
import mpmath as mp

mp.mp.dps = 40


def gauss_legendre(n):
    nodes = []
    for k in range(1, n // 2 + 1):
        # Newton on P_n from the Chebyshev-like start value
        x = mp.cos(mp.pi * (k - mp.mpf(1) / 4) / (n + mp.mpf(1) / 2))
        for _ in range(100):
            p = mp.legendre(n, x)
            dp = n * (x * p - mp.legendre(n - 1, x)) / (x * x - 1)
            dx = p / dp
            x -= dx
            if abs(dx) < mp.mpf(10) ** -35:
                break
        dp = n * (x * mp.legendre(n, x) - mp.legendre(n - 1, x)) / (x * x - 1)
        w = 2 / ((1 - x * x) * dp * dp)
        nodes.append((x, w))
    nodes.sort()
    return nodes


def row(name, vals, digits):
    out = [f"{name} = {{"]
    for v in vals:
        out.append("    " + mp.nstr(v, digits, min_fixed=-1, max_fixed=0,
                                    strip_zeros=False) + ",")
    out.append("};")
    return "\n".join(out)


gl = gauss_legendre(60)
print(row("t", [x for x, _ in gl], 15))
print(row("w", [w for _, w in gl], 15))

N = 17
patan = [mp.mpf(0)] * N
psin = [mp.mpf(0)] * N
pcos = [mp.mpf(0)] * N
pasin = [mp.mpf(0)] * N
psqrt = [mp.binomial(mp.mpf(1) / 2, k) for k in range(N)]
for k in range(N):
    if k % 2 == 1:
        j = (k - 1) // 2
        patan[k] = mp.mpf(-1) ** j / k
        psin[k] = mp.mpf(-1) ** j / mp.factorial(k)
        pasin[k] = mp.factorial(2 * j) / (4 ** j * mp.factorial(j) ** 2 * k)
    else:
        pcos[k] = mp.mpf(-1) ** (k // 2) / mp.factorial(k)
for name, vals in (("patan", patan), ("psin", psin), ("pcos", pcos),
                   ("pasin", pasin), ("psqrt", psqrt)):
    print(row(name, vals, 17))
