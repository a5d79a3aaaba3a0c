// American fixed-strike Asian call or put under Heston by the
// Longstaff-Schwartz regression on Alfonsi paths: a lower bound with its
// confidence interval. The continuation values are regressed on two
// features built from the Black-Scholes value of the remaining Asian
// option at the expected terminal volatility.
#include <cmath>

#include "common/compute_guard.h"
#include "common/error_msg.h"
#include "kova/kova_normal.h"
#include "kova/kova_rand.h"
#include "mod/HES1D/HES1D_PAD/hes1d_pad_amermc.h"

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

int HES1D_PAD_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d(void *Opt, void *Mod,
                                                               PricingMethod *met) {
  Hes1dPadAm am;
  if (const int err = hes1d_pad_am_start(Opt, Mod, met, kPositions, &am)) return err;
  const long n = am.s.paths;
  if (n < 2) {
    Fprintf(0, "\"N Simulations\" must be at least 2 for a standard error\n");
    return COMPUTATION_FAILED;
  }
  const Hes1dPadStrikeSwap strike(am.in.payoff, am.season.K);
  if (const int st = kova_rand_init(am.s.generator, am.s.steps * am.s.dates, n)) return st;
  std::vector<double> Y;
  if (const int st = quorvel_guard([&] { return hes1d_pad_am_backward(am, n, Y, nullptr); }))
    return st;
  // The discount factor carried down to the current date.
  double D0 = std::exp(-am.in.r * am.tau);
  for (int i = am.s.dates - 1; i >= 1; i--) D0 /= am.disc_step;
  const double e0 = D0 * am.payoff(am.season.S, am.season.S);
  double sum = 0, sum2 = 0;
  for (const double y : Y) {
    sum += y;
    sum2 += y * y;
  }
  const double nd = static_cast<double>(n);
  const double P = std::fmax(e0, sum / nd);
  const double s2 = std::fmax(sum2 / nd, e0 * e0);
  const double eP = std::sqrt(std::fmax(s2 - P * P, 0.0) / (nd - 1));
  const double z = kova_inv_cdfnor((1 + met->Par[CONFIDENCE_VALUE].Vvalue.V_DOUBLE) / 2);
  if (quorvel_finite({P, eP, z}) != 0) {
    Fprintf(0, "The simulation gave values that are not numbers for these inputs\n");
    return COMPUTATION_FAILED;
  }
  met->Res[R_PRICE].Vvalue.V_DOUBLE = P;
  met->Res[R_ERROR_PRICE].Vvalue.V_DOUBLE = eP;
  met->Res[R_INF_PRICE].Vvalue.V_DOUBLE = P - z * eP;
  met->Res[R_SUP_PRICE].Vvalue.V_DOUBLE = P + z * eP;
  return 0;
}

int CHK_OPT_HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d(Option *opt, Model *) {
  return hes1d_pad_am_option(opt);
}

PricingMethod HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d = quorvel_method(
    "MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d", kParams,
    CALC_HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d, kResults,
    CHK_OPT_HES1D_PAD_MC_Am_Asian_Alfonsi_LongstaffSchwartz_hes1d, CHK_ok, HES1D_PAD_Init);
