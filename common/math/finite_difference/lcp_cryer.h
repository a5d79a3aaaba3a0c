// Cryer's block algorithm for the linear complementarity problem of a
// tridiagonal Minkowski matrix.
#ifndef QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_LCP_CRYER_H
#define QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_LCP_CRYER_H

// Solves the linear complementarity problem x >= 0, w = M x + q >= 0,
// x_j w_j = 0 for the tridiagonal Minkowski matrix M with rows
// (a_j, b_j, c_j), unknowns j = 1..n-1 stored at index j - 1 of x, a, b, c,
// q and z (a_1 and c_(n-1) unused). flag 0: cold start (z is set to zeros);
// flag 1: warm start from the previous solution z (dropped, and z zeroed,
// when its blocks do not solve to positive values). Returns 0, or 1 when
// n < 2 or work storage cannot be allocated (x is then not written).
int AlgCrayer(int n, double *x, int flag, double *a, double *b, double *c, double *q, double *z);

#endif
