// Monte Carlo of the two-asset Wishart covariance model.
#include "common/math/mc_paths/wishart_mc.h"

#include <cmath>
#include <utility>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

// C = A B for 2 x 2 matrices stored row by row (C may alias A or B).
void mul(const double *A, const double *B, double *C) {
  const double c0 = A[0] * B[0] + A[1] * B[2], c1 = A[0] * B[1] + A[1] * B[3];
  const double c2 = A[2] * B[0] + A[3] * B[2], c3 = A[2] * B[1] + A[3] * B[3];
  C[0] = c0;
  C[1] = c1;
  C[2] = c2;
  C[3] = c3;
}

void transpose(const double *A, double *T) {
  T[0] = A[0];
  T[1] = A[2];
  T[2] = A[1];
  T[3] = A[3];
}

// M^T A M.
void congruence(const double *M, const double *A, double *out) {
  double MT[4], tmp[4];
  transpose(M, MT);
  mul(MT, A, tmp);
  mul(tmp, M, out);
}

// The inverse of A, or false when A is singular at the scale of its entries.
bool inverse(const double *A, double *inv) {
  const double det = A[0] * A[3] - A[1] * A[2];
  const double scale = std::fabs(A[0]) + std::fabs(A[1]) + std::fabs(A[2]) + std::fabs(A[3]);
  if (!(std::fabs(det) > 1e-14 * scale * scale)) return false;
  inv[0] = A[3] / det;
  inv[1] = -A[1] / det;
  inv[2] = -A[2] / det;
  inv[3] = A[0] / det;
  return true;
}

// exp(s A) into E.
int mat_exp(const double *A, double s, double *E) {
  KovaMat *X = kova_mat_create(2, 2), *Y = kova_mat_create(2, 2);
  if (X == nullptr || Y == nullptr) {
    kova_mat_free(&X);
    kova_mat_free(&Y);
    return MEMORY_ALLOCATION_FAILURE;
  }
  for (int k = 0; k < 4; k++) X->array[k] = s * A[k];
  kova_mat_exp(Y, X);
  for (int k = 0; k < 4; k++) E[k] = Y->array[k];
  kova_mat_free(&X);
  kova_mat_free(&Y);
  return QUORVEL_OK;
}

// Square root of a symmetric positive semi-definite 2 x 2 matrix by its
// closed form; the zero matrix has the zero root.
void sqrt_sym(const double *A, double *R) {
  const double d = std::sqrt(std::fmax(A[0] * A[3] - A[1] * A[1], 0.0));
  const double t = std::sqrt(std::fmax(A[0] + A[3] + 2 * d, 0.0));
  if (!(t > 0)) {
    R[0] = R[1] = R[2] = R[3] = 0;
    return;
  }
  R[0] = (A[0] + d) / t;
  R[1] = R[2] = A[1] / t;
  R[3] = (A[3] + d) / t;
}

// Y = E Y E^T.
void drift_half_step(const double *E, double *Y) {
  double ET[4], tmp[4];
  transpose(E, ET);
  mul(E, Y, tmp);
  mul(tmp, ET, Y);
}

// Exchanges coordinates 0 and 1 of the symmetric Y.
void swap_coordinates(double *Y) {
  std::swap(Y[0], Y[3]);
  std::swap(Y[1], Y[2]);
}

// -s, +s or 0 with probabilities 1/6, 1/6, 2/3.
double three_point(double u, double s) {
  if (u < 1.0 / 6) return -s;
  if (u < 1.0 / 3) return s;
  return 0.0;
}

// Second-order weak step of dx = nu dt + 2 sqrt(x) dW over t from x >= 0.
double weak_cir(double x, double nu, double t, double psi, double K2, int gen) {
  const double w = kova_rand_uni(gen);
  if (x >= K2) {
    const double a =
        std::sqrt(std::fmax(x + (nu - 1) * psi, 0.0)) + three_point(w, std::sqrt(3 * t));
    return a * a + (nu - 1) * psi;
  }
  const double m1 = x + nu * t;
  const double m2 = m1 * m1 + 2 * t * (2 * x + nu * t);
  const double p = (1 - std::sqrt(std::fmax(1 - m1 * m1 / m2, 0.0))) / 2;
  return w < p ? m1 / (2 * p) : m1 / (2 * (1 - p));
}

