// Binomial tree with discrete cash dividends: a Cox-Ross-Rubinstein lattice
// that ignores the dividends; at the step of each dividend the option value
// at every node is replaced by the value, interpolated linearly across the
// nodes of that level, at the node's stock lowered by the dividend.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/lattice/payoff_nodes.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/BSDISDIV1D/BSDISDIV1D_STD/bsdisdiv1d_std.h"

namespace {

// Parameter positions.
enum Param { STEPS_BETWEEN = 0, NPAR };
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("StepNumbers between dividends dates", QUORVEL_ATLEASTTWOTYPE, 2000)});
static_assert(kParams.n == NPAR);
constexpr auto kStepsBetween =
    quorvel_param<int>(kParams, STEPS_BETWEEN, "StepNumbers between dividends dates");

// Replaces V[0..k] (values at the stocks S[0..k] of one level, increasing)
// by their values at S[l] - D: linear between the two nodes around it, the
// lowest node's value below the level and the highest node's above it.
void pay_dividend(std::vector<double> &V, std::vector<double> &W, const std::vector<double> &S,
                  int k, double D) {
  std::copy(V.begin(), V.begin() + k + 1, W.begin());
  int a = 0;  // first node with S[a] >= x; x grows with l
  for (int l = 0; l <= k; l++) {
    const double x = S[l] - D;
    if (D >= 0) {
      while (a <= k && S[a] < x) a++;
    } else {
      a = static_cast<int>(std::lower_bound(S.begin(), S.begin() + k + 1, x) - S.begin());
    }
    if (a == 0) {
      V[l] = W[0];
    } else if (a > k) {
      V[l] = W[k];
    } else {
      V[l] = ((S[a] - x) * W[a - 1] + (x - S[a - 1]) * W[a]) / (S[a] - S[a - 1]);
    }
  }
}

// The fewest steps of the tree over the maturity that price within 5%.
constexpr int kFewestSteps = 8;

}  // namespace

int CALC_BSDISDIV1D_STD_TR_Vellekoop(void *Opt, void *Mod, PricingMethod *met) {
  BsdisdivStdInputs in;
  if (const int status = bsdisdiv1d_std_inputs(Opt, Mod, &in)) return status;
  const int n = static_cast<int>(in.m.dividends.size());
  // The tree's n M steps over the maturity: fewer than kFewestSteps leave
  // the price over 5% off (7 steps 4.7% at volatilities 0.2 and 0.4, 5 steps
  // 5.9%; 8 steps within 1% at volatilities 0.1 to 0.4 and maturities 1 to
  // 3).
  if (const int st = quorvel_count_range_check(
          "TR_Vellekoop", "StepNumbers between dividends dates", kStepsBetween(met->Par),
          (kFewestSteps + std::max(n, 1) - 1) / std::max(n, 1), 100000000LL / std::max(n, 1),
          "(the tree needs 8 steps over the maturity; more would pass the memory budget)");
      st != 0)
    return st;
  const long long steps = static_cast<long long>(n) * kStepsBetween(met->Par);
  // V, W, the payoff table and the stocks of a level, plus the dividend steps.
  if (steps > 100000000LL) return quorvel_check_budget(static_cast<std::size_t>(-1));
  if (const int status = quorvel_check_budget(quorvel_bytes(6 * (steps + 1) + n, sizeof(double))))
    return status;
  const int N = static_cast<int>(steps);
  const double S0 = in.m.S, r = in.m.r, dt = in.T / N;
  const double u = std::exp(in.m.sigma * std::sqrt(dt)), d = 1.0 / u;
  const double p = (std::exp(r * dt) - d) / (u - d);
  if (!(1.0 - p < 1.0 && 1.0 - p > 0.0)) return NEGATIVE_PROBABILITY;
  const double disc = std::exp(-r * dt);

  return quorvel_guard([&]() -> int {
    // Dividends by step; those sharing a step are paid one after the other,
    // the later date first since the pass runs backward in time.
    std::vector<BsdisdivDividend> divs;
    std::vector<int> step;
    for (const BsdisdivDividend &dv : in.m.dividends) {
      const int k = bsdisdiv1d_dividend_step(dv.t, dt, N);
      if (k <= 0 || k >= N) continue;  // level 0 and the maturity level are left as they are
      divs.push_back(dv);
      step.push_back(k);
    }
    std::vector<int> order(divs.size());
    for (std::size_t i = 0; i < order.size(); i++) order[i] = static_cast<int>(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
      return step[a] != step[b] ? step[a] > step[b] : divs[a].t > divs[b].t;
    });

    // Payoff at every stock S0 u^(i - N) the lattice reaches, i = 0..2N.
    std::vector<double> E(2 * static_cast<std::size_t>(N) + 1);
    for (int i = 0; i <= 2 * N; i++) E[i] = in.f(S0 * std::pow(u, i - N));
    std::vector<double> V(N + 1), W(N + 1), S(N + 1);
    // A payoff that jumps (a digital) is averaged over the cells of the
    // maturity nodes, so that a strike on a node is paid half.
    const bool jump = payoff_has_jump(in.payoff);
    for (int l = 0; l <= N; l++) {
      const double s = S0 * std::pow(u, 2 * l - N);
      V[l] = jump ? payoff_cell_value(in.payoff, s, s * d, s * u) : E[2 * l];
    }
    // The exercise cap of an American call spread or digital: the nodes that
    // reach it without lying on it are set on the line to its value.
    PayoffCap cap{};
    const bool capped = in.american == 1 && payoff_exercise_cap(in.payoff, r, &cap);

    double delta = 0.0, V1_low = 0.0;
    std::size_t next = 0;
    for (int k = N - 1; k >= 0; k--) {
      for (int l = 0; l <= k; l++) V[l] = disc * (p * V[l + 1] + (1.0 - p) * V[l]);
      if (next < order.size() && step[order[next]] == k) {
        for (int l = 0; l <= k; l++) S[l] = S0 * std::pow(u, 2 * l - k);
        while (next < order.size() && step[order[next]] == k)
          pay_dividend(V, W, S, k, divs[order[next++]].D);
      }
      if (in.american == 1)
        for (int l = 0; l <= k; l++) V[l] = std::max(V[l], E[N - k + 2 * l]);
      if (capped && k > 0) payoff_cap_row(V.data(), k, S0 * std::pow(d, k), u * u, u, cap);
      if (k == 1) {
        delta = (V[1] - V[0]) / (S0 * u - S0 * d);
        V1_low = V[0];
      }
    }
    // At the root the line starts from the lower node of step 1.
    if (capped && S0 < cap.level && S0 * u >= cap.level)
      V[0] = payoff_cap_line(S0 * d, V1_low, S0, cap);
    kResPrice(met->Res) = V[0];
    kResDelta(met->Res) = delta;
    return quorvel_finite({V[0], delta});
  });
}

PricingMethod BSDISDIV1D_STD_TR_Vellekoop = quorvel_method(
    "TR_Vellekoop", kParams, CALC_BSDISDIV1D_STD_TR_Vellekoop, quorvel_price_delta,
    quorvel_chk_accepts<quorvel_accepts_family>, CHK_tree, quorvel_method_init<kParams>);
