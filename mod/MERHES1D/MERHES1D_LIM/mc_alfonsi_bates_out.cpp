// European knock-out calls and puts with rebate under Bates by Monte Carlo
// on the Alfonsi scheme with exact jump times; the delta from a shifted copy
// of each path. The barrier is monitored continuously: besides the end of
// every time step, the probability that the log-spot crossed it within a
// step without a jump (a Brownian bridge with the step's integrated
// variance) knocks out that share of the path and pays the rebate.
#include <cmath>

#include "common/error_msg.h"
#include "common/math/mc_paths/knock_out_mc.h"
#include "common/param_binder.h"
#include "common/record_init.h"
#include "kova/kova_rand.h"
#include "mod/MERHES1D/MERHES1D_LIM/merhes1d_lim.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_mc.h"

namespace {

enum { OUT_DELTA_INCREMENT = MERHES1D_MC_NPAR, OUT_NPAR };

constexpr QuorvelVarList kParams =
    quorvel_join(merhes1d_mc_params(65000, 100),
                 quorvel_list({quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01)}));
static_assert(kParams.n == OUT_NPAR);
constexpr auto kOutDeltaIncrement =
    quorvel_param<double>(kParams, OUT_DELTA_INCREMENT, "Delta Increment Rel");

}  // namespace

int MCAlfonsi_BatesOut(const Merhes1dLimInputs &in, const Merhes1dMcSettings &s, double delta_rel,
                       Hes1dMcOut *out) {
  const int is_up = in.up != 0 ? 1 : 0;
  NumFunc_1 *payoff = in.payoff;
  const long paths = s.paths;
  const int steps = s.steps, generator = s.generator, order = s.order;
  const Merhes1dModelInputs &m = in.m;
  const double L = in.L, R = in.R, T = in.T, confidence = s.confidence;
  if (const int err =
          merhes1d_jump_work_check("MC_Alfonsi_Bates_Out", paths, steps, m.lambda, T))
    return err;
  if (const int status = kova_rand_init(generator, steps, paths)) return status;
  const BatesPaths sim(m, T, steps, generator, order);
  const double z = hes1d_mc_z(confidence);
  const double D = std::exp(-m.r * T), h = sim.h();
  KnockOutMc ko(is_up != 0, L, R, m.r, m.S, delta_rel);
  for (long i = 0; i < paths; i++) {
    double ST = m.S, x = std::log(m.S);
    ko.start_path();
    sim.path_steps([&](int j, double S, double v, bool jumped) {
      const double x_prev = x;
      x = std::log(S);
      ST = S;
      // A step with a jump is tested at its end only.
      return ko.step(x_prev, x, v, j * h, !jumped);
    });
    ko.finish(payoff->Compute(payoff->Par, ST),
              payoff->Compute(payoff->Par, ST * std::exp(delta_rel)), D);
  }
  const KnockOutMcResults r = ko.results(z);
  *out = {r.price,     r.delta,     r.err_price, r.err_delta,
          r.inf_price, r.sup_price, r.inf_delta, r.sup_delta};
  return 0;
}

int CALC_MERHES1D_LIM_MC_Alfonsi_Bates_Out(void *Opt, void *Mod, PricingMethod *met) {
  const Merhes1dLimInputs in = merhes1d_lim_inputs(Opt, Mod);
  Merhes1dMcSettings s;
  if (const int err = merhes1d_mc_settings(met, in.m, &s)) return err;
  const double delta_rel = kOutDeltaIncrement(met->Par);
  if (!(delta_rel > 0.0) || !std::isfinite(delta_rel)) {
    Fprintf(0, "\"Delta Increment Rel\" must be positive\n");
    return COMPUTATION_FAILED;
  }
  if (!(in.L > 0.0) || !std::isfinite(in.L)) {
    Fprintf(0, "The limit must be positive\n");
    return COMPUTATION_FAILED;
  }
  Hes1dMcOut out;
  const int status = MCAlfonsi_BatesOut(in, s, delta_rel, &out);
  if (status != 0) return status;
  return hes1d_mc_finish(met, out, 0);
}

// The European knock-out options: not knock-in, not Parisian, not American.
int CHK_OPT_MERHES1D_LIM_MC_Alfonsi_Bates_Out(Option *opt, Model *) {
  const VAR *p = opt->OptionParams;
  return (kLimIn(p) == 0 && kLimExercise(p) == 0 && kLimParisian(p) == 0) ? 0 : 1;
}

PricingMethod MERHES1D_LIM_MC_Alfonsi_Bates_Out = quorvel_method(
    "MC_Alfonsi_Bates_Out", kParams, CALC_MERHES1D_LIM_MC_Alfonsi_Bates_Out, quorvel_mc_results,
    CHK_OPT_MERHES1D_LIM_MC_Alfonsi_Bates_Out, CHK_mc, quorvel_method_init<kParams>);
