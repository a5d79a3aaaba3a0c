// Four-branch lattice on the two independent Brownian factors of the
// two-asset model: each factor moves by +-sqrt(dt), the four pairs of moves
// with probability 1/4, and the prices are the exponentials of the drifts
// and of the factors through the lower-triangular volatility matrix. It
// gives no deltas. The record is not offered in the menus.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

int lattice(const Bs2dInputs &in, int N, double *price) {
  const Bs2dModelInputs &m = in.m;
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  const double dt = in.T / N, sq = std::sqrt(dt);
  const double disc = std::exp(-m.r * dt);
  const double mu1 = m.r - m.q1 - m.sigma1 * m.sigma1 / 2;
  const double mu2 = m.r - m.q2 - m.sigma2 * m.sigma2 / 2;
  const double A1 = m.S1 * std::exp(mu1 * in.T), A2 = m.S2 * std::exp(mu2 * in.T);
  const double s21 = m.rho * m.sigma2,
               s22 = m.sigma2 * std::sqrt(std::fmax(1 - m.rho * m.rho, 0.0));
  const int L = 2 * N + 1;
  const bool american = in.american != 0;
  std::vector<double> V, e1, e2;
  const int alloc = quorvel_guard([&] {
    quorvel_reserve(quorvel_size_product({2LL * L, L, 8}));
    V.resize(static_cast<size_t>(N + 1) * (N + 1));
    e1.resize(L);
    e2.resize(static_cast<size_t>(L) * L);
    return 0;
  });
  if (alloc != 0) return alloc;
  // e1[j]: factor 1 at (j - N) sqrt(dt); e2[l][j]: factor 1 at (j - N)
  // sqrt(dt) and factor 2 at (N - l) sqrt(dt).
  for (int j = 0; j < L; j++) e1[j] = std::exp(m.sigma1 * sq * (j - N));
  for (int l = 0; l < L; l++)
    for (int j = 0; j < L; j++)
      e2[static_cast<size_t>(l) * L + j] = std::exp(s21 * sq * (j - N) + s22 * sq * (N - l));
  auto E2 = [&](int l, int j) { return e2[static_cast<size_t>(l) * L + j]; };
  const int W = N + 1;
  auto v = [&](int a, int b) -> double & { return V[static_cast<size_t>(a) * W + b]; };
  for (int a = 0; a <= N; a++)
    for (int b = 0; b <= N; b++) v(a, b) = in.f(A1 * e1[2 * b], A2 * E2(2 * a, 2 * b));
  for (int step = 1; step <= N - 1; step++) {
    const double B1 = A1 * std::exp(-mu1 * step * dt), B2 = A2 * std::exp(-mu2 * step * dt);
    for (int a = 0; a <= N - step; a++)
      for (int b = 0; b <= N - step; b++) {
        double x = disc * (v(a, b) + v(a, b + 1) + v(a + 1, b) + v(a + 1, b + 1)) / 4;
        if (american)
          x = std::fmax(x, in.f(B1 * e1[2 * b + step], B2 * E2(2 * a + step, 2 * b + step)));
        v(a, b) = x;
      }
  }
  *price = disc * (v(0, 0) + v(0, 1) + v(1, 0) + v(1, 1)) / 4;
  if (american) *price = std::fmax(*price, in.f(m.S1, m.S2));
  return quorvel_finite({*price});
}

}  // namespace

int CALC_BS2D_STD2D_TR_Euler(void *Opt, void *Mod, PricingMethod *met) {
  const Bs2dInputs in = bs2d_inputs(Opt, Mod);
  VAR *res = met->Res;
  kBs2dResDelta1(res) = 0;
  kBs2dResDelta2(res) = 0;
  return lattice(in, kBs2dStepNumber(met->Par), &kBs2dResPrice(res));
}

PricingMethod BS2D_STD2D_TR_Euler =
    quorvel_method("TR_Euler", bs2d_step_params, CALC_BS2D_STD2D_TR_Euler, bs2d_price_deltas,
                   bs2d_any_option, CHK_tree, quorvel_method_init<bs2d_step_params>);
