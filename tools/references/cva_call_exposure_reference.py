#!/usr/bin/env python3
"""The counterparty adjustment of BS1D_DEFAULT's European call, in closed form.

The method's expected exposure at t is the in-the-money forward at 0 plus the
integrated density term, which is the closed form
  E(t) = E[e^(-rt) (S_t - K e^(-r(T-t)))^+] = S0 N(d1) - K e^(-rT) N(d2),
  d1 = (ln(S0/K) + rT + sigma^2 t/2) / (sigma sqrt t), d2 = d1 - sigma sqrt t
(E(0) is the forward's intrinsic value, E(T) the call's price), and the
adjustment is (1 - R) int_0^T beta e^(-beta t) E(t) dt, here by composite
Gauss-Legendre rules (two panel counts printed). For comparison it also
prints (1 - R) C0 (1 - e^(-beta T)), the adjustment with the call's own
value C0 as the exposure at every date (the discounted value of a held
call is a martingale). Defaults: spot 100, rate 0.05, volatility 0.2,
intensity 0.03, recovery 0.4, strike 100, maturity 1.
"""
import math

S0, R, SIGMA, BETA, REC, K, T = 100.0, 0.05, 0.2, 0.03, 0.4, 100.0, 1.0


def ncdf(x):
    return 0.5 * math.erfc(-x / math.sqrt(2.0))


def exposure(t):
    if t <= 0:
        return max(S0 - K * math.exp(-R * T), 0.0)
    sd = SIGMA * math.sqrt(t)
    d1 = (math.log(S0 / K) + R * T + 0.5 * sd * sd) / sd
    return S0 * ncdf(d1) - K * math.exp(-R * T) * ncdf(d1 - sd)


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


def cva(panels):
    x, w = gauss_legendre(16)
    # t = T u^2 takes out the square root of the exposure's growth at 0.
    h, total = 1.0 / panels, 0.0
    for p in range(panels):
        for xi, wi in zip(x, w):
            u = h * (p + 0.5 * (xi + 1))
            t = T * u * u
            total += 0.5 * h * wi * 2 * T * u * BETA * math.exp(-BETA * t) * exposure(t)
    return (1 - REC) * total


def main():
    c0 = exposure(T)
    print("CVA %.10f (8 panels) %.10f (32 panels)" % (cva(8), cva(32)))
    print("with the call's value %.7f as the exposure: %.10f" % (c0, (1 - REC) * c0 * (1 - math.exp(-BETA * T))))


if __name__ == "__main__":
    main()
