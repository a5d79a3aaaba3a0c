#!/usr/bin/env python3
"""Writes data/InterpolationParameters.txt, the rational approximation
    sqrt(z) ~ sum_k y_k z / (z + c_k)
behind the transparent boundary closure of FD_Trasparent.

Line k (k = 0..29) holds the pole c_k, the right-hand side b_k = sqrt(z_k)
and the matrix row A[k][j] = z_k / (z_k + c_j), j = 0..29, so that for every
n = 1..30 the leading n x n block with the first n right-hand sides is the
collocation system that makes the n-term sum equal sqrt at z_0..z_(n-1).

Poles and collocation points coincide (z_k = c_k): the matrix is then a
diagonal times a Cauchy matrix 1/(z_k + z_j), which is positive definite,
so every leading block is non-singular. The 30 values are log-spaced over
[1e-2, 1e4] and taken ends first, then each time the value farthest (in
log scale) from those already taken, so that the first n of them spread over
the whole range for every n.

Run from the repository root: python3 tools/gen_interpolation_parameters.py
(with --check it also prints, for each n, the largest relative error of the
approximation for z and 0.05 + i z, z in [10^-1.3, 10^3]).
"""
import sys

import mpmath as mp

COUNT = 30
LOG_LO, LOG_HI = -2.0, 4.0


def spread_order(count):
    """Indices 0..count-1, ends first, then each time the index farthest
    from those already taken (ties to the lower one)."""
    chosen = [0, count - 1]
    while len(chosen) < count:
        rest = [i for i in range(count) if i not in chosen]
        chosen.append(max(rest, key=lambda i: (min(abs(i - j) for j in chosen), -i)))
    return chosen


def nodes():
    grid = [mp.mpf(10) ** (LOG_LO + (LOG_HI - LOG_LO) * i / (COUNT - 1)) for i in range(COUNT)]
    return [grid[i] for i in spread_order(COUNT)]


def weights(c, z, n):
    A = mp.matrix(n, n)
    b = mp.matrix(n, 1)
    for k in range(n):
        b[k] = mp.sqrt(z[k])
        for j in range(n):
            A[k, j] = z[k] / (z[k] + c[j])
    return mp.lu_solve(A, b)


def main():
    mp.mp.dps = 60
    c = nodes()
    z = list(c)
    lines = []
    for k in range(COUNT):
        row = [c[k], mp.sqrt(z[k])] + [z[k] / (z[k] + c[j]) for j in range(COUNT)]
        lines.append(" ".join(mp.nstr(v, 17, min_fixed=1, max_fixed=0) for v in row))
    with open("data/InterpolationParameters.txt", "w") as f:
        f.write("\n".join(lines) + "\n")
    if "--check" in sys.argv:
        for n in range(1, COUNT + 1):
            y = weights(c, z, n)
            worst = 0
            for t in range(-65, 151):
                zz = mp.mpf(10) ** (t / 50.0)
                for point in (zz, mp.mpc(0.05, zz)):
                    approx = sum(y[k] * point / (point + c[k]) for k in range(n))
                    worst = max(worst, abs(approx / mp.sqrt(point) - 1))
            print(n, mp.nstr(worst, 3), mp.nstr(max(abs(v) for v in y), 3))


if __name__ == "__main__":
    main()
