// The correlation swap under the Wishart model: the payoff applied to the
// time integral of the state's correlation Y12 / sqrt(Y11 Y22), simulated by
// operator splitting.
#include <cstring>

#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/WISHART2D/WISHART2D_VOL/wishart2d_vol.h"
#include "mod/WISHART2D/wishart2d_splitting.h"

namespace {

enum McWishartVolParam {
  MCWV_ITERATIONS = 0,
  MCWV_STEPS = 1,
  MCWV_SCHEME = 2,
  MCWV_GENERATOR = 3,
  MCWV_CONFIDENCE = 4
};
enum McWishartVolResult { MCWV_RES_N = 4 };

constexpr QuorvelVarList kParams =
    quorvel_list({quorvel_long_var("N iterations", QUORVEL_COUNTTYPE, 15000),
                  quorvel_long_var("TimeStepNumber", QUORVEL_COUNTTYPE, 10),
                  quorvel_enum_var("Discretization Scheme", &QuorvelEnumDiscretizationScheme,
                                   WISHART2D_WEAK_SCHEME),
                  quorvel_enum_var("RandomGenerator", &QuorvelEnumMCRNGs, 0),
                  quorvel_real_var("Confidence Value", QUORVEL_REALTYPE, 0.95)});

constexpr QuorvelVarList kResults =
    quorvel_list({quorvel_result("Price"), quorvel_result("Error Price"),
                  quorvel_result("Inf Price"), quorvel_result("Sup Price")});
static_assert(kResults.n == MCWV_RES_N);

int WISHART2D_VOL_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_WISHART2D_VOL_MC_WISHARTVOL(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Wishart2dInputs in;
  if (int err = wishart2d_inputs(static_cast<const VAR *>(Mod), &in)) return err;
  const double T = opt[VOL_MATURITY].Vvalue.V_DOUBLE - in.t0;
  NumFunc_1 *payoff = opt[VOL_PAYOFF].Vvalue.V_NUMFUNC_1;
  const VAR *par = met->Par;
  double out[MCWV_RES_N];
  const int err = wishart2d_splitting_mc(
      in, T, par[MCWV_ITERATIONS].Vvalue.V_LONG, par[MCWV_STEPS].Vvalue.V_LONG,
      par[MCWV_SCHEME].Vvalue.V_INT, par[MCWV_GENERATOR].Vvalue.V_INT,
      par[MCWV_CONFIDENCE].Vvalue.V_DOUBLE,
      [payoff](const double *, double A) { return payoff->Compute(payoff->Par, A); }, out);
  if (err != 0) return err;
  for (int k = 0; k < MCWV_RES_N; k++) met->Res[k].Vvalue.V_DOUBLE = out[k];
  return 0;
}

int CHK_OPT_WISHART2D_VOL_MC_WISHARTVOL(Option *opt, Model *) {
  return std::strcmp(opt->Name, "CorrelationSwap") == 0 ? 0 : 1;
}

PricingMethod WISHART2D_VOL_MC_WISHARTVOL =
    quorvel_method("MC_WishartVol2D", kParams, CALC_WISHART2D_VOL_MC_WISHARTVOL, kResults,
                   CHK_OPT_WISHART2D_VOL_MC_WISHARTVOL, CHK_mc, WISHART2D_VOL_Init);
