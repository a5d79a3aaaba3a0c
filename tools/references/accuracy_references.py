#!/usr/bin/env python3
"""Stored reference values of the accuracy table (docs/accuracy-references.txt).

Each value is computed here independently of the library, from the model's
closed form or a fine-grid solve written for this purpose, at the default
parameters of the model and the option. Run from anywhere:

    python3 tools/references/accuracy_references.py            # every value
    python3 tools/references/accuracy_references.py BS1D       # the groups of one model

and copy a printed line into docs/accuracy-references.txt when a default
changes. Needs python3-mpmath only; the fine-grid solves take a few minutes.
"""
import math
import sys

from mpmath import mp, mpf, exp, log, sqrt, ncdf, npdf, quad, inf, pi, factorial, gammainc, loggamma

mp.dps = 30


# ---- Black-Scholes pieces.

def bs_call(S, K, T, r, sig, q=0):
    S, K, T, r, sig, q = map(mpf, (S, K, T, r, sig, q))
    if K <= 0:
        return S * exp(-q * T) - K * exp(-r * T)
    d1 = (log(S / K) + (r - q + sig**2 / 2) * T) / (sig * sqrt(T))
    return S * exp(-q * T) * ncdf(d1) - K * exp(-r * T) * ncdf(d1 - sig * sqrt(T))


def bs_put(S, K, T, r, sig, q=0):
    return bs_call(S, K, T, r, sig, q) - mpf(S) * exp(-mpf(q) * T) + mpf(K) * exp(-mpf(r) * T)


def capped_call_no_dividend(S, K1, K2, T, r, sig):
    """American call spread (S-K1)+ - (S-K2)+ without dividends: the holder
    exercises when the spot first reaches K2 (the payoff is then at its cap
    and waiting only loses interest) and never below it (the call on its own
    is not exercised early). Its value is the up-and-out call with barrier
    K2 plus the cap K2 - K1 paid at the hitting time."""
    S, K1, K2, T, r, sig = map(mpf, (S, K1, K2, T, r, sig))
    nu = r - sig**2 / 2
    h = log(K2 / S)
    sd = sig * sqrt(T)
    # Density of log(S_T/S) on paths that stayed below h (reflection).
    dens = lambda x: npdf(x, nu * T, sd) - exp(2 * nu * h / sig**2) * npdf(x - 2 * h, nu * T, sd)
    alive = exp(-r * T) * quad(lambda x: (S * exp(x) - K1) * dens(x), [log(K1 / S), h])
    # E[exp(-r tau) 1{tau <= T}] for the first passage at h.
    mu = sqrt(nu**2 + 2 * r * sig**2)
    hit = (exp((nu - mu) * h / sig**2) * ncdf((-h + mu * T) / sd) +
           exp((nu + mu) * h / sig**2) * ncdf((-h - mu * T) / sd))
    return alive + (K2 - K1) * hit


# ---- A fine-grid American solver in one dimension: Crank-Nicolson in log
# price with four implicit quarter steps first, the exercise constraint by
# Brennan-Schwartz elimination (its exercise region lies at one end).

