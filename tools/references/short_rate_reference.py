#!/usr/bin/env python3
"""Reference prices of the Vasicek and squared-Gaussian closed forms, in high
precision (mpmath), for the unit tests of both models.

Vasicek: the closed forms, and the same bond options and swaptions priced
independently as discounted expectations under the forward measure of the
option expiry (the short rate at the expiry is normal there), by quadrature
split at the exercise boundary.

Squared-Gaussian: the model's kernel re-implemented (trapezoid integrals of
the curve-fitting terms, conditional bond at the expiry) with the
non-central chi-square law of one degree of freedom written through the
normal distribution, P[b X <= x] = N(sqrt(x/b) - sqrt(l)) - N(-sqrt(x/b) -
sqrt(l)); and the bond options priced again by quadrature over the state.

Usage: python3 tools/references/short_rate_reference.py
"""
from mpmath import mp, mpf, exp, sqrt, log, ncdf, npdf, quad, findroot, floor

mp.dps = 25


class Vasicek:
    def __init__(s, t, r0, a, sigma, b):
        s.t, s.r0, s.a, s.sigma, s.b = map(mpf, (t, r0, a, sigma, b))

    def B(s, u, v):
        return (1 - exp(-s.a * (v - u))) / s.a

    def A(s, u, v):
        rinf = s.b - s.sigma**2 / (2 * s.a**2)
        return exp((s.B(u, v) - (v - u)) * rinf - s.sigma**2 * s.B(u, v)**2 / (4 * s.a))

    def P(s, v, u=None, r=None):
        u = s.t if u is None else u
        r = s.r0 if r is None else r
        return s.A(u, v) * exp(-s.B(u, v) * r)

    def sp(s, T, v):
        return s.sigma / s.a * (1 - exp(-s.a * (v - T))) * sqrt((1 - exp(-2 * s.a * (T - s.t))) / (2 * s.a))

    def zbo(s, T, v, K, call):
        sp = s.sp(T, v)
        h = log(s.P(v) / (K * s.P(T))) / sp + sp / 2
        if call:
            return s.P(v) * ncdf(h) - K * s.P(T) * ncdf(h - sp), ncdf(h)
        return K * s.P(T) * ncdf(sp - h) - s.P(v) * ncdf(-h), -ncdf(-h)

    def forward_law(s, T):
        e = exp(-s.a * (T - s.t))
        m = s.r0 * e + s.b * (1 - e) - s.sigma**2 / s.a**2 * (1 - e) \
            + s.sigma**2 / (2 * s.a**2) * (1 - exp(-2 * s.a * (T - s.t)))
        return m, sqrt(s.sigma**2 * (1 - exp(-2 * s.a * (T - s.t))) / (2 * s.a))

    def by_quadrature(s, T, value):
        """P(t, T) E^T[max(value(r_T), 0)], split where value changes sign."""
        m, sd = s.forward_law(T)
        kink = findroot(value, m)
        return s.P(T) * quad(lambda x: max(0, value(x)) * npdf(x, m, sd),
                             [m - 14 * sd, kink, m + 14 * sd])

    def swaption_dates(s, T, S, delta, X):
        n = int((S - T - delta) / delta)
        ti = [T + delta + i * delta for i in range(n + 1)]
        return ti, [X * delta] * n + [1 + X * delta]


def vasicek_report():
    print("Vasicek, defaults t 0, r0 0.05, a 0.15, sigma 0.1, b 0.05")
    m = Vasicek(0, '0.05', '0.15', '0.1', '0.05')
    print(" ZCB S=1", m.P(1))
    for K, call in (('0.67', True), ('0.9', False)):
        p, d = m.zbo(1, 5, mpf(K), call)
        q = m.by_quadrature(1, lambda x, K=mpf(K): (1 if call else -1) * (m.P(5, 1, x) - K))
        print(" call" if call else " put ", "K", K, "price", p, "delta", d, "quadrature", q)
    X, delta, F, S = mpf('0.07'), mpf('0.5'), mpf('0.5'), mpf(7)
    M = int((S - F) / delta)
    for floor_ in (False, True):
        v = sum((1 + X * delta) * m.zbo(F + i * delta, F + i * delta + delta, 1 / (1 + X * delta), floor_)[0]
                for i in range(M))
        print(" floor" if floor_ else " cap  ", v)
    for (case, mm, T, S, delta, X) in (
            ("default", m, 2, 7, '0.5', '0.0578'),
            ("t 0.5 r0 0.03 a 0.5 sigma 0.02 b 0.06, T 1.5 S 4 delta 0.25 X 0.05",
             Vasicek('0.5', '0.03', '0.5', '0.02', '0.06'), '1.5', 4, '0.25', '0.05')):
        T, S, delta, X = mpf(T), mpf(S), mpf(delta), mpf(X)
        ti, c = mm.swaption_dates(T, S, delta, X)
        bond = lambda x: sum(ci * mm.P(tt, T, x) for ci, tt in zip(c, ti))
        payer = mm.by_quadrature(T, lambda x: 1 - bond(x))
        receiver = mm.by_quadrature(T, lambda x: bond(x) - 1)
        print(" swaptions", case, "dates", len(ti), ti[0], ti[-1], "payer", payer, "receiver", receiver)
    mm = Vasicek('0.5', '0.03', '0.5', '0.02', '0.06')
    q = mm.by_quadrature(mpf(2), lambda x: mm.P(mpf(3), 2, x) - mpf('0.95'))
    print(" second model, call T 2 S 3 K 0.95", mm.zbo(mpf(2), mpf(3), mpf('0.95'), True)[0], "quadrature", q)


