#!/usr/bin/env python3
"""Reference Bates call prices for the tests, to 30 digits.

The call is S e^(-qT) - K e^(-rT) e^(x/2) / pi * int_0^inf Re[e^(iux) phi(u - i/2)]
/ (u^2 + 1/4) du with x = ln(S/K) + (r - q) T, phi the characteristic function
of ln(S_T/F) (Heston part written with g = (b - d)/(b + d), which has no branch
cut on the real line, plus the compensated lognormal jumps), integrated by
mpmath's adaptive quadrature (python3-mpmath).

usage: bates_reference.py S K T r q V0 kappa theta sigma rho lambda m v
(r, q continuous; v the variance of the log jump size)
"""
import sys

import mpmath as mp

mp.mp.dps = 30


def bates_call(S, K, T, r, q, V0, kappa, theta, sigma, rho, lam, m, v):
    S, K, T, r, q, V0, kappa, theta, sigma, rho, lam, m, v = map(
        mp.mpf, (S, K, T, r, q, V0, kappa, theta, sigma, rho, lam, m, v))
    kbar = mp.e**(m + v / 2) - 1
    x = mp.log(S / K) + (r - q) * T

    def phi(w):
        i = mp.j
        b = kappa - i * rho * sigma * w
        d = mp.sqrt(b * b + sigma**2 * (w * w + i * w))
        g = (b - d) / (b + d)
        E = mp.e**(-d * T)
        D = (b - d) / sigma**2 * (1 - E) / (1 - g * E)
        C = kappa * theta / sigma**2 * ((b - d) * T - 2 * mp.log((1 - g * E) / (1 - g)))
        J = lam * T * (mp.e**(i * w * m - v * w * w / 2) - 1) - i * w * lam * kbar * T
        return mp.e**(C + D * V0 + J)

    def f(u):
        return mp.re(mp.e**(mp.j * u * x) * phi(u - mp.j / 2)) / (u * u + mp.mpf(1) / 4)

    integral = mp.quad(f, [0, 1, 5, 20, 100, mp.inf])
    return S * mp.e**(-q * T) - K * mp.e**(-r * T) * mp.e**(x / 2) * integral / mp.pi


if __name__ == "__main__":
    print(mp.nstr(bates_call(*[float(a) for a in sys.argv[1:]]), 15))