def american_1d(kind, S0, K, T, r, q, sig, N, lower=None, upper=None):
    """kind 'put' or 'call'. With lower/upper the option is knocked out
    (value 0) at those barriers; else the grid spans 8 standard deviations."""
    width = 8 * sig * math.sqrt(T)
    xl = math.log(lower) if lower else math.log(S0) - width
    xu = math.log(upper) if upper else math.log(S0) + width
    h = (xu - xl) / N
    M = N
    dt = T / M
    x = [xl + i * h for i in range(N + 1)]
    sgn = 1 if kind == 'call' else -1
    pay = [max(sgn * (math.exp(xi) - K), 0.0) for xi in x]
    if lower:
        pay[0] = 0.0
    if upper:
        pay[N] = 0.0
    nu = r - q - sig * sig / 2
    a = sig * sig / (2 * h * h) - nu / (2 * h)
    c = sig * sig / (2 * h * h) + nu / (2 * h)
    b = -sig * sig / (h * h) - r

    def bound(i, tau):
        # Far-field values of an unbarriered grid.
        if (i == 0 and lower) or (i == N and upper):
            return 0.0
        if kind == 'put':
            return max(K - math.exp(x[i]), 0.0) if i == 0 else 0.0
        return max(math.exp(x[i]) - K, 0.0) if i == N else 0.0

    def step(V, theta, dt, tau):
        lo, di, up = -theta * dt * a, 1 - theta * dt * b, -theta * dt * c
        rhs = [0.0] * (N + 1)
        for i in range(1, N):
            rhs[i] = V[i] + (1 - theta) * dt * (a * V[i - 1] + b * V[i] + c * V[i + 1])
        W = [0.0] * (N + 1)
        W[0], W[N] = bound(0, tau), bound(N, tau)
        rhs[1] -= lo * W[0]
        rhs[N - 1] -= up * W[N]
        d = [0.0] * (N + 1)
        e = [0.0] * (N + 1)
        if kind == 'call':  # exercise region at the top: eliminate upwards
            d[1], e[1] = di, rhs[1]
            for i in range(2, N):
                m = lo / d[i - 1]
                d[i], e[i] = di - m * up, rhs[i] - m * e[i - 1]
            W[N - 1] = max(e[N - 1] / d[N - 1], pay[N - 1])
            for i in range(N - 2, 0, -1):
                W[i] = max((e[i] - up * W[i + 1]) / d[i], pay[i])
        else:  # exercise region at the bottom: eliminate downwards
            d[N - 1], e[N - 1] = di, rhs[N - 1]
            for i in range(N - 2, 0, -1):
                m = up / d[i + 1]
                d[i], e[i] = di - m * lo, rhs[i] - m * e[i + 1]
            W[1] = max(e[1] / d[1], pay[1])
            for i in range(2, N):
                W[i] = max((e[i] - lo * W[i - 1]) / d[i], pay[i])
        return W

    V = pay[:]
    tau = 0.0
    for _ in range(4):
        tau += dt / 4
        V = step(V, 1.0, dt / 4, tau)
    for _ in range(M - 1):
        tau += dt
        V = step(V, 0.5, dt, tau)
    xs = math.log(S0)
    i = min(int((xs - xl) / h), N - 1)
    w = (xs - x[i]) / h
    return V[i] * (1 - w) + V[i + 1] * w


def extrapolated(f, n1, n2, order):
    """Richardson extrapolation of f(n) from n1 and n2 = 2 n1."""
    v1, v2 = f(n1), f(n2)
    k = 2**order
    return (k * v2 - v1) / (k - 1), v2, v1


# ---- Gauss-Legendre rule on [-L, L] for integrals against normal densities.

def gauss_legendre(n):
    nodes, weights = [], []
    for i in range(1, n + 1):
        z = math.cos(math.pi * (i - 0.25) / (n + 0.5))
        for _ in range(100):
            p1, p2 = 1.0, 0.0
            for j in range(1, n + 1):
                p1, p2 = ((2 * j - 1) * z * p1 - (j - 1) * p2) / j, p1
            dp = n * (z * p1 - p2) / (z * z - 1)
            z_new = z - p1 / dp
            if abs(z_new - z) < 1e-15:
                z = z_new
                break
            z = z_new
        nodes.append(z)
        weights.append(2 / ((1 - z * z) * dp * dp))
    return nodes, weights


def normal_rule(n=96, L=9.0):
    z, w = gauss_legendre(n)
    dens = lambda t: math.exp(-t * t / 2) / math.sqrt(2 * math.pi)
    return [L * t for t in z], [L * wi * dens(L * t) for t, wi in zip(z, w)]


def bs_call_f(S, K, T, r, sig):
    if K <= 0:
        return S - K * math.exp(-r * T)
    d1 = (math.log(S / K) + (r + sig * sig / 2) * T) / (sig * math.sqrt(T))
    N = lambda v: 0.5 * math.erfc(-v / math.sqrt(2))
    return S * N(d1) - K * math.exp(-r * T) * N(d1 - sig * math.sqrt(T))


def terminal(S0, r, sig, T, z):
    return S0 * math.exp((r - sig * sig / 2) * T + sig * math.sqrt(T) * z)


# ---- Merton's jump diffusion: the Poisson mixture of lognormal laws.

def merton(kind, K, T, S=100, r=None, sig=0.2, lam=0.1, m=0.0, d2=0.16, rebate=1):
    """kind 'call' or 'digit' (cash Rebate when S_T >= K); log jumps N(m, d2)."""
    r = log(mpf('1.1')) if r is None else mpf(r)
    S, K, T, sig, lam, m, d2 = map(mpf, (S, K, T, sig, lam, m, d2))
    k = exp(m + d2 / 2) - 1
    total = mpf(0)
    for n in range(80):
        p = exp(-lam * T) * (lam * T)**n / factorial(n)
        mu = log(S) + (r - lam * k - sig**2 / 2) * T + n * m
        v = sig**2 * T + n * d2
        sd = sqrt(v)
        if kind == 'call':
            val = exp(-r * T) * (exp(mu + v / 2) * ncdf((mu + v - log(K)) / sd) -
                                 K * ncdf((mu - log(K)) / sd))
        else:
            val = exp(-r * T) * rebate * ncdf((mu - log(K)) / sd)
        total += p * val
    return total


