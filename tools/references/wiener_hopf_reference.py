#!/usr/bin/env python3
"""Reference value of bench/wiener_hopf.cpp: the continuously monitored
down-and-out call of the lognormal model (closed form: the vanilla call minus
the down-and-in call, barrier below the strike, no rebate), evaluated at 20
significant digits.

    python3 tools/references/wiener_hopf_reference.py
"""
from mpmath import exp, log, mp, mpf, ncdf, sqrt

mp.dps = 20


def down_out_call(S, K, L, T, r, sigma):
    sT = sigma * sqrt(T)
    lam = (r + sigma**2 / 2) / sigma**2
    y = log(L * L / (S * K)) / sT + lam * sT
    down_in = S * (L / S) ** (2 * lam) * ncdf(y) - K * exp(-r * T) * (L / S) ** (
        2 * lam - 2) * ncdf(y - sT)
    d1 = (log(S / K) + (r + sigma**2 / 2) * T) / sT
    call = S * ncdf(d1) - K * exp(-r * T) * ncdf(d1 - sT)
    return call - down_in


print(down_out_call(mpf(100), mpf(100), mpf(90), mpf(1), log(mpf('1.1')), mpf('0.2')))
