// Five-branch lattice of Kamrad and Ritchken for options on two assets: each
// asset moves by exp(+-lambda sigma sqrt(dt)) with the four diagonal
// branches, or both stay with the middle branch; lambda = 1 leaves the
// middle branch without weight.
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS2D/BS2D_STD2D/bs2d_std2d.h"

namespace {

// Values a two-asset option by stepping back through a five-branch lattice, with an exercise test
// at each node for American options. The entry point binds lambda into a callable and hands it to
// the shared lattice driver. The routine derives the branch weights, fills the payoffs at maturity
// and rolls one square array back in place. It stops one step short of today, because the 3 by 3
// values left there supply both the deltas and the final price.
enum Param { STEP_NUMBER = 0, LAMBDA, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("StepNumber", QUORVEL_ATLEASTTWOTYPE, 100),
                  quorvel_real_var("Lambda", QUORVEL_ONETOTWOTYPE, 1.22)});
static_assert(kParams.n == NPAR);
constexpr auto kStepNumber = quorvel_param<int>(kParams, STEP_NUMBER, "StepNumber");
constexpr auto kLambda = quorvel_param<double>(kParams, LAMBDA, "Lambda");

constexpr char kHelp[] = "TR_KamradRitchken_bs2d";

int lattice(const Bs2dInputs &in, int N, double lambda, double *price, double *delta1,
            double *delta2) {
  const Bs2dModelInputs &m = in.m;
  if (N < 2) return STEP_NUMBER_TOO_SMALL;
  // Both volatilities divide the drifts below, so zero must be turned away first.
  if (!(m.sigma1 > 0 && m.sigma2 > 0)) {
    Fprintf(2, "The tree needs positive volatilities\n");
    return COMPUTATION_FAILED;
  }
  const double dt = in.T / N, sq = std::sqrt(dt);
  const double disc = std::exp(-m.r * dt);
  const double u1 = std::exp(lambda * m.sigma1 * sq), d1 = 1 / u1;
  const double u2 = std::exp(lambda * m.sigma2 * sq), d2 = 1 / u2;
  const double nu1 = (m.r - m.q1 - m.sigma1 * m.sigma1 / 2) / m.sigma1;
  const double nu2 = (m.r - m.q2 - m.sigma2 * m.sigma2 / 2) / m.sigma2;
  // The four diagonal weights add up to disc * e and the middle one to disc * (1 - e), so together
  // they give disc. For lambda = 1.22, e is about 0.672 and the middle branch has probability
  // 0.328.
  const double c = sq / lambda, e = 1 / (lambda * lambda);
  // Branch weights: probability times the one-step discount factor.
  const double p_uu = disc * (c * (nu1 + nu2) + e + m.rho * e) / 4;
  const double p_ud = disc * (c * (nu1 - nu2) + e - m.rho * e) / 4;
  const double p_du = disc * (c * (nu2 - nu1) + e - m.rho * e) / 4;
  const double p_dd = disc * (-c * (nu1 + nu2) + e + m.rho * e) / 4;
  const double p_m = disc * (1 - e);
  // Written as a negated test so that a NaN weight is refused too. The drift terms shrink with
  // sqrt(dt) while the e terms do not, which is why more steps can help.
  if (!(p_uu >= 0 && p_ud >= 0 && p_du >= 0 && p_dd >= 0 && p_m >= 0)) {
    Fprintf(2, "The branch probabilities of the tree are not all positive: more steps needed\n");
    return NEGATIVE_PROBABILITY;
  }
  const int L = 2 * N + 1;
  const bool american = in.american != 0;
  // The payoff table (kept for American options) and the values.
  std::vector<double> P, V, x1, x2;
  const int alloc = quorvel_guard([&] {
    // The size is checked before anything is resized. With N = 100, L is 201 and each table takes
    // 201 * 201 * 8 = 323208 bytes.
    quorvel_reserve(quorvel_size_product({american ? 2LL : 1LL, L, L, 8}));
    if (american) P.resize(static_cast<size_t>(L) * L);
    V.resize(static_cast<size_t>(L) * L);
    x1.resize(L);
    x2.resize(L);
    return 0;
  });
  if (alloc != 0) return alloc;
  for (int i = 0; i < L; i++) {
    // Index N is today's price and each index above or below it is one up or down move.
    x1[i] = m.S1 * std::pow(u1, i - N);
    x2[i] = m.S2 * std::pow(u2, i - N);
  }
  auto at = [L](int i, int j) { return static_cast<size_t>(i) * L + j; };
  for (int i = 0; i < L; i++)
    for (int j = 0; j < L; j++) V[at(i, j)] = in.f(x1[i], x2[j]);
  // The copy has to be taken before the backward pass overwrites V.
  if (american) P = V;
  auto v = [&](int a, int b) -> double & { return V[at(a, b)]; };
  for (int step = 1; step <= N - 1; step++) {
    // Each step back drops two indices per side of the square. A node reads only itself and higher
    // indices, so going upwards in a and b never reads a value already replaced in this step.
    const int top = 2 * (N - step);
    for (int a = 0; a <= top; a++)
      for (int b = 0; b <= top; b++) {
        double x = p_m * v(a + 1, b + 1) + p_ud * v(a + 2, b) + p_dd * v(a, b) +
                   p_uu * v(a + 2, b + 2) + p_du * v(a, b + 2);
        // Index a of this level has the price of index a + step in the table. With N = 3 and step
        // = 1, top is 4 and the centre a = 2 maps to 3, which is N.
        if (american) x = std::fmax(P[at(a + step, b + step)], x);
        v(a, b) = x;
      }
  }
  // The corners are passed as up-up, up-down, down-up, down-down, asset 1 first; they are values
  // one step after today.
  BS2D_STD2D_Delta_Operator(delta1, delta2, {u1, d1, u2, d2}, m.S1, m.S2,
                            {v(2, 2), v(2, 0), v(0, 2), v(0, 0)});
  *price = p_m * v(1, 1) + p_ud * v(2, 0) + p_dd * v(0, 0) + p_uu * v(2, 2) + p_du * v(0, 2);
  // The loop ended before today's node, so immediate exercise is tested here.
  if (american) *price = std::fmax(*price, in.f(m.S1, m.S2));
  return quorvel_finite({*price, *delta1, *delta2});
}

}  // namespace

int CALC_BS2D_STD2D_TR_KamradRitchken(void *Opt, void *Mod, PricingMethod *met) {
  const double lambda = kLambda(met->Par);
  return bs2d_lattice_compute(
      "TR_KamradRitchken", kStepNumber(met->Par), Opt, Mod, met,
      [lambda](const Bs2dInputs &in, int N, double *price, double *delta1, double *delta2) {
        return lattice(in, N, lambda, price, delta1, delta2);
      });
}

PricingMethod BS2D_STD2D_TR_KamradRitchken = quorvel_method(
    "TR_KamradRitchken", kParams, CALC_BS2D_STD2D_TR_KamradRitchken, bs2d_price_deltas,
    bs2d_any_option, CHK_tree, quorvel_method_init_help<kParams, kHelp>);
