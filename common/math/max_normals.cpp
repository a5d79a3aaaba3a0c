// Regression on the maximum of the assets and cumulants of the maximum of
// correlated normal variables.
#include "common/math/max_normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kova/kova_normal.h"

namespace {

// First two raw moments of max(Y, X) for normal Y, X with the given means,
// deviations and correlation c; alpha and a of the pair come back too.
struct PairMoments {
  // nu1 and nu2 are raw moments, not central ones; a is the standard deviation of Y - X and alpha
  // the difference of the means in units of it.
  double nu1, nu2, alpha, a;
};

PairMoments pair_moments(double mY, double sY, double mX, double sX, double c) {
  PairMoments p;
  // Rounding can push the variance of the difference slightly below zero when both variables
  // nearly coincide, hence the floor at 0 before the root.
  p.a = std::sqrt(std::max(sY * sY + sX * sX - 2.0 * sY * sX * c, 0.0));
  if (p.a > 0.0) {
    p.alpha = (mY - mX) / p.a;
  } else {
    // Identical spreads: the maximum is whichever mean is larger.
    p.alpha = mY > mX ? INFINITY : (mY < mX ? -INFINITY : 0.0);
  }
  const double Phi = cdf_nor(p.alpha), Phim = cdf_nor(-p.alpha);
  const double phi = std::isfinite(p.alpha) ? kova_normal_density(p.alpha) : 0.0;
  // For two independent standard normals a = 1.41421 and alpha = 0, so nu1 = 1.41421 * 0.398942 =
  // 0.56419 and nu2 = 1.
  p.nu1 = mY * Phi + mX * Phim + p.a * phi;
  p.nu2 = (mY * mY + sY * sY) * Phi + (mX * mX + sX * sX) * Phim + (mY + mX) * p.a * phi;
  return p;
}

}  // namespace

// Reduces each path to one regressor, the largest asset value at the given date, and fits the
// basis to values by least squares. Each path matrix has dates as rows and assets as columns, and
// paths must hold at least values->size of them. Returns 0 on success, 1 when the matrix or the
// coefficients cannot be allocated, otherwise the status of the fit.
int regression(KovaVect *coefficients, const KovaBasis *basis, KovaMat *const *paths,
               const KovaVect *values, int date, const JainOosterleeParams *params) {
  (void)params;
  const int n = values->size;
  KovaMat *X = kova_mat_create(n, 1);
  if (X == nullptr) return 1;
  for (int k = 0; k < n; k++) {
    const KovaMat *path = paths[k];
    double m = -INFINITY;
    for (int j = 0; j < path->n; j++) m = std::max(m, kova_mat_get(path, date, j));
    kova_mat_set(X, k, 0, m);
  }
  int status = kova_vect_resize(coefficients, basis->nb_func) != 0 ? 1 : 0;
  if (status == 0) status = kova_basis_fit_ls(basis, coefficients, X, values);
  // Reached whether or not the resize or the fit succeeded, so X is released on each way out after
  // its creation.
  kova_mat_free(&X);
  return status;
}

