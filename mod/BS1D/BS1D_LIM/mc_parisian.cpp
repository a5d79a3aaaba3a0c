// European Parisian single-barrier knock-out and knock-in by Monte Carlo:
// each path carries the date its current stay beyond the limit began and is
// settled once the stay exceeds the window "Delay"; a knock-out is then
// worth nothing, a knock-in the discounted European value from its spot at
// the step's end. The stays are read from the Brownian bridge between the
// points of the grid: a stay begins at the bridge's last crossing of the
// limit and ends at its first crossing back, drawn from their laws given
// the two points (bs1d_parisian_stay_step), so the short stays and returns
// that fall between two dates are not lost and the price carries no grid
// bias (reading the stays off the grid alone, with entry dates interpolated
// linearly, put the default down-and-out put 10% high at 250 steps).
// The knock-in's value is fixed at the activation step: the discounted
// vanilla value is a martingale and the activation step a stopping time.
#include "common/record_init.h"
#include "mod/BS1D/BS1D_LIM/bs1d_lim_mc.h"

namespace {

// The knock-in record takes the generators of the Monte Carlo methods, the
// knock-out one the plain generators. Both default to 125 steps, shorter
// than the default window of 0.01 as the stays need (the price does not
// depend on the grid), and to as many paths as put the standard error below
// 1% of the default options in about a second: the knock-outs that are
// worth a few hundredths of the call (the down-and-out put, the up-and-out
// call) need 300000.
constexpr QuorvelVarList parisian_params(const char *generator_label, QuorvelEnum *generators,
                                         long paths) {
  return quorvel_list({quorvel_long_var("Iterations", QUORVEL_COUNTTYPE, paths),
                       quorvel_enum_var(generator_label, generators, 0),
                       quorvel_int_var("TimeStepNumber", QUORVEL_ATLEASTTWOTYPE, 125),
                       quorvel_real_var("Delta Increment Rel", QUORVEL_REALTYPE, 0.01),
                       quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});
}
constexpr QuorvelVarList kInParams =
    parisian_params("RandomGenerator (Quasi Random not allowed)", &QuorvelEnumMCRNGs, 40000);
constexpr QuorvelVarList kOutParams =
    parisian_params("RandomGenerator (Quasi Random not supported)", &QuorvelEnumRNGs, 300000);
static_assert(bs1d_barrier_mc_list_fits(kInParams) && bs1d_barrier_mc_list_fits(kOutParams));

constexpr char kInHelp[] = "MC_Parisianin_bs";
constexpr char kOutHelp[] = "MC_Parisianout_bs";

template <bool In>
int CALC_BS1D_LIM_MC_Parisian(void *Opt, void *Mod, PricingMethod *met) {
  Bs1dLimMc mc;
  const int status = bs1d_lim_mc_setup(Opt, Mod, met, true, &mc);
  if (status != 0) return status;
  const double D = kLimLimitDelay(kLimLimit(Opt)->Par);
  const double lnS = std::log(mc.in.S), r = mc.in.r, tau = mc.in.tau;
  const int side = mc.in.up ? 1 : -1;  // the side beyond the limit
  Bs1dBarrierMcSums sums;
  for (long n = 0; n < mc.N; n++) {
    double X = lnS;
    double E[2] = {0, 0};              // start of the current stay beyond the limit
    bool settled[2] = {false, false};  // the stay has exceeded the window
    double V[2] = {0, 0};
    for (int k = 1; k <= mc.M && !(settled[0] && settled[1]); k++) {
      const double Xp = X;
      X += mc.m + mc.s * kova_rand_normal(mc.gen);
      const double t = mc.date(k), tp = (k - 1) * mc.dt;
      Bs1dStepDraws draws(mc.gen);
      for (int i = 0; i < 2; i++) {
        if (settled[i]) continue;
        const double y = i == 0 ? X : X + mc.inc, yp = i == 0 ? Xp : Xp + mc.inc;
        const int sp = mc.beyond(yp) ? side : 0, sd = mc.beyond(y) ? side : 0;
        const double ap = std::fabs(yp - mc.lnL), a = std::fabs(y - mc.lnL);
        if (!bs1d_parisian_stay_step(sp, sd, ap, a, ap, a, tp, t - tp, mc.s2, D, draws, &E[i]))
          continue;
        settled[i] = true;
        if (In) {
          const double ta = std::fmin(tau, t);
          V[i] = std::exp(-r * ta) * mc.vanilla(std::exp(y), tau - ta);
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
  return kLimIn(o) == (In ? 1 : 0) && kLimParisian(o) == 1 && kLimRebateFlag(o) == 1 &&
                 kLimExercise(o) == 0
             ? 0
             : 1;
}

}  // namespace

PricingMethod BS1D_LIM_MC_ParisianIn =
    quorvel_method("MC_Parisianin", kInParams, CALC_BS1D_LIM_MC_Parisian<true>, quorvel_mc_results,
                   CHK_OPT_BS1D_LIM_MC_Parisian<true>, CHK_mc,
                   quorvel_method_init_mc_help<kInParams, kInHelp, BMC_GENERATOR>);
PricingMethod BS1D_LIM_MC_ParisianOut =
    quorvel_method("MC_Parisianout", kOutParams, CALC_BS1D_LIM_MC_Parisian<false>,
                   quorvel_mc_results, CHK_OPT_BS1D_LIM_MC_Parisian<false>, CHK_mc,
                   quorvel_method_init_mc_help<kOutParams, kOutHelp, BMC_GENERATOR>);
