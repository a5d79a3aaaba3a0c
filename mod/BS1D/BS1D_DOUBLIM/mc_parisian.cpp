// European Parisian double knock-in and knock-out by Monte Carlo: each path
// carries the start of its current stay outside the corridor and is settled
// once the stay exceeds the window "Delay" of the lower limit. A knock-in
// path is then worth the discounted European value from its spot at that
// date; a knock-out path is worth nothing, and the payoff at maturity when
// it is never settled. The stays are read from the Brownian bridge between
// the grid's points, with exact crossing times (bs1d_parisian_stay_step): no
// grid bias (read off the grid with interpolated entry dates, the default
// knock-out call came out 16% high at 250 steps). One body serves both
// records.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_mc.h"

namespace {

// The two records differ in the type of "Confidence Value" and in their
// paths: the default knock-out, 1% of the call, needs 600000 for a standard
// error below 1% of its price (about two seconds), the knock-in 10000. Both
// take 125 steps, shorter than the default window of 0.01 as the stays need
// (the price does not depend on the grid).
constexpr QuorvelVarList parisian_params(int confidence_type, long paths) {
  return quorvel_list({quorvel_long_var("Iterations", QUORVEL_COUNTTYPE, paths),
                       quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 125),
                       quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                       quorvel_real_var("Confidence Value", confidence_type, 0.95)});
}
constexpr QuorvelVarList kInParams = parisian_params(QUORVEL_NONNEGTYPE, 10000);
constexpr QuorvelVarList kOutParams = parisian_params(QUORVEL_REALTYPE, 600000);
static_assert(bs1d_barrier_mc_list_fits(kInParams) && bs1d_barrier_mc_list_fits(kOutParams));

constexpr char kInHelp[] = "MC_Parisianupdownin_bs";
constexpr char kOutHelp[] = "MC_Parisianupdownout_bs";

template <bool In>
int CALC_BS1D_DOUBLIM_MC_Parisian(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dDoublimMc mc;
  const int status = bs1d_doublim_mc_setup(Opt, Mod, met, true, &mc);
  if (status != 0) return status;
  const double D = kDoublimLowerLimitDelay(mc.in.lower->Par);
  const double lnS = std::log(mc.in.S), r = mc.in.r, T = mc.in.T;
  const double lL0 = mc.log_lower[0], lU0 = mc.log_upper[0];
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS, lLp = lL0, lUp = lU0;
    double start[2] = {0, 0}, V[2] = {0, 0};
    bool settled[2] = {false, false};
    for (int k = 1; k <= mc.M && !(settled[0] && settled[1]); k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      const double t = mc.date(k);
      const double lL = mc.log_lower[k], lU = mc.log_upper[k];
      const double yp[2] = {Xp, Xp + mc.inc}, y[2] = {X, X + mc.inc};
      const bool was_settled[2] = {settled[0], settled[1]};
      bs1d_doublim_parisian_step(mc, t, {lLp, lUp, lL, lU}, yp, y, D, start, settled);
      for (int i = 0; In && i < 2; i++) {
        if (was_settled[i] || !settled[i]) continue;
        const double ta = std::fmin(t, T);
        V[i] = std::exp(-r * ta) * mc.vanilla(std::exp(y[i]), T - ta);
      }
      lLp = lL;
      lUp = lU;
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
int CHK_OPT_BS1D_DOUBLIM_MC_Parisian(Option *opt, Model *) {
  return bs1d_doublim_mc_check(opt, In ? 1 : 0, 1);
}

}  // namespace

PricingMethod BS1D_DOUBLIM_MC_ParisianIn =
    quorvel_method("MC_ParisianIn", kInParams, CALC_BS1D_DOUBLIM_MC_Parisian<true>,
                   quorvel_mc_results, CHK_OPT_BS1D_DOUBLIM_MC_Parisian<true>, CHK_mc,
                   quorvel_method_init_mc_help<kInParams, kInHelp, BMC_GENERATOR>);
PricingMethod BS1D_DOUBLIM_MC_ParisianOut =
    quorvel_method("MC_ParisianOut", kOutParams, CALC_BS1D_DOUBLIM_MC_Parisian<false>,
                   quorvel_mc_results, CHK_OPT_BS1D_DOUBLIM_MC_Parisian<false>, CHK_mc,
                   quorvel_method_init_mc_help<kOutParams, kOutHelp, BMC_GENERATOR>);
