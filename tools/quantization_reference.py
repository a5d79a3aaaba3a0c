#!/usr/bin/env python3
"""Reference prices for the quantization tree methods of the N-asset
Black-Scholes model: the put on the geometric mean of d assets with equal
spots, volatilities and dividend rates and one correlation is a put on one
log-normal asset (volatility vol*sqrt((1 + (d-1) rho)/d), dividend rate
q + vol^2/2 - vol_g^2/2); its Bermudan price on M equally spaced dates is
computed here by a binomial tree with `per` steps between dates.

  python3 tools/quantization_reference.py            # the default table
  python3 tools/quantization_reference.py 3 0.2 0.0  # d vol rho
"""
import math
import sys


def bermudan_put(S, K, T, r, q, vol, M, per):
    n = (M - 1) * per
    dt = T / n
    u = math.exp(vol * math.sqrt(dt))
    dn = 1 / u
    p = (math.exp((r - q) * dt) - dn) / (u - dn)
    disc = math.exp(-r * dt)
    v = [max(K - S * u ** (2 * j - n), 0.0) for j in range(n + 1)]
    for i in range(n - 1, -1, -1):
        for j in range(i + 1):
            v[j] = disc * (p * v[j + 1] + (1 - p) * v[j])
            if i % per == 0:
                v[j] = max(v[j], K - S * u ** (2 * j - i))
    return v[0]


def geometric_put(d, vol, rho, S=100.0, K=100.0, T=1.0, R=5.0, div=0.0, M=10, per=200):
    r = math.log(1 + R / 100)
    q = math.log(1 + div / 100)
    vol_g = vol * math.sqrt((1 + (d - 1) * rho) / d)
    q_g = q + 0.5 * vol * vol - 0.5 * vol_g * vol_g
    return bermudan_put(S, K, T, r, q_g, vol_g, M, per)


if __name__ == "__main__":
    cases = [(int(sys.argv[1]), float(sys.argv[2]), float(sys.argv[3]))] if len(sys.argv) > 3 \
        else [(1, 0.3, 0.0), (2, 0.2, 0.0), (2, 0.2, 0.5), (3, 0.2, 0.0), (3, 0.3, 0.3)]
    for d, vol, rho in cases:
        print(f"d={d} vol={vol} rho={rho}: 10 dates {geometric_put(d, vol, rho):.5f}, "
              f"11 dates {geometric_put(d, vol, rho, M=11):.5f}")
