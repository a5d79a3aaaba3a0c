// Maximum and minimum options under the Wishart model by Monte Carlo with
// operator splitting (exact or second-order weak matrix steps).
#include "common/method_accepts.h"
#include "common/payoff.h"
#include "common/record_builder.h"
#include "common/record_init.h"
#include "common/size_limits.h"
#include "mod/WISHART2D/WISHART2D_STD2D/wishart2d_std2d.h"

// Turns the option and model records into plain inputs, time to maturity and a payoff, then leaves
// the simulation and the writing of results into met to the shared splitting routine; a nonzero
// code from any stage is returned at once.
int CALC_WISHART2D_STD2D_MC_WISHART(void *Opt, void *Mod, PricingMethod *met) {
  if (int err = quorvel_confidence_check(met)) return err;
  const VAR *opt = static_cast<const VAR *>(Opt);
  Wishart2dInputs in;
  if (int err = wishart2d_inputs(static_cast<const VAR *>(Mod), &in)) return err;
  const double T = kStd2dMaturity(opt) - in.t0;
  NumFunc_2 *payoff = kStd2dPayoff(opt);
  // The integrated correlation, the second argument, is ignored: this payoff depends on the two
  // final spots alone.
  return wishart2d_splitting_price(in, T, met, [payoff](const double *S, double) {
    return payoff->Compute(payoff->Par, S[0], S[1]);
  });
}

PricingMethod WISHART2D_STD2D_MC_WISHART =
    quorvel_method("MC_Wishart2D", kWishart2dSplittingParams, CALC_WISHART2D_STD2D_MC_WISHART,
                   kWishart2dMcResults, quorvel_chk_accepts<wishart2d_std2d_accepts>, CHK_mc,
                   quorvel_method_init<kWishart2dSplittingParams>);
