// Small numerical helpers of the Fourier-matrix Asian methods: Gauss-Legendre
// nodes into vectors, two linear table interpolations and the product of a
// row-compressed band matrix with a vector. Everything is zero-based.
#ifndef QUORVEL_COMMON_MATH_FOURIER_FMM_ASIAN_HELPERS_H
#define QUORVEL_COMMON_MATH_FOURIER_FMM_ASIAN_HELPERS_H

#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// The n-point Gauss-Legendre nodes (increasing) and weights on [a, b] into
// x->array[0..n-1] and w->array[0..n-1]; the vectors must hold at least n
// entries. Nothing is written for n <= 0. Newton's iteration on P_n stops at
// a step of at most 3e-11, or after 100 steps (then from the last iterate).
void gauleg_pn(KovaVect *x, KovaVect *w, int n, double a, double b);

// Linear interpolation in the increasing table (x[k], y[k]), k < n, at t:
// from c = *cursor (a negative cursor counts as 0), the first k = c + 1,
// c + 2, ... below n with t <= x[k] gives the interval (k - 1, k), stored in
// *cursor. A point below x[c] is extrapolated from the interval (c, c + 1).
// When no such k exists the result is 0 and the cursor is left as it was.
double interp_lin(int n, int *cursor, const double *x, const double *y, double t);

// Linear interpolation scanning down from the top: the first k = n-1 .. 1
// with t >= x[k-1] gives the interval (k - 1, k), so the last interval is
// extended above x[n-1]. 0 when n < 2 or t < x[0].
double interp_lin1(int n, const double *x, const double *y, double t);

// out[i] = sum over k < L_i of B[i][2 + k] v[first_i + k], i = 0..rows-1,
// where row i of B holds first_i and L_i (as doubles) and then the L_i
// coefficients; cols is the row length of B. The band of a row is clipped
// to the row (2 + k < cols) and to v (0 <= first_i + k < v->size).
void bmat_mult_vect(const KovaMat *B, const KovaVect *v, KovaVect *out, int rows, int cols);

#endif
