// Discrete Fourier transforms of the PIDE pricers and of the transform
// methods, and small products on zero-based row-pointer matrices (double **,
// as dmatrix(0, n - 1, 0, m - 1) returns them).
#ifndef QUORVEL_COMMON_MATH_LEVY_PIDE_FOURIER_HELPERS_H
#define QUORVEL_COMMON_MATH_LEVY_PIDE_FOURIER_HELPERS_H

// In-place transform of the complex vector re[j] + i im[j], j = 0..n-1.
// sign = -1: X_k = sum_j x_j exp(-2 pi i jk/n), unscaled; any other sign: the
// inverse x_j = (1/n) sum_k X_k exp(+2 pi i jk/n). Real data (every im[j]
// equal to 0, -0.0 included) go through the real forward transform, and a
// Hermitian spectrum (im[0] = 0, re[j] = re[n-j], im[j] = -im[n-j]) through
// the real inverse, which zeroes im. Returns 0 (also for n <= 0, where
// nothing is done).
int fft1d(double *re, double *im, int n, int sign);

// In-place radix-2 transform of rows[j] = {Re x_j, Im x_j}:
// X_k = sum_j x_j exp(s 2 pi i jk/n), s = +1 for sign >= 0, -1 for sign < 0,
// unscaled. Returns 0; 611 for n < 2 and 631 for n not a power of two (the
// rows are then left as they are).
int fft(int n, double **rows, int sign);

// The same sum computed directly on packed pairs {re, im}: out (2n doubles)
// from in (2n doubles, distinct from out). Returns 611 for n < 2, else 0.
int dft(int n, const double *in, double *out, int sign);

// C (n x p) = A (n x m) B (m x p).
void matmat(double **A, int n, int m, double **B, int p, double **C);
// y (n) = A (n x m) x (m).
void matvec(double **A, int n, int m, const double *x, double *y);
// T (m x n) with T[j][i] = A[i][j].
void transpose(double **A, int n, int m, double **T);
// y (m) = A^T x, through a transposed copy of A. Does nothing when the copy
// cannot be allocated (the allocation failure is reported).
void vecmat(const double *x, double **A, int n, int m, double *y);
// 1 + sum of first[i] y[i] over [first, last); 1 for an empty range.
double vecvec(const double *first, const double *last, const double *y);
// D[i][j] = x[i] - y[j], i, j = 0..n-1.
void pairwdiff(int n, const double *x, const double *y, double **D);

#endif
