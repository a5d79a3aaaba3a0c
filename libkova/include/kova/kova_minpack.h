// MINPACK-style solvers for square non-linear systems (Powell's hybrid
// method: hybrj with a user Jacobian, hybrd with a difference Jacobian) and
// for non-linear least squares (Levenberg-Marquardt: lmder, lmdif), with
// their kernels and auxiliaries.
//
// Storage conventions: 0-based arrays of doubles; a matrix argument is stored
// by columns with a leading dimension (element (i, j) of fjac at
// fjac[i + j*ldfjac]); permutations (ipvt) hold 1-based column numbers. The
// n x n triangular factor of the hybrid solver is packed by rows in r:
// R(0,0), R(0,1), ..., R(0,n-1), R(1,1), ..., R(n-1,n-1).
//
// Callbacks receive the caller's pointer p first. A negative callback result
// stops the solver at once and becomes its termination code. With iflag 1
// the callback stores F(x) in fvec; with iflag 2 (Jacobian forms) it stores
// the Jacobian in fjac; with iflag 0 it is a progress report and must change
// nothing. The routines allocate nothing and print nothing: every work array
// comes from the caller.
#ifndef KOVA_MINPACK_H
#define KOVA_MINPACK_H

// F of n equations in n unknowns.
typedef int (*KovaMinpackFcn)(void *p, int n, const double *x, double *fvec, int iflag);
// F and its n x n Jacobian (column-major, dF_i/dx_j at fjac[i + j*ldfjac]).
typedef int (*KovaMinpackFcnJac)(void *p, int n, const double *x, double *fvec, double *fjac,
                                 int ldfjac, int iflag);
// m functions of n variables.
typedef int (*KovaMinpackFcnMn)(void *p, int m, int n, const double *x, double *fvec, int iflag);
// m functions of n variables and their m x n Jacobian.
typedef int (*KovaMinpackFcnMnJac)(void *p, int m, int n, const double *x, double *fvec,
                                   double *fjac, int ldfjac, int iflag);

// ---- Hybrid method for square systems --------------------------------------
//
// Termination code: < 0 a callback's stop request; 0 improper input; 1 the
// relative error between two iterates is at most xtol (or F(x) = 0); 2 nfev
// reached maxfev; 3 xtol too small; 4 no progress over the last five
// Jacobian evaluations; 5 no progress over the last ten iterations.
// mode 2: diag holds positive scale factors; any other mode: scaling from
// the Jacobian's column norms, returned in diag.

int kova_minpack_hybrj(KovaMinpackFcnJac fcn, void *p, int n, double *x, double *fvec, double *fjac,
                       int ldfjac, double xtol, int maxfev, double *diag, int mode, double factor,
                       int nprint, int *nfev, int *njev, double *r, int lr, double *qtf,
                       double *wa1, double *wa2, double *wa3, double *wa4);

// ml, mu: sub- and super-diagonals of a banded Jacobian (n-1 or more: dense).
// nfev counts every call of fcn, those of the difference Jacobians included.
int kova_minpack_hybrd(KovaMinpackFcn fcn, void *p, int n, double *x, double *fvec, double xtol,
                       int maxfev, int ml, int mu, double epsfcn, double *diag, int mode,
                       double factor, int nprint, int *nfev, double *fjac, int ldfjac, double *r,
                       int lr, double *qtf, double *wa1, double *wa2, double *wa3, double *wa4);

// Forward-difference Jacobian of a square system (dense or banded). Returns a
// negative callback result at once (the perturbed entries of x are then not
// restored), else the last callback result (0 when no call was made).
int kova_minpack_fdjac1(KovaMinpackFcn fcn, void *p, int n, double *x, const double *fvec,
                        double *fjac, int ldfjac, int ml, int mu, double epsfcn, double *wa1,
                        double *wa2);

// ---- Kernels ---------------------------------------------------------------

// 1: relative machine precision; 2: smallest positive normalised magnitude;
// 3: largest magnitude; any other index: 0.
double kova_minpack_dpmpar(int i);
// Euclidean norm without overflow or destructive underflow; 0 when n <= 0.
double kova_minpack_enorm(int n, const double *x);
// Householder QR of the m x n matrix a, with column pivoting when pivot is
// nonzero (ipvt then receives the permutation; lipvt is not read).
void kova_minpack_qrfac(int m, int n, double *a, int lda, int pivot, int *ipvt, int lipvt,
                        double *rdiag, double *acnorm, double *wa);
