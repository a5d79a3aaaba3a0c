#!/usr/bin/env python3
"""Reference prices of the one-factor Hull-White closed forms on a flat
curve, in high precision (mpmath), for the benchmarks and tests of the model.

Every option is priced as a discounted expectation under the forward measure
of its expiry S, where the short rate r(S) is normal with mean f(0, S) (the
instantaneous forward rate is a martingale there; y on a flat curve y) and
variance sigma^2 (1 - exp(-2 a S)) / (2 a); bonds at S are the affine
P(S, T | r) = A exp(-B r). Integrals are split at the exercise boundary.
The swaptions are integrated directly over the coupon bond, without the
decomposition into bond options that the closed form uses.

Usage: python3 tools/references/hw1d_reference.py
"""
from mpmath import mp, mpf, exp, sqrt, npdf, quad, floor, inf

mp.dps = 25


def root(f, lo=-20, hi=20):
    """The rate where the decreasing f crosses 0, by bisection (Newton from the
    curve's rate misses it at volatilities of 0.5 and more)."""
    lo, hi = mpf(lo), mpf(hi)
    for _ in range(200):
        mid = (lo + hi) / 2
        if f(mid) > 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


class HullWhite:
    def __init__(s, y, a, sigma):
        s.y, s.a, s.sigma = map(mpf, (y, a, sigma))

    def P(s, t):
        return exp(-s.y * t)

    def B(s, t, T):
        return (1 - exp(-s.a * (T - t))) / s.a

    def bond(s, t, T, r):
        B = s.B(t, T)
        return s.P(T) / s.P(t) * exp(B * s.y - s.sigma**2 / (4 * s.a) * (1 - exp(-2 * s.a * t)) * B**2 - B * r)

    def expect(s, S, payoff, boundary):
        sd = s.sigma * sqrt((1 - exp(-2 * s.a * S)) / (2 * s.a))
        f = lambda z: payoff(s.y + sd * z) * npdf(z)
        zb = (boundary - s.y) / sd
        return s.P(S) * (quad(f, [-inf, zb]) + quad(f, [zb, inf]))

    def zb_option(s, S, T, X, call):
        rb = root(lambda r: s.bond(S, T, r) - X)
        sign = 1 if call else -1
        return s.expect(S, lambda r: max(sign * (s.bond(S, T, r) - X), 0), rb)

    def cap(s, T1, T, delta, K, floor_=False):
        n = int(floor((T - T1) / delta))
        return sum(
            (1 + K * delta) * s.zb_option(T1 + i * delta, T1 + (i + 1) * delta, 1 / (1 + K * delta), floor_)
            for i in range(n))

    def swaption(s, T0, T, delta, K, payer):
        n = int(floor((T - T0) / delta))
        times = [T0 + (j + 1) * delta for j in range(n)]
        cb = lambda r: sum(K * delta * s.bond(T0, t, r) for t in times) + s.bond(T0, times[-1], r)
        rb = root(lambda r: cb(r) - 1)
        sign = 1 if payer else -1
        return s.expect(T0, lambda r: max(sign * (1 - cb(r)), 0), rb)


def main():
    m = HullWhite(0.03, 0.1, 0.01)  # the model's defaults
    mpf5 = mpf(5)
    print("ZCBond T=1", m.P(1))
    print("ZBCallEuro S=1 T=5 X=0.67", m.zb_option(1, mpf5, mpf("0.67"), True))
    print("ZBPutEuro S=1 T=5 X=0.9", m.zb_option(1, mpf5, mpf("0.9"), False))
    print("Cap T1=0.5 T=7 delta=0.5 K=0.07", m.cap(mpf("0.5"), 7, mpf("0.5"), mpf("0.07")))
    print("Floor T1=0.5 T=7 delta=0.5 K=0.07", m.cap(mpf("0.5"), 7, mpf("0.5"), mpf("0.07"), True))
    for K in ("0.0578", "0.03"):
        print("PayerSwaption T0=2 T=7 delta=0.5 K=" + K, m.swaption(2, 7, mpf("0.5"), mpf(K), True))
        print("ReceiverSwaption T0=2 T=7 delta=0.5 K=" + K, m.swaption(2, 7, mpf("0.5"), mpf(K), False))
    # The HK1D tests: the same curve 0.05, speed 0.1, volatility 0.5.
    h = HullWhite(0.05, 0.1, 0.5)
    print("curve 0.05 sigma 0.5: ZBPutEuro S=1 T=5 X=0.9", h.zb_option(1, mpf5, mpf("0.9"), False))
    print("curve 0.05 sigma 0.5: PayerSwaption T0=2 T=7 delta=0.5 K=0.0578",
          h.swaption(2, 7, mpf("0.5"), mpf("0.0578"), True))


if __name__ == "__main__":
    main()
