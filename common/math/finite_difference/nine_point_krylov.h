// Krylov solvers for nine-point grid matrices.
//
// The matrix of a nine-point stencil on a square grid of m' x m' unknowns
// (m' = integer part of sqrt(N)), numbered row by row, is held as nine
// diagonals. Vectors are arrays of N + 1 doubles used from index 1. The
// solvers use a matrix-free product and a diagonal (type 1) or diagonal-ILU
// (any other type) preconditioner; every work array is allocated and released
// inside the call. Re-entrant.
#ifndef QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_NINE_POINT_KRYLOV_H
#define QUORVEL_COMMON_MATH_FINITE_DIFFERENCE_NINE_POINT_KRYLOV_H

// Array ak holds, at entry i (1..N), the coefficient of row i that multiplies
// x[i + o_k], with o_1 = -(m' + 1), o_2 = -m', o_3 = -(m' - 1), o_4 = -1,
// o_5 = 0 (main diagonal), o_6 = +1, o_7 = m' - 1, o_8 = m', o_9 = m' + 1.
// a0 belongs to the record but is not read. The caller fills the arrays,
// including the zeros where a neighbour lies across a grid-row boundary;
// products skip partners outside 1..N.
struct NineDiagonalMatrix {
  double *a0;
  double *a1;
  double *a2;
  double *a3;
  double *a4;
  double *a5;
  double *a6;
  double *a7;
  double *a8;
  double *a9;
};

// sqrt(sum_{i=1..n} v[i]^2).
double norm2(int n, const double *v);
// sum_{i=1..n} a[i] b[i].
double dot(int n, const double *a, const double *b);
// dst[i] = src[i], i = 1..n.
void cp_vector(int n, double *dst, const double *src);

// y = A x (y[1..N] is overwritten).
void mv_product(int N, const NineDiagonalMatrix *A, double *y, const double *x);

// d[i] = 1/a5[i], or 1 where a5[i] = 0.
void Diagonal_Precond(const NineDiagonalMatrix *A, int N, double *d);
// Diagonal-ILU pivots (their inverses in d); no pivot is tested for zero.
void ILU_Precond(const NineDiagonalMatrix *A, int N, double *d);

// z[i] = d[i] r[i]; A is not read.
void solve_diag(int N, const double *d, const NineDiagonalMatrix *A, const double *r, double *z);
// z ~ M^-1 r for M = (D + L) D^-1 (D + U): a forward sweep over the lower
// couplings, then a backward sweep that reads the forward values. Returns 2
// when the scratch array cannot be allocated, else 0.
int solve_ILU(int N, const double *d, const NineDiagonalMatrix *A, const double *r, double *z);

// Preconditioned BiCGSTAB from the start x; convergence is ||r||/||b|| < tol
// (||b|| taken as 1 when 0; the test before the first iteration accepts
// equality). Returns 0 converged, 1 iteration limit reached, 2 N <= 0,
// allocation failure or breakdown (rho = 0), 3 omega = 0. x holds the last
// iterate in every case.
int bicgstab(const NineDiagonalMatrix *A, double *x, const double *b, int N, int max_iter, int type,
             double tol, const double *d);

// Left-preconditioned GMRES restarted every m inner steps; max_iter counts
// inner steps over all restarts. H is the caller's Hessenberg work matrix of
// m + 1 rows of m + 1 doubles (H[row][column]). Converged when the
// preconditioned residual divided by ||P b|| (1 when 0) is below tol (at or
// below before the first step). Returns 0 converged, 1 iteration limit
// reached, 2 allocation failure, N < 0 or m < 1. x holds the last iterate.
int gmres(double **H, const NineDiagonalMatrix *A, double *x, const double *b, int m, int type,
          double tol, int N, int max_iter, const double *d);

// Back-substitution of the (k + 1)-column upper triangular system H y = s and
// x[l] += sum_{j=0..k} v[j][l] y[j], l = 1..N. A negative k changes nothing.
void Update(double *x, int k, int N, double **H, const double *s, double **v);

// Givens rotation zeroing dy: dy = 0 gives cs = 1, sn = 0.
void GeneratePlaneRotation(double *cs, double *sn, double dx, double dy);
// dx' = cs dx + sn dy, dy' = cs dy - sn dx.
void ApplyPlaneRotation(double *dx, double *dy, double cs, double sn);

#endif
