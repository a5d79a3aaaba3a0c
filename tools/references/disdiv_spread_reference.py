#!/usr/bin/env python3
"""Call spread and butterfly on a stock paying one cash dividend D at t1.

Both payoffs are sums of calls, so each price is the same sum of the
European calls of tools/references/disdiv_reference.py (the Black-Scholes
price from t1 at the ex-dividend stock, integrated over the lognormal stock
at t1). A maturity before t1 sees no dividend: plain Black-Scholes calls.
With the defaults of the discrete-dividend model (spot 100, 20% volatility,
10% annual interest, 3.0 paid at 0.5) and of the options (the call spread
95/105 over one year, the butterfly 90/110 over a quarter, its middle
strike their mean) it prints both references.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import disdiv_reference as dd  # noqa: E402

S0, R, SIGMA, D, T1 = 100.0, 10.0, 0.2, 3.0, 0.5


def call(K, T):
    if T <= T1:
        return dd.bs(S0, K, T, math.log(1 + R / 100), SIGMA, True)
    return dd.price(S0, K, T, R, SIGMA, D, T1, True)


def main():
    spread = call(95, 1.0) - call(105, 1.0)
    butterfly = call(90, 0.25) + call(110, 0.25) - 2 * call(100, 0.25)
    print("call spread %.8f butterfly %.8f" % (spread, butterfly))


if __name__ == "__main__":
    main()
