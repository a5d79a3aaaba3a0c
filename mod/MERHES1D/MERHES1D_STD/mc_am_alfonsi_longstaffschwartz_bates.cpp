// American options under Bates by the Longstaff-Schwartz regression on
// Alfonsi paths with jumps at their exact times: a lower bound on a grid of
// exercise dates, with its standard error and confidence interval. The
// continuation values are regressed on two regressors built from Alos'
// Heston approximation of the remaining European option's price and delta.
#include "common/error_msg.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_amermc.h"
#include "mod/MERHES1D/MERHES1D_STD/merhes1d_std.h"

namespace {

enum Param {
  N_SIMULATIONS = 0,
  N_EXERCISE_DATES,
  N_STEPS_PER_PERIOD,
  RANDOM_GENERATOR,
  BASIS,
  DIMENSION_APPROXIMATION,
  CONFIDENCE_VALUE,
  CIR_ORDER,
  NPAR
};
constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N Simulations", QUORVEL_COUNTTYPE, 100000),
                  quorvel_int_var("N Exercise Dates", QUORVEL_INTEGERTYPE, 10),
                  quorvel_int_var("N Steps per Period", QUORVEL_INTEGERTYPE, 1),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumRNGs, 0),
                  quorvel_enum_var("Basis", &QuorvelEnumBasis, 0),
                  quorvel_int_var("Dimension Approximation", QUORVEL_INTEGERTYPE, 10),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95),
                  quorvel_enum_var("Cir Order", &QuorvelEnumCirOrder, 2)});
static_assert(kParams.n == NPAR);
constexpr Hes1dAmPositions kPositions = {
    N_SIMULATIONS, N_EXERCISE_DATES,        N_STEPS_PER_PERIOD, RANDOM_GENERATOR,
    BASIS,         DIMENSION_APPROXIMATION, CIR_ORDER};

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
enum Result { R_PRICE = 0, R_ERROR_PRICE, R_INF_PRICE, R_SUP_PRICE };

int MERHES1D_STD_Init(PricingMethod *met, Option *) {
  if (quorvel_method_defaults(met, kParams))
    met->HelpDocName = "mc_am_alfonsi_longstaffschwartz_merhes";
  return 0;
}

}  // namespace

int CALC_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates(void *Opt, void *Mod,
                                                            PricingMethod *met) {
  const Merhes1dInputs in = merhes1d_inputs(Opt, Mod);
  Merhes1dAm am;
  am.m = in.m;
  am.T = in.T;
  am.vanilla = in.payoff;
  // Fewer than two dates leave no period: they are raised to two, today and
  // maturity.
  am.s = hes1d_am_read_settings(met, kPositions);
  Merhes1dAmLower low;
  if (const int st =
          merhes1d_am_longstaff_schwartz(&am, met->Par[CONFIDENCE_VALUE].Vvalue.V_DOUBLE, &low))
    return st;
  met->Res[R_PRICE].Vvalue.V_DOUBLE = low.price;
  met->Res[R_ERROR_PRICE].Vvalue.V_DOUBLE = low.error;
  met->Res[R_INF_PRICE].Vvalue.V_DOUBLE = low.inf;
  met->Res[R_SUP_PRICE].Vvalue.V_DOUBLE = low.sup;
  return 0;
}

int CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates(Option *opt, Model *) {
  return opt->OptionParams[STD_EXERCISE].Vvalue.V_INT == 1 ? 0 : 1;
}

PricingMethod MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates = quorvel_method(
    "MC_AM_Alfonsi_LongstaffSchwartz_Bates", kParams,
    CALC_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates, kResults,
    CHK_OPT_MERHES1D_STD_MC_AM_Alfonsi_LongstaffSchwartz_Bates, CHK_ok, MERHES1D_STD_Init);
