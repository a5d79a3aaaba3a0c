// The theta-scheme of the CIR pricing equation
// V_t + kappa (theta - r) V_r + sigma^2 r V_rr / 2 - r V = 0 on a uniform
// grid of rates from 0 to a top sized from the law of r.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/utilities/checked_size.h"
#include "common/memory_budget.h"
#include "mod/CIR1D/CIR1D_STDi/cir1d_stdi.h"

double cir1d_grid_span(const Cir1dInputs &m, double H, double *sd) {
  const double e = std::exp(-m.kappa * H);
  const double mean = m.theta + (m.r0 - m.theta) * e;
  const double var = m.r0 * m.sigma * m.sigma / m.kappa * (e - e * e) +
                     m.theta * m.sigma * m.sigma / (2.0 * m.kappa) * (1.0 - e) * (1.0 - e);
  *sd = std::sqrt(std::fmax(var, 0.0));
  // Without volatility the grid still holds the rates' path and a margin.
  return std::fmax(m.r0, mean) + std::fmax(kCirGridDeviations * *sd, 0.01);
}

double cir1d_grid_top(const Cir1dInputs &m, double H, int M) {
  double sd = 0.0;
  double top = cir1d_grid_span(m, H, &sd);
  if (M >= 1 && m.r0 > 0.0) {
    const double at = std::fmax(1.0, std::nearbyint(m.r0 / (top / M)));
    if (at < M) top = M * (m.r0 / at);
  }
  return top;
}

int Cir1dThetaGrid::build(const Cir1dInputs &m, int intervals, double top, double step,
                          double theta_w, long levels) {
  M = intervals;
  dt = step;
  Theta = theta_w;
  if (!(top > 0.0) || !std::isfinite(top)) {
    Fprintf(2, "The rate grid of the theta scheme is not finite!\n");
    return COMPUTATION_FAILED;
  }
  h = top / M;
  quorvel_reserve(
      quorvel_size_bytes(quorvel_size_product({M + 1LL, levels + 10LL}), sizeof(double)));
  for (auto *v : {&ex_sub, &ex_diag, &ex_sup, &im_sub, &im_diag, &im_sup}) v->assign(M + 1, 0.0);
  y.assign(M + 1, 0.0);
  beta.assign(M + 1, 0.0);
  z.assign(M + 1, 0.0);
  const double e = 1.0 - Theta;
  for (int i = 1; i < M; i++) {
    const double r = i * h;
    const double a = 0.5 * m.kappa * (m.theta - r) * dt / h;
    const double b = 0.5 * m.sigma * m.sigma * r * dt / (h * h);
    ex_sub[i] = (b - a) * e;
    ex_diag[i] = 1.0 - (r * dt + 2.0 * b) * e;
    ex_sup[i] = (b + a) * e;
    im_sub[i] = (a - b) * Theta;
    im_diag[i] = 1.0 + (r * dt + 2.0 * b) * Theta;
    im_sup[i] = -(a + b) * Theta;
  }
  // At r = 0 only the drift kappa theta acts: V_t + kappa theta V_r = 0,
  // weighted like the interior rows (the old value enters whole, so a fully
  // implicit step keeps it).
  const double g = m.kappa * m.theta * dt / h;
  ex_diag[0] = 1.0 - g * e;
  ex_sup[0] = g * e;
  im_diag[0] = 1.0 + g * Theta;
  im_sup[0] = -g * Theta;
  return 0;
}

void Cir1dThetaGrid::step(double *V) const {
  y[0] = ex_diag[0] * V[0] + ex_sup[0] * V[1];
  for (int i = 1; i < M; i++)
    y[i] = ex_sub[i] * V[i - 1] + ex_diag[i] * V[i] + ex_sup[i] * V[i + 1];
  // Elimination from the last row (M - 1, without a super-diagonal term)
  // upward, then forward substitution; V[M] keeps its value.
  beta[M - 1] = im_diag[M - 1];
  z[M - 1] = y[M - 1];
  for (int i = M - 1; i >= 1; i--) {
    beta[i - 1] = im_diag[i - 1] - im_sup[i - 1] * im_sub[i] / beta[i];
    z[i - 1] = y[i - 1] - im_sup[i - 1] * z[i] / beta[i];
  }
  V[0] = z[0] / beta[0];
  for (int i = 1; i < M; i++) V[i] = (z[i] - im_sub[i] * V[i - 1]) / beta[i];
}

int Cir1dThetaGrid::value_at(const double *V, double r0, double *out) const {
  int i = 0;
  while (i <= M && i * h < r0) i++;
  if (i <= M && i * h == r0) {
    *out = V[i];
    return 0;
  }
  if (i == 0 || i > M) {
    Fprintf(0, "The current rate %g lies outside the grid's rates [0, %g]\n", r0, M * h);
    return COMPUTATION_FAILED;
  }
  *out = V[i] + (r0 - i * h) * (V[i] - V[i - 1]) / h;
  return 0;
}
