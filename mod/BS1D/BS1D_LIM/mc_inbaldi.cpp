// European single-barrier knock-in with its rebate paid at maturity when it
// is never activated, by Monte Carlo with the Brownian-bridge test of a
// crossing between two dates of the grid (Baldi). An activated path is worth
// the European value at the limit from its activation date.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_mc.h"

namespace {

// 20000 paths keep the standard error of every default knock-in below 1% of
// its price.
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 20000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_int_var("TimeStepNumber M", QUORVEL_ATLEASTTWOTYPE, 250),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
static_assert(bs1d_barrier_mc_list_fits(kParams));

// This method spells two of its results without the blank.
constexpr QuorvelVarList kResults = quorvel_join(
    quorvel_price_delta, quorvel_list({quorvel_result("ErrorPrice"), quorvel_result("ErrorDelta"),
                                       quorvel_result("Inf Price"), quorvel_result("Sup Price"),
                                       quorvel_result("Inf Delta"), quorvel_result("Sup Delta")}));

}  // namespace

int CALC_BS1D_LIM_MC_InBaldi(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dLimMc mc;
  const int status = bs1d_lim_mc_setup(Opt, Mod, met, false, &mc);
  if (status != 0) return status;
  const double lnS = std::log(mc.in.S), L = mc.in.L, r = mc.in.r, tau = mc.in.tau;
  const double never = mc.in.R * mc.disc;
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS;
    bool active[2] = {false, false};
    double V[2] = {never, never};
    for (int k = 1; k <= mc.M; k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      double u = -1;  // the step's uniform, drawn by the first path that needs it
      for (int j = 0; j < 2; j++) {
        const int i = j == 0 ? mc.first : 1 - mc.first;
        if (active[i] || !mc.crossed(i, Xp, X, &u)) continue;
        active[i] = true;
        const double t = mc.date(k);
        V[i] = tau - t > 0 ? std::exp(-r * t) * mc.vanilla(L, tau - t) : mc.payoff(L) * mc.disc;
      }
      if (active[0] && active[1]) break;
    }
    sums.add(V[0], V[1], mc.in.S * mc.inc);
  }
  bs1d_barrier_mc_results(met, sums, mc.N, mc.confidence);
  return 0;
}

int CHK_OPT_BS1D_LIM_MC_InBaldi(Option *opt, Model *) {
  const VAR *o = opt->OptionParams;
  return kLimIn(o) == 1 && kLimParisian(o) == 0 && kLimExercise(o) == 0 ? 0 : 1;
}

PricingMethod BS1D_LIM_MC_InBaldi = quorvel_method("MC_Baldi_In", kParams, CALC_BS1D_LIM_MC_InBaldi,
                                                   kResults, CHK_OPT_BS1D_LIM_MC_InBaldi, CHK_mc,
                                                   quorvel_method_init_mc<kParams, BMC_GENERATOR>);