// Covariance of an Ornstein-Uhlenbeck half step of one factor row:
// integral over [0, len] of exp(s b) Q^T Q exp(s b^T) ds, by five-point
// Gauss-Legendre (the integrand is smooth on a short interval).
int half_step_covariance(const double *b, const double *Q, double len, double *Sigma) {
  static const double x[5] = {-0.9061798459386640, -0.5384693101056831, 0.0, 0.5384693101056831,
                              0.9061798459386640};
  static const double w[5] = {0.2369268850561891, 0.4786286704993665, 0.5688888888888889,
                              0.4786286704993665, 0.2369268850561891};
  double QT[4], QTQ[4];
  transpose(Q, QT);
  mul(QT, Q, QTQ);
  for (int k = 0; k < 4; k++) Sigma[k] = 0;
  for (int i = 0; i < 5; i++) {
    const double s = len * (x[i] + 1) / 2;
    double E[4], ET[4], tmp[4];
    if (int err = mat_exp(b, s, E)) return err;
    transpose(E, ET);
    mul(E, QTQ, tmp);
    mul(tmp, ET, tmp);
    for (int k = 0; k < 4; k++) Sigma[k] += w[i] * len / 2 * tmp[k];
  }
  return QUORVEL_OK;
}

// One half step of X: W' = W E + G R with W holding the rows of sqrt(X)
// and n - 2 zero rows, then X = W'^T W'.
void factor_half_step(double *X, const double *E, const double *R, int n, int gen) {
  double W[4];
  sqrt_sym(X, W);
  double x11 = 0, x12 = 0, x22 = 0;
  for (int i = 0; i < n; i++) {
    const double w1 = i < 2 ? W[2 * i] : 0.0, w2 = i < 2 ? W[2 * i + 1] : 0.0;
    const double g1 = kova_rand_normal(gen), g2 = kova_rand_normal(gen);
    const double a = w1 * E[0] + w2 * E[2] + g1 * R[0] + g2 * R[2];
    const double c = w1 * E[1] + w2 * E[3] + g1 * R[1] + g2 * R[3];
    x11 += a * a;
    x12 += a * c;
    x22 += c * c;
  }
  X[0] = x11;
  X[1] = X[2] = x12;
  X[3] = x22;
}

// One log-Euler step of both prices with X frozen.
void factor_assets(double *S, const double *X, const double *q, int gen, double r, double h) {
  double A[4];
  sqrt_sym(X, A);
  const double sh = std::sqrt(h);
  const double G1 = kova_rand_normal(gen) * sh, G2 = kova_rand_normal(gen) * sh;
  const double s1 = S[0] * std::exp((r - q[0] - X[0] / 2) * h + A[0] * G1 + A[1] * G2);
  const double s2 = S[1] * std::exp((r - q[1] - X[3] / 2) * h + A[2] * G1 + A[3] * G2);
  S[0] = s1;
  S[1] = s2;
}

}  // namespace

double wishart_weak_threshold(double nu, double h) {
  if (nu >= 1) return 0.0;
  const double psi = h / 2;
  const double a = std::sqrt((1 - nu) * psi) + std::sqrt(3 * h);
  return a * a + (1 - nu) * psi;
}

double wishart_ncchi2(double nu, double lambda, int gen) {
  lambda = std::fmax(lambda, 0.0);
  if (nu > 1) {
    const double g = std::sqrt(lambda) + kova_rand_normal(gen);
    return g * g + 2 * kova_rand_gamma((nu - 1) / 2, 1.0, gen);
  }
  const double shape = nu / 2 + static_cast<double>(kova_rand_poisson(lambda / 2, gen));
  // A zero shape (nu = 0 and no Poisson event) is the point mass at 0.
  return shape > 0 ? 2 * kova_rand_gamma(shape, 1.0, gen) : 0.0;
}