# ---- CEV: dS = (r - q) S dt + v S^beta dW, beta < 1 (Schroder's formula
# with the noncentral chi-square law as a Poisson mixture of gamma laws).

def ncx2_cdf(z, k, lam):
    h = lam / 2
    width = int(40 * sqrt(h) + 40)
    total = mpf(0)
    for j in range(max(0, int(h) - width), int(h) + width):
        w = exp(-h + j * log(h) - loggamma(j + 1)) if h > 0 else mpf(j == 0)
        total += w * gammainc(k / 2 + j, 0, z / 2, regularized=True)
    return total


def cev_call(S, K, T, r, q, v, beta):
    S, K, T, r, q, v, beta = map(mpf, (S, K, T, r, q, v, beta))
    mu, b = r - q, 1 - beta
    k = 2 * mu / (v**2 * 2 * b * (exp(2 * mu * b * T) - 1))
    x, y = k * S**(2 * b) * exp(2 * mu * b * T), k * K**(2 * b)
    return (S * exp(-q * T) * (1 - ncx2_cdf(2 * y, 2 + 1 / b, 2 * x)) -
            K * exp(-r * T) * ncx2_cdf(2 * x, 1 / b, 2 * y))


# ---- The groups.

def bs1d():
    r, sig = math.log(1.1), 0.2
    out = []
    out.append(('BS1D', 'ButterflyEuro',
                bs_call(100, 90, 0.25, r, sig) - 2 * bs_call(100, 100, 0.25, r, sig) +
                bs_call(100, 110, 0.25, r, sig),
                'Black-Scholes calls at 90, 100 and 110 (1, -2, 1)'))
    out.append(('BS1D', 'CallSpreadAmer', capped_call_no_dividend(100, 100, 110, 1, r, sig),
                'closed form: without dividends exercised when the spot first reaches Strike 2 '
                '(up-and-out call plus the cap paid at the hit)'))
    for kind, option in (('call', 'DoubleCallOutAmer'), ('put', 'DoublePutOutAmer')):
        v, v2, v1 = extrapolated(
            lambda n: american_1d(kind, 100, 100, 1, r, 0, sig, n, lower=90, upper=110),
            1000, 2000, 1)
        out.append(('BS1D', option, v,
                    'fine-grid Crank-Nicolson with Brennan-Schwartz exercise between the limits, '
                    '%.6f at 1000 and %.6f at 2000 nodes and steps, first-order extrapolation'
                    % (v1, v2)))
    return out


