#!/usr/bin/env python3
"""Reference values of the continuity-corrected discretely monitored
down-and-out call (spot 95 and 100, strike 100, barrier 90, 100 dates,
one year, 10% annual rate, volatility 0.2): the price, its delta from the
exact derivative, and a central difference of the price, all with the
bivariate normal computed by one-dimensional quadrature at 30 digits.
Needs python3-mpmath."""
from mpmath import mp, mpf, quad, ncdf, npdf, exp, log, sqrt, inf, pi

mp.dps = 30


def N2(a, b, rho):
    return quad(lambda x: npdf(x) * ncdf((b - rho * x) / sqrt(1 - rho * rho)), [-inf, a])


def bs_call(s, K, T, r, sig):
    d1 = (log(s / K) + (r + sig**2 / 2) * T) / (sig * sqrt(T))
    return s * ncdf(d1) - K * exp(-r * T) * ncdf(d1 - sig * sqrt(T))


def one_date(tau, t1, K, s, r, sig, H):
    """Call knocked out at or below H at the single date t1: price, delta."""
    d1 = lambda x, t: (log(s / x) + (r + sig**2 / 2) * t) / (sig * sqrt(t))
    rho = sqrt(t1 / tau)
    price = s * N2(d1(H, t1), d1(K, tau), rho) - K * exp(-r * tau) * N2(
        d1(H, t1) - sig * sqrt(t1), d1(K, tau) - sig * sqrt(tau), rho)
    m = log(H / s) - (r - sig**2 / 2) * t1
    density = exp(-r * t1 - m * m / (2 * sig**2 * t1)) / sqrt(2 * pi * t1)
    delta = N2(d1(H, t1), d1(K, tau), rho) + bs_call(H, K, tau - t1, r, sig) * density / (s * sig)
    return price, delta


r, sig, K, H = log(mpf('1.1')), mpf('0.2'), 100, 90


def corrected(S, n=100, T=1):
    beta = mpf('0.5826')
    dt = mpf(T) / n
    kappa = 2 * r / sig**2 - 1
    shift = exp(-beta * sig * sqrt(dt))
    mirror = (H * shift)**2 / S
    P1, D1 = one_date(T, dt, K, S, r, sig, H)
    P2, D2 = one_date(T, dt, K, mirror, r, sig, H * shift * shift)
    C = bs_call(mirror, K, T, r, sig)
    Cd = ncdf((log(mirror / K) + (r + sig**2 / 2) * T) / (sig * sqrt(T)))
    w = (H * shift / S)**kappa
    a = kappa * w / S
    return (P1 - w * C + w * P2,
            D1 + a * C + w * Cd * mirror / S - a * P2 - w * D2 * mirror / S)


for S in (95, 100):
    price, delta = corrected(mpf(S))
    h = mpf('1e-8')
    fd = (corrected(mpf(S) + h)[0] - corrected(mpf(S) - h)[0]) / (2 * h)
    print(S, mp.nstr(price, 16), mp.nstr(delta, 16), mp.nstr(fd, 16))
