#!/usr/bin/env python3
"""Reference values for the distribution solvers' tests, in 40-digit
arithmetic with mpmath. Prints C++ table rows to paste into
tests/kova/cdf/cdf_reference.h.

Central laws come from mpmath's regularised incomplete gamma and beta
functions; the non-central laws from their Poisson mixtures, summed term by
term until the terms no longer change the sum at 40 digits.
"""
import mpmath as mp

mp.mp.dps = 40


def reg_gamma_lower(a, x):
    return mp.gammainc(a, 0, x, regularized=True)


def reg_beta(a, b, x):
    return mp.betainc(a, b, 0, x, regularized=True)


def chi(x, df):
    return reg_gamma_lower(mp.mpf(df) / 2, mp.mpf(x) / 2)


def poi(s, lam):
    # P[X <= s] = Q(s + 1, lam), real s allowed.
    return mp.gammainc(mp.mpf(s) + 1, lam, mp.inf, regularized=True)


def binom(s, n, pr):
    # P[X <= s] = 1 - I_pr(s + 1, n - s).
    return 1 - reg_beta(mp.mpf(s) + 1, mp.mpf(n) - s, pr)


def beta(x, a, b):
    return reg_beta(a, b, x)


def fdist(f, dfn, dfd):
    f, dfn, dfd = mp.mpf(f), mp.mpf(dfn), mp.mpf(dfd)
    return reg_beta(dfn / 2, dfd / 2, dfn * f / (dfn * f + dfd))


def gam(x, shape, scale):
    return reg_gamma_lower(shape, mp.mpf(x) * scale)


def nbn(s, xn, pr):
    return reg_beta(xn, mp.mpf(s) + 1, pr)


def student(t, df):
    t, df = mp.mpf(t), mp.mpf(df)
    tail = reg_beta(df / 2, mp.mpf(1) / 2, df / (df + t * t)) / 2
    return 1 - tail if t > 0 else tail


def poisson_mixture(lam_half, term):
    """sum_i e^-m m^i / i! * term(i), from the mode outward."""
    m = mp.mpf(lam_half)
    mode = int(mp.floor(m))
    total = mp.mpf(0)
    i = mode
    while i >= 0:
        w = mp.exp(i * mp.log(m) - m - mp.loggamma(i + 1)) if m > 0 else (1 if i == 0 else 0)
        t = w * term(i)
        total += t
        if i < mode and t < mp.mpf(10) ** -45 * total:
            break
        i -= 1
    i = mode + 1
    while True:
        w = mp.exp(i * mp.log(m) - m - mp.loggamma(i + 1))
        t = w * term(i)
        total += t
        if t < mp.mpf(10) ** -45 * total:
            break
        i += 1
    return total


def ncx2(x, df, lam):
    x, df = mp.mpf(x), mp.mpf(df)
    return poisson_mixture(mp.mpf(lam) / 2, lambda i: reg_gamma_lower(df / 2 + i, x / 2))


def ncf(f, dfn, dfd, lam):
    f, dfn, dfd = mp.mpf(f), mp.mpf(dfn), mp.mpf(dfd)
    xx = dfn * f / (dfn * f + dfd)
    return poisson_mixture(mp.mpf(lam) / 2, lambda i: reg_beta(dfn / 2 + i, dfd / 2, xx))


def fmt(v):
    return mp.nstr(mp.mpf(v), 17, min_fixed=-5, max_fixed=5).replace("e-0", "e-")


def emit(name, rows, fn):
    print(f"// {name}: arguments..., p, q")
    print(f"const CdfRef {name}[] = {{")
    for args in rows:
        p = fn(*args)
        a = ", ".join(repr(float(v)) for v in args)
        print(f"    {{{{{a}}}, {fmt(p)}, {fmt(1 - p)}}},")
    print("};")


emit("kChiRefs", [(3.84, 1), (0.5, 3), (10, 4), (100, 80), (1e-3, 0.5), (50, 10), (1e-4, 2)], chi)
emit("kPoiRefs", [(2, 1), (0, 0.5), (10, 12.5), (2.5, 3), (100, 90), (30, 2)], poi)
emit("kBinRefs", [(3, 10, 0.5), (0, 5, 0.1), (7, 20, 0.3), (2.5, 10, 0.4), (40, 50, 0.9)], binom)
emit("kBetRefs", [(0.3, 2, 3), (0.9, 0.5, 0.5), (0.01, 1.5, 20), (0.6, 50, 40), (0.999, 3, 0.7)], beta)
emit("kFRefs", [(1.5, 3, 7), (0.2, 10, 2), (4, 1, 1), (2.5, 20, 30), (30, 5, 5)], fdist)
emit("kGamRefs", [(1, 1, 2), (3, 2.5, 1.2), (0.1, 0.3, 1), (50, 40, 1), (2, 0.05, 0.5)], gam)
emit("kNbnRefs", [(3, 5, 0.5), (0, 2, 0.3), (10, 3.5, 0.25), (50, 10, 0.2)], nbn)
emit("kTRefs", [(2.228139, 10), (-1.5, 3), (0.3, 1), (5, 30), (-0.1, 0.5), (12, 2)], student)
emit("kChnRefs", [(5, 2, 1), (10, 4, 3), (0.5, 1, 0.7), (120, 10, 100), (30, 5, 20), (3.84, 1, 1e-9),
                  (1000, 3, 950), (900, 3, 950), (2, 6, 0.01),
                  # lower tails, where the terms below the central one dominate
                  (1, 2, 100), (5, 2, 100), (200, 10, 400), (100, 10, 400),
                  # large non-centralities
                  (10300, 3, 1e4), (99000, 3, 1e5)], ncx2)
emit("kFncRefs", [(2, 3, 10, 1), (1, 5, 20, 4), (5, 2, 8, 10), (0.5, 10, 15, 0.5), (3, 4, 12, 40),
                 (0.01, 3, 10, 50), (50, 3, 10, 50), (2, 3, 1e20, 1), (2, 3, 1e8, 5),
                 (2, 300, 1e5, 1e3)], ncf)
