#!/usr/bin/env python3
"""High-precision reference values of the NIG distribution function used by
the CDO library tests (tests/common/math/cdo/nig_copula_test.cpp).

The law has delta = alpha: density alpha^2 K1(alpha r) exp(beta (x - mu) +
gamma alpha) / (pi r), r = sqrt((x - mu)^2 + alpha^2), gamma = sqrt(alpha^2 -
beta^2). F(x) is the integral of the density from -infinity, by mpmath's
tanh-sinh quadrature at 30 digits, split at the mean.

Run: python3 tools/references/cdo_nig_reference.py
"""
import mpmath as mp

mp.mp.dps = 30


def nig_cdf(x, alpha, beta, mu):
    alpha, beta, mu, x = map(mp.mpf, (alpha, beta, mu, x))
    gamma = mp.sqrt(alpha**2 - beta**2)

    def f(t):
        r = mp.sqrt((t - mu) ** 2 + alpha**2)
        return alpha**2 * mp.besselk(1, alpha * r) * mp.exp(beta * (t - mu) + gamma * alpha) / (mp.pi * r)

    mean = mu + alpha * beta / gamma
    if x <= mean:
        return mp.quad(f, [-mp.inf, x - 20, x - 5, x])
    return 1 - mp.quad(f, [x, x + 5, x + 20, mp.inf])


def main():
    # Law A: alpha 2, beta 0.5, mean 0.
    a, b = 2.0, 0.5
    g = (a * a - b * b) ** 0.5
    mu = -a * b / g
    print("law A: alpha 2, beta 0.5, mu", repr(mu))
    for x in (-12.0, -3.0, -1.0, 0.0, 0.5, 2.0, 12.0):
        print("  F(%g) = %s" % (x, mp.nstr(nig_cdf(x, a, b, mu), 17)))
    # Law X of the copula with rho 0.06, alpha 1.2558, beta 0.2231.
    rho, a, b = 0.06, 1.2558, 0.2231
    g = (a * a - b * b) ** 0.5
    mu = -a * b / g
    aX, bX, muX = a / rho, b / rho, mu / rho
    print("law X: alpha", repr(aX), "beta", repr(bX), "mu", repr(muX))
    for x in (-2.0, -0.5, 0.0, 1.0, 2.5):
        print("  F(%g) = %s" % (x, mp.nstr(nig_cdf(x, aX, bX, muX), 17)))


if __name__ == "__main__":
    main()