def bsnd():
    # Three independent assets: spot 100, volatility 0.2, no dividend,
    # rate ln 1.05, maturity 1, strike 100.
    r, sig, T, K, S0, d = math.log(1.05), 0.2, 1.0, 100.0, 100.0, 3
    out = []
    # The geometric mean is a Black-Scholes asset of volatility sig/sqrt(d)
    # and dividend (sig^2 - sig^2/d)/2.
    sg = sig / math.sqrt(d)
    qg = (sig * sig - sg * sg) / 2
    for kind, option in (('put', 'PutGeomAmer_nd'), ('call', 'CallGeomAmer_nd')):
        v, v2, v1 = extrapolated(lambda n: american_1d(kind, S0, K, T, r, qg, sg, n), 1000, 2000, 2)
        out.append(('BSND', option, v,
                    'the geometric mean is one Black-Scholes asset (volatility %.6f, dividend '
                    '%.6f): American %s on a fine grid, %.6f at 1000 and %.6f at 2000 nodes, '
                    'second-order extrapolation' % (sg, qg, kind, v1, v2)))
    # Call on the maximum: without dividends never exercised early.
    F = lambda x: ncdf((log(x / S0) - (r - sig**2 / 2) * T) / (sig * sqrt(T)))
    callmax = exp(-r * T) * quad(lambda x: 1 - F(x)**d, [K, 2 * K, 4 * K, inf])
    for option in ('CallMaximumEuro_nd', 'CallMaximumAmer_nd'):
        out.append(('BSND', option, callmax,
                    'one-dimensional integral of the law of the maximum of three independent '
                    'assets' + ('; without dividends the American call is the European one'
                                if 'Amer' in option else '')))
    # Arithmetic basket: the first asset's call in closed form given the
    # other two, which are integrated on a Gauss-Legendre product rule.
    z, w = normal_rule()
    call = 0.0
    spread_call = 0.0
    for zi, wi in zip(z, w):
        s2 = terminal(S0, r, sig, T, zi)
        for zj, wj in zip(z, w):
            s3 = terminal(S0, r, sig, T, zj)
            call += wi * wj * bs_call_f(S0, d * K - s2 - s3, T, r, sig) / d
            spread_call += wi * wj * bs_call_f(S0, K + s2 + s3, T, r, sig)
    put = call - (S0 - K * math.exp(-r * T))
    for option, v in (('CallBasketEuro_nd', call), ('CallBasketAmer_nd', call),
                      ('PutBasketEuro_nd', put)):
        out.append(('BSND', option, v,
                    'mean of three independent assets: closed-form call on the first given the '
                    'other two, integrated on a 96-point Gauss-Legendre product rule' +
                    ('; the put by parity' if 'Put' in option else '') +
                    ('; without dividends the American call is the European one'
                     if 'Amer' in option else '')))
    put_spread = spread_call - (S0 - (d - 1) * S0 - K * math.exp(-r * T))
    out.append(('BSND', 'CallMultiSpreadEuro_nd', spread_call,
                'closed-form call on the first asset at strike K + S2 + S3, integrated over the '
                'other two on a 96-point Gauss-Legendre product rule'))
    out.append(('BSND', 'PutMultiSpreadEuro_nd', put_spread,
                'parity with the call: K exp(-rT) + S2 + S3 - S1 plus the call'))
    return out


def bs2d():
    # Two independent assets: spot 100, volatility 0.2, no dividend, rate
    # ln 1.05, maturity 1, strike 100; the basket is the mean of the two.
    r, sig, T, K, S0 = math.log(1.05), 0.2, 1.0, 100.0, 100.0
    z, w = normal_rule(160)
    call = sum(wi * bs_call_f(S0, 2 * K - terminal(S0, r, sig, T, zi), T, r, sig) / 2
               for zi, wi in zip(z, w))
    put = call - (S0 - K * math.exp(-r * T))
    note = ('mean of two independent assets: closed-form call on the first given the second, '
            'integrated on a 160-point Gauss-Legendre rule')
    return [('BS2D', 'CallBasketEuro_2d', call, note),
            ('BS2D', 'CallBasketAmer_2d', call,
             note + '; without dividends the American call is the European one'),
            ('BS2D', 'PutBasketEuro_2d', put, note + '; the put by parity')]


def mer1d():
    note = "Merton's series: Poisson mixture of lognormal prices (80 terms)"
    return [('MER1D', 'CallSpreadEuro', merton('call', 95, 1) - merton('call', 105, 1),
             note + ', calls at 95 and 105'),
            ('MER1D', 'DigitEuro', merton('digit', 100, 1), note + ', cash Rebate 1'),
            ('MER1D', 'ButterflyEuro',
             merton('call', 90, 0.25) + merton('call', 110, 0.25) - 2 * merton('call', 100, 0.25),
             note + ', calls at 90, 100 and 110, maturity 0.25'),
            ('MER1D', 'Gap', merton_gap(), note + ' over one of the 252 periods (Delta = 1/252): the '
             'put struck at 90, V = e^(-r Delta) put, and the probability P that the return without '
             'the rate falls below 0.9; the option pays sum_n V ((1 - P) e^(-r Delta))^n over the '
             '252 periods')]


def merton_gap(K=90, N=252, alpha=mpf('0.9'), S=100):
    """The Gap option of the insurance family: V times the sum over the N
    periods of ((1 - P) e^(-r Delta))^n, V the one-period put at K discounted
    once more, P the probability of a one-period return (without the rate)
    below alpha."""
    r = log(mpf('1.1'))
    D = mpf(1) / N
    put = merton('call', K, D) - S + K * exp(-r * D)
    P = 1 - merton('digit', alpha * S * exp(r * D), D) * exp(r * D)
    V = exp(-r * D) * put
    return V * (1 - (1 - P)**N * exp(-r)) / (1 - (1 - P) * exp(-r * D))


