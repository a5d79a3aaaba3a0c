// Discretely monitored down-and-out call, European or American, on a
// trinomial tree whose centre is shifted so that the barrier lies half a
// step between two rows of nodes; the nodes at or below the barrier are
// knocked out at each monitoring date, where they are worth the rebate.
#include <algorithm>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/BS1D_STD/bs1d_tree.h"

namespace {

// Prices the option by rolling values back from maturity over a recombining tree, keeping two rows
// at a time. The inputs are checked first; then the row centres give the shifts, the shifts give
// each step's branch probabilities, and these drive the backward sweep. The sweep stops at row 1,
// whose three values yield both price and delta. A run that fails returns its code before either
// result is stored.
enum Param { STEPS_PER_PERIOD, NPAR };
constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_int_var("TimeStepNumber for Monitoring Period", QUORVEL_ATLEASTTWOTYPE, 25)});
static_assert(kParams.n == NPAR);
constexpr auto kStepsPerPeriod =
    quorvel_param<int>(kParams, STEPS_PER_PERIOD, "TimeStepNumber for Monitoring Period");

// Most tree steps a run may use.
constexpr double CK_MAX_STEPS = 1e6;

}  // namespace

int CALC_BS1D_LIMDISC_TR_CK(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(Opt, Mod);
  // Row 0 is the current date and the monitoring dates are counted from it, so the two dates must
  // match exactly.
  if (in.starting_date != in.t) {
    Fprintf(0, " StartingDate=!t0, untreated case\n\n\n");
    return 1;
  }
  const double S = in.S, K = in.K, H = in.H, sigma = in.sigma, R = in.rebate;
  const int n = in.intervals;
  const double Tp = in.maturity - in.starting_date;
  // The product is taken in double so that it cannot overflow before the cap is tested; the cast
  // to int comes after that test.
  const double steps = static_cast<double>(n) * kStepsPerPeriod(met->Par);
  if (!(steps >= 2) || steps > CK_MAX_STEPS)
    Fprintf(
        0,
        "TR_CheuckVorst: %d monitoring periods of %d steps give %g tree steps; the method takes "
        "from 2 to %g\n",
        n, kStepsPerPeriod(met->Par), steps, CK_MAX_STEPS);
  if (!(steps >= 2)) return STEP_NUMBER_TOO_SMALL;
  if (steps > CK_MAX_STEPS) return COMPUTATION_FAILED;
  if (!(sigma > 0 && Tp > 0 && S > 0 && H > 0 && n >= 1)) {
    Fprintf(0,
            "TR_CheuckVorst: the spot, the barrier, the volatility and the time to maturity "
            "must be positive\n");
    return COMPUTATION_FAILED;
  }
  const int M = static_cast<int>(steps);
  const double dt = Tp / M, dx = std::sqrt(dt) * 1.2533141373155001 * sigma, u = std::exp(dx);
  const bool american = in.american != 0;
  if (const int e = bs1d_tree_budget(2LL * M + 1, 6)) return e;
  return quorvel_guard([&]() -> int {
    // Centres alpha_i of the rows and the shifts eta_i of the steps.
    std::vector<double> alpha(M + 1), eta(M), pu(M), pm(M), pd(M);
    alpha[0] = S;
    const double lnH = std::log(H);
    for (int i = 1; i <= M; i++) {
      // Picks the point ln H + dx/2 + (whole number) * dx nearest to the previous centre. With S =
      // 100, H = 90, dx = 0.02, e = floor(-4.77 + 0.5) = -5 and alpha[1] = 90 exp(0.11) = 100.47.
      // Later centres are already on that grid, so apart from rounding only the first step shifts.
      const double e = std::floor((dx / 2 + lnH - std::log(alpha[i - 1])) / dx + 0.5);
      alpha[i] = std::exp(dx / 2 + lnH - e * dx);
      eta[i - 1] = alpha[i] / alpha[i - 1];
    }
    const double growth = std::exp((in.r - in.q) * dt);
    const double spread = (std::exp(sigma * sigma * dt) - 1) * growth * growth;
    for (int i = 0; i < M; i++) {
      // E is the mean of the branch factor (u, 1 or 1/u) once the shift is divided out, and V its
      // second moment less E. Matching both fixes pu and pd.
      const double E = growth / eta[i], V = E * E + spread / (eta[i] * eta[i]) - E;
      const double den = (u * u - 1) * (u - 1);
      pu[i] = (u * V - (E - 1)) / den;
      pd[i] = (u * u * V - u * u * u * (E - 1)) / den;
      pm[i] = 1 - pu[i] - pd[i];
      for (double p : {pu[i], pm[i], pd[i]})
        if (!(p >= 0 && p <= 1)) {
          Fprintf(0,
                  "TR_CheuckVorst: a branch probability %g lies outside [0, 1] (rates large "
                  "against the volatility over a step); more steps per period\n",
                  p);
          return NEGATIVE_PROBABILITY;
        }
    }
    const double disc = std::exp(-in.r * dt);
    // Row i holds the 2i + 1 prices alpha_i u^k, k = -i..i, at index k + i.
    std::vector<double> V(2 * M + 1), W(2 * M + 1), pw(2 * M + 1);
    for (int k = -M; k <= M; k++) pw[k + M] = std::pow(u, k);
    for (int k = -M; k <= M; k++) {
      // Beyond row 0 the nodes nearest the barrier are half a step from it in log price, so
      // rounding cannot flip this test.
      const double s = alpha[M] * pw[k + M];
      V[k + M] = s <= H ? R : std::max(s - K, 0.0);
    }
    auto monitored = [&](int i) {
      const double t = i * dt;
      const double l = std::round(t * n / Tp);
      // Maturity is left out because the terminal row already applies the barrier. With n = 4, Tp
      // = 1 and 100 steps, row 50 matches l = 2, while row 51 is 0.01 away and does not.
      return l >= 1 && l <= n - 1 && std::fabs(t - l * Tp / n) <= 1e-11;
    };
    for (int i = M - 1; i >= 1; i--) {
      const bool knock = monitored(i);
      for (int k = -i; k <= i; k++) {
        const double s = alpha[i] * pw[k + M];
        double v;
        if (knock && s <= H) {
          v = R;
        } else {
          // Successors k + 1, k, k - 1 in row i + 1, around index c.
          const int c = k + i + 1;
          v = disc * (pu[i] * V[c + 1] + pm[i] * V[c] + pd[i] * V[c - 1]);
          if (american) v = std::max(v, s - K);
        }
        W[k + i] = v;
      }
      // V must hold row i before the next pass reads it as the successor row; entries past index
      // 2i are stale and not read again.
      std::swap(V, W);
    }
    // Row 1: indices 0, 1, 2 for k = -1, 0, 1.
    const double Vd = V[0], Vm = V[1], Vu = V[2];
    double price = disc * (pu[0] * Vu + pm[0] * Vm + pd[0] * Vd);
    if (american) price = std::max(price, S - K);
    const double delta = (Vu - Vd) / (S * u - S / u);
    if (const int e = quorvel_finite({price, delta})) return e;
    kResPrice(met->Res) = price;
    kResDelta(met->Res) = delta;
    return 0;
  });
}

static constexpr QuorvelAccepts BS1D_LIMDISC_TR_CK_accepts =
    quorvel_accepts({"CallDownOutDiscEuro"});

PricingMethod BS1D_LIMDISC_TR_CK = quorvel_method(
    "TR_CheuckVorst", kParams, CALC_BS1D_LIMDISC_TR_CK, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_LIMDISC_TR_CK_accepts>, CHK_ok, quorvel_method_init<kParams>);
