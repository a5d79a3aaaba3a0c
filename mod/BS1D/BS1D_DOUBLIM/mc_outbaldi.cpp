// European double knock-out with its rebate paid at the hit, by Monte Carlo
// with the Brownian-bridge test of a crossing between two dates of the grid
// (Baldi). The delta is the difference quotient of a path pair started at
// ln S and ln S + h with the same draws.
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_mc.h"

namespace {

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 10000),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_int_var("TimeStepNumber M", QUORVEL_ATLEASTTWOTYPE, 250),
                  quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});

int BS1D_DOUBLIM_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  bs1d_barrier_mc_visibility(met);
  return 0;
}

}  // namespace

int CALC_BS1D_DOUBLIM_MC_OutBaldi(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dDoublimMc mc;
  const int status = bs1d_doublim_mc_setup(Opt, Mod, met, false, &mc);
  if (status != 0) return status;
  const double lnS = std::log(mc.in.S), r = mc.in.r;
  const double lL0 = std::log(mc.lower(0)), lU0 = std::log(mc.upper(0));
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS, lLp = lL0, lUp = lU0;
    bool alive[2] = {true, true}, upper[2] = {false, false};
    double V[2] = {0, 0};
    for (int k = 1; k <= mc.M; k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      const double t = mc.date(k);
      const double lL = std::log(mc.lower(t)), lU = std::log(mc.upper(t));
      const double yp[2] = {Xp, Xp + mc.h}, y[2] = {X, X + mc.h};
      const bool was_alive[2] = {alive[0], alive[1]};
      bs1d_doublim_baldi_step(mc, lLp, lUp, lL, lU, yp, y, alive, upper);
      for (int i = 0; i < 2; i++)
        if (was_alive[i] && !alive[i]) V[i] = mc.rebate(t) * std::exp(-r * t);
      if (!alive[0] && !alive[1]) break;
      lLp = lL;
      lUp = lU;
    }
    if (alive[0]) V[0] = mc.payoff(std::exp(X)) * mc.disc;
    if (alive[1]) V[1] = mc.payoff(std::exp(X + mc.h)) * mc.disc;
    sums.add(V[0], V[1], mc.in.S * mc.h);
  }
  bs1d_barrier_mc_results(met, sums, mc.N, mc.confidence);
  return 0;
}

int CHK_OPT_BS1D_DOUBLIM_MC_OutBaldi(Option *opt, Model *) {
  return bs1d_doublim_mc_check(opt, 0, 0);
}

PricingMethod BS1D_DOUBLIM_MC_OutBaldi =
    quorvel_method("MC_OutBaldi", kParams, CALC_BS1D_DOUBLIM_MC_OutBaldi, quorvel_mc_results,
                   CHK_OPT_BS1D_DOUBLIM_MC_OutBaldi, CHK_mc, BS1D_DOUBLIM_Init);