int WishartSplittingScheme::setup(const WishartModel &m, double T, long M, int kind, int g) {
  if (!(m.alpha >= 1)) {
    Fprintf(0, "alpha must be at least 1 for a 2 x 2 Wishart process\n");
    return UNTREATED_CASE;
  }
  double Qinv[4], QTinv[4];
  if (!inverse(m.Q, Qinv)) {
    Fprintf(0, "Q must be invertible for the splitting scheme\n");
    return UNTREATED_CASE;
  }
  h = T / static_cast<double>(M);
  psi = h / 2;
  alpha = m.alpha;
  step_kind = kind;
  gen = g;
  for (int i = 0; i < 2; i++) mu[i] = m.r - m.q[i];
  for (int k = 0; k < 4; k++) Q[k] = m.Q[k];
  transpose(m.Q, QT);
  transpose(Qinv, QTinv);
  congruence(Qinv, m.X0, Y0);
  Y0[1] = Y0[2] = (Y0[1] + Y0[2]) / 2;
  K2_alpha = wishart_weak_threshold(m.alpha, h);
  K2_alpha_m1 = wishart_weak_threshold(m.alpha - 1, h);
  const bool drift = m.b[0] != 0 || m.b[1] != 0 || m.b[2] != 0 || m.b[3] != 0;
  if (!drift) {
    E[0] = E[3] = 1;
    E[1] = E[2] = 0;
    return QUORVEL_OK;
  }
  double B[4];
  mul(QTinv, m.b, B);
  mul(B, QT, B);
  if (int err = mat_exp(B, psi, E)) return err;
  return quorvel_finite({E[0], E[1], E[2], E[3]});
}

void WishartSplittingScheme::start(double state[4]) const {
  for (int k = 0; k < 4; k++) state[k] = Y0[k];
}

void WishartSplittingScheme::covariance(const double Y[4], double X[4]) const {
  congruence(Q, Y, X);
  X[1] = X[2] = (X[1] + X[2]) / 2;
}

void WishartSplittingScheme::elementary_step(int j, double Y[4]) const {
  const double t = h;
  const bool exact = step_kind == WISHART_EXACT_STEP;
  if (j == 1) swap_coordinates(Y);
  if (Y[3] > 0) {
    const double c = std::sqrt(Y[3]);
    const double u = Y[1] / c;
    // The Schur complement is not negative in exact arithmetic.
    const double u11 = std::fmax(Y[0] - u * u, 0.0);
    const double nu = alpha - 1;
    double U, rest;
    if (exact) {
      U = u + std::sqrt(t) * kova_rand_normal(gen);
      rest = t * wishart_ncchi2(nu, u11 / t, gen);
    } else {
      U = u + std::sqrt(t) * three_point(kova_rand_uni(gen), std::sqrt(3.0));
      rest = weak_cir(u11, nu, t, psi, K2_alpha_m1, gen);
    }
    Y[0] = U * U + rest;
    Y[1] = Y[2] = c * U;
  } else {
    const double y11 = std::fmax(Y[0], 0.0);
    Y[0] = exact ? t * wishart_ncchi2(alpha, y11 / t, gen)
                 : weak_cir(y11, alpha, t, psi, K2_alpha, gen);
  }
  if (j == 1) swap_coordinates(Y);
}

void WishartSplittingScheme::price_half_step(double S[2], const double Y[4], double tau) const {
  double P[4] = {1, 0, 0, 1}, l1 = Y[0], l2 = Y[3];
  if (Y[2] != 0 || std::isnan(Y[2])) {
    const double w = Y[0], g = Y[3], k = Y[1];
    const double s = std::sqrt(4 * k * k + (w - g) * (w - g));
    l1 = (w + g + s) / 2;
    l2 = (w + g - s) / 2;
    const double K = 1 / std::sqrt((w - l1) * (w - l1) + k * k);
    P[0] = K * k;
    P[1] = K * (w - l1);
    P[2] = K * (l1 - w);
    P[3] = K * k;
  }
  const double r1 = std::sqrt(std::fmax(l1, 0.0)), r2 = std::sqrt(std::fmax(l2, 0.0));
  // R = P diag(r1, r2) P^T.
  const double R[4] = {P[0] * P[0] * r1 + P[1] * P[1] * r2, P[0] * P[2] * r1 + P[1] * P[3] * r2,
                       P[2] * P[0] * r1 + P[3] * P[1] * r2, P[2] * P[2] * r1 + P[3] * P[3] * r2};
  double A[4];
  mul(QT, R, A);
  const double g1 = kova_rand_normal(gen), g2 = kova_rand_normal(gen);
  const double st = std::sqrt(tau);
  S[0] *= std::exp((A[0] * g1 + A[1] * g2) * st);
  S[1] *= std::exp((A[2] * g1 + A[3] * g2) * st);
}

