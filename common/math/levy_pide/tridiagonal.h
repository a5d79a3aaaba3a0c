// Tridiagonal solvers of the PIDE pricers and of the short-rate finite
// differences: a constant-coefficient sweep, and the product and solve with
// a tridiagonal matrix held as an array of full rows (only the entries
// (i, i-1), (i, i), (i, i+1) are read). None of them pivots.
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_TRIDIAGONAL_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_TRIDIAGONAL_H

#include <vector>

// x with a x[i-1] + b x[i] + c x[i+1] = rhs[i], i = 0..n-1 (x[-1], x[n]
// absent). The pivots are not tested: a vanishing one gives non-finite
// values. n = 1 gives rhs[0]/b; n <= 0, or rhs shorter than n, an empty
// vector.
std::vector<double> progonka(int n, double a, double b, double c, const std::vector<double> &rhs);

// y := A x over the three central diagonals. n = 1 gives y[0] = A[0][0] x[0];
// n <= 0 does nothing.
void multiplytridiag(double **A, const double *x, double *y, int n);

// Solves A x = rhs by LU factorisation without pivoting. Each zero pivot
// writes "FATALE ERREUR, DIVION PAR ZERO LORS DE L'INVERSION DE LA MATRICE
// PAR tridiagsolve()" to the standard output and the solve goes on (x then
// holds non-finite values). Returns 0, or 1 (COMPUTATION_FAILED) when a
// pivot was zero or n <= 0.
int tridiagsolve(double **A, double *x, const double *rhs, int n);

#endif