// Replaces the factored form left by qrfac with the explicit m x m Q.
void kova_minpack_qform(int m, int n, double *q, int ldq, double *wa);
// Rank-one update of a lower trapezoidal matrix packed by columns.
void kova_minpack_r1updt(int m, int n, double *s, int ls, const double *u, double *v, double *w,
                         int *sing);
// a := a * Q for the rotations stored by r1updt.
void kova_minpack_r1mpyq(int m, int n, double *a, int lda, const double *v, const double *w);
// Dogleg step of the trust-region problem with bound delta on ||diag*x||.
void kova_minpack_dogleg(int n, const double *r, int lr, const double *diag, const double *qtb,
                         double delta, double *x, double *wa1, double *wa2);

// ---- Levenberg-Marquardt for least squares (m >= n) ------------------------
//
// Termination code: < 0 a callback's stop request; 0 improper input; 1 the
// actual and predicted relative reductions are at most ftol; 2 the relative
// error between two iterates is at most xtol; 3 both; 4 fvec is orthogonal to
// the Jacobian's columns within gtol; 5 nfev reached maxfev; 6, 7, 8 ftol,
// xtol, gtol too small. On return the upper n x n triangle of fjac holds R
// with P'(J'J)P = R'R and ipvt holds P (what kova_minpack_covar takes).

int kova_minpack_lmder(KovaMinpackFcnMnJac fcn, void *p, int m, int n, double *x, double *fvec,
                       double *fjac, int ldfjac, double ftol, double xtol, double gtol, int maxfev,
                       double *diag, int mode, double factor, int nprint, int *nfev, int *njev,
                       int *ipvt, double *qtf, double *wa1, double *wa2, double *wa3, double *wa4);

int kova_minpack_lmdif(KovaMinpackFcnMn fcn, void *p, int m, int n, double *x, double *fvec,
                       double ftol, double xtol, double gtol, int maxfev, double epsfcn,
                       double *diag, int mode, double factor, int nprint, int *nfev, double *fjac,
                       int ldfjac, int *ipvt, double *qtf, double *wa1, double *wa2, double *wa3,
                       double *wa4);

// Levenberg-Marquardt parameter for the bound delta (at most 10 iterations).
void kova_minpack_lmpar(int n, double *r, int ldr, const int *ipvt, const double *diag,
                        const double *qtb, double delta, double *par, double *x, double *sdiag,
                        double *wa1, double *wa2);
// Least-squares solution of A x = b, D x = 0 on the factorisation A P = Q R.
void kova_minpack_qrsolv(int n, double *r, int ldr, const int *ipvt, const double *diag,
                         const double *qtb, double *x, double *sdiag, double *wa);
// Forward-difference Jacobian of m functions of n variables; result as for
// fdjac1 (a stop leaves the one perturbed entry of x perturbed).
int kova_minpack_fdjac2(KovaMinpackFcnMn fcn, void *p, int m, int n, double *x, const double *fvec,
                        double *fjac, int ldfjac, double epsfcn, double *wa);

// ---- Auxiliaries -----------------------------------------------------------

// r := (A'A)^-1 from R and ipvt of a pivoted QR of A; columns with
// |R(k,k)| <= tol*|R(0,0)|, and all later ones, count as dependent (zero rows
// and columns).
void kova_minpack_covar(int n, double *r, int ldr, const int *ipvt, double tol, double *wa);
// Jacobian check in two calls: mode other than 2 fills xp; mode 2 grades
// each row of fjac in err (1 correct, 0 incorrect).
void kova_minpack_chkder(int m, int n, const double *x, const double *fvec, const double *fjac,
                         int ldfjac, double *xp, const double *fvecp, int mode, double *err);
// Folds the row w into the upper triangular R by Givens rotations, applied
// to (b, *alpha) as well.
void kova_minpack_rwupdt(int n, double *r, int ldr, const double *w, double *b, double *alpha,
                         double *cos, double *sin);

#endif
