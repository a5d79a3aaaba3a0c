// American fixed-strike Asian call or put under Bates by regression on
// Alfonsi paths with the duality upper bound: the Longstaff-Schwartz lower
// bound on the Black-Scholes Asian regressors, then the duality gap of the
// regression policy from nested one-period simulations; the result is the
// midpoint of the two bounds. An averaging period that has begun is priced
// as the option on the average of the scaled spot with the effective
// strike, which the payoff holds while the run lasts.
#include "common/error_msg.h"
#include "mod/MERHES1D/MERHES1D_PAD/merhes1d_pad.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"

namespace {

enum Param {
  N_SIM_PRIMAL = 0,
  N_SIM_DUAL,
  N_SIM_DUAL_INTERNAL,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  BASIS,
  DIMENSION_APPROXIMATION,
  CIR_ORDER,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Sim.Primal", QUORVEL_COUNTTYPE, 50000),
                  quorvel_long_var("N Sim.Dual", QUORVEL_COUNTTYPE, 500),
                  quorvel_long_var("N Sim.Dual Internal", QUORVEL_COUNTTYPE, 500),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == NPAR);
constexpr Hes1dAmPositions kPositions = {
    N_SIM_PRIMAL, N_EXERCISE_DATES,        N_STEPS_PER_PERIOD, RANDOM_GENERATOR,
    BASIS,        DIMENSION_APPROXIMATION, CIR_ORDER};

int MERHES1D_PAD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "mc_am_asian_alfonsi_andersenbroadie_merhes";
  return 0;
}

}  // namespace

int CALC_MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates(void *Opt, void *Mod,
                                                                PricingMethod *met) {
  Merhes1dAm am;
  // "N Exercise Dates" below 2 is raised to 2 in the record.
  am.s = hes1d_am_read_settings(met, kPositions);
  Hes1dPadSeason season;
  if (const int err = merhes1d_pad_am_start(Opt, Mod, &am, &season)) return err;
  // The user's strike comes back on every return below.
  const Hes1dPadStrikeSwap strike(am.asian, season.K);
  Merhes1dAmBounds b;
  if (const int st = merhes1d_am_bounds(&am, met->Par[N_SIM_DUAL].Vvalue.V_LONG,
                                        met->Par[N_SIM_DUAL_INTERNAL].Vvalue.V_LONG, &b))
    return st;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = b.lower + 0.5 * b.gap;
  return 0;
}

int CHK_OPT_MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates(Option *opt, Model *) {
  return merhes1d_pad_am_option(opt);
}

PricingMethod MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates = quorvel_method(
    "MC_Am_Asian_Alfonsi_AndersenBroadie_Bates", kParams,
    CALC_MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates,
    quorvel_list({quorvel_result("Price")}),
    CHK_OPT_MERHES1D_PAD_MC_Am_Asian_Alfonsi_AndersenBroadie_Bates, CHK_ok, MERHES1D_PAD_Init);
