#!/usr/bin/env python3
"""Fair fees of the Heston variable-annuity guarantees, by Lewis's integral.

The account pays a continuous fee c, a dividend yield on it, so the
guarantee is a Heston put with yield c: the call by Lewis's integral of the
Heston characteristic function (the "little trap" form, continuous in the
frequency), composite Gauss-Legendre rules in ln u on [1e-8, 400], and the put by
parity. The fair fee makes the guarantee's value equal to the fees' value
(see tools/references/bs_guarantee_fees_reference.py for the three
products); it is found by bisection. Defaults of the model (spot 100, 10%
annual interest, V0 0.01, speed 2, long-run variance 0.01, volatility of
variance 0.2, rho 0.5) and of the options (maturity 6, premium fraction 1,
roll-up 0, mortality 0.009, annuity rate 0.101 over 30 years). The
integral's accuracy shows in the fees at two rule sizes.
"""
import cmath
import math
import sys

S0, R = 100.0, math.log(1.1)
V0, KAPPA, THETA, OMEGA, RHO = 0.01, 2.0, 0.01, 0.2, 0.5
T, PI, G_ROLL, MU, GBAR, M = 6.0, 1.0, 0.0, 0.009, 0.101, 30.0


def gauss_legendre(n):
    nodes, weights = [], []
    for i in range(1, n + 1):
        x = math.cos(math.pi * (i - 0.25) / (n + 0.5))
        for _ in range(100):
            p0, p1 = 1.0, x
            for k in range(2, n + 1):
                p0, p1 = p1, ((2 * k - 1) * x * p1 - (k - 1) * p0) / k
            dp = n * (x * p1 - p0) / (x * x - 1)
            dx = p1 / dp
            x -= dx
            if abs(dx) < 1e-15:
                break
        nodes.append(x)
        weights.append(2 / ((1 - x * x) * dp * dp))
    return nodes, weights


def chf(u, t):
    """E[exp(i u X_t)], X_t = ln(S_t / S0) less its drift (r - c) t."""
    iu = 1j * u
    b = KAPPA - RHO * OMEGA * iu
    d = cmath.sqrt(b * b + OMEGA * OMEGA * (iu + u * u))
    g = (b - d) / (b + d)
    e = cmath.exp(-d * t)
    C = KAPPA * THETA / OMEGA ** 2 * ((b - d) * t - 2 * cmath.log((1 - g * e) / (1 - g)))
    D = (b - d) / OMEGA ** 2 * (1 - e) / (1 - g * e)
    return cmath.exp(C + D * V0)


class Rule:
    """Gauss-Legendre panels of the given width in y = ln u, u from 1e-8 to
    400 (the integrand's scale near 0 is the 1/4 of its denominator), and
    the integrand's constant value below 1e-8."""

    def __init__(self, width, top=400.0):
        x, w = gauss_legendre(16)
        y0, y1 = math.log(1e-8), math.log(top)
        panels = int(math.ceil((y1 - y0) / width))
        h = (y1 - y0) / panels
        self.points = []
        for p in range(panels):
            for xi, wi in zip(x, w):
                u = math.exp(y0 + h * (p + 0.5 * (xi + 1)))
                self.points.append((u, 0.5 * h * wi * u))
        self.points.append((0.0, 1e-8))
        self.cache = {}

    def put(self, K, t, c):
        # Lewis: C = S e^(-ct) - sqrt(S K) e^(-(r+c)t/2)/pi int Re(e^(iuk) phi(u - i/2))/(u^2+1/4)
        if t not in self.cache:
            self.cache[t] = [(u, w, chf(u - 0.5j, t)) for u, w in self.points]
        k = math.log(S0 / K) + (R - c) * t
        s = sum(w * (cmath.exp(1j * u * k) * ph).real / (u * u + 0.25)
                for u, w, ph in self.cache[t])
        call = S0 * math.exp(-c * t) - math.sqrt(S0 * K) * math.exp(-(R + c) * t / 2) / math.pi * s
        return call - S0 * math.exp(-c * t) + K * math.exp(-R * t)


def fee(f, lo=0.0, hi=0.01, steps=60):
    for _ in range(steps):
        mid = 0.5 * (lo + hi)
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def fees(rule, death_panels):
    G = PI * S0 * math.exp(G_ROLL * T)
    gmmb = fee(lambda c: rule.put(G, T, c) - S0 * (1 - math.exp(-c * T)))
    A = (1 - (1 + R) ** (-M)) / R
    gmib = fee(lambda c: rule.put(G * GBAR * A, T, c) - S0 * (1 - math.exp(-c * T)))
    x, w = gauss_legendre(16)
    h = T / death_panels
    dates = [(h * (p + 0.5 * (xi + 1)), 0.5 * h * wi)
             for p in range(death_panels) for xi, wi in zip(x, w)]

    def death(c):
        value = sum(wt * MU * math.exp(-MU * t) * rule.put(PI * S0 * math.exp(G_ROLL * t), t, c)
                    for t, wt in dates)
        return value - c * S0 * (1 - math.exp(-(c + MU) * T)) / (c + MU)

    return gmmb, gmib, fee(death)


def main():
    for width, death_panels in ((0.5, 4), (0.25, 8)):
        gmmb, gmib, gmdb = fees(Rule(width), death_panels)
        print("panels of %g in ln u, death %d panels: GMMB %.7e GMIB %.7e GMDB %.7e"
              % (width, death_panels, gmmb, gmib, gmdb))
        sys.stdout.flush()


if __name__ == "__main__":
    main()
