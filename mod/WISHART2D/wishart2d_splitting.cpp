// Monte Carlo of the Wishart model by operator splitting.
#include "mod/WISHART2D/wishart2d_splitting.h"

#include <cmath>
#include <utility>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_linalg.h"
#include "kova/kova_matrix.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"

namespace {

// C = A B for 2 x 2 matrices stored row by row.
void mul(const double *A, const double *B, double *C) {
  // All four products are computed before C is written, so C may be A or B; the setup relies on
  // this when it forms B QT in place.
  const double c0 = A[0] * B[0] + A[1] * B[2], c1 = A[0] * B[1] + A[1] * B[3];
  const double c2 = A[2] * B[0] + A[3] * B[2], c3 = A[2] * B[1] + A[3] * B[3];
  C[0] = c0;
  C[1] = c1;
  C[2] = c2;
  C[3] = c3;
}

// T and A must be different arrays: in place, writing T[1] would destroy the A[1] that T[2] needs.
void transpose(const double *A, double *T) {
  T[0] = A[0];
  T[1] = A[2];
  T[2] = A[1];
  T[3] = A[3];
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

// -sqrt(3), +sqrt(3) or 0 with probabilities 1/6, 1/6, 2/3 (scaled by s).
double three_point(double u, double s) {
  // The variance is s * s / 3, so s = sqrt(3 t) gives t; the fourth moment, 3 t^2, and the zero
  // odd moments also match a Gaussian increment.
  if (u < 1.0 / 6) return -s;
  if (u < 1.0 / 3) return s;
  return 0.0;
}

// Second-order weak step of dx = nu dt + 2 sqrt(x) dW over t from x >= 0.
double weak_cir(double x, double nu, double t, double psi, double K2, int gen) {
  const double w = kova_rand_uni(gen);
  // From K2 upwards even the lowest draw gives a result that is not negative. With nu = 0 and t =
  // 0.04, K2 is about 0.258: the root 0.488 less 0.346 is 0.141, whose square 0.02 just covers the
  // final -psi.
  if (x >= K2) {
    const double a =
        std::sqrt(std::fmax(x + (nu - 1) * psi, 0.0)) + three_point(w, std::sqrt(3 * t));
    return a * a + (nu - 1) * psi;
  }
  // Nearer zero, a two-point law matches the mean m1 and the second moment m2, each value carrying
  // half the mean. With x = nu = 0 the ratio is 0/0, fmax turns the NaN into 0, p is 1/2 and the
  // result is 0.
  const double m1 = x + nu * t;
  const double m2 = m1 * m1 + 2 * t * (2 * x + nu * t);
  const double p = (1 - std::sqrt(std::fmax(1 - m1 * m1 / m2, 0.0))) / 2;
  return w < p ? m1 / (2 * p) : m1 / (2 * (1 - p));
}

}  // namespace

double wishart2d_weak_threshold(double nu, double h) {
  if (nu >= 1) return 0.0;
  const double psi = h / 2;
  const double a = std::sqrt((1 - nu) * psi) + std::sqrt(3 * h);
  return a * a + (1 - nu) * psi;
}

double wishart2d_ncchi2(double nu, double lambda, int gen) {
  lambda = std::fmax(lambda, 0.0);
  // The gamma shape (nu - 1)/2 must be positive, so nu <= 1 goes to the Poisson mixture below.
  if (nu > 1) {
    const double g = std::sqrt(lambda) + kova_rand_normal(gen);
    return g * g + 2 * kova_rand_gamma((nu - 1) / 2, 1.0, gen);
  }
  const double shape = nu / 2 + static_cast<double>(kova_rand_poisson(lambda / 2, gen));
  // A zero shape (nu = 0 and no Poisson event) is the point mass at 0.
  return shape > 0 ? 2 * kova_rand_gamma(shape, 1.0, gen) : 0.0;
}

int wishart2d_splitting_setup(const Wishart2dInputs &in, double T, long M, int scheme, int gen,
                              WishartSplitting *run) {
  // Written as a negation so that a NaN alpha is refused too. The bound keeps the degree alpha - 1
  // of the elementary step from going negative and makes K2_alpha 0.
  if (!(in.alpha >= 1)) {
    Fprintf(0, "alpha must be at least 1 for a 2 x 2 Wishart process\n");
    return UNTREATED_CASE;
  }
  run->h = T / static_cast<double>(M);
  run->psi = run->h / 2;
  run->alpha = in.alpha;
  run->scheme = scheme;
  run->gen = gen;
  for (int i = 0; i < 2; i++) run->mu[i] = in.r - in.q[i];
  transpose(in.Q, run->QT);
  run->K2_alpha = wishart2d_weak_threshold(in.alpha, run->h);
  run->K2_alpha_m1 = wishart2d_weak_threshold(in.alpha - 1, run->h);

  const bool drift = in.b[0] != 0 || in.b[1] != 0 || in.b[2] != 0 || in.b[3] != 0;
  if (!drift) {
    run->E[0] = run->E[3] = 1;
    run->E[1] = run->E[2] = 0;
    return QUORVEL_OK;
  }
  // (Q^T)^-1 by the 2 x 2 inverse formula.
  const double *QT = run->QT;
  const double det = QT[0] * QT[3] - QT[1] * QT[2];
  const double scale = std::fabs(QT[0]) + std::fabs(QT[1]) + std::fabs(QT[2]) + std::fabs(QT[3]);
  // The bound scales as det does, so multiplying Q by a constant does not change the verdict; an
  // all-zero or NaN matrix fails the strict comparison.
  if (!(std::fabs(det) > 1e-14 * scale * scale)) {
    Fprintf(0, "Q must be invertible when b is not zero\n");
    return UNTREATED_CASE;
  }
  const double QTinv[4] = {QT[3] / det, -QT[1] / det, -QT[2] / det, QT[0] / det};
  double B[4];
  mul(QTinv, in.b, B);
  mul(B, QT, B);
  KovaMat *A = kova_mat_create(2, 2), *X = kova_mat_create(2, 2);
  if (A == nullptr || X == nullptr) {
    kova_mat_free(&A);
    kova_mat_free(&X);
    return MEMORY_ALLOCATION_FAILURE;
  }
  for (int k = 0; k < 4; k++) A->array[k] = run->psi * B[k];
  kova_mat_exp(X, A);
  for (int k = 0; k < 4; k++) run->E[k] = X->array[k];
  kova_mat_free(&A);
  kova_mat_free(&X);
  return quorvel_finite({run->E[0], run->E[1], run->E[2], run->E[3]});
}

void wishart2d_elementary_step(const WishartSplitting &run, int j, double Y[4]) {
  const double t = run.h;
  const int gen = run.gen;
  const bool exact = run.scheme == WISHART2D_EXACT_SCHEME;
  // Coordinate 1 is handled by relabelling: the code between the two swaps updates Y[0] and the
  // off-diagonal entries and leaves Y[3] alone.
  if (j == 1) swap_coordinates(Y);
  if (Y[3] > 0) {
    // Factors Y as Y[1] = c u and Y[0] = u^2 + u11. Y = (5, 2, 2, 4) gives c = 2, u = 1, u11 = 4;
    // drawing U = 1.5 and rest = 3 makes it (5.25, 3, 3, 4), with determinant c^2 rest = 12. As
    // rest is not negative, Y stays positive semidefinite.
    const double c = std::sqrt(Y[3]);
    const double u = Y[1] / c;
    // The Schur complement is not negative in exact arithmetic.
    const double u11 = std::fmax(Y[0] - u * u, 0.0);
    const double nu = run.alpha - 1;
    double U, rest;
    if (exact) {
      U = u + std::sqrt(t) * kova_rand_normal(gen);
      rest = t * wishart2d_ncchi2(nu, u11 / t, gen);
    } else {
      U = u + std::sqrt(t) * three_point(kova_rand_uni(gen), std::sqrt(3.0));
      rest = weak_cir(u11, nu, t, run.psi, run.K2_alpha_m1, gen);
    }
    Y[0] = U * U + rest;
    Y[1] = Y[2] = c * U;
  } else {
    // With Y[3] at 0 there is no c to divide by; Y[0] moves alone, with the full degree alpha
    // instead of alpha - 1.
    const double y11 = std::fmax(Y[0], 0.0);
    Y[0] = exact ? t * wishart2d_ncchi2(run.alpha, y11 / t, gen)
                 : weak_cir(y11, run.alpha, t, run.psi, run.K2_alpha, gen);
  }
  if (j == 1) swap_coordinates(Y);
}

void wishart2d_price_half_step(double S[2], const double Y[4], const double QT[4], int gen,
                               double tau) {
  double P[4] = {1, 0, 0, 1}, l1 = Y[0], l2 = Y[3];
  // A diagonal Y is its own decomposition and keeps P as the identity; the formulas below would
  // divide by zero for it when Y[0] >= Y[3].
  if (Y[2] != 0 || std::isnan(Y[2])) {
    const double w = Y[0], g = Y[3], k = Y[1];
    const double s = std::sqrt(4 * k * k + (w - g) * (w - g));
    l1 = (w + g + s) / 2;
    l2 = (w + g - s) / 2;
    // The first column of P is the unit eigenvector of l1, along (k, l1 - w), and the second is
    // perpendicular to it. For w = g = 2 and k = 1, l1 = 3, l2 = 1 and K = 1 / sqrt(2).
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
  // Both prices use the same two normals, so their log-returns have covariance tau Q^T Y Q. No
  // drift is added here; wishart2d_splitting_step does that.
  const double g1 = kova_rand_normal(gen), g2 = kova_rand_normal(gen);
  const double st = std::sqrt(tau);
  S[0] *= std::exp((A[0] * g1 + A[1] * g2) * st);
  S[1] *= std::exp((A[2] * g1 + A[3] * g2) * st);
}

void wishart2d_splitting_step(const WishartSplitting &run, double Y[4], double S[2]) {
  wishart2d_price_half_step(S, Y, run.QT, run.gen, run.psi);
  const double Ys[4] = {Y[0], Y[1], Y[2], Y[3]};
  drift_half_step(run.E, Y);
  wishart2d_elementary_step(run, 0, Y);
  wishart2d_elementary_step(run, 1, Y);
  drift_half_step(run.E, Y);
  // Integrated state I = (Ys + Y) h/2; the drift correction of price k is
  // -(Q^T I Q)_kk / 2.
  double I[4], QTI[4], QTIQ[4], Q[4];
  for (int k = 0; k < 4; k++) I[k] = (Ys[k] + Y[k]) * run.h / 2;
  transpose(run.QT, Q);
  mul(run.QT, I, QTI);
  mul(QTI, Q, QTIQ);
  // The two noise half steps have log-variances psi (Q^T Ys Q)_kk and psi (Q^T Y Q)_kk, whose sum
  // is the diagonal of QTIQ; subtracting half of it leaves each price growing at the rate mu on
  // average.
  S[0] *= std::exp(run.mu[0] * run.h - QTIQ[0] / 2);
  S[1] *= std::exp(run.mu[1] * run.h - QTIQ[3] / 2);
  wishart2d_price_half_step(S, Y, run.QT, run.gen, run.psi);
}

int wishart2d_splitting_mc(const Wishart2dInputs &in, double T, long N, long M, int scheme, int gen,
                           double c, const std::function<double(const double *, double)> &payoff,
                           double out[4]) {
  WishartSplitting run;
  if (int err = wishart2d_splitting_setup(in, T, M, scheme, gen, &run)) return err;
  const int init = kova_rand_init(gen, 1, N);
  if (init != 0) return init;
  const double z = kova_inv_cdfnor(1 - (1 - c) / 2);
  double sum = 0, sum2 = 0;
  for (long p = 0; p < N; p++) {
    double Y[4] = {in.X0[0], in.X0[1], in.X0[2], in.X0[3]};
    double S[2] = {in.S0[0], in.S0[1]};
    double A = 0;
    for (long m = 0; m < M; m++) {
      wishart2d_splitting_step(run, Y, S);
      A += run.h * Y[1] / std::sqrt(Y[0] * Y[3]);
    }
    const double f = payoff(S, A);
    sum += f;
    sum2 += f * f;
  }
  const double n = static_cast<double>(N), disc = std::exp(-in.r * T);
  const double m = sum / n;
  // Standard error of the mean; fmax absorbs a slightly negative variance from rounding, and a
  // single path reports 0 instead of dividing by zero. Payoffs 1 and 3 give m = 2, variance 5 - 4
  // = 1 and e = 1.
  const double e = N > 1 ? std::sqrt(std::fmax(sum2 / n - m * m, 0.0)) / std::sqrt(n - 1) : 0.0;
  out[0] = disc * m;
  out[1] = disc * e;
  out[2] = out[0] - z * out[1];
  out[3] = out[0] + z * out[1];
  return quorvel_finite({out[0], out[1]});
}