void WishartSplittingScheme::step(double Y[4], double S[2]) const {
  price_half_step(S, Y, psi);
  const double Ys[4] = {Y[0], Y[1], Y[2], Y[3]};
  drift_half_step(E, Y);
  elementary_step(0, Y);
  elementary_step(1, Y);
  drift_half_step(E, Y);
  // Integrated state I = (Ys + Y) h/2; the drift correction of price k is
  // -(Q^T I Q)_kk / 2.
  double I[4], X[4];
  for (int k = 0; k < 4; k++) I[k] = (Ys[k] + Y[k]) * h / 2;
  covariance(I, X);
  S[0] *= std::exp(mu[0] * h - X[0] / 2);
  S[1] *= std::exp(mu[1] * h - X[3] / 2);
  price_half_step(S, Y, psi);
}

int WishartFactorScheme::setup(const WishartModel &m, double T, long M, int g) {
  if (!(m.alpha >= 2)) {
    Fprintf(0, "alpha must be at least 2: the factor holds the two rows of the root of X\n");
    return UNTREATED_CASE;
  }
  if (!(m.alpha < 1e6)) {
    Fprintf(0, "alpha must stay below 1e6\n");
    return UNTREATED_CASE;
  }
  h = T / static_cast<double>(M);
  n = static_cast<int>(std::floor(m.alpha));
  gen = g;
  r = m.r;
  q[0] = m.q[0];
  q[1] = m.q[1];
  for (int k = 0; k < 4; k++) X0[k] = m.X0[k];
  double Sigma[4], bT[4], QT[4], QTQ[4];
  if (int err = half_step_covariance(m.b, m.Q, h / 2, Sigma)) return err;
  Sigma[1] = Sigma[2] = (Sigma[1] + Sigma[2]) / 2;
  sqrt_sym(Sigma, R);
  // A row w moves by dw = w b^T dt + dB Q, so that X = sum w^T w has the
  // drift b X + X b^T.
  transpose(m.b, bT);
  if (int err = mat_exp(bT, h / 2, E)) return err;
  transpose(m.Q, QT);
  mul(QT, m.Q, QTQ);
  for (int k = 0; k < 4; k++) F[k] = (m.alpha - n) * h * QTQ[k];
  return QUORVEL_OK;
}

void WishartFactorScheme::start(double state[4]) const {
  for (int k = 0; k < 4; k++) state[k] = X0[k];
}

void WishartFactorScheme::covariance(const double state[4], double X[4]) const {
  for (int k = 0; k < 4; k++) X[k] = state[k];
}

void WishartFactorScheme::step(double X[4], double S[2]) const {
  const bool assets_first = kova_rand_uni(gen) < 0.5;
  if (assets_first) factor_assets(S, X, q, gen, r, h);
  factor_half_step(X, E, R, n, gen);
  for (int k = 0; k < 4; k++) X[k] += F[k];
  factor_half_step(X, E, R, n, gen);
  if (!assets_first) factor_assets(S, X, q, gen, r, h);
}

int wishart_mc(const WishartPathScheme &scheme, double r, double T, long N, long M, int gen,
               double c, const double S0[2],
               const std::function<double(const double *S, double A)> &payoff, double out[4]) {
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  const double z = kova_inv_cdfnor(1 - (1 - c) / 2);
  const double h = T / static_cast<double>(M);
  double sum = 0, sum2 = 0;
  for (long p = 0; p < N; p++) {
    double state[4], X[4];
    scheme.start(state);
    double S[2] = {S0[0], S0[1]};
    double A = 0;
    for (long m = 0; m < M; m++) {
      scheme.step(state, S);
      scheme.covariance(state, X);
      A += h * X[1] / std::sqrt(X[0] * X[3]);
    }
    const double f = payoff(S, A);
    sum += f;
    sum2 += f * f;
  }
  const double n = static_cast<double>(N), disc = std::exp(-r * T);
  const double m = sum / n;
  const double e = N > 1 ? std::sqrt(std::fmax(sum2 / n - m * m, 0.0)) / std::sqrt(n - 1) : 0.0;
  out[0] = disc * m;
  out[1] = disc * e;
  out[2] = out[0] - z * out[1];
  out[3] = out[0] + z * out[1];
  return quorvel_finite({out[0], out[1]});
}