def discrete_dividend_put(amer, N, S0=100.0, K=100.0, T=1.0, td=0.5, D=3.0, sig=0.2,
                          r=math.log(1.1), Smax=400.0):
    """Put under Black-Scholes with a cash dividend D at td (the spot drops
    by D, floored at 0): Crank-Nicolson in the spot, four implicit quarter
    steps first, Brennan-Schwartz exercise, interpolation at the dividend."""
    h, M = Smax / N, N
    dt = T / M
    S = [i * h for i in range(N + 1)]
    pay = [max(K - s, 0.0) for s in S]
    V = pay[:]
    at_dividend = round((T - td) / dt)

    def step(V, theta, dt, tau):
        lo, di, up, rhs = [0.0] * (N + 1), [0.0] * (N + 1), [0.0] * (N + 1), [0.0] * (N + 1)
        for i in range(1, N):
            a, b = 0.5 * sig * sig * i * i, 0.5 * r * i
            l, c, u = a - b, -2 * a - r, a + b
            rhs[i] = V[i] + (1 - theta) * dt * (l * V[i - 1] + c * V[i] + u * V[i + 1])
            lo[i], di[i], up[i] = -theta * dt * l, 1 - theta * dt * c, -theta * dt * u
        W = [0.0] * (N + 1)
        W[0] = K if amer else K * math.exp(-r * tau)
        rhs[1] -= lo[1] * W[0]
        d, e = [0.0] * (N + 1), [0.0] * (N + 1)
        d[N - 1], e[N - 1] = di[N - 1], rhs[N - 1]
        for i in range(N - 2, 0, -1):
            m = up[i] / d[i + 1]
            d[i], e[i] = di[i] - m * lo[i + 1], rhs[i] - m * e[i + 1]
        W[1] = max(e[1] / d[1], pay[1]) if amer else e[1] / d[1]
        for i in range(2, N):
            W[i] = (e[i] - lo[i] * W[i - 1]) / d[i]
            if amer:
                W[i] = max(W[i], pay[i])
        return W

    tau = 0.0
    for _ in range(4):
        tau += dt / 4
        V = step(V, 1.0, dt / 4, tau)
    for k in range(1, M):
        if k == at_dividend:
            W = V[:]
            for i in range(N + 1):
                x = max(S[i] - D, 0.0) / h
                j = min(int(x), N - 1)
                W[i] = V[j] * (1 - (x - j)) + V[j + 1] * (x - j)
            V = [max(w, p) for w, p in zip(W, pay)] if amer else W
        tau += dt
        V = step(V, 0.5, dt, tau)
    i = int(S0 / h)
    w = (S0 - S[i]) / h
    return V[i] * (1 - w) + V[i + 1] * w


def bsdisdiv1d():
    out = []
    for amer, option in ((False, 'PutEuro'), (True, 'PutAmer')):
        v, v2, v1 = extrapolated(lambda n: discrete_dividend_put(amer, n), 800, 1600, 2)
        out.append(('BSDISDIV1D', option, v,
                    'check only: Crank-Nicolson in the spot with the dividend jump, %.6f at 800 '
                    'and %.6f at 1600 nodes, second-order extrapolation' % (v1, v2)))
    return out


def stein_stein_call(n_paths, n_steps, seed=1, S0=100.0, K=100.0, T=1.0, r=math.log(1.1),
                     s0=0.01, kappa=2.0, theta=0.01, nu=0.2, rho=0.5):
    """Stein-Stein call by Monte Carlo conditional on the volatility path.

    The volatility is Ornstein-Uhlenbeck, d sigma = kappa (theta - sigma) dt
    + nu dW1, sampled exactly; the stock's noise is rho dW1 + sqrt(1 - rho^2)
    dW2. Given the path, Ito's formula for sigma^2 gives the integral of sigma
    dW1, and the call is Black-Scholes at spot S0 exp(rho int sigma dW1 -
    rho^2/2 int sigma^2) and variance (1 - rho^2) int sigma^2 (the integrals
    by the trapezoid rule). Returns the mean and its standard error."""
    import random
    rnd = random.Random(seed)
    dt = T / n_steps
    e = math.exp(-kappa * dt)
    sd = nu * math.sqrt((1 - e * e) / (2 * kappa))
    N = lambda v: 0.5 * math.erfc(-v / math.sqrt(2))
    total = total2 = 0.0
    for _ in range(n_paths):
        s, I1, I2 = s0, 0.0, 0.0
        for _ in range(n_steps):
            s_new = theta + (s - theta) * e + sd * rnd.gauss(0, 1)
            I1 += 0.5 * (s + s_new) * dt
            I2 += 0.5 * (s * s + s_new * s_new) * dt
            s = s_new
        sW = (s * s - s0 * s0 - nu * nu * T - 2 * kappa * (theta * I1 - I2)) / (2 * nu)
        spot = S0 * math.exp(rho * sW - 0.5 * rho * rho * I2)
        v = (1 - rho * rho) * I2
        d1 = (math.log(spot / K) + r * T + 0.5 * v) / math.sqrt(v)
        c = spot * N(d1) - K * math.exp(-r * T) * N(d1 - math.sqrt(v))
        total += c
        total2 += c * c
    m = total / n_paths
    return m, math.sqrt((total2 / n_paths - m * m) / (n_paths - 1))


