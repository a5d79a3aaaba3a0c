// European Parisian single-barrier knock-out by Monte Carlo: each path
// carries the starting date of its current stay beyond the limit (the entry
// date interpolated linearly, a bridge excursion back to the live side
// between two points beyond it restarting the stay) and is extinguished once
// the stay exceeds the window "Delay".
//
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

// The knock-in record takes the generators of the Monte Carlo methods and
// 1000 steps, the knock-out one the plain generators and 250 steps.
constexpr QuorvelVarList parisian_params(const char *generator_label, QuorvelEnum *generators,
                                         int steps) {
  return quorvel_list({quorvel_long_var("Iterations", QUORVEL_COUNTTYPE, 10000),
                       quorvel_enum_var(generator_label, generators, 0),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, steps),
                       quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01),
                       quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
}
constexpr QuorvelVarList kInParams =
    parisian_params("RandomGenerator (Quasi Random not allowed)", &QuorvelEnumMCRNGs, 1000);
constexpr QuorvelVarList kOutParams =
    parisian_params("RandomGenerator (Quasi Random not supported)", &QuorvelEnumRNGs, 250);

template <bool In>
int BS1D_LIM_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, In ? kInParams : kOutParams))
    met->HelpDocName = In ? "MC_Parisianin_bs" : "MC_Parisianout_bs";
  bs1d_barrier_mc_visibility(met);
  return 0;
}

template <bool In>
int CALC_BS1D_LIM_MC_Parisian(void *Opt, void *Mod, PricingMethod *met) {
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
    bool settled[2] = {false, false};  // the stay has exceeded the window
    double V[2] = {0, 0};
    for (int k = 1; k <= mc.M && !(settled[0] && settled[1]); k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      const double t = mc.date(k), tp = (k - 1) * mc.dt;
      double u = -1;  // the step's uniform, drawn by the first path that needs it
      // Both paths are followed, settled or not; an activated knock-in path
      // keeps its value.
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
        if (t - E[i] > D && !settled[i]) {
          settled[i] = true;
          if (In) {
            const double ta = std::fmin(tau, t);
            V[i] = std::exp(-r * ta) * mc.vanilla(std::exp(y), tau - ta);
          }
        }
      }
    }
    if (!In) {
      V[0] = settled[0] ? 0 : mc.payoff(std::exp(X)) * mc.disc;
      V[1] = settled[1] ? 0 : mc.payoff(std::exp(X + mc.inc)) * mc.disc;
    }
    sums.add(V[0], V[1], mc.in.S * mc.inc);
  }
  bs1d_barrier_mc_results(met, sums, mc.N, mc.confidence);
  return 0;
}

template <bool In>
int CHK_OPT_BS1D_LIM_MC_Parisian(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return o[LIM_IN].Vvalue.V_INT == (In ? 1 : 0) && o[LIM_PARISIAN].Vvalue.V_INT == 1 &&
                 o[LIM_REBATE_FLAG].Vvalue.V_INT == 1 && o[LIM_EXERCISE].Vvalue.V_INT == 0
             ? 0
             : 1;
}

}  // namespace

PricingMethod BS1D_LIM_MC_ParisianIn =
    quorvel_method("MC_Parisianin", kInParams, CALC_BS1D_LIM_MC_Parisian<true>, quorvel_mc_results,
                   CHK_OPT_BS1D_LIM_MC_Parisian<true>, CHK_mc, BS1D_LIM_Init<true>);
PricingMethod BS1D_LIM_MC_ParisianOut =
    quorvel_method("MC_Parisianout", kOutParams, CALC_BS1D_LIM_MC_Parisian<false>,
                   quorvel_mc_results, CHK_OPT_BS1D_LIM_MC_Parisian<false>, CHK_mc,
                   BS1D_LIM_Init<false>);
