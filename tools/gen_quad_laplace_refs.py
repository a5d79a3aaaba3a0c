#!/usr/bin/env python3
"""Reference values of the Gaver-Stehfest approximation (Salzer weights) of
1/(s + 1) in 50-digit arithmetic, pasted into
tests/kova/quadrature/laplace_test.cpp: they separate the method's own
truncation error (large for t = 5 with n = 8) from rounding in double.

Usage: python3 tools/gen_quad_laplace_refs.py
"""
import mpmath as mp

mp.mp.dps = 50


def gaver_stehfest(F, t, n):
    tau = mp.log(2) / t
    memo = {}

    def ft(r, k):
        if (r, k) in memo:
            return memo[(r, k)]
        if k == 0:
            v = r * tau * F(r * tau)
        else:
            v = (1 + mp.mpf(r) / k) * ft(r, k - 1) - mp.mpf(r) / k * ft(r + 1, k - 1)
        memo[(r, k)] = v
        return v

    s = 0
    for k in range(1, n + 1):
        s += (-1) ** (n - k) * mp.mpf(k) ** n / (mp.factorial(k) * mp.factorial(n - k)) * ft(k, k)
    return s


def main():
    F = lambda s: 1 / (s + 1)
    for t in ['0.5', '1', '2', '3', '4', '5']:
        v = gaver_stehfest(F, mp.mpf(t), 8)
        print('{%s, %s},' % (t, mp.nstr(v, 17)))


if __name__ == '__main__':
    main()
