// The maximum of correlated normal variables, for the bundling methods on
// options on the maximum of several assets: a regression of values on the
// largest asset price of every path, and the first four cumulants of the
// maximum of d jointly normal variables with one common pairwise
// correlation (Clark's recursive pairwise approximation: every intermediate
// maximum is replaced by a normal variable with its first two moments; the
// last pair is treated exactly up to the fourth moment).
#ifndef QUORVEL_COMMON_MATH_MC_REGRESSION_MAX_NORMALS_H
#define QUORVEL_COMMON_MATH_MC_REGRESSION_MAX_NORMALS_H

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

// k[0..3] := the mean, variance, third and fourth cumulants of max(Y1, Y2)
// for normal Y_i with means m_i, deviations s_i > 0 or = 0 and correlation
// rho, from the closed-form raw moments of the maximum of two normals. When
// Y1 - Y2 is constant (rho = 1 and s1 = s2) the maximum is the variable
// with the larger mean.
void max_of_two_normals_cumulants(double m1, double m2, double s1, double s2, double rho,
                                  double k[4]);
// The same on vectors: result (resized to 4) := (kappa1 .. kappa4) of the
// maximum of the two normals of means (m1, m2) and deviations (s1, s2) with
// correlation rho. Returns 0, or 1 when means or deviations do not hold two
// entries or result cannot be resized (result left unchanged).
int moments_max(KovaVect *result, const KovaVect *means, const KovaVect *deviations, double rho);

#endif
