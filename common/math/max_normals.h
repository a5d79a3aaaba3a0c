// The maximum of correlated normal variables, for the bundling methods on
// options on the maximum of several assets: a regression of values on the
// largest asset price of every path, and the first four cumulants of the
// maximum of d jointly normal variables with one common pairwise
// correlation (Clark's recursive pairwise approximation: every intermediate
// maximum is replaced by a normal variable with its first two moments; the
// last pair is treated exactly up to the fourth moment).
#ifndef QUORVEL_MATH_MAX_NORMALS_H
#define QUORVEL_MATH_MAX_NORMALS_H

#include "kova/kova_basis.h"
#include "kova/kova_matrix.h"
#include "kova/kova_vector.h"

// The settings the bundling method on the maximum hands to regression and
// moments_max: rate, spots, maturity, volatilities, dividend rates, strike,
// the common correlation, the number of dates M, the regression degree p,
// the number of paths N and the number of assets d. The routines here read
// only rho (the other sizes come from their vectors).
struct JainOosterleeParams {
  double r;
  KovaVect *spot;
  double T;
  KovaVect *volatility;
  KovaVect *dividend;
  double K;
  double rho;
  int M;
  int p;
  int N;
  int d;
};

// coefficients := the least-squares fit of values (one per path) on the
// functions of basis (one variate) evaluated at the largest entry of row
// date of each path matrix; paths holds values->size matrices. Returns 0, or
// 1 when the fit fails (shapes, a failed solve or non-finite data).
int regression(KovaVect *coefficients, const KovaBasis *basis, KovaMat *const *paths,
               const KovaVect *values, int date, const JainOosterleeParams *params);

// result := (kappa1, kappa2, kappa3, kappa4), the mean, variance, third and
// fourth cumulants of the maximum of the normal variables X_k with means
// mu_k, standard deviations s_k and corr(X_k, X_l) = params->rho (k != l);
// d = means->size. Exact for d = 2. With d = 1 the cumulants of X_0 itself
// (mu_0, s_0^2, 0, 0). Returns 0, or 1 when the sizes of means and
// deviations differ or are 0 (result left unchanged).
int moments_max(KovaVect *result, const KovaVect *means, const KovaVect *deviations,
                const JainOosterleeParams *params);

#endif
