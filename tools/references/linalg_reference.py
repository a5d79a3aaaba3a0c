#!/usr/bin/env python3
"""Reference values for the dense linear algebra tests (matrix exponential and
logarithm), computed in 50-digit arithmetic with mpmath. The printed values
are pasted into tests/kova/linalg/."""
import mpmath as mp

mp.mp.dps = 50


def show(name, M):
    rows = []
    for i in range(M.rows):
        for j in range(M.cols):
            z = M[i, j]
            if isinstance(z, mp.mpc) and abs(z.imag) > mp.mpf(10) ** -40:
                rows.append("{%s, %s}" % (mp.nstr(z.real, 17), mp.nstr(z.imag, 17)))
            elif isinstance(z, mp.mpc):
                rows.append("{%s, 0}" % mp.nstr(z.real, 17))
            else:
                rows.append(mp.nstr(z, 17))
    print("%s = {%s};" % (name, ", ".join(rows)))


# Non-normal 3x3 of infinity norm 4.25: needs several squarings.
A = mp.matrix([[1, 2, 0.5], [-3, 0.25, 1], [0.5, -1, -2]])
show("exp_A", mp.expm(A))
# Larger norm (30), widely spread eigenvalues.
B = mp.matrix([[-20, 10], [3, -8]])
show("exp_B", mp.expm(B))
# Complex, non-Hermitian.
C = mp.matrix([[mp.mpc(1, 1), 2], [mp.mpc(0, 0.5), -1]])
show("exp_C", mp.expm(C))
# Non-symmetric with positive real eigenvalues.
D = mp.matrix([[4, 1, 0], [2, 3, 1], [0, 1, 2]])
print("eig_D =", [mp.nstr(e, 10) for e in mp.eig(D)[0]])
show("log_D", mp.logm(D))
# Hermitian with non-real entries.
H = mp.matrix([[2, mp.mpc(0, 1)], [mp.mpc(0, -1), 3]])
show("log_H", mp.logm(H))
