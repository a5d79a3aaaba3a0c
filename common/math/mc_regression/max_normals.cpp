// Regression on the maximum of the assets and cumulants of the maximum of
// correlated normal variables.
#include "common/math/mc_regression/max_normals.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "kova/kova_normal.h"

namespace {

// First two raw moments of max(Y, X) for normal Y, X with the given means,
// deviations and correlation c; alpha and a of the pair come back too.
struct PairMoments {
  double nu1, nu2, alpha, a;
};

PairMoments pair_moments(double mY, double sY, double mX, double sX, double c) {
  PairMoments p;
  p.a = std::sqrt(std::max(sY * sY + sX * sX - 2.0 * sY * sX * c, 0.0));
  if (p.a > 0.0) {
    p.alpha = (mY - mX) / p.a;
  } else {
    // Identical spreads: the maximum is whichever mean is larger.
    p.alpha = mY > mX ? INFINITY : (mY < mX ? -INFINITY : 0.0);
  }
  const double Phi = cdf_nor(p.alpha), Phim = cdf_nor(-p.alpha);
  const double phi = std::isfinite(p.alpha) ? kova_normal_density(p.alpha) : 0.0;
  p.nu1 = mY * Phi + mX * Phim + p.a * phi;
  p.nu2 = (mY * mY + sY * sY) * Phi + (mX * mX + sX * sX) * Phim + (mY + mX) * p.a * phi;
  return p;
}

// Raw moments nu[0..4] of max(Y, X) for normal Y (mean m1, deviation s1)
// and X (m2, s2) with correlation c, exact: with W = Y - X (deviation a),
// Y given W is normal with mean m1 + b1 (W - E W) and variance v1, and
// E[Y^k; W > 0] is a combination of the truncated moments of W's standard
// normal; the same for X on W < 0.
void raw_moments_of_max(double m1, double s1, double m2, double s2, double c, double nu[5]) {
  const double a2 = s1 * s1 + s2 * s2 - 2.0 * s1 * s2 * c;
  const double a = std::sqrt(std::max(a2, 0.0));
  // One branch: E[(mean + b Z)^k + conditional noise; Z beyond the threshold],
  // with M[j] = E[Z^j; Z > L] (sign 1) or E[(-Z)^j; -Z > L] written as the
  // moments of the standard normal above L.
  auto branch = [](double mean, double b, double v, double L, double out[5]) {
    double M[5];
    const double phi = std::isfinite(L) ? kova_normal_density(L) : 0.0;
    M[0] = cdf_nor(-L);
    M[1] = phi;
    for (int j = 2; j < 5; j++)
      M[j] = (std::isfinite(L) ? std::pow(L, j - 1) * phi : 0.0) + (j - 1) * M[j - 2];
    // E[(mean + b Z)^j; Z > L] for j = 0..4.
    double E[5];
    for (int j = 0; j < 5; j++) {
      double sum = 0.0, binom = 1.0;
      for (int i = 0; i <= j; i++) {
        sum += binom * std::pow(mean, j - i) * std::pow(b, i) * M[i];
        binom = binom * (j - i) / (i + 1);
      }
      E[j] = sum;
    }
    // Gaussian noise of variance v: E[(U + e)^k] = sum over even moments.
    out[0] = E[0];
    out[1] = E[1];
    out[2] = E[2] + v * E[0];
    out[3] = E[3] + 3.0 * v * E[1];
    out[4] = E[4] + 6.0 * v * E[2] + 3.0 * v * v * E[0];
  };
  double y[5], x[5];
  if (a > 0.0) {
    const double alpha = (m1 - m2) / a;
    // Y - X = a (alpha + Z): Y wins for Z > -alpha; X - Y = a (-alpha + Z').
    const double cy = (s1 * s1 - c * s1 * s2) / a, cx = (s2 * s2 - c * s1 * s2) / a;
    branch(m1, cy, std::max(s1 * s1 - cy * cy, 0.0), -alpha, y);
    branch(m2, cx, std::max(s2 * s2 - cx * cx, 0.0), alpha, x);
  } else {
    // Y - X is constant: the maximum is the variable with the larger mean.
    const bool ywins = m1 >= m2;
    branch(m1, 0.0, s1 * s1, ywins ? -INFINITY : INFINITY, y);
    branch(m2, 0.0, s2 * s2, ywins ? INFINITY : -INFINITY, x);
  }
  for (int k = 0; k < 5; k++) nu[k] = y[k] + x[k];
}

}  // namespace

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
  kova_mat_free(&X);
  return status;
}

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
  auto sd_of = [&](int k) { return std::sqrt(R[2 * k + 1] - R[2 * k] * R[2 * k]); };
  for (int l = 0; l < d; l++) c(0, l) = rho;
  R[0] = mu[0];
  R[1] = mu[0] * mu[0] + s[0] * s[0];
  for (int i = 2; i <= d - 1; i++) {
    const PairMoments p =
        pair_moments(R[2 * (i - 2)], sd_of(i - 2), mu[i - 1], s[i - 1], c(i - 2, i - 1));
    R[2 * (i - 1)] = p.nu1;
    R[2 * (i - 1) + 1] = p.nu2;
    for (int j = 0; j <= i - 2; j++) {
      const double sY = sd_of(j);
      const PairMoments q = pair_moments(R[2 * j], sY, mu[j + 1], s[j + 1], c(j, j + 1));
      c(j + 1, i) =
          (sY * c(j, i) * cdf_nor(q.alpha) + s[j + 1] * rho * cdf_nor(-q.alpha)) / sd_of(j + 1);
    }
  }
  const double m1 = R[2 * (d - 2)], s1 = sd_of(d - 2), m2 = mu[d - 1], s2 = s[d - 1];
  const double cc = c(d - 2, d - 1);
  double nu[5];
  raw_moments_of_max(m1, s1, m2, s2, cc, nu);
  const double nu1 = nu[1], nu2 = nu[2], nu3 = nu[3], nu4 = nu[4];
  double *k = result->array;
  k[0] = nu1;
  k[1] = nu2 - nu1 * nu1;
  k[2] = nu3 - 3.0 * nu1 * nu2 + 2.0 * nu1 * nu1 * nu1;
  k[3] = nu4 - 4.0 * nu1 * nu3 - 3.0 * nu2 * nu2 + 12.0 * nu1 * nu1 * nu2 - 6.0 * std::pow(nu1, 4);
  return 0;
}

