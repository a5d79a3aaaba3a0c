#!/usr/bin/env python3
"""Writes the two quote tables of the non-parametric volatility model:

data/implied_volatility.dat  the count, then "strike implied-vol-in-percent"
                             lines around the swaps' spot 100;
data/option_prices.dat       "strike call put" lines around the index level
                             8276.43 for the index's default maturity.

Both are made up: a smooth smile in log-moneyness, and for the option table
the Black-Scholes prices of a forward equal to the index level, discounted at
the model's default rate, rounded to cents (a price that rounds to 0 is a
missing quote). Run from the repository root: python3 tools/gen_nonpar_quotes.py
"""
import math


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def black(call, F, K, T, vol, D):
    s = vol * math.sqrt(T)
    d1 = (math.log(F / K) + 0.5 * s * s) / s
    d2 = d1 - s
    if call:
        return D * (F * ncdf(d1) - K * ncdf(d2))
    return D * (K * ncdf(-d2) - F * ncdf(-d1))


def main():
    with open("data/implied_volatility.dat", "w") as f:
        strikes = [50 + 5 * i for i in range(21)]
        f.write("%d\n" % len(strikes))
        for K in strikes:
            x = math.log(K / 100.0)
            f.write("%g %.2f\n" % (K, 20.0 - 10.0 * x + 15.0 * x * x))

    S, T, r = 8276.43, 0.095186453576, math.log(1.1)
    D = math.exp(-r * T)
    with open("data/option_prices.dat", "w") as f:
        for K in range(6000, 10600, 100):
            x = math.log(K / S)
            vol = 0.24 - 0.35 * x + 0.6 * x * x
            c = round(black(True, S, K, T, vol, D), 2)
            p = round(black(False, S, K, T, vol, D), 2)
            f.write("%d %.2f %.2f\n" % (K, c, p))


if __name__ == "__main__":
    main()