class SquaredGaussian:
    def __init__(s, R, a, sigma):
        s.R, s.a, s.sigma = mpf(R), mpf(a), mpf(sigma)
        s.r0 = s.R
        s.y0 = sqrt(2 * s.r0)

    def P0(s, tau):
        return exp(-s.R * tau)

    def f(s, tau):
        h = mpf('1e-5')
        return -(log(s.P0(tau + h)) - log(s.P0(tau))) / h

    def coeffs(s, tau):
        a, sg, y0 = s.a, s.sigma, s.y0
        g = sqrt(a * a + sg * sg)
        D = lambda x: (g + a) * exp(2 * g * x) + g - a
        B = lambda x: (exp(2 * g * x) - 1) / D(x)
        C = lambda x: (2 * g * exp(g * x) / D(x))**2
        psi = lambda x: sqrt((2 * s.f(x) - sg * sg * B(x)) * C(x)) - C(x) * y0
        q = lambda x: (psi(x)**2 / C(x) + sg * sg * B(x)) / 2
        n = max(1, int(floor(1000 * tau)))
        h = tau / n
        I1 = h * (psi(tau) / 2 + sum(psi(k * h) for k in range(1, n)))
        I2 = h * (q(tau) / 2 + sum(q(k * h) for k in range(1, n)))
        return dict(B=B(tau), C=C(tau), psi=psi(tau), I1=I1, I2=I2)

    def zcb(s, tau):
        c = s.coeffs(tau)
        return exp(-(s.r0 * c['B'] + s.y0 * c['I1'] + c['I2']))

    def transport(s, cT, cS):
        sB = s.sigma**2 * cT['B']
        d = cS['B'] - cT['B']
        u = d / (cT['C'] - d * sB)
        v = ((cS['I1'] - cT['I1']) / d - cT['psi'] / cT['C']) * sqrt(cT['C']) * u
        m = cT['psi'] / sqrt(cT['C'])
        w = (cS['I2'] - cT['I2']) - ((2 * v * m + m * m * u - v * v * sB) / (1 + sB * u) + log(1 + sB * u)) / 2
        return dict(u=u, v=v, w=w, mu=s.y0 * sqrt(cT['C']) + m, s2=sB)

    def options(s, tT, tS, K):
        q = s.transport(s.coeffs(tT), s.coeffs(tS))
        lam = (q['v'] / q['u'] + q['mu'])**2 / q['s2']
        beta = q['u'] * q['s2'] / 2
        c = q['w'] - q['v']**2 / (2 * q['u'])
        cdf = lambda x, l, b: 0 if x <= 0 else ncdf(sqrt(x / b) - sqrt(l)) - ncdf(-sqrt(x / b) - sqrt(l))
        x = -c - log(K)
        FS = cdf(x, lam / (1 + 2 * beta), beta / (1 + 2 * beta))
        FT = cdf(x, lam, beta)
        PT, PS = s.P0(tT), s.P0(tS)
        call = max(0, PS * FS - K * PT * FT)
        put = max(0, K * PT * (1 - FT) - PS * (1 - FS))
        sd = sqrt(q['s2'])
        bond = lambda y: exp(-(q['u'] * y * y / 2 + q['v'] * y + q['w']))
        pts = [q['mu'] - 14 * sd, q['mu'] - 3 * sd, q['mu'], q['mu'] + 3 * sd, q['mu'] + 14 * sd]
        quad_call = PT * quad(lambda y: max(0, bond(y) - K) * npdf(y, q['mu'], sd), pts)
        return call, put, quad_call


def sg_report():
    print("Squared-Gaussian, flat 0.05, a 0.1, sigma 0.05")
    m = SquaredGaussian('0.05', '0.1', '0.05')
    print(" ZCB S=1", m.zcb(mpf(1)), "curve", m.P0(1))
    for K in ('0.67', '0.9'):
        print(" T 1 S 5 K", K, "call, put, call by quadrature", m.options(mpf(1), mpf(5), mpf(K)))


if __name__ == "__main__":
    vasicek_report()
    sg_report()