def stein1d():
    """A check only: the STEIN1D references are the exact Fourier prices of
    tools/references/sv_fourier_references.cpp (this simulation agrees with them within
    two standard errors); run with "python3 -c" to reproduce it."""
    call, se = stein_stein_call(400000, 100)
    put = call - 100 + 100 / 1.1
    note = ('Monte Carlo conditional on the Ornstein-Uhlenbeck volatility path (400000 paths, 100 '
            'exact steps, seed 1): Black-Scholes given the path')
    return [('STEIN1D', 'CallEuro', '%.5f +- %.4f' % (call, se), note),
            ('STEIN1D', 'PutEuro', '%.5f +- %.4f' % (put, se), note + '; the put by parity')]


def cev1d():
    r = log(mpf('1.1'))
    call = cev_call(100, 100, 1, r, 0, 0.2, 0.8)
    note = "Schroder's closed form with the noncentral chi-square law (v 0.2, beta 0.8)"
    return [('CEV1D', 'CallEuro', call, note),
            ('CEV1D', 'PutEuro', call - 100 + 100 * exp(-r), note + '; the put by parity')]


def bshw1d():
    # Hull-White rates independent of the stock (Rho S r 0): the forward
    # S/P(t,T) is lognormal with variance sigma^2 T plus the bond's
    # integrated variance, so Black's formula on the forward prices the call.
    S, K, T, sig, y, a, sr = 100.0, 100.0, 1.0, 0.2, 0.04, 1.0, 0.3
    P = math.exp(-y * T)
    bond = sr**2 / a**2 * (T - 2 * (1 - math.exp(-a * T)) / a + (1 - math.exp(-2 * a * T)) / (2 * a))
    v = sig * sig * T + bond
    F = S / P
    d1 = (math.log(F / K) + v / 2) / math.sqrt(v)
    N = lambda t: 0.5 * math.erfc(-t / math.sqrt(2))
    call = P * (F * N(d1) - K * N(d1 - math.sqrt(v)))
    note = ('Black on the forward S/P(0,T) with variance sigma^2 T + %.6f (the Hull-White bond '
            'variance; flat yield 0.04, rate volatility 0.3, mean reversion 1, no correlation)' % bond)
    return [('BSHW1D', 'CallEuro', call, note),
            ('BSHW1D', 'PutEuro', call - S + K * P, note + '; the put by parity')]


# ---- Crisis time-change model: Black-Scholes on a clock that restarts at
# each crisis. Conditional on the crisis times the call is Black-Scholes with
# the integrated variance; the strata of 0, 1 and 2 crises before maturity
# are integrated over the age of the calm period (u = e^(-lambda x) carries
# its exponential law to the uniform) and the crisis times.

