#!/usr/bin/env python3
"""Reference quantiles of the non-central chi-square law for the draw tests:
x with P(X <= x) = u, the distribution function summed as a Poisson mixture of
central chi-square laws in 40-digit arithmetic."""
from mpmath import mp, mpf, exp, log, loggamma, gammainc, findroot, nsum, inf

mp.dps = 40


def cdf(x, k, lam):
    h = mpf(lam) / 2
    return nsum(lambda j: exp(-h + j * log(h) - loggamma(j + 1))
                * gammainc(mpf(k) / 2 + j, 0, mpf(x) / 2, regularized=True), [0, inf])


for k, lam, u in [(3, 2, 0.5), (0.5, 4, 0.5), (5, 50, 0.25), (2, 0.1, 0.75)]:
    x = findroot(lambda t: cdf(t, k, lam) - u, k + lam)
    print(k, lam, u, mp.nstr(x, 20))
