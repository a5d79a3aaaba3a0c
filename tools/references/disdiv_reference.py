#!/usr/bin/env python3
"""European call and put on a stock paying one cash dividend D at t1.

Between dates the stock is lognormal; at t1 it drops by D. The price is the
Black-Scholes price from t1 at the ex-dividend stock, integrated over the
lognormal stock at t1 (midpoint rule in the normal variable on [-10, 10]).
With the defaults of the discrete-dividend model (spot 100, strike 100, one
year, 20% volatility, 10% annual interest, 3.0 paid at 0.5) it prints the
reference of the benchmarks and tests.

  tools/references/disdiv_reference.py [S0 K T R_percent sigma D t1]
"""
import math
import sys


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2))


def bs(S, K, T, r, s, call):
    if S <= 0:
        return 0.0 if call else K * math.exp(-r * T) - S
    d1 = (math.log(S / K) + (r + s * s / 2) * T) / (s * math.sqrt(T))
    d2 = d1 - s * math.sqrt(T)
    c = S * ncdf(d1) - K * math.exp(-r * T) * ncdf(d2)
    return c if call else c - S + K * math.exp(-r * T)


def price(S0, K, T, R, s, D, t1, call, n=20000):
    r = math.log(1 + R / 100)
    zm = 10.0
    dz = 2 * zm / n
    total = 0.0
    for i in range(n):
        z = -zm + (i + 0.5) * dz
        S1 = S0 * math.exp((r - s * s / 2) * t1 + s * math.sqrt(t1) * z)
        total += bs(S1 - D, K, T - t1, r, s, call) * math.exp(-z * z / 2) * dz
    return math.exp(-r * t1) * total / math.sqrt(2 * math.pi)


if __name__ == "__main__":
    args = [float(a) for a in sys.argv[1:]] or [100, 100, 1, 10, 0.2, 3, 0.5]
    print("call %.8f put %.8f" % (price(*args, True), price(*args, False)))
