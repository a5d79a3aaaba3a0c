// Shared helpers of the distribution solvers: the central kernels and the
// loops that drive the reverse-communication root finders.
#ifndef KOVA_CDF_INTERNAL_H
#define KOVA_CDF_INTERNAL_H

#include "kova/kova_cdf.h"

namespace kova_cdf {

// Relative machine precision times the base (2^-52).
constexpr double EPS = 2.220446049250313e-16;
// Finder status of a search stopped because the kernel failed.
constexpr int KERNEL_FAILED = 10;
// Solver status of a search that could not run or reached its cap.
constexpr int SEARCH_FAILED = 5;

// Central kernels: cum = P[X <= variate], ccum its complement.
void cumbet(double x, double y, double a, double b, double *cum, double *ccum);
void cumbin(double s, double xn, double pr, double ompr, double *cum, double *ccum);
void cumchi(double x, double df, double *cum, double *ccum);
void cumf(double f, double dfn, double dfd, double *cum, double *ccum);
void cumgam(double x, double a, double *cum, double *ccum);
void cumnbn(double s, double xn, double pr, double ompr, double *cum, double *ccum);
void cumpoi(double s, double xlam, double *cum, double *ccum);
void cumt(double t, double df, double *cum, double *ccum);

// Runs a dinvr search from *x over [small, big]; eval(x, &fx) stores
// F(x) - target and returns false when the kernel failed. Returns the
// finder's final status (0, -1, -2) or KERNEL_FAILED; *qleft as dinvr's.
template <class Eval>
int run_dinvr(double *x, double small, double big, double reltol, Eval eval, int *qleft) {
  double absstp = 0.5, relstp = 0.5, stpmul = 5.0, abstol = 1e-50;
  dstinv(&small, &big, &absstp, &relstp, &stpmul, &abstol, &reltol);
  int st = 0, qhi = 0;
  double fx = 0.0;
  *qleft = 0;
  dinvr(&st, x, &fx, qleft, &qhi);
  while (st == 1) {
    if (!eval(*x, &fx)) return KERNEL_FAILED;
    dinvr(&st, x, &fx, qleft, &qhi);
  }
  return st;
}

// Runs dzror on [0, 1] for the variable *x (a probability).
template <class Eval>
int run_dzror(double *x, Eval eval, int *qleft) {
  double lo = 0.0, hi = 1.0, abstol = 1e-50, reltol = 1e-8;
  dstzr(&lo, &hi, &abstol, &reltol);
  int st = 0, qhi = 0;
  double fx = 0.0, xlo = 0.0, xhi = 0.0;
  *qleft = 0;
  dzror(&st, x, &fx, &xlo, &xhi, qleft, &qhi);
  while (st == 1) {
    if (!eval(*x, &fx)) return KERNEL_FAILED;
    dzror(&st, x, &fx, &xlo, &xhi, qleft, &qhi);
  }
  return st;
}

// Range tests of the solvers' arguments: each sets status and bound and
// returns true when it fails. `which` must lie in 1..n (status -1, bound the
// nearer end); argument k must not be negative (strict = false) or must be
// positive (strict = true), else status -k and bound 0.
inline bool bad_which(int which, int n, int *status, double *bound) {
  if (which < 1 || which > n) {
    *status = -1;
    *bound = (which < 1) ? 1.0 : n;
    return true;
  }
  return false;
}

inline bool bad_low(double v, bool strict, int k, int *status, double *bound) {
  if (strict ? (v <= 0.0) : (v < 0.0)) {
    *status = -k;
    *bound = 0.0;
    return true;
  }
  return false;
}

// Turns a finder's final status into the solver's status and bound.
inline void finish_search(int fst, int qleft, double lower, double upper, int *status,
                          double *bound) {
  if (fst == 0) {
    *status = 0;
  } else if (fst == -1) {
    *status = qleft ? 1 : 2;
    *bound = qleft ? lower : upper;
  } else if (fst == KERNEL_FAILED) {
    *status = KERNEL_FAILED;
  } else {
    *status = SEARCH_FAILED;
  }
}

}  // namespace kova_cdf

#endif