def acdp_call(S0=100, K=100, T=1, R=10.5, v=0.19, lam=0.005, D=0.16):
    old = mp.dps
    mp.dps = 20
    S0, K, T, v, lam, D = map(mpf, (S0, K, T, v, lam, D))
    r = log(1 + mpf(R) / 100)
    q = 2 * D
    c2 = v**2 * lam**(q - 1) / mp.gamma(1 + q)
    bs = lambda I: bs_call(S0, K, T, r, sqrt(I / T))
    age = lambda u: -log(u) / lam
    clock0 = lambda x: (T + x)**q - x**q
    s0 = quad(lambda u: bs(c2 * clock0(age(u))), [0, mpf('1e-6'), 1])
    clock1 = lambda x, t: (t + x)**q - x**q + (T - t)**q
    s1 = quad(lambda u, t: bs(c2 * clock1(age(u), t)), [0, 1], [0, T]) / T
    # Two crises: the ordered pair (t1, t2) has density 2/T^2; Gauss-Legendre
    # in floats is ample for a stratum of weight 1e-5.
    z, w = gauss_legendre(24)
    f = lambda x, t1, t2: float(c2) * ((t1 + x)**float(q) - x**float(q) + (t2 - t1)**float(q) +
                                       (float(T) - t2)**float(q))
    s2 = 0.0
    Tf = float(T)
    for zu, wu in zip(z, w):
        u = (zu + 1) / 2
        x = -math.log(u) / float(lam)
        for z1, w1 in zip(z, w):
            t2 = Tf * (z1 + 1) / 2
            for z2, w2 in zip(z, w):
                t1 = t2 * (z2 + 1) / 2
                s2 += wu / 2 * w1 * Tf / 2 * w2 * t2 / 2 * 2 / Tf**2 * float(bs(f(x, t1, t2)))
    m = lam * T
    P = [exp(-m) * m**k / factorial(k) for k in range(3)]
    # Three or more crises weigh about (lambda T)^3 / 6; their conditional
    # price lies between the forward intrinsic value and S0, and counts at
    # its midpoint.
    P3 = 1 - P[0] - P[1] - P[2]
    price = P[0] * s0 + P[1] * s1 + P[2] * s2 + P3 * (S0 + S0 - K * exp(-r * T)) / 2
    mp.dps = old
    return price, r


def acdp1d():
    call, r = acdp_call()
    note = ('strata of 0, 1 and 2 crises integrated over the age of the calm period and the '
            'crisis times (tanh-sinh, Gauss-Legendre), three or more crises (weight 2e-8) at the '
            'midpoint of their price range')
    return [('ACDP1D', 'CallEuro', call, note),
            ('ACDP1D', 'PutEuro', call - 100 + 100 * exp(-r), note + '; the put by parity')]


# ---- Products on the realised variance of the Heston and Bates models: the
# realised variance QV = int V dt (+ the squared jump log-sizes) has an exact
# Laplace transform L(s) = E[exp(-s QV)].

def qv_laplace(s, V0, k, th, sg, T, lam=0, m=0, sd=0):
    """E[exp(-s QV)], QV = int_0^T V dt plus the sum of the squared normal
    jump log-sizes (mean m, standard deviation sd) of a Poisson(lam T) count."""
    g = sqrt(k * k + 2 * sg * sg * s)
    E = exp(-g * T)
    D = (1 + k / g) + (1 - k / g) * E
    A = (2 * k * th / sg**2) * ((k - g) * T / 2 + log(2) - log(D))
    B = 2 * V0 * (s / g) * (1 - E) / D
    Z = 1 + 2 * sd * sd * s
    return exp(A - B + lam * T * (exp(-m * m * s / Z) / sqrt(Z) - 1))


def qv_products(T, r, K, *law):
    """Volatility swap (F - K) e^(-rT), F = 100 E[sqrt(QV/T)], with
    E[sqrt(X)] = (1/(2 sqrt(pi))) int (1 - L(s)) s^(-3/2) ds; put and call on
    QV with strike x0 = K^2 T/10000 in annual volatility points 100
    sqrt(price/T), the put by the Bromwich integral of L(s)/s^2 on the line
    Re s = c (c = 50 and 200 agree), the call by parity on QV."""
    from mpmath import mpc, re
    V0, k, th, sg, _, lam, m, sd = (list(law) + [0, 0, 0])[:8]
    f = lambda s: (1 - qv_laplace(s, *law)) * s**mpf(-1.5)
    F = 100 * quad(f, [0, 1e-6, 1e-3, 1, 100, 1e4, 1e6, 1e8, inf]) / (2 * sqrt(pi)) / sqrt(T)
    D = exp(-r * T)
    x0 = mpf(K)**2 * T / 10000
    c = 50
    g = lambda y: re(exp(mpc(0, y * x0)) * qv_laplace(mpc(c, y), *law) / mpc(c, y)**2)
    put = D * exp(c * x0) / pi * quad(g, [0] + [c * 10**j for j in range(-3, 9)] + [inf], maxdegree=10)
    EQ = th * T + (V0 - th) * (1 - exp(-k * T)) / k + lam * T * (m * m + sd * sd)
    call = (EQ - x0) * D + put
    return (F - K) * D, F, 100 * sqrt(call / T), 100 * sqrt(put / T)


