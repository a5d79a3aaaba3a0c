#!/usr/bin/env python3
"""Writes data/impliedcapletvol_1.dat and data/impliedcapletvol_2.dat: made-up
Black volatilities of at-the-money caplets of half-year periods reset at
0.5, 1, ..., 10 years. Curve 1 is humped (16% at half a year, 22% at
two years, 15% at ten), curve 2 is flatter and lower (from 14% to 18%).
Both keep sigma_B^2 T increasing, so that the generalized Hull-White
calibration finds a real volatility for every period."""
import math
import os

def humped(t):
    return 0.15 + 0.09 * (t / 2.0) * math.exp(1.0 - t / 2.0) - 0.01 * math.exp(-t)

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
