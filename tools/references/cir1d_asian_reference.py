#!/usr/bin/env python3
"""Reference prices of the fixed-strike Asian options on the CIR short rate
(Cir1D AsianCallFixedEuroI and AsianPutFixedEuroI): E[exp(-I) (I/T - K)^+]
and E[exp(-I) (K - I/T)^+], I the integral of the rate over [0, T], by
Fourier inversion of the rate's affine Laplace transform, in high precision
(mpmath), independent of the method's gamma approximation and of any
simulation.

E[exp(-lam I)] = A_lam exp(-B_lam r0) with h = sqrt(k^2 + 2 lam s^2),
B_lam = 2 lam (e^(hT) - 1) / ((k + h)(e^(hT) - 1) + 2h) and ln A_lam written
as p ((k - h) T / 2 + ln(2h / (k + h)) - ln(1 + (h - k) / (h + k) e^(-hT))),
p = 2 k theta / s^2, a form whose logarithms stay on their principal branch
for complex lam with a positive real part. The call on the measure
exp(-j) P(I in dj) is damped by exp(alpha c) and inverted:
  E[exp(-I) (I - c)^+] = exp(-alpha c) / pi int_0^inf Re[exp(-i u c)
                          E[exp(-(1 - alpha - i u) I)] / (alpha + i u)^2] du,
c = K T; the put follows by parity with E[exp(-I)] and E[I exp(-I)]. The
damping alpha leaves the price unchanged to 30 digits (0.25, 0.5, 2).

Usage: python3 tools/references/cir1d_asian_reference.py
At the model's defaults (r0 0.05, speed 0.15, volatility 0.1, mean 0.05)
and the options' (strike 0.08, maturity 1).
"""
from mpmath import mp, mpf, sqrt, exp, log, log1p, quad, pi, re, inf, diff

mp.dps = 30


def laplace(lam, r0, k, s, th, T):
    h = sqrt(k * k + 2 * lam * s * s)
    p = 2 * k * th / (s * s)
    logA = p * ((k - h) * T / 2 + log(2 * h / (k + h)) - log1p((h - k) / (h + k) * exp(-h * T)))
    B = 2 * lam * (exp(h * T) - 1) / ((k + h) * (exp(h * T) - 1) + 2 * h)
    return exp(logA - B * r0)


def main():
    r0, k, s, th, K, T = map(mpf, ('0.05', '0.15', '0.1', '0.05', '0.08', '1'))
    f = lambda lam: laplace(lam, r0, k, s, th, T)
    c = K * T
    for alpha in (mpf('0.5'), mpf(2)):
        g = lambda u: re(exp(-1j * u * c) * f(1 - alpha - 1j * u) / (alpha + 1j * u)**2)
        call = exp(-alpha * c) / pi * quad(g, [0, 1, 10, 100, 1000, 10000, inf])
        bond, first = f(1), -diff(f, 1)
        put = call - (first - c * bond)
        print("alpha", alpha, "AsianCallFixedEuroI", call / T, "AsianPutFixedEuroI", put / T,
              "bond", bond)


if __name__ == "__main__":
    main()
