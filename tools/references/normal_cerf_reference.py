#!/usr/bin/env python3
"""Reference values of the normal distribution function at complex points,
N(z) = (1 + erf(z / sqrt 2)) / 2, in 30-digit arithmetic (python3-mpmath)."""
from mpmath import mp, mpc, erf, sqrt

mp.dps = 30
for z in [mpc(1, 1), mpc(-0.5, 2), mpc(2.5, -0.75)]:
    v = (1 + erf(z / sqrt(2))) / 2
    print(f"{{{float(z.real)}, {float(z.imag)}, {mp.nstr(v.real, 17)}, {mp.nstr(v.imag, 17)}}},")
