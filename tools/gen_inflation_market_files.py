#!/usr/bin/env python3
"""Writes the two inflation market files of data/: made-up, plausible curves.

nominal_zcb_prices.dat: nominal zero-coupon prices exp(-y(t) t) on the
half-year grid t = 0, 0.5, ..., 30, with y(t) = 2.5 % + 1 % (1 - exp(-t/5)).
zcii_swap_rates.dat: zero-coupon inflation swap rates on the same grid,
1.8 % + 0.4 % (1 - exp(-t/4)).
Each line is "value t=maturity", under 19 characters with its newline.
Run from the repository root.
"""
import math

GRID = [0.5 * i for i in range(61)]


def write(name, values):
    with open("data/" + name, "w") as f:
        for t, v in zip(GRID, values):
            line = "%.6f t=%g\n" % (v, t)
            assert len(line) <= 19, line
            f.write(line)


write("nominal_zcb_prices.dat",
      [math.exp(-(0.025 + 0.01 * (1.0 - math.exp(-t / 5.0))) * t) for t in GRID])
write("zcii_swap_rates.dat", [0.018 + 0.004 * (1.0 - math.exp(-t / 4.0)) for t in GRID])
