// Maximum and minimum options under the Wishart model by Monte Carlo with
// operator splitting (exact or second-order weak matrix steps).
#include "common/payoff.h"
#include "common/record_builder.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"
#include "mod/WISHART2D/wishart2d_splitting.h"

namespace {

enum McWishartParam {
  MCW_ITERATIONS = 0,
  MCW_STEPS = 1,
  MCW_SCHEME = 2,
  MCW_GENERATOR = 3,
  MCW_CONFIDENCE = 4
};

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
static_assert(kResults.n == WISHART2D_RES_N);

int WISHART2D_STD2D_Init(PricingMethod *met, Option *) {
  quorvel_method_defaults(met, kParams);
  return 0;
}

}  // namespace

int CALC_WISHART2D_STD2D_MC_WISHART(void *Opt, void *Mod, PricingMethod *met) {
  const VAR *opt = static_cast<const VAR *>(Opt);
  Wishart2dInputs in;
  if (int err = wishart2d_inputs(static_cast<const VAR *>(Mod), &in)) return err;
  const double T = opt[STD2D_MATURITY].Vvalue.V_DOUBLE - in.t0;
  NumFunc_2 *payoff = opt[STD2D_PAYOFF].Vvalue.V_NUMFUNC_2;
  const VAR *par = met->Par;
  double out[WISHART2D_RES_N];
  const int err = wishart2d_splitting_mc(
      in, T, par[MCW_ITERATIONS].Vvalue.V_LONG, par[MCW_STEPS].Vvalue.V_LONG,
      par[MCW_SCHEME].Vvalue.V_INT, par[MCW_GENERATOR].Vvalue.V_INT,
      par[MCW_CONFIDENCE].Vvalue.V_DOUBLE,
      [payoff](const double *S, double) { return payoff->Compute(payoff->Par, S[0], S[1]); }, out);
  if (err != 0) return err;
  for (int k = 0; k < WISHART2D_RES_N; k++) met->Res[k].Vvalue.V_DOUBLE = out[k];
  return 0;
}

int CHK_OPT_WISHART2D_STD2D_MC_WISHART(Option *opt, Model *) {
  return wishart2d_std2d_accepts(opt);
}

PricingMethod WISHART2D_STD2D_MC_WISHART =
    quorvel_method("MC_Wishart2D", kParams, CALC_WISHART2D_STD2D_MC_WISHART, kResults,
                   CHK_OPT_WISHART2D_STD2D_MC_WISHART, CHK_mc, WISHART2D_STD2D_Init);
