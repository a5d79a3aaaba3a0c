// European Parisian single-barrier knock-in by Monte Carlo: each path carries
// the starting date of its current stay beyond the limit (as the Parisian
// knock-out does) and is activated once the stay exceeds the window "Delay";
// it is then worth the discounted European value from its spot at that date.
// The value is fixed at the activation: the discounted vanilla value is a
// martingale, and the activation step is a stopping time, so the estimate
// is unbiased for the activations the grid sees. Setting the value again at
// each later step of the stay would record it at the last step before the
// path comes back, a time known only one step later: for a down-and-in call
// that is the point just below the limit before a rise, which took 2% off
// the default down-and-in call (3% at 250 steps).
// The stay is seen on the grid only, which misses the short stays: the
// knock-in is low by O(sqrt(dt)) (the default down-and-in call with a window
// of 0.01: -6% at 250 steps, -2.5% at 1000, -0.6% at 4000), hence 1000 steps
// by default.
#include "mod/BS1D/BS1D_LIM/bs1d_lim_mc.h"

namespace {

constexpr QuorvelVarList kParams = quorvel_list(
    {quorvel_long_var("Iterations", QUORVEL_COUNTTYPE, 10000),
     quorvel_enum_var("RandomGenerator (Quasi Random not allowed)", &QuorvelEnumMCRNGs, 0),
     quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 1000),
     quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01),
     quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});

int BS1D_LIM_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams)) met->HelpDocName = "MC_Parisianin_bs";
  bs1d_barrier_mc_visibility(met);
  return 0;
}

}  // namespace

int CALC_BS1D_LIM_MC_ParisianIn(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dLimMc mc;
  const int status = bs1d_lim_mc_setup(Opt, Mod, met, true, &mc);
  if (status != 0) return status;
  const double D =
      static_cast<VAR *>(Opt)[LIM_LIMIT].Vvalue.V_NUMFUNC_1->Par[LIM_LIMIT_DELAY].Vvalue.V_DOUBLE;
  const double lnS = std::log(mc.in.S), r = mc.in.r, tau = mc.in.tau;
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS;
    double E[2] = {0, 0};  // start of the current stay beyond the limit
    bool active[2] = {false, false};
    double V[2] = {0, 0};
    for (int k = 1; k <= mc.M && !(active[0] && active[1]); k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      const double t = mc.date(k), tp = (k - 1) * mc.dt;
      double u = -1;  // the step's uniform, drawn by the first path that needs it
      // Both paths are followed, activated or not; an activated path keeps
      // its value.
      for (int j = 0; j < 2; j++) {
        const int i = j == 0 ? mc.first : 1 - mc.first;
        const double y = i == 0 ? X : X + mc.inc, yp = i == 0 ? Xp : Xp + mc.inc;
        if (!mc.beyond(y)) {
          E[i] = t;
        } else if (!mc.beyond(yp)) {
          E[i] = tp + (mc.lnL - yp) / (y - yp) * mc.dt;
        } else {
          if (u < 0) u = kova_rand_uni(mc.gen);
          if (u < mc.bridge(yp, y)) E[i] = t;
        }
        if (t - E[i] > D && !active[i]) {
          active[i] = true;
          const double ta = std::fmin(tau, t);
          V[i] = std::exp(-r * ta) * mc.vanilla(std::exp(y), tau - ta);
        }
      }
    }
    sums.add(V[0], V[1], mc.in.S * mc.inc);
  }
  bs1d_barrier_mc_results(met, sums, mc.N, mc.confidence);
  return 0;
}

int CHK_OPT_BS1D_LIM_MC_ParisianIn(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return o[LIM_IN].Vvalue.V_INT == 1 && o[LIM_PARISIAN].Vvalue.V_INT == 1 &&
                 o[LIM_REBATE_FLAG].Vvalue.V_INT == 1 && o[LIM_EXERCISE].Vvalue.V_INT == 0
             ? 0
             : 1;
}

PricingMethod BS1D_LIM_MC_ParisianIn =
    quorvel_method("MC_Parisianin", kParams, CALC_BS1D_LIM_MC_ParisianIn, quorvel_mc_results,
                   CHK_OPT_BS1D_LIM_MC_ParisianIn, CHK_mc, BS1D_LIM_Init);