void max_of_two_normals_cumulants(double m1, double m2, double s1, double s2, double rho,
                                  double k[4]) {
  const double theta = std::sqrt(std::max(s1 * s1 + s2 * s2 - 2.0 * rho * s1 * s2, 0.0));
  if (!(theta > 0.0)) {
    // Y1 - Y2 is constant: the maximum is one of the two normals.
    const bool first = m1 >= m2;
    k[0] = first ? m1 : m2;
    k[1] = first ? s1 * s1 : s2 * s2;
    k[2] = 0.0;
    k[3] = 0.0;
    return;
  }
  const double alpha = (m1 - m2) / theta;
  const double P = cdf_nor(alpha), Q = cdf_nor(-alpha), f = kova_normal_density(alpha);
  const double s1_2 = s1 * s1, s2_2 = s2 * s2, s1_3 = s1_2 * s1, s2_3 = s2_2 * s2;
  const double s1_4 = s1_2 * s1_2, s2_4 = s2_2 * s2_2;
  const double M1 = m1 * P + m2 * Q + theta * f;
  const double M2 = (m1 * m1 + s1_2) * P + (m2 * m2 + s2_2) * Q + (m1 + m2) * theta * f;
  const double M3 = (m1 * m1 * m1 + 3 * m1 * s1_2) * P + (m2 * m2 * m2 + 3 * m2 * s2_2) * Q +
                    f * ((m1 * m1 + m1 * m2 + m2 * m2) * theta +
                         (2 * s1_4 + 2 * s2_4 + s1_2 * s2_2 - 2 * rho * s1_3 * s2 -
                          2 * rho * s1 * s2_3 - rho * rho * s1_2 * s2_2) /
                             theta);
  // Fourth raw moment: the maximum is Y1 where W = Y1 - Y2 > 0, Y2 elsewhere.
  // With U = (W - (m1 - m2))/theta, Y1 = m1 + s1 a U + e1 and Y2 = m2 - s2 b U
  // + e2, e_i normal independent of U with variance s_i^2 (1 - a^2) (with
  // b for Y2); the truncated moments of U above -alpha (of -U above alpha)
  // give each part.
  const double a = (s1 - rho * s2) / theta, b = (s2 - rho * s1) / theta;
  const double I[5] = {P, f, P - alpha * f, (alpha * alpha + 2) * f,
                       -alpha * alpha * alpha * f + 3 * P - 3 * alpha * f};
  const double J[5] = {Q, f, Q + alpha * f, (alpha * alpha + 2) * f,
                       alpha * alpha * alpha * f + 3 * Q + 3 * alpha * f};
  auto part = [](double m, double B, double v, const double *T) {
    // E[(m + B U)^k; truncation] for k = 2 and 4.
    const double e2 = m * m * T[0] + 2 * m * B * T[1] + B * B * T[2];
    const double e4 = m * m * m * m * T[0] + 4 * m * m * m * B * T[1] + 6 * m * m * B * B * T[2] +
                      4 * m * B * B * B * T[3] + B * B * B * B * T[4];
    return e4 + 6 * v * e2 + 3 * v * v * T[0];
  };
  const double M4 = part(m1, s1 * a, std::max(s1_2 * (1 - a * a), 0.0), I) +
                    part(m2, s2 * b, std::max(s2_2 * (1 - b * b), 0.0), J);
  k[0] = M1;
  k[1] = M2 - M1 * M1;
  k[2] = M3 - 3 * M1 * M2 + 2 * M1 * M1 * M1;
  k[3] = M4 - 4 * M1 * M3 - 3 * M2 * M2 + 12 * M1 * M1 * M2 - 6 * M1 * M1 * M1 * M1;
}

int moments_max(KovaVect *result, const KovaVect *means, const KovaVect *deviations, double rho) {
  if (means->size != 2 || deviations->size != 2) return 1;
  if (kova_vect_resize(result, 4) != 0) return 1;
  max_of_two_normals_cumulants(means->array[0], means->array[1], deviations->array[0],
                               deviations->array[1], rho, result->array);
  return 0;
}
