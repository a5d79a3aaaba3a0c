// European double-barrier options by Monte Carlo with the Brownian-bridge
// test of a crossing between two dates of the grid (Baldi). A knock-out pays
// its rebate at the hit; a knock-in pays its rebate at maturity when it is
// never activated, and an activated path is worth the European value at the
// limit it hit, from its activation date. The delta is the difference
// quotient of a path pair started at ln S and ln S + inc with the same draws.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_DOUBLIM/bs1d_doublim_mc.h"

namespace {

// The default knock-outs are worth about a thousandth of the vanilla
// option: almost every path is hit, and with 10000 paths the standard error
// was a fifth of the price. 200000 paths (about a second) bring it to 4%;
// 1% would take 4 million paths and half a minute. The knock-ins keep
// 10000 (below 1%).
constexpr QuorvelVarList baldi_params(long paths) {
  return quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, paths),
                       quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                       quorvel_int_var("TimeStepNumber M", QUORVEL_ATLEASTTWOTYPE, 250),
                       quorvel_real_var("Delta Increment Rel", QUORVEL_NONNEGTYPE, 0.01),
                       quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
}
constexpr QuorvelVarList kOutParams = baldi_params(200000);
constexpr QuorvelVarList kInParams = baldi_params(10000);
static_assert(bs1d_barrier_mc_list_fits(kInParams) && bs1d_barrier_mc_list_fits(kOutParams));

template <bool In>
int CALC_BS1D_DOUBLIM_MC_Baldi(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dDoublimMc mc;
  const int status = bs1d_doublim_mc_setup(Opt, Mod, met, false, &mc);
  if (status != 0) return status;
  const double lnS = std::log(mc.in.S), r = mc.in.r, T = mc.in.T;
  const double lL0 = mc.log_lower[0], lU0 = mc.log_upper[0];
  // What a path is worth until it is hit.
  const double unhit = In ? mc.rebate(T) * mc.disc : 0;
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS, lLp = lL0, lUp = lU0;
    bool alive[2] = {true, true}, upper[2] = {false, false};
    double V[2] = {unhit, unhit};
    for (int k = 1; k <= mc.M; k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      const double t = mc.date(k);
      const double lL = mc.log_lower[k], lU = mc.log_upper[k];
      const double yp[2] = {Xp, Xp + mc.inc}, y[2] = {X, X + mc.inc};
      const bool was_alive[2] = {alive[0], alive[1]};
      bs1d_doublim_baldi_step(mc, {lLp, lUp, lL, lU}, yp, y, alive, upper);
      for (int i = 0; i < 2; i++) {
        if (!was_alive[i] || alive[i]) continue;
        if (!In) {
          V[i] = mc.rebate(t) * std::exp(-r * t);
        } else if (T - t > 0) {
          const double level = upper[i] ? mc.upper(t) : mc.lower(t);
          V[i] = std::exp(-r * t) * mc.vanilla(level, T - t);
        } else {
          V[i] = mc.payoff(upper[i] ? mc.upper(T) : mc.lower(T)) * mc.disc;
        }
      }
      if (!alive[0] && !alive[1]) break;
      lLp = lL;
      lUp = lU;
    }
    if (!In) {
      if (alive[0]) V[0] = mc.payoff(std::exp(X)) * mc.disc;
      if (alive[1]) V[1] = mc.payoff(std::exp(X + mc.inc)) * mc.disc;
    }
    sums.add(V[0], V[1], mc.in.S * mc.inc);
  }
  bs1d_barrier_mc_results(met, sums, mc.N, mc.confidence);
  return 0;
}

template <bool In>
int CHK_OPT_BS1D_DOUBLIM_MC_Baldi(Option *opt, Model *) {
  return bs1d_doublim_mc_check(opt, In ? 1 : 0, 0);
}

template <bool In>
constexpr PricingMethod baldi_method(const char *name) {
  return quorvel_method(name, In ? kInParams : kOutParams, CALC_BS1D_DOUBLIM_MC_Baldi<In>,
                        quorvel_mc_results, CHK_OPT_BS1D_DOUBLIM_MC_Baldi<In>, CHK_mc,
                        quorvel_method_init_mc < In ? kInParams : kOutParams, BMC_GENERATOR >);
}

}  // namespace

PricingMethod BS1D_DOUBLIM_MC_OutBaldi = baldi_method<false>("MC_OutBaldi");
PricingMethod BS1D_DOUBLIM_MC_InBaldi = baldi_method<true>("MC_InBaldi");
