#!/usr/bin/env python3
"""Writes data/impliedcapletvol_1.dat and data/impliedcapletvol_2.dat: made-up
Black volatilities of at-the-money caplets of half-year periods reset at
0.5, 1, ..., 10 years. Curve 1 is humped (19% at half a year, 21% at one
and a half years, 16% at ten), curve 2 rises smoothly from 14.6% to 18%.
Both decline slowly enough that the generalized Hull-White calibration
finds a real volatility for every period, on a flat 5% curve and on
initialyield.dat, for speeds of mean reversion from 0.02 up."""
import math
import os

def humped(t):
    return 0.16 + 0.05 * (t / 1.5) * math.exp(1.0 - t / 1.5)

def flat(t):
    return 0.14 + 0.04 * (1.0 - math.exp(-t / 3.0))

def write(path, vol):
    with open(path, "w") as f:
        f.write("periodicity=0.5\n")
        for i in range(1, 21):
            t = 0.5 * i
            f.write("%.4f t=%g\n" % (vol(t), t))

here = os.path.dirname(os.path.abspath(__file__))
data = os.path.join(here, "..", "data")
write(os.path.join(data, "impliedcapletvol_1.dat"), humped)
write(os.path.join(data, "impliedcapletvol_2.dat"), flat)
