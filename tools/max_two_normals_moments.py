#!/usr/bin/env python3
"""Raw moments of the maximum of two correlated normal variables by
quadrature (mpmath), against the closed forms used by the two-asset
stochastic grid method: the first three moments of the textbook formulas and
the fourth from the conditional decomposition of max(Y1, Y2) on the sign of
Y1 - Y2.

Usage: python3 tools/max_two_normals_moments.py
"""
import mpmath as mp

mp.mp.dps = 30


def by_quadrature(m1, m2, s1, s2, rho, k):
    """E[max(Y1, Y2)^k], Y1 = m1 + s1 Z1, Y2 = m2 + s2 (rho Z1 + sqrt(1 - rho^2) Z2)."""
    c = mp.sqrt(1 - rho * rho)

    def inner(z1):
        y1 = m1 + s1 * z1
        a, b = m2 + s2 * rho * z1, s2 * c
        t = (y1 - a) / b
        tail = mp.quad(lambda z2: (a + b * z2) ** k * mp.npdf(z2), [t, mp.inf])
        return mp.npdf(z1) * (y1 ** k * mp.ncdf(t) + tail)

    return mp.quad(inner, [-mp.inf, 0, mp.inf])


def closed_form(m1, m2, s1, s2, rho):
    th = mp.sqrt(s1 ** 2 + s2 ** 2 - 2 * rho * s1 * s2)
    al = (m1 - m2) / th
    P, Q, f = mp.ncdf(al), mp.ncdf(-al), mp.npdf(al)
    M1 = m1 * P + m2 * Q + th * f
    M2 = (m1 ** 2 + s1 ** 2) * P + (m2 ** 2 + s2 ** 2) * Q + (m1 + m2) * th * f
    M3 = ((m1 ** 3 + 3 * m1 * s1 ** 2) * P + (m2 ** 3 + 3 * m2 * s2 ** 2) * Q +
          f * ((m1 ** 2 + m1 * m2 + m2 ** 2) * th +
               (2 * s1 ** 4 + 2 * s2 ** 4 + s1 ** 2 * s2 ** 2 - 2 * rho * s1 ** 3 * s2 -
                2 * rho * s1 * s2 ** 3 - rho ** 2 * s1 ** 2 * s2 ** 2) / th))
    a, b = (s1 - rho * s2) / th, (s2 - rho * s1) / th
    I = [P, f, P - al * f, (al ** 2 + 2) * f, -al ** 3 * f + 3 * P - 3 * al * f]
    J = [Q, f, Q + al * f, (al ** 2 + 2) * f, al ** 3 * f + 3 * Q + 3 * al * f]

    def part(m, B, v, T):
        def e(k):
            return sum(mp.binomial(k, j) * m ** (k - j) * B ** j * T[j] for j in range(k + 1))
        return e(4) + 6 * v * e(2) + 3 * v * v * T[0]

    M4 = part(m1, s1 * a, s1 ** 2 * (1 - a * a), I) + part(m2, s2 * b, s2 ** 2 * (1 - b * b), J)
    return [M1, M2, M3, M4]


if __name__ == "__main__":
    for case in [(0, 0, 1, 1, 0), (0.3, -0.2, 0.5, 1.2, 0.4), (-2.0, 1.0, 1.5, 0.3, -0.2),
                 (0.1, 0.1, 0.3, 0.31, 0.99)]:
        cf = closed_form(*case)
        for k in range(1, 5):
            q = by_quadrature(*case, k)
            print(case, k, mp.nstr(q, 15), mp.nstr(cf[k - 1], 15), mp.nstr(abs(q - cf[k - 1]), 3))
