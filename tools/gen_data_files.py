#!/usr/bin/env python3
"""Writes the made-up data files that option and model defaults name.

The files hold plain numbers, one per line, with no comment lines: the
methods read the mortality tables number by number with a "%lf" read, so a
comment would stop them. What each file holds and how it was made is told
in data/README.md.

Run from the repository root: python3 tools/gen_data_files.py
"""
import math
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DATA = os.path.join(ROOT, "data")


def makeham_survival(a, b, c, x0, x1):
    """Probability of surviving from age x0 to age x1 under the force of
    mortality a + b * c**x (Gompertz-Makeham)."""
    integral = a * (x1 - x0) + b / math.log(c) * (c ** x1 - c ** x0)
    return math.exp(-integral)


def write(name, values, fmt):
    with open(os.path.join(DATA, name), "w") as f:
        for v in values:
            f.write(fmt % v + "\n")


def main():
    # Life table: survivors l[x] at integer ages x = 0..119 out of 100000 births.
    a, b, c = 0.0005, 0.00002, 1.105
    lx = [100000.0 * makeham_survival(a, b, c, 0, x) for x in range(120)]
    write("Mortality.dat", lx, "%.10g")

    # One-year death probabilities q_t of policy years t = 0..60 for a
    # policyholder entering at age 65 (ages 65..125); the last year closes
    # the table with q = 1.
    a, b, c = 0.0003, 0.000015, 1.11
    qt = [1.0 - makeham_survival(a, b, c, 65 + t, 66 + t) for t in range(60)] + [1.0]
    write("mortalityDAV2004R.dat", qt, "%.8f")

    # Nominals of the 100 names of the default copula pool, as fractions of
    # the total: five size classes (weights 1 to 5) in turn, normalised to 1.
    w = [1 + (i % 5) for i in range(100)]
    total = float(sum(w))
    write("cdo_nominal.dat", [x / total for x in w], "%.10f")

    # Default intensities of the same 100 names: from 0.005 to 0.015 by equal
    # steps, mean 0.01 (the homogeneous default).
    write("cdo_intensity.dat", [0.005 + 0.01 * i / 99 for i in range(100)], "%.8f")

    basket_files()
    forward_variance_file()
    time_dependent_heston_file()


def write_rows(name, rows, fmt):
    with open(os.path.join(DATA, name), "w") as f:
        for row in rows:
            f.write(" ".join(fmt % v for v in row) + "\n")


def basket_files():
    """The four matrices of the thirty-stock basket model."""
    n = 30
    # Index weights: equal weights summing to 1.
    write_rows("InitialStocksWeights.dat", [[1.0 / n] for _ in range(n)], "%.10f")
    # Local volatility surfaces: per stock a block of 16 rows of 12 columns.
    # Row 1: the spot and 11 spot grid points from half to one and a half
    # times the spot; rows 2 to 15: a maturity in days and the 11 local
    # volatilities (a skew falling with the spot level, rising slightly with
    # the maturity); row 16 is padding.
    days = [7, 14, 30, 61, 91, 122, 152, 182, 273, 365, 456, 547, 638, 730]
    rows = []
    for k in range(n):
        s0 = 20.0 + 6.0 * k
        grid = [s0 * (0.5 + 0.1 * j) for j in range(11)]
        base = 0.18 + 0.005 * (k % 7)
        rows.append([s0] + grid)
        for d in days:
            t = d / 365.0
            rows.append([float(d)] + [base + 0.12 * (1.0 - (0.5 + 0.1 * j)) + 0.01 * math.sqrt(t) for j in range(11)])
        rows.append([0.0] * 12)
    write_rows("LocalVolatilities.dat", rows, "%.6f")
    # Initial correlations in percent: 100 on the diagonal, 40 within the
    # same group of five stocks, 20 across groups.
    write_rows("Basket_Correlation.dat",
               [[100.0 if i == j else (40.0 if i // 5 == j // 5 else 20.0) for j in range(n)] for i in range(n)],
               "%.1f")
    # Index local volatility grid: strikes in the first row (from column 2),
    # maturities in years in the first column (from row 2).
    strikes = [70.0 + 6.0 * j for j in range(11)]
    mats = [d / 365.0 for d in days]
    grid = [[0.0] + strikes] + [[t] + [0.15 + 0.1 * (1.0 - K / 100.0) for K in strikes] for t in mats]
    write_rows("BasketLocalVolatility.dat", grid, "%.6f")


def forward_variance_file():
    """The forward-variance table of the revisited two-factor Bergomi model:
    the count, then per line a time in years, a vol of vol and a forward
    variance, tab-separated; the vol of vol falls and the forward variance
    rises with the time."""
    rows = [(0.25, 2.5, 0.03), (0.5, 2.2, 0.035), (1.0, 1.9, 0.04),
            (2.0, 1.6, 0.045), (3.0, 1.4, 0.05), (5.0, 1.2, 0.055)]
    with open(os.path.join(DATA, "ForwardVarianceData.dat"), "w") as f:
        f.write("%d\n" % len(rows))
        for row in rows:
            f.write("\t".join("%g" % v for v in row) + "\n")


def time_dependent_heston_file():
    """Piecewise-constant parameters of the time-dependent Heston model: one
    row per quarter over three years, the long-run variance rising from
    0.04, the volatility of variance falling from 0.5 and the correlation
    rising from -0.7."""
    with open(os.path.join(DATA, "Heston_TimeDepParameters.dat"), "w") as f:
        f.write("# one row per interval of constancy: long-run variance, "
                "volatility of variance, correlation\n")
        for i in range(12):
            f.write("%g %g %g\n" % (0.04 + 0.002 * i, 0.5 - 0.02 * i, -0.7 + 0.02 * i))


if __name__ == "__main__":
    main()
