#!/usr/bin/env python3
"""Writes data/initialyield.dat, the default zero-coupon curve of the rate models.

Made-up but plausible: continuously compounded zero yields from a
Nelson-Siegel curve y(t) = b0 + b1 (1 - e^(-t/tau)) / (t/tau)
+ b2 ((1 - e^(-t/tau)) / (t/tau) - e^(-t/tau)) with b0 = 0.045, b1 = -0.015,
b2 = 0.01, tau = 2 (about 3.2 % at three months rising to 4.4 % at fifty
years); prices P = exp(-y t), six decimals, one "price t=maturity" line per
maturity (quarterly to one year, yearly to 30 years, then 35, 40, 50), each
line short enough for readers that take 19 characters a line.
Run from the repository root.
"""
import math

B0, B1, B2, TAU = 0.045, -0.015, 0.01, 2.0


def zero_yield(t):
    x = t / TAU
    g = (1.0 - math.exp(-x)) / x
    return B0 + B1 * g + B2 * (g - math.exp(-x))


def main():
    maturities = [0.25, 0.5, 0.75] + list(range(1, 31)) + [35, 40, 50]
    lines = []
    for t in maturities:
        line = "%.6f t=%g" % (math.exp(-zero_yield(t) * t), t)
        assert len(line) + 1 <= 19, line
        lines.append(line)
    with open("data/initialyield.dat", "w") as out:
        out.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