def vol_products(model, *law):
    swap, F, call, put = qv_products(1, log(mpf('1.1')), 10, *law)
    note = ('the exact Laplace transform of the realised variance (integrated square-root variance%s): '
            % (' and the squared normal jump log-sizes, variance 0.16' if model == 'MERHES1D' else ''))
    return [(model, 'VolatilitySwap', swap,
             note + 'fair strike 100 E[sqrt(QV)] = %.7f by the integral of (1 - L(s)) s^(-3/2) to '
             'infinity, price (F - 10)/1.1' % float(F)),
            (model, 'CallRealVarEuro', call,
             note + 'Bromwich integral of L(s)/s^2 on Re s = 50 (200 agrees), strike 0.01 of variance, '
             'the call by parity on the realised variance, in volatility points 100 sqrt(price)'),
            (model, 'PutRealVarEuro', put,
             note + 'Bromwich integral of L(s)/s^2 on Re s = 50 (200 agrees), strike 0.01 of variance, '
             'in volatility points 100 sqrt(price)')]


def heston_call(S, K, T, r, V0, kappa, theta, sigma, rho):
    """Heston's European call by Lewis's single integral of the characteristic
    function of the log-return (the rotation-free form of Albrecher et al.)."""
    S, K, T, r, V0, kappa, theta, sigma, rho = map(mpf, (S, K, T, r, V0, kappa, theta, sigma, rho))

    def phi(u):  # E[exp(i u ln(S_T/F))]
        d = sqrt((rho * sigma * 1j * u - kappa)**2 + sigma**2 * (1j * u + u * u))
        g = (kappa - rho * sigma * 1j * u - d) / (kappa - rho * sigma * 1j * u + d)
        e = exp(-d * T)
        C = kappa * theta / sigma**2 * ((kappa - rho * sigma * 1j * u - d) * T
                                        - 2 * log((1 - g * e) / (1 - g)))
        D = (kappa - rho * sigma * 1j * u - d) / sigma**2 * (1 - e) / (1 - g * e)
        return exp(C + D * V0)

    F = S * exp(r * T)
    k = log(F / K)
    integral = quad(lambda u: (exp(1j * u * k) * phi(u - 0.5j)).real / (u * u + mpf(1) / 4),
                    [0, 10, 50, 200, inf])
    return exp(-r * T) * (F - sqrt(F * K) / pi * integral)


def implied_volatility(price, S, K, T, r):
    lo, hi = mpf('1e-6'), mpf(3)
    for _ in range(200):
        mid = (lo + hi) / 2
        if bs_call(S, K, T, r, mid) < price:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2


def hes1d():
    # HES1D defaults: V0 0.01, kappa 2, theta 0.01, sigma 0.2, rho 0.5, T 1,
    # rate ln 1.1; the call struck at the spot 100.
    out = vol_products('HES1D', 0.01, 2, 0.01, 0.2, 1)
    price = heston_call(100, 100, 1, math.log(1.1), 0.01, 2, 0.01, 0.2, 0.5)
    vol = implied_volatility(price, 100, 100, 1, math.log(1.1))
    for method in ('AP_SmallTime_ImpliedVolatility', 'AP_Asymptotics_ImpliedVolatility'):
        out.append(('HES1D', 'CallEuro for ' + method, vol,
                    'the Black-Scholes volatility implied by the model\'s call price %.7f (Lewis\'s '
                    'integral of the Heston characteristic function; CF_Call_Heston 9.658413), spot '
                    'and strike 100, maturity 1, rate ln 1.1, by bisection' % float(price)))
    return out


def merhes1d():
    # MERHES1D defaults: the Heston part as HES1D; Lambda 0.1, Mean of Jumps
    # 0, Variance of Jumps 0.16 (standard deviation 0.4).
    return vol_products('MERHES1D', 0.01, 2, 0.01, 0.2, 1, 0.1, 0, 0.4)


GROUPS = {'BSHW1D': bshw1d, 'BSDISDIV1D': bsdisdiv1d, 'BS1D': bs1d, 'BSND': bsnd, 'BS2D': bs2d, 'MER1D': mer1d, 'CEV1D': cev1d, 'ACDP1D': acdp1d, 'HES1D': hes1d, 'MERHES1D': merhes1d}


def main(argv):
    wanted = argv[1:] or list(GROUPS)
    for name in wanted:
        for model, option, value, how in GROUPS[name]():
            # Seven decimals, or seven significant digits for a small value.
            v = None if isinstance(value, str) else float(value)
            text = value if v is None else ('%.7f' % v if abs(v) >= 1e-3 or v == 0 else '%.7g' % v)
            print('%s | %s | value | %s | %s' % (model, option, text, how), flush=True)


if __name__ == '__main__':
    main(sys.argv)
