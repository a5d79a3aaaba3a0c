// Swing puts by the explicit-implicit PIDE swing solver: every jump
// multiplies the price by exp("Jump Size"), a Merton measure whose jump
// standard deviation is negligible (sqrt(1e-15)).
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "common/error_msg.h"
#include "common/math/finite_difference/grid_resolution.h"
#include "common/math/levy_pide/pide_family.h"
#include "common/math/levy_pide/pide_swing.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "mod/JUMP1D/JUMP1D_STDg/jump1d_stdg.h"

namespace {

enum Param { SPACE_STEP = 0, TIME_STEPS = 1 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_real_var("Space Discretization Step", QUORVEL_REALTYPE, 0.01),
                  quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 100)});
constexpr auto kSpaceStep = quorvel_param<double>(kParams, SPACE_STEP, "Space Discretization Step");
constexpr auto kTimeSteps = quorvel_param<int>(kParams, TIME_STEPS, "TimeStepNumber");

// The standard deviation that makes the jump of the measure deterministic.
constexpr double kJumpStd = 3.162277660168379e-8;

}  // namespace

int CALC_JUMP1D_STDg_FD_ImpExpSwing(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  const Jump1dModelInputs in = jump1d_model_inputs(Mod);
  const NumFunc_1 *payoff = kStdgPayoff(opt);
  const double h = kSpaceStep(met->Par);
  const int steps = kTimeSteps(met->Par);
  const double T = kStdgMaturity(opt) - in.t0;
  const double K = kStdgPayoffStrike(payoff->Par);
  const int nput = kStdgNbOfPutExercise(opt);
  // A refraction reaching past maturity leaves one exercise, as one of
  // exactly the time to maturity does.
  const double refr = std::min(kStdgRefractingPeriod(opt), T);
  const PideProduct product = payoff->Compute == Put ? PideProduct::Put : PideProduct::Call;
  if (!(h > 0.0) || !(T > 0.0) || !(in.S > 0.0) || !(refr >= 0.0) || nput < 0) {
    Fprintf(2,
            "The space step, the time to maturity, the spot and the refracting period must be "
            "positive, the number of exercises not negative\n");
    return UNTREATED_CASE;
  }
  // Between two exercises the holder waits a refracting period: a time step
  // longer than it cannot tell the exercise dates apart (5 steps a year for
  // a period of 0.1 priced the default swing 5% low).
  if (nput > 1 && refr > 0.0)
    if (int err = quorvel_count_range_check(met->Name, met->Par[TIME_STEPS].Vname, steps,
                                            quorvel_grid_min_intervals(T, refr, 1.0, 2), 100000000L,
                                            "(a time step of at most the refracting period)"))
      return err;
  double *price = &kResPrice(met->Res);
  double *delta = &kResDelta(met->Res);
  return quorvel_guard([&]() -> int {
    const Merton_measure measure(in.jump, kJumpStd, in.lambda, in.sigma, h);
    if (measure.status != 0) return COMPUTATION_FAILED;  // reason printed by the callee
    // Jumps of size 0 leave the law a Brownian one, which the grid's span
    // resolves at any step the work allows.
    if (in.jump != 0.0 && in.lambda > 0.0)
      if (int err = pide_step_check(met->Name, measure, h, h, T)) return err;
    PideFamilyGrid g;
    const int err = pide_standard_grid(h, in.r, T, measure.mean_rate, measure.var_rate, &g);
    if (err != 0) return err;
    // Each time step of each exercise level spreads every node over the
    // jump's reach: g.n (|jump| / h + 1) node updates. Steps finer than those
    // of about a minute's work are refused.
    const double span = g.xr - g.xl, levels = (nput + 1.0) * steps, a = std::fabs(in.jump);
    const double work = (span / h) * (a / h + 1.0) * levels;
    if (!(work <= QUORVEL_GRID_MAX_WORK)) {
      // The step whose work is the budget: a span levels / h^2 + span levels / h = budget.
      const double c = span * levels, W = QUORVEL_GRID_MAX_WORK;
      const double inv =
          a > 0.0 ? (-c + std::sqrt(c * c + 4.0 * a * c * W)) / (2.0 * a * c) : W / c;
      char rule[200];
      std::snprintf(rule, sizeof rule,
                    "it takes from %.3g (finer steps would take over a minute with %d time steps) "
                    "to %.3g",
                    1.0 / inv, steps, pide_resolving_step(measure, T));
      return quorvel_refuse_param(met->Name, met->Par[SPACE_STEP].Vname, h, rule);
    }
    double p = 0.0, d = 0.0;
    const PideInputs pide{.product = product,
                          .r = in.r,
                          .divid = in.d,
                          .S0 = in.S,
                          .K = K,
                          .Al = g.xl,
                          .Ar = g.xr,
                          .N = g.n,
                          .T = T,
                          .M = steps};
    const int st = price2_swing(measure, pide, 0, nput, refr, p, d);
    if (st != 0) return st;
    if (!std::isfinite(p) || !std::isfinite(d)) {
      Fprintf(0, "%s: the swing price or delta is not finite at these parameters\n", met->Name);
      return COMPUTATION_FAILED;
    }
    *price = p;
    *delta = d;
    return 0;
  });
}

PricingMethod JUMP1D_STDg_FD_ImpExpSwing =
    quorvel_method("FD_Swing_Jump", kParams, CALC_JUMP1D_STDg_FD_ImpExpSwing, quorvel_price_delta,
                   jump1d_stdg_swing_only, CHK_split, quorvel_method_init<kParams>);
