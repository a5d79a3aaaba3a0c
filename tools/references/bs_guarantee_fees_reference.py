#!/usr/bin/env python3
"""Fair fees of the Black-Scholes variable-annuity guarantees, closed form.

The account pays a continuous fee c: S_t = S0 exp((r - c - sigma^2/2) t +
sigma W_t), so the guarantee on it is a Black-Scholes put with dividend yield
c. The fair fee makes the guarantee's value equal to the fees' value:
  GMMB: put(G, T) = S0 (1 - e^(-cT)), G = pi S0 e^(gT);
  GMIB: the same with G = pi S0 e^(gT) gbar A, A = (1 - (1 + r)^(-m)) / r the
        option's annuity factor of m yearly payments;
  GMDB: int_0^T mu e^(-mu t) put(G_t, t) dt = c S0 (1 - e^(-(c + mu) T)) / (c + mu),
        G_t = pi S0 e^(g t), a death at the constant force of mortality mu; the
        integral by composite Gauss-Legendre rules (their values at two panel
        counts are printed), the fee by bisection.
Defaults of the model (spot 100, volatility 0.2, 10% annual interest) and of
the options (maturity 6, premium fraction 1, roll-up 0, mortality 0.009,
annuity rate 0.101 over 30 years).
"""
import math

S0, SIGMA, R = 100.0, 0.2, math.log(1.1)
T, PI, G_ROLL, MU, GBAR, M = 6.0, 1.0, 0.0, 0.009, 0.101, 30.0


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def put(K, t, c):
    sd = SIGMA * math.sqrt(t)
    d1 = (math.log(S0 / K) + (R - c + 0.5 * SIGMA * SIGMA) * t) / sd
    return K * math.exp(-R * t) * ncdf(sd - d1) - S0 * math.exp(-c * t) * ncdf(-d1)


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


GL = gauss_legendre(16)


def death_benefit(c, panels):
    total, h = 0.0, T / panels
    for p in range(panels):
        for x, w in zip(*GL):
            t = h * (p + 0.5 * (x + 1))
            G = PI * S0 * math.exp(G_ROLL * t)
            total += 0.5 * h * w * MU * math.exp(-MU * t) * put(G, t, c)
    return total


def fee(f, lo=0.0, hi=0.5):
    for _ in range(200):
        mid = 0.5 * (lo + hi)
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return 0.5 * (lo + hi)


def main():
    G = PI * S0 * math.exp(G_ROLL * T)
    gmmb = fee(lambda c: put(G, T, c) - S0 * (1 - math.exp(-c * T)))
    A = (1 - (1 + R) ** (-M)) / R
    Gi = G * GBAR * A
    gmib = fee(lambda c: put(Gi, T, c) - S0 * (1 - math.exp(-c * T)))
    fees = lambda c: c * S0 * (1 - math.exp(-(c + MU) * T)) / (c + MU)
    gmdb = [fee(lambda c, n=n: death_benefit(c, n) - fees(c), 0.0, 0.05) for n in (8, 32)]
    print("GMMB fee %.10f" % gmmb)
    print("GMIB fee %.10f (annuity factor %.10f, guarantee %.8f)" % (gmib, A, Gi))
    print("GMDB fee %.10f (8 panels) %.10f (32 panels)" % tuple(gmdb))


if __name__ == "__main__":
    main()
