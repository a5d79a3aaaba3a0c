// Product of two binomial trees for options on two assets: each asset moves
// by exp(mu dt +- sigma sqrt(dt)) and the correlation enters through the
// weights of the joint moves (both the same way with (1 + rho)/4, opposite
// ways with (1 - rho)/4).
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
  const double dt = in.T / N, sq = std::sqrt(dt);
  const double disc = std::exp(-m.r * dt);
  const double mu1 = m.r - m.q1 - m.sigma1 * m.sigma1 / 2;
  const double mu2 = m.r - m.q2 - m.sigma2 * m.sigma2 / 2;
  const double up1 = std::exp(mu1 * dt + m.sigma1 * sq), down1 = std::exp(mu1 * dt - m.sigma1 * sq);
  const double up2 = std::exp(mu2 * dt + m.sigma2 * sq), down2 = std::exp(mu2 * dt - m.sigma2 * sq);
  const double p_same = disc * (1 + m.rho) / 4, p_opp = disc * (1 - m.rho) / 4;
  const bool american = in.american != 0;
  std::vector<double> V, x1, x2;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({N + 3LL, N + 1LL, 8}));
    V.resize(static_cast<size_t>(N + 1) * (N + 1));
    x1.resize(N + 1);
    x2.resize(N + 1);
    return 0;
  });
  if (alloc != 0) return alloc;
  const int W = N + 1;
  auto v = [&](int a, int b) -> double & { return V[static_cast<size_t>(a) * W + b]; };
  // Prices of the nodes of level k: a (b) up moves of asset 1 (2) out of k.
  auto prices = [&](int k) {
    const double g1 = up1 / down1, g2 = up2 / down2;
    for (int a = 0; a <= k; a++) {
      x1[a] = m.S1 * std::pow(down1, k) * std::pow(g1, a);
      x2[a] = m.S2 * std::pow(down2, k) * std::pow(g2, a);
    }
  };
  prices(N);
  for (int a = 0; a <= N; a++)
    for (int b = 0; b <= N; b++) v(a, b) = in.f(x1[a], x2[b]);
  for (int k = N - 1; k >= 1; k--) {
    if (american) prices(k);
    for (int a = 0; a <= k; a++)
      for (int b = 0; b <= k; b++) {
        double x = p_opp * (v(a + 1, b) + v(a, b + 1)) + p_same * (v(a, b) + v(a + 1, b + 1));
        if (american) x = std::fmax(x, in.f(x1[a], x2[b]));
        v(a, b) = x;
      }
  }
  BS2D_STD2D_Delta_Operator(delta1, delta2, {up1, down1, up2, down2}, m.S1, m.S2,
                            {v(1, 1), v(1, 0), v(0, 1), v(0, 0)});
  *price = p_opp * (v(0, 1) + v(1, 0)) + p_same * (v(0, 0) + v(1, 1));
  if (american) *price = std::fmax(*price, in.f(m.S1, m.S2));
  return quorvel_finite({*price, *delta1, *delta2});
}

}  // namespace

int CALC_BS2D_STD2D_TR_ProductTR(void *Opt, void *Mod, PricingMethod *met) {
  return bs2d_lattice_compute("TR_ProductTR", kBs2dStepNumber(met->Par), Opt, Mod, met, lattice);
}

PricingMethod BS2D_STD2D_TR_ProductTR = quorvel_method(
    "TR_ProductTR", bs2d_step_params, CALC_BS2D_STD2D_TR_ProductTR, bs2d_price_deltas,
    bs2d_any_option, CHK_tree, quorvel_method_init<bs2d_step_params>);
