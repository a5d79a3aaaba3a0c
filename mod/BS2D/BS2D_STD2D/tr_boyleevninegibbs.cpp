// Four-branch lattice of Boyle, Evnine and Gibbs for options on two assets:
// each asset moves up or down by exp(+-sigma sqrt(dt)) and the four branch
// probabilities match the drifts and the correlation of the log-prices.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

int lattice(const Bs2dInputs &in, int N, double *price, double *delta1, double *delta2) {
  const Bs2dModelInputs &m = in.m;
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  if (!(m.sigma1 > 0 && m.sigma2 > 0)) {
    Fprintf(2, "The tree needs positive volatilities\n");
    return COMPUTATION_FAILED;
  }
  const double dt = in.T / N, sq = std::sqrt(dt);
  const double disc = std::exp(-m.r * dt);
  const double u1 = std::exp(m.sigma1 * sq), d1 = 1 / u1;
  const double u2 = std::exp(m.sigma2 * sq), d2 = 1 / u2;
  const double nu1 = (m.r - m.q1 - m.sigma1 * m.sigma1 / 2) / m.sigma1;
  const double nu2 = (m.r - m.q2 - m.sigma2 * m.sigma2 / 2) / m.sigma2;
  // Branch weights: probability times the one-step discount factor.
  const double p_uu = disc * (1 + m.rho + sq * (nu1 + nu2)) / 4;
  const double p_ud = disc * (1 - m.rho + sq * (nu1 - nu2)) / 4;
  const double p_du = disc * (1 - m.rho + sq * (nu2 - nu1)) / 4;
  const double p_dd = disc * (1 + m.rho - sq * (nu1 + nu2)) / 4;
  if (!(p_uu >= 0 && p_ud >= 0 && p_du >= 0 && p_dd >= 0)) {
    Fprintf(2, "The branch probabilities of the tree are not all positive: more steps needed\n");
    return NEGATIVE_PROBABILITY;
  }
  const int L = 2 * N + 1;
  const bool american = in.american != 0;
  // The payoff table (American options only) and the values of one level.
  std::vector<double> P, V, x1, x2;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({american ? 2LL : 1LL, L, L, 8}));
    if (american) P.resize(static_cast<size_t>(L) * L);
    V.resize(static_cast<size_t>(N + 1) * (N + 1));
    x1.resize(L);
    x2.resize(L);
    return 0;
  });
  if (alloc != 0) return alloc;
  // Prices of the asset-1 index l (upwards) and of the asset-2 index j
  // (downwards) of the payoff table.
  for (int l = 0; l < L; l++) x1[l] = m.S1 * std::pow(u1, l - N);
  for (int j = 0; j < L; j++) x2[j] = m.S2 * std::pow(u2, N - j);
  auto at = [L](int j, int l) { return static_cast<size_t>(j) * L + l; };
  if (american)
    for (int j = 0; j < L; j++)
      for (int l = 0; l < L; l++) P[at(j, l)] = in.f(x1[l], x2[j]);
  const int W = N + 1;
  auto v = [&](int a, int b) -> double & { return V[static_cast<size_t>(a) * W + b]; };
  for (int a = 0; a <= N; a++)
    for (int b = 0; b <= N; b++)
      v(a, b) = american ? P[at(2 * a, 2 * b)] : in.f(x1[2 * b], x2[2 * a]);
  for (int step = 1; step <= N - 1; step++) {
    for (int a = 0; a <= N - step; a++)
      for (int b = 0; b <= N - step; b++) {
        double c =
            p_du * v(a, b) + p_uu * v(a, b + 1) + p_dd * v(a + 1, b) + p_ud * v(a + 1, b + 1);
        if (american) c = std::fmax(P[at(2 * a + step, 2 * b + step)], c);
        v(a, b) = c;
      }
  }
  BS2D_STD2D_Delta_Operator(delta1, delta2, {u1, d1, u2, d2}, m.S1, m.S2,
                            {v(0, 1), v(1, 1), v(0, 0), v(1, 0)});
  *price = p_ud * v(1, 1) + p_dd * v(1, 0) + p_uu * v(0, 1) + p_du * v(0, 0);
  if (american) *price = std::fmax(*price, in.f(m.S1, m.S2));
  return quorvel_finite({*price, *delta1, *delta2});
}

}  // namespace

int CALC_BS2D_STD2D_TR_BoyleEvnineGibbs(void *Opt, void *Mod, PricingMethod *met) {
  return bs2d_lattice_compute("TR_BoyleEvnineGibbs", kBs2dStepNumber(met->Par), Opt, Mod, met,
                              lattice);
}

PricingMethod BS2D_STD2D_TR_BoyleEvnineGibbs = quorvel_method(
    "TR_BoyleEvnineGibbs", bs2d_step_params, CALC_BS2D_STD2D_TR_BoyleEvnineGibbs, bs2d_price_deltas,
    bs2d_any_option, CHK_tree, quorvel_method_init<bs2d_step_params>);