// Writes the first four cumulants of the maximum, folding in one variable at a time. Each running
// maximum is treated as normal with matched mean and variance, so beyond two variables the result
// is an approximation. The variables share one correlation, params->rho, which is not read when
// there is a single variable. Returns 1 on empty or mismatched input or a failed resize.
int moments_max(KovaVect *result, const KovaVect *means, const KovaVect *deviations,
                const JainOosterleeParams *params) {
  const int d = means->size;
  if (d < 1 || deviations->size != d) return 1;
  if (kova_vect_resize(result, 4) != 0) return 1;
  const double *mu = means->array, *s = deviations->array;
  if (d == 1) {
    result->array[0] = mu[0];
    result->array[1] = s[0] * s[0];
    result->array[2] = 0.0;
    result->array[3] = 0.0;
    return 0;
  }
  const double rho = params->rho;
  // R(k) = (nu1, nu2) of the running maximum Y_k = max(X_0..X_k); C(k, l) =
  // corr(Y_k, X_l).
  std::vector<double> R(2 * (d - 1)), C(static_cast<size_t>(d) * d, 0.0);
  auto c = [&](int k, int l) -> double & { return C[static_cast<size_t>(k) * d + l]; };
  // Standard deviation of the running maximum from its raw moments; R must already be filled for
  // that index.
  auto sd_of = [&](int k) { return std::sqrt(R[2 * k + 1] - R[2 * k] * R[2 * k]); };
  for (int l = 0; l < d; l++) c(0, l) = rho;
  R[0] = mu[0];
  R[1] = mu[0] * mu[0] + s[0] * s[0];
  // The order matters. Step i first needs c(i - 2, i - 1), written by the step before or by the
  // row of rho, to get the moments of Y_(i-1); only then can column i be filled, as its last entry
  // divides by the deviation of Y_(i-1). With d = 2 the loop does not run.
  for (int i = 2; i <= d - 1; i++) {
    const PairMoments p = pair_moments(R[2 * (i - 2)], sd_of(i - 2), mu[i - 1], s[i - 1], c(i - 2, i - 1));
    R[2 * (i - 1)] = p.nu1;
    R[2 * (i - 1) + 1] = p.nu2;
    for (int j = 0; j <= i - 2; j++) {
      const double sY = sd_of(j);
      const PairMoments q = pair_moments(R[2 * j], sY, mu[j + 1], s[j + 1], c(j, j + 1));
      // The covariance with X_i is a mix of the two candidates' covariances, weighted by the
      // probability that each is the larger, then divided by the deviation of the new maximum.
      c(j + 1, i) = (sY * c(j, i) * cdf_nor(q.alpha) + s[j + 1] * rho * cdf_nor(-q.alpha)) /
                    sd_of(j + 1);
    }
  }
  // The last variable is folded in separately because the third and fourth moments are needed only
  // for the final maximum.
  const double m1 = R[2 * (d - 2)], s1 = sd_of(d - 2), m2 = mu[d - 1], s2 = s[d - 1];
  const double cc = c(d - 2, d - 1);
  const PairMoments p = pair_moments(m1, s1, m2, s2, cc);
  const double a = p.a, al = p.alpha;
  const double Phi = cdf_nor(al), Phim = cdf_nor(-al);
  const double phi = std::isfinite(al) ? kova_normal_density(al) : 0.0;
  const double nu1 = p.nu1, nu2 = p.nu2;
  double nu3 = (m1 * m1 * m1 + 3.0 * m1 * s1 * s1) * Phi + (m2 * m2 * m2 + 3.0 * m2 * s2 * s2) * Phim;
  double nu4 = (std::pow(m1, 4) + 6.0 * m1 * m1 * s1 * s1 + 3.0 * std::pow(s1, 4)) * Phi +
               (std::pow(m2, 4) + 6.0 * m2 * m2 * s2 * s2 + 3.0 * std::pow(s2, 4)) * Phim;
  if (phi > 0.0) {
    nu3 += ((m1 * m1 + m1 * m2 + m2 * m2) * a +
            (2.0 * std::pow(s1, 4) + 2.0 * std::pow(s2, 4) + s1 * s1 * s2 * s2 -
             2.0 * std::pow(s1, 3) * s2 * cc - 2.0 * s1 * std::pow(s2, 3) * cc -
             s1 * s1 * s2 * s2 * cc * cc) /
                a) *
           phi;
    const double u = (s1 - cc * s2) / a, v = (s2 - cc * s1) / a;
    nu4 += ((m1 * m1 * m1 + m1 * m1 * m2 + m1 * m2 * m2 + m2 * m2 * m2) * a -
            3.0 * al * (std::pow(s1, 4) - std::pow(s2, 4)) +
            4.0 * m1 * std::pow(s1, 3) * (3.0 * u - v * v * v) +
            4.0 * m2 * std::pow(s2, 3) * (3.0 * v - u * u * u)) *
           phi;
  }
  double *k = result->array;
  k[0] = nu1;
  // Turns raw moments into cumulants. For two independent standard normals, nu1 = 0.56419, nu2 = 1
  // and nu3 = 1.41047 give a variance of 0.6817 and a third cumulant of 0.0771.
  k[1] = nu2 - nu1 * nu1;
  k[2] = nu3 - 3.0 * nu1 * nu2 + 2.0 * nu1 * nu1 * nu1;
  k[3] = nu4 - 4.0 * nu1 * nu3 - 3.0 * nu2 * nu2 + 12.0 * nu1 * nu1 * nu2 - 6.0 * std::pow(nu1, 4);
  return 0;
}
