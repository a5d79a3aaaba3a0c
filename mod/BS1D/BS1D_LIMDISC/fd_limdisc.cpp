// Discretely monitored down-and-out call, European or American, by linear
// finite elements in the strike-scaled price x = S/K with Crank-Nicolson
// steps in the time to maturity; the nodes at or below the barrier are
// knocked out at each monitoring date, where they are worth the rebate
// (paid at that date; x = 0 holds it discounted to the next date).
#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/method_accepts.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_bs.h"
#include "mod/BS1D/BS1D_LIMDISC/bs1d_limdisc.h"
#include "mod/BS1D/BS1D_STD/bs1d_fd.h"

namespace {

enum Param { SPACE_STEP_NUMBER, NPAR };
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_int_var("SpaceStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000)});
static_assert(kParams.n == NPAR);
constexpr auto kSpaceStepNumber = quorvel_param<int>(kParams, SPACE_STEP_NUMBER, "SpaceStepNumber");

// Time steps per monitoring period.
constexpr int STEPS_PER_PERIOD = 20;
// Most time steps a run may use.
constexpr long FE_MAX_STEPS = 10000000;
// Price steps per standard deviation S sigma sqrt(T') over the grid's
// [0, 2 S], and at least kMinSteps of them: 5 per deviation and 80 steps
// price within 4% at volatilities 0.1 to 0.4, maturities 0.25 to 3 and 10
// or 100 monitoring dates (10 steps gave 0.217 for 11.42; 40 steps are 7%
// off at volatility 0.4 over 3 years, 60 steps 5%).
constexpr double kPerScale = 5;
constexpr long long kMinSteps = 80;
// Node-steps of a run within about a minute.
constexpr double kMaxNodeSteps = 2e9;

}  // namespace

int CALC_BS1D_LIMDISC_FD_LimDisc(void *Opt, void *Mod, PricingMethod *met) {
  const Bs1dLimdiscInputs in = bs1d_limdisc_inputs(Opt, Mod);
  if (in.starting_date != in.t) {
    Fprintf(0, " StartingDate=!t0, untreated case\n\n\n");
    return 1;
  }
  const int Ns_asked = kSpaceStepNumber(met->Par);
  const int n = in.intervals;
  const double Tp = in.maturity - in.starting_date, sigma = in.sigma, r = in.r, q = in.q;
  if (!(sigma > 0 && Tp > 0 && in.S > 0 && in.K > 0 && n >= 1)) {
    Fprintf(0,
            "%s: the spot (%g), the strike (%g), the volatility (%g), the monitored period (%g) "
            "and its number of monitoring intervals (%d) must be positive\n",
            met->Name, in.S, in.K, sigma, Tp, n);
    return COMPUTATION_FAILED;
  }
  if (static_cast<long>(n) * STEPS_PER_PERIOD > FE_MAX_STEPS) {
    Fprintf(0, "%s: %d monitoring intervals of %d time steps each exceed the %ld steps it takes\n",
            met->Name, n, STEPS_PER_PERIOD, FE_MAX_STEPS);
    return COMPUTATION_FAILED;
  }
  const int steps = n * STEPS_PER_PERIOD;
  const double x0 = in.S / in.K, dtau = Tp / steps, s2 = sigma * sigma, xb = in.H / in.K;
  const double scale = sigma * std::sqrt(Tp);
  if (int e = quorvel_grid_count_check(
          "FD_LimDisc", "SpaceStepNumber", Ns_asked,
          quorvel_grid_min_intervals(2.0, scale, kPerScale, kMinSteps),
          std::min<long long>(quorvel_count_within(kMaxNodeSteps, steps), INT_MAX / 2), kPerScale,
          "the law's sigma sqrt(T) (in units of the spot)", scale))
    return e;
  // Nodes i h up to 2 x0 at least, h at most 2 x0 / Ns_asked, shortened so
  // that the barrier and the spot both fall on nodes when the barrier lies
  // below the spot by a step or more: a barrier rounded up to the next node moves the
  // knock-out (and the rebate) by up to a step.
  double h = 2 * x0 / Ns_asked;
  int Ns = Ns_asked;
  if (xb > 0 && x0 - xb >= h) {
    h = (x0 - xb) / std::ceil((x0 - xb) / h - 1e-9);
    Ns = static_cast<int>(std::ceil(2 * x0 / h - 1e-9));
  }
  const bool american = in.american != 0;
  if (const int e = bs1d_fd_budget(Ns + 1, 13)) return e;
  return quorvel_guard([&]() -> int {
    std::vector<double> x(Ns + 1), exer(Ns + 1), V(Ns + 1), lo(Ns + 1), di(Ns + 1), up(Ns + 1),
        rhs(Ns + 1), c(Ns + 1), elo(Ns + 1), edi(Ns + 1), eup(Ns + 1), mult(Ns + 1);
    for (int i = 0; i <= Ns; i++) x[i] = i * h;
    // The barrier node: the first node at or above H/K.
    int b = 0;
    while (b < Ns && x[b] < xb - 1e-12 * x0) b++;
    for (int i = 0; i <= Ns; i++) exer[i] = std::max(x[i] - 1, 0.0);
    // The rebate in units of the strike.
    const double R = in.rebate / in.K;
    for (int i = 0; i <= Ns; i++) V[i] = i <= b ? R : exer[i];
    // The last node holds the call without barrier (the barrier lies below
    // it): 2 x0 e^(-q tau) - e^(-r tau) far above the strike, and never the
    // negative value that this limit gives when the spot is below half the
    // strike.
    auto top = [&](double tau) {
      double call = 0, unused = 0;
      if (tau > 0) {
        kova_cf_call_bs(x[Ns], 1, tau, r, q, sigma, &call, &unused);
        return call;
      }
      return std::max(x[Ns] - 1, 0.0);
    };
    V[Ns] = top(0);
    // Time to maturity of the latest knock-out (maturity first).
    double tau_knock = 0;
    // Knock-out at a monitoring date: the nodes up to the barrier node.
    auto knock_out = [&](double tau) {
      for (int i = 0; i <= std::min(b, Ns - 1); i++) V[i] = american ? std::max(exer[i], R) : R;
      tau_knock = tau;
    };
    // The rows do not change with time: implicit (lo, di, up) and explicit
    // (elo, edi, eup) coefficients of each inner node.
    for (int l = 1; l <= Ns - 1; l++) {
      const double hm = x[l] - x[l - 1], hp = x[l + 1] - x[l];
      const double am = x[l - 1] * x[l - 1] + x[l] * x[l];
      const double ap = x[l + 1] * x[l + 1] + x[l] * x[l];
      const double F = x[l] * (s2 - (r - q)) * dtau / 4;
      const double diff = s2 * dtau * (ap / hp + am / hm) / 8;
      lo[l] = -s2 * dtau * am / (8 * hm) - F;
      di[l] = (1 + r * dtau / 2) * (hm + hp) / 2 + diff;
      up[l] = -s2 * dtau * ap / (8 * hp) + F;
      elo[l] = s2 * dtau * am / (8 * hm) + F;
      edi[l] = (1 - r * dtau / 2) * (hm + hp) / 2 - diff;
      eup[l] = s2 * dtau * ap / (8 * hp) - F;
    }
    // Elimination factors, computed once.
    c[1] = di[1];
    for (int l = 2; l <= Ns - 1; l++) {
      mult[l] = lo[l] / c[l - 1];
      c[l] = di[l] - mult[l] * up[l - 1];
    }
    for (int s = 1; s <= steps; s++) {
      const double tau_new = s * dtau;
      // Values at a monitoring date (the old ones of this step, at
      // tau = (s - 1) dtau) are knocked out before solving (maturity is in
      // the values at tau = 0).
      if (s > 1 && (s - 1) % STEPS_PER_PERIOD == 0) knock_out((s - 1) * dtau);
      for (int l = 1; l <= Ns - 1; l++)
        rhs[l] = elo[l] * V[l - 1] + edi[l] * V[l] + eup[l] * V[l + 1];
      // The old boundary values, top(tau_old), are those of V already.
      V[0] = R * std::exp(-r * (tau_new - tau_knock));
      V[Ns] = top(tau_new);
      rhs[1] -= lo[1] * V[0];
      rhs[Ns - 1] -= up[Ns - 1] * V[Ns];
      // Forward elimination and back substitution.
      for (int l = 2; l <= Ns - 1; l++) rhs[l] -= mult[l] * rhs[l - 1];
      V[Ns - 1] = rhs[Ns - 1] / c[Ns - 1];
      for (int l = Ns - 2; l >= 1; l--) V[l] = (rhs[l] - up[l] * V[l + 1]) / c[l];
      if (american)
        for (int l = 1; l <= Ns - 1; l++) V[l] = std::max(V[l], exer[l]);
    }
    // Linear interpolation on the segment that ends at the first node at
    // or above p (extrapolated from it).
    auto segment = [&](double p) {
      int m = 1;
      while (m < Ns && x[m] < p) m++;
      return m;
    };
    auto value_on = [&](int m, double p) {
      return V[m - 1] + (p - x[m - 1]) * (V[m] - V[m - 1]) / (x[m] - x[m - 1]);
    };
    const double lo_p = 0.9999 * x0, hi_p = 1.0001 * x0;
    const double price = in.K * value_on(segment(lo_p), x0);
    const double delta =
        (value_on(segment(hi_p), hi_p) - value_on(segment(lo_p), lo_p)) / (2 * x0 * 1e-4);
    if (const int e = quorvel_finite({price, delta})) return e;
    kResPrice(met->Res) = price;
    kResDelta(met->Res) = delta;
    return 0;
  });
}

static constexpr QuorvelAccepts BS1D_LIMDISC_FD_LimDisc_accepts =
    quorvel_accepts({"CallDownOutDiscEuro"});

PricingMethod BS1D_LIMDISC_FD_LimDisc = quorvel_method(
    "FD_LimDisc", kParams, CALC_BS1D_LIMDISC_FD_LimDisc, quorvel_price_delta,
    quorvel_chk_accepts<BS1D_LIMDISC_FD_LimDisc_accepts>, CHK_ok, quorvel_method_init<kParams>);
