// American options under Bates by regression on Alfonsi paths with the
// duality upper bound. A first path set gives the Longstaff-Schwartz lower
// bound L and the regression coefficients of every exercise date; a second,
// smaller set builds along each path the martingale of the regression
// policy's value (its conditional expectations estimated by nested
// one-period simulations where the policy preferred exercise at the
// previous date) and averages the largest excess of the discounted payoff
// over it, the duality gap. The result is the midpoint of the two bounds.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_rand.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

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
    quorvel_list({quorvel_long_var("N Sim.Primal", QUORVEL_COUNTTYPE, 100000),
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

int MERHES1D_STD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates(void *Opt, void *Mod,
                                                          PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  Merhes1dAm am;
  am.m = in.m;
  am.T = in.T;
  am.vanilla = in.payoff;
  // Fewer than two dates leave no period: they are raised to two, today and
  // maturity.
  am.s = hes1d_am_read_settings(met, kPositions);
  Merhes1dAmBounds b;
  if (const int st = merhes1d_am_bounds(&am, met->Par[N_SIM_DUAL].Vvalue.V_LONG,
                                        met->Par[N_SIM_DUAL_INTERNAL].Vvalue.V_LONG, &b))
    return st;
  met->Res[RES_PRICE].Vvalue.V_DOUBLE = b.lower + 0.5 * b.gap;
  return 0;
}

int CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates(Option *opt, Model *) {
  return opt->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1 ? 0 : 1;
}

PricingMethod MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates = quorvel_method(
    "MC_AM_Alfonsi_AndersenBroadie_MerHes", kParams,
    CALC_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates, quorvel_list({quorvel_result("Price")}),
    CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_AndersenBroadie_Bates, CHK_ok, MERHES1D_STD_Init);
